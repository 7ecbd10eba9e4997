// The measuring half of the disk space analyzer: Debian's sqlite3_analyzer on real files made
// here, and a stub tool (tests/maintenance/stub) for a report of 25 objects, plain text, a tool
// that never ends and a printout of the arguments it got.
#include "maintenance/TAnalyzerRun.h"

#include "AnalyzerTestSupport.h"
#include "datasets/TDLQuery.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const QString RealTool = RealAnalyzer;
// The build passes the stub's path in as a macro, which has to be a string literal because
// QStringLiteral takes nothing else.
const QString StubTool = QStringLiteral(TALLOWIN_STUB_ANALYZER);

// Analyzes the file and waits for the finish on this thread.
void Measure(TAnalyzerRun &run, const QString &fileName)
{
    // The callback below refers to this local, so it is of no use after Measure returns. A test
    // that analyzes again on the same run has to set OnFinished anew, as a second call of Measure
    // does.
    int finished = 0;
    run.OnFinished = [&finished] { ++finished; };
    run.Analyze(fileName);
    // Checked before the event loop turns again: the run must count as working as soon as Analyze
    // returns, so a finish reported from inside Analyze would fail here.
    QVERIFY(run.Working());
    // The wait keeps the event loop turning for up to 60 seconds, and the comparison with exactly
    // 1 also rejects a finish reported twice. A failed check in this helper only leaves the
    // helper; the calling test goes on to its next line.
    QTRY_VERIFY_WITH_TIMEOUT(finished == 1, 60000);
    QVERIFY(!run.Working());
}

QStringList SpaceUsedColumns(TDLSQLiteDatabase &database)
{
    QStringList names;
    database.GetValues(QStringLiteral("select name from pragma_table_info('space_used')"), names);
    return names;
}

double Total(TDLSQLiteDatabase &database, const QString &measure)
{
    // total() gives 0.0 where sum() would give null, so an empty table still converts to a number.
    // The brackets keep the measure a column name whatever characters it holds.
    return database.GetStringValue(QStringLiteral("select total([%1]) from space_used").arg(measure)).toDouble();
}

} // namespace

// Each test makes its own run and tool scope. They share just the temporary folder, so the files
// made in it need names that differ from test to test.
class TAnalyzerRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this slot before the tests. If a check fails here none of them runs, which
    // tells a missing library or tool apart from a real failure.
    void initTestCase()
    {
        QVERIFY(Driver().DriverLoaded());
        QVERIFY(LoadProcessDriver());
        QVERIFY(FDir.isValid());
        QVERIFY(QFile::exists(RealTool));
        QVERIFY(QFile::exists(StubTool));
    }

    void TheRealToolLoadsSpaceUsedWithEveryMeasure()
    {
        // Declared before the run, the scope is destroyed after it, so the chosen tool stays in
        // force for as long as the run exists.
        const TAnalyzerToolScope tool({RealTool});
        const QString file = MakeMeasuredFile(FDir.filePath(QStringLiteral("three tables.db")));
        TAnalyzerRun run;
        Measure(run, file);
        QVERIFY2(run.Loaded(), qPrintable(run.LoadError()));
        QVERIFY(run.LoadError().isEmpty());
        QVERIFY(run.ReportText().startsWith(QStringLiteral("/** Disk-Space Utilization Report For ") + file));
        const QStringList columns = SpaceUsedColumns(run.Database());
        QVERIFY(columns.contains(QStringLiteral("name")));
        for (const QString &measure : AnalyzerMeasures())
            QVERIFY2(columns.contains(measure), qPrintable(measure));
        QStringList names;
        run.Database().GetValues(QStringLiteral("select name from space_used order by name"), names);
        // The comparison is exact: the schema table counts as an object of its own, and an object
        // more or less in the measured file has to be entered here too.
        QCOMPARE(names, (QStringList{"a", "b", "b_k", "c", "sqlite_schema"}));
        // The chart of the largest measure: every object, the biggest first, nothing left over.
        const TChartData chart = MeasureChart(run.Database(), QStringLiteral("payload"));
        QVERIFY(chart.Error.isEmpty());
        // The chart's order is held against SQL's own order by payload. SQL leaves the order of
        // equal values open, so this comparison relies on objects that differ in payload.
        QStringList largestFirst;
        run.Database().GetValues(QStringLiteral("select name from space_used order by payload desc"), largestFirst);
        QStringList labels;
        for (const TChartSlice &slice : chart.Slices)
            labels << slice.Label;
        QCOMPARE(labels, largestFirst);
        // 300 rows of 400 characters lead.
        QCOMPARE(labels.first(), QStringLiteral("a"));
    }

    // The row tags double as file names in the test below, so they must differ and must not
    // contain a slash.
    void FilesThatAreNoDatabaseGiveTheReasonAboveTheToolsMessage_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The line has 33 bytes, so 200 copies make a file of 6600 bytes, long enough not to be
        // refused merely for being short.
        QTest::newRow("text file") << QByteArray("These are notes, not a database.\n").repeated(200);
        QByteArray random(8192, '\0');
        // The fixed seed gives the same 8192 bytes on each run, so a failure can be repeated. The
        // upper bound of bounded() is exclusive, which makes the values 0 to 255.
        QRandomGenerator generator(88);
        for (char &byte : random)
            byte = char(generator.bounded(256));
        // An encrypted file looks like this to the tool.
        QTest::newRow("random bytes") << random;
    }
    void FilesThatAreNoDatabaseGiveTheReasonAboveTheToolsMessage()
    {
        QFETCH(QByteArray, content);
        const TAnalyzerToolScope tool({RealTool});
        const QString file = FDir.filePath(QStringLiteral("%1.db").arg(QTest::currentDataTag()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        // QFile buffers its writes. The tool is another process and sees just what has reached the
        // file, so the file is closed before the measurement starts.
        out.close();
        TAnalyzerRun run;
        Measure(run, file);
        QVERIFY(!run.Loaded());
        QCOMPARE(run.LoadError(), QStringLiteral("the analyzer did not return a script that could be run"));
        // The tool's own message must survive the failure, because the report text compared next
        // is the reason, an empty line and then this output.
        QVERIFY(!run.Output().trimmed().isEmpty());
        QCOMPARE(run.ReportText(), QStringLiteral("The report could not be loaded into a table, so the Data and Chart "
                                                  "tabs are empty: the analyzer did not return a script that could be "
                                                  "run\n\n") +
                                       run.Output());
    }

    void PlainTextFromTheToolIsShownWithTheReason()
    {
        // The second argument chooses what the stub does; here it prints two lines that are no
        // SQL.
        const TAnalyzerToolScope tool({StubTool}, "text");
        TAnalyzerRun run;
        Measure(run, MakeMeasuredFile(FDir.filePath(QStringLiteral("plain.db"))));
        QVERIFY(!run.Loaded());
        QVERIFY(run.ReportText().startsWith(QStringLiteral("The report could not be loaded into a table")));
        // The end of the text is compared with its line breaks, so the output has to follow the
        // reason unchanged, the last newline included.
        QVERIFY(run.ReportText().endsWith(QStringLiteral("\n\nThis is a report, but no SQL.\nNothing here runs.\n")));
    }

    void NoOutputAtAllIsNoScript()
    {
        const TAnalyzerToolScope tool({StubTool}, "empty");
        TAnalyzerRun run;
        Measure(run, MakeMeasuredFile(FDir.filePath(QStringLiteral("silent.db"))));
        QVERIFY(!run.Loaded());
        // With no output the text still ends in the empty line that follows the reason, and
        // nothing comes after it.
        QCOMPARE(run.ReportText(), QStringLiteral("The report could not be loaded into a table, so the Data and Chart "
                                                  "tabs are empty: the analyzer did not return a script that could be "
                                                  "run\n\n"));
    }

    // An absolute path starts with a slash, so a name that begins with two dashes cannot be taken
    // for an option once the folder stands before it.
    void TheFileArrivesAsOneAbsoluteArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes and semicolon") << QStringLiteral("a \"b\";c.db");
        QTest::newRow("like an option") << QStringLiteral("--stats");
        QTest::newRow("like the interpreter") << QStringLiteral("--tclsh");
    }
    void TheFileArrivesAsOneAbsoluteArgument()
    {
        QFETCH(QString, name);
        // Made under its full path before the current folder changes; the same path is what the
        // tool is expected to receive below.
        const QString file = MakeMeasuredFile(FDir.filePath(name));
        {
            // This block ends the stub's scope before the real tool gets one, so the two choices
            // do not overlap.
            const TAnalyzerToolScope tool({StubTool}, "args");
            TAnalyzerRun run;
            // Named relative to the current folder, as a user's file may be.
            const QString current = QDir::currentPath();
            QDir::setCurrent(FDir.path());
            // The current folder belongs to the whole process. The guard puts it back even when a
            // failed comparison leaves the test early, so later tests do not start in the wrong
            // folder.
            const auto back = qScopeGuard([&current] { QDir::setCurrent(current); });
            Measure(run, name);
            // The whole output is compared: a name split at its space, quote or semicolon would
            // print more than one argument line, and a relative name would lack the folder.
            QCOMPARE(run.Output(), QStringLiteral("argument: ") + file + QLatin1Char('\n'));
        }
        // The real tool measures the file instead of reading the name as an option.
        const TAnalyzerToolScope tool({RealTool});
        TAnalyzerRun run;
        Measure(run, file);
        QVERIFY2(run.Loaded(), qPrintable(run.ReportText().left(400)));
        QVERIFY(run.Output().startsWith(QStringLiteral("/** Disk-Space Utilization Report For ") + file));
    }

    void TwentyFiveObjectsGiveTwentySlicesAndTheRest()
    {
        const TAnalyzerToolScope tool({StubTool}, "script25");
        TAnalyzerRun run;
        Measure(run, MakeMeasuredFile(FDir.filePath(QStringLiteral("stub25.db"))));
        QVERIFY2(run.Loaded(), qPrintable(run.LoadError()));
        const TChartData chart = MeasureChart(run.Database(), QStringLiteral("payload"));
        QVERIFY(chart.Error.isEmpty());
        // Twenty slices for the largest objects and one that sums up the other five.
        QCOMPARE(chart.Slices.size(), 21);
        // Object i has payload (i + 1) x 100: t24 leads, t05 is the 20th, t00 to t04 are the rest.
        QCOMPARE(chart.Slices.first().Label, QStringLiteral("t24"));
        QCOMPARE(chart.Slices.first().Value, 2500.0);
        QCOMPARE(chart.Slices.at(19).Label, QStringLiteral("t05"));
        QCOMPARE(chart.Slices.last().Label, QStringLiteral("Everything else (5 objects)"));
        double largest = 0;
        for (int i = 0; i < 20; ++i)
            largest += chart.Slices.at(i).Value;
        // The payloads 100 to 2500 add up to 32500 and the twenty largest, 600 to 2500, to 31000.
        // The rest is 1500, which is also 100 + 200 + 300 + 400 + 500.
        QCOMPARE(chart.Slices.last().Value, Total(run.Database(), QStringLiteral("payload")) - largest);
        QCOMPARE(chart.Slices.last().Value, 1500.0);
        // The colours are asked for by the number of slices, and the slice for the rest takes the
        // last one.
        const QList<TRgbColor> colors = SliceColors(21);
        for (int i = 0; i < 21; ++i)
            QCOMPARE(chart.Slices.at(i).Color, colors.at(i));

        // Twenty objects or fewer: no slice for the rest.
        for (int keep : {20, 3}) {
            run.Database().Execute(QStringLiteral("delete from space_used where name not in "
                                                  "(select name from space_used order by payload desc limit %1)")
                                       .arg(keep));
            const TChartData fewer = MeasureChart(run.Database(), QStringLiteral("depth"));
            QCOMPARE(fewer.Slices.size(), keep);
            for (const TChartSlice &slice : fewer.Slices)
                QVERIFY(!slice.Label.startsWith(QStringLiteral("Everything else")));
        }
    }

    void AnUnknownMeasureGivesTheErrorInsteadOfSlices()
    {
        // MeasureChart needs no finished run, just a database, so a table made by hand is enough
        // to reach the error.
        auto db = OpenMemoryDatabase(QStringLiteral("create table space_used(name, payload);"
                                                    "insert into space_used values('a', 1);"));
        const TChartData chart = MeasureChart(*db, QStringLiteral("no_such_measure"));
        QVERIFY(chart.Slices.isEmpty());
        QVERIFY2(chart.Error.contains(QStringLiteral("no_such_measure")), qPrintable(chart.Error));
        // No table at all.
        auto empty = OpenMemoryDatabase();
        QVERIFY(!MeasureChart(*empty, QStringLiteral("payload")).Error.isEmpty());
    }

    void SliceColoursComeFromTheSeededGenerator()
    {
        // Fixed values pin the generator's seed and the order in which the channels are drawn;
        // changing either one gives users other colours for the same chart.
        QCOMPARE(SliceColors(3), (QList<TRgbColor>{{234, 81, 65}, {113, 214, 122}, {47, 101, 194}}));
        for (int n = 1; n <= 40; ++n) {
            const QList<TRgbColor> colors = SliceColors(n);
            // A second call with the same count must give the same list, so no state may carry
            // over from one call to the next.
            QCOMPARE(colors, SliceColors(n));
            QCOMPARE(int(colors.size()), n);
            QVERIFY(colors.first().Red >= 192 && colors.first().Red <= 255);
            // The bright channel rotates: red, green, blue.
            for (int i = 0; i < n; ++i) {
                // In the three colours above, the bright values are red 234 at index 0, green 214
                // at index 1 and blue 194 at index 2, each within 192 to 255.
                const int bright = i % 3 == 0 ? colors.at(i).Red : i % 3 == 1 ? colors.at(i).Green : colors.at(i).Blue;
                QVERIFY(bright >= 192 && bright <= 255);
            }
        }
    }

    void AMissingToolOrFileStartsNothing()
    {
        const QString inExeFolder = QDir(QCoreApplication::applicationDirPath()).filePath("sqlite3_analyzer");
        // The two places of the Debian package and of a copy beside the program, and no search
        // through PATH.
        QCOMPARE(TAnalyzerRun::DefaultToolSearchList(), (QStringList{RealTool, inExeFolder}));
        const QString file = MakeMeasuredFile(FDir.filePath(QStringLiteral("exists.db")));
        {
            // Neither path exists, and the message names the last one searched. The test therefore
            // relies on there being no copy of the analyzer beside the test program.
            const TAnalyzerToolScope tool({FDir.filePath(QStringLiteral("nowhere/sqlite3_analyzer")), inExeFolder});
            TAnalyzerRun run;
            bool finished = false;
            run.OnFinished = [&finished] { finished = true; };
            QCOMPARE(RaisedMessage([&] { run.Analyze(file); }), QStringLiteral("File not found: ") + inExeFolder);
            QVERIFY(!run.Working());
            // Turns the event loop for a moment, so that a finish posted late would still be
            // noticed.
            QTest::qWait(50);
            QVERIFY(!finished);
        }
        // The stub does exist, so the missing database file is the one thing left to stop the run.
        const TAnalyzerToolScope tool({StubTool}, "args");
        TAnalyzerRun run;
        const QString missing = FDir.filePath(QStringLiteral("missing.db"));
        QCOMPARE(RaisedMessage([&] { run.Analyze(missing); }), QStringLiteral("File not found: ") + missing);
        QVERIFY(!run.Working());
    }

    void StopKillsTheToolAndMeasuresNothing()
    {
        const TAnalyzerToolScope tool({StubTool}, "hang");
        TAnalyzerRun run;
        int finished = 0;
        run.OnFinished = [&finished] { ++finished; };
        // Measure is not used here, since it waits for a finish that this tool does not reach by
        // itself.
        run.Analyze(MakeMeasuredFile(FDir.filePath(QStringLiteral("hang.db"))));
        QTest::qWait(200);
        QVERIFY(run.Working());
        QVERIFY(finished == 0);
        run.Stop();
        // The finish after Stop comes through the event loop, and it must come exactly once
        // although the tool was killed.
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 10000);
        QVERIFY(!run.Loaded());
        QCOMPARE(run.ReportText(), QStringLiteral("Stopped. Nothing was measured."));
        QVERIFY(SpaceUsedColumns(run.Database()).isEmpty());
    }

    void DestroyingARunningMeasurementEndsTheTool()
    {
        const TAnalyzerToolScope tool({StubTool}, "hang");
        QElapsedTimer clock;
        {
            TAnalyzerRun run;
            run.Analyze(MakeMeasuredFile(FDir.filePath(QStringLiteral("hang2.db"))));
            QTest::qWait(100);
            // Started as the last step of the block, so the time measured is that of the run's
            // destructor. Waiting for the tool to end by itself would exceed the limit.
            clock.start();
        }
        QVERIFY(clock.elapsed() < 5000);
    }

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TAnalyzerRunTest)
#include "TAnalyzerRunTest.moc"
