/*
 * Compares pairs of databases and checks the SQL script that gives the right one the rows of the
 * left. Compare has to run first, since SyncScript works from its results; the script then
 * removes, changes and adds rows, in that order. One test pins the exact text for small pairs
 * written by hand, and another changes a file between the two calls to force an error. The last
 * one applies the script to generated pairs and expects no difference to remain.
 */
#include "DataCompareCorpus.h"
#include "DataCompareTestSupport.h"
#include "compare/TDataComparer.h"
#include "support/RaisedMessage.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Each line gets its own CR LF, the last one included, and an empty string gives a blank line: "a"
// and "" become "a\r\n\r\n".
QString Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

class TDataComparerSyncTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UseProcessDriver(); }

    void WritesTheScript_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("script");

        const QString keyed = QStringLiteral("create table t(id integer primary key, v);");
        // The fixed start of a script that only adds rows to t. It ends after the table's heading,
        // so a test row appends just the insert statement with its line end.
        const QString noRemovals =
            QStringLiteral("-- Rows to remove\r\n\r\n-- Rows to change\r\n\r\n-- Rows to add\r\n-- t\r\n");
        // Equal databases give an empty script, without even the three headings. QCOMPARE treats a
        // null and an empty QString as equal.
        QTest::newRow("equal databases") << keyed + "insert into t values (1, 'a');"
                                         << keyed + "insert into t values (1, 'a');" << QString();
        // Without a key, rows are matched by their values: (1, 'x') is on both sides, 2 is missing
        // on the right, and 3 and 4 are extra there. No where clause could name the extra rows, so
        // a comment gives their number, while the insert is still written.
        QTest::newRow("no key, extra rows on the right")
            << "create table t(a, b); insert into t values (1, 'x'), (2, 'y');"
            << "create table t(a, b); insert into t values (1, 'x'), (3, 'z'), (4, 'w');"
            << Lines({"-- Rows to remove", "-- t",
                      "-- 2 row(s) only in the database on the right; no primary key, so no DELETE can be written.", "",
                      "-- Rows to change", "", "-- Rows to add", "-- t", "insert into [t] (a, b) values (2, 'y');"});
        // The line feed is written as char(10) between two quoted pieces, which keeps the
        // statement on a single line of the script.
        QTest::newRow("line feed in a text")
            << keyed + "insert into t values (1, 'line one' || char(10) || 'line two');" << keyed
            << noRemovals + "insert into [t] (id, v) values (1, 'line one' || char(10) "
                            "|| 'line two');\r\n";
        // Neighbouring control characters share one char() call, and no empty quoted piece is put
        // before or after it.
        QTest::newRow("CR LF alone") << keyed + "insert into t values (1, char(13, 10));" << keyed
                                     << noRemovals + "insert into [t] (id, v) values (1, char(13, 10));\r\n";
        QTest::newRow("blob, NULL and real")
            << "create table t(id integer primary key, b, n, r); insert into t values (1, X'00ff', null, 2.5);"
            << "create table t(id integer primary key, b, n, r);"
            << noRemovals + "insert into [t] (id, b, n, r) values (1, X'00FF', NULL, 2.5);\r\n";
        const QString parentChild = QStringLiteral("create table A(id integer primary key, v);"
                                                   "create table B(id integer primary key, a references A(id), v);");
        // B holds the reference, so its rows go first when removing and A's go first when changing
        // and adding. Otherwise a statement could leave a row of B without its parent. In row 1
        // only v differs, so the update leaves out the column a.
        QTest::newRow("B references A")
            << parentChild +
                   "insert into A values (1, 'a1'), (2, 'a2'); insert into B values (1, 1, 'b1'), (2, 2, 'b2');"
            << parentChild + "insert into A values (1, 'a1x'), (3, 'a3'); insert into B values (1, 1, 'b1x'), (3, 3, "
                             "'b3');"
            << Lines({"-- Rows to remove", "-- B", "delete from [B] where id is 3;", "-- A",
                      "delete from [A] where id is 3;", "", "-- Rows to change", "-- A",
                      "update [A] set v = 'a1' where id is 1;", "-- B", "update [B] set v = 'b1' where id is 1;", "",
                      "-- Rows to add", "-- A", "insert into [A] (id, v) values (2, 'a2');", "-- B",
                      "insert into [B] (id, a, v) values (2, 2, 'b2');"});
        const QString cycle = QStringLiteral("create table C(id integer primary key, d references D(id));"
                                             "create table D(id integer primary key, c references C(id));"
                                             "create table E(id integer primary key, c references C(id));"
                                             "create table F(id integer primary key);");
        // C and D reference each other, so neither can come before the other, and E has to wait
        // for C. F is free of the cycle and goes first.
        QTest::newRow("a cycle and its children come last")
            << cycle + "insert into C values (1, 1); insert into D values (1, 1); insert into E values (1, 1);"
                       "insert into F values (1);"
            << cycle
            << Lines({"-- Rows to remove", "", "-- Rows to change", "", "-- Rows to add", "-- F",
                      "insert into [F] (id) values (1);", "-- C", "insert into [C] (id, d) values (1, 1);", "-- D",
                      "insert into [D] (id, c) values (1, 1);", "-- E", "insert into [E] (id, c) values (1, 1);"});
        const QString unrelated =
            QStringLiteral("create table A(id integer primary key, v); create table B(id integer primary key, v);");
        // No reference settles the order here, yet it is fixed: A before B for removals, and the
        // reverse for changes and additions.
        QTest::newRow("unrelated tables")
            << unrelated + "insert into A values (1, 1), (2, 2); insert into B values (1, 1), (2, 2);"
            << unrelated + "insert into A values (1, 0), (9, 9); insert into B values (1, 0), (9, 9);"
            << Lines({"-- Rows to remove", "-- A", "delete from [A] where id is 9;", "-- B",
                      "delete from [B] where id is 9;", "", "-- Rows to change", "-- B",
                      "update [B] set v = 1 where id is 1;", "-- A", "update [A] set v = 1 where id is 1;", "",
                      "-- Rows to add", "-- B", "insert into [B] (id, v) values (2, 2);", "-- A",
                      "insert into [A] (id, v) values (2, 2);"});
        // The value v agrees, so the update sets only extra. No line of the script creates that
        // column, which it takes to be there already.
        QTest::newRow("only a column to fill differs")
            << "create table t(id integer primary key, v, extra); insert into t values (1, 'same', 'e');"
            << "create table t(id integer primary key, v); insert into t values (1, 'same');"
            << Lines({"-- Rows to remove", "", "-- Rows to change", "-- t", "update [t] set extra = 'e' where id is 1;",
                      "", "-- Rows to add"});
        // With neither a key nor the column on the right, single rows cannot be corrected. The
        // table is emptied and refilled from the left, and the duplicate row is inserted twice to
        // keep its count.
        QTest::newRow("no key and a column to fill")
            << "create table t(v, extra); insert into t values ('a', 1), ('a', 1);"
            << "create table t(v); insert into t values ('a'), ('b');"
            << Lines({"-- Rows to remove", "-- t", "delete from [t];", "", "-- Rows to change", "", "-- Rows to add",
                      "-- t", "insert into [t] (v, extra) values ('a', 1);",
                      "insert into [t] (v, extra) values ('a', 1);"});
        // A table missing on the right has all its rows added, with no create statement in the
        // script. The table other, found only on the right, gets no line at all.
        QTest::newRow("only on the left")
            << keyed + "insert into t values (1, 'a');"
            << "create table other(x);" << noRemovals + "insert into [t] (id, v) values (1, 'a');\r\n";
        QTest::newRow("keyword and awkward names")
            << "create table [my t]([group] integer primary key, [v 1]); insert into [my t] values (1, 'a'), (2, 'b');"
            << "create table [my t]([group] integer primary key, [v 1]); insert into [my t] values (1, 'c'), (3, 'd');"
            << Lines({"-- Rows to remove", "-- my t", "delete from [my t] where [group] is 3;", "", "-- Rows to change",
                      "-- my t", "update [my t] set [v 1] = 'a' where [group] is 1;", "", "-- Rows to add", "-- my t",
                      "insert into [my t] ([group], [v 1]) values (2, 'b');"});
        // A name with a closing bracket cannot stand in brackets, so it gets double quotes; it's
        // has none and keeps the brackets. The heading shows the bare name.
        QTest::newRow("brackets and quotes in names")
            << "create table \"odd]t\"(\"k]1\" integer primary key, \"it's\"); insert into \"odd]t\" values (1, 'a');"
            << "create table \"odd]t\"(\"k]1\" integer primary key, \"it's\"); insert into \"odd]t\" values (1, 'b');"
            << Lines({"-- Rows to remove", "", "-- Rows to change", "-- odd]t",
                      "update \"odd]t\" set [it's] = 'a' where \"k]1\" is 1;", "", "-- Rows to add"});
    }

    void WritesTheScript()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, script);
        TComparePair pair(left, right);
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.Compare();
        const QString written = comparer.SyncScript();
        QCOMPARE(written, script);
        // SyncScript must also leave the connection closed after a normal run, not just after an
        // error.
        QVERIFY(comparer.Database() == nullptr);
    }

    void ClosesTheConnectionAfterAFailingQuery()
    {
        TComparePair pair(QStringLiteral("create table t(id integer primary key, v); insert into t values (1, 1);"),
                          QStringLiteral("create table t(id integer primary key, v);"));
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.Compare();
        // The right file changes under the finished comparison: its table is gone.
        BuildDatabaseFile(pair.Right, QStringLiteral("drop table t; create table t(x);"));
        // SyncScript goes back to the files instead of relying only on what Compare kept. The
        // table t it now meets on the right has the single column x, without id or v.
        QVERIFY(!RaisedMessage([&comparer] { comparer.SyncScript(); }).isEmpty());
        QVERIFY(comparer.Database() == nullptr);
    }

    void ScriptMakesTheRightEqualToTheLeft()
    {
        // 25 database pairs of 4 tables each: 100 table pairs of six shapes.
        int tablePairs = 0;
        qint64 onlyInLeft = 0;
        qint64 onlyInRight = 0;
        qint64 different = 0;
        int withColumnsToFill = 0;
        for (quint32 seed = 1; seed <= 25; ++seed) {
            const TCorpusPair corpus = CorpusPair(seed);
            const QString &fill = corpus.Fill;
            tablePairs += 4;
            TComparePair pair(corpus.Left, corpus.Right);
            TDataComparer comparer(pair.Left, pair.Right, {}, {});
            comparer.Compare();
            // A skipped table would add nothing to the sums and could hide a failure, so it stops
            // the test here.
            for (const auto &table : comparer.Tables()) {
                QVERIFY2(!table->Skipped, qPrintable(table->SkipReason));
                onlyInLeft += table->OnlyInLeft;
                onlyInRight += table->OnlyInRight;
                different += table->Different;
                withColumnsToFill += table->HasColumnsToFill() ? 1 : 0;
            }
            const QString script = comparer.SyncScript();
            // The script gets a separate path for its patched copy, as the sqldiff check below
            // needs pair.Right in the state the comparer saw.
            const QString remaining = DifferencesAfterScript(pair.Left, pair.Right, fill, script,
                                                             pair.Folder.filePath(QStringLiteral("copy.db")));
            QVERIFY2(remaining.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: %2\n%3").arg(seed).arg(remaining, script)));
            // Before the script sqldiff sees the differences the comparer counted.
            qint64 total = 0;
            for (const auto &table : comparer.Tables())
                total += table->Total();
            // Only pairs without a fill are checked against sqldiff. Its output must be empty
            // exactly when the comparer counted no differences, so a miss on either side shows up.
            if (fill.isEmpty())
                QCOMPARE(SQLDiff(pair.Left, pair.Right).isEmpty(), total == 0);
        }
        // 25 seeds with 4 tables each give exactly 100, so using fewer seeds fails here.
        QVERIFY(tablePairs >= 100);
        // The corpus exercises every part of the script.
        QVERIFY(onlyInLeft > 100);
        QVERIFY(onlyInRight > 100);
        QVERIFY(different > 50);
        // These minimums guard the test itself: if the generated pairs stopped differing in one of
        // these ways, the loop above would still pass while checking less.
        QVERIFY(withColumnsToFill >= 10);
    }
};

QTEST_GUILESS_MAIN(TDataComparerSyncTest)
#include "TDataComparerSyncTest.moc"
