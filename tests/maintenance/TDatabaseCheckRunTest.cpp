/*
 * Runs the integrity, foreign key, schema and index checks on healthy and damaged databases and
 * compares the rows, log and status that come out. Start hands the work to a worker thread, and
 * the results reach the callbacks while the test thread turns its event loop, so a test keeps
 * waiting there until Running is false. TRecordedRun sets these callbacks and keeps what they
 * deliver. A database file is checked on a second connection, while an in-memory database lends
 * its own and gets it back afterwards. The last two tests feed the drain and the log directly.
 */
#include "maintenance/TDatabaseCheckRun.h"

#include "maintenance/EstimateTestSupport.h"
#include "maintenance/MaintenanceTestSupport.h"
#include "support/TTestDatabase.h"

#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The recursive part adds the rows 2 to 3000 to the first one, so c holds 3000 rows that refer to
// the one parent. That is enough work for the checks on it to report progress.
const QString HealthySetup =
    QStringLiteral("create table p(id integer primary key, name text);"
                   "create table c(id integer primary key, p_id integer references p(id));"
                   "create index c_p on c(p_id);"
                   "create view v as select name from p;"
                   "insert into p values(1, 'a');"
                   "insert into c values(1, 1);"
                   "with recursive n(i) as (select 2 union all select i + 1 from n where i < 3000)"
                   " insert into c select i, 1 from n;");

/// A run with its sinks recorded.
struct TRecordedRun
{
    // Without settings from the caller a fresh fake is made, so nothing learned in one test
    // reaches another. The callbacks hold this object's address, so it must stay where it was
    // built.
    explicit TRecordedRun(TDLSQLiteDatabase &db, std::shared_ptr<IKeyValueSettings> settings = nullptr)
        : Settings(settings ? settings : std::make_shared<TFakeKeyValueSettings>()), Run(db, Settings)
    {
        Run.OnResult = [this](const TCheckMessage &message) { Rows.append(message); };
        // Counts up when a batch begins and down when it ends, so 0 after a run means that the
        // calls came in pairs.
        Run.OnResultBatch = [this](bool begins) { BatchDepth += begins ? 1 : -1; };
        Run.OnStatus = [this](const QString &status) { Statuses.append(status); };
    }

    bool RunToEnd(const TCheckChoice &choice = {})
    {
        Run.Start(choice);
        // qWaitFor turns the event loop, without which the results would not arrive. It gives
        // false if the run is still going after 60 seconds, so callers check the return value.
        return QTest::qWaitFor([this] { return !Run.Running(); }, 60000);
    }

    // Joins check, object and detail with bars, so that one comparison covers a whole row.
    QStringList RowTexts() const
    {
        QStringList texts;
        for (const TCheckMessage &row : Rows)
            texts.append(row.Check + QLatin1Char('|') + row.ObjectName + QLatin1Char('|') + row.Detail);
        return texts;
    }

    // Has to stay above Run: members are built in the order of their declaration, and Run is built
    // from this pointer.
    std::shared_ptr<IKeyValueSettings> Settings;
    TDatabaseCheckRun Run;
    QList<TCheckMessage> Rows;
    QStringList Statuses;
    int BatchDepth = 0;
};

TFakeKeyValueSettings &Fake(const TRecordedRun &run)
{
    // Valid only while the settings are the fake class. A test that passes in another kind must
    // not call this function.
    return static_cast<TFakeKeyValueSettings &>(*run.Settings);
}

} // namespace

class TDatabaseCheckRunTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void AHealthyDatabasePassesEveryCheckAndLearns()
    {
        TTestDatabaseFile file(HealthySetup);
        TRecordedRun recorded(*file.Database);
        QVERIFY(recorded.RunToEnd());
        QVERIFY(!recorded.Run.Borrowed());
        QVERIFY(!recorded.Run.Stopped());
        QVERIFY(recorded.Rows.isEmpty());
        // The whole log is compared: the checks run one after the other in this order, and a
        // healthy database adds no line between start and finish.
        QCOMPARE(recorded.Run.Log().Lines(),
                 (QStringList{"Starting: Integrity", "Finished: Integrity", "Starting: Foreign keys",
                              "Finished: Foreign keys", "Starting: Schema", "Finished: Schema", "Starting: Indexes",
                              "Finished: Indexes"}));
        QVERIFY2(recorded.Run.StatusShown().startsWith(QStringLiteral("No problems found  --  Total time: 0:")),
                 qPrintable(recorded.Run.StatusShown()));
        // The status shown at the end must also have been handed out, or the user would keep
        // seeing an older one.
        QCOMPARE(recorded.Statuses.last(), recorded.Run.StatusShown());
        // A status is handed out only when it changed.
        for (qsizetype i = 1; i < recorded.Statuses.size(); ++i)
            QVERIFY(recorded.Statuses.at(i) != recorded.Statuses.at(i - 1));
        QCOMPARE(recorded.BatchDepth, 0);
        const QStringList keys = Fake(recorded).Keys();
        // Every check that ticked learns; a schema of one view is too quick to tick.
        for (const char *step : {"IntegrityCheck", "ForeignKeyCheck", "IndexCheck"})
            QVERIFY2(keys.contains(QStringLiteral("ProgressEstimate.") + QLatin1String(step)), step);
        // The caller's connection is still fine and was not borrowed.
        QCOMPARE(file.Database->GetStringValue(QStringLiteral("select count(*) from c")), QStringLiteral("3000"));
    }

    void OnlyTheChosenChecksRun()
    {
        TTestDatabaseFile file(HealthySetup);
        TRecordedRun recorded(*file.Database);
        TCheckChoice choice;
        choice.Integrity = false;
        choice.Schema = false;
        QVERIFY(recorded.RunToEnd(choice));
        QCOMPARE(recorded.Run.Log().Lines(), (QStringList{"Starting: Foreign keys", "Finished: Foreign keys",
                                                          "Starting: Indexes", "Finished: Indexes"}));
        // The estimate has one step per chosen check; steps for the two left out would keep the
        // progress from adding up.
        QCOMPARE(recorded.Run.Estimate()->Steps().size(), size_t(2));
    }

    void AnAttachedFileIsCheckedOnAConnectionOfItsOwn()
    {
        TTestDatabaseFile file(HealthySetup);
        // The parent table is missing altogether, so the finding is about the table and carries no
        // row number, although row 7 is there.
        TTestDatabaseFile other(QStringLiteral("create table q(a integer primary key, p_id references gone(id));"
                                               "insert into q values(7, 1);"),
                                QStringLiteral("other.db"));
        file.Database->Attach(other.FileName, QStringLiteral("other db"));
        file.Database->RefreshDatabases();
        // Counts progress calls on the caller's connection. It must stay 0, since the work is done
        // on another connection, and the callback must still be set afterwards.
        int callerProgress = 0;
        file.Database->OnProgress = [&callerProgress](TDLSQLiteDatabase *, bool &) { ++callerProgress; };
        TRecordedRun recorded(*file.Database);
        std::atomic<int> worker{0};
        recorded.Run.SetBeforeConnect([&worker] { ++worker; });
        QVERIFY(recorded.RunToEnd());
        QVERIFY(!recorded.Run.Borrowed());
        QCOMPARE(recorded.Run.Schemas().size(), size_t(2));
        // The alias contains a space, which is why the object's name is expected in brackets.
        QCOMPARE(recorded.Run.Schemas()[1].Alias, QStringLiteral("other db"));
        QCOMPARE(recorded.RowTexts(),
                 (QStringList{"Foreign keys|[other db].[q]|Parent table \"gone\" does not exist"}));
        QCOMPARE(callerProgress, 0);
        QVERIFY(file.Database->OnProgress);
        QVERIFY(recorded.Run.StatusShown().startsWith(QStringLiteral("Problems found: 1  --  Total time: ")));
    }

    void AnInMemoryDatabaseBorrowsTheCallersConnection()
    {
        // With enforcement off, row 3001 can refer to parent 99, which does not exist. It becomes
        // the single finding.
        auto db = OpenMemoryDatabase(QStringLiteral("pragma foreign_keys = off;") + HealthySetup +
                                     QStringLiteral("insert into c values(3001, 99);"));
        int callerProgress = 0;
        db->OnProgress = [&callerProgress](TDLSQLiteDatabase *, bool &) { ++callerProgress; };
        TRecordedRun recorded(*db);
        recorded.Run.Start({});
        // A second connection cannot see a private in-memory database, so the run has to work on
        // the caller's own.
        QVERIFY(recorded.Run.Borrowed());
        // The connection is held once while the run uses it and is free again at the end. A depth
        // left above 0 would mean a hold without its release.
        QCOMPARE(db->HoldDepth(), 1);
        QVERIFY(QTest::qWaitFor([&recorded] { return !recorded.Run.Running(); }, 20000));
        QCOMPARE(db->HoldDepth(), 0);
        QCOMPARE(callerProgress, 0);
        bool goOn = true;
        // Called by hand to show that the caller's own callback is back in place; during the run
        // it was not called, although the work went over this connection.
        db->OnProgress(db.get(), goOn);
        QCOMPARE(callerProgress, 1);
        QCOMPARE(recorded.RowTexts(),
                 (QStringList{"Foreign keys|[main].[c]|Row 3001 references a missing row in \"p\""}));
    }

    void AZeroedTablePageGivesIntegrityRowsAndTheOtherChecksStillRun()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("damaged.db"));
        RawExec(fileName,
                QStringLiteral("create table t(a integer primary key, b text);"
                               "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000)"
                               " insert into t(b) select printf('%0200d', i) from n;"));
        // Just leaf pages of the table are taken. Clearing one of them loses rows but leaves the
        // schema readable, so the database can still be opened and the later checks have something
        // to work on.
        const QList<int> pages = ObjectPagesOfType(fileName, QStringLiteral("t"), QStringLiteral("leaf"));
        QVERIFY(pages.size() > 2);
        // The middle page is cleared, for example index 1 of 3, so intact pages remain on both
        // sides. It is done before the database is opened, so no connection has the old page in
        // its cache.
        QCOMPARE(ZeroPage(fileName, pages.at(pages.size() / 2)), QString());
        auto db = OpenDatabase(fileName);
        TRecordedRun recorded(*db);
        QVERIFY(recorded.RunToEnd());
        QVERIFY(!recorded.Rows.isEmpty());
        QCOMPARE(recorded.Rows.first().Check, QStringLiteral("Integrity"));
        QCOMPARE(recorded.Rows.first().ObjectName, QStringLiteral("main"));
        // The index check comes last, so its finish line shows that the damage did not end the run
        // early.
        QVERIFY(recorded.Run.Log().Lines().contains(QStringLiteral("Finished: Indexes")));
        // How many messages the damage causes is up to SQLite, so the number is taken from the run
        // instead of being written here.
        QVERIFY(recorded.Run.StatusShown().startsWith(
            QStringLiteral("Problems found: %1  --  ").arg(recorded.Run.ProblemCount())));
    }

    void AnAttachedFileGoneAfterTheSnapshotEndsTheRunWithItsMessage()
    {
        TTestDatabaseFile file(HealthySetup);
        TTestDatabaseFile other(QStringLiteral("create table q(a);"), QStringLiteral("other.db"));
        file.Database->Attach(other.FileName, QStringLiteral("other"));
        file.Database->RefreshDatabases();
        TRecordedRun recorded(*file.Database);
        const QString otherFile = other.FileName;
        // The hook runs after the run has noted which files are attached and before it opens them,
        // so the file disappears exactly between the two.
        recorded.Run.SetBeforeConnect([otherFile] { QFile::remove(otherFile); });
        QVERIFY(recorded.RunToEnd());
        QCOMPARE(recorded.Rows.size(), 1);
        // A row without check and object is the run's own failure, not a finding of one of the
        // checks.
        QVERIFY(recorded.Rows.first().Check.isEmpty());
        QVERIFY(recorded.Rows.first().ObjectName.isEmpty());
        QVERIFY(recorded.Rows.first().Detail.contains(QStringLiteral("does not exist")));
        // SQLite may create an empty file when it is told to open one that is missing. The run
        // must not leave such a file behind.
        QVERIFY(!QFile::exists(otherFile));
        // The end step reports the count; the failure stays the last row.
        QVERIFY(recorded.Run.StatusShown().startsWith(QStringLiteral("Problems found: 1")));
    }

    void StopDuringTheIndexCheckCutsItShort()
    {
        // Two indexes over 60000 rows give the index check enough work to be caught in the middle,
        // and the row in r refers to a parent beyond the last one, which gives one real finding.
        TTestDatabaseFile file(QStringLiteral(
            "create table t(a integer primary key, b text, c text);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000)"
            " insert into t(b, c) select printf('%08d', i), printf('%08d', i) from n;"
            "create index t_b on t(b); create index t_c on t(c);"
            "create table r(id integer primary key, p references t(a)); insert into r values(1, 999999);"));
        TRecordedRun recorded(*file.Database);
        // The hook runs on the worker while the test thread reads and sets these values, hence
        // atomics.
        std::atomic<int> calls{0};
        std::atomic<bool> reached{false};
        std::atomic<bool> released{false};
        // The second progress event of the index check comes from inside the first index's query
        // (the newest index, t_c, is listed first).
        recorded.Run.SetCheckerProgressHook([&](const QString &label) {
            // The counter moves only for the index check, because the right side is not evaluated
            // for another label. The hook acts on the second call alone.
            if (label != QStringLiteral("Indexes") || ++calls != 2)
                return;
            reached = true;
            // Holds the worker inside the query until the test lets it go, so Stop meets a check
            // that is certainly under way.
            while (!released.load())
                QThread::msleep(1);
        });
        recorded.Run.Start({});
        QVERIFY(QTest::qWaitFor([&reached] { return reached.load(); }, 30000));
        // Stop comes before the release. The other way round, the worker could finish the check
        // before it was told to stop.
        recorded.Run.Stop();
        released = true;
        QVERIFY(QTest::qWaitFor([&recorded] { return !recorded.Run.Running(); }, 20000));
        QVERIFY(recorded.Run.Stopped());
        const QStringList log = recorded.Run.Log().Lines();
        QCOMPARE(log.last(), QStringLiteral("Stopped by the user"));
        // Exactly one index is reported as not checked, the one whose query was cut short.
        QVERIFY2(log.filter(QStringLiteral("Not checked -- ")).size() == 1, qPrintable(log.join('\n')));
        QVERIFY2(log.filter(QStringLiteral("Not checked -- "))
                     .first()
                     .startsWith(QStringLiteral("[main].[t_c] on [t]: Not checked -- ")),
                 qPrintable(log.join(QLatin1Char(10))));
        // The one real finding stays; the cut-short index is no finding.
        QCOMPARE(recorded.Rows.size(), 1);
        QCOMPARE(recorded.Rows.first().Check, QStringLiteral("Foreign keys"));
        QVERIFY2(
            recorded.Run.StatusShown().startsWith(QStringLiteral("Stopped -- Problems found: 1  --  Total time: ")),
            qPrintable(recorded.Run.StatusShown()));
        // A run that was stopped stores no estimates, as its times would be those of checks that
        // did not finish.
        QVERIFY(Fake(recorded).Keys().isEmpty());
    }

    void DestroyingARunningCheckStopsItAndGivesTheConnectionBack()
    {
        auto db = OpenMemoryDatabase(
            QStringLiteral("create table t(a integer primary key, b text);"
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000)"
                           " insert into t(b) select printf('%08d', i) from n;"
                           "create index t_b on t(b);"));
        int callerProgress = 0;
        db->OnProgress = [&callerProgress](TDLSQLiteDatabase *, bool &) { ++callerProgress; };
        // Held by pointer so that the test can choose the moment of destruction.
        auto run = std::make_unique<TDatabaseCheckRun>(*db, std::make_shared<TFakeKeyValueSettings>());
        std::atomic<int> calls{0};
        std::atomic<bool> reached{false};
        std::atomic<bool> released{false};
        run->SetCheckerProgressHook([&](const QString &label) {
            if (label != QStringLiteral("Indexes") || ++calls != 2)
                return;
            reached = true;
            while (!released.load())
                QThread::msleep(1);
        });
        run->Start({});
        QVERIFY(run->Borrowed());
        QVERIFY(QTest::qWaitFor([&reached] { return reached.load(); }, 30000));
        // The worker is let go before the run is destroyed. A destructor that waits for its worker
        // could not return while the hook still held it.
        released = true;
        run.reset();
        // Read right after the destructor: the connection has to be free by then, not at some
        // later turn of the event loop.
        QCOMPARE(db->HoldDepth(), 0);
        bool goOn = true;
        db->OnProgress(db.get(), goOn);
        // The caller's callback is in place again, and the call by hand is the only one it has
        // received, although the check had borrowed the connection.
        QCOMPARE(callerProgress, 1);
        QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("60000"));
    }

    void ThousandsOfFindingsReachTheGridButTheLogStops()
    {
        // Table p stays empty, so each of the 6000 rows in c is a finding.
        TTestDatabaseFile file(
            QStringLiteral("create table p(id integer primary key);"
                           "create table c(id integer primary key, p_id references p(id));"
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000)"
                           " insert into c(p_id) select i from n;"));
        TRecordedRun recorded(*file.Database);
        TCheckChoice choice;
        choice.Integrity = choice.Schema = choice.Indexes = false;
        QVERIFY(recorded.RunToEnd(choice));
        QCOMPARE(recorded.Rows.size(), 6000);
        QCOMPARE(recorded.Run.ProblemCount(), 6000);
        const QStringList log = recorded.Run.Log().Lines();
        // The start line and 4999 findings fill the 5000 lines, and the closing line makes 5001.
        // The rows and the problem count are not limited and stay at 6000.
        QCOMPARE(log.size(), 5001);
        QCOMPARE(log.at(1), QStringLiteral("Foreign keys [main].[c]: Row 1 references a missing row in \"p\""));
        QCOMPARE(log.last(), QStringLiteral("-- the log stops at 5000 lines; the Result tab has them all --"));
        // The 22 characters end with the two spaces after the number, so a longer number would not
        // pass.
        QCOMPARE(recorded.Run.StatusShown().left(22), QStringLiteral("Problems found: 6000  "));
    }

    void RowTextsOfEachKind_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("check");
        QTest::addColumn<QStringList>("rows");
        const QString parent = QStringLiteral("create table p(id integer primary key);");
        // The table gets its rowid from SQLite, and the first row has number 1.
        QTest::newRow("violation with rowid")
            << parent + QStringLiteral("create table c(p_id references p(id)); insert into c values(5);")
            << int(TCheckKind::ckForeignKeys)
            << QStringList{"Foreign keys|[main].[c]|Row 1 references a missing row in \"p\""};
        // A table without rowid has no number to give, so the text names just the missing parent.
        QTest::newRow("violation without rowid")
            << parent + QStringLiteral("create table c(k primary key, p_id references p(id)) without rowid;"
                                       "insert into c values(1, 5);")
            << int(TCheckKind::ckForeignKeys)
            << QStringList{"Foreign keys|[main].[c]|References a missing row in \"p\""};
        QTest::newRow("parent missing") << QStringLiteral(
                                               "create table c(p_id references gone(id)); insert into c values(5);")
                                        << int(TCheckKind::ckForeignKeys)
                                        << QStringList{"Foreign keys|[main].[c]|Parent table \"gone\" does not exist"};
        // With the legacy setting a rename leaves the text of views and triggers alone. The view v
        // still reads from t, which is now called u, and so it no longer works.
        QTest::newRow("view") << QStringLiteral("create table t(a); create view v as select a from t;"
                                                "pragma legacy_alter_table = on; alter table t rename to u;")
                              << int(TCheckKind::ckSchema) << QStringList{"Schema|[main].[v]|"};
        // The trigger still writes to log, which is now called gone. The row names the table and
        // the event, and the trigger itself appears at the end of the detail.
        QTest::newRow("trigger with event")
            << QStringLiteral("create table t(a); create table log(x);"
                              "create trigger t_ins after insert on t begin insert into log values(new.a); end;"
                              "pragma legacy_alter_table = on; alter table log rename to gone;")
            << int(TCheckKind::ckSchema) << QStringList{"Schema|[main].[t] (INSERT)|"};
    }
    void RowTextsOfEachKind()
    {
        QFETCH(QString, setup);
        QFETCH(int, check);
        QFETCH(QStringList, rows);
        TTestDatabaseFile file(setup);
        TRecordedRun recorded(*file.Database);
        TCheckChoice choice;
        // The check arrives as a number, and exactly one of the four comparisons is true, so no
        // other check can add rows.
        choice.Integrity = check == int(TCheckKind::ckIntegrity);
        choice.ForeignKeys = check == int(TCheckKind::ckForeignKeys);
        choice.Schema = check == int(TCheckKind::ckSchema);
        choice.Indexes = check == int(TCheckKind::ckIndexes);
        QVERIFY(recorded.RunToEnd(choice));
        const QStringList texts = recorded.RowTexts();
        // Compared before the loop, which uses the same index for both lists.
        QCOMPARE(texts.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(texts.at(i).startsWith(rows.at(i)), qPrintable(texts.at(i)));
        if (check == int(TCheckKind::ckSchema) && QString::fromLatin1(QTest::currentDataTag()).startsWith("trigger"))
            QVERIFY2(texts.first().endsWith(QStringLiteral(" -- Triggers: t_ins")), qPrintable(texts.first()));
    }

    void IndexRowsNameTheIndexOnItsTable()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("stale.db"));
        RawExec(fileName, QStringLiteral("create table t(a integer primary key, b text); create index t_b on t(b);"
                                         "insert into t values(1, 'x'), (2, 'y');"));
        // The index is hidden while row 2 changes from 'y' to 'z'. It therefore keeps an entry for
        // 'y' that matches no row and has none for 'z', which makes two findings.
        HideIndexWhile(fileName, QStringLiteral("t_b"), QStringLiteral("update t set b = 'z' where a = 2"));
        auto db = OpenDatabase(fileName);
        TRecordedRun recorded(*db);
        TCheckChoice choice;
        choice.Integrity = choice.ForeignKeys = choice.Schema = false;
        QVERIFY(recorded.RunToEnd(choice));
        QStringList texts = recorded.RowTexts();
        // The test does not depend on which finding comes first: sorted, the text beginning with
        // Index stands before the one beginning with Row.
        texts.sort();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(
            texts.at(0).startsWith(QStringLiteral("Indexes|[main].[t_b] on [t]|Index entry has no matching row: ")),
            qPrintable(texts.at(0)));
        QVERIFY2(texts.at(1).startsWith(QStringLiteral("Indexes|[main].[t_b] on [t]|Row is missing from the index: ")),
                 qPrintable(texts.at(1)));
    }

    void TheDrainHandsBackWhatItHasNoTimeFor()
    {
        auto db = OpenMemoryDatabase();
        TFakeClock clock;
        TRecordedRun recorded(*db);
        recorded.Run.SetClock(clock.Function());
        // Time passes only here, one step for each row handed out, so the point at which the drain
        // runs out of time is the same on each run.
        recorded.Run.OnResult = [&](const TCheckMessage &message) {
            recorded.Rows.append(message);
            clock.Advance(1);
        };
        // The messages are queued without a start, so no worker takes part and Drain is called by
        // the test alone.
        for (int i = 0; i < 1000; ++i)
            recorded.Run.QueueForTest({TCheckMessageKind::cmkResult, QStringLiteral("Integrity"),
                                       QStringLiteral("main"), QString::number(i)});
        // True means that messages are left over. The 64 rows delivered are numbers 0 to 63, and
        // the batch is closed although the queue is not empty.
        QVERIFY(recorded.Run.Drain());
        QCOMPARE(recorded.Rows.size(), 64);
        QCOMPARE(recorded.BatchDepth, 0);
        QCOMPARE(recorded.Run.Log().Lines().last(), QStringLiteral("Integrity main: 63"));
        // This callback leaves the clock alone, so the second call has time for the other 936 rows
        // and returns false.
        recorded.Run.OnResult = [&](const TCheckMessage &message) { recorded.Rows.append(message); };
        QVERIFY(!recorded.Run.Drain());
        QCOMPARE(recorded.Rows.size(), 1000);
        // What the first call handed back must keep its place: no row may be lost, repeated or
        // moved.
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(recorded.Rows.at(i).Detail, QString::number(i));
        // The empty status was shown once at most; an unchanged one is not handed out again.
        const int statuses = int(recorded.Statuses.size());
        QVERIFY(!recorded.Run.Drain());
        QCOMPARE(int(recorded.Statuses.size()), statuses);
    }

    void TheLogStopsAtItsLimit()
    {
        TCheckLog log;
        for (int i = 0; i < 5000; ++i)
            log.Add(QString::number(i));
        // TakeChanged tells whether lines were added since it was last asked and clears the mark,
        // so the second call gives false.
        QVERIFY(log.TakeChanged());
        QVERIFY(!log.TakeChanged());
        // The log is full with 5000 lines. This text is not stored; the closing line takes its
        // place, and the next one is dropped without a trace.
        log.Add(QStringLiteral("one too many"));
        log.Add(QStringLiteral("dropped"));
        QCOMPARE(log.Lines().size(), 5001);
        QCOMPARE(log.Lines().at(4999), QStringLiteral("4999"));
        QCOMPARE(log.Lines().last(), TCheckLog::LimitLine());
        QVERIFY(log.TakeChanged());
        // Once the closing line stands, adding text no longer counts as a change, so a display of
        // the log need not be refreshed for it.
        log.Add(QStringLiteral("dropped too"));
        QVERIFY(!log.TakeChanged());
    }
};

QTEST_GUILESS_MAIN(TDatabaseCheckRunTest)
#include "TDatabaseCheckRunTest.moc"
