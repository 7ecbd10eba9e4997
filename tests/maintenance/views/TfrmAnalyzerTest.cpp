// The disk space analyzer window offscreen as a user meets it: the report, the Data tab and the
// chart after a measurement, choosing another measure, Stop and closing while it measures, a
// second window refused, the tool missing, and the size rule on screens of several sizes.
#include "maintenance/views/TfrmAnalyzer.h"

#include "MonitoringWindowTestSupport.h"
#include "maintenance/TAnalyzerRun.h"
#include "platform/dataaccess/TField.h"
#include "support/RaisedMessage.h"
#include "support/views/TFakeViewServices.h"
#include "tabs/TTallowinDataViewModel.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/SkinThemes.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TUxGuide.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The macro holds the path of the stub program and comes from the build. The stub itself reads an
// environment variable of the same name, which picks what it prints.
const QString StubTool = QStringLiteral(TALLOWIN_STUB_ANALYZER);

// Keeps the order of the series, so a comparison with a sorted list of names checks the order of
// the slices too.
QStringList SliceLabels(const QPieSeries *series)
{
    QStringList labels;
    for (const QPieSlice *slice : series->slices())
        labels << slice->label();
    return labels;
}

// The window shown without a modal loop, measuring fileName.
struct TShownAnalyzer
{
    // The title goes in before the file name, so it is already there when the measurement ends and
    // the chart is drawn.
    explicit TShownAnalyzer(const QString &fileName, const QString &title = QStringLiteral("Report for test"))
    {
        Form.SetChartTitle(title);
        Form.SetFileName(fileName);
        Form.show();
    }
    // Runs the event loop while it waits, which the form needs to learn that the tool has ended.
    // Returns false when the time is up.
    bool WaitForFinish(int timeout = 60000)
    {
        return QTest::qWaitFor([this] { return !Form.Working(); }, timeout);
    }
    TfrmAnalyzer Form;
};

} // namespace

class TfrmAnalyzerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The guide has to be in place before the first form is built, since forms take their
        // spacing from it.
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 16));
        QVERIFY(LoadProcessDriver());
        QVERIFY(FDir.isValid());
    }

    void TheRealToolFillsReportDataAndChart()
    {
        const TAnalyzerToolScope tool({RealAnalyzer});
        const QString file = MakeMeasuredFile(FDir.filePath(QStringLiteral("measured.db")));
        TShownAnalyzer shown(file);
        TfrmAnalyzer &form = shown.Form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Disk Space Utilization Report"));
        QCOMPARE(form.PlacementKey(), QStringLiteral("Analyzer"));
        // The panel is visible only while the tool runs, so these checks stand before
        // WaitForFinish and the opposite one after it.
        QVERIFY(form.StatusPanel()->isVisible());
        QCOMPARE(form.StatusLabel()->text(),
                 QStringLiteral("Measuring the database. On a large file this takes a while."));
        QVERIFY(form.StopButton()->isEnabled());
        QVERIFY(shown.WaitForFinish());
        QVERIFY(!form.StatusPanel()->isVisible());
        QStringList tabs;
        for (int i = 0; i < form.PageControl()->count(); ++i)
            tabs << form.PageControl()->tabText(i);
        QCOMPARE(tabs, (QStringList{"Report", "Data", "Chart"}));
        QVERIFY(form.OutputMemo()->isReadOnly());
        QVERIFY(form.OutputMemo()->Text().startsWith(QStringLiteral("/** Disk-Space Utilization Report For ") + file));

        // The Data tab: space_used with every measure, one row per object.
        TDataSetTableModel *model = form.Grid()->Model();
        QCOMPARE(model->rowCount(), 5);
        QStringList columns;
        for (int i = 0; i < model->columnCount(); ++i)
            columns << model->ColumnField(i)->FieldName();
        // Only asks that each measure is present, because the table has other columns as well,
        // such as the object's name.
        for (const QString &measure : AnalyzerMeasures())
            QVERIFY2(columns.contains(measure), qPrintable(measure));

        // The chart: "payload", the slices the table's rows.
        QCOMPARE(form.ColumnCombo()->currentText(), QStringLiteral("payload"));
        QCOMPARE(form.ChartView()->chart()->title(), QStringLiteral("Report for test"));
        QStringList names;
        // The expected order comes from the loaded table and not from fixed names, so the test
        // does not depend on the sizes the real tool measures.
        form.Run().Database().GetValues(QStringLiteral("select name from space_used order by payload desc"), names);
        QCOMPARE(SliceLabels(form.Series()), names);
        // The labels were just found equal to names, so index i means the same object in both
        // lists.
        for (int i = 0; i < form.Series()->count(); ++i) {
            const QString value = form.Run().Database().GetStringValue(
                QStringLiteral("select payload from space_used where name = '%1'").arg(names.at(i)));
            QCOMPARE(form.Series()->slices().at(i)->value(), value.toDouble());
        }
        // Asks for as many colours as there are slices, five here, and compares the first one.
        const QList<TRgbColor> colors = SliceColors(5);
        QCOMPARE(form.Series()->slices().first()->color(),
                 QColor(colors.first().Red, colors.first().Green, colors.first().Blue));
    }

    void ChoosingAnotherMeasureRedrawsTheChart()
    {
        const TAnalyzerToolScope tool({StubTool}, "script25");
        TShownAnalyzer shown(MakeMeasuredFile(FDir.filePath(QStringLiteral("stub.db"))));
        QVERIFY(shown.WaitForFinish());
        TfrmAnalyzer &form = shown.Form;
        QCOMPARE(form.ColumnCombo()->currentText(), QStringLiteral("payload"));
        // The stub's 25 objects have payloads from 100 to 2500. The 20 largest, t24 down to t05,
        // get a slice each, and the remaining five, t04 to t00, share one: 20 + 1 = 21.
        QCOMPARE(form.Series()->count(), 21);
        QCOMPARE(form.Series()->slices().first()->label(), QStringLiteral("t24"));
        QCOMPARE(form.Series()->slices().last()->label(), QStringLiteral("Everything else (5 objects)"));
        // The stub's table has 19 columns. Without the two names and the two flags, 15 measures
        // are left to choose from.
        QCOMPARE(form.ColumnCombo()->count(), 15);
        // With room for 20 entries the list of 15 opens without scrolling.
        QCOMPARE(form.ColumnCombo()->maxVisibleItems(), 20);
        // Changing the index redraws the chart within this call, so the series can be read on the
        // next line.
        form.ColumnCombo()->setCurrentIndex(form.ColumnCombo()->findText(QStringLiteral("depth")));
        // Depth (i mod 4) + 1 puts an object of depth 4 first.
        const QString first = form.Series()->slices().first()->label();
        // Six objects share depth 4: t03, t07, t11, t15, t19 and t23. Which of them comes first is
        // left open, so the test asks the table for the depth of the first slice instead of
        // expecting a name.
        QCOMPARE(form.Run().Database().GetStringValue(
                     QStringLiteral("select depth from space_used where name = '%1'").arg(first)),
                 QStringLiteral("4"));
        QCOMPARE(form.Series()->count(), 21);
        QCOMPARE(form.ChartView()->chart()->title(), QStringLiteral("Report for test"));
        // A measure the table lacks puts the error in the title and draws nothing.
        form.DrawChart(QStringLiteral("no_such_column"));
        QCOMPARE(form.Series()->count(), 0);
        QVERIFY(form.ChartView()->chart()->title().startsWith(QStringLiteral("The chart could not be drawn: ")));
        // A drawing that succeeds must put the normal title back in place of the error.
        form.DrawChart(QStringLiteral("payload"));
        QCOMPARE(form.ChartView()->chart()->title(), QStringLiteral("Report for test"));

        // Preview shows the print preview of the chart, modally.
        QString preview;
        // The preview is modal and the click returns only after it has closed, so the handler is
        // set first.
        OnNextModalWindow([&preview](QWidget *window) {
            preview = window->objectName();
            window->close();
        });
        QTest::mouseClick(form.PreviewButton(), Qt::LeftButton);
        QCOMPARE(preview, QStringLiteral("ChartPreview"));
    }

    void PlainTextShowsTheReasonAboveTheOutput()
    {
        const TAnalyzerToolScope tool({StubTool}, "text");
        TShownAnalyzer shown(MakeMeasuredFile(FDir.filePath(QStringLiteral("text.db"))));
        QVERIFY(shown.WaitForFinish());
        // The reason, an empty line and then the tool's output unchanged: text that is no script
        // still reaches the user.
        QCOMPARE(shown.Form.OutputMemo()->Text(),
                 QStringLiteral("The report could not be loaded into a table, so the Data and Chart tabs are empty: "
                                "the analyzer did not return a script that could be run\n\n"
                                "This is a report, but no SQL.\nNothing here runs.\n"));
        QCOMPARE(shown.Form.Series()->count(), 0);
        // Nothing was loaded, so the table behind the Data tab must stay closed.
        QVERIFY(!shown.Form.Table()->Active());
    }

    void StopThenCloseClosesOnceTheToolHasEnded()
    {
        const TAnalyzerToolScope tool({StubTool}, "hang");
        TShownAnalyzer shown(MakeMeasuredFile(FDir.filePath(QStringLiteral("hang.db"))));
        TfrmAnalyzer &form = shown.Form;
        // Gives the tool time to start. In this mode the stub runs until it is killed, so
        // Working() below cannot turn false by itself.
        QTest::qWait(200);
        QVERIFY(form.Working());
        QTest::mouseClick(form.StopButton(), Qt::LeftButton);
        QCOMPARE(form.StatusLabel()->text(), QStringLiteral("Stopping..."));
        QVERIFY(!form.StopButton()->isEnabled());
        // Closes while the stop is still under way. The form may go only once the tool has ended,
        // hence the wait for it to disappear.
        form.close();
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
        QVERIFY(!form.Working());
        // The stub had already printed a line before it hung; a stopped run shows this message
        // alone and not that partial output.
        QCOMPARE(form.OutputMemo()->Text(), QStringLiteral("Stopped. Nothing was measured."));
    }

    void CloseOrEscWhileMeasuringStopsFirst()
    {
        const TAnalyzerToolScope tool({StubTool}, "hang");
        TShownAnalyzer shown(MakeMeasuredFile(FDir.filePath(QStringLiteral("hang esc.db"))));
        QTest::qWait(100);
        // Here nothing has been stopped beforehand, so Esc itself must both stop the tool and
        // remember that the window is to close.
        QTest::keyClick(&shown.Form, Qt::Key_Escape);
        // Refused while the tool runs; the finish closes it.
        QVERIFY(shown.Form.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!shown.Form.isVisible(), 10000);
        QCOMPARE(shown.Form.OutputMemo()->Text(), QStringLiteral("Stopped. Nothing was measured."));
    }

    void ASecondWindowIsNotOpened()
    {
        const TAnalyzerToolScope tool({StubTool}, "script25");
        const QString file = MakeMeasuredFile(FDir.filePath(QStringLiteral("once.db")));
        // Neither start value can pass the checks at the end, so the test fails if the callback
        // does not get as far as the second call.
        int windows = -1;
        bool secondReturned = false;
        // Queued first because the ShowAnalyzer call at the end blocks until its window closes;
        // all of this runs inside that modal loop. A failing check in here returns from the lambda
        // only.
        QTimer::singleShot(0, this, [&] {
            const bool shown =
                QTest::qWaitFor([] { return qobject_cast<TfrmAnalyzer *>(QApplication::activeModalWidget()); }, 10000);
            QVERIFY(shown);
            QWidget *first = QApplication::activeModalWidget();
            QVERIFY(TfrmAnalyzer::Exists());
            // Returns at once: no second modal loop.
            ShowAnalyzer(QStringLiteral("again"), file);
            secondReturned = true;
            // Counts the visible analyzer windows among all top-level ones. The first alone gives
            // 1; a second would make it 2.
            windows = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (qobject_cast<TfrmAnalyzer *>(widget) && widget->isVisible())
                    ++windows;
            auto *form = qobject_cast<TfrmAnalyzer *>(first);
            QVERIFY(form);
            // A window that is still measuring refuses to close at first, and its chart has no
            // result yet, so the end is awaited before both.
            QVERIFY(QTest::qWaitFor([form] { return !form->Working(); }, 20000));
            // The refused call asked for the title "again", which must not have reached the window
            // already open.
            QCOMPARE(form->ChartView()->chart()->title(), QStringLiteral("first"));
            form->close();
        });
        ShowAnalyzer(QStringLiteral("first"), file);
        QVERIFY(secondReturned);
        QCOMPARE(windows, 1);
        QVERIFY(!TfrmAnalyzer::Exists());
    }

    void AMissingToolNamesThePathBesideTheProgram()
    {
        const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath("sqlite3_analyzer");
        // Neither path leads to a tool. The message must name the second one, beside the program,
        // and not the first one tried.
        const TAnalyzerToolScope tool({FDir.filePath(QStringLiteral("none/sqlite3_analyzer")), besideProgram});
        const QString file = MakeMeasuredFile(FDir.filePath(QStringLiteral("untouched.db")));
        // The error has to be raised before any window is shown; otherwise the call would wait in
        // a modal loop that nothing here ends.
        QCOMPARE(RaisedMessage([&] { ShowAnalyzer(QStringLiteral("t"), file); }),
                 QStringLiteral("File not found: ") + besideProgram);
        QVERIFY(!TfrmAnalyzer::Exists());
        // A missing database file names the file.
        const TAnalyzerToolScope real({RealAnalyzer});
        // With the real tool in force the search for it succeeds, so the message can only come
        // from the database file that was never made.
        const QString missing = FDir.filePath(QStringLiteral("gone.db"));
        QCOMPARE(RaisedMessage([&] { ShowAnalyzer(QStringLiteral("t"), missing); }),
                 QStringLiteral("File not found: ") + missing);
    }

    void TheChartTakesTheColoursOfTheSkinOrOfTheSystem_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::newRow("system") << QString();
        QTest::newRow("DeepBlack") << QStringLiteral("DeepBlack");
        QTest::newRow("DeepWhite") << QStringLiteral("DeepWhite");
    }
    void TheChartTakesTheColoursOfTheSkinOrOfTheSystem()
    {
        QFETCH(QString, skin);
        const QPalette saved = QApplication::palette();
        // Puts the application's palette back even when a failing check leaves the function early,
        // so the next row starts from the system colours.
        const auto restore = qScopeGuard([&saved] { QApplication::setPalette(saved); });
        if (!skin.isEmpty())
            QApplication::setPalette(SkinPalette(skin));
        // Read after the skin was applied, so the expected colours come from the palette in force
        // when the window is made.
        const QPalette palette = QApplication::palette();
        const TAnalyzerToolScope tool({StubTool}, "text");
        // The row's name is part of the file name, so each row measures a file of its own in the
        // shared folder. The stub's plain text is enough, because the chart has its colours
        // without any slices.
        TShownAnalyzer shown(
            MakeMeasuredFile(FDir.filePath(QStringLiteral("colours %1.db").arg(QTest::currentDataTag()))));
        QVERIFY(shown.WaitForFinish());
        QChart *chart = shown.Form.ChartView()->chart();
        // Without a skin the chart matches the window's colours, under a skin those of an input
        // area: Window and WindowText against Base and Text.
        const QColor content = palette.color(skin.isEmpty() ? QPalette::Window : QPalette::Base);
        const QColor text = palette.color(skin.isEmpty() ? QPalette::WindowText : QPalette::Text);
        QCOMPARE(chart->backgroundBrush().color(), content);
        QCOMPARE(chart->legend()->brush().color(), content);
        QCOMPARE(chart->titleBrush().color(), text);
        QCOMPARE(chart->legend()->labelColor(), text);
    }

    void TheSizeIsTheSmallerOfTheScaledSizeAndNineTenthsOfTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("size");
        const QSize scaled(ScaleForScreenDpi(1024), ScaleForScreenDpi(768));
        // Nine tenths are rounded down: 801 gives 720.9 and so 720, 601 gives 540.9 and so 540.
        QTest::newRow("small screen") << QSize(801, 601) << QSize(720, 540);
        QTest::newRow("large screen") << QSize(5000, 4000) << scaled;
        // Width and height are limited separately. Nine tenths of 5000 is 4500, so the scaled
        // width stands, while 700 gives a height of 630.
        QTest::newRow("wide and low") << QSize(5000, 700) << QSize(scaled.width(), 630);
    }
    void TheSizeIsTheSmallerOfTheScaledSizeAndNineTenthsOfTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, size);
        const std::function<QSize()> saved = TfrmAnalyzer::ScreenSizeSource();
        // The source is a replaceable function shared by all analyzer forms. It must be swapped
        // before the form is built, because the size is read right after construction and without
        // showing the form.
        TfrmAnalyzer::ScreenSizeSource() = [screen] { return screen; };
        // Restores the real source however the function ends, so that other tests do not get the
        // made-up screen.
        const auto restore = qScopeGuard([&saved] { TfrmAnalyzer::ScreenSizeSource() = saved; });
        TfrmAnalyzer form;
        QCOMPARE(form.size(), size);
    }

private:
    // One folder for all tests of the class; each test uses file names of its own, so no
    // measurement meets a file left by another.
    QTemporaryDir FDir;
};

QTEST_MAIN(TfrmAnalyzerTest)
#include "TfrmAnalyzerTest.moc"
