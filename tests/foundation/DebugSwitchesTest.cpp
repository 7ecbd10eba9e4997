/*
 * Tests how the diagnostic level is read from debug.ini, saved, raised by environment variables
 * and finally applied at start-up. Most tests call the functions directly in this process, with
 * XDG_DATA_HOME pointing into a temporary folder so that the user's own settings stay out of play.
 * The start-up test needs a fresh process: RunChild does the initialization there and prints its
 * decisions as key=value lines, which ParseOutput turns back into a table for the parent. The
 * parent works out the expected folders from its own environment, so both processes must see the
 * same XDG_DATA_HOME.
 */
#include "foundation/DebugSwitches.h"

#include "foundation/CrashGuard.h"
#include "foundation/TChildRun.h"
#include "foundation/TScopedVariable.h"
#include "foundation/TTestFiles.h"
#include "foundation/TallowinFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using namespace Tallowin;
using Tallowin::Test::TChildRun;
using Tallowin::Test::TScopedVariable;
using Tallowin::Test::WriteFile;

namespace {

// Asks a separate printenv process for the variable, which shows that a value set here also
// reaches programs started later. A variable that is unset and one that is empty both give an
// empty string.
QString InheritedValue(const char *name)
{
    QProcess printenv;
    printenv.start(QStringLiteral("/usr/bin/printenv"), {QString::fromLatin1(name)});
    printenv.waitForFinished();
    return QString::fromLocal8Bit(printenv.readAllStandardOutput()).trimmed();
}

// Child side: the start-up of the folders and the debug switches, then what they decided.
int RunChild(const QString &mode)
{
    if (mode != QLatin1String("startup")) {
        return 2;
    }
    // The folders come first, since the switches read debug.ini below the user data folder and
    // place the log in the diagnostics folder.
    InitializeTallowinFolders();
    InitializeDebugSwitches();
    // The keys must match those the start-up test looks up. The temporaries behind constData() and
    // qPrintable() live until the end of this statement, so the pointers remain valid while printf
    // runs, and an unset variable prints as an empty string.
    std::printf("level=%d\nheap=%s\nqueue=%s\nchild heap=%s\nchild queue=%s\ncrash guard=%d\nlog=%s\npid=%d\n",
                static_cast<int>(GetDiagnosticLevel()), qgetenv("QELT_HEAP_PROBE").constData(),
                qgetenv("QELT_QUEUE_GUARD").constData(), qPrintable(InheritedValue("QELT_HEAP_PROBE")),
                qPrintable(InheritedValue("QELT_QUEUE_GUARD")), IsCrashGuardArmed() ? 1 : 0,
                qPrintable(GetLogFileName()), static_cast<int>(::getpid()));
    return 0;
}

QHash<QString, QString> ParseOutput(const QString &output)
{
    QHash<QString, QString> values;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Splits at the first equals sign, so a value may contain more of them: "child heap=1"
        // gives the key "child heap" and the value "1".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

} // namespace

class DebugSwitchesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The temporary folder must exist before XDG_DATA_HOME is pointed into it. Qt Test runs
        // this before each data row, so no debug.ini is carried over from one row to the next.
        FHome = std::make_unique<QTemporaryDir>();
        QVERIFY(FHome->isValid());
        FDataHome = std::make_unique<TScopedVariable>("XDG_DATA_HOME", FHome->filePath(QStringLiteral("data")));
        // A null string is also what the "unset" row further down passes; tests that don't set
        // this variable themselves thus get the default diagnostics folder.
        FDiagDir = std::make_unique<TScopedVariable>("QELT_DIAG_DIR", QString());
    }

    void cleanup()
    {
        // Taken down in the reverse order of init, so the variable pointing into the temporary
        // folder goes before the folder is deleted.
        FDiagDir.reset();
        FDataHome.reset();
        FHome.reset();
    }

    void ReadsLevelFromDebugIni_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("expected");

        // Empty contents mean that no file is written at all, and the level then defaults to 1.
        QTest::newRow("no file") << QByteArray() << 1;
        QTest::newRow("off") << QByteArray("[Debug]\r\nLevel=0\r\n") << 0;
        QTest::newRow("logging") << QByteArray("[Debug]\r\nLevel=1\r\n") << 1;
        QTest::newRow("deep") << QByteArray("[Debug]\r\nLevel=2\r\n") << 2;
        // A number out of range is not moved to the nearest limit: 5 gives 1 rather than 2, and -1
        // gives 1 rather than 0.
        QTest::newRow("too high") << QByteArray("[Debug]\r\nLevel=5\r\n") << 1;
        QTest::newRow("negative") << QByteArray("[Debug]\r\nLevel=-1\r\n") << 1;
        QTest::newRow("not a number") << QByteArray("[Debug]\r\nLevel=deep\r\n") << 1;
        QTest::newRow("empty value") << QByteArray("[Debug]\r\nLevel=\r\n") << 1;
        QTest::newRow("other section") << QByteArray("[Settings]\r\nLevel=0\r\n") << 1;
        // This row and the next end their lines with a bare line feed, so the reader must accept
        // that as well as CR LF.
        QTest::newRow("names ignore case, blanks trimmed") << QByteArray("[debug]\n  level = 2 \n") << 2;
        QTest::newRow("comment line") << QByteArray("[Debug]\n;Level=0\nLevel=2\n") << 2;
    }

    void ReadsLevelFromDebugIni()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, expected);
        if (!contents.isEmpty()) {
            WriteFile(GetDebugIniFileName(), contents);
        }
        QCOMPARE(static_cast<int>(ReadDiagnosticLevel()), expected);
        // Both functions must agree on the same file, including the fallback to 1 for unusable
        // values.
        QCOMPARE(static_cast<int>(GetSavedDiagnosticLevel()), expected);
    }

    void DebugIniLivesInSettingsFolder()
    {
        // The plain concatenation also requires GetUserDataFolder to end with a slash.
        QCOMPARE(GetDebugIniFileName(), GetUserDataFolder() + QStringLiteral("Settings/debug.ini"));
    }

    void SavedLevelIsWhatTheNextStartReads_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("otherKey");

        QTest::newRow("new file, off") << QByteArray() << 0 << QString();
        QTest::newRow("new file, deep") << QByteArray() << 2 << QString();
        // Level goes from 2 to 1, while the key Keep in the same section and the section Other
        // must survive the rewrite.
        QTest::newRow("replaces value, keeps other keys")
            << QByteArray("[Debug]\r\nLevel=2\r\nKeep=yes\r\n[Other]\r\nA=1\r\n") << 1 << QStringLiteral("yes");
        QTest::newRow("adds section") << QByteArray("[Other]\r\nA=1\r\n") << 0 << QString();
    }

    void SavedLevelIsWhatTheNextStartReads()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, level);
        QFETCH(QString, otherKey);
        if (!before.isEmpty()) {
            WriteFile(GetDebugIniFileName(), before);
        }
        // Saves first and reads back through the normal reader, then looks at the raw text,
        // because other programs or people may depend on its layout.
        QVERIFY(SaveDiagnosticLevel(static_cast<TDiagnosticLevel>(level)));
        QCOMPARE(static_cast<int>(GetSavedDiagnosticLevel()), level);

        QFile file(GetDebugIniFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Level must stand directly below its section header with CR LF endings, also where the
        // file existed before without a Debug section.
        QVERIFY2(text.contains(QStringLiteral("[Debug]\r\nLevel=%1\r\n").arg(level)), qPrintable(text));
        if (!otherKey.isEmpty()) {
            QVERIFY(text.contains(QStringLiteral("Keep=") + otherKey));
            QVERIFY(text.contains(QStringLiteral("[Other]\r\nA=1")));
        }
    }

    void SavingFailsWhenSettingsFolderCannotBeMade()
    {
        // A file stands where the settings folder should be.
        WriteFile(GetUserDataFolder().chopped(1), "not a folder");
        // Cutting the trailing slash gives the file the very name of the user data folder.
        // Settings can't be created beneath a plain file, so the save has to report failure.
        QVERIFY(!SaveDiagnosticLevel(TDiagnosticLevel::dlDeep));
    }

    void LogFileNameHasStartTimeAndProcessId_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<qint64>("processId");
        QTest::addColumn<QString>("expected");

        QTest::newRow("example") << QDateTime(QDate(2024, 1, 31), QTime(9, 45, 1)) << qint64(4711)
                                 << "2024-01-31_094501_p4711.log";
        QTest::newRow("midnight") << QDateTime(QDate(2023, 12, 1), QTime(0, 0, 0)) << qint64(1)
                                  << "2023-12-01_000000_p1.log";
        // Milliseconds are cut off and not rounded: 23:59:59.999 stays 235959 on the same day
        // instead of moving to the next.
        QTest::newRow("afternoon, large id") << QDateTime(QDate(2025, 7, 4), QTime(23, 59, 59, 999)) << qint64(4194304)
                                             << "2025-07-04_235959_p4194304.log";
    }

    void LogFileNameHasStartTimeAndProcessId()
    {
        QFETCH(QDateTime, start);
        QFETCH(qint64, processId);
        QFETCH(QString, expected);
        QCOMPARE(FormatLogFileName(start, processId), expected);
    }

    void DiagnosticsFolderFollowsVariable_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("expectedBelowHome");

        QTest::newRow("unset") << QString() << "data/Tallowin/Professional 6 - 64bit/Diagnostics/";
        QTest::newRow("empty") << ""
                               << "data/Tallowin/Professional 6 - 64bit/Diagnostics/";
        QTest::newRow("without trailing slash") << "diag"
                                                << "diag/";
        QTest::newRow("with trailing slash") << "diag/"
                                             << "diag/";
        QTest::newRow("missing parents") << "a/b/c"
                                         << "a/b/c/";
    }

    void DiagnosticsFolderFollowsVariable()
    {
        QFETCH(QString, variable);
        QFETCH(QString, expectedBelowHome);
        const QString home = FHome->path() + QLatin1Char('/');
        // An empty value is passed on as it is, because joining it to home would name the home
        // folder itself and lose the difference between unset and empty. The local object takes
        // over from the one made in init and ends with this row.
        TScopedVariable diagDir("QELT_DIAG_DIR", variable.isEmpty() ? variable : home + variable);

        const QString folder = GetDiagnosticsFolder();
        QCOMPARE(folder, home + expectedBelowHome);
        // Asking for the folder also creates it, including parents that are missing, as in
        // "a/b/c".
        QVERIFY(QFileInfo(folder).isDir());
    }

    void EnvironmentRaisesButNeverLowersLevel_data()
    {
        QTest::addColumn<int>("fromFile");
        QTest::addColumn<QString>("heapProbe");
        QTest::addColumn<QString>("queueGuard");
        QTest::addColumn<int>("expected");

        // The queue guard variable asks for at least level 1 and the heap probe for level 2; the
        // higher of request and file wins. A file level of 2 with the queue guard set therefore
        // stays 2, and any text that isn't empty counts as set.
        QTest::newRow("no variables") << 0 << QString() << QString() << 0;
        QTest::newRow("queue guard lifts off") << 0 << QString() << "1" << 1;
        QTest::newRow("queue guard keeps deep") << 2 << QString() << "1" << 2;
        QTest::newRow("heap probe lifts off") << 0 << "anything" << QString() << 2;
        QTest::newRow("heap probe lifts logging") << 1 << "1"
                                                  << "1" << 2;
        QTest::newRow("empty variables count as unset") << 0 << ""
                                                        << "" << 0;
    }

    void EnvironmentRaisesButNeverLowersLevel()
    {
        QFETCH(int, fromFile);
        QFETCH(QString, heapProbe);
        QFETCH(QString, queueGuard);
        QFETCH(int, expected);
        TScopedVariable heap("QELT_HEAP_PROBE", heapProbe);
        TScopedVariable queue("QELT_QUEUE_GUARD", queueGuard);
        // The level goes in as an argument, so this tests the environment rule alone, without
        // debug.ini.
        QCOMPARE(static_cast<int>(ApplyEnvironmentToLevel(static_cast<TDiagnosticLevel>(fromFile))), expected);
    }

    void EnvironmentDefaultKeepsPresentValue_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("expected");

        QTest::newRow("missing") << QString() << "1";
        // An empty variable is filled in just like a missing one; only a value with text in it is
        // kept.
        QTest::newRow("empty") << ""
                               << "1";
        QTest::newRow("present") << "65536"
                                 << "65536";
    }

    void EnvironmentDefaultKeepsPresentValue()
    {
        QFETCH(QString, before);
        QFETCH(QString, expected);
        TScopedVariable variable("TALLOWIN_TEST_DEFAULT", before);
        SetEnvironmentDefault("TALLOWIN_TEST_DEFAULT", QStringLiteral("1"));
        QCOMPARE(qEnvironmentVariable("TALLOWIN_TEST_DEFAULT"), expected);
    }

    void StartUpDecidesLevelLogNameAndGuardVariables_data()
    {
        QTest::addColumn<QByteArray>("debugIni");
        QTest::addColumn<QString>("heapProbe");
        QTest::addColumn<QString>("queueGuard");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expectedHeap");
        QTest::addColumn<QString>("expectedQueue");

        // Level 1 fills in the queue guard only, level 2 fills in both variables, and level 0
        // leaves both empty.
        QTest::newRow("no file, no variables") << QByteArray() << QString() << QString() << 1 << ""
                                               << "1";
        QTest::newRow("off") << QByteArray("[Debug]\r\nLevel=0\r\n") << QString() << QString() << 0 << ""
                             << "";
        QTest::newRow("off with queue guard") << QByteArray("[Debug]\r\nLevel=0\r\n") << QString() << "1" << 1 << ""
                                              << "1";
        // The heap probe lifts level 0 to 2 and keeps its own value "x", while the queue guard,
        // which was missing, gets the default "1".
        QTest::newRow("off with heap probe") << QByteArray("[Debug]\r\nLevel=0\r\n") << "x" << QString() << 2 << "x"
                                             << "1";
        QTest::newRow("deep") << QByteArray("[Debug]\r\nLevel=2\r\n") << QString() << QString() << 2 << "1"
                              << "1";
        // Level 2 would set the queue guard to "1", but the value already present must come
        // through unchanged.
        QTest::newRow("deep keeps queue ring")
            << QByteArray("[Debug]\r\nLevel=2\r\n") << QString() << "65536" << 2 << "1"
            << "65536";
        QTest::newRow("bad level") << QByteArray("[Debug]\r\nLevel=5\r\n") << QString() << QString() << 1 << ""
                                   << "1";
    }

    void StartUpDecidesLevelLogNameAndGuardVariables()
    {
        QFETCH(QByteArray, debugIni);
        QFETCH(QString, heapProbe);
        QFETCH(QString, queueGuard);
        QFETCH(int, level);
        QFETCH(QString, expectedHeap);
        QFETCH(QString, expectedQueue);
        if (!debugIni.isEmpty()) {
            WriteFile(GetDebugIniFileName(), debugIni);
        }
        // The two variables are handed over for the child alone. It finds the debug.ini written
        // above because it sees the XDG_DATA_HOME set in init.
        const TChildRun run =
            TChildRun::Start(QStringLiteral("startup"), {{QStringLiteral("QELT_HEAP_PROBE"), heapProbe},
                                                         {QStringLiteral("QELT_QUEUE_GUARD"), queueGuard}});
        QCOMPARE(run.ExitCode, 0);
        const QHash<QString, QString> values = ParseOutput(run.Output);
        QCOMPARE(values.value(QStringLiteral("level")).toInt(), level);
        QCOMPARE(values.value(QStringLiteral("heap")), expectedHeap);
        QCOMPARE(values.value(QStringLiteral("queue")), expectedQueue);
        QCOMPARE(values.value(QStringLiteral("child heap")), expectedHeap);
        // Repeats the check with the values seen by a program the child started, so a value known
        // only inside the child would fail here.
        QCOMPARE(values.value(QStringLiteral("child queue")), expectedQueue);
        // The guard follows the final level, not the one in the file: level 0 lifted to 1 by the
        // queue guard variable arms it.
        QCOMPARE(values.value(QStringLiteral("crash guard")), level == 0 ? QStringLiteral("0") : QStringLiteral("1"));

        // The log is named in the diagnostics folder at every level, but written only above dlOff.
        const QString diagnostics = GetUserDataFolder() + QStringLiteral("Diagnostics/");
        const QString log = values.value(QStringLiteral("log"));
        QVERIFY2(log.startsWith(diagnostics), qPrintable(log));
        // The process id printed by the child is put into the pattern, so the log must carry the
        // id of the process that named it.
        const QRegularExpression name(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d{6}_p%1\\.log$").arg(values.value(QStringLiteral("pid"))));
        QVERIFY2(name.match(log.mid(diagnostics.size())).hasMatch(), qPrintable(log));
        // The folder must exist even at level 0, where no log is written into it.
        QVERIFY(QFileInfo(diagnostics).isDir());
        QCOMPARE(QFileInfo::exists(log), level != 0);
    }

private:
    // Members are destroyed in reverse order, so both variables go before the folder here too,
    // just as in cleanup.
    std::unique_ptr<QTemporaryDir> FHome;
    std::unique_ptr<TScopedVariable> FDataHome;
    std::unique_ptr<TScopedVariable> FDiagDir;
};

TALLOWIN_TEST_MAIN_WITH_CHILD(DebugSwitchesTest, RunChild)
#include "DebugSwitchesTest.moc"
