// The Data tab's view bound to its view model offscreen, on real database files: the bar, the
// progress texts, the navigator's Delete, editing a cell, the text results, and the grid
// routines with the set-cells savepoint.

#include "tabs/views/TTallowinDataView.h"

#include "../../shell/SettingsTestSupport.h"
#include "datasets/TDLQuery.h"
#include "datasets/TDLTable.h"
#include "foundation/ExceptionHandling.h"
#include "schema/TMetadataList.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "tabs/TTallowinDataViewModel.h"
#include "tabs/views/DataGridRoutines.h"
#include "tabs/views/TQeltDBNavigator.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TTallowinDataViewFactory.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TFont.h"
#include "ui/TViewFactory.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TUxGuide.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The cases rely on this shape: four rows with the ids 1 to 4, and "name" in column 1 declared
// unique, so that writing one text into several rows has to fail.
const char *const SetupSQL = "create table t(id integer primary key, name text unique, amount real);"
                             "insert into t values(1, 'one', 1.5), (2, 'two', 2.5), (3, 'three', 3.5),"
                             " (4, 'four', 4.5);";

// A Data tab on a database file: the view model, its view bound by the factory in a container.
struct TViewFixture
{
    // The file is filled first, then opened a second time through the metadata list, and only then
    // is the set-up connection dropped. The settings must have been started by initTestCase(), as
    // they are used here.
    TViewFixture() : File(QString::fromLatin1(SetupSQL)), List(&Driver())
    {
        QStringList failures;
        Metadata = List.OpenDatabase(File.FileName, QStringLiteral("data"), false, {}, failures);
        File.Database.reset();
        // The cases count columns from the table's own ones: the row id stays hidden.
        ApplicationSettings()->SetShowRowid(false);
        Container.resize(1000, 500);
        TTallowinDataViewFactory().BindViewModelToView(&Model, nullptr, &Container);
        View = Container.findChild<TTallowinDataView *>();
        Container.show();
        Container.activateWindow();
        // Typing in a cell needs the window to have the focus.
        QApplication::setActiveWindow(&Container);
    }

    // The view goes first, while its view model, grid data and database are still there. A deleted
    // widget leaves its parent, so Container does not delete it again.
    ~TViewFixture() { delete View; }

    // Selects an object and waits until its rows are there. The counter is read before the
    // selection, so that a refresh finished at once is noticed as well. A timeout returns only
    // from this helper: the test is marked as failed, but its next lines still run.
    void Show(const QString &name)
    {
        const int before = Model.RefreshCount();
        Model.SetCurrentObject(Metadata->FindObject(name));
        QTRY_VERIFY(Model.RefreshCount() > before);
        View->Grid()->LayoutColumns();
    }

    // Rows count from 0, so {1, 2} selects the records with the ids 2 and 3. Each call starts from
    // an empty selection and adds whole rows, which need not be neighbours. The current cell stays
    // where it was, so tests set it before calling this.
    void SelectRows(std::initializer_list<int> rows) const
    {
        QItemSelectionModel *selection = View->Grid()->View()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(View->Grid()->Model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    /// Types text into the cell as a user does (F2, the text, Enter) and moves to the next row;
    /// false when no cell editor opened. editorActive tells whether the editor counted as active.
    bool TypeIntoCell(int row, int column, const QString &text, bool *editorActive = nullptr) const
    {
        TQeltGridDBTableView *view = View->Grid()->View();
        view->setFocus();
        view->setCurrentIndex(View->Grid()->Model()->index(row, column));
        QTest::keyClick(view, Qt::Key_F2);
        // The line edit exists only while a cell is being edited, as a child of the viewport, so
        // finding none means that F2 opened nothing.
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        if (!editor)
            return false;
        editor->setFocus();
        // Has to be asked now, while the editor has the focus; Return closes it further down.
        if (editorActive)
            *editorActive = IsGridCellEditorActive();
        // Selects the old value so that the typed text replaces it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Leaving the row makes the grid post the record. The callers then wait for the new value
        // in the file or for the reported error.
        QTest::keyClick(view, Qt::Key_Down);
        return true;
    }

    // Gives the names in the order of the ids, which is also the grid's row order. NULL comes back
    // as an empty string. A separate connection sees committed data only, so a test with an open
    // transaction has to commit before it calls this.
    QStringList Names() const
    {
        // A second connection reads what the file holds.
        std::unique_ptr<TDLSQLiteDatabase> reader = OpenDatabase(File.FileName);
        TDLQuery query;
        query.SetDatabase(reader.get());
        query.SetSQL(QStringList{QStringLiteral("select coalesce(name, '') as name from t order by id")});
        query.Open();
        QStringList names;
        // Moves through the rows by hand; with no rows the list stays empty.
        for (; !query.Eof(); query.Next())
            names.append(query.Field(0)->AsString());
        return names;
    }

    // The file is declared first and so is destroyed last, after the metadata list and the view
    // model that work on it.
    TTestDatabaseFile File;
    TMetadataList List;
    TDLSQLiteMetadata *Metadata = nullptr;
    TTallowinDataViewModel Model;
    QWidget Container;
    TTallowinDataView *View = nullptr;
};

} // namespace

// The settings and the message dialog are shared by the whole run, so tests that change a setting
// put it back afterwards.
class TTallowinDataViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The settings come first because the fixture reads them. The
    // locale is fixed to US English because the expected progress texts group digits with commas,
    // whatever the machine uses.
    void initTestCase()
    {
        StartApplicationSettings();
        RegisterUxGuide();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SetMessageDialog(FDialog);
        RegisterDataTab();
    }

    // Runs before each test and each data row. "No" is the standing answer, so a question that a
    // test did not expect deletes nothing.
    void init()
    {
        FDialog->Texts.clear();
        FDialog->Answer = TModalResult::mrNo;
    }

    void TheFactoryBindsARealViewAndItsBar()
    {
        TViewFixture fixture;
        QVERIFY(fixture.View);
        QCOMPARE(fixture.View->Grid()->property("Tag").toInt(), 999);
        QVERIFY(fixture.View->Grid()->Sorting());
        TQeltDBNavigator *navigator = fixture.View->Navigator();
        QVERIFY(navigator->Button(TQeltDBNavigator::nbFilter)->isHidden());
        QCOMPARE(navigator->Button(TQeltDBNavigator::nbDelete)->toolTip(), QStringLiteral("Delete selected records"));
        QCOMPARE(fixture.View->RefreshButton()->Caption(), QStringLiteral("Refresh"));
        // The width is settled by the layout after the window is shown, so the comparison is
        // repeated until it holds or times out.
        QTRY_COMPARE(navigator->width(), TQeltDBNavigator::ButtonCount() * UxGuide().GetCommandButtonHeight());
        // The settings reach the view and the view model through the bindings.
        ApplicationSettings()->SetShowEditButtons(true);
        QVERIFY(fixture.View->ShowEditButtons());
        // Each setting is switched back right after its check, because the next tests use the same
        // settings object.
        ApplicationSettings()->SetShowEditButtons(false);
        ApplicationSettings()->SetShowRecordNumbers(true);
        QVERIFY(fixture.Model.ShowRecordNumbers());
        ApplicationSettings()->SetShowRecordNumbers(false);
    }

    void ShowingATableFillsTheGridAndTheStateLabel()
    {
        TViewFixture fixture;
        fixture.Show(QStringLiteral("t"));
        QCOMPARE(fixture.View->Grid()->Model()->rowCount(), 4);
        // Index (1, 1) is the second row and the name column, since the row id is hidden and the
        // id is column 0.
        QCOMPARE(fixture.View->Grid()->Model()->data(fixture.View->Grid()->Model()->index(1, 1)).toString(),
                 QStringLiteral("two"));
        const QString state = fixture.View->StateLabel()->text();
        QVERIFY2(state.contains(QStringLiteral("editable")), qPrintable(state));
        QVERIFY2(state.contains(QStringLiteral("fast scrolling")), qPrintable(state));
    }

    // A count of -1 means that the number of rows is not known yet, while 0 is already a real
    // count. The last row exceeds 4,294,967,295, so it would come out wrong if the count were
    // narrowed to 32 bits on the way.
    void ProgressTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("scanning") << qint64(-1) << "Scanning...";
        QTest::newRow("none yet") << qint64(0) << "Reading rows... 0";
        QTest::newRow("thousands") << qint64(1234567) << "Reading rows... 1,234,567";
        QTest::newRow("beyond 32 bits") << qint64(5000000000) << "Reading rows... 5,000,000,000";
    }
    void ProgressTexts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(TTallowinDataView::ProgressText(count), text);
    }

    // The answer travels as an int in the test data and is cast back to TModalResult in the test.
    void TheNavigatorsDeleteAsksAboutTheSelectedRows_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes") << int(TModalResult::mrYes) << QStringList{"one", "four"};
        QTest::newRow("no") << int(TModalResult::mrNo) << QStringList{"one", "two", "three", "four"};
    }
    // Selects the rows 1 and 2, the records "two" and "three", so "yes" leaves "one" and "four".
    // The result is read from the file, not from the grid.
    void TheNavigatorsDeleteAsksAboutTheSelectedRows()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        TViewFixture fixture;
        fixture.Show(QStringLiteral("t"));
        fixture.SelectRows({1, 2});
        FDialog->Answer = static_cast<TModalResult>(answer);
        QTest::mouseClick(fixture.View->Navigator()->Button(TQeltDBNavigator::nbDelete), Qt::LeftButton);
        // Comparing the whole list also proves that the question was asked just once and not for
        // each record.
        QCOMPARE(FDialog->Texts, QStringList{QStringLiteral("Delete the 2 selected records?")});
        QCOMPARE(fixture.Names(), left);
    }

    // Follows a typed value from the cell editor through the post into the file.
    void ACellTypedAndPostedIsInTheFile()
    {
        TViewFixture fixture;
        fixture.Show(QStringLiteral("t"));
        bool editorActive = false;
        QVERIFY(fixture.TypeIntoCell(0, 1, QStringLiteral("uno"), &editorActive));
        QVERIFY(editorActive);
        // Waits, because the post may come after the last key. value(0) gives an empty string for
        // an empty list, so the check can simply be tried again.
        QTRY_COMPARE(fixture.Names().value(0), QStringLiteral("uno"));
        // The flag has to fall back once the cell editor is closed.
        QVERIFY(!IsGridCellEditorActive());
    }

    // Another connection deletes the record behind the grid's back, then the row is edited. The
    // post finds no row, the error goes to the application's handler, and the data set stays in
    // edit mode, so the typed text is not thrown away.
    void AVanishedRowReachesTheHandlerAndTheEditStays()
    {
        TViewFixture fixture;
        fixture.Show(QStringLiteral("t"));
        // With automatic refresh on, the grid could notice the deletion and drop the row before it
        // is edited.
        ApplicationSettings()->SetAutoRefreshData(false);
        // The guard runs on any way out, also when a check fails and returns early. It is declared
        // after the fixture, so the handler is taken back before the fixture is destroyed.
        const auto restore = qScopeGuard([] {
            ApplicationSettings()->SetAutoRefreshData(true);
            SetApplicationExceptionHandler({});
        });
        QStringList reported;
        SetApplicationExceptionHandler(
            [&](std::exception_ptr exception) { reported.append(ExceptionMessage(exception)); });
        TTestSQLiteConnection other(fixture.File.FileName);
        // Exec() returns the error text, so an empty string means that the statement worked.
        QCOMPARE(other.Exec(QStringLiteral("delete from t where id = 1")), QString());
        QVERIFY(fixture.TypeIntoCell(0, 1, QStringLiteral("gone")));
        QTRY_VERIFY(!reported.isEmpty());
        QCOMPARE(reported.first(),
                 QStringLiteral("The row was not found. It may have been changed or deleted by someone else."));
        QCOMPARE(fixture.Model.DataSet()->State(), TDataSetState::dsEdit);
    }

    // A row is added by another connection with automatic refresh off, so only the button can
    // bring it in. The counter has grown by one directly after the click, which means the reload
    // is finished before the click returns.
    void TheRefreshButtonReloadsAtOnce()
    {
        TViewFixture fixture;
        fixture.Show(QStringLiteral("t"));
        TTestSQLiteConnection other(fixture.File.FileName);
        ApplicationSettings()->SetAutoRefreshData(false);
        QCOMPARE(other.Exec(QStringLiteral("insert into t values(5, 'five', 5.5)")), QString());
        const int before = fixture.Model.RefreshCount();
        QTest::mouseClick(fixture.View->RefreshButton(), Qt::LeftButton);
        QCOMPARE(fixture.Model.RefreshCount(), before + 1);
        QCOMPARE(fixture.Model.DataSet()->RecordCount(), 5);
        ApplicationSettings()->SetAutoRefreshData(true);
    }

    // The expected texts are regular expressions, because the padding depends on the column
    // widths. The first looks for the second record on one line, "2", "two" and "2.5"; the other
    // for a heading "-[ 2 ]-" followed by a line with "id" and its value.
    void TextResultsShowTheRows_data()
    {
        QTest::addColumn<TShowResults>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("columns") << TShowResults::srText << "\n 2 two +2\\.5 \n";
        QTest::newRow("records") << TShowResults::srTextRecords << "\n-\\[ 2 \\]-+\nid +2\n";
    }
    // The text and the grid take turns: a text mode shows the memo and hides the navigator, and
    // srGrid brings the grid back. When the pattern is not found, the whole text is printed with
    // the failure.
    void TextResultsShowTheRows()
    {
        QFETCH(TShowResults, mode);
        QFETCH(QString, expected);
        TViewFixture fixture;
        fixture.Show(QStringLiteral("t"));
        fixture.View->SetMaxTextSize(1);
        fixture.View->SetShowResults(mode);
        QVERIFY(fixture.View->TextResults()->isVisible());
        QVERIFY(!fixture.View->Navigator()->isVisible());
        QVERIFY2(fixture.View->TextResults()->text().contains(QRegularExpression(expected)),
                 qPrintable(fixture.View->TextResults()->text()));
        fixture.View->SetShowResults(TShowResults::srGrid);
        QVERIFY(!fixture.View->TextResults()->isVisible());
        QVERIFY(fixture.View->Grid()->isVisible());
    }

    void TheTextRenderingFollowsEveryChangeOfTheEditorFont()
    {
        // This is the settings' own font object, so changes made through it are seen by the rest
        // of the run. The name and size are kept to restore them at the end.
        TFont *font = ApplicationSettings()->EditorFont();
        const QString name = font->Name();
        const int size = font->Size();
        TViewFixture fixture;
        // Each change of the one font object reaches the view, not only the first.
        font->SetName(QStringLiteral("DejaVu Sans Mono"));
        // Sizes relative to the stored one differ from it whatever it is, so each step is a real
        // change.
        font->SetSize(size + 4);
        QCOMPARE(fixture.View->TextResults()->font(), ToQFont(*font));
        font->SetSize(size + 6);
        QCOMPARE(fixture.View->TextResults()->font(), ToQFont(*font));
        font->SetName(name);
        font->SetSize(size);
    }

    // The expected names show the rule: a failure leaves the three rows as they were, even though
    // the first post had already succeeded. NULL works on three rows because SQLite lets a UNIQUE
    // column hold several of them.
    void SettingCellsIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("fails");
        // Three rows set to one text: the second post breaks the UNIQUE column.
        QTest::newRow("unique fails") << "same" << false << QStringList{"one", "two", "three", "four"} << true;
        QTest::newRow("unique fails in a transaction")
            << "same" << true << QStringList{"one", "two", "three", "four"} << true;
        QTest::newRow("null on three rows") << QString() << false << QStringList{"", "", "", "four"} << false;
        QTest::newRow("null in a transaction") << QString() << true << QStringList{"", "", "", "four"} << false;
    }
    // Runs the same change with and without a transaction of the caller. A failure must undo only
    // the set-cells work and leave the caller's transaction open, while without one no transaction
    // may remain afterwards.
    void SettingCellsIsAllOrNothing()
    {
        QFETCH(QString, value);
        QFETCH(bool, inTransaction);
        QFETCH(QStringList, names);
        QFETCH(bool, fails);
        TViewFixture fixture;
        fixture.Show(QStringLiteral("t"));
        TDLSQLiteDatabase &database = *fixture.Metadata->Database();
        if (inTransaction)
            database.Execute(QStringLiteral("begin"));
        // The current cell names the column to write, here column 1, and the selection names the
        // rows. It is set first, since moving the current cell could change the selection.
        fixture.View->Grid()->View()->setCurrentIndex(fixture.View->Grid()->Model()->index(0, 1));
        fixture.SelectRows({0, 1, 2});
        bool raised = false;
        try {
            // A null string from the test data is turned into an empty QVariant, which stands for
            // NULL; "same" is passed on as text.
            SetSelectedCellsToValue(fixture.View->Grid(), &database, value.isNull() ? QVariant() : QVariant(value));
        } catch (const std::exception &error) {
            raised = true;
            // Any other error would also set the flag, so the message has to name the broken
            // constraint.
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive),
                     error.what());
        }
        QCOMPARE(raised, fails);
        QCOMPARE(database.GetInTransaction(), inTransaction);
        // Committed so that the second connection in Names() can see the result. After a failure
        // this also shows that the undone rows left nothing behind in the caller's transaction.
        if (inTransaction)
            database.Execute(QStringLiteral("commit"));
        QCOMPARE(fixture.Names(), names);
    }

    void StartUpMakesTheDataTabTheRealOne()
    {
        QCOMPARE(&FixedTabClass(TTallowinDataTabStandIn::staticMetaObject), &TTallowinDataViewModel::staticMetaObject);
        QVERIFY(TViewFactory::FindViewFactory(TTallowinDataViewModel::staticMetaObject));
        QVERIFY(TTallowinMainViewModel::CellsWriter());
    }

    // Goes through the writer that start-up registers with the main view model instead of calling
    // the routine directly. The rows 1 and 3 are not neighbours, and "three" between them must
    // keep its name.
    void SetCellsToNullWritesNullIntoTheSelectedCells()
    {
        TViewFixture fixture;
        fixture.Show(QStringLiteral("t"));
        fixture.View->Grid()->View()->setCurrentIndex(fixture.View->Grid()->Model()->index(1, 1));
        fixture.SelectRows({1, 3});
        TTallowinMainViewModel::CellsWriter()(fixture.View->Grid(), fixture.Metadata->Database(), QVariant());
        QCOMPARE(fixture.Names(), (QStringList{"one", "", "three", ""}));
        QVERIFY(!fixture.Metadata->Database()->GetInTransaction());
    }

    // Builds a small widget tree by hand: one grid in a group box, later a second one beside the
    // box. The caption is the title of the surrounding box without its outer blanks, and it is
    // empty for a grid outside any box.
    void GridRoutinesFindCountAndNameTheGrids()
    {
        QWidget top;
        auto *layout = new QVBoxLayout(&top);
        auto *box = new QGroupBox(QStringLiteral("  Results  "), &top);
        layout->addWidget(box);
        auto *inner = new QVBoxLayout(box);
        auto *first = new TSQLiteDBGrid(box);
        inner->addWidget(first);
        QCOMPARE(GetGridCaption(first), QStringLiteral("Results"));
        QCOMPARE(CountDataGrids(&top, 5), 1);
        QVERIFY(!HasSeveralGrids(first));
        QCOMPARE(FindDataGrid(&top), static_cast<TQeltDBGridDX *>(first));
        auto *second = new TSQLiteDBGrid(&top);
        layout->addWidget(second);
        QCOMPARE(CountDataGrids(&top, 5), 2);
        // The second argument caps the count: two grids with a limit of 1 give 1.
        QCOMPARE(CountDataGrids(&top, 1), 1);
        QVERIFY(HasSeveralGrids(second));
        QCOMPARE(GetGridCaption(second), QString());
        // The search covers what lies inside the given widget and not the widget itself, so a grid
        // does not find itself.
        QVERIFY(!FindDataGrid(second));
    }

private:
    // Shared with the message dialog service, so the tests can set the answer and read the
    // questions while the application code uses the same object.
    std::shared_ptr<TRecordingMessageDialog> FDialog = std::make_shared<TRecordingMessageDialog>();
};

QTEST_MAIN(TTallowinDataViewTest)
#include "TTallowinDataViewTest.moc"
