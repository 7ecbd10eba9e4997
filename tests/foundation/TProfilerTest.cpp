/*
 * Checks the profiler against a clock that the tests move by hand, and once more with real time in
 * a child process. A scope opened with TLogging::Profile is measured until its handle is released,
 * so braces in the tests mark the measured region and additions to FNow give its duration. The
 * profiler, the switches, the locale and the folders are process-wide, so init installs what a
 * test needs and cleanup puts it back. The report is examined as raw bytes, as parsed CSV and
 * through an import into sqlite3.
 */
#include "foundation/TProfiler.h"

#include "foundation/DebugSwitches.h"
#include "foundation/ECustomException.h"
#include "foundation/TAppFolders.h"
#include "foundation/TChildRun.h"
#include "foundation/TFileLogger.h"
#include "foundation/TLogging.h"
#include "foundation/TTestFiles.h"
#include "foundation/TallowinFolders.h"

#include <QDirIterator>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace Tallowin;
using Tallowin::Test::ReadFile;
using Tallowin::Test::TChildRun;
using Tallowin::Test::WriteFile;

namespace {

// The clock counts nanoseconds; the report shows the same span as 1000.00 microseconds.
constexpr qint64 Millisecond = 1000000;

// Remembers every message the facade hands out.
class TCapturingLogger : public ILogger
{
public:
    void Log(const QString &msg, const QString &params) override
    {
        std::lock_guard<std::mutex> guard(FLock);
        FLines.append(msg + QStringLiteral(" | ") + params);
    }
    void CheckStartupTime(std::chrono::milliseconds) override {}

    QStringList Lines() const
    {
        // The copy is made under the lock, so callers can go through the result without holding
        // it.
        std::lock_guard<std::mutex> guard(FLock);
        return FLines;
    }

private:
    // Mutable because the const method Lines has to lock it.
    mutable std::mutex FLock;
    QStringList FLines;
};

// Both data folders in one temporary folder.
class TFixedFolders : public IAppFolders
{
public:
    explicit TFixedFolders(const QString &folder) : FFolder(folder) {}
    QString GetCommonDataPath() const override { return FFolder; }
    QString GetUserDataPath() const override { return FFolder; }

private:
    QString FFolder;
};

// The records of a CSV text as a reader following RFC 4180 sees them.
QList<QStringList> ParseCsv(const QString &text)
{
    // Reads the text once, with quoted telling whether commas and line breaks are content or
    // separators. For example "a,""b""" gives the single field a,"b".
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote stands for one quote character. This test has to come before the
            // closing-quote branch, which would otherwise end the field and lose the character.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record.append(field);
            // Just the pair ends a record; a lone carriage return or line feed outside quotes is
            // kept as text.
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Picks up a last record without a line end, as in joined report lines. After a final line end
    // both are empty, so no extra record appears.
    if (!field.isEmpty() || !record.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}

// Returns the first record with this title, or an empty list when there is none, which then fails
// the caller's comparison. Titles include the space that joins name and parameters.
QStringList RowOf(const QList<QStringList> &records, const QString &title)
{
    for (const QStringList &record : records) {
        if (!record.isEmpty() && record.first() == title) {
            return record;
        }
    }
    return {};
}

// The child: the start-up and shut-down steps of main around a few measured scopes.
int RunChild(const QString &mode)
{
    if (mode != QLatin1String("main")) {
        return 2;
    }
    InitializeTallowinFolders();
    InitializeDebugSwitches();
    InitializeFileLogger();
    InitializeProfiler();
    // German writes a decimal comma, which would split unquoted numbers into extra fields if the
    // report followed the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (int i = 0; i < 3; ++i) {
        // The parameters hold quotes, a comma and a line break, so the title has to be quoted
        // correctly to stay one field. It is the same in all three rounds and gives one row.
        const auto outer = TLogging::Profile(QStringLiteral("Open"), QStringLiteral("file \"a, b\"\r\nnext"));
        // The number makes three different titles, hence three rows. Declared after outer, this
        // handle is released first, as the profiler's stack requires.
        const auto inner = TLogging::Profile(QStringLiteral("Read"), QString::number(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    TLogging::Log(QStringLiteral("Program stopping normally"));
    try {
        // Has to be called explicitly, since std::_Exit below runs no destructors and no exit
        // handlers.
        FinalizeProfiler();
    } catch (const ECustomException &) {
        // As main: a report that cannot be saved must not change the exit code.
    }
    // std::_Exit need not flush the standard streams, so pending output is written here.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and for each data row as well.
class TProfilerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        // Starting away from zero makes a raw clock reading differ from an elapsed time.
        FNow = 1000 * Millisecond;
        // The clock reads the member at each call, so adding to FNow is all it takes to let time
        // pass.
        FProfiler = std::make_shared<TProfiler>([this] { return FNow; });
        FProfiler->SetFolder(FDir->path() + QStringLiteral("/"));
        FProfiler->SetFileName(QStringLiteral("report.csv"));
        // Both the switch and an installed profiler are needed:
        // MeasuresNothingOffTheMainThreadOrWhileOff shows that Profile returns null when either is
        // missing.
        SetProfiling(true);
        TLogging::SetProfiler(FProfiler);
    }
    void cleanup()
    {
        // Uninstalled before the member lets go of it, so that no later scope reaches a profiler
        // from a finished test.
        TLogging::SetProfiler(nullptr);
        FProfiler.reset();
        SetProfiling(false);
        // Set just in the tests that called EnableLogging.
        if (FLogger) {
            TLogging::UnregisterLogger(FLogger);
            FLogger.reset();
        }
        TLogging::SetEnabled(false);
        QLocale::setDefault(QLocale::c());
        // Replaces folders that may point into the temporary directory, which is deleted on the
        // next line.
        SetAppFolders(std::make_shared<TAppFolders>());
        FDir.reset();
    }

    void SplitsOwnTimeFromTheCallsInside()
    {
        {
            const auto a = TLogging::Profile(QStringLiteral("A"));
            FNow += 5 * Millisecond;
            {
                const auto b = TLogging::Profile(QStringLiteral("B"));
                FNow += 10 * Millisecond;
            }
            FNow += 15 * Millisecond;
        }
        // The title is name, space, parameters; with no parameters the space remains, hence "A ".
        const TProfilerEntry *a = FProfiler->Entry(QStringLiteral("A "));
        const TProfilerEntry *b = FProfiler->Entry(QStringLiteral("B "));
        QVERIFY(a != nullptr && b != nullptr);
        // A's own time is 5 + 15 = 20 ms; its total of 30 ms also includes the 10 ms spent in B.
        QCOMPARE(a->Time(), 20 * Millisecond);
        QCOMPARE(a->TotalTime(), 30 * Millisecond);
        QCOMPARE(b->Time(), 10 * Millisecond);
        QCOMPARE(b->TotalTime(), 10 * Millisecond);
        QCOMPARE(a->Calls(), 1);
    }

    void CountsOneTitleAsOneRow()
    {
        for (int i = 0; i < 3; ++i) {
            const auto scope = TLogging::Profile(QStringLiteral("Load"), QStringLiteral("x"));
            FNow += Millisecond;
        }
        QCOMPARE(FProfiler->EntryCount(), 1);
        QCOMPARE(FProfiler->Entry(QStringLiteral("Load x"))->Calls(), 3);
        const QStringList lines = FProfiler->ReportLines();
        // The header and one row: three calls of 1 ms each add up to a counter of 3000000.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("\"Load x\",3,3000000,")));
    }

    void MeasuresNothingOffTheMainThreadOrWhileOff()
    {
        bool workerGotNull = false;
        std::thread worker([&workerGotNull] {
            workerGotNull = TLogging::Profile(QStringLiteral("W")) == nullptr && TLogging::Profiler() == nullptr;
        });
        // The join comes before the flag is read, so the flag needs no lock.
        worker.join();
        QVERIFY(workerGotNull);
        QVERIFY(FProfiler->BeginProc(QStringLiteral("direct"), QString()) != nullptr);
        SetProfiling(false);
        QVERIFY(TLogging::Profile(QStringLiteral("off")) == nullptr);
        // BeginProc checks the switch itself, so going around the facade does not start a
        // measurement either.
        QVERIFY(FProfiler->BeginProc(QStringLiteral("off"), QString()) == nullptr);
        // The opposite case: profiling is switched on but no profiler is installed.
        TLogging::SetProfiler(nullptr);
        SetProfiling(true);
        QVERIFY(TLogging::Profile(QStringLiteral("none")) == nullptr);
    }

    void AnEndOutOfOrderIsReportedAndLeavesTheStackSound_data()
    {
        QTest::addColumn<bool>("explicitEnd");
        QTest::newRow("released") << false;
        QTest::newRow("End()") << true;
    }
    void AnEndOutOfOrderIsReportedAndLeavesTheStackSound()
    {
        QFETCH(bool, explicitEnd);
        EnableLogging();
        auto a = TLogging::Profile(QStringLiteral("A"), QStringLiteral("1"));
        auto b = TLogging::Profile(QStringLiteral("B"), QStringLiteral("2"));
        // The message names first the scope being ended and then the one found on top of the
        // stack, here B because it was opened later.
        const QString expected = QStringLiteral("Expected \"A 1\", found \"B 2\" on stack");
        if (explicitEnd) {
            try {
                static_cast<TFunctionCall *>(a.get())->End();
                QFAIL("End out of order did not raise");
            } catch (const ECustomException &error) {
                QCOMPARE(error.Message(), expected);
            }
            // Releasing the handle after the failed End must leave the stack intact too; the
            // checks below apply to both rows.
            a.reset();
        } else {
            // Here the mismatch surfaces while a handle is being released, so it is logged as an
            // assertion failure and not raised.
            a.reset();
            const QStringList lines = FLogger->Lines();
            QVERIFY2(lines.size() == 1 && lines.first().startsWith(QStringLiteral("Assertion failure | ") + expected),
                     qPrintable(lines.join(QLatin1Char('\n'))));
        }
        // B is still open after the failed end of A and goes on being measured, so these 4 ms have
        // to show up in its total.
        FNow += 4 * Millisecond;
        b.reset();
        {
            const auto c = TLogging::Profile(QStringLiteral("C"));
            FNow += 3 * Millisecond;
        }
        // A was never ended properly and so leaves no entry, while B and the later C are measured
        // as usual.
        QVERIFY(FProfiler->Entry(QStringLiteral("A 1")) == nullptr);
        QCOMPARE(FProfiler->Entry(QStringLiteral("B 2"))->TotalTime(), 4 * Millisecond);
        QCOMPARE(FProfiler->Entry(QStringLiteral("C "))->TotalTime(), 3 * Millisecond);
        QCOMPARE(FProfiler->Entry(QStringLiteral("C "))->Time(), 3 * Millisecond);
    }

    void LogsTheExitOnlyWithLoggingOn()
    {
        {
            const auto quiet = TLogging::Profile(QStringLiteral("Quiet"), QStringLiteral("p"));
        }
        // Switched on after the first scope has closed, so that scope leaves no line.
        EnableLogging();
        {
            const auto loud = TLogging::Profile(QStringLiteral("Loud"), QStringLiteral("q"));
        }
        QCOMPARE(FLogger->Lines(), QStringList({QStringLiteral("Loud exit | q")}));
    }

    void WritesTheHeaderInTheAnsiCodePage()
    {
        {
            // The first special letter exists in the ANSI code page and the second does not.
            const auto scope = TLogging::Profile(QStringLiteral("caf\u00e9 \u0416"));
            FNow += Millisecond;
        }
        FProfiler->WriteReport();
        const QByteArray bytes = ReadFile(FDir->filePath(QStringLiteral("report.csv")));
        // The micro sign has to be the single byte B5; in UTF-8 it would take two bytes.
        const QByteArray header =
            "Procedure,Calls,Counter,Time(\xB5s),Time/Call(\xB5s),Percent,TotalTime(\xB5s),OwnPercent\r\n";
        QCOMPARE(bytes.left(header.size()), header);
        // E9 is the accented letter as one byte, and the letter outside the code page has become a
        // question mark. One call of 1 ms gives 1000.00 for both time and time per call.
        QVERIFY(
            bytes.mid(header.size()).startsWith("\"caf\xE9 ? \",1,1000000,1000.00,1000.00,100.00,1000.00,100.00\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));
    }

    void WritesNumbersWithAPointUnderAnyLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        {
            const auto a = TLogging::Profile(QStringLiteral("A"));
            FNow += 5 * Millisecond;
            {
                const auto b = TLogging::Profile(QStringLiteral("B"));
                FNow += 10 * Millisecond;
            }
            FNow += 15 * Millisecond;
        }
        {
            // No time passes in this scope, so its row must come out as zeros and still be valid
            // numbers.
            const auto instant = TLogging::Profile(QStringLiteral("Instant"));
        }
        const QList<QStringList> records = ParseCsv(FProfiler->ReportLines().join(QStringLiteral("\r\n")));
        QCOMPARE(records.size(), 4);
        double percentSum = 0;
        for (const QStringList &record : records) {
            QCOMPARE(record.size(), 8);
        }
        // Starts at 1 to skip the header. Field 5 is the share of own time: 66.67 for A, 33.33 for
        // B and 0.00 for Instant, together 100 within rounding.
        for (qsizetype i = 1; i < records.size(); ++i) {
            bool ok = false;
            percentSum += records.at(i).at(5).toDouble(&ok);
            QVERIFY(ok);
        }
        QVERIFY(qAbs(percentSum - 100.0) <= 0.01);
        // A's own time is 20 ms, written as 20000.00 microseconds, and 20 of 30 ms gives 66.67.
        QCOMPARE(RowOf(records, QStringLiteral("A ")),
                 QStringList({QStringLiteral("A "), QStringLiteral("1"), QStringLiteral("20000000"),
                              QStringLiteral("20000.00"), QStringLiteral("20000.00"), QStringLiteral("66.67"),
                              QStringLiteral("30000.00"), QStringLiteral("66.67")}));
        QCOMPARE(RowOf(records, QStringLiteral("Instant ")).mid(2),
                 QStringList({QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                              QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}));
    }

    void KeepsAwkwardTitlesInOneField()
    {
        const QString params = QStringLiteral("say \"hi\", then\r\nstop");
        {
            const auto scope = TLogging::Profile(QStringLiteral("Odd"), params);
            FNow += Millisecond;
        }
        const QList<QStringList> records = ParseCsv(FProfiler->ReportLines().join(QStringLiteral("\r\n")));
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(1).size(), 8);
        // Reading the report back must return the title unchanged, with its quotes, comma and line
        // break.
        QCOMPARE(records.at(1).first(), QStringLiteral("Odd ") + params);
    }

    void WritesNoFileWithoutEntries()
    {
        FProfiler->WriteReport();
        QVERIFY(!QFileInfo::exists(FDir->filePath(QStringLiteral("report.csv"))));
    }

    void RaisesWhenTheReportCannotBeSaved()
    {
        {
            // The entry is needed because WriteReport writes no file without entries and would
            // then have nothing to fail on.
            const auto scope = TLogging::Profile(QStringLiteral("A"));
        }
        // This folder does not exist, so the file cannot be created there.
        FProfiler->SetFolder(FDir->filePath(QStringLiteral("missing/")));
        QVERIFY_THROWS_EXCEPTION(ECustomException, FProfiler->WriteReport());
    }

    void StartsFromTheIniSwitch_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("installed");
        QTest::newRow("Enabled=1") << "[Profiler]\r\nEnabled=1\r\n" << true;
        QTest::newRow("Enabled=0") << "[Profiler]\r\nEnabled=0\r\n" << false;
        QTest::newRow("missing key") << "[Settings]\r\nPortable=0\r\n" << false;
    }
    void StartsFromTheIniSwitch()
    {
        QFETCH(QString, ini);
        QFETCH(bool, installed);
        // Undoes what init installed, so that the checks below see the effect of
        // InitializeProfiler alone.
        TLogging::SetProfiler(nullptr);
        SetProfiling(false);
        const QString data = FDir->path() + QStringLiteral("/data/");
        SetAppFolders(std::make_shared<TFixedFolders>(data));
        const QString profiling = data + QStringLiteral("Profiling/");
        const QString old = profiling + QStringLiteral("old.csv");
        const QString recent = profiling + QStringLiteral("recent.csv");
        // Written just for the enabled row, because the others check that the Profiling folder
        // does not exist.
        if (installed) {
            WriteFile(old, "x");
            WriteFile(recent, "y");
            // Eight and six days lie on either side of the age limit: start-up deletes the older
            // report and keeps the newer one.
            SetModified(old, QDateTime::currentDateTime().addDays(-8));
            SetModified(recent, QDateTime::currentDateTime().addDays(-6));
        }
        const QString iniFile = FDir->filePath(QStringLiteral("program.ini"));
        WriteFile(iniFile, ini.toLatin1());

        InitializeProfiler(iniFile);

        const auto profiler = std::dynamic_pointer_cast<TProfiler>(TLogging::Profiler());
        QCOMPARE(profiler != nullptr, installed);
        QCOMPARE(IsProfiling(), installed);
        if (!installed) {
            QVERIFY(!QFileInfo::exists(profiling));
            return;
        }
        QCOMPARE(profiler->Folder(), profiling);
        QVERIFY(QFileInfo(profiling).isDir());
        // The name depends on the moment of start-up, so its shape is compared and not its value.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.csv$"))
                    .match(profiler->FileName())
                    .hasMatch());
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(recent));
    }

    void MainLeavesAReportThatSqliteReads()
    {
        // The child gives InitializeProfiler no path, so the switch goes into the ini file named
        // after the program.
        const QString iniFile = GetProgramFileName() + QStringLiteral(".ini");
        WriteFile(iniFile, "[Profiler]\r\nEnabled=1\r\n");
        // A failing check returns from the test at once; the guard removes the ini file even then,
        // so it cannot switch profiling on in later runs.
        const auto removeIni = qScopeGuard([&iniFile] { QFile::remove(iniFile); });
        const QString data = FDir->filePath(QStringLiteral("xdg"));
        // Points the child's data folder into the temporary directory, where the search below
        // finds its report.
        const TChildRun run =
            TChildRun::Start(QStringLiteral("main"), {{QStringLiteral("XDG_DATA_HOME"), data},
                                                      {QStringLiteral("QELT_DIAG_DIR"), QString()},
                                                      {QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")}});
        QCOMPARE(run.Status, QProcess::NormalExit);
        QCOMPARE(run.ExitCode, 0);
        QStringList reports;
        QDirIterator it(data, {QStringLiteral("*.csv")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            reports.append(it.next());
        }
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().contains(QStringLiteral("/Profiling/")));

        QProcess sqlite;
        // Uses a database in memory; the arguments after it are run in order, first the import and
        // then the two counts.
        sqlite.start(QStringLiteral("sqlite3"),
                     {QStringLiteral(":memory:"), QStringLiteral(".import --csv '%1' r").arg(reports.first()),
                      QStringLiteral("SELECT count(*) FROM pragma_table_info('r');"),
                      QStringLiteral("SELECT count(*) FROM r;")});
        QVERIFY(sqlite.waitForFinished(30000));
        // Complaints about rows with a wrong number of fields would appear here, even if the
        // counts matched.
        QCOMPARE(QString::fromUtf8(sqlite.readAllStandardError()), QString());
        // Eight columns and four rows: one for Open and three for Read. The header supplies the
        // column names and is not counted.
        QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()), QStringLiteral("8\n4\n"));
        QCOMPARE(sqlite.exitCode(), 0);
    }

private:
    // Scopes that are to stay out of the log must end before this is called. cleanup reverses all
    // of it.
    void EnableLogging()
    {
        FLogger = std::make_shared<TCapturingLogger>();
        TLogging::RegisterLogger(FLogger);
        TLogging::SetEnabled(true);
    }

    // A failing QVERIFY records the failure but returns from this helper alone; the calling test
    // runs on.
    static void SetModified(const QString &path, const QDateTime &time)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    std::unique_ptr<QTemporaryDir> FDir;
    std::shared_ptr<TProfiler> FProfiler;
    std::shared_ptr<TCapturingLogger> FLogger;
    // Nanoseconds; stands still unless a test adds to it, which makes the expected times exact.
    qint64 FNow = 0;
};

TALLOWIN_TEST_MAIN_WITH_CHILD(TProfilerTest, RunChild)
#include "TProfilerTest.moc"
