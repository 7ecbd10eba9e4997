/*
 * Exercises TSchemaChecker against real SQLite databases, held in memory except for one attached
 * from a file. A typical test builds a schema with SQL, often dropping a table that a view or
 * trigger body still names, then calls Execute and reads the outcome from Problems. The expected
 * probes are EXPLAIN statements: SQLite compiles the statement behind them without performing it,
 * so a missing table surfaces as an error while no row changes. Where the checker's route matters
 * as well as its result, a TPreparedLog or an OnProgress handler is set up before Execute, since
 * it has to observe the run itself.
 */
#include "maintenance/TSchemaChecker.h"

#include "MaintenanceTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Compared word for word with the checker's message, so a change of wording there has to be made
// here too.
const QString NeverFires = QStringLiteral(
    "This trigger fires on UPDATE OF a generated column, which SQLite will not let any statement assign, so it can "
    "never run and its body is never checked.");

// One recorded OnProgress call. The field order matters, because the handler fills it by position
// with {name, position, total}.
struct TProgressStep
{
    QString Name;
    int Position = 0;
    int Total = 0;
};

} // namespace

class TSchemaCheckerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // SQLite lets a table be dropped while a view still selects from it, which leaves v in the
    // schema but impossible to compile.
    void ReportsViewOverDroppedTable()
    {
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               QStringLiteral("create table t(a); create view v as select a from t; drop table t;"));
        TSchemaChecker checker(*db);
        checker.Execute();
        // The size is compared first because QCOMPARE leaves the test function on failure, and
        // front() on an empty container would be undefined.
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        const TSchemaProblem &problem = *checker.Problems().front();
        QCOMPARE(problem.Kind(), TSchemaProblemKind::spkView);
        QCOMPARE(problem.DatabaseName(), QStringLiteral("main"));
        QCOMPARE(problem.ObjectName(), QStringLiteral("v"));
        // The view says plain t, yet the message says main.t: SQLite resolves names inside a view
        // within the view's own schema.
        QCOMPARE(problem.ErrorMessage(), QStringLiteral("no such table: main.t"));
        QCOMPARE(problem.ProbeSQL(), QStringLiteral("explain select * from [main].[v]"));
        // Event and trigger names stay empty for a view problem; they are filled for trigger
        // problems, as the next test shows.
        QVERIFY(problem.Event().isEmpty());
        QVERIFY(problem.TriggerNames().isEmpty());
    }

    // A trigger problem is reported per table and event, not per trigger. Only the INSERT trigger
    // tr_b is broken, since the log table used by tr_a still exists. The names nevertheless list
    // both triggers of the table, in name order although tr_b was created first.
    void ReportsTriggerInsertingIntoDroppedTableWithEveryTriggerName()
    {
        auto db = OpenDatabase(
            QStringLiteral(":memory:"),
            QStringLiteral("create table t(a, b); create table gone(x); create table log(x);"
                           "create trigger tr_b after insert on t begin insert into gone values (new.a); end;"
                           "create trigger tr_a after delete on t begin insert into log values (old.a); end;"
                           "drop table gone;"));
        TSchemaChecker checker(*db);
        checker.Execute();
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        const TSchemaProblem &problem = *checker.Problems().front();
        QCOMPARE(problem.Kind(), TSchemaProblemKind::spkTrigger);
        QCOMPARE(problem.ObjectName(), QStringLiteral("t"));
        QCOMPARE(problem.Event(), QStringLiteral("INSERT"));
        QCOMPARE(problem.TriggerNames(), QStringLiteral("tr_a, tr_b"));
        QCOMPARE(problem.ErrorMessage(), QStringLiteral("no such table: main.gone"));
        // DEFAULT VALUES lets the INSERT probe work without naming a column. Preparing it makes
        // SQLite compile the table's INSERT triggers too, which is where the missing table is
        // found.
        QCOMPARE(problem.ProbeSQL(), QStringLiteral("explain insert into [main].[t] default values"));
    }

    void ReportsBrokenUpdateAndDeleteTriggers_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("probe");
        // The UPDATE probe assigns each column to itself. The column named [b b] contains a space,
        // so the probe would be a syntax error if names were not bracketed.
        QTest::newRow("update") << QStringLiteral("after update on t begin insert into gone values (new.a); end")
                                << QStringLiteral("UPDATE")
                                << QStringLiteral("explain update [main].[t] set [a] = [a], [b b] = [b b]");
        QTest::newRow("delete") << QStringLiteral("before delete on t begin delete from gone; end")
                                << QStringLiteral("DELETE") << QStringLiteral("explain delete from [main].[t]");
    }

    void ReportsBrokenUpdateAndDeleteTriggers()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, event);
        QFETCH(QString, probe);
        // The row's text completes "create trigger tr", and the table gone is dropped only
        // afterwards, because the trigger must exist before its target disappears.
        auto db =
            OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a, [b b]); create table gone(x);"
                                                                    "create trigger tr %1; drop table gone;")
                                                         .arg(trigger));
        TSchemaChecker checker(*db);
        checker.Execute();
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        QCOMPARE(checker.Problems().front()->Event(), event);
        QCOMPARE(checker.Problems().front()->ProbeSQL(), probe);
        QCOMPARE(checker.Problems().front()->TriggerNames(), QStringLiteral("tr"));
    }

    // A view with only an INSTEAD OF UPDATE trigger accepts UPDATE but refuses INSERT and DELETE.
    // That refusal is SQLite's normal answer for a view, so it must not be reported as a broken
    // trigger.
    void IgnoresCannotModifyOfViewWithInsteadOfUpdate()
    {
        auto db =
            OpenDatabase(QStringLiteral(":memory:"),
                         QStringLiteral("create table t(a); create view v as select a from t;"
                                        "create trigger tv instead of update on v begin update t set a = new.a; end;"));
        TPreparedLog log(*db);
        TSchemaChecker checker(*db);
        checker.Execute();
        QVERIFY(checker.Problems().empty());
        // The three probes ran against the view; the INSERT and DELETE ones failed and were ignored.
        QCOMPARE(log.Containing(QStringLiteral("explain insert into [main].[v]")).size(), 1);
        QCOMPARE(log.Containing(QStringLiteral("explain update [main].[v]")).size(), 1);
        QCOMPARE(log.Containing(QStringLiteral("explain delete from [main].[v]")).size(), 1);
    }

    // Probes serve to compile trigger bodies, so a table without triggers has nothing to gain from
    // one. The name lonely may not appear in any logged statement, whether a probe or a schema
    // query.
    void NeverProbesTableWithoutTriggers()
    {
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               QStringLiteral("create table lonely(a); create table t(a);"
                                              "create trigger tr after insert on t begin select 1; end;"));
        TPreparedLog log(*db);
        TSchemaChecker checker(*db);
        checker.Execute();
        QVERIFY(checker.Problems().empty());
        QVERIFY(log.Containing(QStringLiteral("lonely")).isEmpty());
        // One INSERT trigger still leads to three probes on t, for INSERT, UPDATE and DELETE: the
        // checker does not narrow them to the events in use.
        QCOMPARE(log.Containing(QStringLiteral("explain")).size(), 3);
    }

    // A trigger is reported when every column in its UPDATE OF list is generated. One ordinary
    // column is enough to clear it: with "a, g" an update of a fires the trigger. The quoted "G"
    // must match g, as SQLite compares column names without regard to case.
    void ReportsTriggerOnGeneratedColumnsOnly_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("reported");
        QTest::newRow("generated alone") << QStringLiteral("g") << true;
        QTest::newRow("generated quoted, other case") << QStringLiteral("\"G\"") << true;
        QTest::newRow("stored and virtual") << QStringLiteral("g, s") << true;
        QTest::newRow("ordinary and generated") << QStringLiteral("a, g") << false;
        QTest::newRow("ordinary alone") << QStringLiteral("a") << false;
    }

    void ReportsTriggerOnGeneratedColumnsOnly()
    {
        QFETCH(QString, columns);
        QFETCH(bool, reported);
        // Column g is virtual by default and s is stored, so both sorts of generated column are
        // covered. The trigger body is valid, which leaves the column list as the only possible
        // cause of a problem.
        auto db = OpenDatabase(
            QStringLiteral(":memory:"),
            QStringLiteral("create table t(a, g as (a * 2), s as (a + 1) stored); create table log(x);"
                           "create trigger tg after update of %1 on t begin insert into log values (1); end;")
                .arg(columns));
        TSchemaChecker checker(*db);
        checker.Execute();
        if (!reported) {
            QVERIFY(checker.Problems().empty());
            return;
        }
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        const TSchemaProblem &problem = *checker.Problems().front();
        QCOMPARE(problem.Kind(), TSchemaProblemKind::spkTrigger);
        QCOMPARE(problem.ErrorMessage(), NeverFires);
        QCOMPARE(problem.Event(), QStringLiteral("UPDATE"));
        QCOMPARE(problem.TriggerNames(), QStringLiteral("tg"));
        QCOMPARE(problem.ObjectName(), QStringLiteral("t"));
        // This finding has no probe to show, because it comes from the column list and not from a
        // statement that failed to compile.
        QVERIFY(problem.ProbeSQL().isEmpty());
    }

    // The view is temporary but selects from main.t, so the problem must be filed under temp,
    // where the view lives, and not under the schema of the missing table.
    void ReadsTemporaryViewsThroughTempMaster()
    {
        auto db = OpenDatabase(
            QStringLiteral(":memory:"),
            QStringLiteral("create table t(a); create temp view tv as select a from main.t; drop table t;"));
        TPreparedLog log(*db);
        TSchemaChecker checker(*db);
        checker.Execute();
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        QCOMPARE(checker.Problems().front()->DatabaseName(), QStringLiteral("temp"));
        QCOMPARE(checker.Problems().front()->ObjectName(), QStringLiteral("tv"));
        // Both log checks are needed: the first proves that the temporary schema was read under
        // its own table name, the second that the bracketed form used with a schema prefix was not
        // tried as well.
        QVERIFY(!log.Containing(QStringLiteral("from sqlite_temp_master")).isEmpty());
        QVERIFY(log.Containing(QStringLiteral("[temp].[sqlite_master]")).isEmpty());
    }

    void QuotesAttachedSchemaNamesAndCountsEverySchema()
    {
        // Declared before db so that it is destroyed after it: the connection to the attached file
        // goes away before the directory is removed.
        QTemporaryDir dir;
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               QStringLiteral("create table t(a); create view v as select a from t;"));
        const QString other = dir.filePath(QStringLiteral("other.db"));
        // Dropping u also drops its trigger tu, so the view w is the only object left to check in
        // this file.
        OpenDatabase(other, QStringLiteral("create table u(a); create view w as select a from u;"
                                           "create trigger tu after insert on u begin select 1; end; drop table u;"));
        // The space in the schema name makes every unquoted use of it a syntax error.
        db->Attach(other, QStringLiteral("my db"));
        QList<TProgressStep> steps;
        TSchemaChecker checker(*db);
        checker.OnProgress = [&](TSchemaChecker *, const QString &name, int position, int total, bool &) {
            steps.append({name, position, total});
        };
        checker.Execute();
        QCOMPARE(steps.size(), 2);
        QCOMPARE(steps.at(0).Name, QStringLiteral("[main].[v]"));
        QCOMPARE(steps.at(1).Name, QStringLiteral("[my db].[w]"));
        // Position starts at 1 and runs on across schemas. With v in main and w in the attached
        // file, w is number 2 of 2, not 1 of 1.
        QCOMPARE(steps.at(1).Position, 2);
        QCOMPARE(steps.at(1).Total, 2);
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        QCOMPARE(checker.Problems().front()->DatabaseName(), QStringLiteral("my db"));
        QCOMPARE(checker.Problems().front()->ProbeSQL(), QStringLiteral("explain select * from [my db].[w]"));
    }

    // Cancelling takes effect after the current object, not before it. The handler sets the flag
    // at position 2, yet v2 is still checked and reported; v3 gets neither an event nor a probe.
    void StopsAfterObjectWhoseEventCancelled()
    {
        auto db =
            OpenDatabase(QStringLiteral(":memory:"),
                         QStringLiteral("create table t(a); create view v1 as select a from t;"
                                        "create view v2 as select a from t; create view v3 as select a from t;"
                                        "create trigger tr after insert on t begin select 1; end; drop table t;"));
        QStringList names;
        TSchemaChecker checker(*db);
        checker.OnProgress = [&](TSchemaChecker *, const QString &name, int position, int total, bool &cancel) {
            names.append(name);
            // The total is already 3 at the first event, so objects are counted before checking
            // starts. The trigger went with table t and does not count.
            QCOMPARE(total, 3);
            cancel = position == 2;
        };
        checker.Execute();
        QCOMPARE(names, QStringList({QStringLiteral("[main].[v1]"), QStringLiteral("[main].[v2]")}));
        QVERIFY(checker.Cancelled());
        QCOMPARE(checker.Problems().size(), std::size_t(2));
        QCOMPARE(checker.Problems().back()->ObjectName(), QStringLiteral("v2"));
    }

    // A schema that cannot be read must end in an exception. An empty problem list would look the
    // same as a healthy database.
    void RaisesWhenMasterTableCannotBeRead()
    {
        auto db = MakeDatabase(QStringLiteral(":memory:"));
        TSchemaChecker checker(*db);
        QVERIFY_THROWS_EXCEPTION(ECustomException, checker.Execute());
    }
};

// Runs under QCoreApplication, so no display is needed. The .moc include is required because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TSchemaCheckerTest)
#include "TSchemaCheckerTest.moc"
