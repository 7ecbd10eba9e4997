// Proves for every index of every ordinary table that the index and its table hold the same rows:
// one query forced to read only the index, one forced to read only the table, and the engine's
// EXCEPT of the two in each direction, listed by row identity.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TDLSQLiteDatabase;
class TIndexChecker;

enum class TIndexProblemKind {
    /// An index entry without a matching table row.
    ipkMissingFromTable,
    /// A table row without its index entry.
    ipkMissingFromIndex,
    /// The index could not be compared; the detail says why.
    ipkNotChecked
};

/// One row found on one side only, or one index left unchecked. A plain value object.
class TIndexProblem
{
public:
    TIndexProblem(TIndexProblemKind kind, const QString &databaseName, const QString &tableName,
                  const QString &indexName, const QString &detail);

    TIndexProblemKind Kind() const { return FKind; }
    const QString &DatabaseName() const { return FDatabaseName; }
    const QString &TableName() const { return FTableName; }
    const QString &IndexName() const { return FIndexName; }
    /// The row's identity as "name = value" joined with ", ", or why the index was not checked.
    const QString &Detail() const { return FDetail; }

private:
    TIndexProblemKind FKind;
    QString FDatabaseName;
    QString FTableName;
    QString FIndexName;
    QString FDetail;
};

using TIndexProblems = std::vector<std::unique_ptr<TIndexProblem>>;

/// Before each index and, while a long query runs, every 200 engine progress calls: the object
/// being checked, the position from 1 and the total. Setting cancel to true stops the run.
using TIndexCheckProgressEvent =
    std::function<void(TIndexChecker *sender, const QString &objectName, int position, int total, bool &cancel)>;

/// The index consistency check over every database of one connection (not owned). Runs on the
/// thread that calls Execute, raising OnProgress there. While it runs it owns the connection's
/// OnProgress, passing every call on to the handler it replaced; the old handler is back when
/// Execute ends, however it ends (and at the latest when the checker goes).
class TIndexChecker
{
public:
    explicit TIndexChecker(TDLSQLiteDatabase &database);
    ~TIndexChecker();
    TIndexChecker(const TIndexChecker &) = delete;
    TIndexChecker &operator=(const TIndexChecker &) = delete;

    /// The findings of the last run, in check order (owned by the checker).
    const TIndexProblems &Problems() const { return FProblems; }
    bool Cancelled() const { return FCancelled; }
    /// Rows listed per index and direction (100 at creation).
    int MaxProblemsPerIndex() const { return FMaxProblemsPerIndex; }
    void SetMaxProblemsPerIndex(int value) { FMaxProblemsPerIndex = value; }
    /// Tables with more rows are not compared (1,000,000 at creation; 0 compares every table).
    int MaxTableRows() const { return FMaxTableRows; }
    void SetMaxTableRows(int value) { FMaxTableRows = value; }

    /// Runs the check. Errors reading the schema's table list propagate; an error inside one
    /// index becomes a not-checked problem of that index.
    void Execute();

    TIndexCheckProgressEvent OnProgress;

private:
    struct TIndexEntry;

    QStringList OrdinaryTables(const QString &schema);
    void CheckTable(const QString &schema, const QString &table);
    void CompareIndex(const QString &schema, const QString &table, const TIndexEntry &index);
    void ListDifference(const QString &schema, const QString &table, const QString &index, TIndexProblemKind kind,
                        const QString &sql, const QStringList &identityNames);
    void AddProblem(TIndexProblemKind kind, const QString &schema, const QString &table, const QString &index,
                    const QString &detail);
    void RaiseProgress(const QString &objectName);
    void HookProgress();
    void UnhookProgress();
    void EngineProgress(TDLSQLiteDatabase *sender, bool &continueRunning);

    TDLSQLiteDatabase &FDatabase;
    TIndexProblems FProblems;
    bool FCancelled = false;
    int FPosition = 0;
    int FTotal = 0;
    QString FCurrentObject;
    int FMaxProblemsPerIndex = 100;
    int FMaxTableRows = 1000000;
    // The connection's handler from before the run, called on from ours while hooked.
    std::function<void(TDLSQLiteDatabase *, bool &)> FSavedOnProgress;
    bool FProgressHooked = false;
    int FTickCount = 0;
};

} // namespace Tallowin
