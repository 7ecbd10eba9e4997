// The keyset pager on real in-memory databases: eligibility and its reasons, key detection,
// the generated statements and the plan check, routes, cache and anchors, and random access
// with whole-result facts, the ladder, exact and estimated jumps and write tracking.
#include "datasets/TKeysetCursorPager.h"

#include "PagerTestSupport.h"
#include "platform/dataaccess/TParams.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Carries no ORDER BY, so the pager may put the rows in key order itself. With the text in this
// form the first column is id.
const QString SelectAll = QStringLiteral("select * from t");

// The row counts from the start of the window, not of the result, and has to exist: first() on an
// empty row is not allowed.
QString FirstColumn(const TCursorPager &pager, int row = 0)
{
    return pager.Rows().GetRow(row).first();
}

} // namespace

// The expected numbers rest on NumberedTableSQL(count, first, step), which fills t with the keys
// first, first + step and so on. Row n, counted from 0, therefore has the key first + n * step,
// with both arguments 1 when left out. The last constructor argument of the pager is the window
// size in rows. Most tests check the rows of a window together with the route that fetched it,
// since several routes can return the same rows.
class TKeysetCursorPagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void EligibilityGivesKeyOrReason_data();
    void EligibilityGivesKeyOrReason();
    void PlanCheckHoldsOnEveryInstalledLibrary_data();
    void PlanCheckHoldsOnEveryInstalledLibrary();
    void NamedKeyIsResolvedOrRefused_data();
    void NamedKeyIsResolvedOrRefused();
    void GeneratedStatementsWrapTheInnerText_data();
    void GeneratedStatementsWrapTheInnerText();
    void StrategyDescriptionNamesKeyOrReason();
    void IneligibleStatementStillPagesByRewind();
    void RequestBeyondKnownEndIsEmptyCacheRoute();
    void ForwardWindowsStepAndRevisitsHitCache();
    void CacheDropsOldestWindowBeyondDepth();
    void RowSinkBypassesCache();
    void AnchorForExistingRowKeepsOlderKey();
    void AnchorListDropsOldestBeyond512();
    void AnchorWithinMaxWalkIsSoughtFrom_data();
    void AnchorWithinMaxWalkIsSoughtFrom();
    void AnchorAfterRowWalksBackByKey();
    void KeyReachedWindowsPageByKey();
    void LastWindowOfEmptyResultIsAtZero();
    void LastWindowWithKnownTotalHasRowNumber();
    void DescendingKeyPagesInReverse();
    void DenseKeysJumpExactlyWithoutCounting();
    void GappedKeysBuildLadderOnFirstJump();
    void LadderSpacingBelowOneIsIgnored_data();
    void LadderSpacingBelowOneIsIgnored();
    void EstimatedKeyInterpolatesBetweenAnchors();
    void EstimatedJumpIsNotCachedAndCanBeRefused();
    void WithoutTotalJumpFallsBackToRewind();
    void RowOfKeyOutsideRangeClampsToEnds_data();
    void RowOfKeyOutsideRangeClampsToEnds();
    void RowOfKeyWithGapsCountsKeysBefore();
    void NoteTotalRowsAcceptsOnlyKnownTotals_data();
    void NoteTotalRowsAcceptsOnlyKnownTotals();
    void WrittenRowsAdjustOrForgetFacts_data();
    void WrittenRowsAdjustOrForgetFacts();
    void InterruptedCountLeavesTotalUnknown();
    void WideKeyRangeCountsNonNullKeys();
    void UserParametersPrecedeThePagersOwn();
    void RepeatedSeeksCompileTheirStatementsOnce_data();
    void RepeatedSeeksCompileTheirStatementsOnce();
    void KeptStatementsHoldNoRead();
    void KeptStatementsGoWithThePagersState_data();
    void KeptStatementsGoWithThePagersState();
};

// A row gives either the expected key column or the exact reason for refusal, and leaves the other
// empty. Setup texts that add a second object append it to the plain table.
void TKeysetCursorPagerTest::EligibilityGivesKeyOrReason_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("reason"); // empty: available
    const QString plain = NumberedTableSQL(10);
    // The semicolons and spaces have to be cut off before the text is put in parentheses, where
    // they would be a syntax error.
    QTest::newRow("trailing semicolons") << plain << "select * from t ;  ;  "
                                         << "id"
                                         << "";
    // The generated statements see the inner select from outside, so the key goes by its name in
    // the result, k, and not by its name in the table.
    QTest::newRow("alias renamed") << plain << "select id as k, name from t"
                                   << "k"
                                   << "";
    QTest::newRow("where clause") << plain << "select name, id from t where name <> 'x'"
                                  << "id"
                                  << "";
    // Table r has no integer primary key, so the row id can serve as key only because the select
    // shows it.
    QTest::newRow("rowid shown") << "create table r(a text, b text)"
                                 << "select rowid, a from r"
                                 << "rowid"
                                 << "";
    // The plan check on this library: the seek over an "oid" column does not search.
    QTest::newRow("oid shown") << "create table r(a text)"
                               << "select oid, a from r"
                               << ""
                               << "the planner will not seek on the key (SCAN r)";
    // The name id appears twice but means the same column both times, so it is not ambiguous. The
    // last row of this list shows the opposite case.
    QTest::newRow("same column twice") << plain << "select id, name, id from t"
                                       << "id"
                                       << "";
    // Paging by id would return the rows in another order than the statement asks for, so an order
    // the pager has not been told about rules the key out.
    QTest::newRow("order by") << plain << "select * from t order by name"
                              << ""
                              << "the statement has an ORDER BY the pager was not told about";
    // With a limit inside the parentheses SQLite has to evaluate the inner select first and cannot
    // use the outer key condition to search the table.
    QTest::newRow("limit") << plain << "select * from t limit 5"
                           << ""
                           << "the statement carries its own LIMIT";
    // After a join the same id can occur in several rows, so it would no longer mark one position
    // in the result.
    QTest::newRow("join") << plain + "create table u(id integer primary key);"
                          << "select t.* from t join u on u.id = t.id"
                          << ""
                          << "the statement joins more than one table";
    // The join is written without the word join, so it has to be recognised by the list of tables.
    QTest::newRow("comma join") << plain + "create table u(id integer primary key);"
                                << "select t.* from t, u"
                                << ""
                                << "the statement joins more than one table";
    // One reason covers all statements that are more than a plain select of columns, so the rows
    // below share the text.
    const QString notSimple =
        QStringLiteral("not a simple select (compound, DISTINCT, GROUP BY, subselect or computed column)");
    QTest::newRow("distinct") << plain << "select distinct id from t"
                              << "" << notSimple;
    QTest::newRow("group by") << plain << "select id from t group by id"
                              << "" << notSimple;
    QTest::newRow("union") << plain << "select id from t union select id from t"
                           << "" << notSimple;
    // The subselect reads the same table and sits in the where clause. It is refused although the
    // outer select by itself would qualify.
    QTest::newRow("subselect") << plain << "select id from t where id in (select id from t)"
                               << "" << notSimple;
    QTest::newRow("computed") << plain << "select id + 1 from t"
                              << "" << notSimple;
    QTest::newRow("with") << plain << "with c as (select 1) select * from t"
                          << "" << notSimple;
    QTest::newRow("pragma") << plain << "pragma table_info(t)"
                            << "" << notSimple;
    // The where clause has no condition, so the text is not valid SQL. The pager reports a reason
    // for it instead of failing in Open.
    QTest::newRow("unparsable") << plain << "select * from t where"
                                << ""
                                << "the statement is not one the parser recognises";
    // In a table without rowid even an integer primary key is an ordinary column and not another
    // name for the row id.
    QTest::newRow("without rowid") << "create table w(id integer primary key, v text) without rowid"
                                   << "select * from w"
                                   << ""
                                   << "no rowid or INTEGER PRIMARY KEY column in the result";
    // Neither half of a compound key is unique by itself, and neither is the row id.
    QTest::newRow("two-column key") << "create table p(a integer, b integer, primary key(a, b))"
                                    << "select * from p"
                                    << ""
                                    << "no rowid or INTEGER PRIMARY KEY column in the result";
    // SQLite makes a column another name for the row id only when its type is spelled INTEGER. INT
    // does not count.
    QTest::newRow("INT key") << "create table p(a int primary key, b text)"
                             << "select * from p"
                             << ""
                             << "no rowid or INTEGER PRIMARY KEY column in the result";
    // The statement does have a table, but its one result column is a constant, so it is refused
    // as computed.
    QTest::newRow("no table") << plain << "select 1 from t"
                              << "" << notSimple;
    // The view passes on the name column alone, so no key reaches the result.
    QTest::newRow("view") << plain + "create view v as select name from t;"
                          << "select * from v"
                          << ""
                          << "no rowid or INTEGER PRIMARY KEY column in the result";
    // A condition on [id] outside the parentheses could mean the id or the name, so the pager
    // refuses instead of picking one.
    QTest::newRow("same name, other column") << plain << "select id, name as id from t"
                                             << ""
                                             << "the name [id] appears more than once in the result and "
                                                "refers to different columns";
}

// Open alone runs the analysis, so no window is loaded here. KeysetReason serves both outcomes:
// the query plan when the key can be used, the ground for refusal when it cannot.
void TKeysetCursorPagerTest::EligibilityGivesKeyOrReason()
{
    QFETCH(QString, setup);
    QFETCH(QString, sql);
    QFETCH(QString, keyColumn);
    QFETCH(QString, reason);
    auto db = OpenMemoryDatabase(setup);
    TKeysetCursorPager pager(db.get(), sql, 512);
    pager.Open();
    if (reason.isEmpty()) {
        QVERIFY2(pager.KeysetAvailable(), qPrintable(pager.KeysetReason()));
        QCOMPARE(pager.KeyColumn(), keyColumn);
        // The plan has to contain SEARCH. With SCAN each seek would read the table from its start
        // and gain nothing over a rewind.
        QVERIFY(pager.KeysetReason().startsWith(QStringLiteral("plan: ")));
        QVERIFY(pager.KeysetReason().contains(QStringLiteral("SEARCH")));
    } else {
        QVERIFY(!pager.KeysetAvailable());
        QCOMPARE(pager.KeysetReason(), reason);
    }
}

// Adds three rows for each library: the detected row id key, a named key with an index and a named
// key without one. The wording of a query plan comes from the library, so the check is repeated
// with each of them.
void TKeysetCursorPagerTest::PlanCheckHoldsOnEveryInstalledLibrary_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("key"); // empty: detect
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("planWord");
    for (const char *library : {"libsqlite3.so.0", "libsqlcipher.so.0"}) {
        const QString name = QString::fromLatin1(library);
        QTest::addRow("%s: rowid alias", library) << name << "" << true << "SEARCH";
        QTest::addRow("%s: indexed key", library) << name << "k" << true << "SEARCH";
        QTest::addRow("%s: key without index", library) << name << "name" << false << "SCAN";
    }
}

// Beyond the plan check, a jump into the middle of the result shows that the accepted key finds
// the right row.
void TKeysetCursorPagerTest::PlanCheckHoldsOnEveryInstalledLibrary()
{
    QFETCH(QString, library);
    QFETCH(QString, key);
    QFETCH(bool, available);
    QFETCH(QString, planWord);
    TSQLite3Driver &driver = Driver(library);
    // A library that cannot be loaded skips its rows and does not fail them.
    if (!driver.DriverLoaded())
        QSKIP("library not installed");
    // The column k runs against id: id 1 has k 4999 and id 3000 has k 2000. Paging by k therefore
    // returns the ids in reverse, which shows which key was used.
    auto db = OpenMemoryDatabase(NumberedTableSQL(3000) + QStringLiteral("alter table t add column k integer;"
                                                                         "update t set k = 5000 - id;"
                                                                         "create index tk on t(k);"),
                                 driver);
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    if (!key.isEmpty())
        pager.SetKeyColumn(key, false);
    pager.Open();
    QCOMPARE(pager.KeysetAvailable(), available);
    QVERIFY2(pager.KeysetReason().contains(planWord), qPrintable(pager.KeysetReason()));
    // Without a key there is no random access to check, so the refused case ends here.
    if (!available)
        return;
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    QCOMPARE(total, qint64(3000));
    QCOMPARE(pager.LoadWindow(2000), 512);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-row"));
    QVERIFY(pager.KeyDense()); // k runs 2000 .. 4999 without gaps as well
    QCOMPARE(pager.Stats().RowsDiscarded, qint64(0));
    // Row 2000 has id 2001 when paging by id. By k it has the key 2000 + 2000 = 4000, which
    // belongs to id 5000 - 4000 = 1000.
    QCOMPARE(FirstColumn(pager), key.isEmpty() ? QStringLiteral("2001") : QStringLiteral("1000"));
}

// The reason is compared as a beginning and not in full, since a refusal by the planner goes on
// with the plan text of the library.
void TKeysetCursorPagerTest::NamedKeyIsResolvedOrRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason"); // empty: available
    QTest::newRow("indexed integer column") << "select * from t order by k"
                                            << "k"
                                            << "";
    // Column names in SQL ignore case, so "ID" has to find the result column id.
    QTest::newRow("named in other case") << SelectAll << "ID"
                                         << "";
    QTest::newRow("missing") << SelectAll << "nope"
                             << "[nope] is not one of the result columns";
    // The column exists but has no index, so a seek on it would scan the table.
    QTest::newRow("no index") << SelectAll << "name"
                              << "the planner will not seek on the key (";
    // k2 exists only as a name in the result, not in the table. It is accepted because the seek
    // wraps the select and sees its names.
    QTest::newRow("no such column in the seek") << "select id as k2 from t"
                                                << "k2"
                                                << "";
}

void TKeysetCursorPagerTest::NamedKeyIsResolvedOrRefused()
{
    QFETCH(QString, sql);
    QFETCH(QString, key);
    QFETCH(QString, reason);
    // k is 100 - id, so the 20 rows have the keys 99 down to 80.
    auto db = OpenMemoryDatabase(NumberedTableSQL(20) + QStringLiteral("alter table t add column k integer;"
                                                                       "update t set k = 100 - id;"
                                                                       "create index tk on t(k);"));
    // The dataset passes the text without its ORDER BY once it names the key.
    QString text = sql;
    text.remove(QStringLiteral(" order by k"));
    TKeysetCursorPager pager(db.get(), text, 512);
    // The key is set before Open, as the analysis made there decides whether it can be used.
    pager.SetKeyColumn(key, false);
    pager.Open();
    if (reason.isEmpty()) {
        QVERIFY2(pager.KeysetAvailable(), qPrintable(pager.KeysetReason()));
    } else {
        QVERIFY(!pager.KeysetAvailable());
        QVERIFY2(pager.KeysetReason().startsWith(reason), qPrintable(pager.KeysetReason()));
    }
    // Applies to the one row of this test whose key is k. Without the order by in ScanSQL a rewind
    // would read in table order, and its row numbers would not match those of the seeks.
    if (key == QLatin1String("k")) {
        // A named key rewinds in key order.
        QCOMPARE(pager.ScanSQL(), QStringLiteral("select * from (select * from t) order by [k] asc"));
        pager.LoadFirstWindow();
        // Column 2 is k, which was added after id and name. Its smallest value, 100 - 20 = 80,
        // comes first.
        QCOMPARE(pager.Rows().GetRow(0).at(2), QStringLiteral("80"));
    }
}

// Descending order flips each comparison and each direction. The seek includes its key, while the
// statement for the keys before excludes it. With key 100 and a limit of 10, ascending, the latter
// returns 99 down to 90, and 90 is then where the window of ten rows before 100 starts.
void TKeysetCursorPagerTest::GeneratedStatementsWrapTheInnerText_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("seek");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("last");
    QTest::newRow("ascending") << false << "select * from (select * from t) where [id] >= ? order by [id] asc limit ?"
                               << "select [id] from (select * from t) where [id] < ? order by [id] desc limit ?"
                               << "select [id] from (select * from t) order by [id] desc limit ?";
    QTest::newRow("descending") << true << "select * from (select * from t) where [id] <= ? order by [id] desc limit ?"
                                << "select [id] from (select * from t) where [id] > ? order by [id] asc limit ?"
                                << "select [id] from (select * from t) order by [id] asc limit ?";
}

void TKeysetCursorPagerTest::GeneratedStatementsWrapTheInnerText()
{
    QFETCH(bool, descending);
    QFETCH(QString, seek);
    QFETCH(QString, before);
    QFETCH(QString, last);
    auto db = OpenMemoryDatabase(NumberedTableSQL(5));
    // The spaces and the semicolon around the statement have to be gone in all three generated
    // texts, which contain it in parentheses.
    TKeysetCursorPager pager(db.get(), QStringLiteral("  select * from t; "), 512);
    pager.SetKeyColumn(QStringLiteral("id"), descending);
    pager.Open();
    QVERIFY(pager.KeysetAvailable());
    QCOMPARE(pager.SeekSQL(), seek);
    QCOMPARE(pager.KeyBeforeSQL(), before);
    QCOMPARE(pager.KeyLastSQL(), last);
}

// The description changes with what the pager has learnt: it first names the key alone, and says
// that jumps are exact once PrepareRandomAccess has found the keys without gaps.
void TKeysetCursorPagerTest::StrategyDescriptionNamesKeyOrReason()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    pager.Open();
    const QString head = QStringLiteral("keyset + cache (proposed) -- key [id]");
    const QString tail = QStringLiteral(", cache 4 windows, walk limit 4096 rows");
    QCOMPARE(pager.StrategyDescription(), head + tail);
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    QCOMPARE(pager.StrategyDescription(), head + QStringLiteral(", no gaps so row jumps are exact") + tail);

    // A second pager on the same connection, whose statement has an order nobody told it about.
    // The description has to repeat the reason and name what is left: the cache and stepping
    // forward.
    TKeysetCursorPager ordered(db.get(), SelectAll + QStringLiteral(" order by name"), 512);
    ordered.Open();
    QCOMPARE(ordered.StrategyDescription(),
             QStringLiteral("keyset + cache (proposed) -- NO KEYSET (the statement has an ORDER BY the pager was not "
                            "told about); cache 4 windows + forward reuse only"));
}

// Without a key a window is reached by running the statement from its start and skipping rows. Row
// numbers, the end of the result and the last window still have to come out right.
void TKeysetCursorPagerTest::IneligibleStatementStillPagesByRewind()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    TKeysetCursorPager pager(db.get(), SelectAll + QStringLiteral(" order by id desc"), 512);
    // Open is not called first: LoadWindow does the analysis itself. With the ids descending from
    // 2000, row 1024 has the id 2000 - 1024 = 976.
    QCOMPARE(pager.LoadWindow(1024), 512);
    QVERIFY(!pager.KeysetAvailable());
    QCOMPARE(pager.RouteDescription(), QStringLiteral("REWIND+SCAN"));
    QCOMPARE(FirstColumn(pager), QStringLiteral("976"));
    // The next window starts at row 1536 and gets the remaining 464 rows. Coming up short of 512
    // tells the pager that the result ends at row 2000.
    QCOMPARE(pager.LoadNextWindow(), 464);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("step-forward"));
    QCOMPARE(pager.EofRow(), qint64(2000));
    QCOMPARE(pager.LoadLastWindow(), 512);
    // The last full window starts at 2000 - 512 = 1488. That lies behind the position the running
    // scan has reached, so the statement has to start again.
    QCOMPARE(pager.Rows().Offset(), qint64(1488));
    QCOMPARE(pager.RouteDescription(), QStringLiteral("REWIND+SCAN"));
}

// The first window returns 100 of 512 rows, so the end is known. A window that starts at or after
// it is answered as empty from that fact.
void TKeysetCursorPagerTest::RequestBeyondKnownEndIsEmptyCacheRoute()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(100));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    QCOMPARE(pager.LoadFirstWindow(), 100);
    QCOMPARE(pager.EofRow(), qint64(100));
    const qint64 steps = pager.Stats().EngineSteps;
    QCOMPARE(pager.LoadWindow(512), 0);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("cache"));
    // The empty window still reports the offset that was asked for and not the end of the result.
    QCOMPARE(pager.Rows().Offset(), qint64(512));
    // An unchanged step count shows that the engine was not asked at all.
    QCOMPARE(pager.Stats().EngineSteps, steps);
}

// Going on to the following window continues the open scan, and going back is served from memory.
// Three windows are loaded with a single rewind.
void TKeysetCursorPagerTest::ForwardWindowsStepAndRevisitsHitCache()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(3000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    QCOMPARE(pager.LoadFirstWindow(), 512);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("REWIND+SCAN"));
    QCOMPARE(pager.LoadNextWindow(), 512);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("step-forward"));
    QCOMPARE(FirstColumn(pager), QStringLiteral("513"));
    QCOMPARE(pager.Stats().StatementsPrepared, 2); // the analysis statement and one scan
    QCOMPARE(pager.LoadPrevWindow(), 512);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("cache"));
    QCOMPARE(pager.Stats().CacheHits, 1);
    QCOMPARE(FirstColumn(pager), QStringLiteral("1"));
    QCOMPARE(pager.Stats().Rewinds, 1);
}

// Five windows are read into a cache that keeps four by default, so the one loaded first, at
// offset 0, has to go.
void TKeysetCursorPagerTest::CacheDropsOldestWindowBeyondDepth()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(3000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    for (qint64 offset : {0, 512, 1024, 1536, 2048})
        pager.LoadWindow(offset);
    QCOMPARE(pager.CachedWindowCount(), 4);
    QVERIFY(!pager.IsWindowCached(0));
    QVERIFY(pager.IsWindowCached(512));
    QVERIFY(pager.IsWindowCached(2048));
}

// With OnRow set the rows are handed to the callback, and a window from the cache would not reach
// it. Such windows are therefore not cached, and going back reads the engine again.
void TKeysetCursorPagerTest::RowSinkBypassesCache()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    int rows = 0;
    pager.OnRow = [&](TCursorPager *, sqlite3_stmt *) { ++rows; };
    QCOMPARE(pager.LoadFirstWindow(), 512);
    QCOMPARE(pager.CachedWindowCount(), 0);
    QCOMPARE(pager.Rows().FirstKey(), qint64(1)); // keys are still read
    QCOMPARE(pager.Rows().LastKey(), qint64(512));
    QCOMPARE(pager.LoadNextWindow(), 488);
    // The window at 0 has been read before, but its rows have to pass through the sink a second
    // time.
    QCOMPARE(pager.LoadPrevWindow(), 512);
    // Which route fetches the window is left open. It just may not be the cache.
    QVERIFY(pager.RouteDescription() != QLatin1String("cache"));
    // Each load delivers its rows in full: 512, then the 488 left of 1000, then 512 again, 1512 in
    // all.
    QCOMPARE(rows, 512 + 488 + 512);
}

// A second key for row 5 is ignored, so the list holds one anchor per row. Neither key exists in
// the ten-row table, as AddAnchor takes the pair without looking it up.
void TKeysetCursorPagerTest::AnchorForExistingRowKeepsOlderKey()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    pager.AddAnchor(5, 50);
    pager.AddAnchor(5, 99);
    QCOMPARE(pager.Anchors().size(), size_t(1));
    QCOMPARE(pager.Anchors().front().Key, qint64(50));
}

// Rows 0 to 512 are 513 anchors, one more than the list holds. The one added first, row 0, is
// dropped, and the list then runs from row 1 to row 512.
void TKeysetCursorPagerTest::AnchorListDropsOldestBeyond512()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    for (int i = 0; i < 513; ++i)
        pager.AddAnchor(i, i * 10);
    QCOMPARE(pager.Anchors().size(), size_t(512));
    QCOMPARE(pager.Anchors().front().Row, qint64(1));
    QCOMPARE(pager.Anchors().back().Row, qint64(512));
}

// The two distances lie on either side of the limit of 100 set in the test: 100 rows may still be
// walked from the anchor, 101 may not.
void TKeysetCursorPagerTest::AnchorWithinMaxWalkIsSoughtFrom_data()
{
    QTest::addColumn<qint64>("distance");
    QTest::addColumn<QString>("route");
    QTest::newRow("exactly MaxWalk") << qint64(100) << "keyset-seek";
    QTest::newRow("MaxWalk + 1") << qint64(101) << "REWIND+SCAN";
}

// The only anchor added is row 0 with key 1. Within the limit the pager seeks key 1 and skips
// forward to the row, beyond it the statement starts again.
void TKeysetCursorPagerTest::AnchorWithinMaxWalkIsSoughtFrom()
{
    QFETCH(qint64, distance);
    QFETCH(QString, route);
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000, 1, 3)); // keys 1, 4, 7, ...
    TKeysetCursorPager pager(db.get(), SelectAll, 50);
    pager.SetMaxWalk(100);
    pager.Open();
    pager.AddAnchor(0, 1);
    QCOMPARE(pager.LoadWindow(distance), 50);
    QCOMPARE(pager.RouteDescription(), route);
    // The first key at distance 100 is 1 + 3 * 100 = 301, and at 101 it is 304.
    QCOMPARE(FirstColumn(pager), QString::number(1 + 3 * distance));
    QCOMPARE(pager.Rows().Offset(), distance);
    // The anchor sits on the first row, so both routes skip the same number of rows, and only the
    // route description tells them apart.
    QCOMPARE(pager.Stats().RowsDiscarded, distance);
}

// The anchor lies after the window: row 1000 has the key 1 + 2 * 1000 = 2001. The pager reads the
// 100 keys before it, arrives at 1801, the key of row 900, and seeks the window from there.
void TKeysetCursorPagerTest::AnchorAfterRowWalksBackByKey()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000, 1, 2));
    TKeysetCursorPager pager(db.get(), SelectAll, 100);
    pager.Open();
    pager.AddAnchor(1000, 2001);
    QCOMPARE(pager.LoadWindow(900), 100);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-anchor"));
    QCOMPARE(FirstColumn(pager), QStringLiteral("1801"));
    // One seek finds the key where the window starts, and the second reads its rows.
    QCOMPARE(pager.Stats().KeysetSeeks, 2);
    // The window's own anchors were noted.
    qint64 row = -1;
    for (const TKeyAnchor &anchor : pager.Anchors()) {
        if (anchor.Key == 1999)
            row = anchor.Row;
    }
    // Key 1999 belongs to row 999, the last row of the window just read.
    QCOMPARE(row, qint64(999));
}

// A window reached from the end by key has no row number as long as the total is unknown. Moving
// on from it has to work with the keys of its first and last row alone.
void TKeysetCursorPagerTest::KeyReachedWindowsPageByKey()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    QCOMPARE(pager.LoadLastWindow(), 512);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-last"));
    QCOMPARE(pager.Rows().Offset(), qint64(-1)); // the end is not known: no row number
    // The last 512 of 1000 ids begin at 1000 - 511 = 489.
    QCOMPARE(FirstColumn(pager), QStringLiteral("489"));
    // The pager seeks beyond key 1000 and finds nothing, which is a valid empty window and not an
    // error.
    QCOMPARE(pager.LoadNextWindow(), 0);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-seek"));

    QCOMPARE(pager.LoadLastWindow(), 512);
    QCOMPARE(pager.LoadPrevWindow(), 512); // fewer than a window before: from the first row
    QCOMPARE(FirstColumn(pager), QStringLiteral("1"));
    QCOMPARE(pager.Rows().Offset(), qint64(-1));
    const int windows = pager.Stats().Windows;
    // The call returns the size of the window that stays in place, 512, so a caller cannot tell
    // from the count that nothing moved. The unchanged window counter shows it.
    QCOMPARE(pager.LoadPrevWindow(), 512); // at the start: the window stays
    QCOMPARE(FirstColumn(pager), QStringLiteral("1"));
    QCOMPARE(pager.Stats().Windows, windows);
    // The cache finds windows by offset, so those without a row number cannot be kept in it.
    QCOMPARE(pager.CachedWindowCount(), 0);
}

// With no rows the end of the result is known at once, so the offset is 0 here and not the -1 that
// stands for an unknown row. The key is still available, as the plan does not depend on there
// being rows.
void TKeysetCursorPagerTest::LastWindowOfEmptyResultIsAtZero()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(0));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    QCOMPARE(pager.LoadLastWindow(), 0);
    QVERIFY(pager.KeysetAvailable());
    QCOMPARE(pager.Rows().Offset(), qint64(0));
    QCOMPARE(pager.EofRow(), qint64(0));
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-last"));
}

// The same call as for an unknown end, but with the total at hand the window gets the offset 1000
// - 512 = 488. It can then be cached and found again by that number.
void TKeysetCursorPagerTest::LastWindowWithKnownTotalHasRowNumber()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000, 1, 7));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    pager.Open();
    pager.NoteTotalRows(1000);
    QCOMPARE(pager.LoadLastWindow(), 512);
    QCOMPARE(pager.Rows().Offset(), qint64(488));
    QVERIFY(pager.IsWindowCached(488));
    QCOMPARE(pager.LoadWindow(488), 512);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("cache"));
    // Just 488 rows lie before the window, so the previous one starts at row 0 and is filled to
    // 512 rows, overlapping the last. It is reached by walking back from the key of row 488.
    QCOMPARE(pager.LoadPrevWindow(), 512);
    QCOMPARE(FirstColumn(pager), QStringLiteral("1"));
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-anchor"));
}

// With a descending key, row 0 has the largest id. Row numbers and keys then run in opposite
// directions: row n has the key 1000 - n.
void TKeysetCursorPagerTest::DescendingKeyPagesInReverse()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000));
    TKeysetCursorPager pager(db.get(), SelectAll, 100);
    pager.SetKeyColumn(QStringLiteral("id"), true);
    QCOMPARE(pager.LoadFirstWindow(), 100);
    QCOMPARE(FirstColumn(pager), QStringLiteral("1000"));
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    QVERIFY(pager.KeyDense());
    // Row 950 has the key 1000 - 950 = 50, and 50 rows are left from there.
    QCOMPARE(pager.LoadWindow(950), 50); // beyond the walk limit from the kept statement
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-row"));
    QCOMPARE(FirstColumn(pager), QStringLiteral("50"));
    qint64 row = 0;
    QVERIFY(pager.RowOfKey(1000, row));
    // Key 1000 gives row 0 and key 1 gives row 999, so the conversion from key to row is turned
    // round as well.
    QCOMPARE(row, qint64(0));
    QVERIFY(pager.RowOfKey(1, row));
    QCOMPARE(row, qint64(999));
}

// The keys run from 1 to 1000 and there are 1000 rows, so none is missing and row n has the key 1
// + n. A jump needs neither a ladder nor skipped rows.
void TKeysetCursorPagerTest::DenseKeysJumpExactlyWithoutCounting()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    QCOMPARE(total, qint64(1000));
    QCOMPARE(pager.TotalRows(), qint64(1000));
    QCOMPARE(pager.EofRow(), qint64(1000));
    QVERIFY(pager.KeyDense());
    QVERIFY(pager.RandomAccessReady());
    QCOMPARE(pager.LoadWindow(500), 500);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-row"));
    // Row 500 has the key 501. The window gets the 500 rows left up to row 1000, fewer than its
    // size.
    QCOMPARE(FirstColumn(pager), QStringLiteral("501"));
    QCOMPARE(pager.Stats().RowsDiscarded, qint64(0));
    QVERIFY(pager.LastWindowExact());
    QVERIFY(pager.IsWindowCached(500));
    const int prepared = pager.Stats().StatementsPrepared;
    qint64 row = 0;
    QVERIFY(pager.RowOfKey(700, row));
    QCOMPARE(row, qint64(699));
    // The row follows by subtraction, 700 - 1 = 699, so no further statement is compiled.
    QCOMPARE(pager.Stats().StatementsPrepared, prepared);
}

// The keys 2 to 20000 span 19999 values for 10000 rows, so a row's key cannot be computed. The
// first jump scans the keys once and notes every 4096th as a rung. A jump then seeks the rung at
// or below its row and skips the rest.
void TKeysetCursorPagerTest::GappedKeysBuildLadderOnFirstJump()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10000, 2, 2)); // keys 2, 4, ..., 20000
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    QVERIFY(!pager.KeyDense());
    QVERIFY(!pager.RandomAccessReady());
    // Taken after PrepareRandomAccess, so rows discarded there do not enter the difference checked
    // below.
    const qint64 before = pager.Stats().RowsDiscarded;
    QCOMPARE(pager.LoadWindow(9000), 512);
    QVERIFY(pager.LadderBuilt());
    QVERIFY(pager.RandomAccessReady());
    // Rungs stand at rows 0, 4096 and 8192. The next would be 12288, beyond the last row.
    QCOMPARE(pager.Ladder().size(), size_t(3));
    QCOMPARE(pager.Ladder()[0].Row, qint64(0));
    QCOMPARE(pager.Ladder()[1].Row, qint64(4096));
    QCOMPARE(pager.Ladder()[2].Row, qint64(8192));
    QCOMPARE(pager.Ladder()[2].Key, qint64(2 * 8193));
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-row"));
    QCOMPARE(FirstColumn(pager), QString::number(2 * 9001));
    QCOMPARE(pager.Stats().RowsDiscarded - before, qint64(10000 + 808)); // the key scan, then the skip
    QVERIFY(pager.StrategyDescription().contains(QStringLiteral(", 3 ladder rungs so row jumps are exact")));
    // A second jump beyond the walk limit of every anchor costs one seek from its rung.
    const qint64 afterFirst = pager.Stats().RowsDiscarded;
    QCOMPARE(pager.LoadWindow(4500), 512);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-row"));
    QCOMPARE(FirstColumn(pager), QString::number(2 * 4501));
    // Row 4500 is reached from the rung at 4096, which leaves 404 rows to skip. The key scan is
    // not run a second time.
    QCOMPARE(pager.Stats().RowsDiscarded - afterFirst, qint64(4500 - 4096));
}

// Zero and negative values leave the default of 4096 in place. One is the smallest spacing
// accepted and makes each row a rung.
void TKeysetCursorPagerTest::LadderSpacingBelowOneIsIgnored_data()
{
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0 << 4096;
    QTest::newRow("negative") << -3 << 4096;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("hundred") << 100 << 100;
}

void TKeysetCursorPagerTest::LadderSpacingBelowOneIsIgnored()
{
    QFETCH(int, spacing);
    QFETCH(int, expected);
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000, 1, 3));
    TKeysetCursorPager pager(db.get(), SelectAll, 64);
    pager.SetLadderSpacing(spacing);
    QCOMPARE(pager.LadderSpacing(), expected);
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    QCOMPARE(pager.LoadWindow(700), 64); // builds the ladder without dividing by zero
    // The gapped keys force the use of the ladder: row 700 has the key 1 + 3 * 700 = 2101,
    // whatever the spacing.
    QCOMPARE(FirstColumn(pager), QString::number(1 + 3 * 700));
    // The row count divided by the spacing, rounded up: 1000 rows give 1 rung at 4096, 1000 at 1
    // and 10 at 100.
    QCOMPARE(pager.Ladder().size(), size_t((1000 + expected - 1) / expected));
}

void TKeysetCursorPagerTest::EstimatedKeyInterpolatesBetweenAnchors()
{
    // Keys 10, 15, ... : not dense. Total and range known, no ladder.
    auto db = OpenMemoryDatabase(NumberedTableSQL(2001, 10, 5));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    pager.Open();
    pager.NoteTotalRows(2001);
    // These two anchors are the ends between which the key is estimated. Row n has the key 10 + 5
    // * n, so row 1000 has 5010.
    pager.AddAnchor(0, 10);
    pager.AddAnchor(1000, 5010);
    // The starting values differ from the results expected below, so KeyForRow has to set all
    // three for the checks to pass.
    qint64 key = 0;
    qint64 skip = -1;
    bool exact = true;
    // Row 500 lies halfway between the anchors, giving 10 + (5010 - 10) * 500 / 1000 = 2510. The
    // even spacing makes this the true key, yet it is reported as not exact, because the pager
    // cannot know that.
    QVERIFY(pager.KeyForRow(500, key, skip, exact));
    QCOMPARE(key, qint64(2510));
    QCOMPARE(skip, qint64(0));
    QVERIFY(!exact);
    QVERIFY(pager.KeyForRow(1000, key, skip, exact)); // an anchor at the row is both ends
    QCOMPARE(key, qint64(5010));
    // The rows are numbered 0 to 2000, so 2001 is the first beyond the end. Rows outside the
    // result are refused and not clamped.
    QVERIFY(!pager.KeyForRow(2001, key, skip, exact));
    QVERIFY(!pager.KeyForRow(-1, key, skip, exact));
}

// Stops the ladder scan after 1000 of 5000 rows, so there are no rungs. With estimates allowed the
// jump lands near the row, otherwise the statement is run from its start and the row is exact.
void TKeysetCursorPagerTest::EstimatedJumpIsNotCachedAndCanBeRefused()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(5000, 10, 5));
    for (bool allowed : {true, false}) {
        TKeysetCursorPager pager(db.get(), SelectAll, 100);
        pager.SetAllowEstimatedJumps(allowed);
        pager.Open();
        pager.NoteTotalRows(5000);
        // The ladder scan is stopped, so the jump has to estimate.
        pager.OnProgress = [](TCursorPager *, qint64 rowsRead, bool &cancel) { cancel = rowsRead >= 1000; };
        pager.LoadWindow(3000);
        QVERIFY(!pager.LadderBuilt());
        if (allowed) {
            QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-row (approx)"));
            QVERIFY(!pager.LastWindowExact());
            // Caching the window would give its rows out as those of offset 3000 on later calls,
            // although the true rows may differ.
            QVERIFY(!pager.IsWindowCached(3000));
            // The offset is the one asked for, so a caller has to look at LastWindowExact before
            // it relies on the row number.
            QCOMPARE(pager.Rows().Offset(), qint64(3000));
        } else {
            QCOMPARE(pager.RouteDescription(), QStringLiteral("REWIND+SCAN"));
            QVERIFY(pager.LastWindowExact());
        }
        // Holds in both rounds: the stopped scan is reported even though the jump went on by
        // another route.
        QVERIFY(pager.Cancelled());
    }
}

// Neither PrepareRandomAccess nor NoteTotalRows is called, so the total stays at -1 and no ladder
// is built for the jump. The pager reads and discards all 9000 rows before the window.
void TKeysetCursorPagerTest::WithoutTotalJumpFallsBackToRewind()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    QCOMPARE(pager.LoadWindow(9000), 512);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("REWIND+SCAN"));
    QCOMPARE(pager.Stats().RowsDiscarded, qint64(9000));
    QCOMPARE(pager.TotalRows(), qint64(-1));
    QVERIFY(!pager.LadderBuilt());
}

// The keys are 3, 6 and so on up to 300 in rows 0 to 99. For a key inside the range the row is the
// number of smaller keys: 33 has ten before it, and 34, which does not exist, has eleven and so
// gives the row of the next key, 36.
void TKeysetCursorPagerTest::RowOfKeyOutsideRangeClampsToEnds_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<qint64>("row");
    QTest::newRow("below the smallest") << qint64(-5) << qint64(0);
    QTest::newRow("the smallest") << qint64(3) << qint64(0);
    QTest::newRow("above the largest") << qint64(99999) << qint64(99);
    QTest::newRow("inside") << qint64(33) << qint64(10);
    QTest::newRow("between keys") << qint64(34) << qint64(11);
}

void TKeysetCursorPagerTest::RowOfKeyOutsideRangeClampsToEnds()
{
    QFETCH(qint64, key);
    QFETCH(qint64, row);
    auto db = OpenMemoryDatabase(NumberedTableSQL(100, 3, 3));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    pager.Open();
    pager.NoteTotalRows(100);
    qint64 found = -1;
    // The call succeeds for keys outside the range too, so a true result does not mean that the
    // key exists.
    QVERIFY(pager.RowOfKey(key, found));
    QCOMPARE(found, row);
}

void TKeysetCursorPagerTest::RowOfKeyWithGapsCountsKeysBefore()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(100, 3, 3));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    pager.Open();
    qint64 row = 0;
    QVERIFY(!pager.RowOfKey(30, row)); // no total yet: only the ends are known
    // The refused call has still read the smallest and largest key, and the pager keeps them.
    QVERIFY(pager.RangeKnown());
    pager.NoteTotalRows(100);
    QVERIFY(pager.RowOfKey(30, row));
    // The keys 3 to 27 come before 30, which are nine, so its row is 9.
    QCOMPARE(row, qint64(9));
    bool anchored = false;
    for (const TKeyAnchor &anchor : pager.Anchors())
        anchored = anchored || (anchor.Row == 9 && anchor.Key == 30);
    // The counted position is kept as an anchor, so a later jump near row 9 can start from key 30.
    QVERIFY(anchored);
}

// A total of -1 means unknown and changes nothing. A total of 0 is a known one, but it has no row
// an anchor could be set on.
void TKeysetCursorPagerTest::NoteTotalRowsAcceptsOnlyKnownTotals_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<int>("anchors");
    QTest::newRow("unknown") << qint64(-1) << qint64(-1) << 0;
    QTest::newRow("empty") << qint64(0) << qint64(0) << 0;
    QTest::newRow("1000") << qint64(1000) << qint64(1000) << 1;
}

void TKeysetCursorPagerTest::NoteTotalRowsAcceptsOnlyKnownTotals()
{
    QFETCH(qint64, total);
    QFETCH(qint64, expected);
    QFETCH(int, anchors);
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    pager.Open();
    pager.NoteTotalRows(total);
    QCOMPARE(pager.TotalRows(), expected);
    // A known total also fixes the end of the result, so the two values have to agree.
    QCOMPARE(pager.EofRow(), expected);
    QCOMPARE(int(pager.Anchors().size()), anchors);
    if (anchors > 0) {
        // The anchor marks the start of the last window: row 1000 - 512 = 488, which has the key
        // 489.
        QCOMPARE(pager.Anchors().front().Row, qint64(488));
        QCOMPARE(pager.Anchors().front().Key, qint64(489));
        // The range 1 to 1000 holds as many values as the total noted, so the keys are found to
        // have no gaps.
        QVERIFY(pager.KeyDense());
    }
}

// The anchor starts as row 499 with key 500. When rangeKnown is false the maxKey given in the row
// is not checked.
void TKeysetCursorPagerTest::WrittenRowsAdjustOrForgetFacts_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<bool>("keyKnown");
    QTest::addColumn<int>("delta");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("rangeKnown");
    QTest::addColumn<qint64>("maxKey");
    QTest::addColumn<qint64>("anchorRow"); // row of the anchor that had key 500; -1 gone
    // The new smallest key is not known after this, so the range is dropped. The anchor moves up
    // by one row, from 499 to 498.
    QTest::newRow("delete the smallest key")
        << qint64(1) << true << -1 << qint64(999) << false << qint64(1000) << qint64(498);
    // The row the anchor stood on is gone, so the anchor goes too. The ends of the range are
    // untouched and stay known.
    QTest::newRow("delete the anchored key")
        << qint64(500) << true << -1 << qint64(999) << true << qint64(1000) << qint64(-1);
    QTest::newRow("delete after the anchor")
        << qint64(700) << true << -1 << qint64(999) << true << qint64(1000) << qint64(499);
    // The key becomes the new largest one, so the range can be extended without asking the engine.
    QTest::newRow("insert above the largest")
        << qint64(5000) << true << 1 << qint64(1001) << true << qint64(5000) << qint64(499);
    // A key before the anchor pushes it down one row, from 499 to 500. The largest key stays 1000.
    QTest::newRow("insert before the anchor")
        << qint64(0) << true << 1 << qint64(1001) << true << qint64(1000) << qint64(500);
    // Without the key it is not known which anchors move or whether the range still holds, so the
    // total, the range and the anchor are all dropped.
    QTest::newRow("unknown key") << qint64(5) << false << 1 << qint64(-1) << false << qint64(0) << qint64(-1);
    // A delta of 0 drops the facts as well, even though the key is known.
    QTest::newRow("update") << qint64(5) << true << 0 << qint64(-1) << false << qint64(0) << qint64(-1);
}

void TKeysetCursorPagerTest::WrittenRowsAdjustOrForgetFacts()
{
    QFETCH(qint64, key);
    QFETCH(bool, keyKnown);
    QFETCH(int, delta);
    QFETCH(qint64, total);
    QFETCH(bool, rangeKnown);
    QFETCH(qint64, maxKey);
    QFETCH(qint64, anchorRow);
    auto db = OpenMemoryDatabase(NumberedTableSQL(1000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    qint64 count = 0;
    QVERIFY(pager.PrepareRandomAccess(count));
    pager.LoadWindow(499);
    pager.AddAnchor(499, 500);
    // Only the pager is told of the write. The table itself is not changed, so the checks below
    // see the pager's bookkeeping and not a new count.
    pager.NoteRowWritten(key, keyKnown, delta);
    QCOMPARE(pager.TotalRows(), total);
    QCOMPARE(pager.EofRow(), total);
    QCOMPARE(pager.RangeKnown(), rangeKnown);
    if (rangeKnown)
        QCOMPARE(pager.MaxKey(), maxKey);
    // The cache is emptied in each case, since the rows or offsets of its windows may no longer
    // hold.
    QCOMPARE(pager.CachedWindowCount(), 0);
    qint64 row = -1;
    for (const TKeyAnchor &anchor : pager.Anchors()) {
        if (anchor.Key == 500)
            row = anchor.Row;
    }
    QCOMPARE(row, anchorRow);
    // Having no gaps is judged anew from the range and the total. Deleting 700 leaves 1000
    // possible keys for 999 rows, which is a gap. Inserting 0 gives the range 0 to 1000, 1001 keys
    // for 1001 rows, which is none.
    QCOMPARE(pager.KeyDense(), rangeKnown && pager.MaxKey() - pager.MinKey() + 1 == total);
}

void TKeysetCursorPagerTest::InterruptedCountLeavesTotalUnknown()
{
    // Keys spread over more than 1,000,000 make the count scan the rows, long enough to stop it.
    auto db = OpenMemoryDatabase(NumberedTableSQL(5000, 1, 10000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    pager.Open();
    // Asks to stop at the first progress call, whatever has been counted by then.
    pager.OnProgress = [](TCursorPager *, qint64, bool &cancel) { cancel = true; };
    qint64 total = 0;
    QVERIFY(!pager.PrepareRandomAccess(total));
    // A partial count is not handed out: the caller's total, the pager's total and the end of the
    // result are all -1.
    QCOMPARE(total, qint64(-1));
    QCOMPARE(pager.TotalRows(), qint64(-1));
    QCOMPARE(pager.EofRow(), qint64(-1));
    QVERIFY(pager.Cancelled());
    // The connection must not keep a progress handler of the pager after the count, even one that
    // was cancelled, or later statements on the connection would still call it.
    QVERIFY(db->OnProgress == nullptr);
}

// The same table as in the interrupted case, now counted to the end. Its keys spread from 1 to
// 49990001 for 5000 rows, so they are not dense.
void TKeysetCursorPagerTest::WideKeyRangeCountsNonNullKeys()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(5000, 1, 10000));
    TKeysetCursorPager pager(db.get(), SelectAll, 512);
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    QCOMPARE(total, qint64(5000));
    QVERIFY(!pager.KeyDense());
    // No jump has built a ladder yet, so the description promises a landing near the row and not
    // an exact one.
    QCOMPARE(pager.StrategyDescription(),
             QStringLiteral("keyset + cache (proposed) -- key [id], row jumps land near, cache 4 windows, walk limit "
                            "4096 rows"));
}

// The user's parameter sits in the inner text, ahead of the pager's own question marks in each
// generated statement. It takes number 1, and the key and the limit have to be bound after it.
void TKeysetCursorPagerTest::UserParametersPrecedeThePagersOwn()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(3000));
    TParams params;
    params.Add(QString(), 1000); // positional: ?1
    TKeysetCursorPager pager(db.get(), QStringLiteral("select * from t where id > ?"), 512);
    pager.SetParams(&params);
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    // The condition leaves the ids 1001 to 3000, so the total and the row numbers below are those
    // of the filtered result.
    QCOMPARE(total, qint64(2000));
    QCOMPARE(pager.LoadWindow(1500), 500);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-row"));
    // Row 1500 has the id 1001 + 1500 = 2501. With the parameters bound in the wrong order the
    // seek would start at another key.
    QCOMPARE(FirstColumn(pager), QStringLiteral("2501"));
    QCOMPARE(pager.LoadLastWindow(), 512);
    QCOMPARE(pager.Rows().Offset(), qint64(1488));
}

// The expected ids follow from the offsets. Row 2000 is 2001 with dense keys, 2 + 2 * 2000 = 4002
// with gaps, 1001 + 2000 = 3001 behind the user's condition and 3000 - 2000 = 1000 in descending
// order.
void TKeysetCursorPagerTest::RepeatedSeeksCompileTheirStatementsOnce_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("parameter"); // 0: none
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::addColumn<QStringList>("firstIds");
    // The last offset lies just before a window read earlier: it is reached by the key before.
    const QList<qint64> offsets{2000, 100, 2900, 1950};
    QTest::newRow("dense keys") << NumberedTableSQL(3000) << SelectAll << 0 << false << offsets
                                << QStringList{"2001", "101", "2901", "1951"};
    QTest::newRow("gapped keys") << NumberedTableSQL(3000, 2, 2) << SelectAll << 0 << false << offsets
                                 << QStringList{"4002", "202", "5802", "3902"};
    QTest::newRow("a user parameter") << NumberedTableSQL(4000) << "select * from t where id > ?" << 1000 << false
                                      << offsets << QStringList{"3001", "1101", "3901", "2951"};
    // The order by stays in the statement here. The key set in the test tells the pager about it,
    // so it is not a reason to refuse.
    QTest::newRow("a descending key") << NumberedTableSQL(3000) << "select * from t order by id desc" << 0 << true
                                      << QList<qint64>{0, 2000, 1950} << QStringList{"3000", "1000", "1050"};
}

void TKeysetCursorPagerTest::RepeatedSeeksCompileTheirStatementsOnce()
{
    QFETCH(QString, setup);
    QFETCH(QString, sql);
    QFETCH(int, parameter);
    QFETCH(bool, descending);
    QFETCH(QList<qint64>, offsets);
    QFETCH(QStringList, firstIds);
    auto db = OpenMemoryDatabase(setup);
    // Declared outside the block because the pager is given a pointer to the parameters, so they
    // have to live longer than it does.
    TParams params;
    params.Add(QString(), parameter);
    {
        // The block ends the pager's life before the open statements are counted.
        TKeysetCursorPager pager(db.get(), sql, 100);
        if (parameter != 0)
            pager.SetParams(&params);
        if (descending)
            pager.SetKeyColumn(QStringLiteral("id"), true);
        pager.SetCacheDepth(0); // every window is read again
        qint64 total = 0;
        QVERIFY(pager.PrepareRandomAccess(total));
        int prepared = 0;
        // The first pass compiles what the routes need, the second finds it all compiled.
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype i = 0; i < offsets.size(); ++i) {
                QCOMPARE(pager.LoadWindow(offsets[i]), 100);
                QCOMPARE(FirstColumn(pager), firstIds[i]);
                QCOMPARE(pager.Rows().Offset(), offsets[i]);
            }
            if (pass == 0)
                prepared = pager.Stats().StatementsPrepared;
        }
        // The second pass reads all the windows again without compiling anything. A statement
        // finalized after use would raise the count.
        QCOMPARE(pager.Stats().StatementsPrepared, prepared);
        // Shows that the windows really came from seeks, at least one for each window in both
        // passes. A rewind or a cache hit would leave the prepared count unchanged as well.
        QVERIFY(pager.Stats().KeysetSeeks >= 2 * offsets.size());
    }
    // The pager finalizes what it kept.
    QCOMPARE(db->OpenStatementCount(), 0);
}

// Needs a database file, since a second connection has to reach the same table.
void TKeysetCursorPagerTest::KeptStatementsHoldNoRead()
{
    TTestDatabaseFile file(NumberedTableSQL(3000));
    TKeysetCursorPager pager(file.Database.get(), SelectAll, 100);
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    // Each read stops before its statement's end: a seek, and a walk back by key.
    QCOMPARE(pager.LoadWindow(1000), 100);
    QCOMPARE(pager.LoadWindow(950), 100);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("keyset-anchor"));
    QCOMPARE(FirstColumn(pager), QStringLiteral("951"));
    QVERIFY(file.Database->OpenStatementCount() > 0);
    // Statements are open but none is in the middle of a read. A statement left unfinished would
    // hold its read lock on the file and keep another connection's write from completing.
    QVERIFY(!file.Database->Busy());
    // Another connection can write at once.
    TTestSQLiteConnection writer(file.FileName);
    // Exec hands back a text, and an empty one means here that the insert went through.
    QCOMPARE(writer.Exec(QStringLiteral("insert into t(name) values('written')")), QString());
}

// The change is a text that the test compares literally, so a new spelling has to be added in both
// places. The last two rows make the change from within the callback while a window is being read.
void TKeysetCursorPagerTest::KeptStatementsGoWithThePagersState_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("duringRead");
    QTest::newRow("invalidated, facts kept") << "invalidate, keep facts" << false;
    QTest::newRow("invalidated") << "invalidate" << false;
    QTest::newRow("closed") << "close" << false;
    QTest::newRow("invalidated while reading") << "invalidate, keep facts" << true;
    QTest::newRow("closed while reading") << "close" << true;
}

void TKeysetCursorPagerTest::KeptStatementsGoWithThePagersState()
{
    QFETCH(QString, change);
    QFETCH(bool, duringRead);
    auto db = OpenMemoryDatabase(NumberedTableSQL(3000));
    TKeysetCursorPager pager(db.get(), SelectAll, 100);
    qint64 total = 0;
    QVERIFY(pager.PrepareRandomAccess(total));
    // This jump and the next compile different statements: one seeks a row by its key, the other
    // reads the keys before an anchor. Both have to be gone after the change.
    QCOMPARE(pager.LoadWindow(2000), 100);
    QCOMPARE(pager.LoadWindow(1950), 100);
    QVERIFY(db->OpenStatementCount() > 0);
    // Any text other than "close" calls Invalidate, and just the exact text "invalidate, keep
    // facts" passes true.
    const auto apply = [&] {
        if (change == QLatin1String("close"))
            pager.Close();
        else
            pager.Invalidate(change == QLatin1String("invalidate, keep facts"));
    };
    if (duringRead) {
        bool applied = false;
        pager.OnRow = [&](TCursorPager *, sqlite3_stmt *) {
            if (!applied) {
                // Set before the change is made, so the change happens once, on the first row, and
                // not again for later rows or from inside itself.
                applied = true;
                apply();
            }
        };
        // The pager loses its state while it is stepping through a statement, so that statement
        // can be finalized only once the row callback has returned. How many rows the load
        // delivers is not checked.
        pager.LoadWindow(500);
        QVERIFY(applied);
        // The callback refers to the local flag by reference, so it is removed before the flag
        // goes out of scope. Without a sink the loads below also fill the window's rows again,
        // which FirstColumn reads.
        pager.OnRow = nullptr;
    } else {
        apply();
    }
    // Holds for each change, including the two made during the read: once the load has returned,
    // no statement is left open.
    QCOMPARE(db->OpenStatementCount(), 0);
    // The pager has to work again without an explicit Open, even after Close. Row 1500 has the id
    // 1501, and the load after it goes back 50 rows to id 1451.
    QCOMPARE(pager.LoadWindow(1500), 100);
    QCOMPARE(FirstColumn(pager), QStringLiteral("1501"));
    QCOMPARE(pager.LoadWindow(1450), 100);
    QCOMPARE(FirstColumn(pager), QStringLiteral("1451"));
}

QTEST_GUILESS_MAIN(TKeysetCursorPagerTest)
#include "TKeysetCursorPagerTest.moc"
