/*
 * Stores a connection's alias and reports a real change, with the old alias, through a hook that
 * descendants may override.
 */
#include "sqlite/TBaseDatabase.h"

namespace Tallowin {

void TBaseDatabase::SetAliasName(const QString &value)
{
    if (value == FAliasName)
        return;
    const QString oldAlias = FAliasName;
    FAliasName = value;
    DoRenameAlias(oldAlias);
}

void TBaseDatabase::DoRenameAlias(const QString &oldAlias)
{
    if (OnRenameAlias)
        OnRenameAlias(this, oldAlias);
}

} // namespace Tallowin
