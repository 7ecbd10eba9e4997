/*
 * Exercises the crash report from the exception to the saved file and the detail box. Settings and
 * handler are process-wide: a test sets them, ReportException builds a report from them, lets the
 * handler change it and saves it at once if automatic saving is on. Otherwise the report stays in
 * memory until Save or the box's button writes it. Because that state outlives a test, init puts
 * it back before each one, while the log is set up once for the whole run.
 */
#include "platform/crashreport/TCrashReport.h"

#include "foundation/DebugSwitches.h"
#include "foundation/TFileLogger.h"
#include "foundation/TLogging.h"
#include "foundation/TallowinFolders.h"
#include "platform/crashreport/TCrashReportDetailBox.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TTestDatabase.h"
#include "support/views/TFakeViewServices.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <stdexcept>

#include <unistd.h>

using namespace Tallowin;

namespace {

// A file that cannot be opened gives a null string, so a missing report makes the contains checks
// that follow fail instead of needing a check of its own.
QString ReadText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The report of an exception nothing else handled, as the start-up configures the kit.
class TCrashReportTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // This run's log, as the program has it, so that reports can quote its last lines.
        InitializeTallowinFolders();
        InitializeDebugSwitches();
        InitializeFileLogger();
        // Without a log file there would be no last lines to quote, and the test that looks for
        // its logged line in the report could not pass.
        QVERIFY(!GetLogFileName().isEmpty());
    }

    // Qt Test runs this before each test function and each data row. Fresh settings switch off
    // what an earlier test turned on, the null handler removes its handler, and the old report
    // file is deleted because they all share one folder and one name.
    void init()
    {
        QVERIFY(FFolder.isValid());
        TCrashReportSettings settings;
        settings.ReportFile = BugReportFileName(FFolder.filePath(QStringLiteral("run.log")));
        SetCrashReportSettings(settings);
        SetCrashReportHandler(nullptr);
        QFile::remove(settings.ReportFile);
    }

    void ReportFileIsTheLogNameWithBugReportExtension_data()
    {
        QTest::addColumn<QString>("logFile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("log") << "/d/2026-12-17_060529_p17317.log"
                             << "/d/2026-12-17_060529_p17317.bugreport.txt";
        // Only the last extension of the file name is replaced: "run.old.log" keeps ".old", and
        // the dot in the folder "/d.x" is not taken for an extension.
        QTest::newRow("dots in the folder") << "/d.x/run.old.log"
                                            << "/d.x/run.old.bugreport.txt";
        QTest::newRow("no extension") << "/d/run"
                                      << "/d/run.bugreport.txt";
        // An empty log name must stay empty rather than become a bare ".bugreport.txt", as an
        // empty report file is what makes Save fail.
        QTest::newRow("logging off") << ""
                                     << "";
    }
    void ReportFileIsTheLogNameWithBugReportExtension()
    {
        QFETCH(QString, logFile);
        QFETCH(QString, expected);
        QCOMPARE(BugReportFileName(logFile), expected);
    }

    void ReportOfARuntimeErrorHoldsItsClassAndMessage()
    {
        // Changing a copy of the current settings keeps the report file chosen in init; starting
        // from new settings would lose it.
        TCrashReportSettings settings = CrashReportSettings();
        settings.AutoSave = true;
        SetCrashReportSettings(settings);
        TLogging::Log(QStringLiteral("the line before the failure"));

        // The exception is handed over as an object and never thrown, so the stack in the report
        // is that of this call.
        ReportException(std::runtime_error("disk on fire"));

        const QString text = ReadText(settings.ReportFile);
        QVERIFY(settings.ReportFile.endsWith(QLatin1String("run.bugreport.txt")));
        QVERIFY(text.contains(QLatin1String("exception class   : std::runtime_error")));
        QVERIFY(text.contains(QLatin1String("exception message : disk on fire")));
        // The throwing thread's stack and the log's last lines come with it.
        QVERIFY(text.contains(QLatin1String("main thread:\r\n")));
        QVERIFY(text.contains(QLatin1String("the line before the failure")));
    }

    void NothingIsWrittenWithoutAutomaticSavingUntilSave()
    {
        const TCrashReport report = ReportException(std::runtime_error("kept in memory"));
        // The settings still name a report file, so its absence below comes from automatic saving
        // being off and not from a missing path.
        const QString fileName = CrashReportSettings().ReportFile;
        QVERIFY(!QFile::exists(fileName));
        QVERIFY(report.Save());
        QVERIFY(ReadText(fileName).contains(QLatin1String("kept in memory")));
    }

    void SaveWithoutReportFileFails()
    {
        // New settings replace those from init and carry no report file, so Save has nowhere to
        // write and returns false.
        SetCrashReportSettings(TCrashReportSettings());
        QVERIFY(!ReportException(std::runtime_error("nowhere")).Save());
    }

    // The key must be gone by both ways into a report: from a real database exception, and from a
    // class name and message given as text.
    void KeysOfAFailedAttachNeverReachTheReport()
    {
        std::unique_ptr<TDLSQLiteDatabase> db = Test::OpenMemoryDatabase();
        try {
            db->Execute(QStringLiteral("attach 'no/x.db' as a key x'0102'"));
            // QFAIL returns from the test, so an attach that succeeds cannot slip past the checks
            // in the catch block.
            QFAIL("the attach should fail");
        } catch (const ESQLiteException &e) {
            const TCrashReport report = ReportException(e);
            QVERIFY(!report.Text().contains(QLatin1String("0102")));
            QCOMPARE(report.ExceptionClass(), QStringLiteral("Tallowin::ESQLiteException"));
        }
        // A message that quotes the statement is masked as well.
        const TCrashReport quoted =
            TCrashReport::FromText(QStringLiteral("ESQLiteException"),
                                   QStringLiteral("unable to open database: attach 'no/x.db' as a key x'0102'"));
        QVERIFY(!quoted.Text().contains(QLatin1String("0102")));
        // Only the key's value is masked. The rest of the statement stays readable, since it tells
        // a maintainer which database failed to open.
        QVERIFY(quoted.Message().contains(QLatin1String("attach 'no/x.db' as a key")));
    }

    void HeaderNamesTheUserAndComputerUntilAHandlerDropsThem()
    {
        // The password database is asked directly, so that the expected name does not come from
        // the code under test. The entry belongs to the C library and must not be freed.
        const passwd *entry = ::getpwuid(::getuid());
        QVERIFY(entry);
        const TCrashReport plain = ReportException(std::runtime_error("x"));
        QCOMPARE(plain.HeaderValue(QStringLiteral("user name")), QString::fromLocal8Bit(entry->pw_name));
        QVERIFY(!plain.HeaderValue(QStringLiteral("computer name")).isEmpty());
        QVERIFY(plain.Text().contains(QLatin1String("registered owner")));

        // The handler runs before ReportException returns and edits the report in place. "User
        // Name" is written in another case than the header's "user name" on purpose: fields are
        // found regardless of case. Setting a value for "elevated" can be read back in the same
        // way.
        SetCrashReportHandler([](TCrashReport &report) {
            report.DeleteHeaderField(QStringLiteral("User Name"));
            report.DeleteHeaderField(QStringLiteral("registered owner"));
            report.DeleteHeaderField(QStringLiteral("computer name"));
            report.SetHeaderValue(QStringLiteral("elevated"), QStringLiteral("yes"));
        });
        const TCrashReport changed = ReportException(std::runtime_error("x"));
        QVERIFY(!changed.Text().contains(QLatin1String("user name")));
        QVERIFY(!changed.Text().contains(QLatin1String("computer name")));
        QCOMPARE(changed.HeaderValue(QStringLiteral("elevated")), QStringLiteral("yes"));
    }

    void AFailingHandlerStillGivesTheReport()
    {
        // An exception from the handler must not escape or take the place of the one being
        // reported.
        SetCrashReportHandler([](TCrashReport &) { throw std::logic_error("handler broke"); });
        QCOMPARE(ReportException(std::runtime_error("first")).Message(), QStringLiteral("first"));
    }

    void CommandLineIsListedOnlyWhenAsked()
    {
        // A field that is not listed reads as an empty string, which is how the test tells that
        // the command line was left out.
        QVERIFY(ReportException(std::runtime_error("x")).HeaderValue(QStringLiteral("command line")).isEmpty());
        TCrashReportSettings settings = CrashReportSettings();
        settings.IncludeCommandLine = true;
        SetCrashReportSettings(settings);
        QVERIFY(!ReportException(std::runtime_error("x")).HeaderValue(QStringLiteral("command line")).isEmpty());
    }

    void DetailBoxShowsTheReportAndSavesIt()
    {
        const TCrashReport report = ReportException(std::runtime_error("shown to the user"));
        TCrashReportDetailBox box(report);
        box.show();
        QVERIFY(box.ReportText().contains(QLatin1String("shown to the user")));
        // The button is found by its object name, so renaming it in the box breaks this test.
        auto *save = box.findChild<QPushButton *>(QStringLiteral("SaveButton"));
        QVERIFY(save && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        // Automatic saving is off here, so the file can only come from the click. The button is
        // then disabled, as the report has been written.
        QVERIFY(ReadText(CrashReportSettings().ReportFile).contains(QLatin1String("shown to the user")));
        QVERIFY(!save->isEnabled());
    }

    void TheDetailBoxShowsOnlyWhenTheSettingsAskForIt_data()
    {
        // The setting travels through the table as an int and is cast back to the enumeration in
        // the test.
        QTest::addColumn<int>("showSetting");
        QTest::addColumn<bool>("shown");
        QTest::newRow("detail box") << int(TCrashShowSetting::ssDetailBox) << true;
        QTest::newRow("nothing") << int(TCrashShowSetting::ssNothing) << false;
    }
    void TheDetailBoxShowsOnlyWhenTheSettingsAskForIt()
    {
        QFETCH(int, showSetting);
        QFETCH(bool, shown);
        TCrashReportSettings settings = CrashReportSettings();
        settings.ShowSetting = static_cast<TCrashShowSetting>(showSetting);
        SetCrashReportSettings(settings);
        QString seen;
        if (shown) {
            // The hook has to be in place before ShowCrashReport, which does not return while the
            // modal box is open. It closes whatever window appears, even one of another class, so
            // that a wrong window fails the comparison instead of blocking the run.
            Test::OnNextModalWindow([&seen](QWidget *window) {
                if (auto *box = qobject_cast<TCrashReportDetailBox *>(window))
                    seen = box->ReportText();
                window->close();
            });
        }
        // Without the detail box this returns at once: nothing modal waits for the user.
        ShowCrashReport(ReportException(std::runtime_error("unhandled")));
        // With no box the hook is never set and "seen" stays empty, so one comparison serves both
        // rows.
        QCOMPARE(seen.contains(QLatin1String("unhandled")), shown);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

private:
    // One folder for the whole run, removed with the test object; init checks that it could be
    // created.
    QTemporaryDir FFolder;
};

QTEST_MAIN(TCrashReportTest)
#include "TCrashReportTest.moc"
