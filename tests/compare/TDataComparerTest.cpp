/*
 * Runs TDataComparer over pairs of small SQLite databases and checks what it reports. A typical
 * test builds two files from SQL scripts through TComparePair, calls Compare, and then reads the
 * counts, reasons and listed rows from Tables. The table-driven tests take their scripts and
 * expected texts from a slot of the same name ending in _data. Later tests cover table order, list
 * limits, two names for one file, unreadable tables, failed opens, progress, cancelling from the
 * callback or another thread, and memory use.
 */
#include "compare/TDataComparer.h"

#include "DataCompareTestSupport.h"
#include "foundation/ECustomException.h"
#include "support/ProcessMemory.h"
#include "support/RaisedMessage.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTest>

#include <thread>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The script ends in a semicolon so that inserts can be appended to it directly. The price column
// has no declared type, so SQLite stores its values as they are given.
const QString PriceTable = QStringLiteral("create table t(id integer primary key, price);");

/// The numbers 1 to count as the rows of "s(value)", for "with ... select ... from s".
QString Series(int count)
{
    // The text goes between "insert into t" and the select that reads from s, hence the space at
    // its end. A count of 3 gives 1, 2, 3. The first select is unconditional, so a count below 1
    // would still give the single row 1.
    return QStringLiteral("with recursive s(value) as (select 1 union all select value + 1 from s where value < %1) ")
        .arg(count);
}

/// "left/right/different" of a table.
QString Counts(const TTableComparison &table)
{
    // Joining the numbers into one string lets a single QCOMPARE show the three of them when one
    // is wrong.
    return QStringLiteral("%1/%2/%3").arg(table.OnlyInLeft).arg(table.OnlyInRight).arg(table.Different);
}

} // namespace

// Qt Test finds the tests through the meta-object: it calls the private slots as tests, and runs a
// slot ending in _data first to fill the table for the test it is named after.
class TDataComparerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the first test, so the driver is set up before a
    // database is built or compared.
    void initTestCase() { UseProcessDriver(); }

    // ComparesOneTable fetches these columns by name, so a renamed column must change there too.
    // In the last three columns "-" and "" differ: a "-" in detail ends the test before the listed
    // row is looked at, while "" demands an empty text.
    void ComparesOneTable_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("counts");
        // A reason does not by itself mean that nothing was compared: it also explains counts that
        // were reached in a special way. It is empty when there is nothing to remark on.
        QTest::addColumn<QString>("reason");
        // The first listed row's detail, key display and key predicate (not checked when "-").
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("keyDisplay");
        QTest::addColumn<QString>("predicate");

        const QString none = QStringLiteral("-");
        // Rows 6 and 8 are equal, so row 7 is the only one counted and listed.
        QTest::newRow("changed price") << PriceTable + "insert into t values (6, 1), (7, 10), (8, 5);"
                                       << PriceTable + "insert into t values (6, 1), (7, 12), (8, 5);"
                                       << "0/0/1"
                                       << ""
                                       << "price: 10 -> 12"
                                       << "7"
                                       << "id is 7";
        // Without a key a row is looked up by its values. (1, 'x') exists on both sides, so the
        // second copy on the right is not counted as a difference.
        QTest::newRow("duplicate on the right without key")
            << "create table t(a, b); insert into t values (1, 'x');"
            << "create table t(a, b); insert into t values (1, 'x'), (1, 'x');"
            << "0/0/0"
            << "No primary key, so only rows present on one side are reported." << none << none << none;
        // The rows agree in id and name, yet both count as changed, because notes has to be
        // written for each of them. That makes 0/0/2 instead of 0/0/0.
        QTest::newRow("column to fill with key")
            << "create table t(id integer primary key, name, notes); insert into t values (1, 'a', 'n1'), (2, 'b', "
               "'n2');"
            << "create table t(id integer primary key, name); insert into t values (1, 'a'), (2, 'b');"
            << "0/0/2"
            << "Every row is written: notes is not on the right yet."
            << "notes: n1, not on the right yet"
            << "1"
            << "id is 1";
        // The reason quotes these names and doubles an inner quote, so say "hi" becomes "say
        // ""hi""". The detail shows the names bare.
        QTest::newRow("columns to fill with awkward names")
            << "create table t(id integer primary key, name, [my notes], [a,b], [say \"hi\"]);"
               "insert into t values (1, 'a', 1, 2, 3);"
            << "create table t(id integer primary key, name); insert into t values (1, 'a');"
            << "0/0/1"
            << "Every row is written: \"my notes\", \"a, b\", \"say \"\"hi\"\"\" is not on the right yet."
            << "my notes: 1, not on the right yet; a,b: 2, not on the right yet; say \"hi\": 3, not on the right yet"
            << "1"
            << "id is 1";
        // Rows cannot be matched for filling without a key, so the counts are plain row counts: 3
        // on the left, with the duplicate ('b', 2) counted twice, and 2 on the right. Even 'a',
        // which both sides hold, is counted on each.
        QTest::newRow("column to fill without key")
            << "create table t(name, notes); insert into t values ('a', 1), ('b', 2), ('b', 2);"
            << "create table t(name); insert into t values ('a'), ('c');"
            << "3/2/0"
            << "No primary key and a column to fill, so every row is replaced." << none << none << "";
        // The key (k1, k2) is of no use when the right table lacks k2, so the table is handled as
        // one without a key. k2 is also a column to fill, which gives the full row counts 2 and 1.
        QTest::newRow("key column missing on the right")
            << "create table t(k1, k2, v, primary key (k1, k2)); insert into t values (1, 1, 'a'), (1, 2, 'b');"
            << "create table t(k1, v); insert into t values (1, 'a');"
            << "2/1/0"
            << "No primary key and a column to fill, so every row is replaced." << none << none << "";
        // X'616263' holds the bytes of 'abc', but TEXT affinity leaves a blob a blob, so the
        // values differ in storage class. Kind and size are shown because the text alone would
        // look the same on both sides.
        QTest::newRow("text against blob of the same text")
            << "create table t(id integer primary key, data TEXT); insert into t values (1, 'abc');"
            << "create table t(id integer primary key, data TEXT); insert into t values (1, X'616263');"
            << "0/0/1"
            << ""
            << "data: text, 3 characters -> BLOB, 3 bytes"
            << "1"
            << "id is 1";
        // Kind and size are equal here, 2 bytes each, so the detail has to show the bytes
        // themselves.
        QTest::newRow("two blobs of the same size")
            << "create table t(id integer primary key, data BLOB); insert into t values (1, X'0102');"
            << "create table t(id integer primary key, data BLOB); insert into t values (1, X'0103');"
            << "0/0/1"
            << ""
            << "data: \\x01\\x02 -> \\x01\\x03"
            << "1"
            << "id is 1";
        // An fts5 table reports no primary key, so its rows are matched by value. The key display
        // then falls back to the row's values, and the predicate stays empty.
        QTest::newRow("fts5") << "create virtual table t using fts5(body); insert into t values ('a'), ('b');"
                              << "create virtual table t using fts5(body); insert into t values ('a');"
                              << "1/0/0"
                              << "No primary key, so only rows present on one side are reported."
                              << ""
                              << "b"
                              << "";
        // Row 2 differs in x1, but without a key it cannot be paired as a change. It counts once
        // on each side, 1/1/0, with the left version listed first. R-tree coordinates are floating
        // point, hence 0.0 and 2.0 beside the integer id.
        QTest::newRow("r-tree") << "create virtual table t using rtree(id, x0, x1); insert into t values (1, 0, 1);"
                                   "insert into t values (2, 0, 2);"
                                << "create virtual table t using rtree(id, x0, x1); insert into t values (1, 0, 1);"
                                   "insert into t values (2, 0, 3);"
                                << "1/1/0"
                                << "No primary key, so only rows present on one side are reported."
                                << ""
                                << "2, 0.0, 2.0"
                                << "";
        QTest::newRow("other module") << "create virtual table t using dbstat;"
                                      << "create table t(a);"
                                      << "0/0/0"
                                      << "A \"dbstat\" virtual table is not compared: its rows are not stored in it, "
                                         "or it cannot be written to."
                                      << none << none << none;
        // The module check has to look at both sides: the left table is an ordinary one here, and
        // the outcome is the same as in the row before.
        QTest::newRow("other module on the right only")
            << "create table t(a);"
            << "create virtual table t using dbstat;"
            << "0/0/0"
            << "A \"dbstat\" virtual table is not compared: its rows are not stored in it, or it cannot be written "
               "to."
            << none << none << none;
        // The left database has no table t, so asking for it by name finds no columns. That ends
        // in a reason with zero counts, not in an exception.
        QTest::newRow("no ordinary columns") << "create table other(a);"
                                             << "create table t(a);"
                                             << "0/0/0"
                                             << "The table has no ordinary columns to compare." << none << none << none;
        // Both sides hold a row, yet nothing is counted: with no shared column there is nothing to
        // match the rows by.
        QTest::newRow("no columns in common") << "create table t(a); insert into t values (1);"
                                              << "create table t(b); insert into t values (1);"
                                              << "0/0/0"
                                              << "The two tables have no columns in common." << none << none << none;
        // The 3 rows count as left-only although there is no right table to match against. The
        // predicate is built from the left table's key.
        QTest::newRow("only on the left")
            << "create table t(id integer primary key, v); insert into t values (1, 'a'), (2, 'b'), (3, 'c');"
            << "create table other(a);"
            << "3/0/0"
            << "The database on the right has not got this table; every row is an insert."
            << ""
            << "1"
            << "id is 1";
        // In SQL "null = null" is not true, so a plain equality test would report this row as
        // changed. The comparison has to treat two NULLs as equal.
        QTest::newRow("NULL against NULL")
            << "create table t(id integer primary key, v); insert into t values (1, null);"
            << "create table t(id integer primary key, v); insert into t values (1, null);"
            << "0/0/0"
            << "" << none << none << none;
        // Integer affinity turns '1' and 1.0 into the integer 1 on insert, so the stored values
        // are the same on both sides.
        QTest::newRow("'1' in an integer column")
            << "create table t(id integer primary key, v integer); insert into t values (1, 1), (2, 1);"
            << "create table t(id integer primary key, v integer); insert into t values (1, '1'), (2, 1.0);"
            << "0/0/0"
            << "" << none << none << none;
        // Without affinity the values keep their storage class. Row 1 compares integer 1 with text
        // '1', which are unequal; row 2 compares 1 with 1.0, which are equal as numbers. Only row
        // 1 counts, and its detail names the kinds because both values would print as 1.
        QTest::newRow("'1' without affinity")
            << "create table t(id integer primary key, v); insert into t values (1, 1), (2, 1);"
            << "create table t(id integer primary key, v); insert into t values (1, '1'), (2, 1.0);"
            << "0/0/1"
            << ""
            << "v: integer -> text, 1 characters"
            << "1"
            << "id is 1";
        // The left column's NOCASE decides the comparison, so 'abc' equals 'ABC' even though the
        // right column declares no collation.
        QTest::newRow("NOCASE column")
            << "create table t(id integer primary key, v text collate nocase); insert into t values (1, 'abc');"
            << "create table t(id integer primary key, v text); insert into t values (1, 'ABC');"
            << "0/0/0"
            << "" << none << none << none;
        // Key display and predicate follow the order of the primary key (b, a), not that of the
        // columns, so the row (1, 'y') is shown as "y, 1".
        QTest::newRow("composite key")
            << "create table t(a, b, v, primary key (b, a)); insert into t values (1, 'x', 1), (1, 'y', 2);"
            << "create table t(a, b, v, primary key (b, a)); insert into t values (1, 'x', 1), (1, 'y', 3);"
            << "0/0/1"
            << ""
            << "v: 2 -> 3"
            << "y, 1"
            << "b is 'y' and a is 1";
        // Such a table has no rowid to fall back on, so its rows can be paired only through the
        // declared key.
        QTest::newRow("without rowid")
            << "create table t(k text primary key, v) without rowid; insert into t values ('a', 1), ('b', 2);"
            << "create table t(k text primary key, v) without rowid; insert into t values ('a', 1), ('b', 5);"
            << "0/0/1"
            << ""
            << "v: 2 -> 5"
            << "b"
            << "k is 'b'";
        // Detail and key display escape control characters to stay on one line. The predicate
        // keeps the real tab, since an escaped one would not match the stored key.
        QTest::newRow("control characters")
            << "create table t(k text primary key, v); insert into t values ('a' || char(9) || 'b', 'x' || "
               "char(10) || char(1) || 'y');"
            << "create table t(k text primary key, v); insert into t values ('a' || char(9) || 'b', 'x' || "
               "char(13) || 'y');"
            << "0/0/1"
            << ""
            << "v: x\\n\\x01y -> x\\ry"
            << "a\\tb"
            << "k is 'a\tb'";
        // A ] would end a bracketed name early, so the predicate puts k]1 in double quotes. Row 2
        // exists only on the left and is listed ahead of the changed row 1, which is why the
        // detail is empty and the key is 2.
        QTest::newRow("brackets and quotes in names")
            << "create table \"odd]t\"(\"k]1\" integer primary key, \"it's\", \"q\"\"2\");"
               "insert into \"odd]t\" values (1, 'a', 1), (2, 'b', 2);"
            << "create table \"odd]t\"(\"k]1\" integer primary key, \"it's\", \"q\"\"2\");"
               "insert into \"odd]t\" values (1, 'c', 1);"
            << "1/0/1"
            << ""
            << ""
            << "2"
            << "\"k]1\" is 2";
        // A name with a space but no bracket in it is written as [the id]. As in the row before,
        // the left-only row 2 comes ahead of the changed row 1.
        QTest::newRow("awkward names") << "create table [my t](\"the id\" integer primary key, [v'1]);"
                                          "insert into [my t] values (1, 'a'), (2, 'b');"
                                       << "create table [my t](\"the id\" integer primary key, [v'1]);"
                                          "insert into [my t] values (1, 'c');"
                                       << "1/0/1"
                                       << ""
                                       << ""
                                       << "2"
                                       << "[the id] is 2";
    }

    void ComparesOneTable()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, counts);
        QFETCH(QString, reason);
        QFETCH(QString, detail);
        QFETCH(QString, keyDisplay);
        QFETCH(QString, predicate);
        // The two empty lists stay empty throughout these tests; table names are passed to Compare
        // instead.
        TComparePair pair(left, right);
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        // The table name is not a column of the test data. It is t unless the left script contains
        // one of the two awkward names.
        QString name = QStringLiteral("t");
        if (left.contains(QLatin1String("[my t]")))
            name = QStringLiteral("my t");
        else if (left.contains(QLatin1String("odd]t")))
            name = QStringLiteral("odd]t");
        // Naming the table limits the run to it, so Tables holds one entry even where a script
        // also creates other tables.
        comparer.Compare({name});
        QCOMPARE(comparer.RightSide(), QStringLiteral("cmp_other"));
        QCOMPARE(comparer.Tables().size(), std::size_t(1));
        const TTableComparison &table = *comparer.Tables().front();
        // This comes before the counts so that an SQL error shows its own message and not just a
        // mismatch of numbers.
        QVERIFY2(!table.Unreadable, qPrintable(table.SkipReason));
        QCOMPARE(Counts(table), counts);
        QCOMPARE(table.SkipReason, reason);
        // No limit is set here, and these few rows stay within the default one, so each counted
        // difference must also be listed.
        QCOMPARE(qint64(table.Differences.size()), table.Total());
        QVERIFY(!table.ListTruncated);
        if (detail == u"-")
            return;
        // Calling front on an empty vector is undefined, so this check has to stop the test first.
        QVERIFY(!table.Differences.empty());
        const TRowDifference &first = *table.Differences.front();
        QCOMPARE(first.Detail, detail);
        QCOMPARE(first.KeyDisplay, keyDisplay);
        QCOMPARE(first.KeyPredicate, predicate);
    }

    // Compare without names picks the tables itself. right_only must not show up, since a table
    // takes part only if the left database has it.
    void ListsTablesOnBothSidesThenLeftOnlyWithoutShadowTables()
    {
        TComparePair pair(QStringLiteral("create table b(x); create table a(x); create table z_left(x);"
                                         "create table c_left(x); create virtual table docs using fts5(body);"
                                         "create virtual table box using rtree(id, x0, x1);"
                                         "create table docsy(x);"),
                          QStringLiteral("create table a(x); create table b(x); create table right_only(x);"
                                         "create virtual table docs using fts5(body);"));
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.Compare();
        QStringList names;
        for (const auto &table : comparer.Tables())
            names.append(table->TableName);
        // The first three names are on both sides, the last four only on the left, each group in
        // alphabetical order. The tables that fts5 and rtree create for their own storage, such as
        // docs_data and box_node, are left out, while docsy stays in: starting with "docs" is not
        // enough to be dropped.
        QCOMPARE(names, QStringList({"a", "b", "docs", "box", "c_left", "docsy", "z_left"}));
        QVERIFY(FindTable(comparer, QStringLiteral("box"))->MissingOnTheRight);
        QVERIFY(!FindTable(comparer, QStringLiteral("docs"))->MissingOnTheRight);
    }

    void ListsOneSidedRowsWithKindsAndSizes()
    {
        // One row covers the kinds: integer, text with control characters, blob, NULL and real.
        // The right table is empty, so the row is one-sided.
        TComparePair pair(QStringLiteral("create table t(id integer primary key, txt, b, n, r);"
                                         "insert into t values (1, 'a' || char(9) || 'b' || char(10) || 'c', "
                                         "X'000102', null, 2.5);"),
                          QStringLiteral("create table t(id integer primary key, txt, b, n, r);"));
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.Compare();
        const TTableComparison &table = *FindTable(comparer, QStringLiteral("t"));
        QCOMPARE(Counts(table), QStringLiteral("1/0/0"));
        const TRowDifference &row = *table.Differences.front();
        QCOMPARE(row.Kind, TRowDifferenceKind::rdOnlyInLeft);
        QCOMPARE(row.KeyDisplay, QStringLiteral("1"));
        QCOMPARE(row.KeyPredicate, QStringLiteral("id is 1"));
        // Each column gives a block of a "-- name" line, the value and an empty line, with CR LF
        // endings. In this one-sided row the tab and line feed are escaped, the blob is replaced
        // by its size, and NULL leaves the value line empty.
        QCOMPARE(row.LeftText,
                 QStringLiteral("-- id\r\n1\r\n\r\n-- txt\r\na\\tb\\nc\r\n\r\n-- b\r\nBLOB, 3 bytes\r\n\r\n"
                                "-- n\r\n\r\n\r\n-- r\r\n2.5\r\n\r\n"));
        QVERIFY(row.RightText.isEmpty());
        QCOMPARE(row.Columns.size(), 5);
        const TRowColumnDifference &blob = row.Columns.at(2);
        QCOMPARE(blob.Left, QString()); // never read
        QCOMPARE(blob.LeftKind, QStringLiteral("blob"));
        QCOMPARE(blob.LeftSize, 3);
        QCOMPARE(blob.RightKind, QString());
        // -1 means there is no size to give: here because the right side has no row, further down
        // because the value is NULL.
        QCOMPARE(blob.RightSize, -1);
        // A blob on one side is enough for Binary. TextIsMeaningless stays false here, but is true
        // for the two differing blobs in ListsChangedRowsAsColumnBlocks.
        QVERIFY(blob.Binary());
        QVERIFY(!blob.TextIsMeaningless());
        // The size counts the stored characters a, tab, b, line feed and c, not the 7 characters
        // of the escaped text.
        QCOMPARE(row.Columns.at(1).LeftSize, 5);
        QCOMPARE(row.Columns.at(3).LeftKind, QStringLiteral("null"));
        QCOMPARE(row.Columns.at(3).LeftSize, -1);
        QCOMPARE(row.Columns.at(4).LeftKind, QStringLiteral("real"));
    }

    // A changed row lists only the columns that differ, so id and same must not appear in the
    // texts or in Columns.
    void ListsChangedRowsAsColumnBlocks()
    {
        const QString schema = QStringLiteral("create table t(id integer primary key, same, txt, b);");
        TComparePair pair(schema + "insert into t values (1, 'x', 'one' || char(13) || char(10) || 'two', X'01');",
                          schema + "insert into t values (1, 'x', 'one', X'02');");
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.Compare();
        const TRowDifference &row = *FindTable(comparer, QStringLiteral("t"))->Differences.front();
        QCOMPARE(row.Kind, TRowDifferenceKind::rdDifferent);
        // Line breaks are kept as they are in the column blocks of a changed row, so the value
        // spans two lines. The one-line Detail below escapes them.
        QCOMPARE(row.LeftText, QStringLiteral("-- txt\r\none\r\ntwo\r\n\r\n-- b\r\n\\x01\r\n\r\n"));
        QCOMPARE(row.RightText, QStringLiteral("-- txt\r\none\r\n\r\n-- b\r\n\\x02\r\n\r\n"));
        QCOMPARE(row.Detail, QStringLiteral("txt: one\\r\\ntwo -> one; b: \\x01 -> \\x02"));
        QCOMPARE(row.Columns.size(), 2);
        QVERIFY(row.Columns.at(1).TextIsMeaningless());
        // The 8 characters are 3 for "one", 2 for CR LF and 3 for "two".
        QCOMPARE(row.Columns.at(0).LeftSize, 8);
        QCOMPARE(row.Columns.at(0).RightSize, 3);
    }

    void ListsAtMostTheLimitPerKind_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("listed");
        QTest::newRow("counts only") << 0 << 0;
        // The limit applies to each kind separately. With 3 left-only, 3 right-only and 4 changed
        // rows, a limit of 2 lists 2 + 2 + 2 = 6, and a limit of 10 lists 3 + 3 + 4 = 10.
        QTest::newRow("below the counts") << 2 << 6;
        QTest::newRow("above the counts") << 10 << 10;
        QTest::newRow("negative is none") << -1 << 0;
    }

    void ListsAtMostTheLimitPerKind()
    {
        QFETCH(int, limit);
        QFETCH(int, listed);
        // 3 rows only on the left, 3 only on the right, 4 changed.
        TComparePair pair(PriceTable + "insert into t " + Series(10) + "select value, value from s;",
                          PriceTable + "insert into t " + Series(10) +
                              "select value + 3, value + 3 from s;"
                              "update t set price = 0 where id between 4 and 7;");
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.SetMaxListedPerTable(limit);
        comparer.Compare();
        const TTableComparison &table = *FindTable(comparer, QStringLiteral("t"));
        // The left ids run from 1 to 10 and the right ones from 4 to 13, so 1 to 3 and 11 to 13
        // are one-sided. Prices are zeroed for 4 to 7, and 8 to 10 stay equal. The counts must be
        // the same whatever the limit is.
        QCOMPARE(Counts(table), QStringLiteral("3/3/4"));
        QCOMPARE(int(table.Differences.size()), listed);
        // There are 10 differences in total, so a shorter list must be marked as truncated,
        // including the empty list of a zero or negative limit.
        QCOMPARE(table.ListTruncated, listed < 10);
    }

    void ListsTheRowsOfALeftOnlyTableUpToTheLimit()
    {
        TComparePair pair(PriceTable + "insert into t " + Series(5) + "select value, value * 10 from s;",
                          QStringLiteral("create table other(x);"));
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.SetMaxListedPerTable(3);
        comparer.Compare();
        const TTableComparison &table = *FindTable(comparer, QStringLiteral("t"));
        QVERIFY(table.MissingOnTheRight);
        // A table missing on the right is still read and listed; it is not treated as skipped.
        QVERIFY(!table.Skipped);
        QCOMPARE(Counts(table), QStringLiteral("5/0/0"));
        QCOMPARE(table.Differences.size(), std::size_t(3));
        QVERIFY(table.ListTruncated);
        // With no right table there are no column pairs to compare, although the rows below carry
        // the left columns.
        QVERIFY(table.ComparableColumns.isEmpty());
        for (const auto &row : table.Differences)
            QCOMPARE(row->Kind, TRowDifferenceKind::rdOnlyInLeft);
        // The list keeps the first rows in key order, so the third and last one is id 3 with price
        // 3 * 10 = 30.
        QCOMPARE(table.Differences.back()->LeftText, QStringLiteral("-- id\r\n3\r\n\r\n-- price\r\n30\r\n\r\n"));
    }

    void ComparesTheSameFileAsMain_data()
    {
        QTest::addColumn<QString>("rightName");
        QTest::addColumn<QString>("side");
        QTest::newRow("same name") << "a.db"
                                   << "main";
        // The spelling of the path differs, so comparing the two strings would not be enough to
        // see that it is one file.
        QTest::newRow("through a dot folder") << "./a.db"
                                              << "main";
        QTest::newRow("through a link") << "link.db"
                                        << "main";
        // This relies on a file system that tells a.db from A.db. Folding case would wrongly take
        // the second file for the first.
        QTest::newRow("other case is another file") << "A.db"
                                                    << "cmp_other";
    }

    void ComparesTheSameFileAsMain()
    {
        QFETCH(QString, rightName);
        QFETCH(QString, side);
        QTemporaryDir folder;
        const QString left = folder.filePath(QStringLiteral("a.db"));
        BuildDatabaseFile(left, PriceTable + "insert into t values (1, 1), (2, 2);");
        BuildDatabaseFile(folder.filePath(QStringLiteral("A.db")), PriceTable + "insert into t values (1, 5);");
        // The link must exist before Compare runs, because the paths have to be resolved to the
        // file behind them.
        QVERIFY(QFile::link(left, folder.filePath(QStringLiteral("link.db"))));
        TDataComparer comparer(left, folder.filePath(rightName), {}, {});
        comparer.Compare();
        QCOMPARE(comparer.RightSide(), side);
        const TTableComparison &table = *FindTable(comparer, QStringLiteral("t"));
        // A file compared with itself has no differences. Against A.db, which holds only (1, 5),
        // id 1 has changed and id 2 is missing on the right, giving 1/0/1.
        QCOMPARE(Counts(table), side == u"main" ? QStringLiteral("0/0/0") : QStringLiteral("1/0/1"));
        // The connection lasts only as long as Compare; the results stay readable after it is
        // closed.
        QVERIFY(comparer.Database() == nullptr);
    }

    void MarksAFailingTableUnreadableAndGoesOn()
    {
        // The stored definition names a collation the reading connection does not know.
        const QString tables = QStringLiteral("create table a(x); create table bad(id integer primary key, v text);"
                                              "create table c(x); insert into a values (1); insert into bad values (1, "
                                              "'x');");
        // The update changes only the definition text stored in sqlite_master. A connection that
        // opens the file later parses that text and fails on the collation once it compares v.
        const QString broken = QStringLiteral("pragma writable_schema = on; update sqlite_master set sql = 'CREATE "
                                              "TABLE bad(id integer primary key, v text collate nosuch)' where name = "
                                              "'bad';");
        // The extra rows give a and c a difference of their own. They sort before and after bad,
        // so the results show that the failure neither spoils earlier work nor stops what follows.
        TComparePair pair(tables + broken + "insert into c values (2);", tables + broken + "insert into a values (5);");
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.Compare();
        QCOMPARE(comparer.Tables().size(), std::size_t(3));
        const TTableComparison &bad = *FindTable(comparer, QStringLiteral("bad"));
        QVERIFY(bad.Skipped);
        // Unreadable sets a table that failed with an SQL error apart from one skipped by rule.
        // Such a table is marked Skipped as well, and SkipReason carries SQLite's own message.
        QVERIFY(bad.Unreadable);
        QCOMPARE(bad.SkipReason, QStringLiteral("no such collation sequence: nosuch"));
        QCOMPARE(Counts(*FindTable(comparer, QStringLiteral("a"))), QStringLiteral("0/1/0"));
        QCOMPARE(Counts(*FindTable(comparer, QStringLiteral("c"))), QStringLiteral("1/0/0"));
        QVERIFY(!FindTable(comparer, QStringLiteral("c"))->Unreadable);
    }

    void RaisesWhenAFileCannotBeOpened_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("message");
        // Only the start of a message is compared. The left file fails with a text beginning "File
        // ", while the right one fails with SQLite's "unable to open database".
        QTest::newRow("left missing") << "missing.db"
                                      << "present.db"
                                      << "File ";
        QTest::newRow("right missing") << "present.db"
                                       << "missing.db"
                                       << "unable to open database";
        // SQLite cannot create a file in a folder that does not exist, so this open fails in any
        // mode. The row before also needs an open that does not create the missing file.
        QTest::newRow("right in a missing folder") << "present.db"
                                                   << "missing/right.db"
                                                   << "unable to open database";
    }

    void RaisesWhenAFileCannotBeOpened()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, message);
        QTemporaryDir folder;
        BuildDatabaseFile(folder.filePath(QStringLiteral("present.db")), PriceTable);
        TDataComparer comparer(folder.filePath(left), folder.filePath(right), {}, {});
        const QString raised = RaisedMessage([&comparer] { comparer.Compare(); });
        QVERIFY2(raised.startsWith(message), qPrintable(raised));
        // After a failed open the comparer must hold neither a connection nor half-made results.
        QVERIFY(comparer.Database() == nullptr);
        QVERIFY(comparer.Tables().empty());
        // Neither file was created by the attempt.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("missing.db"))));
    }

    void RaisesProgressAtEachTableAndEvery200Ticks()
    {
        // The empty tables a and c sort before and after big, so the order of the calls shows both
        // the start of each table and the ticks within a long one.
        const QString big = QStringLiteral("create table big(id integer primary key, v); insert into big ") +
                            Series(20000) +
                            QStringLiteral("select value, value from s; create table a(x); create table c(x);");
        TComparePair pair(big, big);
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        QStringList calls;
        comparer.OnProgress = [&calls](TDataComparer *sender, const QString &table, int position, int total,
                                       bool &cancel) {
            // A failing check here leaves only the lambda. Compare runs on, and Qt Test still
            // records the failure.
            QVERIFY(sender != nullptr);
            QCOMPARE(cancel, false);
            calls.append(QStringLiteral("%1 %2/%3").arg(table).arg(position).arg(total));
        };
        comparer.Compare();
        QCOMPARE(calls.first(), QStringLiteral("a 1/3"));
        QCOMPARE(calls.at(1), QStringLiteral("big 2/3"));
        QCOMPARE(calls.last(), QStringLiteral("c 3/3"));
        // Reading 20,000 rows on each side takes far more than 200 ticks of 100 steps.
        QVERIFY(calls.count(QStringLiteral("big 2/3")) > 3);
        // Table a is empty, so it is done before the first tick and gives only the call made at
        // its start.
        QCOMPARE(calls.count(QStringLiteral("a 1/3")), 1);
        QVERIFY(!comparer.Cancelled());
    }

    void StopsWhenTheProgressAnswerCancels()
    {
        const QString tables = QStringLiteral("create table a(x); create table b(x); create table c(x);");
        TComparePair pair(tables, tables);
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        // Cancel is set on the call that announces b, before any of its work. That is why Tables
        // holds just a, and no entry for b.
        comparer.OnProgress = [](TDataComparer *, const QString &table, int, int, bool &cancel) {
            cancel = table == u"b";
        };
        comparer.Compare();
        QVERIFY(comparer.Cancelled());
        QCOMPARE(comparer.Tables().size(), std::size_t(1));
        // A new comparison starts uncancelled.
        comparer.OnProgress = nullptr;
        // The same comparer is used again: Compare must clear both the cancelled state and the old
        // results, or there would be 4 tables and not 3.
        comparer.Compare();
        QVERIFY(!comparer.Cancelled());
        QCOMPARE(comparer.Tables().size(), std::size_t(3));
    }

    void CancelFromAnotherThreadInterruptsTheRunningCount()
    {
        const QString tables = QStringLiteral("create table big(id integer primary key, v); insert into big ") +
                               Series(200000) + QStringLiteral("select value, value from s; create table later(x);");
        TComparePair pair(tables, tables);
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        // The two semaphores fix the order: ticking tells the test that the worker is inside the
        // count, and cancelled holds the worker there until Cancel has been called. Without them
        // the count could end before the cancel arrives.
        QSemaphore ticking;
        QSemaphore cancelled;
        int bigCalls = 0;
        comparer.OnProgress = [&](TDataComparer *, const QString &table, int, int, bool &) {
            // The first call is the table's start, the second comes from inside the first count.
            if (table == u"big" && ++bigCalls == 2) {
                // The callback runs on the worker thread, inside the running query. It leaves the
                // cancel answer alone, so only the Cancel call can stop the run.
                ticking.release();
                cancelled.acquire();
            }
        };
        std::thread worker([&comparer] { comparer.Compare(); });
        QVERIFY(ticking.tryAcquire(1, 30000));
        // Cancel comes while the worker is held in the callback. The release after it lets the
        // count go on, and it then ends as interrupted.
        comparer.Cancel();
        cancelled.release();
        // The results are written by the worker, so they may be read only after the join.
        worker.join();
        QVERIFY(comparer.Cancelled());
        QCOMPARE(comparer.Tables().size(), std::size_t(1));
        const TTableComparison &table = *comparer.Tables().front();
        // A table interrupted midway stays in the list as unreadable with SQLite's message, unlike
        // one cancelled at its start, which gets no entry. The table named later is never reached.
        QVERIFY(table.Unreadable);
        QCOMPARE(table.SkipReason, QStringLiteral("interrupted"));
    }

    void ReadsNoBlobContentsOfOneSidedRows()
    {
        // VmHWM is the peak resident size that Linux reports for the process. Where it cannot be
        // reset or read, growth cannot be measured and the test is skipped.
        if (!ResetPeakMemory() || StatusKilobytes("VmHWM") < 0)
            QSKIP("the peak resident size cannot be reset here");
        const QString schema = QStringLiteral("create table t(id integer primary key, data blob);");
        // Ids 1 and 2 each exist on one side only and carry 10 MB blobs. Id 3 is equal on both
        // sides and small, so comparing its contents costs next to nothing.
        TComparePair pair(schema + "insert into t values (1, randomblob(10485760)), (3, X'01');",
                          schema + "insert into t values (2, randomblob(10485760)), (3, X'01');");
        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        // Building the files above has raised the peak, so it is reset again right before the
        // measurement. Otherwise the growth during Compare could be hidden below the old peak.
        ResetPeakMemory();
        const qint64 before = StatusKilobytes("VmHWM");
        comparer.Compare();
        const qint64 grown = StatusKilobytes("VmHWM") - before;
        const TTableComparison &table = *FindTable(comparer, QStringLiteral("t"));
        QCOMPARE(Counts(table), QStringLiteral("1/1/0"));
        // The size is known although the contents are not read. The left-only row comes first in
        // the list and the right-only row last.
        QCOMPARE(table.Differences.front()->Columns.at(1).LeftSize, 10485760);
        QCOMPARE(table.Differences.back()->RightText, QStringLiteral("-- id\r\n2\r\n\r\n-- data\r\nBLOB, 10485760 "
                                                                     "bytes\r\n\r\n"));
        // Reading one of the blobs alone would take 10 MB (20 MB as text).
        QVERIFY2(grown < 6 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(grown)));
    }
};

// The macro supplies main with a QCoreApplication, so no display is needed. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TDataComparerTest)
#include "TDataComparerTest.moc"
