/*
 * Finds views and triggers that no longer compile, by having the engine compile EXPLAIN statements
 * that touch them without carrying out the underlying change. Execute first counts the work over
 * all schemas, then checks each schema's views and after them its tables that have triggers. Each
 * failed probe becomes one entry in the shared problem list, and a cancel request raised through
 * the progress event is a flag that the loops test between objects. Triggers that no UPDATE probe
 * can reach are found separately by parsing their stored SQL.
 */
#include "maintenance/TSchemaChecker.h"

#include "foundation/ECustomException.h"
#include "maintenance/MaintenanceChecks_p.h"
#include "schema/SQLGeneration.h"
#include "sql/SQLQuoting.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/TCreateTriggerStmt.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QStringList>

namespace Tallowin {

using namespace MaintenanceChecks;

namespace {

const QString NeverFiresText = QStringLiteral(
    "This trigger fires on UPDATE OF a generated column, which SQLite will not let any statement assign, so it can "
    "never run and its body is never checked.");

// Gathers the whole column before returning, so callers can run further statements while they walk
// the list. A row without columns gives an empty string.
QStringList FirstColumn(TDLSQLiteDatabase &db, const QString &sql)
{
    QStringList values;
    const auto rows = db.GetRecordSet(sql);
    for (const QStringList &row : rows->GetRecords())
        values.append(row.value(0));
    return values;
}

} // namespace

TSchemaProblem::TSchemaProblem(TSchemaProblemKind kind, const QString &databaseName, const QString &objectName,
                               const QString &event, const QString &triggerNames, const QString &errorMessage,
                               const QString &probeSQL)
    : FKind(kind), FDatabaseName(databaseName), FObjectName(objectName), FEvent(event), FTriggerNames(triggerNames),
      FErrorMessage(errorMessage), FProbeSQL(probeSQL)
{}

TSchemaChecker::TSchemaChecker(TDLSQLiteDatabase &database) : FDatabase(database) {}

// Each run starts by clearing the results and counters of the previous one, so problems do not
// pile up when the same checker runs twice.
void TSchemaChecker::Execute()
{
    FProblems.clear();
    FCancelled = false;
    FPosition = 0;
    FTotal = 0;
    const QStringList schemas = SchemaNames(FDatabase);
    for (const QString &schema : schemas) {
        const QString master = MasterTable(schema);
        // Progress counts one step per view and one per table with triggers, not one per trigger:
        // 3 views and 5 triggers on 2 tables add 3 + 2 = 5. These queries must select the same
        // objects as the loops in CheckViews and CheckTriggers, or the position would not end at
        // the total.
        FTotal += FDatabase.GetStringValue(QStringLiteral("select count(*) from %1 where [type] = 'view'").arg(master))
                      .toInt();
        FTotal +=
            FDatabase
                .GetStringValue(
                    QStringLiteral("select count(distinct tbl_name) from %1 where [type] = 'trigger'").arg(master))
                .toInt();
    }
    for (const QString &schema : schemas) {
        if (FCancelled)
            break;
        CheckViews(schema);
        if (!FCancelled)
            CheckTriggers(schema);
    }
}

void TSchemaChecker::ReportProgress(const QString &objectName)
{
    // Raised before the event, so the first object is announced as position 1. The flag is only
    // ever set here; Execute alone clears it.
    ++FPosition;
    if (AsksToCancel(OnProgress, this, objectName, FPosition, FTotal))
        FCancelled = true;
}

void TSchemaChecker::CheckViews(const QString &schema)
{
    const QStringList views = FirstColumn(
        FDatabase, QStringLiteral("select name from %1 where [type] = 'view' order by name").arg(MasterTable(schema)));
    for (const QString &view : views) {
        if (FCancelled)
            return;
        const QString quoted = QuoteObjectName(schema, view);
        ReportProgress(quoted);
        // Cancel stops before the next object; the one just announced is still checked.
        const QString probe = QStringLiteral("explain select * from %1").arg(quoted);
        try {
            FDatabase.CheckValidSQL(probe);
        } catch (const ECustomException &error) {
            // The event and trigger names stay empty for a view. The probe text is kept with the
            // problem, so the failure can be reproduced.
            FProblems.push_back(std::make_unique<TSchemaProblem>(TSchemaProblemKind::spkView, schema, view, QString(),
                                                                 QString(), FirstLine(error.Message()), probe));
        }
    }
}

// Works table by table because compiling one change to a table also compiles the triggers that the
// change would fire.
void TSchemaChecker::CheckTriggers(const QString &schema)
{
    const QStringList tables = FirstColumn(
        FDatabase, QStringLiteral("select distinct tbl_name from %1 where [type] = 'trigger' order by tbl_name")
                       .arg(MasterTable(schema)));
    for (const QString &table : tables) {
        if (FCancelled)
            return;
        CheckTableTriggers(schema, table);
    }
}

void TSchemaChecker::CheckTableTriggers(const QString &schema, const QString &table)
{
    const QString quoted = QuoteObjectName(schema, table);
    ReportProgress(quoted);
    const QString master = MasterTable(schema);
    // Names every trigger of the table, whatever its event, since a probe's error need not tell
    // which trigger caused it. An INSERT problem can therefore list a DELETE trigger too.
    const QString triggerNames =
        FirstColumn(FDatabase,
                    QStringLiteral("select name from %1 where [type] = 'trigger' and tbl_name = %2 order by name")
                        .arg(master, SQLStringLiteral(table)))
            .join(QStringLiteral(", "));

    // DEFAULT VALUES needs no column list, so this probe does not depend on the table's columns
    // being readable.
    Probe(schema, table, QStringLiteral("INSERT"), triggerNames,
          QStringLiteral("explain insert into %1 default values").arg(quoted));

    QStringList assignments;
    try {
        const auto columns = FDatabase.GetRecordSet(
            QStringLiteral("pragma %1.table_info(%2)").arg(QuoteIdentifierIfNeeded(schema), SQLStringLiteral(table)));
        for (int row = 0; row < columns->GetRecordCount(); ++row)
            assignments.append(
                QStringLiteral("%1 = %1").arg(QuoteIdentifier(columns->GetValueByName(row, QStringLiteral("name")))));
    } catch (const ECustomException &) {
        // A table whose columns cannot be read gets no UPDATE probe.
        assignments.clear();
    }
    // Both texts go into one arg call, which replaces the markers in a single pass; chained calls
    // would also replace a "%2" that is part of a table name.
    if (!assignments.isEmpty())
        Probe(schema, table, QStringLiteral("UPDATE"), triggerNames,
              QStringLiteral("explain update %1 set %2").arg(quoted, assignments.join(QStringLiteral(", "))));

    Probe(schema, table, QStringLiteral("DELETE"), triggerNames, QStringLiteral("explain delete from %1").arg(quoted));

    CheckNeverFiringTriggers(schema, table);
}

// Adds at most one problem per call, because compiling stops at the first error. Once that trigger
// is corrected, a later run can report another one for the same event.
void TSchemaChecker::Probe(const QString &schema, const QString &table, const QString &event,
                           const QString &triggerNames, const QString &sql)
{
    try {
        FDatabase.CheckValidSQL(sql);
    } catch (const ECustomException &error) {
        const QString line = FirstLine(error.Message());
        // The match depends on the engine's wording. For a view with only an INSTEAD OF INSERT
        // trigger, the UPDATE and DELETE probes fail this way and must not count as problems.
        const QString lower = line.toLower();
        // The target is a view without a matching INSTEAD OF trigger, or a table no statement may change.
        if (lower.contains(QStringLiteral("cannot modify")) || lower.contains(QStringLiteral("may not be modified")))
            return;
        FProblems.push_back(std::make_unique<TSchemaProblem>(TSchemaProblemKind::spkTrigger, schema, table, event,
                                                             triggerNames, line, sql));
    }
}

// Covers the gap left by the UPDATE probe, which assigns no generated columns and so never
// compiles a trigger that names nothing else.
void TSchemaChecker::CheckNeverFiringTriggers(const QString &schema, const QString &table)
{
    QStringList generated;
    try {
        // Unlike table_info, table_xinfo also lists generated columns, with hidden 2 for virtual
        // and 3 for stored ones. The schema is passed as a string value here, so its identifier
        // quotes are removed first.
        generated =
            FirstColumn(FDatabase, QStringLiteral("select name from pragma_table_xinfo(%1, %2) where hidden in (2, 3)")
                                       .arg(SQLStringLiteral(table), SQLStringLiteral(DequoteIdentifier(schema))));
    } catch (const ECustomException &) {
        return;
    }
    if (generated.isEmpty())
        return;
    const auto triggers = FDatabase.GetRecordSet(
        QStringLiteral("select name, sql from %1 where [type] = 'trigger' and tbl_name = %2 order by name")
            .arg(MasterTable(schema), SQLStringLiteral(table)));
    for (const QStringList &row : triggers->GetRecords()) {
        if (FCancelled)
            return;
        const auto statement = TryParseStatement(row.value(1));
        // The cast gives null both for a missing statement and for one of another kind, so either
        // case skips the trigger.
        const auto *trigger = dynamic_cast<const TCreateTriggerStmt *>(statement.get());
        if (trigger == nullptr)
            continue;
        // Collapsing the whitespace and raising the case lets "update  of" match "UPDATE OF".
        const QString event = trigger->DatabaseEvent().simplified().toUpper();
        // A trigger without a column list fires on any update. Skipping it here also keeps
        // allGenerated from staying true merely because there was no column to test.
        if ((event != QStringLiteral("UPDATE") && event != QStringLiteral("UPDATE OF")) || trigger->Columns().isEmpty())
            continue;
        bool allGenerated = true;
        for (const QString &column : trigger->Columns()) {
            // One ordinary column is enough for the trigger to fire: with only total generated,
            // UPDATE OF total, price stops at price and is not reported.
            if (!ListContainsIdentifier(generated, DequoteIdentifier(column))) {
                allGenerated = false;
                break;
            }
        }
        // Only this trigger is named, and the probe text is empty because the finding comes from
        // the parsed SQL and not from a failed statement.
        if (allGenerated)
            FProblems.push_back(std::make_unique<TSchemaProblem>(TSchemaProblemKind::spkTrigger, schema, table,
                                                                 QStringLiteral("UPDATE"), row.value(0), NeverFiresText,
                                                                 QString()));
    }
}

} // namespace Tallowin
