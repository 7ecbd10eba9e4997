// Counting the rows of an SQL dataset: at once where the background cannot count (memory,
// parameters), in the background as a pool task, a failed background count made good at once,
// stale counts ignored, and a stopped count that neither blocks nor delivers.
#include "datasets/TDataSetRowCount.h"

#include "SQLDataSetTestSupport.h"
#include "platform/dataaccess/TParams.h"
#include "sqlite/TLockWatch.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Checks the ways a dataset learns its row count, first on the counting object alone and then
// through whole datasets. Start either takes a statement for a background task or returns false,
// which leaves the counting to the caller. Results reach the receiver while events are processed,
// so the tests wait in QTRY loops or call processEvents before they look. Several results are
// larger than the first window of 512 rows, since a result read to its end needs no separate
// count.
class TDataSetRowCountTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void CountsAtOnceWithParameters();
    void LeavesMemoryAndParametersToTheCaller();
    void StopWaitsUntilTheCountHasClosedItsConnection();
    void KnowsTheCountOfAResultReadToItsEnd();
    void CountsAnInMemoryResultAtOnce();
    void CountsInTheBackgroundAfterTheFirstWindow();
    void CountsAJoinWithAnAttachedDatabaseInTheBackground();
    void CountsAtOnceWhenTheBackgroundCountFails();
    void CountsAnEncryptedDatabaseOnItsOwnConnection();
    void IgnoresACountOfAnOldStatement();
    void StopsABackgroundCountOnClose();
};

void TDataSetRowCountTest::CountsAtOnceWithParameters()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(50));
    TParams params;
    params.CreateParam(TFieldType::ftInteger, QStringLiteral(":lo")).SetValue(20);
    // The rows with ids 21 to 50 match, which makes 30. The statement ends in a semicolon, which
    // the count has to cope with.
    QCOMPARE(TDataSetRowCount::CountNow(*db, QStringLiteral("select * from t where id > :lo;"), &params), 30);
    QCOMPARE(TDataSetRowCount::CountNow(*db, QStringLiteral("select * from t"), nullptr), 50);
    QVERIFY(!RaisedMessage([&] {
                 TDataSetRowCount::CountNow(*db, QStringLiteral("select * from nosuch"), &params);
             }).isEmpty());
}

void TDataSetRowCountTest::LeavesMemoryAndParametersToTheCaller()
{
    TCountReceiver receiver;
    // Counting reports to the receiver, so the receiver is declared first and destroyed last.
    TDataSetRowCount counting(receiver);
    const QString sql = QStringLiteral("select * from t");
    auto memory = OpenMemoryDatabase(NumberedTableSQL(10));
    // A refused start must leave nothing marked as running, otherwise a caller could wait for a
    // count that never comes.
    QVERIFY(!counting.Start(*memory, sql, nullptr));
    QVERIFY(!counting.Running(sql));
    TTestDatabaseFile file(NumberedTableSQL(10));
    TParams params;
    params.CreateParam(TFieldType::ftInteger, QStringLiteral(":lo")).SetValue(1);
    QVERIFY(!counting.Start(*file.Database, sql, &params));
    QVERIFY(!counting.Running(sql));
    QVERIFY(counting.Start(*file.Database, sql, nullptr));
    QVERIFY(counting.Running(sql));
    QVERIFY(counting.IsLatest(sql));
    QTRY_COMPARE(receiver.Calls, 1);
    QCOMPARE(receiver.Count, 10);
    // The count has already been delivered here, yet Stop also makes the statement no longer the
    // latest.
    counting.Stop();
    QVERIFY(!counting.Running(sql));
    QVERIFY(!counting.IsLatest(sql));
}

void TDataSetRowCountTest::StopWaitsUntilTheCountHasClosedItsConnection()
{
    TTestDatabaseFile file(NumberedTableSQL(1000));
    TCountReceiver receiver;
    TDataSetRowCount counting(receiver);
    // A billion rows: the task ends soon only when its statement is interrupted.
    const QString sql = QStringLiteral("select * from t a, t b, t c");
    QVERIFY(counting.Start(*file.Database, sql, nullptr));
    // Waits until a lock hold shows up, so that Stop meets a count at work and not one still
    // waiting in the pool.
    QTRY_VERIFY(!LockWatch().Snapshot().empty());
    QElapsedTimer timer;
    timer.start();
    counting.Stop();
    QVERIFY(timer.elapsed() < 5000);
    // The count's connection is closed when Stop returns (its lock hold goes last), so the
    // caller may let the driver and the file go at once.
    QVERIFY(LockWatch().Snapshot().empty());
    // Gives a result that was already queued the chance to arrive; without this, zero calls would
    // prove little.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.Calls, 0);
}

void TDataSetRowCountTest::KnowsTheCountOfAResultReadToItsEnd()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    // Ten rows end within the first read, so the last row number already is the count.
    QVERIFY(ds->ValidRecordCount());
    QCOMPARE(ds->LastRecNo(), qint64(10));
    QCOMPARE(ds->RecordCount(), 10);
}

void TDataSetRowCountTest::CountsAnInMemoryResultAtOnce()
{
    // With 2000 rows the result is larger than a 512 row window, yet the count must be valid
    // straight after opening, without any waiting.
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    QVERIFY(ds->ValidRecordCount());
    QCOMPARE(ds->RecordCount(), 2000);
}

void TDataSetRowCountTest::CountsInTheBackgroundAfterTheFirstWindow()
{
    TTestDatabaseFile file(NumberedTableSQL(100000));
    auto ds = std::make_unique<TDLSQLDataSet>();
    int changes = 0;
    ds->OnRecordCountChanged = [&changes](TDataSet *) { ++changes; };
    ds->SetDatabase(file.Database.get());
    ds->SetSQLStr(QStringLiteral("select * from t"));
    ds->Open();
    QCOMPARE(ds->LastRecNo(), qint64(512));
    QVERIFY(!ds->ValidRecordCount());
    // Until the real count arrives the dataset answers with a provisional figure: 1024, twice the
    // 512 rows read so far.
    QCOMPARE(ds->UnfilteredCount(), 1024);
    QTRY_VERIFY_WITH_TIMEOUT(ds->ValidRecordCount(), 10000);
    QCOMPARE(ds->RecordCount(), 100000);
    // One notification in total: opening and reading the first window must not announce a changed
    // count.
    QCOMPARE(changes, 1);
}

void TDataSetRowCountTest::CountsAJoinWithAnAttachedDatabaseInTheBackground()
{
    TTestDatabaseFile file(NumberedTableSQL(3000));
    const QString otherFile = file.Folder.filePath(QStringLiteral("other.db"));
    {
        // The block closes this connection before the file is attached to the main one.
        TTestSQLiteConnection other(otherFile);
        QCOMPARE(other.Exec(NumberedTableSQL(1000, 1, 1, QStringLiteral("u"))), QString());
    }
    file.Database->Attach(otherFile, QStringLiteral("side"));
    // Table t has 3000 rows and u has 1000, so the join on id yields 1000 rows, still more than
    // the first window.
    auto ds = OpenDataSet(*file.Database, QStringLiteral("select t.id, u.name from t join side.u on u.id = t.id"));
    QVERIFY(!ds->ValidRecordCount());
    QTRY_VERIFY_WITH_TIMEOUT(ds->ValidRecordCount(), 10000);
    QCOMPARE(ds->RecordCount(), 1000);
}

void TDataSetRowCountTest::CountsAtOnceWhenTheBackgroundCountFails()
{
    // A temporary table exists only on the dataset's own connection.
    TTestDatabaseFile file(QStringLiteral("create table x(a);"));
    // The recursion starts at 1 and adds one while n is below 1500, so the last row is 1500 and
    // the first window cannot hold them all.
    file.Database->Execute(QStringLiteral("create temp table tt(id integer primary key, name text);"
                                          "with recursive r(n) as (select 1 union all select n + 1 from r where n < "
                                          "1500) insert into tt select n, 'n' || n from r;"));
    auto ds = OpenDataSet(*file.Database, QStringLiteral("select * from tt"));
    // The background task cannot see tt, so the valid count that ends this wait comes from the
    // dataset counting on its own connection.
    QTRY_VERIFY_WITH_TIMEOUT(ds->ValidRecordCount(), 10000);
    QCOMPARE(ds->RecordCount(), 1500);
}

void TDataSetRowCountTest::CountsAnEncryptedDatabaseOnItsOwnConnection()
{
    // The count connection carries no key: its count fails and the dataset counts itself.
    QTemporaryDir folder;
    TSQLite3Driver &cipher = Driver(QStringLiteral("libsqlcipher.so.0"));
    if (!cipher.DriverLoaded())
        QSKIP("libsqlcipher.so.0 is not installed");
    // Declared after the folder and before the dataset, so the dataset goes first, then the
    // database, and the folder is removed last.
    TDLSQLiteDatabase db(nullptr, &cipher);
    db.SetFileName(folder.filePath(QStringLiteral("secret.db")));
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArrayLiteral("s3cret"));
    db.Execute(NumberedTableSQL(2000));
    auto ds = OpenDataSet(db, QStringLiteral("select * from t"));
    QTRY_VERIFY_WITH_TIMEOUT(ds->ValidRecordCount(), 10000);
    QCOMPARE(ds->RecordCount(), 2000);
}

void TDataSetRowCountTest::IgnoresACountOfAnOldStatement()
{
    TTestDatabaseFile file(NumberedTableSQL(5000));
    auto ds = OpenDataSet(*file.Database, QStringLiteral("select * from t"));
    // The number would be right for the statement it names, but that text is not the dataset's
    // current one, so it must be dropped.
    ds->CountArrived(QStringLiteral("select * from t where id < 10"), 9);
    QVERIFY(!ds->ValidRecordCount());
    // A count below the rows already seen is stale as well.
    ds->CountArrived(ds->CurrentSQL(), 100);
    QVERIFY(!ds->ValidRecordCount());
    // Ends the real count that opening started, before the dataset and its file are torn down.
    ds->StopBackgroundCount();
}

void TDataSetRowCountTest::StopsABackgroundCountOnClose()
{
    TTestDatabaseFile file(NumberedTableSQL(3000));
    auto ds = std::make_unique<TDLSQLDataSet>();
    int changes = 0;
    ds->OnRecordCountChanged = [&changes](TDataSet *) { ++changes; };
    ds->SetDatabase(file.Database.get());
    // Nine million rows: long enough to still run when the dataset closes.
    ds->SetSQLStr(QStringLiteral("select a.id, b.id from t a, t b"));
    ds->Open();
    QElapsedTimer timer;
    timer.start();
    ds->Close();
    QVERIFY(timer.elapsed() < 5000);
    // Close has to wait for the count's connection to go, just as Stop does, so no lock hold may
    // remain.
    QVERIFY(LockWatch().Snapshot().empty());
    // The second round stops the count while the dataset stays open. The zero changes below
    // therefore cover both ways of ending a count, and the count stays unknown because nothing was
    // delivered.
    ds->Open();
    ds->StopBackgroundCount();
    QCoreApplication::processEvents();
    QCOMPARE(changes, 0);
    QVERIFY(!ds->ValidRecordCount());
}

QTEST_GUILESS_MAIN(TDataSetRowCountTest)
#include "TDataSetRowCountTest.moc"
