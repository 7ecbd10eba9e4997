/*
 * Small text and name rules for the database checks, built on the SQL quoting helpers and the
 * connection's database list.
 */
#include "maintenance/MaintenanceChecks_p.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QRegularExpression>

namespace Tallowin::MaintenanceChecks {

QString FirstLine(const QString &message)
{
    QString line = message.trimmed();
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    const qsizetype end = line.indexOf(lineBreak);
    if (end >= 0)
        line.truncate(end);
    // The cut can expose blanks that trimming did not reach: "ab \r\ncd" becomes "ab " and then
    // "ab".
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

QString MasterTable(const QString &schema)
{
    // SQLite gives the temp schema's master table a name of its own, so no schema prefix is
    // needed.
    if (SameIdentifier(schema, QStringLiteral("temp")))
        return QStringLiteral("sqlite_temp_master");
    return QuoteObjectName(schema, QStringLiteral("sqlite_master"));
}

QStringList SchemaNames(const TDLSQLiteDatabase &db)
{
    QStringList names;
    db.GetDatabaseNames(names);
    if (names.isEmpty())
        names.append(QStringLiteral("main"));
    return names;
}

} // namespace Tallowin::MaintenanceChecks
