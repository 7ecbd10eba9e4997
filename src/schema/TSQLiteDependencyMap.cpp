/*
 * Answers which views and triggers depend on a table or column. Build lists the schema's objects,
 * passes each through the one shared scanner, and lets Collect turn the reports into usages before
 * the next scan replaces them. The two query methods then only filter the stored usages, so a
 * later schema change shows up after another Build.
 */
#include "schema/TSQLiteDependencyMap.h"

#include "schema/SQLGeneration.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

namespace {

bool ContainsName(const QList<TSQLiteUsage> &usages, const QString &name)
{
    for (const TSQLiteUsage &usage : usages)
        if (usage.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QStringList TSQLiteDependencyMap::ObjectNames(const QString &databaseName, const QString &type)
{
    QStringList shadowNames;
    bool shadowListUsable = false;
    const bool tables = type.compare(QLatin1StringView("table"), Qt::CaseInsensitive) == 0;
    // One query for all shadow tables is tried first; if it fails, each table name is checked
    // separately in the loop below.
    if (tables)
        shadowListUsable = FDatabase->SchemaQueries().GetShadowTableNames(databaseName, shadowNames);

    QString masterTable;
    // SQLite keeps temporary objects in a master table of their own; an unqualified sqlite_master
    // means the main schema.
    if (databaseName.compare(QLatin1StringView("temp"), Qt::CaseInsensitive) == 0)
        masterTable = QStringLiteral("sqlite_temp_master");
    else if (!databaseName.isEmpty())
        masterTable = QuoteIdentifier(databaseName) + QStringLiteral(".sqlite_master");
    else
        masterTable = QStringLiteral("sqlite_master");

    QStringList names;
    FDatabase->GetValues(
        QStringLiteral("select name from %1 where type = %2 order by name").arg(masterTable, SQLStringLiteral(type)),
        names);
    QStringList result;
    for (const QString &name : names) {
        // SQLite reserves this prefix for its own objects, such as sqlite_sequence.
        if (name.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive))
            continue;
        if (tables && shadowListUsable && shadowNames.contains(name, Qt::CaseInsensitive))
            continue;
        if (tables && !shadowListUsable &&
            FDatabase->SchemaQueries().IsShadowTable(QuoteObjectName(databaseName, name)))
            continue;
        result.append(name);
    }
    return result;
}

void TSQLiteDependencyMap::Collect(TSQLiteUsageKind kind, const QString &objectName)
{
    for (int i = 0; i < FScanner.Count(); ++i) {
        const TSQLiteDependency &report = FScanner.GetItem(i);
        if (report.Kind != TSQLiteDependencyKind::dkRead && report.Kind != TSQLiteDependencyKind::dkWrite)
            continue;
        if (report.Name.isEmpty())
            continue;
        // A trigger probe's own actions carry no context: they are not the trigger's.
        if (kind == TSQLiteUsageKind::ukTrigger && report.Context.isEmpty())
            continue;
        // The context wins over the scanned name: a report with Name t, Detail a and Context v
        // becomes a use of t.a by v, even if the scan was for a view built on v.
        TSQLiteUsage usage{kind, report.Context.isEmpty() ? objectName : report.Context, report.Name, report.Detail};
        // Reading a view also reports the view's own columns, which would make it a user of
        // itself.
        if (usage.Name.compare(usage.Table, Qt::CaseInsensitive) == 0)
            continue;
        FUsages.push_back(usage);
    }
}

bool TSQLiteDependencyMap::Build(const QString &databaseName)
{
    FUsages.clear();
    FUnresolved.clear();
    // Stays false if a query below throws, even though some usages may already have been
    // collected.
    FBuilt = false;
    if (!Available())
        return false;
    for (const QString &view : ObjectNames(databaseName, QStringLiteral("view"))) {
        if (FScanner.ScanView(databaseName, view)) {
            Collect(TSQLiteUsageKind::ukView, view);
        } else if (!FUnresolved.contains(view)) {
            // Such a view adds no usages, so the query methods say nothing about it and only this
            // list shows it.
            FUnresolved.append(view);
            FUnresolved.sort();
        }
    }
    for (const QString &table : ObjectNames(databaseName, QStringLiteral("table")))
        if (FScanner.ScanTriggersOf(databaseName, table))
            Collect(TSQLiteUsageKind::ukTrigger, table);
    // Set only after both loops, whether or not each single scan succeeded.
    FBuilt = true;
    return true;
}

QList<TSQLiteUsage> TSQLiteDependencyMap::UsersOfTable(const QString &tableName) const
{
    QList<TSQLiteUsage> result;
    for (const TSQLiteUsage &usage : FUsages) {
        // If v reads columns a and b of t, the first usage makes the entry and the second is
        // skipped because v is already listed.
        if (usage.Table.compare(tableName, Qt::CaseInsensitive) != 0 || ContainsName(result, usage.Name))
            continue;
        TSQLiteUsage entry = usage;
        entry.Column.clear();
        result.append(entry);
    }
    return result;
}

QList<TSQLiteUsage> TSQLiteDependencyMap::UsersOfColumn(const QString &tableName, const QString &columnName) const
{
    QList<TSQLiteUsage> result;
    // A use without a column, such as a trigger's delete from the table, counts for UsersOfTable
    // but not here.
    for (const TSQLiteUsage &usage : FUsages)
        if (!usage.Column.isEmpty() && usage.Table.compare(tableName, Qt::CaseInsensitive) == 0 &&
            usage.Column.compare(columnName, Qt::CaseInsensitive) == 0 && !ContainsName(result, usage.Name))
            result.append(usage);
    return result;
}

} // namespace Tallowin
