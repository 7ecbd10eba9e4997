// Finds views and triggers that name things that are gone, and triggers that can never fire, by
// compiling probes with EXPLAIN in front so that nothing runs.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TDLSQLiteDatabase;
class TSchemaChecker;

enum class TSchemaProblemKind { spkView, spkTrigger };

/// One view or one table's triggers that failed to compile. A plain value object.
class TSchemaProblem
{
public:
    TSchemaProblem(TSchemaProblemKind kind, const QString &databaseName, const QString &objectName,
                   const QString &event, const QString &triggerNames, const QString &errorMessage,
                   const QString &probeSQL);

    TSchemaProblemKind Kind() const { return FKind; }
    /// "main", "temp" or an attached name.
    const QString &DatabaseName() const { return FDatabaseName; }
    /// The view, or the table whose triggers failed.
    const QString &ObjectName() const { return FObjectName; }
    /// "INSERT", "UPDATE" or "DELETE" for triggers; empty for views.
    const QString &Event() const { return FEvent; }
    /// The table's trigger names joined with ", " (only the one trigger for a trigger that can
    /// never fire); empty for views.
    const QString &TriggerNames() const { return FTriggerNames; }
    /// The first line of the engine's message, or the explanation of a trigger that never fires.
    const QString &ErrorMessage() const { return FErrorMessage; }
    /// The statement that was compiled; empty for a trigger that never fires.
    const QString &ProbeSQL() const { return FProbeSQL; }

private:
    TSchemaProblemKind FKind;
    QString FDatabaseName;
    QString FObjectName;
    QString FEvent;
    QString FTriggerNames;
    QString FErrorMessage;
    QString FProbeSQL;
};

using TSchemaProblems = std::vector<std::unique_ptr<TSchemaProblem>>;

/// Before each view and each table with triggers: its quoted qualified name, the position from 1
/// and the total. Setting cancel to true stops the run before the next object.
using TSchemaCheckProgressEvent =
    std::function<void(TSchemaChecker *sender, const QString &objectName, int position, int total, bool &cancel)>;

/// The schema reference check over every database of one connection (not owned). Runs on the
/// thread that calls Execute and raises OnProgress there.
class TSchemaChecker
{
public:
    explicit TSchemaChecker(TDLSQLiteDatabase &database);

    /// The findings of the last run, in check order (owned by the checker).
    const TSchemaProblems &Problems() const { return FProblems; }
    bool Cancelled() const { return FCancelled; }

    /// Runs the whole check. Errors reading a master table or a trigger list propagate.
    void Execute();

    TSchemaCheckProgressEvent OnProgress;

private:
    void CheckViews(const QString &schema);
    void CheckTriggers(const QString &schema);
    void CheckTableTriggers(const QString &schema, const QString &table);
    void CheckNeverFiringTriggers(const QString &schema, const QString &table);
    void Probe(const QString &schema, const QString &table, const QString &event, const QString &triggerNames,
               const QString &sql);
    void ReportProgress(const QString &objectName);

    TDLSQLiteDatabase &FDatabase;
    TSchemaProblems FProblems;
    bool FCancelled = false;
    int FPosition = 0;
    int FTotal = 0;
};

} // namespace Tallowin
