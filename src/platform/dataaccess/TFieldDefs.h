// Field definitions: what a dataset knows of its columns before field objects exist.
#pragma once

#include "values/TFieldType.h"

#include <QString>

#include <set>
#include <vector>

namespace Tallowin {

/// What a dataset knows of a column beyond its type: hidden from users, read-only, required.
enum class TFieldAttribute { faHiddenCol, faReadonly, faRequired };
using TFieldAttributes = std::set<TFieldAttribute>;

/// One column definition: name, data type, size, required flag, precision and attributes. A value.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    bool Required = false;
    int Precision = 0;
    TFieldAttributes Attributes;
};

/// The ordered field definitions of a dataset. A value owned by its dataset; names are found
/// ignoring case, as field names are.
class TFieldDefs
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    const TFieldDef &operator[](int index) const { return FItems.at(static_cast<size_t>(index)); }
    TFieldDef &operator[](int index) { return FItems.at(static_cast<size_t>(index)); }
    void Clear() { FItems.clear(); }
    TFieldDef &Add(const QString &name, TFieldType dataType, int size = 0, bool required = false);
    /// Position of the definition of that name, -1 when there is none.
    int IndexOf(const QString &name) const;
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<TFieldDef> FItems;
};

} // namespace Tallowin
