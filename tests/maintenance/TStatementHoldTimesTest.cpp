// The hold times of the open statements window and one refresh over real connections on
// Debian's library: statements stepped once and left open, prepared and never stepped, the
// connection's own handles, and lock holds taken on another thread.
#include "maintenance/TStatementHoldTimes.h"

#include "OpenStatementsTestSupport.h"
#include "maintenance/OpenStatementsRefresh.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TLockWatch.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "support/TTestDatabase.h"

#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// A fixed point in time, counted in days. The tests pass their own times to each refresh, so no
// result depends on the clock or on waiting.
constexpr double Day0 = 46000.5;

// Turns seconds into a fraction of a day: At(5) is Day0 + 5/86400. A double of this size resolves
// about 0.6 microseconds, so a difference turned back into seconds is not exact. Offsets used with
// it should therefore stay clear of exact halves, where rounding could go either way.
double At(double seconds)
{
    return Day0 + seconds / 86400.0;
}

// Collects the Held texts in row order, so that one comparison checks both the number of rows and
// their contents.
QStringList HeldColumn(const TOpenStatementsState &state)
{
    QStringList held;
    for (const TOpenStatementRow &row : state.Rows)
        held << row.Held;
    return held;
}

// A lock hold registered on a thread of its own for as long as the object lives.
class THoldOnAnotherThread
{
public:
    // Returns only once the hold is registered, so a snapshot taken right after construction is
    // sure to contain it.
    THoldOnAnotherThread(const QString &owner, const QString &what)
        : FThread([this, owner, what] {
              // Lives until the thread function ends, which keeps the hold registered during the
              // whole wait below.
              TLockHoldScope hold(owner, what);
              std::unique_lock lock(FLock);
              FHeld = true;
              FChanged.notify_all();
              // Waiting gives up FLock, which lets the constructor and later the destructor take
              // it. The predicate covers spurious wake-ups and a release requested before the wait
              // began.
              FChanged.wait(lock, [this] { return FRelease; });
          })
    {
        std::unique_lock lock(FLock);
        // If the thread was quicker, FHeld is already true and the wait returns at once, so a
        // notification sent early is not lost.
        FChanged.wait(lock, [this] { return FHeld; });
    }
    ~THoldOnAnotherThread()
    {
        {
            // The inner block frees FLock before the join. The thread needs the mutex to return
            // from its wait, so joining while holding it would deadlock.
            std::lock_guard lock(FLock);
            FRelease = true;
            FChanged.notify_all();
        }
        // After the join the hold is no longer registered. Destroying a std::thread that is still
        // joinable would terminate the program.
        FThread.join();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FHeld = false;
    bool FRelease = false;
    // Must stay the last member. Members are initialised in declaration order, and the thread uses
    // the mutex, the condition variable and both flags as soon as it starts.
    std::thread FThread;
};

} // namespace

// Covers the parts first, namely the rounding, the keys and the pass bookkeeping of
// TStatementHoldTimes, and then whole refreshes through CollectOpenStatements, with a chosen time
// for each refresh.
class TStatementHoldTimesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them if it fails, so a missing SQLite
    // library gives one clear failure.
    void initTestCase() { QVERIFY(Driver().DriverLoaded()); }

    // Halves go to the even neighbour: 1.5 and 2.5 both give 2s, while 3.5 gives 4s. Rounding
    // halves up would turn 2.5 into 3s and 0.5 into 1s. A result of zero or below gives an empty
    // text, not "0s".
    void HeldSecondsRoundToTheEvenNeighbourOnHalves_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0.0 << QString();
        QTest::newRow("below a half") << 0.4 << QString();
        QTest::newRow("a half") << 0.5 << QString();
        QTest::newRow("above a half") << 0.6 << QStringLiteral("1s");
        QTest::newRow("one and a half") << 1.5 << QStringLiteral("2s");
        QTest::newRow("two and a half") << 2.5 << QStringLiteral("2s");
        QTest::newRow("three and a half") << 3.5 << QStringLiteral("4s");
        QTest::newRow("negative") << -2.0 << QString();
    }
    void HeldSecondsRoundToTheEvenNeighbourOnHalves()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(HeldSecondsText(seconds), text);
    }

    void KeysNameAliasHandleAndText()
    {
        // Only the address value goes into the key, so an invented pointer will do; it is never
        // dereferenced here.
        const auto *handle = reinterpret_cast<const void *>(quintptr(0xAB12));
        const QString key = TStatementHoldTimes::KeyFor(QStringLiteral("main db"), QStringLiteral("select 1"), handle);
        QVERIFY2(key.startsWith(QStringLiteral("main db|")), qPrintable(key));
        // Checking the start and the end separately leaves open how many digits pad the address,
        // which may differ with pointer size.
        QVERIFY2(key.endsWith(QStringLiteral("AB12|select 1")), qPrintable(key));
        // Same alias and same SQL, but another handle: two statements with identical text must be
        // timed separately.
        QVERIFY(key != TStatementHoldTimes::KeyFor(QStringLiteral("main db"), QStringLiteral("select 1"),
                                                   reinterpret_cast<const void *>(quintptr(0xAB13))));
    }

    // Each refresh is one pass between BeginPass and EndPass. StartOfHold returns the time of the
    // first pass that saw the key holding, here 10.0 even when asked at 11.0. EndPass forgets keys
    // that the pass did not report as holding.
    void AStartIsKeptOnlyWhileEveryPassSeesTheHolder()
    {
        TStatementHoldTimes times;
        const QString key = QStringLiteral("k");
        times.BeginPass();
        QCOMPARE(times.StartOfHold(key, true, 10.0), 10.0);
        times.EndPass();
        times.BeginPass();
        QCOMPARE(times.StartOfHold(key, true, 11.0), 10.0);
        // A key that is not holding gets 0.0 and leaves no entry, which is why the count below is
        // 1 and not 2.
        QCOMPARE(times.StartOfHold(QStringLiteral("idle"), false, 11.0), 0.0);
        times.EndPass();
        QCOMPARE(times.TrackedCount(), 1);
        // A pass that does not see it drops it; the next hold starts afresh.
        times.BeginPass();
        times.EndPass();
        QCOMPARE(times.TrackedCount(), 0);
        times.BeginPass();
        QCOMPARE(times.StartOfHold(key, true, 12.0), 12.0);
        times.EndPass();
    }

    // The setup is a list of words, one per statement: "other" at the start picks the second
    // database, "busy" at the end steps the statement, and "own" makes a handle through the
    // connection itself. Idle raw statements are hidden unless showAll is set, whereas own handles
    // are listed either way. A database with two busy statements is named once in the summary.
    void TheSummaryTellsWhoHoldsWhat_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("rows");
        QTest::newRow("nothing open")
            << "" << false << "0 open, none holding. Another application can read and write every open database." << 0;
        QTest::newRow("two busy on one database")
            << "busy busy" << false << "2 open, 2 holding. Another application cannot write to: first" << 2;
        QTest::newRow("busy on both databases")
            << "busy other-busy" << false << "2 open, 2 holding. Another application cannot write to: first, second"
            << 2;
        QTest::newRow("cached ones hidden")
            << "busy idle idle" << false
            << "3 open, 1 holding. Another application cannot write to: first (2 not shown, holding nothing)" << 1;
        QTest::newRow("cached ones with show all")
            << "busy idle idle" << true << "3 open, 1 holding. Another application cannot write to: first" << 3;
        QTest::newRow("own ones listed, holding nothing")
            << "own own" << false << "2 open, none holding. Another application can read and write every open database."
            << 2;
    }
    void TheSummaryTellsWhoHoldsWhat()
    {
        QFETCH(QString, setup);
        QFETCH(bool, showAll);
        QFETCH(QString, summary);
        QFETCH(int, rows);
        // Both databases are declared before the statements and handles, so those are destroyed
        // first, while their connections still exist.
        auto first = OpenMemoryDatabase(QStringLiteral("create table t(a)"));
        auto second = OpenMemoryDatabase(QStringLiteral("create table u(b)"));
        std::vector<std::unique_ptr<TRawStatement>> statements;
        std::vector<std::unique_ptr<TSQLHandle>> handles;
        int n = 0;
        for (const QString &kind : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The running number gives each statement its own text, so no two rows share the same
            // SQL.
            const QString sql = RowsStatement(QString::number(++n));
            if (kind == QLatin1String("own")) {
                handles.push_back(first->CreateSQLHandle(sql));
                first->Prepare(handles.back().get());
            } else {
                TDLSQLiteDatabase &db = kind.startsWith(QLatin1String("other")) ? *second : *first;
                statements.push_back(std::make_unique<TRawStatement>(db, sql, kind.endsWith(QLatin1String("busy"))));
            }
        }
        TStatementHoldTimes times;
        // The closed source has a null database. It must be skipped without adding a row or a name
        // to the summary.
        const TOpenStatementsState state = CollectOpenStatements({{QStringLiteral("first"), first.get()},
                                                                  {QStringLiteral("closed"), nullptr},
                                                                  {QStringLiteral("second"), second.get()}},
                                                                 {}, showAll, times, At(0));
        QCOMPARE(state.Summary, summary);
        QCOMPARE(int(state.Rows.size()), rows);
        for (const TOpenStatementRow &row : state.Rows)
            QVERIFY(row.SQL.startsWith(QStringLiteral("select '")));
    }

    // The held time is the distance from the first refresh, rounded at the end. At 0.4 it is still
    // empty, at 1.6 it reads 2s and at 3.0 it reads 3s. Adding up rounded steps of 0.4, 1.2 and
    // 1.4 would give only 2s at the end.
    void ABusyStatementCountsUpFromTheFirstRefreshThatSawIt()
    {
        auto db = OpenMemoryDatabase();
        TRawStatement statement(*db, RowsStatement(QStringLiteral("busy")), true);
        TStatementHoldTimes times;
        QStringList held;
        for (double seconds : {0.0, 0.4, 1.6, 3.0}) {
            const TOpenStatementsState state =
                CollectOpenStatements({{QStringLiteral("db"), db.get()}}, {}, false, times, At(seconds));
            QCOMPARE(state.Rows.size(), 1);
            QCOMPARE(state.Rows.first().Holding, QStringLiteral("yes"));
            QCOMPARE(state.Rows.first().Database, QStringLiteral("db"));
            held << state.Rows.first().Held;
        }
        QCOMPARE(held, (QStringList{QString(), QString(), QStringLiteral("2s"), QStringLiteral("3s")}));
    }

    // Holding again after a pause counts as a new hold. The refresh at 6 sees the statement reset
    // and drops its start; the one at 7 records a new start, so at 9 the text is 2s and not 9s.
    void AStatementThatPausesForOneRefreshStartsAgainFromZero()
    {
        auto db = OpenMemoryDatabase();
        TRawStatement statement(*db, RowsStatement(QStringLiteral("pausing")), true);
        TStatementHoldTimes times;
        // The refreshes here show all statements, because the paused one holds nothing and would
        // otherwise be hidden, leaving no first row to look at.
        const std::vector<TStatementSource> sources{{QStringLiteral("db"), db.get()}};
        CollectOpenStatements(sources, {}, true, times, At(0));
        QCOMPARE(HeldColumn(CollectOpenStatements(sources, {}, true, times, At(5))), QStringList{"5s"});
        statement.Reset();
        const TOpenStatementsState paused = CollectOpenStatements(sources, {}, true, times, At(6));
        QCOMPARE(paused.Rows.first().Holding, QString());
        QCOMPARE(HeldColumn(paused), QStringList{QString()});
        statement.Step();
        CollectOpenStatements(sources, {}, true, times, At(7));
        QCOMPARE(HeldColumn(CollectOpenStatements(sources, {}, true, times, At(9))), QStringList{"2s"});
    }

    // A lock hold appears as a row like a statement: its description stands in the SQL column and
    // its owner is named in the summary where a database would be.
    void ALockHoldIsTimedUnderItsToken()
    {
        TStatementHoldTimes times;
        THoldOnAnotherThread hold(QStringLiteral("backup"), QStringLiteral("copying main"));
        // A local copy, so changing Since below affects only what the refreshes are given and not
        // the registered hold.
        std::vector<TLockHold> snapshot = LockWatch().Snapshot();
        QCOMPARE(snapshot.size(), size_t(1));
        QCOMPARE(snapshot.front().Owner, QStringLiteral("backup"));
        // A start of 0 is timed from the first refresh that saw the hold.
        snapshot.front().Since = 0;
        const TOpenStatementsState first = CollectOpenStatements({}, snapshot, false, times, At(0));
        QCOMPARE(first.Summary, QStringLiteral("1 open, 1 holding. Another application cannot write to: backup"));
        QCOMPARE(first.Rows.size(), 1);
        QCOMPARE(first.Rows.first().SQL, QStringLiteral("copying main"));
        QCOMPARE(first.Rows.first().Holding, QStringLiteral("yes"));
        QCOMPARE(first.Rows.first().Held, QString());
        QCOMPARE(times.TrackedCount(), 1);
        const TOpenStatementsState later = CollectOpenStatements({}, snapshot, false, times, At(4));
        QCOMPARE(later.Rows.first().Held, QStringLiteral("4s"));
        // A hold with its own start is timed from it and not tracked.
        snapshot.front().Since = At(0);
        QCOMPARE(HeldColumn(CollectOpenStatements({}, snapshot, false, times, At(7))), QStringList{"7s"});
        // The entry made at 0 disappears because this pass never asked for its start; the time
        // came from Since instead.
        QCOMPARE(times.TrackedCount(), 0);
    }

    // Entries must not pile up as statements come and go. Two busy statements give two entries,
    // and the idle one gives none although it is open.
    void HoldersThatVanishAreNoLongerTracked()
    {
        auto db = OpenMemoryDatabase();
        TStatementHoldTimes times;
        const std::vector<TStatementSource> sources{{QStringLiteral("db"), db.get()}};
        {
            TRawStatement a(*db, RowsStatement(QStringLiteral("a")), true);
            TRawStatement b(*db, RowsStatement(QStringLiteral("b")), true);
            TRawStatement idle(*db, RowsStatement(QStringLiteral("idle")), false);
            CollectOpenStatements(sources, {}, false, times, At(0));
            QCOMPARE(times.TrackedCount(), 2);
        }
        // The statements were destroyed with the block above, so this refresh finds none of them,
        // and the end of its pass clears both entries.
        CollectOpenStatements(sources, {}, false, times, At(1));
        QCOMPARE(times.TrackedCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TStatementHoldTimesTest)
#include "TStatementHoldTimesTest.moc"
