/*
 * Runs the foreign key checker over small SQLite databases with known faults and compares the
 * problems it collects, in order. A test opens its fixture with enforcement off, hangs a statement
 * log or a progress handler on the connection or the checker where it needs one, calls Execute and
 * then reads Problems. Log and handlers have to be in place before Execute to see its work. The
 * main database is in memory throughout; a second schema is written to a file first and then
 * attached.
 */
#include "maintenance/TForeignKeyChecker.h"

#include "MaintenanceTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The connection enforces foreign keys; the fixtures break them on purpose.
const QString KeysOff = QStringLiteral("pragma foreign_keys = off;");
// The log is searched for these exact characters, so rewording the checker's lookup of a parent
// table means changing this text too, or the count of 1 below turns into 0.
const QString ExistenceQuery = QStringLiteral("[type] like 'table' and name = ?");

// Repeats one insert statement count times; a count of 0 gives an empty string. The table name and
// the values go into the SQL unquoted, so values has to be a valid list such as 1, 'x'.
QString Rows(const QString &table, int count, const QString &values)
{
    QString sql;
    for (int i = 0; i < count; ++i)
        sql += QStringLiteral("insert into %1 values (%2);").arg(table, values);
    return sql;
}

} // namespace

class TForeignKeyCheckerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Row 5 points at the existing parent 1 and must stay out; rows 4, 6 and 7 point at 9, 8 and
    // 9. Two children sharing the missing parent 9 still make two problems.
    void ReportsChildrenWithoutTheirParentRow()
    {
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               KeysOff + QStringLiteral("create table p(id integer primary key);"
                                                        "create table c(id integer primary key, pid references p(id));"
                                                        "insert into p values (1);"
                                                        "insert into c values (4, 9), (5, 1), (6, 8), (7, 9);"));
        TForeignKeyChecker checker(*db);
        checker.Execute();
        QCOMPARE(checker.Problems().size(), std::size_t(3));
        QStringList rowIds;
        for (const auto &problem : checker.Problems()) {
            QCOMPARE(problem->Kind(), TForeignKeyProblemKind::fkpViolation);
            QCOMPARE(problem->DatabaseName(), QStringLiteral("main"));
            QCOMPARE(problem->TableName(), QStringLiteral("c"));
            QCOMPARE(problem->Parent(), QStringLiteral("p"));
            QVERIFY(problem->Detail().isEmpty());
            rowIds.append(problem->RowId());
        }
        QCOMPARE(rowIds, QStringList({QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("7")}));
    }

    // The parent table was never created, so all twelve rows are fkpParentMissing rather than
    // fkpViolation. The answer about the table has to be kept between rows, or the lookup would
    // finish 12 times.
    void AsksOnceWhetherMissingParentTableExists()
    {
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               KeysOff + QStringLiteral("create table c(pid references gone(id));") +
                                   Rows(QStringLiteral("c"), 12, QStringLiteral("1")));
        TPreparedLog log(*db);
        TForeignKeyChecker checker(*db);
        checker.Execute();
        QCOMPARE(checker.Problems().size(), std::size_t(12));
        for (const auto &problem : checker.Problems()) {
            QCOMPARE(problem->Kind(), TForeignKeyProblemKind::fkpParentMissing);
            QCOMPARE(problem->Parent(), QStringLiteral("gone"));
        }
        QCOMPARE(log.FinishedContaining(ExistenceQuery).size(), 1);
    }

    // p.code has no unique index, so the engine answers the key of b_bad with a mismatch error
    // instead of rows. That error must stick to b_bad alone, while the orphans 7 and 8 in a_child
    // are still found.
    void PinsMismatchToItsTableAndReportsTheOthers()
    {
        auto db = OpenDatabase(
            QStringLiteral(":memory:"),
            KeysOff + QStringLiteral("create table p(id integer primary key, code);"
                                     "create table a_child(pid references p(id));"
                                     "create table b_bad(code references p(code));"
                                     "create virtual table ft using fts5(x);"
                                     "insert into a_child values (7), (8); insert into b_bad values ('x');"));
        TPreparedLog log(*db);
        QStringList events;
        TForeignKeyChecker checker(*db);
        checker.OnProgress = [&](TForeignKeyChecker *, const QString &name, bool &) { events.append(name); };
        checker.Execute();
        // The schema is announced first, then its tables. p is created first but comes last, so
        // the order is not that of creation.
        QCOMPARE(events, QStringList({QStringLiteral("main"), QStringLiteral("a_child"), QStringLiteral("b_bad"),
                                      QStringLiteral("p")}));
        QCOMPARE(checker.Problems().size(), std::size_t(3));
        QCOMPARE(checker.Problems().at(0)->Kind(), TForeignKeyProblemKind::fkpViolation);
        QCOMPARE(checker.Problems().at(1)->Kind(), TForeignKeyProblemKind::fkpViolation);
        const TForeignKeyProblem &failed = *checker.Problems().at(2);
        QCOMPARE(failed.Kind(), TForeignKeyProblemKind::fkpNotChecked);
        QCOMPARE(failed.TableName(), QStringLiteral("b_bad"));
        QVERIFY2(failed.Detail().startsWith(QStringLiteral("foreign key mismatch - ")), qPrintable(failed.Detail()));
        QVERIFY(!failed.Detail().contains(u'\n'));
        QCOMPARE(log.Containing(QStringLiteral("foreign_key_check([b_bad])")).size(), 1);
        // Without a closing bracket the text also matches the shadow tables of ft, such as
        // ft_data, and not just ft itself.
        QVERIFY(log.Containing(QStringLiteral("foreign_key_check([ft")).isEmpty());
    }

    // The handler interrupts once and then lets everything run. The check of the whole schema
    // fails, p and c each pass on their own, and so the error belongs to no table: it is reported
    // once, with an empty table name.
    void ReportsSchemaWhenEveryTablePassesAlone()
    {
        auto db = OpenDatabase(
            QStringLiteral(":memory:"),
            KeysOff + QStringLiteral("create table p(id integer primary key);"
                                     "create table c(pid references p(id));"
                                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300)"
                                     " insert into p select i from n; insert into c select id from p;"));
        bool interruptNext = true;
        // Set only after the fixture is built; otherwise its inserts could take the one
        // interruption.
        db->OnProgress = [&](TDLSQLiteDatabase *, bool &continueRunning) {
            if (interruptNext) {
                interruptNext = false;
                continueRunning = false;
            }
        };
        TForeignKeyChecker checker(*db);
        checker.Execute();
        QVERIFY(!interruptNext);
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        const TForeignKeyProblem &problem = *checker.Problems().front();
        QCOMPARE(problem.Kind(), TForeignKeyProblemKind::fkpNotChecked);
        QCOMPARE(problem.DatabaseName(), QStringLiteral("main"));
        QVERIFY(problem.TableName().isEmpty());
        QCOMPARE(problem.Detail(), QStringLiteral("interrupted"));
    }

    void LeavesRowIdEmptyForTableWithoutRowid()
    {
        auto db =
            OpenDatabase(QStringLiteral(":memory:"),
                         KeysOff + QStringLiteral("create table p(id integer primary key);"
                                                  "create table c(k primary key, pid references p(id)) without rowid;"
                                                  "insert into c values ('a', 5);"));
        TForeignKeyChecker checker(*db);
        checker.Execute();
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        QCOMPARE(checker.Problems().front()->Kind(), TForeignKeyProblemKind::fkpViolation);
        QVERIFY(checker.Problems().front()->RowId().isEmpty());
    }

    // Both databases hold the same child row, but only main has a table p. A parent is looked up
    // in the schema of its child, so the row is a violation in main and has a missing parent table
    // in the attached one.
    void ChecksEveryAttachedSchemaWithItsOwnParents()
    {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other.db"));
        OpenDatabase(other,
                     KeysOff + QStringLiteral("create table c(pid references p(id)); insert into c values (1);"));
        auto db =
            OpenDatabase(QStringLiteral(":memory:"),
                         KeysOff + QStringLiteral("create table p(id integer primary key);"
                                                  "create table c(pid references p(id)); insert into c values (1);"));
        db->Attach(other, QStringLiteral("my db"));
        TForeignKeyChecker checker(*db);
        checker.Execute();
        QCOMPARE(checker.Problems().size(), std::size_t(2));
        QCOMPARE(checker.Problems().at(0)->Kind(), TForeignKeyProblemKind::fkpViolation);
        QCOMPARE(checker.Problems().at(1)->DatabaseName(), QStringLiteral("my db"));
        QCOMPARE(checker.Problems().at(1)->Kind(), TForeignKeyProblemKind::fkpParentMissing);
    }

    // Both schemas hold an orphan, so the empty problem list is due to the cancelling alone: the
    // event comes before the schema is checked.
    void StopsWhenSchemaEventCancels()
    {
        auto db = OpenDatabase(
            QStringLiteral(":memory:"),
            KeysOff + QStringLiteral("create table c(pid references gone(id)); insert into c values (1);"));
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other.db"));
        OpenDatabase(other,
                     KeysOff + QStringLiteral("create table c(pid references gone(id)); insert into c values (1);"));
        db->Attach(other, QStringLiteral("second"));
        int events = 0;
        TForeignKeyChecker checker(*db);
        checker.OnProgress = [&](TForeignKeyChecker *, const QString &, bool &cancel) {
            ++events;
            cancel = true;
        };
        checker.Execute();
        QCOMPARE(events, 1);
        QVERIFY(checker.Cancelled());
        QVERIFY(checker.Problems().empty());
        // Cancelling outlasts Execute: a direct call for the schema not yet reached returns
        // without an event or a problem.
        checker.CheckSchema(QStringLiteral("second"));
        QCOMPARE(events, 1);
        QVERIFY(checker.Problems().empty());
    }
};

QTEST_GUILESS_MAIN(TForeignKeyCheckerTest)
#include "TForeignKeyCheckerTest.moc"
