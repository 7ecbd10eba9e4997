// SQL code completion in the real main window as the program starts it, on a copy of the demo
// database: Ctrl+Space after FROM lists its tables, typing narrows the list and Enter puts the
// name in; after an alias and a dot the aliased table's columns are offered although the FROM
// clause follows the caret. With TALLOWIN_SCREENSHOT set (under Xvfb) it saves pictures of the
// list in the light and the dark look instead.

#include "TabWindowTestSupport.h"
#include "maintenance/TDbPropertiesItems.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "shell/TTallowinSettings.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "support/views/MainWindowRunner.h"
#include "tabs/TCompletionProposal.h"
#include "tabs/views/TTallowinSQLView.h"
#include "tabs/views/TabViews.h"
#include "ui/TFont.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TSynCompletionProposal.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QScreen>
#include <QTest>

#include <cstdio>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Searches all nested children of the main form. The result is null when there is no main form or
// it holds no such view.
TTallowinSQLView *SQLView()
{
    QWidget *form = ApplicationMainForm();
    return form ? form->findChild<TTallowinSQLView *>() : nullptr;
}

// Reaches the list window through the application's completion proposal. Null means there is no
// proposal, or that its window is of another class, which the dynamic_cast turns into null.
TSynCompletionProposal *Popup()
{
    TCompletionProposal *proposal = CompletionProposal();
    return proposal ? dynamic_cast<TSynCompletionProposal *>(proposal->Window()) : nullptr;
}

bool ClickSQLTab()
{
    QTabBar *tabs = Panel()->PageControl()->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        // The ampersand that marks a caption's shortcut letter is dropped, so "&SQL" matches
        // "SQL". tabText returns a copy, so the tab keeps its caption.
        if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("SQL")) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            return true;
        }
    }
    return false;
}

// The SQL editor, shown and empty, with the focus.
TQeltSynMemo *EmptyEditor()
{
    if (!ClickSQLTab())
        return nullptr;
    TTallowinSQLView *view = SQLView();
    // If no view was found above, the wait runs its full 5 seconds and the result is null. Past
    // this check the view exists and its memo is visible.
    if (!QTest::qWaitFor([view] { return view && view->SynMemo()->isVisible(); }, 5000))
        return nullptr;
    TQeltSynMemo *editor = view->SynMemo();
    editor->setFocus();
    // Selecting all and deleting removes what an earlier test left in the same editor. Without it
    // the exact text comparisons and the caret columns would be wrong.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    return editor;
}

// Turns each display text into "kind:name", for example "table:customers", so a test can check the
// kind of an entry along with its name. SplitPrettyText fills both strings.
QStringList VisibleNames(const TSynCompletionProposal &popup)
{
    QStringList names;
    for (const QString &display : popup.VisibleItems()) {
        QString kind;
        QString name;
        TSynCompletionProposal::SplitPrettyText(display, kind, name);
        names.append(kind + QLatin1Char(':') + name);
    }
    return names;
}

} // namespace

// The tests share one main window, one completion proposal and the application's settings. So each
// test empties the editor before it types, and the settings test puts its values back. The keys go
// to the editor, while the outcome is read from the list window and the editor's text.
class CompletionWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The timer must not open the list between the keys of the test.
        ApplicationSettings()->SetCodeCompletionAutoInvoke(false);
    }

    void ListsTheDemoTablesAndInsertsTheChosenOne()
    {
        TDemoCopy demo;
        QVERIFY(demo.Metadata);
        TQeltSynMemo *editor = EmptyEditor();
        QVERIFY(editor);
        TSynCompletionProposal *popup = Popup();
        QVERIFY(popup);
        QTest::keyClicks(editor, QStringLiteral("select * from "));
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(popup->IsVisible());
        const QStringList names = VisibleNames(*popup);
        QVERIFY2(names.contains(QStringLiteral("table:customers")), qPrintable(names.join(", ")));
        QVERIFY(names.contains(QStringLiteral("database:main")));
        QTest::keyClicks(editor, QStringLiteral("cust"));
        // Everything after the first colon is the name: "table:customers" gives "customers". Each
        // entry left must begin with the typed letters, whatever its kind.
        for (const QString &name : VisibleNames(*popup))
            QVERIFY2(name.section(QLatin1Char(':'), 1).startsWith(QLatin1String("cust"), Qt::CaseInsensitive),
                     qPrintable(name));
        // The demo also has the view customer_totals: typing on narrows the list to the table.
        QTest::keyClicks(editor, QStringLiteral("omers"));
        // value(0) gives an empty string for an empty list, so the check can be repeated until the
        // list has narrowed.
        QTRY_VERIFY2(VisibleNames(*popup).value(0) == QLatin1String("table:customers"),
                     qPrintable(VisibleNames(*popup).join(", ")));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!popup->IsVisible());
        // Nine letters were typed before Enter chose the name. The exact comparison shows that the
        // name replaced them, as an appended one would read "customerscustomers", and that Enter
        // added no line break.
        QCOMPARE(editor->Text(), QStringLiteral("select * from customers"));
    }

    void TheSettingsReachTheCompletion()
    {
        TTallowinSettings *settings = ApplicationSettings();
        TCompletionProposal *proposal = CompletionProposal();
        QVERIFY(proposal);
        const int delay = settings->CodeCompletionDelay();
        const int fontSize = settings->EditorFont()->Size();
        // An offset from the current value guarantees a real change: with a delay of 500 the timer
        // would have to show 577.
        settings->SetCodeCompletionDelay(delay + 77);
        QCOMPARE(proposal->TimerInterval(), delay + 77);
        settings->SetCodeCompletionAutoInvoke(true);
        QVERIFY(proposal->AutoInvoke());
        // Besides checking the other direction, this returns to the state set in initTestCase, on
        // which the other tests rely.
        settings->SetCodeCompletionAutoInvoke(false);
        QVERIFY(!proposal->AutoInvoke());
        settings->EditorFont()->SetSize(fontSize + 3);
        QCOMPARE(proposal->Font()->Size(), fontSize + 3);
        // Switched off, Ctrl+Space opens nothing; switched on again, it does.
        TDemoCopy demo;
        QVERIFY(demo.Metadata);
        TQeltSynMemo *editor = EmptyEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("select * from "));
        // The text is typed before the switch, so the same caret position is tried with completion
        // off and then on, and the setting is the one difference.
        settings->SetCodeCompletionEnabled(false);
        QVERIFY(!proposal->Enabled());
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!Popup()->IsVisible());
        settings->SetCodeCompletionEnabled(true);
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(Popup()->IsVisible());
        QTest::keyClick(editor, Qt::Key_Escape);
        settings->SetCodeCompletionDelay(delay);
        settings->EditorFont()->SetSize(fontSize);
    }

    void OffersTheColumnsOfAnAliasBeforeItsFromClause()
    {
        TDemoCopy demo;
        QVERIFY(demo.Metadata);
        TQeltSynMemo *editor = EmptyEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("select c. from customers c"));
        // Column 9 is right behind the dot: "select " fills columns 0 to 6, the c is at 7 and the
        // dot at 8. What c stands for is found to the right of the caret.
        editor->setCursorPosition(0, 9);
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        TSynCompletionProposal *popup = Popup();
        QVERIFY(popup->IsVisible());
        const QStringList names = VisibleNames(*popup);
        QVERIFY2(names.contains(QStringLiteral("field:customer_id")), qPrintable(names.join(", ")));
        QVERIFY(names.contains(QStringLiteral("field:*")));
        QVERIFY(!names.contains(QStringLiteral("table:customers")));
        QTest::keyClick(editor, Qt::Key_Escape);
        // Escape must close the list without inserting anything, so the statement is still the one
        // typed.
        QCOMPARE(editor->Text(), QStringLiteral("select c. from customers c"));
    }
};

namespace {

// Under Xvfb: the list after "select o." and inside a WHERE clause, in the light and the dark look.
int SaveScreenshots()
{
    // Returns the number of failures, with 0 for success. Each look can add one for a wrong skin
    // and one for each of its two texts, so six at most. Without an editor it gives up at once and
    // returns 2.
    QWidget *form = ApplicationMainForm();
    form->resize(1200, 760);
    form->move(0, 0);
    form->activateWindow();
    QApplication::setActiveWindow(form);
    ApplicationSettings()->SetCodeCompletionAutoInvoke(false);
    TDemoCopy demo;
    const QString folder = qEnvironmentVariable("TALLOWIN_SCREENSHOT");
    QDir().mkpath(folder);
    int failures = 0;
    for (const char *look : {"DeepWhite", "DeepBlack"}) {
        // The theme mode chooses the skin ("System" would keep the desktop's).
        ApplicationSettings()->setProperty("ThemeMode", QString::fromLatin1(look) == QLatin1String("DeepBlack")
                                                            ? QStringLiteral("Dark")
                                                            : QStringLiteral("Light"));
        QTest::qWait(300);
        if (ApplicationSettings()->property("LookAndFeel").toString() != QLatin1String(look)) {
            std::printf("%s: the skin is %s\n", look,
                        qPrintable(ApplicationSettings()->property("LookAndFeel").toString()));
            ++failures;
        }
        // Both carets stand where a name is due: 9 is behind the dot of "o.", and 27 is the end of
        // the WHERE text, behind its last space.
        for (const auto &[name, text, caret] :
             {std::tuple<const char *, const char *, int>{"alias", "select o. from orders o", 9},
              {"where", "select * from orders where ", 27}}) {
            TQeltSynMemo *editor = EmptyEditor();
            if (!editor)
                return 2;
            QTest::keyClicks(editor, QString::fromLatin1(text));
            editor->setCursorPosition(0, caret);
            QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
            QTest::qWait(300);
            TSynCompletionProposal *popup = Popup();
            if (!popup || !popup->IsVisible()) {
                std::printf("%s/%s: no list\n", look, name);
                ++failures;
                continue;
            }
            // The whole screen is grabbed because the list's frame, taken next, is in screen
            // coordinates. The wait before gives the list time to be painted.
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const QRect list = popup->Form()->frameGeometry();
            std::printf("%s/%s: %d colours, %d items\n", look, name, ColourCount(screen, list),
                        int(popup->VisibleItems().size()));
            // Two colours or fewer would mean an area with no readable entries, so that counts as
            // a failure.
            if (ColourCount(screen, list) <= 2)
                ++failures;
            // The picture also takes in 200 pixels to the left of the list and 120 above it, to
            // show the text being completed: a list at (500, 300) gives a picture from (300, 180).
            // The intersection cuts off what would lie outside the screen.
            screen.copy(list.united(QRect(list.topLeft() - QPoint(200, 120), QSize(10, 10))).intersected(screen.rect()))
                .save(QDir(folder).filePath(
                    QStringLiteral("completion-%1-%2.png").arg(QString::fromLatin1(name), QString::fromLatin1(look))));
            QTest::keyClick(editor, Qt::Key_Escape);
        }
    }
    return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    Test::RunTabWindowTest<CompletionWindowTest>(argc, argv, &SaveScreenshots);
}

#include "CompletionWindowTest.moc"
