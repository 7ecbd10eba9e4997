// The mapping between declared SQLite column types and dataset field types, its default
// contents, and the field-type families and display names the mapping rules use.
#pragma once

#include "values/TFieldType.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

/// One declared type (upper-case, without size) and the field type its columns get. Owned by
/// its TDLTypeMappings.
struct TDLTypeMapping
{
    QString DeclaredType;
    TFieldType DataType = TFieldType::ftUnknown;
};

/// An ordered, owning list of type mappings. One process-wide default list
/// (DefaultTypeMappings()), and one copy per connection, owned by the connection. Not shared
/// between threads while it is changed; a filled list may be read from any thread.
class TDLTypeMappings
{
public:
    TDLTypeMappings() = default;
    TDLTypeMappings(const TDLTypeMappings &other);
    TDLTypeMappings &operator=(const TDLTypeMappings &other);
    ~TDLTypeMappings();

    int Count() const { return static_cast<int>(FItems.size()); }
    TDLTypeMapping *Item(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
    void Clear() { FItems.clear(); }
    void Delete(int index);

    /// First entry whose declared type equals the text, ignoring ASCII case; nullptr when none.
    TDLTypeMapping *FindDeclaredType(const QString &declaredType) const;
    /// First entry with exactly that field type; nullptr when none.
    TDLTypeMapping *FindDataType(TFieldType dataType) const;

    /// Appends an entry with the upper-cased declared type. Adding a declared type that is
    /// already present is a programming error: it raises ECustomException and adds nothing.
    void AddTypeMapping(const QString &declaredType, TFieldType dataType);

    /// Appends a copy of the entry as it is (no upper-casing, no check for duplicates); for copies
    /// of lists whose entries were checked when they were added.
    void Add(const TDLTypeMapping &mapping);

    /// Clears the list and appends copies of source's entries in source's order.
    void Assign(const TDLTypeMappings &source);

    /// The built-in declared type of a field type, no list involved.
    static QString DefaultDataTypeToSQLStr(TFieldType dataType);
    /// The declared type to write for a field type: the built-in name when this list maps it to
    /// a compatible type, else the first compatible entry's, else the built-in name.
    QString DataTypeToSQLStr(TFieldType dataType) const;
    /// As above, with "(size)" or "(size,scale)" when size > 0 (the scale only when > 0).
    QString DataTypeToSQLStr(TFieldType dataType, int size, int scale) const;

    /// Splits a declared type ("NUMERIC(10, 2)") into its trimmed name and the size and scale
    /// texts. ECustomException "Error reading field size" when a "(" is present and the first
    /// ")" is not the last character.
    static void SQLStrToDataType(const QString &declaredType, QString &typeName, QString &size, QString &scale);
    /// Resolves a declared type to a field type (exact entry, then the substring fallbacks; the
    /// caller's value stays when the fallback entry is missing too), with size and scale texts.
    /// Never an 8-bit string type; a wide string above 8000 characters becomes a wide memo.
    void SQLStrToDataType(const QString &declaredType, TFieldType &dataType, QString &size, QString &scale) const;
    /// The same with numbers: size 0 and scale -1 when empty or not a number.
    void SQLStrToDataType(const QString &declaredType, TFieldType &dataType, int &size, int &scale) const;

    /// Adds every declared type, in list order.
    void GetDeclaredTypes(QStringList &values) const;
    /// All mapped field types.
    TFieldTypes GetDataTypes() const;
    /// True when some entry maps to the type; for ftMemo also when ftString is mapped, for
    /// ftWideMemo also when ftWideString is mapped.
    bool SupportsDataType(TFieldType dataType) const;

private:
    std::vector<std::unique_ptr<TDLTypeMapping>> FItems; // owns its entries
};

/// Clears the list and fills it with the default table.
void FillDefaultTypeMappings(TDLTypeMappings &mappings);

/// The process-wide default list, filled with the default table on first use; it lives until the
/// process ends. Change it only on the main thread before connections copy it.
TDLTypeMappings &DefaultTypeMappings();

/// ftSmallint, ftInteger, ftWord, ftAutoInc and ftLargeint.
bool IsIntegerFieldType(TFieldType dataType);
/// ftString, ftMemo, ftWideString and ftWideMemo.
bool IsStringFieldType(TFieldType dataType);
/// Equal, or both of the string family, or both of the integer family.
bool AreCompatibleFieldTypes(TFieldType a, TFieldType b);

/// The enumeration name without its first two characters ("ftWideString" gives "WideString").
QString FieldTypeDisplayName(TFieldType dataType);
/// The first field type, ftUnknown to ftSingle, whose display name equals the name ignoring
/// case; ftUnknown when none does.
TFieldType DisplayNameToFieldType(const QString &name);

} // namespace Tallowin
