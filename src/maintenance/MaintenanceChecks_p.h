// Rules the database checks share: how an engine message is shortened, which master table holds
// a schema's objects, and which schemas a connection checks.
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

class TDLSQLiteDatabase;

namespace MaintenanceChecks {

/// The message trimmed, cut before its first CR or LF, trailing blanks removed.
QString FirstLine(const QString &message);
/// "sqlite_temp_master" for the schema temp (case and quotes ignored), else the quoted
/// schema-qualified "sqlite_master".
QString MasterTable(const QString &schema);
/// The connection's database names, or "main" when it lists none.
QStringList SchemaNames(const TDLSQLiteDatabase &db);

/// Calls a progress event (when set) with the arguments and a cancel flag preset to false;
/// whether the handler set it.
template <class TEvent, class... TArgs> bool AsksToCancel(const TEvent &event, const TArgs &...args)
{
    if (!event)
        return false;
    bool cancel = false;
    event(args..., cancel);
    return cancel;
}

} // namespace MaintenanceChecks
} // namespace Tallowin
