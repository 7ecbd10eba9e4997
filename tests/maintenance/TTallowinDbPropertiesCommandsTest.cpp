/*
 * Drives the database properties view model through its maintenance commands and checks what each
 * one leaves in the database, the file system and a recording user interface. A test typically
 * builds a fixture on a scratch database, prepares the state, shows the fixture, calls a command,
 * then reads the fixture's recorded messages, runs, windows and errors. The long commands hand
 * their SQL to a runner, which a test can replace with the real one or with a lambda that fakes an
 * outcome. The fake settings object and the cursor log outlive single tests, so init resets both
 * before each test function and data row. Where a grid row for an attached schema is needed, the
 * attach has to come before Show and the selection after it.
 */
#include "foundation/BusyCursor.h"
#include "foundation/TServices.h"
#include "maintenance/DbPropertiesTestSupport.h"
#include "maintenance/EstimateTestSupport.h"
#include "maintenance/TTallowinDbPropertiesViewModel.h"
#include "schema/TMetadataList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Qt Test stores data columns in QVariant, so an enum needs a metatype before addColumn and QFETCH
// can carry it.
Q_DECLARE_METATYPE(Tallowin::TMsgDlgType)
Q_DECLARE_METATYPE(Tallowin::TTaskOutcome)

namespace {

/// Selects the schema's row of the schema grid.
void SelectSchema(TDbPropertiesFixture &fixture, const QString &schema)
{
    // Record numbers start at 1, so row is raised before the comparison: the first item is record
    // 1 and the second is record 2.
    int row = 0;
    for (const DbProperties::TDbItem *item : fixture.Model->DbItems()) {
        ++row;
        if (item->Database() == schema)
            fixture.Model->DbDataSet()->SetRecNo(row);
    }
    // A schema that is not in the grid leaves the old row current, and this comparison reports it.
    // A failing QCOMPARE returns from this helper but not from the calling test.
    QCOMPARE(fixture.Model->DbDataSet()->CurrentItem()->Database(), schema);
}

// Reads through the connection the model works on, so the result includes that connection's
// attached schemas and counts as one of its queries.
QString Value(TDbPropertiesFixture &fixture, const QString &sql)
{
    return fixture.Database->GetStringValue(sql);
}

/// The key/value settings the commands find in the service registry.
std::shared_ptr<TFakeKeyValueSettings> &Settings()
{
    // The static is created on first use and shared from then on. The service factory returns this
    // same object, so what a command writes is what a test reads back.
    static auto settings = std::make_shared<TFakeKeyValueSettings>();
    return settings;
}

// The commands keep the last used folder under this key; the tests seed it and read it back.
const QString FolderKey = QStringLiteral("LastDatabaseFolder");

// Gives an empty array for a file that cannot be opened as well as for an empty one.
QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    // Truncate drops any earlier content, so the file holds exactly these bytes. The QFile
    // destructor flushes and closes it before the caller goes on.
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// The real runner, without its window.
TTaskResult RunForReal(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args)
{
    return RunDatabaseTaskWithoutWindow(database, args);
}

/// A sqlite3 shell that holds a lock on a file until it is destroyed.
class TLockingShell
{
public:
    /// Runs sql (which takes the lock) and waits until the shell reports it done.
    TLockingShell(const QString &fileName, const QString &sql)
    {
        // Merging the channels puts the shell's error text into output, where the qFatal below can
        // show it.
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(QStringLiteral("sqlite3"), {fileName});
        if (!FProcess.waitForStarted())
            qFatal("sqlite3 did not start");
        // The shell handles its input in order, so the marker is printed after the SQL has been
        // processed. The connection stays open afterwards because the input channel does.
        FProcess.write((sql + QStringLiteral("\n.print holding\n")).toUtf8());
        QByteArray output;
        // The marker may arrive split over several reads, so the output is collected and searched
        // as a whole. The 10 seconds apply to each wait, not to the loop in total.
        while (!output.contains("holding") && FProcess.waitForReadyRead(10000))
            output += FProcess.readAll();
        if (!output.contains("holding"))
            qFatal("sqlite3 did not take the lock: %s", output.constData());
    }
    ~TLockingShell()
    {
        // Quitting closes the shell's connection, which rolls back its open transaction and
        // releases the lock. A shell that has not ended after 10 seconds is killed, and the system
        // then drops its locks.
        FProcess.write(".quit\n");
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
    }

private:
    QProcess FProcess;
};

} // namespace

// Qt Test runs initTestCase once and init before each test function and each of its data rows. A
// slot whose name ends in _data supplies the rows for the slot named without that ending.
class TTallowinDbPropertiesCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The registrations are in place before the first fixture is built, so the commands find
        // the fakes when they look up a service.
        InstallDbPropertiesServices();
        RegisterServiceFactory<TFakeKeyValueSettings, IKeyValueSettings>([] { return Settings(); });
        // The hook records cursor changes as words, in order. It captures this, so it is valid as
        // long as the test object lives.
        SetBusyCursorHook(
            [this](bool busy) { CursorLog.append(busy ? QStringLiteral("busy") : QStringLiteral("back")); });
    }
    void init()
    {
        CursorLog.clear();
        // The shared settings are emptied and seeded with a known folder, so a later test can tell
        // a stored folder from an untouched one. Writes is zeroed last so that seeding cannot
        // count towards a test's total.
        Settings()->Lines.clear();
        Settings()->SetValues(FolderKey, QStringLiteral("/initial/folder"));
        Settings()->Writes = 0;
    }

    void AnalyzeAnalyzesOnlyTheSelectedSchema_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::newRow("main") << "main";
        QTest::newRow("attached") << "aux";
    }
    void AnalyzeAnalyzesOnlyTheSelectedSchema()
    {
        QFETCH(QString, schema);
        // Both schemas get an indexed table with a row. An ANALYZE of either one would therefore
        // leave statistics, which makes the absence of sqlite_stat1 in the other schema a
        // meaningful result.
        TDbPropertiesFixture fixture(
            QStringLiteral("create table a(x); create index ia on a(x); insert into a values (1)"));
        const QString other =
            fixture.MakeFile(QStringLiteral("other.db"),
                             QStringLiteral("create table o(z); create index io on o(z); insert into o values (1)"));
        // Attached before Show, so that the grid has a row for aux when SelectSchema looks for it.
        fixture.Database->Execute(QStringLiteral("attach '%1' as aux").arg(other));
        fixture.Show();
        SelectSchema(fixture, schema);
        // Drops what showing and selecting may have logged, leaving the entries of the command
        // alone.
        CursorLog.clear();
        fixture.Model->Analyze(nullptr);

        QVERIFY(fixture.Errors.isEmpty());
        QCOMPARE(fixture.Ui->Messages.size(), 1);
        QCOMPARE(fixture.Ui->Messages[0].Text,
                 "Analyze completed OK.\r\n\r\nQuery plans for " + schema + " now use the statistics in sqlite_stat1.");
        QCOMPARE(fixture.Ui->Messages[0].Type, TMsgDlgType::mtInformation);
        // Each schema has its own sqlite_master and its own sqlite_stat1. With aux selected, the
        // count must be 0 in main and 1 in aux.
        for (const QString &name : {QStringLiteral("main"), QStringLiteral("aux")})
            QCOMPARE(Value(fixture, "select count(*) from " + name + ".sqlite_master where name = 'sqlite_stat1'"),
                     name == schema ? QStringLiteral("1") : QStringLiteral("0"));
        // Checking the first and last entries allows nested or repeated cursor changes in between;
        // the depth of 0 shows that they were balanced.
        QCOMPARE(CursorLog.first(), QStringLiteral("busy"));
        QCOMPARE(CursorLog.last(), QStringLiteral("back"));
        QCOMPARE(BusyCursorDepth(), 0);
    }

    void OptimizeNamesWhatItAnalyzed_data()
    {
        QTest::addColumn<bool>("query");
        QTest::addColumn<QString>("expected");
        // The two rows differ in whether the connection has queried the table. With a query, the
        // message must list the ANALYZE statement that was run; without one, it must say that
        // nothing needed it.
        QTest::newRow("after a query on an indexed column")
            << true << "Optimize completed OK.\r\n\r\nIt analyzed:\r\n  ANALYZE \"main\".\"t\"\r\n";
        QTest::newRow("fresh connection") << false << "Optimize completed OK.\r\n\r\nNothing needed analyzing.";
    }
    void OptimizeNamesWhatItAnalyzed()
    {
        QFETCH(bool, query);
        QFETCH(QString, expected);
        // The recursive select yields x from 1 to 100: the row with 99 still passes x < 100 and
        // produces 100, which produces nothing more. Both columns get the same x, so b is 5 where
        // a is 5.
        TDbPropertiesFixture fixture(QStringLiteral("create table t(a, b); create index ia on t(a);"
                                                    "with recursive r(x) as (select 1 union all select x + 1 from r "
                                                    "where x < 100) insert into t select x, x from r;"));
        fixture.Show();
        // The query has to run on the model's own connection, since SQLite's optimize takes
        // account of what that connection has queried. The search on a uses index ia, which has no
        // statistics yet.
        if (query)
            QCOMPARE(Value(fixture, QStringLiteral("select b from t where a = 5")), QStringLiteral("5"));
        fixture.Model->Optimize(nullptr);
        QVERIFY(fixture.Errors.isEmpty());
        QCOMPARE(fixture.Ui->Messages.size(), 1);
        QCOMPARE(fixture.Ui->Messages[0].Text, expected);
        // The presence of sqlite_stat1 confirms in the database itself what the message claims.
        QCOMPARE(Value(fixture, QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'")),
                 query ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void IncrementalVacuumReturnsEveryFreePage_data()
    {
        QTest::addColumn<QString>("setupSQL");
        QTest::addColumn<QString>("expected");
        QTest::newRow("250 free pages") << "pragma page_size = 4096; pragma auto_vacuum = 2; create table t(b);"
                                           "insert into t values (zeroblob(1023000)); delete from t;"
                                        << "250 free pages were returned to the file system.";
        // Incremental mode with an empty free list: the command still has to succeed and say so.
        QTest::newRow("none") << "pragma auto_vacuum = 2; create table t(b)"
                              << "There were no free pages to reclaim.";
    }
    void IncrementalVacuumReturnsEveryFreePage()
    {
        QFETCH(QString, setupSQL);
        QFETCH(QString, expected);
        TDbPropertiesFixture fixture(setupSQL);
        fixture.Show();
        // The command is offered in both rows, so it depends on the vacuum mode and not on there
        // being free pages.
        QVERIFY(fixture.Model->CanIncrementalVacuum());
        fixture.Model->IncrementalVacuum(nullptr);
        QVERIFY(fixture.Errors.isEmpty());
        QCOMPARE(fixture.Ui->Messages.size(), 1);
        QCOMPARE(fixture.Ui->Messages[0].Text, expected);
        // Asks SQLite for the remaining free pages, so a correct message over a partly finished
        // vacuum would still fail.
        QCOMPARE(Value(fixture, QStringLiteral("pragma freelist_count")), QStringLiteral("0"));
    }

    void CheckpointReportsTheLog_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("reader");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<Tallowin::TMsgDlgType>("type");
        const QString empty = QStringLiteral("^Checkpoint completed OK\\.\\r\\n\\r\\nThe write-ahead log is empty\\.$");
        // The \1 repeats the first number, so both counts must be equal and not zero: "3 pages and
        // 3 of them" matches, "3 pages and 2 of them" does not.
        const QString done = QStringLiteral("^Checkpoint completed OK\\.\\r\\n\\r\\nThe write-ahead log held "
                                            "([1-9]\\d*) pages and (\\1) of them were written back\\.$");
        // The first group is the number of pages written back, which may be 0; the second is the
        // size of the log. The test compares the two groups when a reader is present.
        const QString warning =
            QStringLiteral("^The checkpoint could not finish -- another connection is reading the database\\.\\r\\n"
                           "\\r\\n(\\d+) of the log's ([1-9]\\d*) pages were written back\\. Try again when the "
                           "database is idle\\.$");
        const auto info = TMsgDlgType::mtInformation;
        QTest::newRow("empty log") << true << false << false << "PASSIVE" << empty << info;
        QTest::newRow("written back, passive") << true << true << false << "PASSIVE" << done << info;
        QTest::newRow("written back, restart") << true << true << false << "RESTART" << done << info;
        // TRUNCATE reports the log it emptied as 0 pages.
        QTest::newRow("written back, truncate") << true << true << false << "TRUNCATE" << empty << info;
        QTest::newRow("reader, passive") << true << true << true << "PASSIVE" << warning << TMsgDlgType::mtWarning;
        QTest::newRow("reader, full") << true << true << true << "FULL" << warning << TMsgDlgType::mtWarning;
        QTest::newRow("not in WAL mode") << false << true << false << "RESTART" << empty << info;
    }
    void CheckpointReportsTheLog()
    {
        QFETCH(bool, wal);
        QFETCH(bool, write);
        QFETCH(bool, reader);
        QFETCH(QString, mode);
        QFETCH(QString, pattern);
        QFETCH(Tallowin::TMsgDlgType, type);
        TDbPropertiesFixture fixture(wal ? QStringLiteral("pragma journal_mode = wal; create table t(a)")
                                         : QStringLiteral("create table t(a)"));
        // Without a timeout, a checkpoint blocked by the reader gives up at once; otherwise the
        // FULL row would wait for a reader that does not go away.
        fixture.Database->Execute(QStringLiteral("pragma busy_timeout = 0"));
        fixture.Show();
        QCOMPARE(fixture.Model->CanCheckpoint(), wal);
        TTestSQLiteConnection snapshot(fixture.FileName);
        // BEGIN alone takes no snapshot in SQLite; the select does. It has to come before the
        // insert, so that the new log pages are newer than the reader's snapshot and cannot all be
        // written back while it is open. An empty string from Exec means success.
        if (reader)
            QCOMPARE(snapshot.Exec(QStringLiteral("begin; select count(*) from t")), QString());
        if (write)
            fixture.Database->Execute(QStringLiteral("insert into t values (1); insert into t values (2)"));
        if (mode == QLatin1String("PASSIVE"))
            fixture.Model->CheckpointPassive(nullptr);
        else if (mode == QLatin1String("FULL"))
            fixture.Model->CheckpointFull(nullptr);
        else if (mode == QLatin1String("RESTART"))
            fixture.Model->CheckpointRestart(nullptr);
        else
            fixture.Model->CheckpointTruncate(nullptr);

        QVERIFY2(fixture.Errors.isEmpty(), qPrintable(fixture.Errors.join('\n')));
        QCOMPARE(fixture.Ui->Messages.size(), 1);
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(fixture.Ui->Messages[0].Text);
        QVERIFY2(match.hasMatch(), qPrintable(fixture.Ui->Messages[0].Text));
        // The reader must hold back at least one page, so the count written back is strictly below
        // the log's size.
        if (reader)
            QVERIFY(match.captured(1).toInt() < match.captured(2).toInt());
        QCOMPARE(fixture.Ui->Messages[0].Type, type);
    }

    // Provokes an error by running Analyze on a schema that is gone. The error handler must get it
    // once, with the schema's name, and no completion message may appear.
    void FailingStatementReachesOnlyTheHandler()
    {
        TDbPropertiesFixture fixture;
        const QString other = fixture.MakeFile(QStringLiteral("other.db"), QStringLiteral("create table o(z)"));
        fixture.Database->Execute(QStringLiteral("attach '%1' as aux").arg(other));
        fixture.Show();
        SelectSchema(fixture, QStringLiteral("aux"));
        // Detaching directly on the connection, after the selection, leaves the model with a
        // current row for a schema that SQLite no longer knows.
        fixture.Database->Execute(QStringLiteral("detach aux"));
        // The schema model refreshes under the busy cursor, after the failure.
        QList<int> refreshDepths;
        fixture.Metadata->AfterRefresh = [&refreshDepths](QObject *) { refreshDepths.append(BusyCursorDepth()); };
        CursorLog.clear();
        fixture.Model->Analyze(nullptr);

        QCOMPARE(fixture.Errors.size(), 1);
        QVERIFY2(fixture.Errors[0].contains(QStringLiteral("aux")), qPrintable(fixture.Errors[0]));
        QVERIFY(fixture.Ui->Messages.isEmpty());
        QCOMPARE(refreshDepths.size(), 1);
        // At least 1, not exactly 1, because the refresh may add a busy level of its own.
        QVERIFY(refreshDepths[0] >= 1);
        QCOMPARE(CursorLog.first(), QStringLiteral("busy"));
        QCOMPARE(CursorLog.last(), QStringLiteral("back"));
        QCOMPARE(BusyCursorDepth(), 0);
    }

    // Each row gives the exact arguments the runner must receive. A %1 in a text stands for the
    // chosen target file. The refreshes column is false for the compacted copy, which leaves the
    // source database as it was.
    void LongCommandsHandTheRunnerTheirRow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("vacuum") << "Vacuum"
                                << "Vacuum"
                                << "Rebuilding the database file..."
                                << "Vacuum completed OK"
                                << "Vacuum"
                                << "VACUUM" << true;
        QTest::newRow("vacuum into") << "VacuumInto"
                                     << "Vacuum into"
                                     << "Writing the compacted copy..."
                                     << "The compacted database was written to\r\n%1"
                                     << "VacuumInto"
                                     << "VACUUM INTO '%1'" << false;
        QTest::newRow("reindex") << "Reindex"
                                 << "Reindex All Tables"
                                 << "Rebuilding every index..."
                                 << "Reindex completed OK"
                                 << "Reindex"
                                 << "REINDEX" << true;
    }
    void LongCommandsHandTheRunnerTheirRow()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(QString, status);
        QFETCH(QString, done);
        QFETCH(QString, operation);
        QFETCH(QString, sql);
        QFETCH(bool, refreshes);
        TDbPropertiesFixture fixture;
        fixture.Show();
        const QString target = fixture.Folder.filePath(QStringLiteral("compact.db3"));
        // Set for each row, although of these commands only VacuumInto asks for a file name.
        fixture.Ui->SaveAnswer = target;
        int refreshCount = 0;
        fixture.Metadata->AfterRefresh = [&refreshCount](QObject *) { ++refreshCount; };
        // Calls the command by name through the meta-object system, which returns false if there
        // is no such invokable method, so a renamed command fails here. Model and test share a
        // thread, so the call has finished when it returns.
        QVERIFY(
            QMetaObject::invokeMethod(fixture.Model.get(), command.toLatin1().constData(), Q_ARG(QObject *, nullptr)));

        QVERIFY2(fixture.Errors.isEmpty(), qPrintable(fixture.Errors.join('\n')));
        QCOMPARE(fixture.Ui->Runs.size(), 1);
        const TRecordingMaintenanceUi::TRun &run = fixture.Ui->Runs[0];
        QCOMPARE(run.Database, fixture.Database.get());
        QCOMPARE(run.Args.Caption, caption);
        QCOMPARE(run.Args.Status, status);
        // Calling arg on a text without a placeholder makes Qt print a warning, hence the check
        // for %1 first.
        QCOMPARE(run.Args.Done, done.contains("%1") ? done.arg(target) : done);
        QCOMPARE(run.Args.Operation, operation);
        QCOMPARE(run.Args.SQL, sql.contains("%1") ? sql.arg(target) : sql);
        QCOMPARE(refreshCount, refreshes ? 1 : 0);
        QVERIFY(fixture.Ui->Messages.isEmpty());
        QVERIFY(fixture.Ui->Inputs.isEmpty());
    }

    // An in-memory database has no file to rebuild, yet Vacuum must pass the same statement to the
    // runner, together with this connection and not the fixture's.
    void VacuumOfAnInMemoryDatabaseGoesToTheRunner()
    {
        TDbPropertiesFixture fixture;
        TDLSQLiteDatabaseExt memory(nullptr, &Driver());
        memory.SetFileName(QStringLiteral(":memory:"));
        memory.Open();
        TDLSQLiteMetadata metadata;
        metadata.SetDatabase(&memory);
        fixture.Model->SetMetadata(&metadata);
        Settle();
        fixture.Model->Vacuum(nullptr);
        QCOMPARE(fixture.Ui->Runs.size(), 1);
        QCOMPARE(fixture.Ui->Runs[0].Database, &memory);
        QCOMPARE(fixture.Ui->Runs[0].Args.SQL, QStringLiteral("VACUUM"));
        // The metadata and the database are declared after the fixture and so are destroyed before
        // it. Detaching them here keeps the model from holding a pointer to a destroyed object.
        fixture.Model->SetMetadata(nullptr);
    }

    void WindowCommandsOpenTheirWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("refreshes");
        // The integrity check is the one window command here that is followed by a refresh of the
        // schema model.
        QTest::newRow("integrity check") << "IntegrityCheck"
                                         << "check" << true;
        QTest::newRow("repair") << "Repair"
                                << "repair" << false;
        QTest::newRow("recover") << "Recover"
                                 << "recover" << false;
        QTest::newRow("backup") << "Backup"
                                << "backup" << false;
    }
    void WindowCommandsOpenTheirWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(bool, refreshes);
        TDbPropertiesFixture fixture;
        fixture.Show();
        QStringList events;
        // Both handlers record "?" when the sender is not the model, so a wrong sender shows up in
        // the final comparison of events.
        fixture.Model->SetBeforeRepair(TNotifyEvent(fixture.Model.get(), "before", [&](QObject *sender) {
            events.append(sender == fixture.Model.get() ? QStringLiteral("before") : QStringLiteral("?"));
        }));
        fixture.Model->SetAfterRepair(TNotifyEvent(fixture.Model.get(), "after", [&](QObject *sender) {
            events.append(sender == fixture.Model.get() ? QStringLiteral("after") : QStringLiteral("?"));
        }));
        int refreshCount = 0;
        fixture.Metadata->AfterRefresh = [&refreshCount](QObject *) { ++refreshCount; };
        QVERIFY(
            QMetaObject::invokeMethod(fixture.Model.get(), command.toLatin1().constData(), Q_ARG(QObject *, nullptr)));

        QVERIFY2(fixture.Errors.isEmpty(), qPrintable(fixture.Errors.join('\n')));
        QCOMPARE(fixture.Ui->Windows.size(), 1);
        const TRecordingMaintenanceUi::TWindow &shown = fixture.Ui->Windows[0];
        QCOMPARE(shown.Kind, window);
        QCOMPARE(shown.Database, fixture.Database.get());
        QCOMPARE(refreshCount, refreshes ? 1 : 0);
        // The rebuild windows hand the model's events on; the others have none.
        QCOMPARE(bool(shown.Before), window == "repair" || window == "recover");
        // The recording interface keeps the callbacks, and the test calls them in the order a
        // rebuild would. Had opening the window already fired them, events would hold more than
        // one "before" and one "after" and the comparison would fail.
        if (shown.Before) {
            shown.Before();
            shown.After();
        }
        QCOMPARE(events, shown.Before ? (QStringList{"before", "after"}) : QStringList());
        QVERIFY(fixture.Ui->Messages.isEmpty());
        QVERIFY(fixture.Ui->SaveDialogs.isEmpty());
        QVERIFY(fixture.Ui->Runs.isEmpty());
    }

    // The folder may be stored only if the backup file exists once the window has closed. A name
    // that was typed but not written, or no name at all, must leave the old folder in place.
    void BackupRemembersTheFolderOfAnExistingFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("stored");
        QTest::newRow("written") << "out/backup.db3" << true << true;
        QTest::newRow("not written") << "out/backup.db3" << false << false;
        QTest::newRow("edit empty") << "" << false << false;
    }
    void BackupRemembersTheFolderOfAnExistingFile()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, create);
        QFETCH(bool, stored);
        TDbPropertiesFixture fixture;
        fixture.Show();
        QVERIFY(QDir(fixture.Folder.path()).mkpath(QStringLiteral("out")));
        // An empty name has to stay empty; joined to the folder it would become the folder's own
        // path.
        const QString path = fileName.isEmpty() ? QString() : fixture.Folder.filePath(fileName);
        // The recording window makes no backup, so the file is put there beforehand to look like a
        // finished one.
        if (create)
            WriteFile(path, "copy");
        fixture.Ui->BackupFileName = path;
        fixture.Model->Backup(nullptr);

        QCOMPARE(fixture.Ui->Windows.size(), 1);
        const TDatabaseFileDialogSetup &setup = fixture.Ui->Windows[0].Setup;
        QCOMPARE(setup.Title, QStringLiteral("Enter the filename for the backup database"));
        QCOMPARE(setup.InitialDir, QStringLiteral("/initial/folder"));
        QCOMPARE(Settings()->GetValues(FolderKey),
                 stored ? fixture.Folder.filePath(QStringLiteral("out")) : QStringLiteral("/initial/folder"));
        // The write count tells a folder that was left alone from one that was stored again with
        // the same value.
        QCOMPARE(Settings()->Writes, stored ? 1 : 0);
    }

    void VacuumIntoWritesACompactedCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "copy.db3";
        // An apostrophe has to be doubled inside an SQL string, so it's becomes it''s in the
        // statement while the file keeps its plain name.
        QTest::newRow("apostrophe") << "it's a copy.db3";
    }
    void VacuumIntoWritesACompactedCopy()
    {
        QFETCH(QString, name);
        TDbPropertiesFixture fixture(QStringLiteral("create table t(a); insert into t values (1), (2), (3)"));
        fixture.Show();
        // VACUUM INTO creates a file but no folders, so the target folder has to exist first.
        QVERIFY(QDir(fixture.Folder.path()).mkpath(QStringLiteral("out")));
        const QString target = fixture.Folder.filePath(QStringLiteral("out/") + name);
        fixture.Ui->SaveAnswer = target;
        // The real runner is used because the test goes on to open the copy and read its rows.
        fixture.Ui->Runner = &RunForReal;
        fixture.Model->VacuumInto(nullptr);

        QCOMPARE(fixture.Ui->SaveDialogs.size(), 1);
        const TDatabaseFileDialogSetup &setup = fixture.Ui->SaveDialogs[0];
        QCOMPARE(setup.Title, QStringLiteral("Enter the file name for the compacted database"));
        QCOMPARE(setup.InitialDir, QStringLiteral("/initial/folder"));
        QCOMPARE(setup.Options, TOpenOptions(TOpenOption::ofOverwritePrompt | TOpenOption::ofPathMustExist));
        QCOMPARE(fixture.Ui->Runs.size(), 1);
        // The expected statement is built from the target by doubling its quotes; for the plain
        // name the replacement changes nothing, provided the folder path has no quote either.
        QCOMPARE(fixture.Ui->Runs[0].Args.SQL, "VACUUM INTO '" + QString(target).replace("'", "''") + "'");
        QCOMPARE(fixture.Ui->Runs[0].Result.Outcome, TTaskOutcome::toDone);
        const auto copy = OpenDatabase(target);
        QCOMPARE(copy->GetStringValue(QStringLiteral("select group_concat(a) from t")), QStringLiteral("1,2,3"));
        QCOMPARE(Settings()->GetValues(FolderKey), fixture.Folder.filePath(QStringLiteral("out")));
        QVERIFY(fixture.Ui->Messages.isEmpty());
        QVERIFY(fixture.Errors.isEmpty());
    }

    void VacuumIntoACancelledDialogDoesNothing()
    {
        TDbPropertiesFixture fixture;
        fixture.Show();
        // SaveAnswer is left at its default, which counts as a cancelled dialog. The command must
        // stop there, before running anything or storing a folder.
        fixture.Model->VacuumInto(nullptr);
        QCOMPARE(fixture.Ui->SaveDialogs.size(), 1);
        QVERIFY(fixture.Ui->Runs.isEmpty());
        QVERIFY(fixture.Ui->Messages.isEmpty());
        QCOMPARE(Settings()->Writes, 0);
        QCOMPARE(Settings()->GetValues(FolderKey), QStringLiteral("/initial/folder"));
    }

    // SQLite refuses VACUUM INTO when the target exists and is not empty, so the command has to
    // clear the old file away first. That must work for a database as well as for a file that is
    // not one.
    void VacuumIntoReplacesAnExistingFileWithItsJournals_data()
    {
        QTest::addColumn<bool>("database");
        QTest::newRow("a database") << true;
        QTest::newRow("no database") << false;
    }
    void VacuumIntoReplacesAnExistingFileWithItsJournals()
    {
        QFETCH(bool, database);
        TDbPropertiesFixture fixture(QStringLiteral("create table t(a); insert into t values (7)"));
        fixture.Show();
        const QString target = fixture.Folder.filePath(QStringLiteral("old.db3"));
        if (database)
            fixture.MakeFile(QStringLiteral("old.db3"), QStringLiteral("create table old(x)"));
        else
            WriteFile(target, QByteArray(8192, 'n'));
        // SQLite ties these files to a database by name alone. Left behind, they would be taken as
        // belonging to the new copy, so they have to go with the old file.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            WriteFile(target + QLatin1String(suffix), QByteArray(512, 'x'));
        fixture.Ui->SaveAnswer = target;
        fixture.Ui->Runner = &RunForReal;
        fixture.Model->VacuumInto(nullptr);

        QVERIFY(fixture.Ui->Messages.isEmpty());
        QCOMPARE(fixture.Ui->Runs.size(), 1);
        QCOMPARE(fixture.Ui->Runs[0].Result.Outcome, TTaskOutcome::toDone);
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QVERIFY2(!QFileInfo::exists(target + QLatin1String(suffix)), suffix);
        const auto copy = OpenDatabase(target);
        // The joined list of names must be exactly "t"; a surviving old table would make it
        // longer.
        QCOMPARE(copy->GetStringValue(QStringLiteral("select group_concat(name) from sqlite_master")),
                 QStringLiteral("t"));
        QCOMPARE(copy->GetStringValue(QStringLiteral("select a from t")), QStringLiteral("7"));
        QCOMPARE(copy->GetStringValue(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    }

    // The first three values are keywords the test handles itself. Any other value is SQL for a
    // separate sqlite3 process, which then holds the matching lock.
    void VacuumIntoRefusesAFileInUse_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("the database itself") << "itself";
        QTest::newRow("attached to the connection") << "attached";
        QTest::newRow("open in this program") << "open here";
        // The select is needed because a plain BEGIN takes no lock until the first read.
        QTest::newRow("sqlite3 reading") << "BEGIN; SELECT count(*) FROM old;";
        QTest::newRow("sqlite3 writing") << "BEGIN IMMEDIATE; INSERT INTO old VALUES (1);";
        QTest::newRow("sqlite3 exclusive") << "BEGIN EXCLUSIVE;";
    }
    void VacuumIntoRefusesAFileInUse()
    {
        QFETCH(QString, holder);
        TDbPropertiesFixture fixture;
        const QString other = fixture.MakeFile(QStringLiteral("old.db3"), QStringLiteral("create table old(x)"));
        // For "itself" the target is the file of the open database, so the command is asked to
        // overwrite its own source.
        const QString target = holder == "itself" ? fixture.FileName : other;
        // Declared at this level so that the holder is still in place when VacuumInto runs.
        std::unique_ptr<TMetadataList> openDatabases;
        std::unique_ptr<TLockingShell> shell;
        if (holder == "attached") {
            fixture.Database->Execute(QStringLiteral("attach '%1' as aux").arg(other));
        } else if (holder == "open here") {
            openDatabases = std::make_unique<TMetadataList>(&Driver());
            QStringList failures;
            // Another spelling of the same file.
            QVERIFY(openDatabases->OpenDatabase(fixture.Folder.path() + QStringLiteral("/./old.db3"),
                                                QStringLiteral("old"), false, QByteArray(), failures));
        } else if (holder != "itself") {
            shell = std::make_unique<TLockingShell>(other, holder);
        }
        fixture.Show();
        // Taken after the holder is set up, so the later comparison covers just what the command
        // did to the file.
        const QByteArray before = Contents(target);
        fixture.Ui->SaveAnswer = target;
        fixture.Model->VacuumInto(nullptr);

        QCOMPARE(fixture.Ui->Messages.size(), 1);
        QCOMPARE(fixture.Ui->Messages[0].Text, "The existing file could not be replaced:\r\n" + target +
                                                   "\r\n\r\nIt may be open in another application.");
        QCOMPARE(fixture.Ui->Messages[0].Type, TMsgDlgType::mtError);
        // A refusal comes before the run and before the folder is remembered, so both must be
        // untouched.
        QVERIFY(fixture.Ui->Runs.isEmpty());
        QCOMPARE(Contents(target), before);
        QCOMPARE(Settings()->Writes, 0);
        QVERIFY(fixture.Errors.isEmpty());
        // The holders let go while the fixture and its scratch folder still exist.
        shell.reset();
        if (openDatabases)
            openDatabases->CloseAllDatabases();
    }

    void VacuumIntoDeletesACopyThatDidNotFinish_data()
    {
        QTest::addColumn<Tallowin::TTaskOutcome>("outcome");
        QTest::addColumn<bool>("kept");
        QTest::newRow("done") << TTaskOutcome::toDone << true;
        QTest::newRow("stopped") << TTaskOutcome::toStopped << false;
        QTest::newRow("failed") << TTaskOutcome::toFailed << false;
    }
    void VacuumIntoDeletesACopyThatDidNotFinish()
    {
        QFETCH(Tallowin::TTaskOutcome, outcome);
        QFETCH(bool, kept);
        TDbPropertiesFixture fixture;
        fixture.Show();
        QVERIFY(QDir(fixture.Folder.path()).mkpath(QStringLiteral("out")));
        const QString target = fixture.Folder.filePath(QStringLiteral("out/copy.db3"));
        fixture.Ui->SaveAnswer = target;
        // The run leaves part of a copy behind, as an interrupted VACUUM INTO does.
        fixture.Ui->Runner = [&](TDLSQLiteDatabase &, const TDatabaseTaskArgs &) {
            // Written for each outcome, so whether the file exists afterwards depends on the
            // command's clean-up alone.
            WriteFile(target, QByteArray(4096, '\0'));
            TTaskResult result;
            result.Outcome = outcome;
            return result;
        };
        fixture.Model->VacuumInto(nullptr);

        QCOMPARE(fixture.Ui->Runs.size(), 1);
        QCOMPARE(QFileInfo::exists(target), kept);
        // The folder is remembered whatever the outcome, stopped and failed runs included; a
        // refused target, by contrast, stores nothing.
        QCOMPARE(Settings()->GetValues(FolderKey), fixture.Folder.filePath(QStringLiteral("out")));
        QVERIFY(fixture.Ui->Messages.isEmpty());
    }

    // Covers both ways of having no database: a model without metadata, for which Show is simply
    // not called, and metadata to which no database was assigned.
    void NothingRunsWithoutASchemaModelOrConnection_data()
    {
        QTest::addColumn<bool>("model");
        QTest::newRow("no schema model") << false;
        QTest::newRow("schema model without connection") << true;
    }
    void NothingRunsWithoutASchemaModelOrConnection()
    {
        QFETCH(bool, model);
        TDbPropertiesFixture fixture;
        TDLSQLiteMetadata unconnected;
        if (model)
            fixture.Model->SetMetadata(&unconnected);
        Settle();
        // Cleared after Settle, so the check at the end sees cursor changes made by the commands
        // and not by the setup.
        CursorLog.clear();
        TTallowinDbPropertiesViewModel &vm = *fixture.Model;
        // The commands share one signature, so they can be called through member pointers. The
        // list is kept by hand: a new command is covered here once it is added.
        for (void (TTallowinDbPropertiesViewModel::*command)(QObject *) :
             {&TTallowinDbPropertiesViewModel::Analyze, &TTallowinDbPropertiesViewModel::Optimize,
              &TTallowinDbPropertiesViewModel::IncrementalVacuum, &TTallowinDbPropertiesViewModel::CheckpointPassive,
              &TTallowinDbPropertiesViewModel::CheckpointFull, &TTallowinDbPropertiesViewModel::CheckpointRestart,
              &TTallowinDbPropertiesViewModel::CheckpointTruncate, &TTallowinDbPropertiesViewModel::IntegrityCheck,
              &TTallowinDbPropertiesViewModel::Vacuum, &TTallowinDbPropertiesViewModel::VacuumInto,
              &TTallowinDbPropertiesViewModel::Reindex, &TTallowinDbPropertiesViewModel::Repair,
              &TTallowinDbPropertiesViewModel::Recover, &TTallowinDbPropertiesViewModel::Backup})
            (vm.*command)(nullptr);
        QVERIFY(fixture.Ui->Untouched());
        QVERIFY(fixture.Errors.isEmpty());
        QCOMPARE(Settings()->Writes, 0);
        // Not even a brief busy cursor is allowed, so a command has to test for a connection
        // before it does anything else.
        QVERIFY(CursorLog.isEmpty());
        // The unconnected metadata is destroyed before the fixture, so the model has to let go of
        // it first.
        fixture.Model->SetMetadata(nullptr);
    }

private:
    // Filled by the hook set in initTestCase with "busy" or "back" for each cursor change, oldest
    // first.
    QStringList CursorLog;
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TTallowinDbPropertiesCommandsTest)
#include "TTallowinDbPropertiesCommandsTest.moc"
