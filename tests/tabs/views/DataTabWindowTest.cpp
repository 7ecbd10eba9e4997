// The Data tab in the real main window as the program starts it, on a copy of the demo
// database: a click on a table's node and on the "Data" tab shows its rows, a typed cell goes
// into the file, the navigator deletes the selected rows after asking, and a cell's edit button
// opens the editor of its column's type. With
// TALLOWIN_SCREENSHOT set (under Xvfb) it checks the pixels and saves a screenshot instead.

#include "TabWindowTestSupport.h"
#include "datasets/TDLQuery.h"
#include "maintenance/TDbPropertiesItems.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "support/views/MainWindowRunner.h"
#include "support/views/TFakeViewServices.h"
#include "tabs/TTallowinDataViewModel.h"
#include "tabs/views/TQeltDBNavigator.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TTallowinDataView.h"
#include "tabs/views/TTallowinDataViewFactory.h"
#include "tabs/views/TabViews.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TViewFactory.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TMessageBoxDialog.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltTreeList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QStandardItem>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

using namespace Tallowin;
using namespace Tallowin::Test;

// Each test makes its own copy of the demo database, opens a table through OpenInDataTab and works
// on the one Data view of the main window with mouse and keys. Tests that change data then read
// the database file by its name, so a value that is merely shown in the grid does not pass.
class DataTabWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ClickingATableAndTheDataTabShowsItsRows()
    {
        TDemoCopy demo;
        QVERIFY(demo.Metadata);
        QVERIFY(OpenInDataTab(demo.Metadata, QStringLiteral("products")));
        TTallowinDataView *view = DataView();
        QVERIFY(view);
        // The rows and the state text may arrive after the tab has opened, so these checks are
        // repeated for a while instead of being made once.
        QTRY_VERIFY(view->Grid()->Model()->rowCount() > 0);
        QTRY_VERIFY(view->isVisible());
        QVERIFY(view->Navigator()->isVisible());
        QCOMPARE(view->RefreshButton()->Caption(), QStringLiteral("Refresh"));
        QTRY_VERIFY(view->StateLabel()->text().contains(QStringLiteral("editable")));
        QVERIFY(view->StateLabel()->text().contains(QStringLiteral("fast scrolling")));
        // "Show rowid" is on by default: the row id leads, then the table's own columns.
        QCOMPARE(view->Grid()->Model()->ColumnField(0)->FieldName(), QStringLiteral("rowid"));
        QCOMPARE(view->Grid()->Model()->ColumnField(1)->FieldName(), QStringLiteral("product_id"));
    }

    void ACellTypedAndPostedIsInTheFile()
    {
        TDemoCopy demo;
        QVERIFY(OpenInDataTab(demo.Metadata, QStringLiteral("customers")));
        TTallowinDataView *view = DataView();
        QTRY_VERIFY(view && view->Grid()->Model()->rowCount() > 1);
        TQeltGridDBTableView *grid = view->Grid()->View();
        // The column is looked up by name because the row id in front shifts the positions. -1
        // stays when no column matches, and the check below then stops the test before the index
        // is used.
        int column = -1;
        for (int i = 0; i < view->Grid()->Model()->columnCount(); ++i) {
            if (view->Grid()->Model()->ColumnField(i)->FieldName() == QLatin1String("name"))
                column = i;
        }
        QVERIFY(column >= 0);
        // visualRect gives viewport coordinates, so the click must go to the viewport and not to
        // the grid widget around it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(view->Grid()->Model()->index(0, column)).center());
        QTest::keyClick(grid, Qt::Key_F2);
        // An item view makes its cell editor a child of the viewport, so the line edit can be
        // found there once F2 has opened it.
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Typed Name"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return ends the editing of the cell. The test calls no post itself: leaving the row is
        // the last step before the file must hold the value, and the wait for more than one row
        // above ensures there is a row to go to.
        QTest::keyClick(grid, Qt::Key_Down);
        // Sorted by customer_id, the first value belongs to the customer in the grid's top row,
        // the one that was edited. value(0) is empty if the query gives no rows, so the comparison
        // can be repeated.
        QTRY_COMPARE(
            ColumnValues(demo.FileName, QStringLiteral("select name from customers order by customer_id")).value(0),
            QStringLiteral("Typed Name"));
    }

    void TheNavigatorDeletesTheSelectedRowsAfterAsking()
    {
        TDemoCopy demo;
        // Lines that point at orders keep the orders: a table nothing references.
        demo.Metadata->Database()->Execute(QStringLiteral("create table notes(id integer primary key, text text);"
                                                          "insert into notes values(1, 'a'), (2, 'b'), (3, 'c');"));
        // The table was created behind the metadata's back by plain SQL, so the metadata is
        // refreshed before the table is opened by name.
        demo.Metadata->Refresh();
        QVERIFY(OpenInDataTab(demo.Metadata, QStringLiteral("notes")));
        TTallowinDataView *view = DataView();
        QTRY_COMPARE(view->Grid()->Model()->rowCount(), 3);
        // Stands in for the real message box: it answers Yes without showing a window and keeps
        // the question in Texts for the check below.
        auto dialog = std::make_shared<TRecordingMessageDialog>();
        dialog->Answer = TModalResult::mrYes;
        SetMessageDialog(dialog);
        QItemSelectionModel *selection = view->Grid()->View()->selectionModel();
        // Select adds to the selection without clearing it, and Rows widens column 0 to the whole
        // row. So the second pass leaves row 0 selected and both rows are deleted.
        for (int row : {0, 1})
            selection->select(view->Grid()->Model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(view->Navigator()->Button(TQeltDBNavigator::nbDelete), Qt::LeftButton);
        // The real dialog goes back before the comparisons, because a failing QCOMPARE leaves the
        // function at once and the following tests would keep the recording one.
        SetMessageDialog(std::make_shared<TMessageBoxDialog>());
        QCOMPARE(dialog->Texts, QStringList{QStringLiteral("Delete the 2 selected records?")});
        // The selected rows 0 and 1 held 'a' and 'b', so 'c' alone must be left in the file.
        QCOMPARE(ColumnValues(demo.FileName, QStringLiteral("select text from notes order by id")),
                 QStringList{QStringLiteral("c")});
    }

    // QtTest pairs this function with the test of the same name without "_data" and runs that test
    // once for each row, five times here. The second value is the object name of the window
    // expected to open.
    void TheEditButtonOpensTheEditorOfTheColumnsType_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("editor");
        QTest::newRow("text") << "t"
                              << "TextEditor";
        QTest::newRow("JSON") << "j"
                              << "JsonEditor";
        QTest::newRow("number") << "n"
                                << "Calculator";
        QTest::newRow("image") << "i"
                               << "ImageEditor";
        QTest::newRow("binary") << "b"
                                << "HexEditor";
    }
    void TheEditButtonOpensTheEditorOfTheColumnsType()
    {
        QFETCH(QString, column);
        QFETCH(QString, editor);
        TDemoCopy demo;
        // A small PNG is built in memory, so the image column holds a real picture without a file
        // on disk. The buffer writes straight into png.
        QImage picture(8, 8, QImage::Format_RGB888);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // The columns t and j are both declared text, and i and b are both blob, so the declared
        // type alone cannot lead to the right editor: the stored value has to count. The PNG bytes
        // go in as hex digits inside an x'...' literal, SQLite's form for a blob.
        demo.Metadata->Database()->Execute(
            QStringLiteral("create table vals(id integer primary key, t text, j text, n real, i blob, b blob);"
                           "insert into vals values(1, 'hello', '{\"a\": 1}', 2.5, x'%1', x'0001');")
                .arg(QString::fromLatin1(png.toHex())));
        demo.Metadata->Refresh();
        QVERIFY(OpenInDataTab(demo.Metadata, QStringLiteral("vals")));
        TTallowinDataView *view = DataView();
        QTRY_COMPARE(view->Grid()->Model()->rowCount(), 1);
        int index = -1;
        for (int i = 0; i < view->Grid()->Model()->columnCount(); ++i) {
            if (view->Grid()->Model()->ColumnField(i)->FieldName() == column)
                index = i;
        }
        QVERIFY(index >= 0);
        TQeltGridDBTableView *grid = view->Grid()->View();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(view->Grid()->Model()->index(0, index)).center());
        auto *button = grid->viewport()->findChild<QToolButton *>(QStringLiteral("EditButton"));
        QVERIFY(button);
        // Finding the button does not mean that it is shown. A click is sent once it has become
        // visible for the clicked cell.
        QTRY_VERIFY(button->isVisible());
        QString opened;
        // The handler must be in place before the click, since a modal window can hold up the
        // click until it is closed. It notes the window's name and then presses Cancel. If no
        // window opens, the name stays empty and the comparison below fails.
        OnNextModalWindow([&opened](QWidget *window) {
            opened = window->objectName();
            window->findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(opened, editor);
    }
};

namespace {

// Under Xvfb: the demo's table opened in the Data tab, then the X server's pixels.
int CheckScreenshot()
{
    QWidget *form = ApplicationMainForm();
    form->resize(1200, 760);
    form->move(0, 0);
    QElapsedTimer waited;
    waited.start();
    // Waits for the program to report that it is ready, but for 20 seconds at most, so a start
    // that never finishes cannot hang the run.
    while (!Panel()->QueryStatus().startsWith(QLatin1String("Ready")) && waited.elapsed() < 20000)
        QTest::qWait(50);
    QTest::qWait(1000);
    TDemoCopy demo;
    QTabBar *tabs = Panel()->PageControl()->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Data"))
            tabs->setCurrentIndex(i);
    }
    QTest::qWait(500);
    TTallowinDataView *view = DataView();
    if (!view)
        return 2;
    // Turns a widget's place in the form into screen coordinates, as the grabbed image needs. A
    // widget at (10, 50) in a form whose client area starts at (0, 20) gives (10, 70).
    const auto rectOf = [form](const QWidget *widget) {
        return QRect(widget->mapTo(form, QPoint(0, 0)) + form->geometry().topLeft(), widget->size());
    };
    const QRect gridRect = rectOf(view->Grid());
    // The grid's area before the table is opened, kept for the comparison at the end.
    const QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(gridRect);
    if (!OpenInDataTab(demo.Metadata, QStringLiteral("products")))
        return 3;
    waited.restart();
    while (view->Grid()->Model()->rowCount() == 0 && waited.elapsed() < 20000)
        QTest::qWait(50);
    QTest::qWait(1000);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    int failures = 0;
    // Each area must show more than two colours. With the grid comparison below, that makes three
    // possible failures.
    for (const auto &[name, rect] :
         {std::pair<const char *, QRect>{"tree", rectOf(Panel()->TreeView())}, {"grid", rectOf(view->Grid())}}) {
        const int colours = Test::ColourCount(screen, rect);
        std::printf("%s: %d colours\n", name, colours);
        if (colours <= 2)
            ++failures;
    }
    // Both pictures are cut with the rectangle measured at the start. With a newly measured one, a
    // mere change of size would count as a change of content.
    const bool changed = screen.copy(gridRect) != before;
    std::printf("grid changed: %s\n", changed ? "yes" : "no");
    if (!changed)
        ++failures;
    const QString folder = qEnvironmentVariable("TALLOWIN_SCREENSHOT");
    QDir().mkpath(folder);
    screen.copy(form->frameGeometry().intersected(screen.rect()))
        .save(QDir(folder).filePath(QStringLiteral("data-tab.png")));
    return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    Test::RunTabWindowTest<DataTabWindowTest>(argc, argv, &CheckScreenshot);
}

#include "DataTabWindowTest.moc"
