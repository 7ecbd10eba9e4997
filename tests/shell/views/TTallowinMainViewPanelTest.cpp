// The main window panel on its own (over the real settings object, without the main view model):
// header path shortening, progress, the redraw freeze, layout save and restore, the bars from a
// small command model, the tree mirroring over a fake adapter, and the exception handler.

#include "shell/views/TTallowinMainViewPanel.h"

#include "../SettingsTestSupport.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/ILogger.h"
#include "foundation/TLogging.h"
#include "platform/crashreport/TCrashReport.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "shell/views/MainExceptionHandler.h"
#include "sqlite/ESQLiteException.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "ui/TQeltActionList.h"
#include "ui/TQeltMenu.h"
#include "ui/TTreeViewAdapter.h"
#include "ui/views/TQeltBarManager.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltStatusBar.h"
#include "ui/views/TQeltTreeList.h"
#include "ui/views/TViewForm.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <stdexcept>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// A tree of named objects: the root's children are databases, theirs are objects.
class TFakeAdapter : public TTreeViewAdapter
{
public:
    TFakeAdapter() { FRoot.setObjectName(QStringLiteral("root")); }

    // A null parent puts the object under the root, which makes it a database. Parents own their
    // children, so the whole tree is freed with the adapter, and nodes come in the order they were
    // added.
    QObject *Add(QObject *parent, const QString &name)
    {
        auto *object = new QObject(parent ? parent : &FRoot);
        object->setObjectName(name);
        return object;
    }

    // The interface hands out a non-const object from a const method, hence the cast.
    QObject *GetRoot() const override { return const_cast<QObject *>(&FRoot); }
    void SetRoot(QObject *) override {}
    QString GetText(QObject *item) const override { return item->objectName(); }
    QString GetName(QObject *item) const override { return item->objectName(); }
    QString GetIconName(QObject *) const override { return QString(); }
    // The index must lie below GetItemCount for the same parent, as at() does not accept one
    // outside the list.
    QObject *GetItem(QObject *parent, int index) const override { return parent->children().at(index); }
    int GetItemCount(QObject *parent) const override { return static_cast<int>(parent->children().size()); }

private:
    QObject FRoot;
};

// Records the log's lines.
class TRecordingLogger : public ILogger
{
public:
    // Keeps the message and drops the second argument, so the tests compare message text alone.
    void Log(const QString &msg, const QString &) override { Lines.append(msg); }
    void CheckStartupTime(std::chrono::milliseconds) override {}
    QStringList Lines;
};

// Counts one unit for each character, so the widths in the path rows are plain string lengths and
// do not depend on a font.
int CharacterWidth(const QString &text)
{
    return static_cast<int>(text.size());
}

// Reads the direct children only; deeper levels need a call on the child item.
QStringList Texts(const QStandardItem *parent)
{
    QStringList texts;
    for (int i = 0; i < parent->rowCount(); ++i)
        texts.append(parent->child(i)->text());
    return texts;
}

// Builds a toolbar "bar_miA" with one button and a "Recent" sub-menu in the main menu.
void BuildSmallBars(TQeltActionList &actions, TQeltMenu &mainMenu, TQeltMenu &toolbarMenu)
{
    // The one command that both menu models refer to by name. The lookup happens in
    // CreateBarsFromMenus, where an unknown name raises.
    actions.Add(QStringLiteral("acOne"), QStringLiteral("One"), QString());
    // An empty parent makes a top-level entry: here it becomes the menu "bar_MainMenu_miA", and in
    // the toolbar model below the toolbar "bar_miA".
    mainMenu.Add(QStringLiteral("miA"), QString(), QString(), QStringLiteral("A"));
    mainMenu.Add(QStringLiteral("miOne"), QStringLiteral("miA"), QStringLiteral("acOne"), QString());
    // This entry has no command. AttachRecentFilesList later finds it by the ending
    // "_miFileReopen".
    mainMenu.AddSubItem(QStringLiteral("miFileReopen"), QStringLiteral("miA"), QStringLiteral("Recent"));
    toolbarMenu.Add(QStringLiteral("miA"), QString(), QString(), QStringLiteral("A"));
    toolbarMenu.Add(QStringLiteral("miOneButton"), QStringLiteral("miA"), QStringLiteral("acOne"), QString());
}

} // namespace

// Each test and each data row gets a new form and panel from init, while the clock, the settings
// object and the registered services are shared by the whole run. A test that changes the settings
// for others has to put them back.
class TTallowinMainViewPanelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TViewForm> FForm;
    // Owned by the form, which is its parent, so it must not be deleted here.
    TTallowinMainViewPanel *FPanel = nullptr;
    // The panel's clock in milliseconds. It moves only when a test adds to it and is not reset
    // between tests, so tests of progress first add 5000 to get clear of earlier reports.
    qint64 FNow = 100000;

    void NewPanel()
    {
        FForm = std::make_unique<TViewForm>();
        FPanel = new TTallowinMainViewPanel(FForm.get());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The exception tests read logged lines, so logging is on for the whole run.
        TLogging::SetEnabled(true);
        StartApplicationSettings();
        TTallowinMainViewPanel::RegisterServices();
        // The lambda reads FNow at each call, so adding to FNow moves the panel's time at once. It
        // holds this, and the test object in main outlives the run.
        TTallowinMainViewPanel::SetTickSource([this]() { return FNow; });
    }

    void init() { NewPanel(); }

    // Some tests call this themselves to see what happens without a window. The framework then
    // calls it again, which is harmless because resetting an empty pointer does nothing.
    void cleanup()
    {
        FForm.reset();
        FPanel = nullptr;
    }

    // --- header ---

    void ShortensPathsToTheWidth_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QString>("expected");
        // The path has 22 characters, so it fits in 100 and comes back unchanged.
        QTest::newRow("fits") << "/home/user/db/sales.db" << 0 << 100 << "/home/user/db/sales.db";
        // Even ".../sales.db" needs 12 characters, more than the 10 allowed, so the bare file name
        // with its 8 is left.
        QTest::newRow("only the file name") << "/home/user/db/sales.db" << 0 << 10 << "sales.db";
        // Mode 0 keeps the folders nearest the file. "C:/.../db/sales.db" takes 18 of the 20
        // characters; adding "projects/" would make it 27.
        QTest::newRow("with a drive, last folders")
            << "C:/data/projects/db/sales.db" << 0 << 20 << "C:/.../db/sales.db";
        // Mode 1 keeps the folders nearest the drive. The result is exactly 20 characters long, so
        // a text as wide as the limit still fits.
        QTest::newRow("with a drive, first folders")
            << "C:/data/projects/db/sales.db" << 1 << 20 << "C:/data/.../sales.db";
        // With the drive the text would take 22 characters; without it 19, so the drive is given
        // up before the dots are.
        QTest::newRow("drive does not fit") << "C:/a/b/verylongname.db" << 0 << 20 << ".../verylongname.db";
        // No server or share name is kept as a drive. ".../db/sales.db" has 15 characters, and
        // "share/" would bring it to 21, one too many.
        QTest::newRow("two leading separators") << "//server/share/db/sales.db" << 0 << 20 << ".../db/sales.db";
        // The full path has 23 characters and the shortened one exactly 21, the limit.
        QTest::newRow("leading separator has no drive")
            << "/data/projects/sales.db" << 0 << 21 << ".../projects/sales.db";
        // An empty path stays empty even with no width at all, and no dots are added.
        QTest::newRow("empty") << "" << 0 << 0 << "";
    }
    void ShortensPathsToTheWidth()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(int, maxWidth);
        QFETCH(QString, expected);
        QCOMPARE(ShortenPathToWidth(path, QLatin1Char('/'), &CharacterWidth, mode, maxWidth), expected);
    }

    void TheFileLabelShowsTheShortenedPathAndTheFullOneAsHint()
    {
        // The form is made narrow so that the path cannot fit. The label measures with a real
        // font, so the test checks the ending and that the text became shorter, not the exact
        // text.
        FForm->resize(300, 400);
        const QString path = QStringLiteral("/home/someone/projects/a/very/deep/folder/structure/database.db");
        FPanel->SetFileDescription(path);
        QVERIFY(FPanel->FileLabel()->text().endsWith(QLatin1String("database.db")));
        QVERIFY(FPanel->FileLabel()->text().size() < path.size());
        QCOMPARE(FPanel->FileLabel()->toolTip(), path);
    }

    // --- progress ---

    void ProgressShowsTheMessageWithCounts_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with a total") << 5 << 20 << "Loading 5 of 20, 25.00%";
        // Without a total there is nothing to divide by, so the count is shown alone.
        QTest::newRow("a value without a total") << 7 << 0 << "Loading 7";
        // A value of zero without a total adds nothing to the message.
        QTest::newRow("neither") << 0 << 0 << "Loading";
        QTest::newRow("a third") << 1 << 3 << "Loading 1 of 3, 33.33%";
    }
    void ProgressShowsTheMessageWithCounts()
    {
        QFETCH(int, value);
        QFETCH(int, total);
        QFETCH(QString, expected);
        // Steps well past the 100 ms window; otherwise a report from an earlier row could cause
        // this one to be dropped.
        FNow += 5000;
        FPanel->DoProgress(QStringLiteral("Loading"), value, total);
        QCOMPARE(FPanel->QueryStatus(), expected);
    }

    void ProgressWithATotalIsDroppedWithin100MsAndReadyFollowsASecondLater()
    {
        FNow += 5000;
        FPanel->DoProgress(QStringLiteral("Loading"), 1, 10);
        // 50 ms after the shown report the next one is dropped, and the text still says 1 of 10.
        FNow += 50;
        FPanel->DoProgress(QStringLiteral("Loading"), 2, 10);
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Loading 1 of 10, 10.00%"));
        // Now 101 ms have passed since the report that was shown, but only 51 since the dropped
        // one. The third report gets through, so a dropped report does not restart the window.
        FNow += 51;
        FPanel->DoProgress(QStringLiteral("Loading"), 3, 10);
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Loading 3 of 10, 30.00%"));
        // The status timer's ticks: nothing until more than a second has passed.
        FNow += 1000;
        // Exactly 1000 ms after the last shown report is not yet enough; the tick at 1100 ms
        // brings the idle text.
        FPanel->StatusTimerTimer();
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Loading 3 of 10, 30.00%"));
        FNow += 100;
        FPanel->StatusTimerTimer();
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Ready!"));
    }

    void ATextShownAfterTheProgressOutlastsTheStatusTimer()
    {
        // A query's timing arrives after the progress of its run: the idle text does not hide it.
        FNow += 5000;
        FPanel->DoProgress(QStringLiteral("Executing query..."), 0, 0);
        // Set directly and not as progress, so it takes the place of the progress text without
        // waiting for the 100 ms window.
        FPanel->SetQueryStatus(QStringLiteral("Query executed in 12 ms"));
        // 1200 ms is past the second after which a progress text would have given way to "Ready!".
        FNow += 1200;
        FPanel->StatusTimerTimer();
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Query executed in 12 ms"));
        // The timer stopped: a later tick changes nothing either.
        FNow += 1200;
        FPanel->StatusTimerTimer();
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Query executed in 12 ms"));
    }

    void TheWindowIsTheProgressSinkWhileItLives()
    {
        FNow += 5000;
        // Goes through the global sink and not through the panel, to show that the live panel is
        // behind it.
        Progress().DoProgress(QStringLiteral("Copying"), 2, 4);
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Copying 2 of 4, 50.00%"));
        // Destroys the panel, which must take itself out of the global sink, or the next report
        // would reach a freed object.
        cleanup();
        // Without a window the reports go nowhere, and nothing fails.
        Progress().DoProgress(QStringLiteral("Copying"), 3, 4);
    }

    // --- redraw freeze ---

    void TwoBeginUIUpdatesNeedTwoEndUIUpdates()
    {
        // An end without a begin leaves the count at 0. If it fell to -1, the next begin would
        // only bring it back to 0 and freeze nothing.
        FPanel->EndUIUpdate(nullptr);
        QCOMPARE(FPanel->UIUpdateCount(), 0);
        QVERIFY(FPanel->PageControl()->updatesEnabled());
        FPanel->BeginUIUpdate(nullptr);
        FPanel->BeginUIUpdate(nullptr);
        QVERIFY(!FPanel->PageControl()->updatesEnabled());
        QVERIFY(!FPanel->TreeView()->updatesEnabled());
        // The first end lowers the count from 2 to 1, so both controls stay frozen until the
        // second one.
        FPanel->EndUIUpdate(nullptr);
        QVERIFY(!FPanel->PageControl()->updatesEnabled());
        FPanel->EndUIUpdate(nullptr);
        QVERIFY(FPanel->PageControl()->updatesEnabled());
        QVERIFY(FPanel->TreeView()->updatesEnabled());
    }

    // --- layout ---

    void RestoresTheSelectedTabWithinThePages_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // Three pages give the indexes 0 to 2: a stored 7 becomes 2 and -1 becomes 0. Text that is
        // no number also selects the first page.
        QTest::newRow("beyond the last") << "7" << 2;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("no number") << "x" << 0;
        QTest::newRow("the second") << "1" << 1;
    }
    void RestoresTheSelectedTabWithinThePages()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        for (int i = 0; i < 3; ++i)
            FPanel->CreateViewContainer();
        // Starts on a page other than the expected one, so that the test cannot pass when nothing
        // is restored.
        FPanel->PageControl()->setCurrentIndex(expected == 1 ? 0 : 1);
        ApplicationSettings()->SetValues(QStringLiteral("SelectedTab"), stored);
        FPanel->RestoreLayout();
        QCOMPARE(FPanel->PageControl()->currentIndex(), expected);
    }

    void ATreeWidthThatIsNoNumberKeepsTheWidth()
    {
        // Shown at a size that leaves room for both widths used below, since the widths are read
        // back from a laid-out window.
        FForm->resize(900, 600);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        QCoreApplication::processEvents();
        FPanel->SetTreeWidth(180);
        // Text that is no number must leave the 180 set just before; the valid 240 afterwards
        // shows that restoring does work.
        ApplicationSettings()->SetValues(QStringLiteral("TreeWidth"), QStringLiteral("wide"));
        FPanel->RestoreLayout();
        QCOMPARE(FPanel->TreeWidth(), 180);
        ApplicationSettings()->SetValues(QStringLiteral("TreeWidth"), QStringLiteral("240"));
        FPanel->RestoreLayout();
        QCOMPARE(FPanel->TreeWidth(), 240);
        FForm->hide();
    }

    void AHiddenToolbarStaysHiddenAfterARestart()
    {
        TQeltActionList actions;
        TQeltMenu mainMenu;
        TQeltMenu toolbarMenu;
        BuildSmallBars(actions, mainMenu, toolbarMenu);
        CreateBarsFromMenus(actions, mainMenu, toolbarMenu, FPanel->Window(), nullptr);
        FForm->show();
        // Hidden after the form is shown, as a user would do it. The header panel is hidden as
        // well, to prove later that its state is not carried over.
        FForm->findChild<QToolBar *>(QStringLiteral("bar_miA"))->hide();
        FPanel->HeaderPanel()->hide();
        // Closing the form stores the layout, and the hidden toolbar is then listed in the
        // settings under its object name.
        FForm->close();
        QVERIFY(ApplicationSettings()->HiddenToolbars().contains(QStringLiteral("bar_miA")));
        // The next start builds the same bars.
        cleanup();
        // A new window over the same settings object stands for the restart. The command and menu
        // models are reused, but the bars have to be built again for the new window.
        NewPanel();
        CreateBarsFromMenus(actions, mainMenu, toolbarMenu, FPanel->Window(), nullptr);
        // The test does not call RestoreLayout: the stored hidden state has to be in effect once
        // the form is shown.
        FForm->show();
        QVERIFY(FForm->findChild<QToolBar *>(QStringLiteral("bar_miA"))->isHidden());
        // The header panel and the menu bar are always shown.
        QVERIFY(!FPanel->HeaderPanel()->isHidden());
        QVERIFY(!FPanel->Window()->menuBar()->isHidden());
        FForm->hide();
        // The settings object is shared by the tests, so the list is emptied or later windows
        // would start with the toolbar hidden.
        ApplicationSettings()->SetHiddenToolbars({});
    }

    // --- bars ---

    void TheBarsFollowTheCommands()
    {
        TQeltActionList actions;
        TQeltMenu mainMenu;
        TQeltMenu toolbarMenu;
        BuildSmallBars(actions, mainMenu, toolbarMenu);
        CreateBarsFromMenus(actions, mainMenu, toolbarMenu, FPanel->Window(), nullptr);
        // The model's command and the QAction made for it share the name "acOne". The changes
        // below are made on the model alone and read back from the action.
        TQeltAction *one = actions.GetItemByName(QStringLiteral("acOne"));
        auto *platformAction = FForm->findChild<QAction *>(QStringLiteral("acOne"));
        QVERIFY(platformAction);
        one->SetCaption(QStringLiteral("Uno"));
        one->SetEnabled(false);
        QCOMPARE(platformAction->text(), QStringLiteral("Uno"));
        QVERIFY(!platformAction->isEnabled());
        // The model takes the shortcut as one combined integer of modifier and key, and the action
        // gives it back as a key sequence.
        one->SetShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_U).toCombined());
        QCOMPARE(platformAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
        // The toolbar's button and the menu entry are the command's one platform action.
        auto *toolbar = FForm->findChild<QToolBar *>(QStringLiteral("bar_miA"));
        QVERIFY(toolbar->actions().contains(platformAction));
        // The button's widget is named after its entry in the toolbar model and not after the
        // command.
        QVERIFY(FForm->findChild<QWidget *>(QStringLiteral("tbitem_miOneButton")));
        QVERIFY(FForm->findChild<QMenu *>(QStringLiteral("bar_MainMenu_miA"))->actions().contains(platformAction));
    }

    void MistakesInTheMenuModelsFailTheBuild_data()
    {
        QTest::addColumn<bool>("inToolbar");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown command in a menu") << false << "miA"
                                                   << "acMissing"
                                                   << "Action not found: acMissing";
        QTest::newRow("unknown command on a toolbar") << true << "miA"
                                                      << "acMissing"
                                                      << "Action not found: acMissing";
        // "miSub" exists in the model, but as a button. Bars are made for top-level entries, so
        // the lookup of a bar for its child fails.
        QTest::newRow("unknown toolbar") << true << "miSub"
                                         << "acOne"
                                         << "Bar not found: miSub";
    }
    void MistakesInTheMenuModelsFailTheBuild()
    {
        QFETCH(bool, inToolbar);
        QFETCH(QString, parent);
        QFETCH(QString, action);
        QFETCH(QString, message);
        TQeltActionList actions;
        TQeltMenu mainMenu;
        TQeltMenu toolbarMenu;
        BuildSmallBars(actions, mainMenu, toolbarMenu);
        // Only one of the two models gets the bad entry; the other stays valid, so the message
        // comes from the intended one.
        TQeltMenu &broken = inToolbar ? toolbarMenu : mainMenu;
        if (parent == QLatin1String("miSub")) {
            // A button under a button: no toolbar was made for its parent.
            broken.Add(QStringLiteral("miSub"), QStringLiteral("miA"), QStringLiteral("acOne"), QString());
        }
        broken.Add(QStringLiteral("miBad"), parent, action, QString());
        // Stays empty when nothing is raised, and the comparison at the end then fails.
        QString raised;
        try {
            CreateBarsFromMenus(actions, mainMenu, toolbarMenu, FPanel->Window(), nullptr);
        } catch (const ECustomException &e) {
            raised = e.Message();
        }
        QCOMPARE(raised, message);
    }

    void ARecentListHoldsTenEntriesAndIgnoresEmptyOnes()
    {
        TQeltActionList actions;
        TQeltMenu mainMenu;
        TQeltMenu toolbarMenu;
        BuildSmallBars(actions, mainMenu, toolbarMenu);
        CreateBarsFromMenus(actions, mainMenu, toolbarMenu, FPanel->Window(), nullptr);
        QStringList picked;
        TTallowinSettings *settings = ApplicationSettings();
        QStringList files;
        // Twelve files go into the settings, two more than the ten entries the list has.
        for (int i = 0; i < 12; ++i)
            files.append(QStringLiteral("/tmp/db%1.db").arg(i));
        settings->SetRecentDatabases(files);
        // Each menu entry whose name ends in the given text gets a list; the small bars have one.
        // The callback writes to the local picked, so the list must not be triggered after this
        // test.
        const std::vector<TRecentFilesList *> lists =
            AttachRecentFilesList(FPanel->BarManager(), QStringLiteral("_miFileReopen"), settings,
                                  QStringLiteral("RecentDatabases"), [&picked](const QString &f) { picked.append(f); });
        QCOMPARE(lists.size(), size_t(1));
        QCOMPARE(lists.front()->EntryActions().size(), 10);
        // The entries count from 0 and keep the order of the settings, so index 2 is
        // "/tmp/db2.db".
        lists.front()->EntryActions().at(2)->trigger();
        QCOMPARE(picked, QStringList{QStringLiteral("/tmp/db2.db")});
        // The first entry is now empty. Choosing it must not call the callback, so picked keeps
        // its single file.
        settings->SetRecentDatabases({QString(), QStringLiteral("/tmp/x.db")});
        lists.front()->Click(0);
        QCOMPARE(picked.size(), 1);
        // Emptied again for the tests that follow, which share the settings.
        settings->SetRecentDatabases({});
    }

    // --- tree ---

    void TheTreeMirrorsTheAdapter()
    {
        TFakeAdapter adapter;
        QObject *db1 = adapter.Add(nullptr, QStringLiteral("db1"));
        QObject *t1 = adapter.Add(db1, QStringLiteral("t1"));
        adapter.Add(db1, QStringLiteral("t2"));
        QObject *db2 = adapter.Add(nullptr, QStringLiteral("db2"));
        adapter.Add(db2, QStringLiteral("t3"));
        // Setting the adapter comes first, as RefreshTree reads its nodes from it.
        FPanel->SetTreeViewAdapterObject(&adapter);
        FPanel->RefreshTree();
        QStandardItem *root = FPanel->TreeModel()->invisibleRootItem();
        QCOMPARE(Texts(root), (QStringList{"db1", "db2"}));
        QCOMPARE(Texts(root->child(0)), (QStringList{"t1", "t2"}));
        // A node's path is the names from the database down, joined by commas. A name with a space
        // is put in quotes, as "db 3" shows below.
        QCOMPARE(FPanel->NodePath(FPanel->FindNode(t1)), QStringLiteral("db1,t1"));
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Finished rebuilding tree."));

        // Added, modified, list modified, removed.
        QObject *db3 = adapter.Add(nullptr, QStringLiteral("db 3"));
        adapter.Add(db3, QStringLiteral("t5"));
        // The panel does not watch the objects themselves. It learns of a new one through this
        // call, which is made once the database already has its child.
        adapter.NotifyObservers(db3, TQeltCollectionNotification::qnAdded);
        QCOMPARE(Texts(root), (QStringList{"db1", "db2", "db 3"}));
        // An added database shows its objects.
        QVERIFY(FPanel->TreeView()->isExpanded(FPanel->FindNode(db3)->index()));
        QCOMPARE(FPanel->NodePath(FPanel->FindNode(db3)), QStringLiteral("\"db 3\""));
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Finished updating tree."));
        // Deleting t1 takes it out of the children of db1, but its node stays until the
        // notification makes the panel read them again. No tree call may come in between, as the
        // node's object is gone.
        delete t1;
        adapter.Add(db1, QStringLiteral("t4"));
        adapter.NotifyObservers(db1, TQeltCollectionNotification::qnModified);
        QCOMPARE(Texts(root->child(0)), (QStringList{"t2", "t4"}));
        // The rename alone changes no node. The notification without an object rebuilds the whole
        // tree and picks up the new name.
        db2->setObjectName(QStringLiteral("db2b"));
        adapter.NotifyObservers(nullptr, TQeltCollectionNotification::qnListModified);
        // The rebuild made a new root item.
        root = FPanel->TreeModel()->invisibleRootItem();
        QCOMPARE(Texts(root), (QStringList{"db1", "db2b", "db 3"}));
        // db2 is still in the adapter here: the panel drops the node because of the notification,
        // without asking the adapter.
        adapter.NotifyObservers(db2, TQeltCollectionNotification::qnRemoved);
        QCOMPARE(Texts(root), (QStringList{"db1", "db 3"}));
        // Begin and end of an update leave the tree alone.
        adapter.NotifyObservers(nullptr, TQeltCollectionNotification::qnBeginUpdate);
        QCOMPARE(root->rowCount(), 2);
        // The adapter is a local and dies before the panel does, so the panel has to let go of it
        // first.
        FPanel->SetTreeViewAdapterObject(nullptr);
    }

    void ARebuildExpandsThePathsThatWereExpanded()
    {
        TFakeAdapter adapter;
        QObject *db1 = adapter.Add(nullptr, QStringLiteral("db1"));
        QObject *t1 = adapter.Add(db1, QStringLiteral("t1"));
        adapter.Add(t1, QStringLiteral("c1"));
        QObject *db2 = adapter.Add(nullptr, QStringLiteral("db2"));
        adapter.Add(db2, QStringLiteral("t2"));
        FPanel->SetTreeViewAdapterObject(&adapter);
        FPanel->RefreshTree();
        FPanel->TreeView()->expand(FPanel->FindNode(db1)->index());
        FPanel->TreeView()->expand(FPanel->FindNode(t1)->index());
        // Collapsed explicitly, so that the last check does not depend on how a fresh tree comes
        // up.
        FPanel->TreeView()->collapse(FPanel->FindNode(db2)->index());
        // The rebuild makes new items, so the state is carried over by path and the nodes are
        // looked up again below.
        FPanel->RefreshTree();
        QVERIFY(FPanel->TreeView()->isExpanded(FPanel->FindNode(t1)->index()));
        QVERIFY(FPanel->TreeView()->isExpanded(FPanel->FindNode(db1)->index()));
        QVERIFY(!FPanel->TreeView()->isExpanded(FPanel->FindNode(db2)->index()));
        FPanel->SetTreeViewAdapterObject(nullptr);
    }

    void CurrentItemFocusesItsNodeAndTheSelectionFollows()
    {
        TFakeAdapter adapter;
        QObject *db1 = adapter.Add(nullptr, QStringLiteral("db1"));
        QObject *t1 = adapter.Add(db1, QStringLiteral("t1"));
        FPanel->SetTreeViewAdapterObject(&adapter);
        FPanel->RefreshTree();
        int selectionChanges = 0;
        // The observer is known by its object and the name "count"; the same pair removes it below
        // with an empty callback. It writes to a local counter, so it must be gone before the test
        // returns.
        FPanel->AddObserver(TPropertyChangedEvent{this, QByteArrayLiteral("count"),
                                                  [&selectionChanges](QObject *, const QString &name) {
                                                      selectionChanges += name == QLatin1String("Selection") ? 1 : 0;
                                                  }});
        FPanel->SetCurrentItem(t1);
        QCOMPARE(FPanel->TreeModel()->itemFromIndex(FPanel->TreeView()->currentIndex())->text(), QStringLiteral("t1"));
        // The notifications come later, once.
        QTRY_COMPARE(selectionChanges, 1);
        // Waits a little longer for a second notification, which would raise the count to 2.
        QTest::qWait(20);
        QCOMPARE(selectionChanges, 1);
        // No current item means no current index in the tree either.
        FPanel->SetCurrentItem(nullptr);
        QVERIFY(!FPanel->TreeView()->currentIndex().isValid());
        FPanel->RemoveObserver(TPropertyChangedEvent{this, QByteArrayLiteral("count"), {}});
        FPanel->SetTreeViewAdapterObject(nullptr);
    }

    void ObjectsCanBeDraggedOnlyAtTheObjectLevel_data()
    {
        QTest::addColumn<bool>("byType");
        QTest::addColumn<bool>("byAttached");
        QTest::addColumn<int>("level");
        // Objects lie one level below their database, and each grouping puts one more level in
        // between: 1, 2 or 3.
        QTest::newRow("no grouping") << false << false << 1;
        QTest::newRow("by type") << true << false << 2;
        QTest::newRow("by both") << true << true << 3;
    }
    void ObjectsCanBeDraggedOnlyAtTheObjectLevel()
    {
        QFETCH(bool, byType);
        QFETCH(bool, byAttached);
        QFETCH(int, level);
        TFakeAdapter adapter;
        QObject *node = adapter.Add(nullptr, QStringLiteral("db"));
        // A single line of nodes, one below the other, so that chain[depth] is the node at that
        // depth. The fake adapter does no grouping; the options only change which depth counts as
        // the object level.
        std::vector<QObject *> chain{node};
        for (int i = 1; i <= 3; ++i)
            chain.push_back(node = adapter.Add(node, QStringLiteral("n%1").arg(i)));
        FPanel->SetTreeViewAdapterObject(&adapter);
        FPanel->SetGroupObjectsByType(byType);
        FPanel->SetGroupObjectsByAttached(byAttached);
        FPanel->RefreshTree();
        QCOMPARE(FPanel->ObjectLevel(), level);
        // Of the four depths only the object level may be dragged: not the database, a group above
        // it or a child below it.
        for (int depth = 0; depth <= 3; ++depth) {
            FPanel->SetCurrentItem(chain[depth]);
            QCOMPARE(FPanel->CanDragFocusedNode(), depth == level);
        }
        FPanel->SetTreeViewAdapterObject(nullptr);
    }

    void DroppingObjectsCopiesThemToAnotherDatabaseOnly()
    {
        TFakeAdapter adapter;
        QObject *db1 = adapter.Add(nullptr, QStringLiteral("db1"));
        QObject *t1 = adapter.Add(db1, QStringLiteral("t1"));
        QObject *t2 = adapter.Add(db1, QStringLiteral("t2"));
        QObject *db2 = adapter.Add(nullptr, QStringLiteral("db2"));
        QObject *t3 = adapter.Add(db2, QStringLiteral("t3"));
        FPanel->SetTreeViewAdapterObject(&adapter);
        FPanel->RefreshTree();
        // Both lists grow by one entry for each event: the dragged objects in one, the source and
        // target databases in the other.
        QList<QList<QObject *>> copies;
        QList<QPair<QObject *, QObject *>> ends;
        FPanel->SetOnCopyObjects(TCopyObjectsEvent(
            this, "copy", [&](QObject *, const QList<QObject *> &selection, QObject *source, QObject *target) {
                copies.append(selection);
                ends.append(qMakePair(source, target));
            }));
        FPanel->SetCurrentItem(t1);
        // Adds t2 to the selection without clearing it, so both tables are dragged.
        FPanel->TreeView()->selectionModel()->select(FPanel->FindNode(t2)->index(), QItemSelectionModel::Select);
        // On its own database (the database node or an object of it): nothing.
        FPanel->DropSelectionOn(FPanel->FindNode(db1));
        // Source and target would be the same database db1, so no event is raised.
        FPanel->DropSelectionOn(FPanel->FindNode(t2));
        QVERIFY(copies.isEmpty());
        // On another database, or an object of it: once, with both databases.
        FPanel->DropSelectionOn(FPanel->FindNode(t3));
        // The drop was on the table t3, yet the event names its database db2 as the target.
        QCOMPARE(copies.size(), 1);
        // Compared as sets, because the order of the selected objects is not part of the rule.
        QCOMPARE(QSet<QObject *>(copies[0].begin(), copies[0].end()), (QSet<QObject *>{t1, t2}));
        QCOMPARE(ends[0].first, db1);
        QCOMPARE(ends[0].second, db2);
        FPanel->SetTreeViewAdapterObject(nullptr);
    }

    void FilesDroppedOnTheTreeRaiseOneEventEachInOrder()
    {
        QStringList dropped;
        FPanel->SetOnDropFile(TFileEvent(this, "drop", [&dropped](QObject *, const QString &f) { dropped.append(f); }));
        // The events keep a pointer to this data, so it has to live until the drop has been
        // handled.
        QMimeData data;
        data.setUrls(
            {QUrl::fromLocalFile(QStringLiteral("/tmp/a.sql")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.db"))});
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        QVERIFY(FPanel->TreeView()->viewport()->acceptDrops());
        // As the desktop delivers them: the drag enters, then the drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A scroll area receives its mouse and drag events through the viewport, so they are sent
        // there and not to the tree itself.
        QApplication::sendEvent(FPanel->TreeView()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(FPanel->TreeView()->viewport(), &drop);
        // One event for each file, in the order of the URLs and as local paths, whatever the file
        // type.
        QCOMPARE(dropped, (QStringList{"/tmp/a.sql", "/tmp/b.db"}));
    }

    void AnOptionOfTheTreeRebuildsItOnlyWhenItChanges()
    {
        TFakeAdapter adapter;
        adapter.Add(nullptr, QStringLiteral("db1"));
        FPanel->SetTreeViewAdapterObject(&adapter);
        FNow += 5000;
        // Leaves a marker in the status text; a rebuild would write its own message over it.
        FPanel->DoProgress(QStringLiteral("idle"), 0, 0);
        // The option is already false, so this must not rebuild the tree and the marker stays.
        FPanel->SetShowSystemTables(false);
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("idle"));
        FPanel->SetShowSystemTables(true);
        QCOMPARE(FPanel->QueryStatus(), QStringLiteral("Finished rebuilding tree."));
        FPanel->SetTreeViewAdapterObject(nullptr);
    }

    // --- pages ---

    void WhileTheUIIsDisabledOnlyPagesWithTagOneCanBeChosen()
    {
        FForm->resize(800, 500);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        auto *data = qobject_cast<QWidget *>(FPanel->CreateViewContainer());
        auto *other = qobject_cast<QWidget *>(FPanel->CreateViewContainer());
        auto *ddl = qobject_cast<QWidget *>(FPanel->CreateViewContainer());
        // The mark that keeps this page open to choice while the UI is disabled; the other two
        // pages do not carry it.
        ddl->setProperty("Tag", 1);
        FPanel->PageControl()->setTabText(0, QStringLiteral("Data"));
        FPanel->PageControl()->setTabText(1, QStringLiteral("Other"));
        FPanel->PageControl()->setTabText(2, QStringLiteral("DDL"));
        FPanel->PageControl()->setCurrentWidget(data);
        FPanel->SetDisableUI(true);
        QVERIFY(!FPanel->TreeView()->isEnabled());
        QTabBar *tabs = FPanel->PageControl()->tabBar();
        // A real click on the tab bar, so the choice goes through the user's way in. The second
        // page has no tag, so the data page stays current.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(FPanel->PageControl()->currentWidget(), data);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(FPanel->PageControl()->currentWidget(), ddl);
        // Enabling the UI lifts the limit: the same click that was refused before now selects the
        // second page.
        FPanel->SetDisableUI(false);
        QVERIFY(FPanel->TreeView()->isEnabled());
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(FPanel->PageControl()->currentWidget(), other);
        // The press recorded the tab under the mouse.
        QCOMPARE(FPanel->LastPopupTab(), other);
        FForm->hide();
    }

    void TheSQLGroupIsMadeOnceAndHoldsItsSheets()
    {
        // An ordinary page comes first, so the group for the SQL sheets lands at index 1.
        FPanel->CreateViewContainer();
        auto *first = qobject_cast<QWidget *>(FPanel->CreateViewSubContainer(QStringLiteral("SQL")));
        // The group is looked up without regard to case: "sql" finds the one named "SQL" and no
        // third page is made.
        auto *second = qobject_cast<QWidget *>(FPanel->CreateViewSubContainer(QStringLiteral("sql")));
        QCOMPARE(FPanel->PageControl()->count(), 2);
        QCOMPARE(FPanel->PageControl()->tabText(1), QStringLiteral("SQL"));
        // Two levels above each sheet lies the same widget, so both are held by one group.
        QCOMPARE(first->parentWidget()->parentWidget(), second->parentWidget()->parentWidget());
    }

    // --- services ---

    void ThePopupServicesAreTheLiveWindowsOrRaise()
    {
        QVERIFY(QeltTextPopup());
        QCOMPARE(TallowinDataPopup()->GetPopupMenu(), FPanel->DataPopupMenu());
        QCOMPARE(TallowinMainDataPopup()->GetPopupMenu(), FPanel->MainDataPopupMenu());
        QVERIFY(TallowinTextPopup());
        // Without a window one service comes back empty, while the data popup raises, so callers
        // have to treat the two differently.
        cleanup();
        QVERIFY(!QeltTextPopup());
        QString raised;
        try {
            TallowinDataPopup();
        } catch (const ECustomException &e) {
            raised = e.Message();
        }
        QCOMPARE(raised, QStringLiteral("Service factory not found for ") +
                             QString::fromLatin1(ITallowinDataPopup::InterfaceId.data()));
    }

    // --- exceptions ---

    void ExceptionsAreShownLoggedOrReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("logPrefix");
        QTest::addColumn<bool>("reportSaved");
        // Expected errors get one message box and a log line that starts with the class name, and
        // no report file.
        QTest::newRow("engine error") << "sqlite" << 1 << 1 << "ESQLiteException: no such table: t" << false;
        QTest::newRow("dataset error") << "database" << 1 << 1 << "EDatabaseError: Field 'x' not found" << false;
        // The abort shows no box and saves no report. Its empty prefix means the log lines are not
        // compared.
        QTest::newRow("silent abort") << "abort" << 1 << 0 << "" << false;
        QTest::newRow("logic error at level 1")
            << "logic" << 1 << 0 << "unhandled exception: std::logic_error \"broken\" -- see " << true;
        // At level 0 the same log line is written, but no report file is saved.
        QTest::newRow("logic error at level 0")
            << "logic" << 0 << 0 << "unhandled exception: std::logic_error \"broken\" -- see " << false;
    }
    void ExceptionsAreShownLoggedOrReported()
    {
        QFETCH(QString, kind);
        QFETCH(int, level);
        QFETCH(int, boxes);
        QFETCH(QString, logPrefix);
        QFETCH(bool, reportSaved);
        QTemporaryDir folder;
        TCrashReportSettings crash;
        // Keeps the crash report from showing anything, which would block a test without a user.
        crash.ShowSetting = TCrashShowSetting::ssNothing;
        crash.ReportFile = folder.filePath(QStringLiteral("run.bugreport.txt"));
        SetCrashReportSettings(crash);
        SetDiagnosticLevelReader([level]() { return level; });
        // Shared with the code under test, so the test can still read what was shown after handing
        // the dialog over.
        auto dialog = std::make_shared<TRecordingMessageDialog>();
        SetMessageDialog(dialog);
        auto logger = std::make_shared<TRecordingLogger>();
        TLogging::RegisterLogger(logger);
        InstallMainExceptionHandler();
        try {
            if (kind == QLatin1String("sqlite"))
                throw ESQLiteException(QStringLiteral("no such table: t"));
            if (kind == QLatin1String("database"))
                throw EDatabaseError(QStringLiteral("Field 'x' not found"));
            if (kind == QLatin1String("abort"))
                throw EAbort();
            throw std::logic_error("broken");
        } catch (...) {
            // Has to run inside the catch block, since only there is an exception current for the
            // handler to look at.
            HandleCurrentException();
        }
        // Taken out before the checks, so that the recorder is not left behind for the tests that
        // follow.
        TLogging::UnregisterLogger(logger);
        SetDiagnosticLevelReader(nullptr);
        QCOMPARE(dialog->Texts.size(), boxes);
        if (boxes)
            QCOMPARE(dialog->Types.first(), TMsgDlgType::mtError);
        QStringList matching;
        for (const QString &line : logger->Lines) {
            if (!logPrefix.isEmpty() && line.startsWith(logPrefix))
                matching.append(line);
        }
        // Exactly one line must match: neither a missing line nor one logged twice passes.
        QCOMPARE(matching.size(), logPrefix.isEmpty() ? 0 : 1);
        // The line names the report file at both levels, even where level 0 saves none.
        if (kind == QLatin1String("logic"))
            QVERIFY(matching.first().endsWith(QLatin1String("run.bugreport.txt")));
        QCOMPARE(QFile::exists(crash.ReportFile), reportSaved);
        // The report must carry the exception's text but no field that identifies the user or the
        // computer.
        if (reportSaved) {
            const QString text = QString::fromUtf8(ReadFile(crash.ReportFile));
            for (const char *field : {"user name", "registered owner", "computer name"})
                QVERIFY2(!text.contains(QLatin1String(field)), field);
            QVERIFY(text.contains(QLatin1String("broken")));
        }
    }

    void KeysNeverAppearInWhatIsShownOrLogged()
    {
        QTemporaryDir folder;
        TCrashReportSettings crash;
        crash.ShowSetting = TCrashShowSetting::ssNothing;
        crash.ReportFile = folder.filePath(QStringLiteral("run.bugreport.txt"));
        SetCrashReportSettings(crash);
        SetDiagnosticLevelReader([]() { return 1; });
        auto dialog = std::make_shared<TRecordingMessageDialog>();
        SetMessageDialog(dialog);
        auto logger = std::make_shared<TRecordingLogger>();
        TLogging::RegisterLogger(logger);
        InstallMainExceptionHandler();
        // A real attach that fails on the real engine, then an unexpected failure naming the statement.
        const QString attach = QStringLiteral("ATTACH '/nowhere/at/all/x.db' AS a KEY x'0102'");
        // The attach runs on a real in-memory database and fails because its path does not exist,
        // so the engine raises the error.
        std::unique_ptr<TDLSQLiteDatabase> database = OpenMemoryDatabase();
        try {
            database->Execute(attach);
        } catch (...) {
            HandleCurrentException();
        }
        try {
            // Carries the whole statement with its key in the message. This type counts as
            // unexpected, so it goes to the log and the report and not to a box.
            throw std::runtime_error(attach.toStdString());
        } catch (...) {
            HandleCurrentException();
        }
        TLogging::UnregisterLogger(logger);
        SetDiagnosticLevelReader(nullptr);
        // One box comes from the engine error and none from the second failure. Between them the
        // two cover the box, the log and the report.
        QCOMPARE(dialog->Texts.size(), 1);
        QVERIFY(!dialog->Texts.join(QLatin1Char('\n')).contains(QLatin1String("0102")));
        QVERIFY(!logger->Lines.join(QLatin1Char('\n')).contains(QLatin1String("0102")));
        // Checked first, since a file that does not exist could not contain the key either.
        QVERIFY(QFile::exists(crash.ReportFile));
        QVERIFY(!QString::fromUtf8(ReadFile(crash.ReportFile)).contains(QLatin1String("0102")));
    }
};

int main(int argc, char *argv[])
{
    // Created before the test object, because the forms and panels it makes need a running
    // QApplication.
    QApplication app(argc, argv);
    TTallowinMainViewPanelTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TTallowinMainViewPanelTest.moc"
