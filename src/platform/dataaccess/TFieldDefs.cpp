/*
 * Appends column definitions and finds them by name; duplicates are accepted, and the first match
 * wins.
 */
#include "platform/dataaccess/TFieldDefs.h"

namespace Tallowin {

TFieldDef &TFieldDefs::Add(const QString &name, TFieldType dataType, int size, bool required)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = dataType;
    def.Size = size;
    def.Required = required;
    FItems.push_back(def);
    // The reference goes stale once a later Add reallocates the vector.
    return FItems.back();
}

int TFieldDefs::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace Tallowin
