// The main window as the program starts it: the real start-up of the app library runs, and the
// test cases run inside its message loop against the real window and main view model. With
// TALLOWIN_SCREENSHOT set (under Xvfb) it checks and saves a screenshot instead.

#include "app/TallowinStartup.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/views/TTallowinHelpAboutView.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/views/MainWindowTestSupport.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/TViewFactory.h"
#include "ui/TViewModelList.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltStatusBar.h"
#include "ui/views/TfrmPasswordInput.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Null until the window's panel exists, which RunWhenShown waits for before any case runs.
TTallowinMainViewPanel *Panel()
{
    return TTallowinMainViewPanel::Instance();
}

QStringList TabTexts(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    return texts;
}

// Finds the outer page by its caption and returns the page control nested in it, or null if there
// is no such page.
TQeltPageControl *SQLGroup()
{
    TQeltPageControl *pages = Panel()->PageControl();
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->tabText(i) == QLatin1String("SQL"))
            return pages->widget(i)->findChild<TQeltPageControl *>();
    }
    return nullptr;
}

// The number of distinct colours inside a rectangle of an image.
int ColourCount(const QImage &image, const QRect &rect)
{
    QSet<QRgb> colours;
    // Clipping keeps pixel() within the image. A rectangle wholly outside becomes empty, and the
    // count is then 0.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// Types the text into the password prompt's edits (both when it confirms) and presses Enter.
void TypeIntoNextKeyPrompt(const QString &text, QString *caption)
{
    // Has to be called before the prompt opens, since a modal prompt holds up its caller. While
    // another window or none is modal it sets itself again every 100 ms, without limit, so the
    // caption pointer must stay valid until the prompt has come.
    QTimer::singleShot(100, [text, caption]() {
        auto *form = qobject_cast<TfrmPasswordInput *>(QApplication::activeModalWidget());
        if (!form) {
            TypeIntoNextKeyPrompt(text, caption);
            return;
        }
        *caption = form->windowTitle();
        QTest::keyClicks(form->ValueEdit(), text);
        // The second edit is filled only when the prompt shows it, as it does for a new key to be
        // typed twice.
        if (form->ConfirmPanel()->isVisible())
            QTest::keyClicks(form->ConfirmEdit(), text);
        QTest::keyClick(form->ValueEdit(), Qt::Key_Return);
    });
}

// Needs the sqlite3 command-line program on the path. The file is made outside the application, so
// opening it is the first the application sees of it.
void MakeDatabaseFile(const QString &path, const QString &sql)
{
    QCOMPARE(QProcess::execute(QStringLiteral("sqlite3"), {path, sql}), 0);
}

} // namespace

// The cases share one window and one main view model and run in the order they are declared, so
// state carries over from one to the next. Those that open databases therefore close them at their
// end.
class MainWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TheRealViewBindsToTheRealViewModel()
    {
        QVERIFY(MainModel());
        QVERIFY(Panel());
        QVERIFY(ApplicationMainForm());
        QVERIFY(ApplicationMainForm()->isVisible());
    }

    void EveryFixedTabHasAPageAndTheFirstSQLTabSitsInTheSQLGroup()
    {
        const QStringList expected{"Database",    "Extensions", "Schema", "Data",      "DDL", "Design",
                                   "SQL builder", "Diagram",    "SQL",    "Scripting", "Log"};
        QCOMPARE(TabTexts(Panel()->PageControl()), expected);
        TQeltPageControl *group = SQLGroup();
        QVERIFY(group);
        // A fresh start leaves exactly one SQL tab, without a name, inside the nested group.
        QCOMPARE(TabTexts(group), QStringList{QStringLiteral("<Untitled>")});
        // Every fixed tab view model has its container in the window.
        TViewModelList *tabs = MainModel()->ViewModels();
        for (int i = 0; i < tabs->Count(); ++i)
            QVERIFY2(qobject_cast<TQeltTabSheet *>(tabs->Items(i)->ViewContainer()),
                     tabs->Items(i)->metaObject()->className());
    }

    void ASecondSQLTabJoinsTheGroupAndRemovingItFreesOnlyItsSheet()
    {
        TQeltPageControl *group = SQLGroup();
        // Guarded pointers become null when their object is destroyed, which shows which of the
        // two sheets was freed.
        QPointer<QWidget> firstSheet = group->widget(0);
        const int pages = Panel()->PageControl()->count();
        TViewModel *second = MainModel()->CreateTab(TTallowinSQLTabStandIn::staticMetaObject);
        QVERIFY(second);
        QCOMPARE(group->count(), 2);
        // The outer page count stays the same because the new tab joins the nested group and gets
        // no page of its own in the window.
        QCOMPARE(Panel()->PageControl()->count(), pages);
        QPointer<QObject> secondSheet = second->ViewContainer();
        QVERIFY(secondSheet);
        // A QTabWidget keeps its pages in an inner stacked widget, so the group is the sheet's
        // grandparent, not its parent.
        QCOMPARE(secondSheet->parent()->parent(), group);
        MainModel()->ViewModels()->Remove(second);
        // Checked without waiting: the sheet must be gone as soon as Remove returns.
        QVERIFY(secondSheet.isNull());
        QVERIFY(!firstSheet.isNull());
        QCOMPARE(group->count(), 1);
        QCOMPARE(Panel()->PageControl()->count(), pages);
    }

    void TheCaptionEqualsTheTitle()
    {
        QCOMPARE(ApplicationMainForm()->windowTitle(), MainModel()->Title());
        // A changed title shows that the caption follows the model and was not merely equal at
        // start-up.
        MainModel()->SetTitle(QStringLiteral("Another title"));
        QCOMPARE(ApplicationMainForm()->windowTitle(), QStringLiteral("Another title"));
    }

    void CellSelectFollowsTheSettingAndTheCommand()
    {
        TTallowinSettings *settings = ApplicationSettings();
        TQeltAction *toggle = MainModel()->Actions()->GetItemByName(QStringLiteral("acToggleCellSelect"));
        QVERIFY(toggle);
        // Set on first and then off, so both captions are seen whatever value the setting had
        // before.
        settings->SetCellSelect(true);
        QVERIFY(MainModel()->CellSelect());
        // The caption names the mode the command leads to, not the current one: with cell select
        // on, it offers row select.
        QCOMPARE(toggle->Caption(), QStringLiteral("Switch to Row Select Mode"));
        settings->SetCellSelect(false);
        QCOMPARE(toggle->Caption(), QStringLiteral("Switch to Cell Select Mode"));
        // The window's action runs the command, and the setting follows.
        auto *platformAction = ApplicationMainForm()->findChild<QAction *>(QStringLiteral("acToggleCellSelect"));
        QVERIFY(platformAction);
        QCOMPARE(platformAction->text(), QStringLiteral("Switch to Cell Select Mode"));
        // The setting is off at this point, so the first trigger turns it on and the second turns
        // it off again.
        platformAction->trigger();
        QVERIFY(settings->CellSelect());
        QCOMPARE(platformAction->text(), QStringLiteral("Switch to Row Select Mode"));
        platformAction->trigger();
        QVERIFY(!settings->CellSelect());
    }

    void TheMenuBarAndTheToolbarsComeFromTheCommandModel()
    {
        auto *menuBar = ApplicationMainForm()->findChild<QMenuBar *>(QStringLiteral("bar_MainMenu"));
        QVERIFY(menuBar);
        QStringList entries;
        // Accelerator marks are stripped so that only the visible words are compared.
        for (QAction *action : menuBar->actions())
            entries.append(WithoutAccelerators(action->text()));
        const QStringList expected{"File", "View",        "Database",  "Import/Export", "Object",
                                   "SQL",  "Transaction", "Scripting", "Tools",         "Help"};
        QCOMPARE(entries, expected);
        QStringList toolbars;
        for (QToolBar *toolbar : ApplicationMainForm()->findChildren<QToolBar *>()) {
            // The header is a QToolBar as well, but it is left out of this list of toolbars.
            if (toolbar->objectName() != QLatin1String("HeaderPanel"))
                toolbars.append(toolbar->objectName());
        }
        // Also protects first() and last() below, which must not be called on an empty list.
        QVERIFY(toolbars.size() >= 2);
        QCOMPARE(toolbars.first(), QStringLiteral("bar_miFile"));
        QCOMPARE(toolbars.last(), QStringLiteral("bar_miHelp"));
        // The "Theme" box sits on the last toolbar while the toolbars are shown.
        QVERIFY(ApplicationMainForm()
                    ->findChild<QToolBar *>(QStringLiteral("bar_miHelp"))
                    ->findChild<QWidget *>(QStringLiteral("StylesCombo")));
    }

    void HelpAboutOpensTheAboutBoxAndEscClosesIt()
    {
        auto *menuBar = ApplicationMainForm()->findChild<QMenuBar *>(QStringLiteral("bar_MainMenu"));
        QAction *help = menuBar->actions().last();
        // Menu entries are not widgets, so the click goes to the bar at the centre of the entry's
        // rectangle.
        QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(help).center());
        QTRY_VERIFY(help->menu()->isVisible());
        QAction *about = nullptr;
        for (QAction *action : help->menu()->actions()) {
            if (action->text() == QLatin1String("About Tallowin"))
                about = action;
        }
        QVERIFY(about);
        bool sawAboutBox = false;
        bool closedByEsc = false;
        // The box is modal: it is checked and closed from inside its own loop.
        QTimer::singleShot(200, this, [&]() {
            // Null if no box has opened by now. Both flags then stay false and the case fails
            // instead of hanging here.
            QWidget *modal = QApplication::activeModalWidget();
            sawAboutBox = modal && modal->findChild<TTallowinHelpAboutView *>();
            if (modal) {
                QTest::keyClick(modal, Qt::Key_Escape);
                closedByEsc = !modal->isVisible();
            }
        });
        // The timer is set before this click because a modal box can keep the click from returning
        // until it is closed.
        QTest::mouseClick(help->menu(), Qt::LeftButton, {}, help->menu()->actionGeometry(about).center());
        // The timer's function refers to local variables, so the case must not end before it has
        // run. This wait lasts longer than its 200 ms.
        QTRY_VERIFY(sawAboutBox);
        QVERIFY(closedByEsc);
    }

    void FileOpenDatabaseThroughTheMenuAndTheFileDialog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shop.db3"));
        MakeDatabaseFile(path, QStringLiteral("create table customers(id integer primary key)"));
        bool typed = false;
        // Set up before the menu click, since the dialog may hold up the click until it is closed.
        TypeIntoNextFileDialog(path, &typed);
        ClickMenuItem(QStringLiteral("File"), QStringLiteral("Open Database"));
        QTRY_VERIFY(typed);
        // The database is shown under its file name without folder and extension: "shop.db3"
        // appears as "shop".
        QTRY_COMPARE(Panel()->DatabaseLabelCaption(), QStringLiteral("Database: shop"));
        QTRY_COMPARE(Panel()->FileDescription(), QStringLiteral("File: ") + path);
        // value(0) gives an empty text for an empty list, so a missing entry fails the comparison
        // and does not stop the program.
        QCOMPARE(ApplicationSettings()->RecentDatabases().value(0), path);
        // Closes the database again, because later cases count the open ones and compare the
        // captions.
        MainModel()->acFileCloseAllExecute(nullptr);
    }

    void NewInMemoryDatabaseHasNoFile()
    {
        ClickMenuItem(QStringLiteral("File"), QStringLiteral("New In-Memory Database"));
        QTRY_COMPARE(Panel()->DatabaseLabelCaption(), QStringLiteral("Database: memory"));
        QTRY_COMPARE(Panel()->FileDescription(), QStringLiteral("File: <none>"));
        // Begin Transaction, then Commit, through the Transaction menu.
        TDLSQLiteDatabase *db = MainModel()->CurrentMetadata()->Database();
        QTest::qWait(50);
        ClickMenuItem(QStringLiteral("Transaction"), QStringLiteral("Begin Transaction"));
        // The database itself is asked, so the check shows that the menu command reached it and
        // did not just change the window.
        QTRY_VERIFY(db->GetInTransaction());
        QTest::qWait(50);
        ClickMenuItem(QStringLiteral("Transaction"), QStringLiteral("Commit"));
        QTRY_VERIFY(!db->GetInTransaction());
        MainModel()->acFileCloseAllExecute(nullptr);
    }

    void TheAliasPickerRefusesAnAliasInUse()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("one")));
        // Both files are called test.db and lie in different folders, so both would get the alias
        // "test".
        const QString first = dir.filePath(QStringLiteral("one/test.db"));
        const QString second = dir.filePath(QStringLiteral("test.db"));
        MakeDatabaseFile(first, QStringLiteral("create table t(a)"));
        MakeDatabaseFile(second, QStringLiteral("create table t(a)"));
        MainModel()->OpenDatabase(first, QString(), false);
        // With the default alias switched off, opening the second file asks for one. The first was
        // opened before this.
        ApplicationSettings()->SetUseDefaultAlias(false);
        QString title;
        QString preset;
        QString message;
        // Starts as true so that the case fails if the box never appears and the function below
        // does not run.
        bool okWithTakenAlias = true;
        // Set before OpenDatabase, which does not return while the box is open. The function only
        // records what it sees, and the checks follow once the box has closed.
        QTimer::singleShot(100, [&]() {
            QWidget *window = QApplication::activeModalWidget();
            title = window->windowTitle();
            auto *edit = window->findChild<TQeltEdit *>(QStringLiteral("edtAlias"));
            preset = edit->Text();
            // Selecting everything first makes the typed alias replace the suggested one instead
            // of being added to it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("test"));
            message = window->findChild<TQeltMemo *>(QStringLiteral("mmoValidator"))->Text();
            okWithTakenAlias = window->findChild<TQeltButton *>(QStringLiteral("btnOK"))->isEnabled();
            // Esc gives up the second database, which is why only one is counted below.
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        MainModel()->OpenDatabase(second, QString(), false);
        // Put back before the checks, because a failing check leaves the case at once and the
        // later cases would then be asked for an alias.
        ApplicationSettings()->SetUseDefaultAlias(true);
        QCOMPARE(title, QStringLiteral("Select Alias"));
        // "test" is in use by the first database, so the suggestion has a number added.
        QCOMPARE(preset, QStringLiteral("test(1)"));
        QCOMPARE(message, QStringLiteral("Alias already exists"));
        QVERIFY(!okWithTakenAlias);
        QCOMPARE(MainModel()->MetadataList()->Count(), 1);
        MainModel()->acFileCloseAllExecute(nullptr);
    }

    void KeysWithSQLCipherThroughTheRealPrompts()
    {
        TTallowinSettings *settings = ApplicationSettings();
        // Kept so that the library can be put back at the end. The setting belongs to the whole
        // run, not to this case.
        const QString before = settings->SQLiteLibrary();
        settings->SetSQLiteLibrary(QStringLiteral("libsqlcipher.so.0"));
        // The change of library has to take effect before the key command can be used.
        QTRY_VERIFY(MainModel()->SupportsEncryption());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keyed.db3"));
        // A new database keyed twice through the prompt.
        bool typed = false;
        QString caption;
        TypeIntoNextFileDialog(path, &typed);
        ClickMenuItem(QStringLiteral("File"), QStringLiteral("New Database"));
        QTRY_VERIFY(typed);
        QTRY_COMPARE(Panel()->DatabaseLabelCaption(), QStringLiteral("Database: keyed"));
        QTest::qWait(50);
        TypeIntoNextKeyPrompt(QStringLiteral("K3y"), &caption);
        ClickMenuItem(QStringLiteral("File"), QStringLiteral("Set/Modify Encryption Key"));
        QTRY_COMPARE(caption, QStringLiteral("Set/Modify Encryption Key"));
        // SQLite writes nothing to a new file until there is content. The table gives the file
        // something encrypted, so that opening it again needs the key.
        MainModel()->CurrentMetadata()->Database()->Execute(QStringLiteral("create table t(a)"));
        MainModel()->acFileCloseAllExecute(nullptr);
        // Opening it again asks for the key.
        typed = false;
        // Emptied so that the caption of the first prompt cannot be taken for that of the second.
        caption.clear();
        TypeIntoNextFileDialog(path, &typed);
        // Both helpers wait at the same time. This one passes over the file dialog, since that is
        // not a password form, and tries again until the prompt is there.
        TypeIntoNextKeyPrompt(QStringLiteral("K3y"), &caption);
        ClickMenuItem(QStringLiteral("File"), QStringLiteral("Open Database"));
        QTRY_COMPARE(caption, QStringLiteral("File is encrypted or not a database: keyed.db3"));
        QTRY_COMPARE(Panel()->DatabaseLabelCaption(), QStringLiteral("Database: keyed"));
        MainModel()->acFileCloseAllExecute(nullptr);
        // Done after the databases are closed, so none is open while the library changes.
        settings->SetSQLiteLibrary(before);
    }

    void TheStatusBarHasThreePanelsAndReadyAfterStartUp()
    {
        QCOMPARE(Panel()->StatusBar()->PanelCount(), 3);
        // Only the beginning is compared, so more text may follow the word, and the wait allows
        // start-up work to finish.
        QTRY_VERIFY(Panel()->QueryStatus().startsWith(QLatin1String("Ready")));
    }
};

namespace {

// Under Xvfb: the real window, waited for until it says "Ready", then the X server's pixels.
int CheckScreenshot()
{
    // Returns 2 without a panel, otherwise the number of areas that look blank, so 0 means
    // success. The value becomes the exit code of the process.
    TTallowinMainViewPanel *panel = Panel();
    if (!panel)
        return 2;
    QWidget *form = ApplicationMainForm();
    // A fixed size and place make pictures from different runs comparable.
    form->resize(1200, 760);
    form->move(0, 0);
    QElapsedTimer waited;
    waited.start();
    // Gives up after 20 seconds and goes on, so a window that never gets ready is still pictured.
    while (!panel->QueryStatus().startsWith(QLatin1String("Ready")) && waited.elapsed() < 20000)
        QTest::qWait(50);
    // The splash has gone and the window has painted.
    QTest::qWait(1500);
    // Window 0 stands for the whole screen, so these are the pixels really shown and not a fresh
    // drawing of the widgets.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const auto rectOf = [form](const QWidget *widget) {
        // The picture covers the screen, so the widget's place in the form is moved by the form's
        // own place. A widget at (0, 30) in a form at (5, 20) is looked up at (5, 50).
        return QRect(widget->mapTo(form, QPoint(0, 0)) + form->geometry().topLeft(), widget->size());
    };
    auto *menuBar = form->findChild<QMenuBar *>(QStringLiteral("bar_MainMenu"));
    auto *toolbar = form->findChild<QToolBar *>(QStringLiteral("bar_miFile"));
    QTabBar *tabBar = panel->PageControl()->tabBar();
    int failures = 0;
    for (const auto &[name, widget] :
         {std::pair<const char *, QWidget *>{"menu bar", menuBar}, {"first toolbar", toolbar}, {"tab bar", tabBar}}) {
        // A widget that was not found counts as 0 colours and so as a failure.
        const int colours = widget ? ColourCount(screen, rectOf(widget)) : 0;
        std::printf("%s: %d colours\n", name, colours);
        // An unpainted area has a single colour, while drawn text or icons bring in several
        // shades.
        if (colours <= 2)
            ++failures;
    }
    const QString folder = qEnvironmentVariable("TALLOWIN_SCREENSHOT");
    QDir().mkpath(folder);
    // The frame is included and the part outside the screen cut off. The picture is saved even
    // when an area failed, so the failure can be looked at.
    screen.copy(form->frameGeometry().intersected(screen.rect()))
        .save(QDir(folder).filePath(QStringLiteral("main-window.png")));
    return failures;
}

} // namespace

// Runs the checks once the main window has shown and the message loop runs (start-up itself
// pumps events while the splash paints, before the window exists).
void RunWhenShown(int &result, bool screenshot, int argc, char **argv)
{
    QWidget *form = ApplicationMainForm();
    if (!form || !form->isVisible() || !Panel()) {
        // Tries again every 20 ms without blocking the loop, which has to run for the window to
        // appear. The result is held by reference and belongs to main, which outlives the loop.
        QTimer::singleShot(20, [&result, screenshot, argc, argv]() { RunWhenShown(result, screenshot, argc, argv); });
        return;
    }
    if (screenshot) {
        result = CheckScreenshot();
    } else {
        MainWindowTest test;
        // The number of failed checks, or 0 when all passed.
        result = QTest::qExec(&test, argc, argv);
    }
    form->close();
    // Ends the message loop even if closing the form does not, so that RunTallowin can return to
    // main.
    QCoreApplication::quit();
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Stays 1 if the program ends before the checks have run, so such a run counts as failed.
    int result = 1;
    const bool screenshot = !qEnvironmentVariableIsEmpty("TALLOWIN_SCREENSHOT");
    // RunTallowin's own exit code is not used. The process reports the result of the checks
    // instead.
    RunTallowin([&result, screenshot, argc, argv]() {
        RegisterVclObjectEditor(&RegisterThemePropertyEditor);
        RegisterTallowinSettingsViewModel();
        RegisterMainWindowViews();
        // The timer may fire while start-up is still handling events and no window exists, so
        // RunWhenShown looks for the window itself and sets a new timer if needed.
        QTimer::singleShot(0, [&result, screenshot, argc, argv]() { RunWhenShown(result, screenshot, argc, argv); });
    });
    // Needed before _Exit, which neither flushes the streams nor runs destructors, so that the
    // test report is not cut short.
    std::fflush(nullptr);
    std::_Exit(result);
}

#include "MainWindowTest.moc"
