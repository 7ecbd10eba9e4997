#include "maintenance/TForeignKeyChecker.h"

#include "foundation/ECustomException.h"
#include "maintenance/MaintenanceChecks_p.h"
#include "sql/SQLQuoting.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QStringList>

namespace Tallowin {

using namespace MaintenanceChecks;

TForeignKeyProblem::TForeignKeyProblem(TForeignKeyProblemKind kind, const QString &databaseName,
                                       const QString &tableName, const QString &rowId, const QString &parent,
                                       const QString &detail)
    : FKind(kind), FDatabaseName(databaseName), FTableName(tableName), FRowId(rowId), FParent(parent), FDetail(detail)
{}

TForeignKeyChecker::TForeignKeyChecker(TDLSQLiteDatabase &database) : FDatabase(database) {}

void TForeignKeyChecker::Execute()
{
    FProblems.clear();
    FCancelled = false;
    for (const QString &schema : SchemaNames(FDatabase)) {
        if (FCancelled)
            break;
        CheckSchema(schema);
    }
}

// Once cancelled, the callback is not asked again and each later call returns false.
bool TForeignKeyChecker::ReportProgress(const QString &objectName)
{
    if (FCancelled)
        return false;
    if (AsksToCancel(OnProgress, this, objectName))
        FCancelled = true;
    return !FCancelled;
}

void TForeignKeyChecker::CheckSchema(const QString &databaseName)
{
    if (!ReportProgress(databaseName))
        return;
    // The cache is keyed by the parent's name alone, so an answer for `users` in one schema must
    // not carry over to the next.
    FParents.clear();
    const QString schema = QuoteIdentifierIfNeeded(databaseName);
    QString schemaError;
    try {
        ReportRows(databaseName, *FDatabase.GetRecordSet(QStringLiteral("pragma %1.foreign_key_check").arg(schema)));
        return;
    } catch (const ECustomException &error) {
        schemaError = FirstLine(error.Message());
    }

    // One unreadable table spoils the whole pragma: each table on its own shows which.
    QStringList tables;
    FDatabase.SchemaQueries().GetTableNames(databaseName, tables, false, false, false);
    // Stays true only while no table fails on its own. If only `b` of `a`, `b` and `c` is
    // unreadable, `b` gets a not-checked entry, the rows of `a` and `c` are still reported, and no
    // entry is added for the schema.
    bool schemaErrorKept = true;
    for (const QString &table : tables) {
        if (FDatabase.SchemaQueries().IsVirtualTable(QuoteObjectName(databaseName, table)))
            continue;
        // Cancelling here also skips the schema-wide entry below, since the remaining tables were
        // not tried.
        if (!ReportProgress(table))
            return;
        try {
            // The name is dequoted before being enclosed, so one that comes already quoted is not
            // quoted twice. Passing both values to one `arg` call keeps a `%1` inside a name from
            // being replaced.
            ReportRows(databaseName,
                       *FDatabase.GetRecordSet(QStringLiteral("pragma %1.foreign_key_check(%2)")
                                                   .arg(schema, EncloseIdentifier(DequoteIdentifier(table)))));
        } catch (const ECustomException &error) {
            FProblems.push_back(std::make_unique<TForeignKeyProblem>(TForeignKeyProblemKind::fkpNotChecked,
                                                                     databaseName, table, QString(), QString(),
                                                                     FirstLine(error.Message())));
            schemaErrorKept = false;
        }
    }
    // Every table passed alone: the failure belongs to the schema as a whole.
    if (schemaErrorKept)
        FProblems.push_back(std::make_unique<TForeignKeyProblem>(TForeignKeyProblemKind::fkpNotChecked, databaseName,
                                                                 QString(), QString(), QString(), schemaError));
}

void TForeignKeyChecker::ReportRows(const QString &schema, const IRecordSet &rows)
{
    for (int row = 0; row < rows.GetRecordCount(); ++row) {
        const QString table = rows.GetValueByName(row, QStringLiteral("table"));
        const QString rowId = rows.GetValueByName(row, QStringLiteral("rowid"));
        const QString parent = rows.GetValueByName(row, QStringLiteral("parent"));
        // Tells a row whose parent table exists but lacks the key from a row whose parent table is
        // absent altogether.
        const auto kind = ParentExists(schema, parent) ? TForeignKeyProblemKind::fkpViolation
                                                       : TForeignKeyProblemKind::fkpParentMissing;
        FProblems.push_back(std::make_unique<TForeignKeyProblem>(kind, schema, table, rowId, parent, QString()));
    }
}

// Caches negative answers too: ten rows pointing at the same missing parent cost one `TableExists`
// call.
bool TForeignKeyChecker::ParentExists(const QString &schema, const QString &parent)
{
    const auto cached = FParents.constFind(parent);
    if (cached != FParents.constEnd())
        return cached.value();
    const bool exists = FDatabase.TableExists(QuoteObjectName(schema, parent));
    FParents.insert(parent, exists);
    return exists;
}

} // namespace Tallowin
