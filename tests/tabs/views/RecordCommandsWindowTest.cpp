// The record and find commands in the real main window as the program starts it, on a copy of
// the demo database: three selected rows copied with Ctrl+C, pasted with Ctrl+V into an empty
// table after the mapping dialog, a text found with Ctrl+F and again with F3, Ctrl+F in the SQL
// editor opening the editor's own search, and Find Previous doing nothing in a rich edit outside
// a data tab.

#include "TabWindowTestSupport.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "shell/TCommandState.h"
#include "support/views/TFakeViewServices.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TTallowinSQLView.h"
#include "ui/TDataSetTableModel.h"
#include "ui/UISettingsTypes.h"
#include "ui/views/TFindTargetsVcl.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TfrmDataSearchDialog.h"
#include "ui/views/TfrmFieldMapping.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The commands' keys reach only the active window; offscreen nothing activates it by itself.
bool ActivateMainForm()
{
    // Returns false when there is no main form or when it has not become the active window within
    // 5 seconds. Tests call this before they wait for a command.
    QWidget *form = ApplicationMainForm();
    if (!form)
        return false;
    form->activateWindow();
    QApplication::setActiveWindow(form);
    return QTest::qWaitFor([form] { return QApplication::activeWindow() == form; }, 5000);
}

// A command's shortcut has no effect while its action is disabled, so tests wait here before
// pressing the key. The action is found by its object name, and the main form must already exist.
bool WaitForCommand(const char *name)
{
    auto *action = ApplicationMainForm()->findChild<QAction *>(QString::fromLatin1(name));
    if (action && QTest::qWaitFor([action] { return action->isEnabled(); }, 5000))
        return true;
    // Reached after a failed wait. The log then tells a missing action (found: 0) from one that
    // stayed disabled, and shows the focus and the terms from which the command states are worked
    // out.
    QWidget *focused = QApplication::focusWidget();
    qWarning("%s stays disabled (found: %d); focus on %s %s", name, action != nullptr,
             focused ? focused->metaObject()->className() : "nothing",
             focused ? qPrintable(focused->objectName()) : "");
    const TCommandStateTerms t = MainModel()->CommandStateTerms();
    qWarning("D %d DsActive %d DsRows %d Filter %d GridEditing %d FindTarget %d dataset %p grid %p", t.D, t.DsActive,
             t.DsRows, t.Filter, t.GridEditing, t.FindTarget.Present, (void *)MainModel()->CurrentDataSet(),
             (void *)MainModel()->CurrentGrid());
    return false;
}

// Returns the first column whose field has exactly this name, or -1. The position is looked up at
// run time because a row id column may come before the table's own columns.
int ColumnOf(TTallowinDataView *view, const QString &field)
{
    for (int i = 0; i < view->Grid()->Model()->columnCount(); ++i) {
        if (view->Grid()->Model()->ColumnField(i)->FieldName() == field)
            return i;
    }
    return -1;
}

// Clicks the middle of a cell in viewport coordinates. With the Shift modifier the click extends
// the selection from the cell clicked before.
void ClickCell(TTallowinDataView *view, int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    TQeltGridDBTableView *grid = view->Grid()->View();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                      grid->visualRect(view->Grid()->Model()->index(row, column)).center());
}

// Waits until the Data tab has done its deferred refresh and sized its columns: that new data
// starts a new selection, as it would for a user who clicked rows before it came.
bool WaitForSettledGrid(TTallowinDataView *view)
{
    // The state text is the first sign that the table has loaded; the loop below then waits for
    // the layout to come to rest.
    if (!QTest::qWaitFor([view] { return view->StateLabel()->text().contains(QStringLiteral("editable")); }, 10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        // The grid counts as settled when 400 ms pass without a new layout. If the count goes from
        // 3 to 4 during one wait, another round follows, and 4 before and after gives true. A grid
        // that keeps changing for 10 seconds gives false.
        const int layouts = view->Grid()->LayoutCount();
        QTest::qWait(400);
        if (view->Grid()->LayoutCount() == layouts)
            return true;
    }
    return false;
}

// The "text/plain" lines of the clipboard, without the last line break.
QStringList ClipboardTextLines()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    QString text = QString::fromUtf8(data->data(QStringLiteral("text/plain")));
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    // Splitting an empty string would give a list with one empty line. The empty list returned
    // instead lets a test wait for the copy with isEmpty.
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

// The current record's value of a field in the Data tab's dataset.
QString Current(TTallowinDataView *view, const QString &field)
{
    // Gives an empty string while there is no open dataset, so a test can call this repeatedly
    // during a reload.
    TDataSet *dataSet = view->Grid()->DataSet();
    return dataSet && dataSet->Active() ? dataSet->FieldByName(field)->AsString() : QString();
}

TTallowinSQLView *SQLView()
{
    QWidget *form = ApplicationMainForm();
    return form ? form->findChild<TTallowinSQLView *>() : nullptr;
}

// Clicks the tab with this caption, compared without its shortcut ampersand, and returns false if
// there is none.
bool ClickTab(const QString &caption)
{
    QTabBar *tabs = Panel()->PageControl()->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).remove(QLatin1Char('&')) == caption) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            return true;
        }
    }
    return false;
}

// Columns for the empty copy of customers. Names and order agree with the list the mapping dialog
// is expected to show, so a change here also affects that comparison.
const QString CustomersColumns = QStringLiteral("customer_id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT, "
                                                "email TEXT");

} // namespace

// The tests drive the commands through their keys, so the order matters: let the grid settle,
// activate the window, set the focus, wait for the command to be enabled and then press the key. A
// dialog's handler is registered before the key that opens it, because the modal window can hold
// up that key press.
class RecordCommandsWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so any text found on the clipboard was put there by the test itself.
    void init() { QGuiApplication::clipboard()->clear(); }

    void ThreeRowsCopiedWithCtrlCPasteIntoAnEmptyTableWithCtrlV()
    {
        TDemoCopy demo;
        QVERIFY(demo.Metadata);
        demo.Metadata->Database()->Execute(QStringLiteral("create table customers_copy(%1);").arg(CustomersColumns));
        demo.Metadata->Refresh();
        QVERIFY(OpenInDataTab(demo.Metadata, QStringLiteral("customers")));
        TTallowinDataView *view = DataView();
        QVERIFY(view);
        QTRY_VERIFY(view->Grid()->Model()->rowCount() > 3);
        QVERIFY(WaitForSettledGrid(view));
        QVERIFY(ActivateMainForm());
        const int name = ColumnOf(view, QStringLiteral("name"));
        QVERIFY(name >= 0);
        ClickCell(view, 0, name);
        // A click on row 0 and a Shift+click on row 2 select rows 0, 1 and 2.
        ClickCell(view, 2, name, Qt::ShiftModifier);
        QTRY_VERIFY(view->Grid()->View()->hasFocus());
        QCOMPARE(view->Grid()->GetSelectedCount(), 3);
        QVERIFY(WaitForCommand("acCopyRecords"));
        // Checked again after the wait, because new data arriving meanwhile would have started a
        // new selection and Ctrl+C would copy something else.
        QCOMPARE(view->Grid()->GetSelectedCount(), 3);
        QTest::keyClick(view->Grid()->View(), Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY(!ClipboardTextLines().isEmpty());
        const QStringList lines = ClipboardTextLines();
        // One line of column names and three records make four lines.
        QVERIFY2(lines.size() == 4, qPrintable(lines.join(QStringLiteral(" | "))));
        // Just the end of the line is compared, so a row id column in front does not matter.
        QVERIFY2(lines.at(0).endsWith(QStringLiteral("customer_id\tname\tcity\temail")), qPrintable(lines.at(0)));
        for (int i = 1; i <= 3; ++i) {
            const QString row = QStringLiteral("%1\tCustomer %1\t%2\tcustomer%1@example.com")
                                    .arg(i)
                                    .arg(QStringList{"York", "Bath", "Hull"}.at(i - 1));
            QVERIFY2(lines.at(i).endsWith(row), qPrintable(lines.at(i)));
        }

        QVERIFY(OpenInDataTab(demo.Metadata, QStringLiteral("customers_copy")));
        // The view is the same as before, and customers has an email field too. It is the empty
        // dataset that shows the new table has taken the old one's place.
        QTRY_VERIFY(view->Grid()->DataSet() && view->Grid()->DataSet()->Active() &&
                    view->Grid()->DataSet()->FindField(QStringLiteral("email")) && view->Grid()->DataSet()->IsEmpty());
        QVERIFY(WaitForSettledGrid(view));
        QVERIFY(ActivateMainForm());
        // An empty table has no cell to click, so the focus is set directly.
        view->Grid()->View()->setFocus();
        QTRY_VERIFY(view->Grid()->View()->hasFocus());
        QVERIFY(WaitForCommand("acPasteRecords"));
        QStringList sources, destinations;
        QString prompt;
        bool shown = false;
        OnNextModalWindow([&](QWidget *window) {
            auto *dialog = qobject_cast<TfrmFieldMapping *>(window);
            // Some other modal window is closed at once, so the key press below can return. shown
            // then stays false and the test fails instead of hanging.
            if (!dialog) {
                window->close();
                return;
            }
            shown = true;
            // Everything needed is copied out before OK is pressed, as the dialog need not outlive
            // the paste.
            prompt = dialog->Description();
            sources = dialog->SourceFields();
            destinations = dialog->DestFields();
            dialog->OkButton()->click();
        });
        QTest::keyClick(view->Grid()->View(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(shown);
        QCOMPARE(prompt, QStringLiteral("Please review the field mapping for the Paste operation:"));
        const QStringList columns{"customer_id", "name", "city", "email"};
        QCOMPARE(destinations, columns);
        QCOMPARE(sources, columns);
        // Read from the file, so the pasted rows must have been stored. In SQL, || with a null
        // gives null, so a column left out of the paste would spoil its whole line.
        QTRY_COMPARE(ColumnValues(demo.FileName, QStringLiteral("select name || '/' || city || '/' || email "
                                                                "from customers_copy order by customer_id")),
                     (QStringList{"Customer 1/York/customer1@example.com", "Customer 2/Bath/customer2@example.com",
                                  "Customer 3/Hull/customer3@example.com"}));
        QTRY_COMPARE(view->Grid()->Model()->rowCount(), 3);
    }

    void CtrlFFindsATextInTheGridAndF3GoesOn()
    {
        TDemoCopy demo;
        QVERIFY(OpenInDataTab(demo.Metadata, QStringLiteral("customers")));
        TTallowinDataView *view = DataView();
        QVERIFY(view);
        QTRY_VERIFY(view->Grid()->Model()->rowCount() > 6);
        QVERIFY(WaitForSettledGrid(view));
        QVERIFY(ActivateMainForm());
        // The search starts at customer 1 in the name column. The hit is in city, so the search
        // must move to another column as well as to another row.
        ClickCell(view, 0, ColumnOf(view, QStringLiteral("name")));
        QTRY_VERIFY(view->Grid()->View()->hasFocus());
        QVERIFY(WaitForCommand("acFind"));
        QString opened;
        OnNextModalWindow([&opened](QWidget *window) {
            opened = window->objectName();
            if (auto *dialog = qobject_cast<TfrmDataSearchDialog *>(window)) {
                dialog->SetSearchText(QStringLiteral("Bath"));
                dialog->OkButton()->click();
            } else {
                window->close();
            }
        });
        QTest::keyClick(view->Grid()->View(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(opened, QStringLiteral("frmDataSearchDialog"));
        // The cities go York, Bath, Hull, Leeds: the first hit is customer 2, the next one 6.
        QTRY_COMPARE(Current(view, QStringLiteral("customer_id")), QStringLiteral("2"));
        // Offscreen, the window gets the activation back only when asked (a user's click would).
        QVERIFY(ActivateMainForm());
        QVERIFY(view->Grid()->SelectedField());
        QCOMPARE(view->Grid()->SelectedField()->FieldName(), QStringLiteral("city"));
        QVERIFY(WaitForCommand("acFindNext"));
        QTest::keyClick(view->Grid()->View(), Qt::Key_F3);
        QTRY_COMPARE(Current(view, QStringLiteral("customer_id")), QStringLiteral("6"));
        QCOMPARE(view->Grid()->SelectedField()->FieldName(), QStringLiteral("city"));
        // Four cities repeat, so "Bath" comes at every fourth customer: after 2 and 6 follows 10.
        QTest::keyClick(view->Grid()->View(), Qt::Key_F3);
        QTRY_COMPARE(Current(view, QStringLiteral("customer_id")), QStringLiteral("10"));
        // Shift+F3 goes back to the hit before.
        QVERIFY(WaitForCommand("acFindPrev"));
        QTest::keyClick(view->Grid()->View(), Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE(Current(view, QStringLiteral("customer_id")), QStringLiteral("6"));
    }

    void CtrlFInTheSQLEditorOpensTheEditorsSearch()
    {
        TDemoCopy demo;
        QVERIFY(OpenInDataTab(demo.Metadata, QStringLiteral("customers")));
        // The Data tab is loaded first, so there is a filled grid that could be searched. The
        // focus in the SQL editor must decide which dialog Ctrl+F opens.
        QTRY_VERIFY(DataView() && DataView()->Grid()->Model()->rowCount() > 0);
        QVERIFY(ClickTab(QStringLiteral("SQL")));
        TTallowinSQLView *view = SQLView();
        QTRY_VERIFY(view && view->SynMemo()->isVisible());
        QVERIFY(ActivateMainForm());
        view->SynMemo()->setFocus();
        QTRY_VERIFY(view->SynMemo()->hasFocus());
        QVERIFY(WaitForCommand("acFind"));
        QString opened;
        OnNextModalWindow([&opened](QWidget *window) {
            opened = window->objectName();
            window->close();
        });
        QTest::keyClick(view->SynMemo(), Qt::Key_F, Qt::ControlModifier);
        // The object name tells the two searches apart: in the grid the same key opens
        // frmDataSearchDialog.
        QTRY_COMPARE(opened, QStringLiteral("frmTextSearchDialog"));
    }

    void FindPreviousInARichEditOutsideADataTabDoesNothing()
    {
        TDemoCopy demo;
        QVERIFY(ClickTab(QStringLiteral("SQL")));
        TTallowinSQLView *view = SQLView();
        QTRY_VERIFY(view && view->SynMemo()->isVisible());
        view->SetShowResults(TShowResults::srText);
        TQeltRichEdit *edit = view->TextResults();
        QTRY_VERIFY(edit->isVisible());
        edit->SetText(QStringLiteral("one cat\ntwo cat\nthree cat"));
        // The caret goes to the start of "two cat", with a match on the line above and more after
        // it. A search in either direction would therefore select text or move the caret.
        edit->setCursorPosition(1, 0);
        QVERIFY(ActivateMainForm());
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The dialog is shared, so it is hidden first: a dialog left open earlier would look like
        // an effect of this test. The text is set because finding again needs something to look
        // for.
        TFindDialog &dialog = SharedFindDialog();
        dialog.hide();
        dialog.SetFindText(QStringLiteral("cat"));
        // The rich edit's target does not search before the data and cannot go back.
        auto *findPrev = ApplicationMainForm()->findChild<QAction *>(QStringLiteral("acFindPrev"));
        QVERIFY(findPrev);
        QVERIFY(WaitForCommand("acFindNext"));
        QVERIFY(!findPrev->isEnabled());
        QTest::keyClick(edit, Qt::Key_F3, Qt::ShiftModifier);
        // The key is stopped by the disabled action. Calling the command's method directly passes
        // that by and checks that the method itself does nothing either.
        MainModel()->acFindPrevExecute(nullptr);
        // Gives the event loop time to run anything the two attempts may have queued, before the
        // dialog and the caret are checked.
        QTest::qWait(50);
        QVERIFY(!dialog.isVisible());
        int line = -1, index = -1;
        edit->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 0);
        QVERIFY(!edit->hasSelectedText());
        // F3 there continues the editor's search in its find dialog.
        QTest::keyClick(edit, Qt::Key_F3);
        QTRY_VERIFY(dialog.isVisible());
        QVERIFY(dialog.FindNextFlag());
        // Leaves the shared dialog closed for whatever uses it next.
        dialog.hide();
    }
};

int main(int argc, char *argv[])
{
    // There is no picture to check here, so the screenshot function just returns 0, meaning no
    // failures.
    Test::RunTabWindowTest<RecordCommandsWindowTest>(argc, argv, [] { return 0; });
}

#include "RecordCommandsWindowTest.moc"
