// Which views and triggers of one schema use which columns of which table, found by scanning
// every view and the triggers of every table.
#pragma once

#include "schema/TSQLiteDependencyScanner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace Tallowin {

enum class TSQLiteUsageKind { ukView, ukTrigger };

/// One use of a table (and a column of it) by a view or a trigger.
struct TSQLiteUsage
{
    TSQLiteUsageKind Kind = TSQLiteUsageKind::ukView;
    /// The view or trigger.
    QString Name;
    QString Table;
    /// Empty when the use concerns the whole table.
    QString Column;
};

/// The usages of one schema, built once and then only queried. Views that do not compile are
/// listed in Unresolved. The connection is not owned; main thread only.
class TSQLiteDependencyMap
{
public:
    explicit TSQLiteDependencyMap(TDLSQLiteDatabase *database) : FDatabase(database), FScanner(database) {}

    /// Views whose scan failed in the last Build, sorted, each once.
    const QStringList &Unresolved() const { return FUnresolved; }
    /// The last Build ran to its end.
    bool Built() const { return FBuilt; }
    bool Available() const { return FScanner.Available(); }

    /// Scans every view and the triggers of every table of the schema (empty: the default
    /// schema); false, with nothing built, when the library has no authorizer. Errors of the
    /// master-table query are raised.
    bool Build(const QString &databaseName);

    /// One usage per view or trigger that uses the table, Column emptied.
    QList<TSQLiteUsage> UsersOfTable(const QString &tableName) const;
    /// One usage per view or trigger that uses the column of the table.
    QList<TSQLiteUsage> UsersOfColumn(const QString &tableName, const QString &columnName) const;

    const std::vector<TSQLiteUsage> &Usages() const { return FUsages; }

private:
    QStringList ObjectNames(const QString &databaseName, const QString &type);
    void Collect(TSQLiteUsageKind kind, const QString &objectName);

    TDLSQLiteDatabase *FDatabase = nullptr;
    TSQLiteDependencyScanner FScanner;
    std::vector<TSQLiteUsage> FUsages;
    QStringList FUnresolved;
    bool FBuilt = false;
};

} // namespace Tallowin
