// The background row count: counting on a read-only connection of its own with the other
// databases attached, delivery on the main thread, failures as -1, and an abandoned count
// interrupted inside the engine.
#include "datasets/TRecordCountThread.h"

#include "PagerTestSupport.h"
#include "SQLDataSetTestSupport.h"
#include "datasets/TRecordCountMailbox.h"
#include "sqlite/TLockWatch.h"
#include "support/TTestSQLite.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Counts the rows of small test files in two ways: by calling Count directly, which returns the
// number, and by Start, which counts in the background and hands the result to a receiver through
// a shared mailbox. initTestCase fills the two files that the later cases read. The background
// cases watch the global lock watch to learn that a count is under way before they detach its
// mailbox.
class TRecordCountThreadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void CountsOnAConnectionOfItsOwn_data();
    void CountsOnAConnectionOfItsOwn();
    void AnswersMinusOneWithoutAnOpenFunction();
    void DeliversTheCountOnTheMainThread();
    void InterruptsAnAbandonedCount();
    void RegistersWithTheLockWatchWhileCounting();

private:
    QTemporaryDir FFolder;
    QString FMain;
    QString FOther;
};

void TRecordCountThreadTest::initTestCase()
{
    FMain = FFolder.filePath(QStringLiteral("main.db"));
    // The apostrophe is deliberate: this path is later attached, so it must survive whatever
    // quoting the attach uses.
    FOther = FFolder.filePath(QStringLiteral("o'ther.db"));
    TTestSQLiteConnection main(FMain);
    QCOMPARE(main.Exec(NumberedTableSQL(1000)), QString());
    TTestSQLiteConnection other(FOther);
    // Table u has 300 rows and t has 1000, so the number alone tells which file was counted.
    QCOMPARE(other.Exec(NumberedTableSQL(300, 1, 1, QStringLiteral("u"))), QString());
}

void TRecordCountThreadTest::CountsOnAConnectionOfItsOwn_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("databases");
    QTest::addColumn<int>("count");
    QTest::newRow("one table") << "select * from t" << QStringList() << 1000;
    // The name with a space works only when quoted. The list also repeats main and has a temp
    // entry without a path, and neither may make the count fail.
    QTest::newRow("attached by name") << "select t.id from t join \"side db\".u on u.id = t.id"
                                      << QStringList{QStringLiteral("main=%1").arg(FMain), QStringLiteral("temp="),
                                                     QStringLiteral("side db=%1").arg(FOther)}
                                      << 300;
    // The request itself names the file with t, and u exists only in the other file. So 300
    // requires the list's main entry to win, and its capitals require a comparison that ignores
    // case.
    QTest::newRow("main taken from the list")
        << "select * from u" << QStringList{QStringLiteral("MAIN=%1").arg(FOther)} << 300;
    QTest::newRow("unknown table") << "select * from nosuchtable" << QStringList() << -1;
    // The query needs only t and would count 1000 by itself, so -1 shows that one failed attach
    // fails the whole count.
    QTest::newRow("attach fails") << "select * from t"
                                  << QStringList{QStringLiteral("x=%1").arg(
                                         FFolder.filePath(QStringLiteral("no/such.db")))}
                                  << -1;
}

void TRecordCountThreadTest::CountsOnAConnectionOfItsOwn()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, databases);
    QFETCH(int, count);
    TCountReceiver receiver;
    TRecordCountMailbox mailbox(&receiver);
    TRecordCountRequest request{&Driver(), FMain, sql, databases};
    QCOMPARE(TRecordCountThread::Count(mailbox, request), count);
}

void TRecordCountThreadTest::AnswersMinusOneWithoutAnOpenFunction()
{
    TCountReceiver receiver;
    TRecordCountMailbox mailbox(&receiver);
    // Only the driver differs from a request that counts 1000, so the -1 comes from its absence.
    TRecordCountRequest request{nullptr, FMain, QStringLiteral("select * from t"), {}};
    QCOMPARE(TRecordCountThread::Count(mailbox, request), -1);
}

void TRecordCountThreadTest::DeliversTheCountOnTheMainThread()
{
    TCountReceiver receiver;
    auto mailbox = std::make_shared<TRecordCountMailbox>(&receiver);
    TRecordCountThread::Start(mailbox, TRecordCountRequest{&Driver(), FMain, QStringLiteral("select * from t"), {}});
    QVERIFY(mailbox->WaitFinished(10000));
    // The retrying compare runs the event loop while it waits, which a delivery queued for this
    // thread needs.
    QTRY_COMPARE(receiver.Calls, 1);
    QCOMPARE(receiver.Count, 1000);
    QCOMPARE(receiver.SQL, QStringLiteral("select * from t"));
    QVERIFY(receiver.OnMainThread);
}

void TRecordCountThreadTest::InterruptsAnAbandonedCount()
{
    TCountReceiver receiver;
    auto mailbox = std::make_shared<TRecordCountMailbox>(&receiver);
    // A billion rows: far longer than the wait allows unless the engine is interrupted.
    TRecordCountThread::Start(mailbox,
                              TRecordCountRequest{&Driver(), FMain, QStringLiteral("select * from t a, t b, t c"), {}});
    // Detaching waits until the count shows in the lock watch, so that a running count is
    // interrupted and not one that has yet to begin.
    QTRY_VERIFY(!LockWatch().Snapshot().empty());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(mailbox->Detach());
    QVERIFY(timer.elapsed() < 5000);
    // Runs whatever was already queued for this thread, so that the zero below also covers a
    // delivery posted before the detach.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.Calls, 0);
    // A late delivery through the detached mailbox does nothing.
    mailbox->Deliver(QStringLiteral("select * from t a, t b, t c"), 5);
    QCOMPARE(receiver.Calls, 0);
}

void TRecordCountThreadTest::RegistersWithTheLockWatchWhileCounting()
{
    TCountReceiver receiver;
    auto mailbox = std::make_shared<TRecordCountMailbox>(&receiver);
    TRecordCountThread::Start(mailbox,
                              TRecordCountRequest{&Driver(), FMain, QStringLiteral("select * from t a, t b, t c"), {}});
    QTRY_VERIFY(!LockWatch().Snapshot().empty());
    const TLockHold hold = LockWatch().Snapshot().front();
    // The owner is the file name without its folder, although the request carries the full path.
    QCOMPARE(hold.Owner, QStringLiteral("main.db"));
    QCOMPARE(hold.What, QStringLiteral("counting rows"));
    QVERIFY(mailbox->Detach());
    // The entry may go a little after Detach returns, so its removal is polled for.
    QTRY_VERIFY(LockWatch().Snapshot().empty());
}

QTEST_GUILESS_MAIN(TRecordCountThreadTest)
#include "TRecordCountThreadTest.moc"
