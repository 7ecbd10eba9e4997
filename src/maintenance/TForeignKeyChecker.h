// Lists the rows that break a foreign key, from the engine's foreign_key_check, and tells a
// missing parent row from a missing parent table; a schema whose check fails as a whole is
// checked again table by table so that the failure is pinned to the tables that cause it.
#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class IRecordSet;
class TDLSQLiteDatabase;
class TForeignKeyChecker;

enum class TForeignKeyProblemKind {
    /// The referenced row is missing.
    fkpViolation,
    /// The referenced table does not exist.
    fkpParentMissing,
    /// The check failed; the detail holds the first line of the error.
    fkpNotChecked
};

/// One broken reference or one failed check. A plain value object.
class TForeignKeyProblem
{
public:
    TForeignKeyProblem(TForeignKeyProblemKind kind, const QString &databaseName, const QString &tableName,
                       const QString &rowId, const QString &parent, const QString &detail);

    TForeignKeyProblemKind Kind() const { return FKind; }
    const QString &DatabaseName() const { return FDatabaseName; }
    /// The child table; empty for a failure of the whole schema.
    const QString &TableName() const { return FTableName; }
    /// The child row's rowid as text; empty when the engine gives none (tables without rowid).
    const QString &RowId() const { return FRowId; }
    /// The referenced table.
    const QString &Parent() const { return FParent; }
    const QString &Detail() const { return FDetail; }

private:
    TForeignKeyProblemKind FKind;
    QString FDatabaseName;
    QString FTableName;
    QString FRowId;
    QString FParent;
    QString FDetail;
};

using TForeignKeyProblems = std::vector<std::unique_ptr<TForeignKeyProblem>>;

/// Before each schema (its name) and, in the fallback, each table (its name). Setting cancel to
/// true stops the run; no further event follows.
using TForeignKeyProgressEvent =
    std::function<void(TForeignKeyChecker *sender, const QString &objectName, bool &cancel)>;

/// The foreign-key check over the databases of one connection (not owned). Runs on the thread
/// that calls it and raises OnProgress there.
class TForeignKeyChecker
{
public:
    explicit TForeignKeyChecker(TDLSQLiteDatabase &database);

    /// The findings so far, in check order (owned by the checker).
    const TForeignKeyProblems &Problems() const { return FProblems; }
    bool Cancelled() const { return FCancelled; }

    /// Checks one schema, adding to the problems.
    void CheckSchema(const QString &databaseName);
    /// Clears the problems, then checks every database of the connection until cancelled.
    void Execute();

    TForeignKeyProgressEvent OnProgress;

private:
    /// False once cancelled (no event is raised then).
    bool ReportProgress(const QString &objectName);
    void ReportRows(const QString &schema, const IRecordSet &rows);
    bool ParentExists(const QString &schema, const QString &parent);

    TDLSQLiteDatabase &FDatabase;
    TForeignKeyProblems FProblems;
    bool FCancelled = false;
    // Whether each parent table named in the current schema exists, asked once per name.
    QHash<QString, bool> FParents;
};

} // namespace Tallowin
