/*
 * Compares what the index checker reports with indexes that were made stale, damaged or impossible
 * to compare. A stale index comes from a file whose table is changed while the index is hidden;
 * the checker then gets a fresh connection to that file. Fixtures that need no such change live in
 * memory. The problems tell what was found, and the log of prepared statements tells which
 * comparisons ran, so it has to be created before Execute. Handlers on the checker and on the
 * connection cover progress and cancelling.
 */
#include "maintenance/TIndexChecker.h"

#include "MaintenanceTestSupport.h"
#include "values/TFormatSettings.h"

#include <QScopeGuard>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Fills a table from a counter i that runs from 1 to count; columns is the select list over i, so
// a count of 3 with "i, i * 10" inserts (1, 10), (2, 20) and (3, 30). The first row does not
// depend on the limit, so a count of 0 still inserts one row.
QString NumberRows(const QString &table, int count, const QString &columns = QStringLiteral("i"))
{
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %2)"
                          " insert into %1 select %3 from n;")
        .arg(table)
        .arg(count)
        .arg(columns);
}

QStringList Details(const TIndexChecker &checker, TIndexProblemKind kind)
{
    QStringList details;
    for (const auto &problem : checker.Problems())
        if (problem->Kind() == kind)
            details.append(problem->Detail());
    return details;
}

/// A database made by setupSQL and then changed by changeSQL behind the index ta's back.
std::unique_ptr<TDLSQLiteDatabase> OpenStale(const QTemporaryDir &dir, const QString &setupSQL,
                                             const QString &changeSQL)
{
    // The file name is fixed, so a directory serves for one database only.
    const QString file = dir.filePath(QStringLiteral("t.db"));
    RawExec(file, setupSQL);
    HideIndexWhile(file, QStringLiteral("ta"), changeSQL);
    return OpenDatabase(file);
}

// Compared as a whole, so it must match the checker's message to the letter.
const QString ProvesNothing = QStringLiteral(
    "The engine will not read this index without also reading the table, so comparing the two would prove nothing.");

} // namespace

class TIndexCheckerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The limit is 100 entries per index. Exactly 100 must not announce more, while 101 must, so
    // the checker has to notice an entry beyond the last one it lists.
    void ListsStaleEntriesUpToTheLimit_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("more");
        QTest::newRow("one") << 1 << 1 << false;
        QTest::newRow("exactly the limit") << 100 << 100 << false;
        QTest::newRow("one past the limit") << 101 << 100 << true;
        QTest::newRow("far past the limit") << 150 << 100 << true;
    }

    // Deleting the first rows while ta is hidden leaves their entries behind in the index. With
    // 101 deleted, the list holds rowid 1 to 100 and then the closing line, 101 texts in all.
    void ListsStaleEntriesUpToTheLimit()
    {
        QFETCH(int, deleted);
        QFETCH(int, listed);
        QFETCH(bool, more);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.db"));
        RawExec(file,
                QStringLiteral("create table t(a); create index ta on t(a);") + NumberRows(QStringLiteral("t"), 300));
        HideIndexWhile(file, QStringLiteral("ta"), QStringLiteral("delete from t where rowid <= %1").arg(deleted));
        auto db = OpenDatabase(file);
        TIndexChecker checker(*db);
        checker.Execute();
        const QStringList stale = Details(checker, TIndexProblemKind::ipkMissingFromTable);
        QCOMPARE(stale.size(), listed + (more ? 1 : 0));
        QCOMPARE(stale.first(), QStringLiteral("rowid = 1"));
        QCOMPARE(stale.at(listed - 1), QStringLiteral("rowid = %1").arg(listed));
        if (more)
            QCOMPARE(stale.last(), QStringLiteral("... and more; only the first 100 are listed for this index."));
        QVERIFY(Details(checker, TIndexProblemKind::ipkMissingFromIndex).isEmpty());
        QVERIFY(Details(checker, TIndexProblemKind::ipkNotChecked).isEmpty());
        QCOMPARE(checker.Problems().front()->IndexName(), QStringLiteral("ta"));
        QCOMPARE(checker.Problems().front()->TableName(), QStringLiteral("t"));
    }

    // The opposite direction: rows 10 and 11 arrive while ta is hidden, so the table has them and
    // the index does not. Rows 1 to 5 match and add no problem.
    void ListsRowsMissingFromTheIndex()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.db"));
        RawExec(file,
                QStringLiteral("create table t(a); create index ta on t(a);") + NumberRows(QStringLiteral("t"), 5));
        HideIndexWhile(file, QStringLiteral("ta"),
                       QStringLiteral("insert into t(rowid, a) values (10, 'x'), (11, 'y');"));
        auto db = OpenDatabase(file);
        TIndexChecker checker(*db);
        checker.Execute();
        QCOMPARE(Details(checker, TIndexProblemKind::ipkMissingFromIndex),
                 QStringList({QStringLiteral("rowid = 10"), QStringLiteral("rowid = 11")}));
        QCOMPARE(checker.Problems().size(), std::size_t(2));
    }

    // A declared column called rowid hides the built-in name, so the checker has to move on to
    // _rowid_. Column and identity hold the same numbers here, so only the name in the detail
    // tells which of the two was read.
    void NamesRowIdentityByTheFirstFreeName()
    {
        QTemporaryDir dir;
        auto db = OpenStale(dir,
                            QStringLiteral("create table t(rowid, a); create index ta on t(a);") +
                                NumberRows(QStringLiteral("t"), 3, QStringLiteral("i, i")),
                            QStringLiteral("delete from t where _rowid_ = 2"));
        TPreparedLog log(*db);
        TIndexChecker checker(*db);
        checker.Execute();
        QCOMPARE(Details(checker, TIndexProblemKind::ipkMissingFromTable), QStringList(QStringLiteral("_rowid_ = 2")));
        QCOMPARE(log.Containing(QStringLiteral("select _rowid_, [a] from [main].[t] indexed by [ta]")).size(), 3);
    }

    void LeavesTableWithAllThreeRowidNamesUnchecked()
    {
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               QStringLiteral("create table t(rowid, _rowid_, oid, a); create index ta on t(a);"));
        TPreparedLog log(*db);
        TIndexChecker checker(*db);
        checker.Execute();
        QCOMPARE(Details(checker, TIndexProblemKind::ipkNotChecked),
                 QStringList(QStringLiteral("The table declares columns called rowid, _rowid_ and oid, so its row "
                                            "identity cannot be named in SQL.")));
        // The comparisons are except queries, so finding none shows that the table was given up
        // before any was prepared.
        QVERIFY(log.Containing(QStringLiteral("except")).isEmpty());
    }

    // Without a rowid the primary key identifies the row, so the detail names k. The stale entry
    // is the one for k = 3.
    void ComparesTableWithoutRowidByItsKey()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.db"));
        RawExec(file,
                QStringLiteral("create table t(k integer primary key, a) without rowid; create index ta on t(a);") +
                    NumberRows(QStringLiteral("t"), 4, QStringLiteral("i, i * 10")));
        HideIndexWhile(file, QStringLiteral("ta"), QStringLiteral("delete from t where k = 3"));
        auto db = OpenDatabase(file);
        int events = 0;
        TIndexChecker checker(*db);
        checker.OnProgress = [&](TIndexChecker *, const QString &, int, int total, bool &) {
            ++events;
            // Only ta is created by name, yet the total is 2, because the primary key of a table
            // without rowid counts as an index as well.
            QCOMPARE(total, 2);
        };
        checker.Execute();
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        QCOMPARE(checker.Problems().front()->Kind(), TIndexProblemKind::ipkMissingFromTable);
        QCOMPARE(checker.Problems().front()->IndexName(), QStringLiteral("ta"));
        QCOMPARE(checker.Problems().front()->Detail(), QStringLiteral("k = 3"));
        QVERIFY(events >= 2);
    }

    // Rows 1 and 5 are deleted, but a = 1 never met the condition a > 2 and so had no entry; only
    // rowid 5 is stale. The table side must carry the same condition, or the remaining row 2 would
    // be reported as missing from the index.
    void ComparesPartialIndexOverItsOwnColumn()
    {
        QTemporaryDir dir;
        auto db = OpenStale(dir,
                            QStringLiteral("create table t(a, b); create index ta on t(a) where a > 2;") +
                                NumberRows(QStringLiteral("t"), 6, QStringLiteral("i, i")),
                            QStringLiteral("delete from t where a in (1, 5)"));
        TPreparedLog log(*db);
        TIndexChecker checker(*db);
        checker.Execute();
        QCOMPARE(Details(checker, TIndexProblemKind::ipkMissingFromTable), QStringList(QStringLiteral("rowid = 5")));
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        QCOMPARE(log.Containing(QStringLiteral("not indexed where")).size(), 2);
    }

    // Neither index can answer alone. The first holds a, but its condition needs b; the second
    // holds lower(name) and not name itself. Reading the table along with the index would compare
    // the table with itself.
    void LeavesIndexesTheEngineReadsWithTheTableUnchecked_data()
    {
        QTest::addColumn<QString>("index");
        QTest::newRow("partial over another column") << QStringLiteral("create index ti on t(a) where b > 0");
        QTest::newRow("expression") << QStringLiteral("create index ti on t(lower(name))");
    }

    void LeavesIndexesTheEngineReadsWithTheTableUnchecked()
    {
        QFETCH(QString, index);
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               QStringLiteral("create table t(a, b, name); insert into t values (1, 1, 'A');") + index);
        TIndexChecker checker(*db);
        checker.Execute();
        QCOMPARE(Details(checker, TIndexProblemKind::ipkNotChecked), QStringList(ProvesNothing));
    }

    void LeavesTablesOverTheRowLimitUnchecked_data()
    {
        QTest::addColumn<QChar>("thousands");
        QTest::addColumn<QString>("detail");
        QTest::newRow("English") << QChar(u',')
                                 << QStringLiteral("The table holds 1,001 rows; this check reads at most 1,000 in one "
                                                   "pass. Its indexes were left unchecked.");
        QTest::newRow("German") << QChar(u'.')
                                << QStringLiteral("The table holds 1.001 rows; this check reads at most 1.000 in one "
                                                  "pass. Its indexes were left unchecked.");
    }

    // The table has 1,001 rows, one more than the limit set below. Its three indexes are each
    // reported with the same text, and no statement reads through an index. The numbers in the
    // text follow the user's separators.
    void LeavesTablesOverTheRowLimitUnchecked()
    {
        QFETCH(QChar, thousands);
        QFETCH(QString, detail);
        const TFormatSettings saved = UserFormatSettings();
        // A failing QCOMPARE returns from the test at once, so the guard is what puts the shared
        // settings back for later tests.
        const auto restore = qScopeGuard([&] { SetUserFormatSettings(saved); });
        TFormatSettings settings;
        settings.ThousandSeparator = thousands;
        // Keeps the two separators different: a point for thousands goes with a decimal comma, and
        // the other way round.
        settings.DecimalSeparator = thousands == u'.' ? u',' : u'.';
        SetUserFormatSettings(settings);
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               QStringLiteral("create table t(a, b, c); create index ta on t(a);"
                                              "create index tb on t(b); create index tc on t(c);") +
                                   NumberRows(QStringLiteral("t"), 1001, QStringLiteral("i, i, i")));
        TPreparedLog log(*db);
        TIndexChecker checker(*db);
        QCOMPARE(checker.MaxTableRows(), 1000000);
        checker.SetMaxTableRows(1000);
        checker.Execute();
        QCOMPARE(Details(checker, TIndexProblemKind::ipkNotChecked), QStringList({detail, detail, detail}));
        QVERIFY(log.Containing(QStringLiteral("indexed by")).isEmpty());
    }

    // Only a page of ta is wiped; t and tb stay readable. The error must be pinned to ta, and the
    // log has to show that both the next index of the same table and the table u were still
    // compared.
    void ReportsDamagedIndexAndGoesOn()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.db"));
        RawExec(file, QStringLiteral("create table t(a, b); create index ta on t(a); create index tb on t(b);"
                                     "create table u(c); create index uc on u(c);") +
                          NumberRows(QStringLiteral("t"), 50, QStringLiteral("i, i")) +
                          NumberRows(QStringLiteral("u"), 50));
        const QList<int> pages = ObjectPages(file, QStringLiteral("ta"));
        QVERIFY(!pages.isEmpty());
        QCOMPARE(ZeroPage(file, pages.first()), QString());
        auto db = OpenDatabase(file);
        TPreparedLog log(*db);
        TIndexChecker checker(*db);
        checker.Execute();
        QCOMPARE(checker.Problems().size(), std::size_t(1));
        const TIndexProblem &problem = *checker.Problems().front();
        QCOMPARE(problem.Kind(), TIndexProblemKind::ipkNotChecked);
        QCOMPARE(problem.IndexName(), QStringLiteral("ta"));
        QCOMPARE(problem.Detail(), QStringLiteral("database disk image is malformed"));
        QCOMPARE(log.Containing(QStringLiteral("indexed by [tb] except")).size(), 1);
        QCOMPARE(log.Containing(QStringLiteral("indexed by [uc] except")).size(), 1);
    }

    // Here the table itself is damaged, so neither of its indexes can be compared and both get the
    // engine's error. The 400 rows of 200 characters spread t over several pages, and the last one
    // is wiped. The full count fails on it and is not tried again for the second index, while u is
    // still checked.
    void ReportsEveryIndexOfUnreadableTableAndGoesOn()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.db"));
        RawExec(file, QStringLiteral("create table t(a, b); create index ta on t(a); create index tb on t(b);"
                                     "create table u(c); create index uc on u(c);") +
                          NumberRows(QStringLiteral("t"), 400, QStringLiteral("i, printf('%.200c', 'x')")) +
                          NumberRows(QStringLiteral("u"), 50));
        const QList<int> pages = ObjectPages(file, QStringLiteral("t"));
        QVERIFY(pages.size() > 2);
        QCOMPARE(ZeroPage(file, pages.last()), QString());
        auto db = OpenDatabase(file);
        TPreparedLog log(*db);
        TIndexChecker checker(*db);
        checker.Execute();
        QStringList indexes;
        for (const auto &problem : checker.Problems()) {
            QCOMPARE(problem->Kind(), TIndexProblemKind::ipkNotChecked);
            QCOMPARE(problem->Detail(), QStringLiteral("database disk image is malformed"));
            indexes.append(problem->IndexName());
        }
        QCOMPARE(indexes, QStringList({QStringLiteral("tb"), QStringLiteral("ta")}));
        QCOMPARE(log.Containing(QStringLiteral("select count(*) from [main].[t] not indexed")).size(), 1);
        QCOMPARE(log.Containing(QStringLiteral("indexed by [uc] except")).size(), 1);
    }

    // The total of 1 covers ta alone: ft and the shadow tables that fts5 creates for it must not
    // add indexes, although some of them have keys of their own.
    void SkipsVirtualAndShadowTables()
    {
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               QStringLiteral("create virtual table ft using fts5(x); insert into ft values ('a b');"
                                              "create table t(a); create index ta on t(a);"));
        QStringList names;
        TIndexChecker checker(*db);
        checker.OnProgress = [&](TIndexChecker *, const QString &name, int position, int total, bool &) {
            // The event can come more than once for an index, so the name may be collected
            // repeatedly; only the first one is compared.
            if (position == 1)
                names.append(name);
            QCOMPARE(total, 1);
        };
        checker.Execute();
        QVERIFY(checker.Problems().empty());
        QCOMPARE(names.first(), QStringLiteral("[main].[ta]"));
    }

    // During Execute the checker has its own handler on the connection and must pass each call on
    // to the one set before. When that one says stop, the check ends as cancelled within the first
    // index. The 5,000 rows give the engine enough work to call the handler at all.
    void StopsWhenThePreviousHandlerSaysStop()
    {
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               QStringLiteral("create table t(a); create index ta on t(a); create index tb on t(a);") +
                                   NumberRows(QStringLiteral("t"), 5000));
        int previousCalls = 0;
        db->OnProgress = [&](TDLSQLiteDatabase *, bool &continueRunning) {
            ++previousCalls;
            continueRunning = false;
        };
        QStringList indexes;
        TIndexChecker checker(*db);
        checker.OnProgress = [&](TIndexChecker *, const QString &name, int, int, bool &) {
            if (!indexes.contains(name))
                indexes.append(name);
        };
        checker.Execute();
        QVERIFY(previousCalls > 0);
        QVERIFY(checker.Cancelled());
        QCOMPARE(indexes.size(), 1);
        // The connection's own handler is back.
        const int before = previousCalls;
        // The handler takes its flag by reference, so a direct call needs a variable; the count
        // going up by one shows whose handler is installed.
        bool goOn = true;
        db->OnProgress(db.get(), goOn);
        QCOMPARE(previousCalls, before + 1);
    }

    // The exception from the progress event has to leave Execute, and the connection's handler
    // must be restored on that way out too, or it would still lead into a checker that is gone.
    void PutsTheHandlerBackAfterAnError()
    {
        auto db =
            OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a); create index ta on t(a);"));
        bool ownCalled = false;
        db->OnProgress = [&](TDLSQLiteDatabase *, bool &) { ownCalled = true; };
        TIndexChecker checker(*db);
        checker.OnProgress = [](TIndexChecker *, const QString &, int, int, bool &) {
            throw ECustomException(QStringLiteral("the window went away"));
        };
        QVERIFY_THROWS_EXCEPTION(ECustomException, checker.Execute());
        bool goOn = true;
        db->OnProgress(db.get(), goOn);
        QVERIFY(ownCalled);
    }

    // Indexes come in the order tb, ta, ua. The event at position 1 lets tb be compared; the one
    // at position 2 cancels before anything about ta is prepared, so no logged statement names ta
    // or ua.
    void StopsAtTheIndexWhoseEventCancelled()
    {
        auto db = OpenDatabase(QStringLiteral(":memory:"),
                               QStringLiteral("create table t(a); create index ta on t(a); create index tb on t(a);"
                                              "create table u(a); create index ua on u(a);"));
        TPreparedLog log(*db);
        TIndexChecker checker(*db);
        checker.OnProgress = [](TIndexChecker *, const QString &, int position, int total, bool &cancel) {
            QCOMPARE(total, 3);
            cancel = position == 2;
        };
        checker.Execute();
        QVERIFY(checker.Cancelled());
        // The engine lists the newest index first.
        QCOMPARE(log.Containing(QStringLiteral("indexed by [tb] except")).size(), 1);
        QVERIFY(log.Containing(QStringLiteral("[ta]")).isEmpty());
        QVERIFY(log.Containing(QStringLiteral("[ua]")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TIndexCheckerTest)
#include "TIndexCheckerTest.moc"
