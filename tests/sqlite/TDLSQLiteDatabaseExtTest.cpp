/*
 * Exercises the extended connection against real SQLite files: query tasks on its background
 * workers, change notices for writes by others, the list of watched files, loaded extensions and
 * type mappings. TExtFixture supplies a fresh file and an open connection, and CountingTask
 * carries a task's end and result back into local variables. HoldListed asks the lock watch
 * whether a worker is inside a given statement, which tells a test when it may stop or block it.
 * Since work finishes on other threads, results are awaited with the QTRY macros, and a fixed wait
 * is used to show that nothing more arrives.
 */
#include "sqlite/TDLSQLiteDatabaseExt.h"

#include "SQLiteTestLibraries.h"
#include "foundation/TThreadQueue.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TExtensionInfoList.h"
#include "sqlite/TLockWatch.h"
#include "sqlite/TQueryQueue.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "support/TTestDatabase.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <dlfcn.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Runs long enough (seconds) that a test can act while a worker is inside it.
const QString SlowCount = QStringLiteral(
    "with recursive c(x) as (select 1 union all select x + 1 from c where x < 400000000) select count(*) from c");

/// A file database with a table of three rows and an open extended connection to it.
struct TExtFixture
{
    // Takes the driver as a parameter so that a test can pass one it has prepared itself, which
    // must be done before construction because the connection is opened here.
    explicit TExtFixture(TSQLite3Driver &driver = Driver())
    {
        FileName = Folder.filePath(QStringLiteral("data.db"));
        {
            // The inner block closes the setup connection before the extended one opens, so no
            // second connection to the file is left when a test begins.
            TTestSQLiteConnection setup(FileName);
            setup.Exec(QStringLiteral("create table t(a); insert into t values (1), (2), (3);"));
        }
        Database = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, &driver);
        Database->SetFileName(FileName);
        Database->Open();
    }

    // Members are destroyed in reverse order, so Database closes before Folder deletes the
    // directory that holds its file. Keep Folder first.
    QTemporaryDir Folder;
    QString FileName;
    std::unique_ptr<TDLSQLiteDatabaseExt> Database;
};

/// A query task that reports its result and its end into variables the test owns.
std::unique_ptr<TQueryTask> CountingTask(const QString &sql, int &finished, QVariant *result = nullptr)
{
    // The callback refers to the caller's variables, so they must outlive the task or the workers
    // must be stopped first. The result is read from the sender inside the callback, because the
    // task itself has been handed over by then.
    return std::make_unique<TQueryTask>(sql, [&finished, result](TThreadTask &sender) {
        ++finished;
        if (result != nullptr)
            *result = static_cast<TQueryTask &>(sender).Result();
    });
}

bool HoldListed(const QString &owner, const QString &what)
{
    // Both the owner, which is the file name without its folder, and the full statement text must
    // match, so a hold by some other statement on the same file does not count.
    const std::vector<TLockHold> holds = LockWatch().Snapshot();
    return std::any_of(holds.begin(), holds.end(),
                       [&](const TLockHold &hold) { return hold.Owner == owner && hold.What == what; });
}

} // namespace

class TDLSQLiteDatabaseExtTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The system's pcre extension keeps a cache it never frees in every connection it is loaded
        // into. Kept mapped, the leak checker can name it (scripts/lsan-suppressions.txt).
        static_cast<void>(dlopen(PcreExtension().toLocal8Bit().constData(), RTLD_NOW | RTLD_NODELETE));
    }

    void OpeningAFileStartsFourWorkers()
    {
        TExtFixture fixture;
        QCOMPARE(fixture.Database->QueryQueues().size(), std::size_t(4));
        fixture.Database->Close();
        // Closing empties the list of queues, so a size of zero stands for stopped workers.
        QVERIFY(fixture.Database->QueryQueues().empty());
    }

    void RunAsyncTaskHandsTheTaskBackWithoutWorkers_data()
    {
        QTest::addColumn<bool>("memory");
        QTest::newRow("in-memory database") << true;
        QTest::newRow("closed connection") << false;
    }
    void RunAsyncTaskHandsTheTaskBackWithoutWorkers()
    {
        QFETCH(bool, memory);
        std::unique_ptr<TDLSQLiteDatabaseExt> db;
        // Built for both rows although the in-memory row uses its own connection; only the closed
        // row works on this one.
        TExtFixture fixture;
        if (memory) {
            db = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, &Driver());
            db->SetFileName(QStringLiteral(":memory:"));
            db->Open();
        } else {
            fixture.Database->Close();
        }
        TDLSQLiteDatabaseExt &target = memory ? *db : *fixture.Database;
        int finished = 0;
        auto task = CountingTask(QStringLiteral("select 1"), finished);
        // The address is noted before the move empties task, so the returned pointer can be shown
        // to be the very same object and not a copy.
        TQueryTask *raw = task.get();
        std::unique_ptr<TThreadTask> back = target.RunAsyncTask(std::move(task));
        QCOMPARE(back.get(), raw);
        // Gives a task that was run by mistake 50 ms to report itself before the count is checked.
        QTest::qWait(50);
        QCOMPARE(finished, 0);
    }

    void ResultFollowsTheStorageClass_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        // This is 2 to the power 53 plus 1, which a double cannot hold. A detour through floating
        // point would give 9007199254740992 and fail the row.
        QTest::newRow("integer") << "select 9007199254740993" << QVariant(qint64(9007199254740993LL));
        QTest::newRow("float") << "select 2.5" << QVariant(2.5);
        QTest::newRow("text") << "select 'grüß'" << QVariant(QStringLiteral("grüß"));
        QTest::newRow("count of a table") << "select count(*) from t" << QVariant(qint64(3));
        QTest::newRow("null") << "select null" << QVariant();
        // A blob, a missing row, a statement that does not compile and a refused write all end as
        // an invalid QVariant, so the result alone cannot tell them from a real null.
        QTest::newRow("blob") << "select x'0102'" << QVariant();
        QTest::newRow("no row") << "select a from t where 0" << QVariant();
        QTest::newRow("does not compile") << "select * from missing" << QVariant();
        QTest::newRow("a write on the read-only connection") << "insert into t values (4)" << QVariant();
    }
    void ResultFollowsTheStorageClass()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        TExtFixture fixture;
        int finished = 0;
        // Starts as a string so that the rows expecting an invalid QVariant fail when the callback
        // does not write the result.
        QVariant result(QStringLiteral("not set"));
        // A null return means that a worker has taken the task; a returned task would be one that
        // was not accepted, as in the test above.
        QVERIFY(!fixture.Database->RunAsyncTask(CountingTask(sql, finished, &result)));
        QTRY_COMPARE(finished, 1);
        // The types are compared separately because QVariant equality converts between number
        // types: an int 3 equals a qint64 3.
        QCOMPARE(result.metaType(), expected.metaType());
        QCOMPARE(result, expected);
        // Three rows before and after. For the insert row this shows that the write was refused,
        // not merely that it gave no result.
        QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("3"));
    }

    void AWorkerWhoseOpenFailsStillRunsItsTasks()
    {
        // SQLite does not create missing folders, so opening this path fails and the worker has no
        // connection to run its tasks on.
        TQueryQueue queue(&Driver(), QByteArray(), QStringLiteral("/no/such/folder/data.db"));
        queue.start();
        int finished = 0;
        QVariant result(QStringLiteral("not set"));
        queue.AddTask(CountingTask(QStringLiteral("select 1"), finished, &result));
        queue.AddTask(CountingTask(QStringLiteral("select 2"), finished));
        // Both tasks must end, so the failed open neither stops the worker after the first task
        // nor leaves the second one waiting.
        QTRY_COMPARE(finished, 2);
        QCOMPARE(result, QVariant());
    }

    void AQueryTaskOutsideAQueryQueueDoesNothing()
    {
        // A plain thread queue has no database behind it. The task still runs to its end there and
        // reports an invalid result.
        TThreadQueue queue;
        queue.start();
        int finished = 0;
        QVariant result(QStringLiteral("not set"));
        auto task = CountingTask(QStringLiteral("select 1"), finished, &result);
        // Read before the task joins a queue, when there is no file name to give.
        QCOMPARE(task->QueueFileName(), QString());
        queue.AddTask(std::move(task));
        QTRY_COMPARE(finished, 1);
        QCOMPARE(result, QVariant());
    }

    void HighPriorityAndPlainTasksAllRun()
    {
        TExtFixture fixture;
        int finished = 0;
        // The second argument alternates between 0 and 1, so five tasks of each kind are mixed.
        // Only the number that finish is checked, not their order.
        for (int i = 0; i < 10; ++i)
            QVERIFY(!fixture.Database->RunAsyncTask(CountingTask(QStringLiteral("select %1").arg(i), finished), i % 2));
        QTRY_COMPARE(finished, 10);
    }

    void ATaskBlockedByAnExclusiveLockReturnsOnceTheLockGoes()
    {
        TExtFixture fixture;
        TTestSQLiteConnection writer(fixture.FileName);
        // The exclusive transaction keeps the worker from reading the file until it is committed,
        // and the fourth row is not yet visible to others.
        QCOMPARE(writer.Exec(QStringLiteral("begin exclusive; insert into t values (4);")), QString());
        int finished = 0;
        QVariant result;
        const QString sql = QStringLiteral("select count(*) from t");
        QVERIFY(!fixture.Database->RunAsyncTask(CountingTask(sql, finished, &result)));
        // While it waits, the lock watch lists the worker's hold on the file.
        QTRY_VERIFY(HoldListed(QStringLiteral("data.db"), sql));
        // Long enough to show that the worker is waiting for the lock and does not give up with an
        // empty result.
        QTest::qWait(300);
        QCOMPARE(finished, 0);
        QCOMPARE(writer.Exec(QStringLiteral("commit")), QString());
        QTRY_COMPARE(finished, 1);
        // Three rows from the fixture plus the one just committed. A count of 3 would mean that
        // the query had read the file before the lock went.
        QCOMPARE(result, QVariant(qint64(4)));
        QVERIFY(!HoldListed(QStringLiteral("data.db"), sql));
    }

    void StoppingTheWorkersEndsALongCount_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("FinalizeQueryQueue") << false;
        QTest::newRow("closing the database") << true;
    }
    void StoppingTheWorkersEndsALongCount()
    {
        QFETCH(bool, close);
        TExtFixture fixture;
        int finished = 0;
        QVERIFY(!fixture.Database->RunAsyncTask(CountingTask(SlowCount, finished)));
        // Waits until the worker is inside the statement. Without this the stop could meet a task
        // that is still queued, and the interruption would go untested.
        QTRY_VERIFY(HoldListed(QStringLiteral("data.db"), SlowCount));
        QElapsedTimer clock;
        clock.start();
        if (close)
            fixture.Database->Close();
        else
            fixture.Database->FinalizeQueryQueue();
        // The count runs for minutes when it is waited out; ended, it stops at once.
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!HoldListed(QStringLiteral("data.db"), SlowCount));
        // No OnTerminate comes afterwards.
        QTest::qWait(200);
        // The task was ended and not completed, so its callback stays silent. Code that counts on
        // the callback for each task must allow for this.
        QCOMPARE(finished, 0);
    }

    void TheWindowKeepsRunningWhileAWorkerCounts()
    {
        TExtFixture fixture;
        int finished = 0;
        QVERIFY(!fixture.Database->RunAsyncTask(CountingTask(SlowCount, finished)));
        QTRY_VERIFY(HoldListed(QStringLiteral("data.db"), SlowCount));
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        QTest::qWait(500);
        // At one tick per 10 ms, 500 ms give about 50 ticks. Asking for 20 leaves room for a slow
        // machine, while a blocked event loop would give hardly any.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QCOMPARE(finished, 0);
        // Stops the count while finished still exists. It is declared after the fixture and so
        // destroyed before it, and the task's callback refers to it.
        fixture.Database->FinalizeQueryQueue();
    }

    void RunAsyncTaskStartsWorkersAgainAfterTheyWereStopped()
    {
        TExtFixture fixture;
        // Stops the workers but leaves the connection open, unlike Close, which is why the next
        // task can bring them back.
        fixture.Database->FinalizeQueryQueue();
        int finished = 0;
        QVariant result;
        QVERIFY(!fixture.Database->RunAsyncTask(CountingTask(QStringLiteral("select 7"), finished, &result)));
        QTRY_COMPARE(finished, 1);
        QCOMPARE(result, QVariant(qint64(7)));
        // One task is enough to bring back the full set of four, not just a single worker.
        QCOMPARE(fixture.Database->QueryQueues().size(), std::size_t(4));
    }

    void ABurstOfWritesByAnotherConnectionGivesOneChangeCheck()
    {
        TExtFixture fixture;
        int changes = 0;
        fixture.Database->OnChange = [&changes](TDLSQLiteDatabase *) { ++changes; };
        // The watch takes its snapshot on its own thread; give it a moment.
        QTest::qWait(200);
        {
            // A separate connection makes the writes, so the extended one can learn of them only
            // by watching the file.
            TTestSQLiteConnection writer(fixture.FileName);
            // Commits without waiting for the disk, so that the burst stays well inside the delay.
            QCOMPARE(writer.Exec(QStringLiteral("pragma synchronous = off")), QString());
            // Each insert commits on its own, so the file changes five times in a short burst.
            for (int i = 0; i < 5; ++i)
                QCOMPARE(writer.Exec(QStringLiteral("insert into t values (%1)").arg(i)), QString());
        }
        QTRY_COMPARE(changes, 1);
        // A second notice would arrive late, so the count is checked again after a further wait.
        QTest::qWait(600);
        QCOMPARE(changes, 1);
        // Three rows from the fixture plus five inserted: the single notice came with all the
        // writes readable.
        QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("8"));
    }

    void AttachAddsAWatchAndDetachRemovesIt()
    {
        TExtFixture fixture;
        const QString other = fixture.Folder.filePath(QStringLiteral("other.db"));
        {
            // Creating a table makes SQLite write the file, so there is a real database on disk to
            // attach.
            TTestSQLiteConnection setup(other);
            setup.Exec(QStringLiteral("create table u(b)"));
        }
        QCOMPARE(fixture.Database->WatchedFiles(), QStringList{fixture.FileName});
        fixture.Database->Execute(QStringLiteral("attach '%1' as other").arg(other));
        // The main file stays first and the attached one follows; the comparison depends on this
        // order.
        QCOMPARE(fixture.Database->WatchedFiles(), (QStringList{fixture.FileName, other}));
        fixture.Database->Execute(QStringLiteral("detach other"));
        QCOMPARE(fixture.Database->WatchedFiles(), QStringList{fixture.FileName});
        fixture.Database->Close();
        QVERIFY(fixture.Database->WatchedFiles().isEmpty());
    }

    void ARepeatedLoadExtensionSelectRecordsOneEntryAndAnnouncesTwice()
    {
        TExtFixture fixture;
        int announced = 0;
        fixture.Database->OnLoadExtension = [&announced](TDLSQLiteDatabase *) { ++announced; };
        const QString sql = QStringLiteral("select load_extension('%1')").arg(PcreExtension());
        fixture.Database->Execute(sql);
        // Running the select again announces the load again, but the list keeps one entry per
        // library and entry point.
        fixture.Database->Execute(sql);
        QCOMPARE(announced, 2);
        const TExtensionList &loaded = fixture.Database->LoadedExtensions();
        QCOMPARE(loaded.Count(), 1);
        QCOMPARE(loaded.Item(0)->FileName(), PcreExtension());
        // The one-argument form of load_extension names no entry point, and the record keeps it
        // empty instead of filling in the one SQLite chose.
        QCOMPARE(loaded.Item(0)->EntryPoint(), QString());
        QVERIFY(!loaded.Item(0)->Auto());
        // The extension is really there.
        QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("select 'abc' regexp 'b'")), QStringLiteral("1"));
        // Disconnecting forgets it.
        fixture.Database->Close();
        QCOMPARE(fixture.Database->LoadedExtensions().Count(), 0);
    }

    void LoadExtensionRecordsOnceAndReportsTheEngineMessage()
    {
        TExtFixture fixture;
        int announced = 0;
        fixture.Database->OnLoadExtension = [&announced](TDLSQLiteDatabase *) { ++announced; };
        fixture.Database->LoadExtension(PcreExtension(), QStringLiteral("sqlite3_extension_init"));
        // The entry point differs only in case, so this counts as already loaded. Unlike the
        // repeated select above, a repeated LoadExtension is not announced either.
        fixture.Database->LoadExtension(PcreExtension(), QStringLiteral("SQLITE3_EXTENSION_INIT"));
        QCOMPARE(announced, 1);
        QCOMPARE(fixture.Database->LoadedExtensions().Count(), 1);

        const QString missing = fixture.Folder.filePath(QStringLiteral("missing.so"));
        try {
            // A load that fails must raise before anything is recorded or announced; the two
            // counts below stay at 1.
            fixture.Database->LoadExtension(missing, QString());
            QFAIL("no exception");
        } catch (const ESQLiteException &error) {
            QVERIFY2(error.Message().contains(QStringLiteral("missing.so")), qPrintable(error.Message()));
        }
        QCOMPARE(fixture.Database->LoadedExtensions().Count(), 1);
        QCOMPARE(announced, 1);
    }

    void AddExtensionRefusesADuplicateButStillAnnounces()
    {
        TExtFixture fixture;
        int announced = 0;
        fixture.Database->OnLoadExtension = [&announced](TDLSQLiteDatabase *) { ++announced; };
        fixture.Database->AddExtension(QStringLiteral("dir/a.so"), QStringLiteral("init"), false);
        // Entry points are compared without regard to case and file names with it. So this call
        // repeats the first entry, while dir/A.so below is a new one: three announcements, two
        // entries.
        fixture.Database->AddExtension(QStringLiteral("dir/a.so"), QStringLiteral("INIT"), false);
        fixture.Database->AddExtension(QStringLiteral("dir/A.so"), QStringLiteral("init"), false);
        QCOMPARE(announced, 3);
        const TExtensionList &loaded = fixture.Database->LoadedExtensions();
        QCOMPARE(loaded.Count(), 2);
        // Find has to tell a.so from A.so by case as well, or it would return the first entry
        // here.
        QCOMPARE(loaded.Find(QStringLiteral("dir/A.so"), QStringLiteral("init")), loaded.Item(1));
        QCOMPARE(loaded.Find(QStringLiteral("dir/a.so"), QStringLiteral("init")), loaded.Item(0));
    }

    void ConnectRecordsTheDriversAutoExtensionsAndUpdateListsThem()
    {
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        // Must come before the fixture opens its connection, since automatic extensions are loaded
        // as a connection opens.
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), QStringLiteral("sqlite3_tallowintest_init"));
        {
            // The block ends the connection before the driver's automatic extensions are reset and
            // the driver itself is destroyed.
            TExtFixture fixture(driver);
            const TExtensionList &loaded = fixture.Database->LoadedExtensions();
            QCOMPARE(loaded.Count(), 1);
            QVERIFY(loaded.Item(0)->Auto());
            fixture.Database->LoadExtension(PcreExtension(), QStringLiteral("sqlite3_extension_init"));
            // loaded is a reference to the connection's own list, so it shows the new entry
            // without being fetched again.
            QCOMPARE(loaded.Count(), 2);

            TExtensionInfoList list;
            list.SetProcessDriver(&driver);
            // The return value tells whether the list changed: true on this first fill, false on
            // the repeat at the end, when nothing was loaded in between.
            QVERIFY(list.Update(fixture.Database.get()));
            QCOMPARE(list.Count(), 2);
            QCOMPARE(list.Items(0)->FileName(), TestLib("testext"));
            QVERIFY(list.Items(0)->Auto());
            QVERIFY(list.Items(0)->Loaded());
            QCOMPARE(list.Items(1)->FileName(), PcreExtension());
            QVERIFY(list.Items(1)->Loaded());
            // Loaded by hand, so it is marked as loaded but not as automatic, while the driver's
            // own extension is both.
            QVERIFY(!list.Items(1)->Auto());
            QCOMPARE(list.Items(1)->Functions()->Count(), 1);
            QVERIFY(!list.Update(fixture.Database.get()));
        }
        driver.sqlite3drv_reset_auto_extension();
    }

    void TypeMappingsPropertyCopiesTheEntriesWritten()
    {
        TExtFixture fixture;
        TDLTypeMappingsExt mappings;
        mappings.AddTypeMapping(QStringLiteral("MONEY"), TFieldType::ftCurrency);
        // The property is written through a pointer, yet mappings is a local that is destroyed
        // before the fixture. The connection must therefore copy the entries and not keep the
        // pointer.
        QVERIFY(fixture.Database->setProperty("TypeMappings", QVariant::fromValue(&mappings)));
        TFieldType type = TFieldType::ftUnknown;
        int size = 0;
        int scale = 0;
        // The lookup ignores case: the mapping was added as MONEY and is asked for as money.
        // Starting from ftUnknown shows that the call filled in the type.
        fixture.Database->SQLStrToDataType(QStringLiteral("money"), type, size, scale);
        QCOMPARE(type, TFieldType::ftCurrency);
        const auto *read = fixture.Database->property("TypeMappings").value<TDLTypeMappingsExt *>();
        QVERIFY(read != nullptr);
        QVERIFY(read != &mappings);
        QVERIFY(read->FindDeclaredType(QStringLiteral("MONEY")) != nullptr);
    }
};

QTEST_GUILESS_MAIN(TDLSQLiteDatabaseExtTest)
#include "TDLSQLiteDatabaseExtTest.moc"
