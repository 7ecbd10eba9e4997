// The SQL tab's view bound to its view model offscreen, on real database files: the statement
// under the caret, where an error is selected, the text results, the Plan page, Stop during a
// long statement and during a read of rows, and the layout from the layout guide.
#include "tabs/views/TTallowinSQLView.h"

#include "../../shell/SettingsTestSupport.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinSettings.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "support/views/TFakeViewServices.h"
#include "tabs/TTallowinSQLViewModel.h"
#include "tabs/TabViewModels.h"
#include "tabs/views/TQeltDBNavigator.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TTallowinSQLViewFactory.h"
#include "ui/TEventSourceInfos.h"
#include "ui/TFont.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltOperationProgress.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TSynMemoDX.h"
#include "ui/views/TUxGuide.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Table t has three known rows for results and plans. Table big gets the numbers 1 to 300000 from
// the recursive query, enough to make a count over it slow for the test that stops a read.
const char *const SetupSQL = "create table t(id integer primary key, name text);"
                             "insert into t values(1, 'one'), (2, 'two'), (3, 'three');"
                             "create table big(n integer);"
                             "with recursive c(n) as (select 1 union all select n + 1 from c where n < 300000)"
                             " insert into big select n from c;";

// A SQL tab on a database file: the view model, its view bound by the factory in a container.
struct TViewFixture
{
    // The view is bound first, then given the metadata list, and only then does the view model get
    // its database, so the change of metadata reaches a complete view.
    TViewFixture() : File(QString::fromLatin1(SetupSQL)), List(&Driver())
    {
        QStringList failures;
        Metadata = List.OpenDatabase(File.FileName, QStringLiteral("sql"), false, {}, failures);
        // Lets go of the file helper's own Database once the list has opened the same file by
        // name, so the tests work through the list's metadata.
        File.Database.reset();
        List.SetCurrentMetadata(Metadata);
        // The size is fixed before the view is made, so the tests that resize the container know
        // where they start: 1000 by 600.
        Container.resize(1000, 600);
        // No main view model is passed. That is why the editor's menu stays empty in
        // TheSettingsReachTheEditorAndTheGrid.
        TTallowinSQLViewFactory().BindViewModelToView(&Model, nullptr, &Container);
        View = Container.findChild<TTallowinSQLView *>();
        View->SetMetadataList(&List);
        Model.SetMetadata(Metadata);
        Container.show();
        // An active window is needed for focus and key handling to work as in the running program.
        QApplication::setActiveWindow(&Container);
    }
    // Deletes the view while the view model and the metadata list still exist. A deleted child
    // leaves its parent's list of children, so the container does not delete it again.
    ~TViewFixture() { delete View; }

    TQeltSynMemo &Editor() const { return *View->SynMemo(); }
    /// Puts the caret after the text before, in an editor holding before + after.
    void SetTextWithCaret(const QString &before, const QString &after) const
    {
        Editor().SetText(before + after);
        int line = 0;
        int index = 0;
        Editor().lineIndexFromPosition(static_cast<int>(before.toUtf8().size()), &line, &index);
        Editor().setCursorPosition(line, index);
    }
    QString SelectedText() const { return Editor().selectedText(); }

    // The file comes first and is therefore destroyed last, after the list that has it open. The
    // container, declared after the view model, goes before it.
    TTestDatabaseFile File;
    TMetadataList List;
    TDLSQLiteMetadata *Metadata = nullptr;
    TTallowinSQLViewModel Model;
    QWidget Container;
    TTallowinSQLView *View = nullptr;
};

// A theme hook that counts the highlighters it recolours.
int GThemeApplications = 0;
// A free function has no fixture to count in, so the count is global and the test sets it to 0
// before each step.
void CountingThemeHook(TSynCustomHighlighter &)
{
    ++GThemeApplications;
}

// Queues an Escape for the editor: the progress panel reads it as Stop once it shows and pumps
// the window's events during the run.
void PressEscapeDuringTheRun(QWidget *editor)
{
    // The event is posted rather than sent, because it must wait in the queue until the run pumps
    // events; sent now, it would be handled before there is anything to stop. Qt's queue owns a
    // posted event and deletes it, so it has to come from new.
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

} // namespace

// The guide, the dialog and the application settings are shared by all tests here. A test that
// changes anything init() does not reset has to put it back itself.
class TTallowinSQLViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Settings, guide, message dialog and registrations are all in place before the first
        // fixture builds a view.
        StartApplicationSettings();
        UseUxGuide(FGuide);
        SetMessageDialog(FDialog);
        RegisterWindowEventHandlers();
        RegisterTabViewModels();
        RegisterSQLTab();
    }

    void init()
    {
        // Qt Test calls init() before each test and before each data row, so counts of messages
        // start at 0 every time.
        FDialog->Texts.clear();
        // Tests may switch to text results; this returns to the grid even when such a test stopped
        // halfway.
        ApplicationSettings()->SetShowResults(TShowResults::srGrid);
        FGuide->SetBaseUnits(8, 13);
    }

    void TheLayoutFollowsTheGuide_data()
    {
        QTest::addColumn<int>("horz");
        QTest::addColumn<int>("vert");
        QTest::addColumn<int>("splitterHeight");
        QTest::addColumn<int>("buttonHeight");
        // The guide's splitter height is 5 here: the splitter keeps 8.
        QTest::newRow("base units 8 and 13") << 8 << 13 << 8 << 24;
        // With these units the guide's own splitter height is above the minimum of 8, so it is
        // used as it is.
        QTest::newRow("base units 20 and 24") << 20 << 24 << 10 << 36;
    }
    void TheLayoutFollowsTheGuide()
    {
        QFETCH(int, horz);
        QFETCH(int, vert);
        QFETCH(int, splitterHeight);
        QFETCH(int, buttonHeight);
        // Set before the view exists, so this covers the first layout. The next test changes the
        // guide under a view that is already laid out.
        FGuide->SetBaseUnits(horz, vert);
        TViewFixture fixture;
        QApplication::processEvents();
        CheckLayout(*fixture.View, splitterHeight, buttonHeight);
    }

    void AGuideOrCaptionChangeLaysTheViewOutAgain()
    {
        TViewFixture fixture;
        QApplication::processEvents();
        CheckLayout(*fixture.View, 8, 24);
        // The same view must move to the new sizes, which shows that it listens to the guide and
        // does not read it just once.
        FGuide->SetBaseUnits(20, 24);
        QApplication::processEvents();
        CheckLayout(*fixture.View, 10, 36);
        // A wider caption moves the buttons behind it.
        fixture.View->ExecuteButton()->SetCaption(QStringLiteral("Execute the whole script, please"));
        QApplication::processEvents();
        CheckLayout(*fixture.View, 10, 36);
    }

    void ASqueezedEditorTakesAQuarterOnTheFirstResize()
    {
        TViewFixture fixture;
        QSplitter &splitter = *fixture.View->Splitter();
        QWidget &editorPanel = *fixture.View->TopPanel();
        QApplication::processEvents();
        QVERIFY(editorPanel.height() >= 20);
        // A resize with a roomy editor leaves the sizes alone.
        fixture.Container.resize(1000, 650);
        // The new size arrives through events, so the check is repeated until the view has
        // followed its container.
        QTRY_COMPARE(fixture.View->height(), 650);
        // The lower part has no height at first, so the editor has all the room, and the resize
        // has kept it so.
        QCOMPARE(splitter.sizes().at(1), 0);
        // Squeezes the editor panel by hand to below 20 pixels, the height this test uses as the
        // mark for a squeezed editor.
        splitter.setSizes({0, splitter.height()});
        QVERIFY(editorPanel.height() < 20);
        fixture.Container.resize(1000, 700);
        QTRY_COMPARE(fixture.View->height(), 700);
        // An integer quarter of the splitter's inner height, the same division as in the view, so
        // no rounding difference arises.
        QCOMPARE(editorPanel.height(), splitter.contentsRect().height() / 4);
        // Only the first squeezed resize does it.
        splitter.setSizes({0, splitter.height()});
        fixture.Container.resize(1000, 600);
        QTRY_COMPARE(fixture.View->height(), 600);
        // The panel was squeezed again and stays small: after the one correction the user's own
        // splitter position is respected.
        QVERIFY(editorPanel.height() < 20);
    }

    void TheStatementUnderTheCaret_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("statement");
        // A caret behind the closing semicolon belongs to no statement, so the result is empty and
        // not the statement just finished.
        QTest::newRow("right after a complete statement") << "select 1;"
                                                          << ""
                                                          << "";
        // The piece runs from just behind the previous semicolon, so its leading blank is kept.
        QTest::newRow("inside the second of two on a line") << "select 1; sel"
                                                            << "ect 2; select 3;"
                                                            << " select 2;";
        QTest::newRow("inside the first") << "sel"
                                          << "ect 1;\nselect 2;"
                                          << "select 1;";
        // The line break after the first statement belongs to the second piece, and a last
        // statement needs no semicolon.
        QTest::newRow("on the second line") << "select 1;\nselect"
                                            << " 2"
                                            << "\nselect 2";
        // A script with a trigger is split by tokens, which drops the text between statements
        // and gives the blanks after an unfinished statement as a piece of their own.
        QTest::newRow("after a blank in a script with a trigger")
            << "create trigger x after insert on t begin select 1; end;\nselect * from "
            << "t where a = 1; select 2"
            << "select * from t where a = 1;";
    }
    void TheStatementUnderTheCaret()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, statement);
        // The same case is checked twice, on the function with plain texts and then through the
        // editor's caret, so a failure shows which of the two is at fault.
        QCOMPARE(StatementUnderCaret(before, after), statement);
        TViewFixture fixture;
        fixture.SetTextWithCaret(before, after);
        QCOMPARE(fixture.Model.GetCurrentSQLStatement(), statement);
    }

    void TheEditorsTextsReachTheViewModel()
    {
        TViewFixture fixture;
        QTest::keyClicks(&fixture.Editor(), QStringLiteral("select 1;"));
        QCOMPARE(fixture.Model.SQL(), QStringLiteral("select 1;"));
        // With nothing selected, the selected text is the whole text of the editor, so running the
        // selection then runs everything.
        QCOMPARE(fixture.Model.SelectedSQL(), QStringLiteral("select 1;"));
        QCOMPARE(fixture.Model.CurrentSQLLine(), QStringLiteral("select 1;"));
        QVERIFY(!fixture.Model.Saved());
        fixture.Editor().setSelection(0, 0, 0, 6);
        // Called directly, so the new selection reaches the view model before the next line reads
        // it.
        fixture.View->UpdateEditorTexts();
        QCOMPARE(fixture.Model.SelectedSQL(), QStringLiteral("select"));
    }

    void TheSettingsReachTheEditorAndTheGrid()
    {
        TTallowinSettings *settings = ApplicationSettings();
        // The settings outlive this test, so the old values are kept here and written back at its
        // end.
        const bool wordWrap = settings->WordWrap();
        const int tabWidth = settings->TabWidth();
        const bool smartTabs = settings->SmartTabs();
        const bool cellHints = settings->ShowCellHints();
        const bool editButtons = settings->ShowEditButtons();
        const bool hyperlinks = settings->ShowHyperlinks();
        const QString fontName = settings->EditorFont()->Name();
        const int fontSize = settings->EditorFont()->Size();
        TViewFixture fixture;
        // Each setting gets a value other than its present one, so a view that ignored the change
        // could not pass by chance.
        settings->SetWordWrap(!wordWrap);
        settings->SetTabWidth(tabWidth + 3);
        settings->SetSmartTabs(!smartTabs);
        settings->SetShowCellHints(!cellHints);
        settings->SetShowEditButtons(!editButtons);
        settings->SetShowHyperlinks(!hyperlinks);
        settings->EditorFont()->SetName(QStringLiteral("DejaVu Sans Mono"));
        settings->EditorFont()->SetSize(fontSize + 4);
        // No events are processed in between: the changes must reach the editor, the grid and the
        // text results at once.
        QCOMPARE(fixture.Editor().WordWrap(), !wordWrap);
        QCOMPARE(fixture.Editor().tabWidth(), tabWidth + 3);
        QCOMPARE(fixture.Editor().SmartTabs(), !smartTabs);
        QCOMPARE(fixture.View->Grid()->ShowCellHints(), !cellHints);
        QCOMPARE(fixture.View->Grid()->ShowEditButtons(), !editButtons);
        QCOMPARE(fixture.View->Grid()->ShowHyperlinks(), !hyperlinks);
        QCOMPARE(fixture.View->TextResults()->font(), ToQFont(*settings->EditorFont()));
        QCOMPARE(fixture.Editor().Font()->Size(), fontSize + 4);
        // Without a main window nothing fills the editor menu, and a right click shows nothing.
        QVERIFY(fixture.View->SQLPopupMenu()->isEmpty());
        settings->SetWordWrap(wordWrap);
        settings->SetTabWidth(tabWidth);
        settings->SetSmartTabs(smartTabs);
        settings->SetShowCellHints(cellHints);
        settings->SetShowEditButtons(editButtons);
        settings->SetShowHyperlinks(hyperlinks);
        settings->EditorFont()->SetName(fontName);
        settings->EditorFont()->SetSize(fontSize);
    }

    void TheSchemeListAndTheMenuFontReachTheView()
    {
        TTallowinSettings *settings = ApplicationSettings();
        const int menuSize = settings->MenuFont()->Size();
        SetHighlighterThemeHook(&CountingThemeHook);
        {
            TViewFixture fixture;
            // A change of the scheme list recolours the editor's highlighter.
            GThemeApplications = 0;
            GlobalHighlighters().Changed();
            // At least one, because other highlighters may be recoloured by the same change.
            QVERIFY(GThemeApplications >= 1);
            // The editor menu takes the menu font.
            settings->MenuFont()->SetSize(menuSize + 5);
            QCOMPARE(fixture.View->SQLPopupMenu()->font(), ToQFont(*settings->MenuFont()));
        }
        // A view that is gone hears of no change.
        GThemeApplications = 0;
        // The fixture's block has ended and the view is destroyed. A count above 0 would mean that
        // a highlighter of it is still listed or listening.
        GlobalHighlighters().Changed();
        QCOMPARE(GThemeApplications, 0);
        // The hook is global, so it is taken out again and later tests run without the counter.
        SetHighlighterThemeHook(nullptr);
        settings->MenuFont()->SetSize(menuSize);
    }

    void CommentTextTogglesLineComments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("selection"); // line from, index from, line to, index to; or the caret
        QTest::addColumn<QString>("toggled");
        QTest::newRow("the caret's line") << "select 1\nselect 2" << QList<int>{0, 3} << "--select 1\nselect 2";
        QTest::newRow("a commented line") << "select 1\n--select 2" << QList<int>{1, 4} << "select 1\nselect 2";
        QTest::newRow("two selected lines")
            << "select 1\nselect 2\nselect 3" << QList<int>{0, 2, 1, 3} << "--select 1\n--select 2\nselect 3";
        QTest::newRow("a selection ending at a line's start")
            << "select 1\nselect 2\nselect 3" << QList<int>{0, 0, 2, 0} << "--select 1\n--select 2\nselect 3";
        // Comments are removed only when all the lines have them. Here b has none, so both lines
        // get another "--", and a second toggle would bring back "--a" and "b".
        QTest::newRow("one line not commented") << "--a\nb" << QList<int>{0, 0, 1, 1} << "----a\n--b";
        // The marks are taken out behind the indentation, so the two leading blanks stay.
        QTest::newRow("all commented, one indented") << "  --a\n--b" << QList<int>{0, 0, 1, 3} << "  a\nb";
    }
    void CommentTextTogglesLineComments()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, selection);
        QFETCH(QString, toggled);
        // The toggle needs only an editor, so no view or database is set up.
        TQeltSynMemo editor;
        editor.SetText(text);
        if (selection.size() == 4)
            editor.setSelection(selection[0], selection[1], selection[2], selection[3]);
        else
            editor.setCursorPosition(selection[0], selection[1]);
        ToggleLineComments(editor);
        QCOMPARE(editor.Text(), toggled);
        // One undo step takes the whole toggle back.
        editor.undo();
        // The edit of several lines has to be grouped into one undo action for a single undo to
        // bring back the full text.
        QCOMPARE(editor.Text(), text);
    }

    void AnErrorIsSelectedInTheOccurrenceHoldingTheCaret()
    {
        TViewFixture fixture;
        // The same statement stands twice, so its text alone cannot tell which one failed; the
        // caret decides.
        const QString statement = QStringLiteral("select nosuch from t;");
        const QString text = statement + QLatin1Char('\n') + statement;
        // The statement has 21 characters, so the text is cut at 25. The second line starts at 22,
        // which puts the caret at index 3 of that line.
        fixture.SetTextWithCaret(text.left(statement.size() + 4), text.mid(statement.size() + 4));
        fixture.Model.ExecuteSQLCurrentStatement();
        QCOMPARE(FDialog->Texts.size(), 1);
        // The selection may come after the run has returned, so the check is repeated while events
        // are processed.
        QTRY_COMPARE(fixture.SelectedText(), QStringLiteral("nosuch"));
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        fixture.Editor().getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(lineFrom, 1);
        // "nosuch" follows "select ", which is 7 characters long.
        QCOMPARE(indexFrom, 7);
    }

    void AZeroLengthErrorPlacesOnlyTheCaret()
    {
        TViewFixture fixture;
        fixture.Editor().SetText(QStringLiteral("select 1;\nselect 2;"));
        fixture.Editor().setCursorPosition(1, 3);
        // The arguments after the sender are the statement's text, the error's position and its
        // length. A length of 0 leaves nothing to select.
        fixture.View->SQLErrorPosition(nullptr, QStringLiteral("select 2;"), 4, 0);
        QTRY_VERIFY(!fixture.Editor().hasSelectedText());
        int line = 0;
        int index = 0;
        // The comma expression reads the caret again on each retry and then compares it; reading
        // it once before the macro would compare stale numbers.
        QTRY_VERIFY((fixture.Editor().getCursorPosition(&line, &index), line == 1 && index == 3));
        // A text the editor no longer holds selects nothing.
        fixture.View->SQLErrorPosition(nullptr, QStringLiteral("select 3;"), 4, 2);
        // That something does not happen cannot be polled for, so a short wait gives a late
        // selection time to show up.
        QTest::qWait(20);
        QVERIFY(!fixture.Editor().hasSelectedText());
    }

    void TextRecordsShowOneFieldPerLineAndHideTheNavigator()
    {
        TViewFixture fixture;
        ApplicationSettings()->SetShowResults(TShowResults::srTextRecords);
        fixture.Model.ExecuteText(QStringLiteral("select id, name from t where id = 2"));
        // The navigator and the grid work on rows of a grid result, so both give way to the text.
        QVERIFY(fixture.View->Navigator()->isHidden());
        QVERIFY(fixture.View->Grid()->isHidden());
        QVERIFY(fixture.View->TextResults()->isVisible());
        const QString text = fixture.View->TextResults()->text();
        QVERIFY2(text.contains(QStringLiteral("two")), qPrintable(text));
        QVERIFY2(text.count(QLatin1Char('\n')) >= 1, qPrintable(text));
        // Going back to the grid shows both again without running the query a second time.
        ApplicationSettings()->SetShowResults(TShowResults::srGrid);
        QVERIFY(fixture.View->Navigator()->isVisible());
        QVERIFY(fixture.View->Grid()->isVisible());
    }

    void APlanOfTwoSelectedStatementsHasOneTopNodePerStatement()
    {
        TViewFixture fixture;
        fixture.Editor().SetText(QStringLiteral("select * from t where id = 1;\nselect * from t where name = 'x';"));
        fixture.Editor().selectAll();
        fixture.Model.ExplainQueryPlan();
        // Explaining brings the Plan page, index 1, to the front.
        QCOMPARE(fixture.View->Pages()->currentIndex(), 1);
        QCOMPARE(fixture.View->PlanHeader()->text(), QStringLiteral("Plan for 2 statements, from line 1"));
        QCOMPARE(fixture.View->PlanTree()->topLevelItemCount(), 2);
        // Only the presence of steps is checked, because the wording and number of SQLite's plan
        // steps depend on the library.
        QVERIFY(fixture.View->PlanTree()->topLevelItem(0)->childCount() >= 1);
        QVERIFY(fixture.View->PlanTree()->topLevelItem(1)->childCount() >= 1);
        QVERIFY(fixture.View->PlanTree()->isVisibleTo(fixture.View));
    }

    void APlanOfTheStatementUnderTheCaretNamesItsLine()
    {
        TViewFixture fixture;
        fixture.SetTextWithCaret(QStringLiteral("select 1;\n\nselect * from t where na"), QStringLiteral("me = 'x';"));
        fixture.Model.ExplainQueryPlan();
        QCOMPARE(fixture.View->PlanHeader()->text(), QStringLiteral("Plan for the statement at line 3"));
        QVERIFY(fixture.View->PlanTree()->topLevelItemCount() >= 1);
        // A statement that reads no table has no plan.
        fixture.SetTextWithCaret(QStringLiteral("begin"), QString());
        fixture.Model.ExplainQueryPlan();
        // The tree still held the plan of the query before, so 0 also shows that an old plan is
        // cleared.
        QCOMPARE(fixture.View->PlanTree()->topLevelItemCount(), 0);
        QVERIFY(fixture.View->PlanEmptyLabel()->isVisibleTo(fixture.View));
        QCOMPARE(fixture.View->PlanEmptyLabel()->text(),
                 QStringLiteral("This statement has no query plan -- it does not scan or search any table."));
    }

    void StopDuringALongStatementEndsTheRunWithTheInterruptError()
    {
        TViewFixture fixture;
        // Posted before the run, because ExecuteText does not return until the run has ended.
        PressEscapeDuringTheRun(&fixture.Editor());
        // Creating the table and summing up to 100000000 numbers is a single statement that gives
        // no rows, so the stop meets the statement itself and not a read of its result.
        fixture.Model.ExecuteText(QStringLiteral(
            "create table sums as with recursive c(n) as (select 1 union all select n + 1 from c where n < 100000000)"
            " select sum(n) as s from c"));
        QCOMPARE(FDialog->Texts.size(), 1);
        QVERIFY2(FDialog->Texts.value(0).contains(QStringLiteral("interrupt")), qPrintable(FDialog->Texts.value(0)));
        // An interrupted statement counts as a run that ended with an error, so the status says
        // "executed", unlike the "aborted" of the next test.
        QVERIFY(fixture.Model.QueryStatus().startsWith(QStringLiteral("Query executed in ")));
    }

    void StopWhileRowsAreReadGivesAbortedAfter_data()
    {
        QTest::addColumn<QString>("sql");
        // For each row the subquery counts over the 300000 rows of big, so even the first rows
        // take long enough for the stop to arrive.
        QTest::newRow("while the first rows are read")
            << "with recursive c(n) as (select 1 union all select n + 1 from c limit 100000)"
               " select n, (select count(*) from big where big.n > c.n) as k from c";
        // The first rows come at once; the stop meets the count of all rows.
        QTest::newRow("while the rows are counted")
            << "with recursive c(n) as (select 1 union all select n + 1 from c limit 1000000000) select n from c";
    }
    void StopWhileRowsAreReadGivesAbortedAfter()
    {
        QFETCH(QString, sql);
        TViewFixture fixture;
        PressEscapeDuringTheRun(&fixture.Editor());
        // Turns on the count of all rows, the work that the second case is stopped in.
        fixture.Model.SetShowRecordCount(true);
        fixture.Model.ExecuteText(sql);
        QVERIFY2(fixture.Model.QueryStatus().startsWith(QStringLiteral("Query aborted after ")),
                 qPrintable(fixture.Model.QueryStatus()));
        // The stop ends the read, not the run with an error: no message, and the rows read so far
        // stay in the result.
        QVERIFY2(FDialog->Texts.isEmpty(), qPrintable(FDialog->Texts.join(QLatin1Char('|'))));
        // The stopped result stays open, marked as aborted, so the rows already read can still be
        // looked at.
        QVERIFY(fixture.Model.DataSet()->Active());
        QVERIFY(fixture.Model.DataSet()->Aborted());
    }

private:
    // The sizes, margins and order the guide gives the view.
    void CheckLayout(TTallowinSQLView &view, int splitterHeight, int buttonHeight)
    {
        // The gaps are read from the guide, while the splitter and button heights come from the
        // caller as fixed numbers. The sums below therefore hold for any base units.
        const int h = FGuide->GetSpacingSmallestSpaceBetweenControlsHorz();
        const int v = FGuide->GetSpacingSmallestSpaceBetweenControlsVert();
        // First checks that the guide agrees with the caller's number, so a wrong expectation is
        // not mistaken for a fault in the view.
        QCOMPARE(FGuide->GetCommandButtonHeight(), buttonHeight);
        QCOMPARE(view.Splitter()->handleWidth(), splitterHeight);
        // The bar under the editor, its controls from left to right.
        QWidget &bar = *view.ButtonBar();
        QCOMPARE(bar.height(), buttonHeight);
        // QRect::bottom() is the last pixel inside, hence the + 1. The bar ends one vertical gap
        // above the lower edge of the editor panel.
        QCOMPARE(bar.geometry().bottom() + 1 + v, view.TopPanel()->height());
        QCOMPARE(bar.x(), h);
        QCOMPARE(view.SynMemo()->geometry().bottom() + 1, bar.y() - v);
        // The width grows with the button height: 14 * 24 = 336 for the small units and 14 * 36 =
        // 504 for the large ones.
        QCOMPARE(view.Navigator()->width(), 14 * buttonHeight);
        QCOMPARE(view.Navigator()->x(), 0);
        // The controls of the bar are chained, each placed from the right edge of the one before
        // it, so a wider caption pushes the later ones along.
        QCOMPARE(view.ExecuteButton()->x(), view.Navigator()->geometry().right() + 1 + h);
        QCOMPARE(view.ExplainButton()->x(), view.ExecuteButton()->geometry().right() + 1 + h);
        // The progress panel shows only while work runs; it stays behind Explain.
        QVERIFY(view.Progress()->x() > view.ExplainButton()->geometry().right());
        // The pages.
        QTabBar &tabs = *view.Pages()->tabBar();
        QCOMPARE(tabs.height(), tabs.fontMetrics().boundingRect(QStringLiteral("Wg")).height() + 2);
        QCOMPARE(view.Grid()->x(), h);
        QCOMPARE(view.Grid()->y(), v);
        const QLabel &empty = *view.PlanEmptyLabel();
        // Room for two lines of text, each as high as "Wg" plus 2 pixels.
        QCOMPARE(empty.height(), 2 * (empty.fontMetrics().boundingRect(QStringLiteral("Wg")).height() + 2));
        // These bars are found by their object names, which must therefore stay as they are in the
        // view.
        for (const char *name : {"PlanHeaderBar", "ExplainBar", "FindingsBar"})
            QCOMPARE(view.findChild<QWidget *>(QLatin1String(name))->height(), buttonHeight);
    }

    // Shared with the program through UseUxGuide and SetMessageDialog, and kept here so that tests
    // can change the guide's units and read the recorded messages.
    std::shared_ptr<TFakeUxGuide> FGuide = std::make_shared<TFakeUxGuide>(8, 13);
    std::shared_ptr<TRecordingMessageDialog> FDialog = std::make_shared<TRecordingMessageDialog>();
};

// Runs the class above under a QApplication, which its widgets need.
QTEST_MAIN(TTallowinSQLViewTest)
#include "TTallowinSQLViewTest.moc"
