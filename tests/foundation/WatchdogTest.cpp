/*
 * Checks when and how the watchdog program is started, using a stub that writes down what it was
 * started with. Each test gets a new temporary folder holding a program folder and the path of the
 * report file, which reaches the stub through an environment variable. Some tests call
 * LaunchWatchdog in the test process; others start a child process that runs RunChild, because the
 * diagnostics level is read from the environment at start-up. The stub runs on its own, so tests
 * poll the report with ReadRecords and compare it with their own values or the child's output.
 */
#include "foundation/Watchdog.h"

#include "foundation/DebugSwitches.h"
#include "foundation/TChildRun.h"
#include "foundation/TTestFiles.h"
#include "foundation/TallowinFolders.h"
#include "support/TTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>

#include <unistd.h>

using namespace Tallowin;
using Tallowin::Test::ReadFile;
using Tallowin::Test::TChildRun;

namespace {

// The stand-in watchdog the test tree builds (tests/foundation/watchdog/TallowinWatchdog).
QString WatchdogStubPath()
{
    return Tallowin::Test::TestBinaryDir() + QStringLiteral("/foundation/watchdog/TallowinWatchdog");
}

// One start of the stub as it reported itself: "key=value" lines up to "end".
using TStubRecord = QHash<QString, QString>;

// A record counts only once its "end" line is read, so a report that is not yet complete does not
// satisfy a test that waits for one record.
QList<TStubRecord> ReadRecords(const QString &reportPath)
{
    QList<TStubRecord> records;
    TStubRecord record;
    for (const QString &line : QString::fromUtf8(ReadFile(reportPath)).split(QLatin1Char('\n'))) {
        if (line == QLatin1String("end")) {
            records.append(record);
            record.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Splitting at the first equals sign keeps later ones in the value: "arg2=/a=b.log" gives
        // the key arg2 and the value /a=b.log. Lines without a key, such as the empty piece after
        // the last line break, are dropped.
        if (equals > 0) {
            record.insert(line.left(equals), line.mid(equals + 1));
        }
    }
    return records;
}

// Child side: starts with the level the environment gives, holds a database file and the
// log open (inheritable, no close-on-exec) and asks for the watchdog twice.
int RunChild(const QString &mode)
{
    InitializeTallowinFolders();
    InitializeDebugSwitches();
    const QString folder = qEnvironmentVariable("TALLOWIN_TEST_WATCHDOG_DIR");
    const int database =
        ::open(QFile::encodeName(QDir(folder).filePath(QStringLiteral("held.db"))).constData(), O_RDWR | O_CREAT, 0644);
    const int log = ::open(QFile::encodeName(GetLogFileName()).constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    // Exit code 5 means the files could not be opened and 2 an unknown mode. The tests insist on
    // 0, so a missing leaked descriptor cannot be due to files that were never open.
    if (database < 0 || log < 0) {
        return 5;
    }
    // Both descriptors stay open across the two calls, as they must for the descriptor test to
    // prove anything. The second call must not start another program.
    if (mode == QLatin1String("start-twice")) {
        StartWatchdog(folder);
        StartWatchdog(folder);
        // The tests look for these exact lines, line break included, to match the stub's arguments
        // with the process that asked for the start.
        std::printf("pid=%lld\nlog=%s\n", QCoreApplication::applicationPid(), GetLogFileName().toUtf8().constData());
        return 0;
    }
    return 2;
}

} // namespace

// Holds the folder and the two paths that init renews for every test, so no report or installed
// program carries over to the next one.
class WatchdogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row. The report file
    // does not exist at that point, which lets the tests treat its mere presence as proof of a
    // start.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FProgramFolder = FDir->filePath(QStringLiteral("program"));
        FReportPath = FDir->filePath(QStringLiteral("report.txt"));
        QVERIFY(QDir().mkpath(FProgramFolder));
        // The variable has to be set before anything is launched: the stub inherits it and exits
        // without a report when it is absent.
        qputenv("TALLOWIN_WATCHDOG_REPORT", FReportPath.toLocal8Bit());
    }
    void cleanup()
    {
        qunsetenv("TALLOWIN_WATCHDOG_REPORT");
        FDir.reset();
    }

    void StartsOnceAtTheDeepLevelWithPidAndLogAsTwoArguments()
    {
        InstallStub();
        // A blank and a quote in the log path: it must still arrive as one argument.
        const QString diagnostics = FDir->filePath(QStringLiteral("diag with \"quote\""));
        // QELT_HEAP_PROBE set to 1 selects the deep level at which the watchdog is started; the
        // test for the lower level passes it empty.
        const TChildRun run = TChildRun::Start(QStringLiteral("start-twice"),
                                               {{QStringLiteral("QELT_HEAP_PROBE"), QStringLiteral("1")},
                                                {QStringLiteral("QELT_DIAG_DIR"), diagnostics},
                                                {QStringLiteral("TALLOWIN_TEST_WATCHDOG_DIR"), FProgramFolder}});
        QCOMPARE(run.ExitCode, 0);
        // The child may have exited before the stub has written anything, so the report is polled
        // for up to 10 seconds instead of being read once.
        QTRY_COMPARE_WITH_TIMEOUT(ReadRecords(FReportPath).size(), 1, 10000);
        // A second start would have reported by now.
        QTest::qWait(500);
        const QList<TStubRecord> records = ReadRecords(FReportPath);
        QCOMPARE(records.size(), 1);
        const TStubRecord &record = records.first();
        // The stub leaves its own program name out of the count. A log path split at its blanks
        // would give more than 2.
        QCOMPARE(record.value(QStringLiteral("argc")), QStringLiteral("2"));
        // The line break closes the number: a reported 12 must not match a child that printed
        // pid=123.
        QVERIFY(run.Output.contains(QStringLiteral("pid=") + record.value(QStringLiteral("arg1")) + QLatin1Char('\n')));
        const QString log = record.value(QStringLiteral("arg2"));
        QVERIFY2(log.startsWith(diagnostics + QLatin1Char('/')), qPrintable(log));
        QVERIFY(run.Output.contains(QStringLiteral("log=") + log + QLatin1Char('\n')));
        QVERIFY(IsLogFileName(log));
    }

    void RunsDetachedWithNullStreamsAndNoInheritedDescriptors()
    {
        InstallStub();
        const TChildRun run = TChildRun::Start(QStringLiteral("start-twice"),
                                               {{QStringLiteral("QELT_HEAP_PROBE"), QStringLiteral("1")},
                                                {QStringLiteral("QELT_DIAG_DIR"), FDir->filePath(QStringLiteral("d"))},
                                                {QStringLiteral("TALLOWIN_TEST_WATCHDOG_DIR"), FProgramFolder}});
        QCOMPARE(run.ExitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(ReadRecords(FReportPath).size(), 1, 10000);
        const TStubRecord record = ReadRecords(FReportPath).first();
        QCOMPARE(record.value(QStringLiteral("session-leader")), QStringLiteral("yes"));
        QCOMPARE(record.value(QStringLiteral("fd0")), QStringLiteral("/dev/null"));
        QCOMPARE(record.value(QStringLiteral("fd1")), QStringLiteral("/dev/null"));
        QCOMPARE(record.value(QStringLiteral("fd2")), QStringLiteral("/dev/null"));
        // The stub leaves out the descriptor it uses to list the folder. Either of the two files
        // the child holds open would show up here as an extra number. Sorting is needed because
        // the listing order is not fixed.
        QStringList descriptors = record.value(QStringLiteral("fds")).split(QLatin1Char(','));
        descriptors.sort();
        QCOMPARE(descriptors, QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    }

    void NeverStartsBelowTheDeepLevel()
    {
        InstallStub();
        const TChildRun run = TChildRun::Start(QStringLiteral("start-twice"),
                                               {{QStringLiteral("QELT_HEAP_PROBE"), QString()},
                                                {QStringLiteral("QELT_DIAG_DIR"), FDir->filePath(QStringLiteral("d"))},
                                                {QStringLiteral("TALLOWIN_TEST_WATCHDOG_DIR"), FProgramFolder}});
        QCOMPARE(run.ExitCode, 0);
        // A start that must not happen cannot be polled for, so the test waits a fixed time and
        // then checks that no report has appeared.
        QTest::qWait(500);
        QVERIFY(!QFileInfo::exists(FReportPath));
    }

    void AMissingOrUnusableProgramStartsNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not executable") << "not executable";
        QTest::newRow("a folder by that name") << "folder";
    }
    // Calls LaunchWatchdog directly, where the failure must show as a false result. The "missing"
    // row prepares nothing, since init leaves the program folder empty.
    void AMissingOrUnusableProgramStartsNothing()
    {
        QFETCH(QString, setup);
        const QString program = QDir(FProgramFolder).filePath(QString::fromLatin1(WatchdogProgramName));
        if (setup == QLatin1String("not executable")) {
            InstallStub();
            // Takes away the execute permission that InstallStub has just granted, leaving a file
            // that is present but cannot be run.
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner));
        } else if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(program));
        }
        QVERIFY(!LaunchWatchdog(FProgramFolder, FDir->filePath(QStringLiteral("run.log"))));
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(FReportPath));
    }

    // No child is involved here, so the first argument must be the pid of the test process itself.
    // The log name need not exist and must arrive exactly as given, blank included.
    void LaunchStartsTheStubDirectly()
    {
        InstallStub();
        QVERIFY(LaunchWatchdog(FProgramFolder, QStringLiteral("a b.log")));
        QTRY_COMPARE_WITH_TIMEOUT(ReadRecords(FReportPath).size(), 1, 10000);
        const TStubRecord record = ReadRecords(FReportPath).first();
        QCOMPARE(record.value(QStringLiteral("arg1")), QString::number(QCoreApplication::applicationPid()));
        QCOMPARE(record.value(QStringLiteral("arg2")), QStringLiteral("a b.log"));
    }

private:
    // Needs the empty program folder that init makes, because QFile::copy refuses to overwrite an
    // existing file. A failed check in here returns only from this helper: the failure is
    // recorded, but the calling test runs on.
    void InstallStub()
    {
        const QString target = QDir(FProgramFolder).filePath(QString::fromLatin1(WatchdogProgramName));
        QVERIFY(QFile::copy(WatchdogStubPath(), target));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Looks for "_p" in the file name only, so a folder with those letters does not count:
    // "/a_p/x.log" fails and "/a/x_p42.log" passes.
    static bool IsLogFileName(const QString &path)
    {
        return QFileInfo(path).fileName().contains(QStringLiteral("_p")) && path.endsWith(QStringLiteral(".log"));
    }

    std::unique_ptr<QTemporaryDir> FDir;
    QString FProgramFolder;
    QString FReportPath;
};

TALLOWIN_TEST_MAIN_WITH_CHILD(WatchdogTest, RunChild)
#include "WatchdogTest.moc"
