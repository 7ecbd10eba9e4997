// The SQL tab in the real main window as the program starts it, on a copy of the demo database:
// a row changed in the Data tab is read back by a typed SELECT run with F5, Ctrl+L explains it,
// and Ctrl+S saves the script. With TALLOWIN_SCREENSHOT set (under Xvfb) it checks the pixels and
// saves a screenshot instead.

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
#include "tabs/TTallowinDataViewModel.h"
#include "tabs/TTallowinSQLViewModel.h"
#include "tabs/views/TQeltDBNavigator.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TTallowinDataView.h"
#include "tabs/views/TTallowinDataViewFactory.h"
#include "tabs/views/TTallowinSQLView.h"
#include "tabs/views/TabViews.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/TViewFactory.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TMessageBoxDialog.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TQeltTreeList.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QStandardItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Waits until the main window's command is enabled.
bool WaitForCommand(const char *name)
{
    auto *action = ApplicationMainForm()->findChild<QAction *>(QString::fromLatin1(name));
    return action && QTest::qWaitFor([action] { return action->isEnabled(); }, 5000);
}

TTallowinSQLView *SQLView()
{
    QWidget *form = ApplicationMainForm();
    return form ? form->findChild<TTallowinSQLView *>() : nullptr;
}

// Clicks the main page control's "SQL" tab.
bool ClickSQLTab()
{
    QTabBar *tabs = Panel()->PageControl()->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("SQL")) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            return true;
        }
    }
    return false;
}

// Types a new name into the first row's "name" cell of the Data tab and posts it; the typed name.
QString ChangeFirstName(TTallowinDataView *view)
{
    TQeltGridDBTableView *grid = view->Grid()->View();
    int column = -1;
    for (int i = 0; i < view->Grid()->Model()->columnCount(); ++i) {
        if (view->Grid()->Model()->ColumnField(i)->FieldName() == QLatin1String("name"))
            column = i;
    }
    if (column < 0)
        return QString();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(view->Grid()->Model()->index(0, column)).center());
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    if (!editor)
        return QString();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Typed In The Data Tab"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Down);
    return QStringLiteral("Typed In The Data Tab");
}

// The text of the grid's cell of the field in the first row.
QString FirstRowCell(TTallowinSQLView *view, const QString &field)
{
    TDataSetTableModel *model = view->Grid()->Model();
    for (int i = 0; i < model->columnCount(); ++i) {
        if (model->ColumnField(i)->FieldName() == field)
            return model->data(model->index(0, i), Qt::DisplayRole).toString();
    }
    return QString();
}

// The walk of a user: a table's row changed in the Data tab, then read back in the SQL tab by
// its key, its plan, and the script saved.
bool Walk(TDemoCopy &demo, QString &failure)
{
    const auto fail = [&failure](const char *what) {
        failure = QString::fromLatin1(what);
        return false;
    };
    if (!OpenInDataTab(demo.Metadata, QStringLiteral("customers")))
        return fail("no customers node or Data tab");
    TTallowinDataView *data = DataView();
    if (!QTest::qWaitFor([data] { return data && data->Grid()->Model()->rowCount() > 1; }, 10000))
        return fail("the Data tab shows no rows");
    const QString typed = ChangeFirstName(data);
    if (typed.isEmpty())
        return fail("no cell editor");
    const QString key = ColumnValues(demo.FileName, QStringLiteral("select customer_id from customers where name = '") +
                                                        typed + QStringLiteral("'"))
                            .value(0);
    if (key.isEmpty())
        return fail("the typed name is not in the file");
    if (!ClickSQLTab())
        return fail("no SQL tab");
    TTallowinSQLView *view = SQLView();
    if (!QTest::qWaitFor([view] { return view && view->SynMemo()->isVisible(); }, 5000))
        return fail("the SQL editor is not shown");
    view->SynMemo()->setFocus();
    QWidget *typing = view->SynMemo();
    // A text restored from an earlier session's auto-save goes first.
    QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(typing, Qt::Key_Delete);
    QTest::keyClicks(typing, QStringLiteral("select * from customers where customer_id = ") + key);
    // The commands follow the typed text once the window's command state catches up.
    if (!WaitForCommand("acExecuteSQL"))
        return fail("Execute SQL stays disabled");
    QTest::keyClick(typing, Qt::Key_F5);
    if (!QTest::qWaitFor([view] { return view->Grid()->Model()->rowCount() == 1; }, 10000)) {
        failure = QStringLiteral("the result grid shows no row (%1; %2)")
                      .arg(view->SynMemo()->Text(), Panel()->QueryStatus());
        return false;
    }
    if (FirstRowCell(view, QStringLiteral("name")) != typed)
        return fail("the result grid does not show the changed name");
    if (!Panel()->QueryStatus().startsWith(QLatin1String("Query executed in ")) ||
        !Panel()->QueryStatus().endsWith(QLatin1String(" ms")))
        return fail("the status bar has no run time");
    if (!Panel()->RowsAffectedStatus().startsWith(QLatin1String("0 rows affected, ")))
        return fail("the status bar has no change count");
    if (view->ExecuteButton()->text() != QLatin1String("Execute"))
        return fail("the Execute button does not read \"Execute\"");
    if (!WaitForCommand("acExplainQueryPlan"))
        return fail("Explain Query Plan stays disabled");
    QTest::keyClick(view->SynMemo(), Qt::Key_L, Qt::ControlModifier);
    if (!QTest::qWaitFor([view] { return view->Pages()->currentIndex() == 1; }, 5000))
        return fail("Ctrl+L does not show the Plan page");
    if (view->PlanTree()->topLevelItemCount() < 1)
        return fail("the plan has no node");
    return true;
}

} // namespace

class SQLTabWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void TheWholeWalk()
    {
        TDemoCopy demo(TDemoCopy::TOpening::ThroughFileOpen);
        QVERIFY(demo.Metadata);
        QString failure;
        QVERIFY2(Walk(demo, failure), qPrintable(failure));
        // Ctrl+S saves the script where the save dialog points; the caption loses its "*".
        TTallowinSQLView *view = SQLView();
        auto *model = qobject_cast<TTallowinSQLViewModel *>(MainModel()->SelectedViewModel());
        QVERIFY(model);
        // The run auto-saved the untitled text; a further key makes it unsaved again.
        QTest::keyClick(view->SynMemo(), Qt::Key_Space);
        QTRY_VERIFY(model->Title().startsWith(QLatin1Char('*')));
        // Ctrl+S on the untitled script asks for its name in the save dialog.
        const QString script = demo.Folder.filePath(QStringLiteral("walk.sql"));
        QVERIFY(WaitForCommand("acSaveSQLScript"));
        bool typed = false;
        TypeIntoNextFileDialog(script, &typed);
        QTest::keyClick(view->SynMemo(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(typed);
        QTRY_VERIFY(QFileInfo::exists(script));
        QTRY_VERIFY(!model->Title().startsWith(QLatin1Char('*')));
        QCOMPARE(model->Title(), QStringLiteral("walk.sql"));

        // A right click in the editor opens the editor menu with the SQL commands, and the saved
        // script is among its recent scripts.
        QMenu *menu = view->SQLPopupMenu();
        const QPoint inside = view->SynMemo()->viewport()->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, inside, view->SynMemo()->viewport()->mapToGlobal(inside));
        QApplication::sendEvent(view->SynMemo()->viewport(), &click);
        QTRY_VERIFY(menu->isVisible());
        QStringList captions;
        QMenu *recent = nullptr;
        for (QAction *action : menu->actions()) {
            captions.append(WithoutAccelerators(action->text()));
            if (action->menu() && WithoutAccelerators(action->text()) == QLatin1String("Open Recent SQL Script"))
                recent = action->menu();
        }
        menu->hide();
        QVERIFY2(captions.contains(QStringLiteral("Execute SQL")), qPrintable(captions.join(QLatin1Char('|'))));
        QVERIFY(captions.contains(QStringLiteral("Explain Query Plan")));
        QVERIFY(recent);
        QStringList entries;
        for (QAction *action : recent->actions())
            entries.append(action->text());
        QVERIFY2(entries.contains(script), qPrintable(entries.join(QLatin1Char('|'))));
    }
};

namespace {

// Under Xvfb: the walk, then the X server's pixels of the tree, the editor and the result grid.
int CheckScreenshot()
{
    QWidget *form = ApplicationMainForm();
    form->resize(1200, 760);
    form->move(0, 0);
    QElapsedTimer waited;
    waited.start();
    while (!Panel()->QueryStatus().startsWith(QLatin1String("Ready")) && waited.elapsed() < 20000)
        QTest::qWait(50);
    QTest::qWait(1000);
    // Without a window manager the form becomes active only when asked; the commands' keys
    // reach the active window.
    form->activateWindow();
    QApplication::setActiveWindow(form);
    TDemoCopy demo;
    QString failure;
    if (!Walk(demo, failure)) {
        std::printf("walk: %s\n", qPrintable(failure));
        return 2;
    }
    // The results, not the plan, for the picture.
    SQLView()->Pages()->setCurrentIndex(0);
    QTest::qWait(1000);
    const auto rectOf = [form](const QWidget *widget) {
        return QRect(widget->mapTo(form, QPoint(0, 0)) + form->geometry().topLeft(), widget->size());
    };
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    int failures = 0;
    for (const auto &[name, rect] : {std::pair<const char *, QRect>{"tree", rectOf(Panel()->TreeView())},
                                     {"editor", rectOf(SQLView()->SynMemo())},
                                     {"grid", rectOf(SQLView()->Grid())}}) {
        const int colours = Test::ColourCount(screen, rect);
        std::printf("%s: %d colours\n", name, colours);
        if (colours <= 2)
            ++failures;
    }
    const QString folder = qEnvironmentVariable("TALLOWIN_SCREENSHOT");
    QDir().mkpath(folder);
    screen.copy(form->frameGeometry().intersected(screen.rect()))
        .save(QDir(folder).filePath(QStringLiteral("sql-tab.png")));
    return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    Test::RunTabWindowTest<SQLTabWindowTest>(argc, argv, &CheckScreenshot);
}

#include "SQLTabWindowTest.moc"
