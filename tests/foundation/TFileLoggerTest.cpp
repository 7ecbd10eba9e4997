/*
 * Tests the log from text to file: flattening a message to one line, adding the time, writing
 * directly or from the logger's own thread, and the program's start-up. Most tests run in this
 * process, several with a clock moved by hand so that time stamps can be compared exactly.
 * Start-up runs once per process, so it is tested in a child: the main at the end sends a child to
 * RunChild, whose printed output and log file the parent then reads. Before a test, init points
 * the log path into a fresh temporary folder, and cleanup undoes this.
 */
#include "foundation/TFileLogger.h"

#include "foundation/DebugSwitches.h"
#include "foundation/DiagnosticsWriter.h"
#include "foundation/TChildRun.h"
#include "foundation/TLogging.h"
#include "foundation/TScopedVariable.h"
#include "foundation/TTestFiles.h"
#include "foundation/TallowinFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <thread>
#include <vector>

using namespace Tallowin;
using Tallowin::Test::ReadFile;
using Tallowin::Test::TChildRun;
using Tallowin::Test::TScopedVariable;

namespace {

// A clock the test moves by hand.
struct TManualClock
{
    // Held by shared pointer, so moving *Now changes what an already running logger reads.
    std::shared_ptr<QDateTime> Now = std::make_shared<QDateTime>(QDate(2024, 1, 31), QTime(9, 45, 1, 7));

    TLogClock Clock() const
    {
        // The returned clock keeps its own reference to the time, so it stays valid after this
        // struct is gone.
        auto now = Now;
        return [now] { return *now; };
    }
};

// Child side: the start-up of the log as the program runs it.
int RunChild(const QString &mode)
{
    if (mode != QLatin1String("startup")) {
        // The parent expects exit code 0, so an unknown mode fails the test there.
        return 2;
    }
    // The order matters: debug.ini lies under the user data folder, and its level decides whether
    // the logger writes.
    InitializeTallowinFolders();
    InitializeDebugSwitches();
    InitializeFileLogger();
    // The scope object is a temporary that lives until the end of this statement, so "Scope enter"
    // and "Scope exit" are both logged before "dpr start". The log path is printed last because
    // the parent takes everything after "log=".
    std::printf("scope=%d\nlog=%s\n", TLogging::BeginProc(QStringLiteral("Scope")) ? 1 : 0,
                qPrintable(GetLogFileName()));
    TLogging::Log(QStringLiteral("dpr start"));
    FinalizeFileLogger();
    return 0;
}

} // namespace

class TFileLoggerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        FFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(FFolder->isValid());
        // The logs folder itself is not made here: the direct mode test relies on its absence to
        // show that the logger creates it.
        FLogPath = FFolder->filePath(QStringLiteral("logs/run.log"));
        SetDiagnosticsLogPath(FLogPath);
    }

    void cleanup()
    {
        // Resets the path before the folder goes, so that nothing is left pointing into a deleted
        // directory.
        SetDiagnosticsLogPath(QString());
        FFolder.reset();
    }

    // A run of CR and LF characters becomes one " | ", and blanks after it are dropped. Breaks at
    // either end vanish, as do leading blanks, and a tab counts as one blank.
    void FlattensLineBreaksAndBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("line break and indent") << "a\r\n  b"
                                               << "a | b";
        QTest::newRow("leading blanks vanish") << "  ab"
                                               << "ab";
        QTest::newRow("tab becomes one blank") << "a\tb"
                                               << "a b";
        QTest::newRow("blank runs stay") << "a  b"
                                         << "a  b";
        QTest::newRow("tab and blank stay two") << "a\t b"
                                                << "a  b";
        QTest::newRow("trailing line breaks vanish") << "a\r\n\r\n"
                                                     << "a";
        QTest::newRow("leading line breaks vanish") << "\n\na"
                                                    << "a";
        QTest::newRow("run of breaks is one separator") << "a\r\r\n\nb"
                                                        << "a | b";
        // The kept blank is followed by the separator's own, which makes two before the bar.
        QTest::newRow("blank before break kept") << "a \nb"
                                                 << "a  | b";
        QTest::newRow("blank after break dropped") << "a\n \tb"
                                                   << "a | b";
        QTest::newRow("several lines") << "x\ny\nz"
                                       << "x | y | z";
        QTest::newRow("only blanks and breaks") << " \r\n\t "
                                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void FlattensLineBreaksAndBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString flat = FlattenLogText(text);
        QCOMPARE(flat, expected);
        // The worst case is a single break character turning into the three of " | ". For example,
        // the 5 characters of "x\ny\nz" become 9, within the bound of 15.
        QVERIFY(flat.size() <= 3 * text.size());
    }

    void FormatsLineWithTimeMessageAndParameters_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("expected");

        // 23 characters of time and two blanks; the start-up test cuts these 25 off again.
        const QString time = QStringLiteral("2024-01-31 09:45:01.007  ");
        QTest::newRow("message and parameters") << "Open"
                                                << "file=a.db" << time + "Open file=a.db";
        QTest::newRow("no trailing blank without parameters") << "Open"
                                                              << "" << time + "Open";
        QTest::newRow("both flattened") << "line 1\nline 2"
                                        << "p\r\nq" << time + "line 1 | line 2 p | q";
        // Only the end of the finished line is trimmed. The message's two trailing blanks stay
        // and, with the separating one, give three before "p".
        QTest::newRow("trailing blanks and controls cut") << "m  "
                                                          << "p \x01\t" << time + "m   p";
        // With no text to follow, even the two blanks after the time are cut.
        QTest::newRow("nothing but the time") << ""
                                              << "" << QStringLiteral("2024-01-31 09:45:01.007");
    }

    void FormatsLineWithTimeMessageAndParameters()
    {
        QFETCH(QString, msg);
        QFETCH(QString, params);
        QFETCH(QString, expected);
        QCOMPARE(FormatLogLine(QDateTime(QDate(2024, 1, 31), QTime(9, 45, 1, 7)), msg, params), expected);
    }

    // The file is read while the logger still exists, so neither its destructor nor a later flush
    // can be what wrote the lines.
    void DirectModeWritesEachLineBeforeLogReturns()
    {
        TManualClock clock;
        TFileLogger logger(clock.Clock());
        logger.SetFolder(FFolder->filePath(QStringLiteral("logs/")));
        logger.Log(QStringLiteral("Größe"), QStringLiteral("x"));
        // The missing folder was made and the line is on disk now, UTF-8 without byte-order mark.
        QCOMPARE(ReadFile(FLogPath), QStringLiteral("2024-01-31 09:45:01.007  Größe x\r\n").toUtf8());
        *clock.Now = clock.Now->addMSecs(1);
        logger.Log(QStringLiteral("second"), QString());
        QCOMPARE(ReadFile(FLogPath), QStringLiteral("2024-01-31 09:45:01.007  Größe x\r\n"
                                                    "2024-01-31 09:45:01.008  second\r\n")
                                         .toUtf8());
    }

    void DisabledLoggerWritesNothing()
    {
        TFileLogger logger;
        logger.SetFolder(FFolder->filePath(QStringLiteral("logs/")));
        logger.SetEnabled(false);
        logger.Log(QStringLiteral("lost"), QString());
        // Not even an empty file may appear.
        QVERIFY(!QFileInfo::exists(FLogPath));
    }

    void CachedModeWritesPendingLinesOnItsThread()
    {
        // Unlike the direct mode tests, this one sets no folder on the logger and makes the
        // directory itself.
        QVERIFY(QDir().mkpath(FFolder->filePath(QStringLiteral("logs"))));
        {
            TManualClock clock;
            TFileLogger logger(clock.Clock());
            logger.SetCached(true);
            logger.Log(QStringLiteral("first"), QString());
            // Log() only queues the line in this mode, so the file is polled for up to 5 seconds
            // until the thread has written it.
            QTRY_COMPARE_WITH_TIMEOUT(ReadFile(FLogPath), QByteArray("2024-01-31 09:45:01.007  first\r\n"), 5000);
            // Logged just before the logger is destroyed, so it may still be queued then. The
            // clock has not moved, hence the same time on both lines.
            logger.Log(QStringLiteral("last"), QString());
        }
        // Lines queued before the logger went are written by its thread's last pass.
        QCOMPARE(ReadFile(FLogPath), QByteArray("2024-01-31 09:45:01.007  first\r\n2024-01-31 09:45:01.007  last\r\n"));
    }

    void LinesFromManyThreadsNeverInterleave()
    {
        TFileLogger logger;
        logger.SetFolder(FFolder->filePath(QStringLiteral("logs/")));
        constexpr int threadCount = 4;
        constexpr int linesPerThread = 200;
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < linesPerThread; ++i) {
                    // The long tail of x makes a torn or mixed line easy to see, since the pattern
                    // below wants exactly 100 of them at the end.
                    logger.Log(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(100, QLatin1Char('x')),
                               QString());
                }
            });
        }
        // Joined before the file is read, so that the lines are complete and no thread still uses
        // the logger when it goes.
        for (std::thread &thread : threads) {
            thread.join();
        }
        const QStringList lines = QString::fromUtf8(ReadFile(FLogPath)).split(QStringLiteral("\r\n"));
        // 4 threads with 200 lines make 800 lines. The last one ends in a line break too, so the
        // split yields an empty 801st part, which the loop below leaves out.
        QCOMPARE(lines.size(), threadCount * linesPerThread + 1);
        const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  thread \\d "
                                                      "line \\d+ x{100}$"));
        for (int i = 0; i < lines.size() - 1; ++i) {
            QVERIFY2(shape.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
        }
    }

    void ReportsSlowStartupOnly_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("expected");

        QTest::newRow("15 s") << qint64(15000) << "Slow startup detected: 00:00:15.000";
        QTest::newRow("15.25 s") << qint64(15250) << "Slow startup detected: 00:00:15.250";
        // 3725001 ms is 3600000 + 120000 + 5000 + 1, that is 1 h, 2 min, 5 s and 1 ms.
        QTest::newRow("one hour and more") << qint64(3725001) << "Slow startup detected: 01:02:05.001";
        QTest::newRow("10 s") << qint64(10000) << "";
        // The limit passed below is 14 s, and only a longer start is reported.
        QTest::newRow("exactly the limit") << qint64(14000) << "";
    }

    void ReportsSlowStartupOnly()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, expected);
        TManualClock clock;
        // Made while the clock still shows the start time; moving the clock afterwards makes
        // elapsedMs the time the check sees.
        TFileLogger logger(clock.Clock());
        logger.SetFolder(FFolder->filePath(QStringLiteral("logs/")));
        *clock.Now = clock.Now->addMSecs(elapsedMs);
        logger.CheckStartupTime(std::chrono::seconds(14));
        const QString log = QString::fromUtf8(ReadFile(FLogPath));
        if (expected.isEmpty()) {
            QVERIFY(log.isEmpty());
        } else {
            // The line carries the time of the check, not that of the start.
            QCOMPARE(log, clock.Now->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("  ") +
                              expected + QStringLiteral("\r\n"));
        }
    }

    void StartUpLogsProgramStartedUnlessOff_data()
    {
        QTest::addColumn<QByteArray>("debugIni");
        QTest::addColumn<bool>("logging");

        QTest::newRow("default level") << QByteArray() << true;
        QTest::newRow("off") << QByteArray("[Debug]\r\nLevel=0\r\n") << false;
    }

    void StartUpLogsProgramStartedUnlessOff()
    {
        QFETCH(QByteArray, debugIni);
        QFETCH(bool, logging);
        const QString dataHome = FFolder->filePath(QStringLiteral("data"));
        // Set in this process, so GetUserDataFolder() below leads into the temporary folder, and
        // inherited by the child, which then finds the same debug.ini.
        const TScopedVariable dataHomeVariable("XDG_DATA_HOME", dataHome);
        if (!debugIni.isEmpty()) {
            const QString ini = GetUserDataFolder() + QStringLiteral("Settings/debug.ini");
            QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(debugIni);
        }
        // The null strings remove these variables from the child's environment, so values set for
        // the test runner cannot change its start-up.
        const TChildRun run =
            TChildRun::Start(QStringLiteral("startup"), {{QStringLiteral("QELT_DIAG_DIR"), QString()},
                                                         {QStringLiteral("QELT_QUEUE_GUARD"), QString()},
                                                         {QStringLiteral("QELT_HEAP_PROBE"), QString()}});
        QCOMPARE(run.ExitCode, 0);
        const QString log = run.Output.section(QStringLiteral("log="), 1).trimmed();
        QVERIFY(!log.isEmpty());
        QCOMPARE(run.Output.contains(QStringLiteral("scope=1")), logging);
        if (!logging) {
            // With level 0 the child still prints the log's path but must not create the file.
            QVERIFY(!QFileInfo::exists(log));
            return;
        }
        QStringList messages;
        for (const QString &line : QString::fromUtf8(ReadFile(log)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // Drops the time and its two blanks, 25 characters, because the child runs on the real
            // clock.
            messages.append(line.mid(25));
        }
        // The crash guard's line comes first; "Program started" is the logger's first line.
        QCOMPARE(messages, (QStringList{QStringLiteral("crash guard armed: stack guarantee 65536 bytes"),
                                        QStringLiteral("Program started"), QStringLiteral("Scope enter 0000000000"),
                                        QStringLiteral("Scope exit  0000000000"), QStringLiteral("dpr start"),
                                        QStringLiteral("Program stopped")}));
    }

private:
    // Recreated by init for each test or data row; resetting it deletes the directory with its
    // files.
    std::unique_ptr<QTemporaryDir> FFolder;
    QString FLogPath;
};

// With a plain test main the child would ignore its mode and run this test class again, starting
// children of its own.
TALLOWIN_TEST_MAIN_WITH_CHILD(TFileLoggerTest, RunChild)
#include "TFileLoggerTest.moc"
