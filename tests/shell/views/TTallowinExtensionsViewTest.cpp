// The Extensions tab offscreen: the factory's bindings to the real view model and main view
// model, the grids' captions and rows with the test extension loaded, the functions group's
// width, the remembered height, caption clicks, the popup's commands, and the load dialog.

#include "shell/views/TTallowinExtensionsView.h"

#include "../../sqlite/SQLiteTestLibraries.h"
#include "../SettingsTestSupport.h"
#include "foundation/TServices.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "platform/dataaccess/TDataSource.h"
#include "schema/TDLSQLiteMetadata.h"
#include "shell/TTallowinExtensionsViewModel.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/views/TTallowinExtensionsViewFactory.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "sqlite/TSQLite3DriverHackExtensions.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/views/GridTexts.h"
#include "support/views/TFakeOpenDialog.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltSplitter.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Serves twice: as the entry point handed to the loader and as the text expected in the extensions
// grid.
const QString TestEntry = QStringLiteral("sqlite3_tallowintest_init");

// The texts of the column with that caption, top to bottom.
QStringList Column(TQeltDBGrid *grid, const QString &caption)
{
    QStringList values;
    QAbstractItemModel *model = grid->View()->model();
    // A view without a model gives an empty list, and so does a caption that no column has. A
    // caller waiting for rows can therefore ask again and again while the grid is still being
    // filled.
    for (int column = 0; model && column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() != caption)
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            values.append(model->index(row, column).data().toString());
    }
    return values;
}

// The tab as the main window builds it: a page of a page control, bound by the factory to the
// main view model's own Extensions tab.
struct TBoundExtensionsView
{
    explicit TBoundExtensionsView(int width = 900)
    {
        // The size is set before the tab is built and shown, so the first layout already has the
        // width a case asks for.
        Pages.resize(width, 600);
        Container = Pages.AddTab(QString());
        // The tab's model is not created here but looked up in the main view model, so the tests
        // use the instance the application would. The cast gives null if there is none, which the
        // first case checks.
        Model =
            qobject_cast<TTallowinExtensionsViewModel *>(Main.FindTab(TTallowinExtensionsViewModel::staticMetaObject));
        TTallowinExtensionsViewFactory().BindViewModelToView(Model, &Main, Container);
        // The factory hands nothing back; the view is found as a child of the container it was
        // built into.
        View = Container->findChild<TTallowinExtensionsView *>();
        Pages.show();
        // Lets the pending layout and show events run, so that sizes read right after the
        // construction are real.
        QApplication::processEvents();
    }
    TDLSQLiteDatabaseExt *Connection() const
    {
        // Null when no database is current or when it is of another class. The cases use the
        // result directly, so they open an in-memory database first.
        return Main.CurrentMetadata() ? qobject_cast<TDLSQLiteDatabaseExt *>(Main.CurrentMetadata()->Database())
                                      : nullptr;
    }

    // Members are destroyed in reverse order, so the page control and the view in it go before the
    // main view model they are bound to. The three pointers below own nothing.
    TTallowinMainViewModel Main;
    TQeltPageControl Pages;
    QWidget *Container = nullptr;
    TTallowinExtensionsViewModel *Model = nullptr;
    TTallowinExtensionsView *View = nullptr;
};

} // namespace

class TTallowinExtensionsViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first case. The services registered here stay for the
    // whole run, so the cases share the fakes held in the fields at the end of the class.
    void initTestCase()
    {
        RegisterSQLiteDriverClasses(TSQLite3DriverList::Instance());
        StartApplicationSettings();
        ApplicationSettings()->SetSQLiteLibrary(QStringLiteral("libsqlite3.so.0"));
        RegisterVclObjectEditor();
        RegisterExtensionsTab();
        UseUxGuide(FGuide);
        UsePersistedProperties(FPersisted);
        // The factory returns the same object each time, so a case can set the file to be chosen
        // and count the calls on the very dialog the application code gets.
        RegisterServiceFactory<TFakeOpenDialog, IOpenDialog>([this]() { return FOpenDialog; });
    }

    // Runs after each case and each data row. SQLite keeps auto-extensions for the whole process
    // and loads them into every connection opened later, so one left over would show up in the
    // grids of the next case. The base units go back to 8 and 13 for the same reason: one row
    // changes them in the shared guide.
    void cleanup()
    {
        if (auto *driver = dynamic_cast<TSQLite3DriverHackExtensions *>(TSQLite3DriverList::Instance().SQLite3Driver()))
            driver->sqlite3drv_reset_auto_extension();
        FGuide->SetBaseUnits(8, 13);
    }

    void TheFactoryBindsTheRealViewToTheRealModel()
    {
        TBoundExtensionsView tab;
        QVERIFY(tab.Model);
        QVERIFY(tab.View);
        QCOMPARE(tab.Container->property("Caption").toString(), QStringLiteral("Extensions"));
        // Compares the data sets by address: each of the three grids must be fed by the model's
        // own set, not by one that merely looks alike.
        QCOMPARE(tab.View->ExtensionsDataSource()->DataSet(), tab.Model->ExtensionsDataSet());
        QCOMPARE(tab.View->FunctionsDataSource()->DataSet(), tab.Model->FunctionsDataSet());
        QCOMPARE(tab.View->CollationsDataSource()->DataSet(), tab.Model->CollationsDataSet());
        // The current database reaches the tab, and the tab's row the main view model.
        tab.Main.acFileNewMemoryExecute(nullptr);
        QCOMPARE(tab.Model->Metadata(), tab.Main.CurrentMetadata());
        tab.Connection()->LoadExtension(TestLib(QStringLiteral("testext")), TestEntry);
        // The row arrives through the event loop, so it is waited for; the comparison that follows
        // can then be made at once.
        QTRY_VERIFY(tab.Model->CurrentExtension());
        // The main view model holds the row as a plain QObject, and QCOMPARE needs both sides to
        // have the same type, hence the cast.
        QCOMPARE(tab.Main.CurrentExtension(), static_cast<QObject *>(tab.Model->CurrentExtension()));
    }

    void TheGridsShowTheLoadedExtension()
    {
        TBoundExtensionsView tab;
        tab.Main.acFileNewMemoryExecute(nullptr);
        tab.Connection()->LoadExtension(TestLib(QStringLiteral("testext")), TestEntry);
        // Waiting for exactly one row with this entry point also makes sure that the grids are
        // filled before the direct checks below.
        QTRY_COMPARE(Column(tab.View->ExtensionsGrid(), QStringLiteral("Entry Point")), QStringList{TestEntry});
        QCOMPARE(Captions(tab.View->ExtensionsGrid()),
                 (QStringList{"File Name", "Entry Point", "Auto", "Loaded", "With database"}));
        QCOMPARE(Captions(tab.View->FunctionsGrid()), (QStringList{"Name", "Installer Function", "Encoding", "Args"}));
        QCOMPARE(Captions(tab.View->CollationsGrid()), (QStringList{"Name", "Installer Function", "Encoding"}));
        // The extension brings this function along, so finding it shows that the functions grid
        // follows the current extension.
        QVERIFY(Column(tab.View->FunctionsGrid(), QStringLiteral("Name")).contains(QStringLiteral("tallowin_half")));
        QVERIFY(tab.View->ExtensionsGrid()->ReadOnly());
        QVERIFY(tab.View->FunctionsGrid()->ReadOnly());
        QVERIFY(tab.View->CollationsGrid()->ReadOnly());
    }

    void TheFunctionsGroupTakesHalfTheWidth_data()
    {
        QTest::addColumn<int>("horz");
        QTest::addColumn<int>("vert");
        QTest::addColumn<int>("width");
        QTest::newRow("8 and 13") << 8 << 13 << 900;
        // Other base units together with another width, so a spacing or size fixed for 8 and 13
        // would not pass.
        QTest::newRow("12 and 20") << 12 << 20 << 700;
    }
    void TheFunctionsGroupTakesHalfTheWidth()
    {
        QFETCH(int, horz);
        QFETCH(int, vert);
        QFETCH(int, width);
        // Set before the tab is built, so the view is laid out with these units from the start.
        FGuide->SetBaseUnits(horz, vert);
        TBoundExtensionsView tab(width);
        const int spacing = FGuide->GetSpacingSmallestSpaceBetweenControlsHorz();
        // With a spacing of 0 the formula below would hold for a layout that ignores the gaps.
        QVERIFY(spacing > 0);
        // Three gaps are taken off the width before it is halved, with integer division: a view
        // 900 wide with a spacing of 5 gives (900 - 15) / 2 = 442.
        QTRY_COMPARE(tab.View->FunctionsGroupBox()->width(), (tab.View->width() - 3 * spacing) / 2);
        QCOMPARE(tab.View->HorzSplitter()->height(), FGuide->GetDefaultSplitterHeight());
    }

    void TheExtensionsHeightSurvivesARestart()
    {
        int stored = 0;
        {
            TBoundExtensionsView tab;
            // Adding 37 makes sure that the stored height differs from the one a new view starts
            // with; a start at 200, say, would be stored as 237.
            stored = tab.View->ExtensionsGroupBox()->height() + 37;
            tab.View->ExtensionsGroupBox()->SetHeight(stored);
            QApplication::processEvents();
            QTRY_COMPARE(tab.View->ExtensionsGroupBox()->height(), stored);
        }
        // The first tab was destroyed with its block, so the height can only come from the fake
        // store of persisted properties, which both tabs use.
        TBoundExtensionsView again;
        QTRY_COMPARE(again.View->ExtensionsGroupBox()->height(), stored);
    }

    void ACaptionClickFocusesItsGrid_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("grid");
        QTest::newRow("extensions") << "ExtensionsGroupBox"
                                    << "ExtensionsGrid";
        QTest::newRow("functions") << "FunctionsGroupBox"
                                   << "FunctionsGrid";
        QTest::newRow("collations") << "CollationsGroupBox"
                                    << "CollationsGrid";
    }
    void ACaptionClickFocusesItsGrid()
    {
        QFETCH(QString, group);
        QFETCH(QString, grid);
        TBoundExtensionsView tab;
        tab.Pages.activateWindow();
        // Qt reports a widget as focused only in the active window, so the focus check below would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&tab.Pages));
        auto *box = tab.View->findChild<TExtensionsGroupBox *>(group);
        auto *target = tab.View->findChild<TQeltDBGrid *>(grid);
        QVERIFY(box);
        QVERIFY(target);
        // The point lies 2 pixels below the top edge at half width: on the caption line, above the
        // grid, so it is the group box that gets the click and has to pass the focus on.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, 2));
        QTRY_VERIFY(target->View()->hasFocus());
    }

    void ThePopupHoldsTheThreeCommands()
    {
        QMainWindow mainWindow;
        FGuide->SetMainForm(&mainWindow);
        // Declared after the window and before the tab, so the tab is destroyed first, then the
        // guide forgets the window, and the window goes last. This also holds when a check fails
        // and the case returns early.
        const auto restore = qScopeGuard([this] { FGuide->SetMainForm(nullptr); });
        TBoundExtensionsView tab;
        QMenu *menu = tab.View->findChild<QMenu *>(QStringLiteral("ExtensionGridPopupMenu"));
        QVERIFY(menu);
        QStringList items;
        // Separators are written as "-" and the accelerator marks are dropped, so one comparison
        // covers the items, their order and their grouping.
        for (QAction *action : menu->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text().remove(QLatin1Char('&')));
        QCOMPARE(items, (QStringList{"Load Extension", "Unload Extension", "-", "Load With This Database"}));
    }

    void LoadExtensionOpensTheOptionsDialog()
    {
        TBoundExtensionsView tab;
        tab.Main.acFileNewMemoryExecute(nullptr);
        QString title;
        QStringList labels;
        // Starts as true and is cleared inside the handler, so the check fails if the dialog never
        // appeared.
        bool hasApply = true;
        // Queued before the command is executed, because that call returns only when the dialog
        // has closed.
        OnNextModalWindow([&](QWidget *window) {
            title = window->windowTitle();
            // The texts are reduced to bare captions, "&File Name:" becoming "File Name", to match
            // the list below.
            for (QLabel *label : window->findChildren<QLabel *>())
                labels.append(label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
            hasApply = false;
            QPushButton *cancel = nullptr;
            for (QPushButton *button : window->findChildren<QPushButton *>()) {
                const QString caption = button->text().remove(QLatin1Char('&'));
                // An Apply button may exist as long as it is hidden; only a visible one counts.
                if (caption == QStringLiteral("Apply") && button->isVisible())
                    hasApply = true;
                if (caption == QStringLiteral("Cancel"))
                    cancel = button;
            }
            // The window must be closed one way or the other, or the command would not return from
            // its modal loop.
            if (cancel)
                cancel->click();
            else
                window->close();
        });
        tab.Main.acLoadExtensionExecute(nullptr);
        QCOMPARE(title, QStringLiteral("Select extension options"));
        for (const char *label : {"File Name", "Entry Point", "Auto", "Load whenever this database is opened"})
            QVERIFY2(labels.contains(QLatin1String(label)), qPrintable(labels.join(u'|')));
        QVERIFY(!hasApply);
        // Gives anything still queued a chance to run, so an extension loaded late despite Cancel
        // would be counted.
        QApplication::processEvents();
        QCOMPARE(tab.Model->Extensions().Count(), 0);
    }

    void TheFileDialogAndATypedEntryPointLoadTheExtension_data()
    {
        QTest::addColumn<bool>("isAuto");
        QTest::newRow("into the database") << false;
        QTest::newRow("as an auto-extension") << true;
    }
    void TheFileDialogAndATypedEntryPointLoadTheExtension()
    {
        QFETCH(bool, isAuto);
        TBoundExtensionsView tab;
        tab.Main.acFileNewMemoryExecute(nullptr);
        const QString library = TestLib(QStringLiteral("testext"));
        // Stands for the user's choice in the file dialog. The guard below clears it on every way
        // out, since the fake is shared with the other cases.
        FOpenDialog->Chosen = library;
        const auto forget = qScopeGuard([this] { FOpenDialog->Chosen.clear(); });
        // The fake keeps counting across the data rows, so the check below uses the difference.
        const int executions = FOpenDialog->Executions;
        // Differs from the empty text expected later, so the case fails if the handler never
        // reached the entry point.
        QString guessed = QStringLiteral("(not shown)");
        QString failure;
        OnNextModalWindow([&](QWidget *window) {
            auto *button = window->findChild<QAbstractButton *>(QStringLiteral("btnFileName"));
            auto *fileName = window->findChild<QLineEdit *>(QStringLiteral("edtFileName"));
            auto *entryPoint = window->findChild<QLineEdit *>(QStringLiteral("edtEntryPoint"));
            auto *autoToggle = window->findChild<QWidget *>(QStringLiteral("tglAuto"));
            QPushButton *ok = nullptr;
            for (QPushButton *candidate : window->findChildren<QPushButton *>())
                if (candidate->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                    ok = candidate;
            // The handler cannot end the case from here, so it records the reason and closes the
            // window to release the modal loop. The text is checked as soon as the command
            // returns.
            if (!button || !fileName || !entryPoint || !autoToggle || !ok) {
                failure = QStringLiteral("a control of the dialog is missing");
                window->close();
                return;
            }
            // Opens the fake file dialog, which answers with the chosen library; the file name has
            // to be in the row directly afterwards.
            QTest::mouseClick(button, Qt::LeftButton);
            if (fileName->text() != library)
                failure = QStringLiteral("the chosen file is not in the row: ") + fileName->text();
            // The test library's entry point cannot be derived from its name.
            guessed = entryPoint->text();
            // The entry point is typed after its guessed text was recorded; as that is empty, the
            // keys produce exactly the name.
            entryPoint->setFocus();
            QTest::keyClicks(entryPoint, TestEntry);
            // The click goes into the left end of the switch, half its height from both edges: for
            // a switch 20 pixels high, the point (10, 10).
            if (isAuto)
                QTest::mouseClick(autoToggle, Qt::LeftButton, {},
                                  QPoint(autoToggle->height() / 2, autoToggle->height() / 2));
            ok->click();
        });
        tab.Main.acLoadExtensionExecute(nullptr);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(FOpenDialog->Executions, executions + 1);
        QCOMPARE(guessed, QString());
        QTRY_COMPARE(Column(tab.View->ExtensionsGrid(), QStringLiteral("Entry Point")), QStringList{TestEntry});
        QCOMPARE(tab.Model->Extensions().Count(), 1);
        const TSQLiteExtensionInfo *info = tab.Model->Extensions().Items(0);
        QCOMPARE(info->FileName(), library);
        QVERIFY(info->Loaded());
        // Both rows end with a loaded extension; this flag is what tells them apart.
        QCOMPARE(info->Auto(), isAuto);
        QVERIFY(Column(tab.View->FunctionsGrid(), QStringLiteral("Name")).contains(QStringLiteral("tallowin_half")));
    }

private:
    // Begins with the same units that cleanup restores, so the first case meets the same guide as
    // the later ones.
    std::shared_ptr<TFakeUxGuide> FGuide = std::make_shared<TFakeUxGuide>(8, 13);
    std::shared_ptr<TFakeOpenDialog> FOpenDialog = std::make_shared<TFakeOpenDialog>();
    std::shared_ptr<TFakePersistedProperties> FPersisted = std::make_shared<TFakePersistedProperties>();
};

QTEST_MAIN(TTallowinExtensionsViewTest)
#include "TTallowinExtensionsViewTest.moc"
