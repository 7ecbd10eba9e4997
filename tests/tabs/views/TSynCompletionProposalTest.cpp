// The completion list as a user meets it on real code editors offscreen: Ctrl+Space and the
// timer open it at the caret, typing narrows it, Enter, Tab and the end characters put the name
// in, Escape closes it, and editors that go away leave it working for the others.
#include "ui/views/TSynCompletionProposal.h"

#include "tabs/TCompletionProposal.h"
#include "ui/views/TQeltSynMemo.h"

#include <QApplication>
#include <QListView>
#include <QTest>

#include <memory>

using namespace Tallowin;

namespace {

// A completion over a small fixed schema with a code editor in a window.
struct TEditorFixture
{
    // Sets up a complete scene so that a test can start typing at once: schema events first, then
    // the editor, then the focus. Popup() relies on RegisterCompletionProposalWindow() having run,
    // since it casts the proposal's window to TSynCompletionProposal.
    TEditorFixture()
    {
        RegisterCompletionProposalWindow();
        Proposal = std::make_unique<TCompletionProposal>();
        Names.reset(new QObject);
        // Captures the names by value, because the handler runs long after this call has ended. It
        // assigns the list whole, so whatever the values held before is replaced rather than added
        // to.
        const auto list = [this](QStringList names) {
            return TStringsEvent(Names.get(), QByteArrayLiteral("list"),
                                 [names](QObject *, QStringList &values) { values = names; });
        };
        Proposal->SetOnGetDatabases(list({"main", "my db"}));
        Proposal->SetOnGetTableNames(list({"customers", "orders", "order_lines"}));
        Proposal->SetOnGetViewNames(list({"v_orders"}));
        Proposal->SetOnGetFunctions(list({"abs"}));
        // Ignores which table is asked about, so any table yields the same two columns. One of
        // them contains a blank, which InsertsQuotedColumnNames needs.
        Proposal->SetOnGetFieldNames(TGetFieldNamesEvent(Names.get(), QByteArrayLiteral("fields"),
                                                         [](QObject *, const QString &, QStringList &names) {
                                                             names = {"id", "unit price"};
                                                         }));
        // Without the timer the list opens on Ctrl+Space alone, so checks that it is still closed
        // after typing do not depend on how fast the test runs.
        Proposal->SetAutoInvoke(false);
        Window.resize(600, 400);
        Editor = new TQeltSynMemo(&Window);
        Editor->resize(600, 400);
        Proposal->AddEditor(Editor);
        Window.show();
        // The window has to be active before the editor can take the keyboard focus. The result of
        // the wait is dropped, so a timeout does not stop the fixture;
        // OpensAfterAPauseInTypingOnlyWithAutoInvoke checks the focus itself.
        QApplication::setActiveWindow(&Window);
        (void)QTest::qWaitForWindowActive(&Window);
        Editor->setFocus();
    }

    // The cast is unchecked and holds only while the registered window class is
    // TSynCompletionProposal.
    TSynCompletionProposal &Popup() const { return *static_cast<TSynCompletionProposal *>(Proposal->Window()); }

    void Type(const QString &text) const { QTest::keyClicks(Editor, text); }
    void Invoke() const { QTest::keyClick(Editor, Qt::Key_Space, Qt::ControlModifier); }

    // Turns each displayed row back into "kind:name", for example "table:orders", so one
    // comparison covers the kinds, the names and their order.
    QStringList VisibleNames() const
    {
        QStringList names;
        for (const QString &display : Popup().VisibleItems()) {
            QString kind;
            QString name;
            TSynCompletionProposal::SplitPrettyText(display, kind, name);
            names.append(kind + QLatin1Char(':') + name);
        }
        return names;
    }

    // Members are destroyed in reverse order: Window goes first and takes its child editor along
    // while Proposal still lives, then Proposal, and last Names, the object the events were built
    // with. Keep this order when adding members.
    std::unique_ptr<QObject> Names;
    std::unique_ptr<TCompletionProposal> Proposal;
    QWidget Window;
    // Owned by Window through the Qt parent, so it must not be deleted here.
    TQeltSynMemo *Editor = nullptr;
};

} // namespace

class TSynCompletionProposalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // After "from " the list offers databases, tables and views but not the function "abs". Views
    // carry the kind "table". The names are sorted within a kind: the handler gives "orders"
    // before "order_lines", yet "order_lines" comes first because "_" sorts before "s".
    void OpensAtTheCaretWithKindsAndNames()
    {
        TEditorFixture f;
        f.Type("select * from ");
        QVERIFY(!f.Popup().IsVisible());
        f.Invoke();
        QVERIFY(f.Popup().IsVisible());
        // Ctrl+Space must not leave a blank of its own in the text.
        QCOMPARE(f.Editor->text(), QStringLiteral("select * from "));
        QCOMPARE(f.VisibleNames(), (QStringList{"database:main", "database:my db", "table:customers",
                                                "table:order_lines", "table:orders", "table:v_orders"}));
        // Below the caret, within the editor's width, 520 pixels wide at 96 dpi.
        const QPoint editorTopLeft = f.Editor->viewport()->mapToGlobal(QPoint(0, 0));
        const QRect geometry = f.Popup().Form()->geometry();
        // Fourteen characters stand before the caret, so the list has to open clearly to the right
        // of the editor's edge. The 40 pixels are a loose lower bound that does not depend on the
        // exact font.
        QVERIFY2(geometry.left() > editorTopLeft.x() + 40, qPrintable(QString::number(geometry.left())));
        QVERIFY(geometry.top() > editorTopLeft.y());
        // The width scales with the editor's resolution: 520 at 96 dpi would be 780 at 144 dpi.
        QCOMPARE(geometry.width(), qRound(TSynCompletionProposal::WindowWidth * f.Editor->logicalDpiX() / 96.0));
        QCOMPARE(f.Popup().List()->currentIndex().row(), 0);
    }

    // Names match from their start: "ord" keeps "order_lines" and "orders" but drops "v_orders",
    // which has it in the middle. Down moves from row 0 to "orders", and Enter replaces the typed
    // "ord" instead of appending to it.
    void NarrowsAsOneTypesAndEnterInsertsTheName()
    {
        TEditorFixture f;
        f.Type("select * from ");
        f.Invoke();
        f.Type("ord");
        QVERIFY(f.Popup().IsVisible());
        QCOMPARE(f.VisibleNames(), (QStringList{"table:order_lines", "table:orders"}));
        QTest::keyClick(f.Editor, Qt::Key_Down);
        QTest::keyClick(f.Editor, Qt::Key_Return);
        QVERIFY(!f.Popup().IsVisible());
        QCOMPARE(f.Editor->text(), QStringLiteral("select * from orders"));
    }

    // The typed "se" gives way to the list's own spelling in capitals, and the Tab key itself adds
    // no character to the text.
    void TabInsertsTheChosenCommand()
    {
        TEditorFixture f;
        f.Type("se");
        f.Invoke();
        QCOMPARE(f.VisibleNames(), QStringList{"command:SELECT"});
        QTest::keyClick(f.Editor, Qt::Key_Tab);
        QCOMPARE(f.Editor->text(), QStringLiteral("SELECT"));
    }

    void EndCharactersInsertTheNameAndThemselves_data()
    {
        QTest::addColumn<QString>("character");
        QTest::newRow("blank") << " ";
        QTest::newRow("dot") << ".";
        QTest::newRow("comma") << ",";
        QTest::newRow("semicolon") << ";";
        QTest::newRow("opening parenthesis") << "(";
        QTest::newRow("closing parenthesis") << ")";
    }

    // "cus" leaves "customers" as the match, so the first row is the right one without arrow keys.
    // The character closes the list, completes the name and then follows it: with the dot the text
    // ends in "customers.".
    void EndCharactersInsertTheNameAndThemselves()
    {
        QFETCH(QString, character);
        TEditorFixture f;
        f.Type("select * from cus");
        f.Invoke();
        f.Type(character);
        QVERIFY(!f.Popup().IsVisible());
        QCOMPARE(f.Editor->text(), "select * from customers" + character);
    }

    // The alias "o" is declared only behind the caret, so the columns can be found only by reading
    // the statement past it. The list shows the bare name, while the inserted text gets brackets
    // because of the blank in it.
    void InsertsQuotedColumnNames()
    {
        TEditorFixture f;
        f.Type("select o.un");
        f.Editor->append(" from orders o");
        // Column 11 is the end of "select o.un": six letters, a blank and four more characters.
        // The caret has to stand right behind "un" for that to be the word completed.
        f.Editor->setCursorPosition(0, 11);
        f.Invoke();
        QCOMPARE(f.VisibleNames(), QStringList{"field:unit price"});
        QTest::keyClick(f.Editor, Qt::Key_Return);
        QCOMPARE(f.Editor->text(), QStringLiteral("select o.[unit price] from orders o"));
    }

    void EscapeClosesAndLeavesTheText()
    {
        TEditorFixture f;
        f.Type("select * from or");
        f.Invoke();
        QVERIFY(f.Popup().IsVisible());
        QTest::keyClick(f.Editor, Qt::Key_Escape);
        QVERIFY(!f.Popup().IsVisible());
        QCOMPARE(f.Editor->text(), QStringLiteral("select * from or"));
    }

    // Covers two ways of closing. No name starts with "zz", so the list closes while typing and
    // Ctrl+Space does not bring it back. After the two backspaces and an "o" it opens again, and
    // two steps left take the caret across the "o" and the blank before it, out of the word.
    void ClosesWhenNothingIsLeftOrTheCaretLeavesTheWord()
    {
        TEditorFixture f;
        f.Type("select * from ");
        f.Invoke();
        f.Type("zz");
        QVERIFY(!f.Popup().IsVisible());
        f.Invoke();
        QVERIFY(!f.Popup().IsVisible());
        QTest::keyClick(f.Editor, Qt::Key_Backspace);
        QTest::keyClick(f.Editor, Qt::Key_Backspace);
        f.Type("o");
        f.Invoke();
        QVERIFY(f.Popup().IsVisible());
        QTest::keyClick(f.Editor, Qt::Key_Left);
        QTest::keyClick(f.Editor, Qt::Key_Left);
        QVERIFY(!f.Popup().IsVisible());
    }

    // The six names fill rows 0 to 5, and the keys go to the editor, which keeps the focus while
    // the list moves. A page covers the whole short list, so PageDown from row 0 ends on row 5.
    void MovesTheSelectionWithTheKeys()
    {
        TEditorFixture f;
        f.Type("select * from ");
        f.Invoke();
        QListView *list = f.Popup().List();
        QTest::keyClick(f.Editor, Qt::Key_End);
        QCOMPARE(list->currentIndex().row(), 5);
        QTest::keyClick(f.Editor, Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), 4);
        QTest::keyClick(f.Editor, Qt::Key_Home);
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(f.Editor, Qt::Key_PageDown);
        QCOMPARE(list->currentIndex().row(), 5);
        QTest::keyClick(f.Editor, Qt::Key_PageUp);
        QCOMPARE(list->currentIndex().row(), 0);
        // None of the keys may have reached the text.
        QCOMPARE(f.Editor->text(), QStringLiteral("select * from "));
    }

    void OpensAfterAPauseInTypingOnlyWithAutoInvoke()
    {
        TEditorFixture f;
        f.Proposal->SetTimerInterval(50);
        f.Proposal->SetAutoInvoke(true);
        // A missing focus is reported here instead of looking like a timer that never fired.
        QVERIFY(f.Editor->hasFocus());
        f.Type("select * from ");
        // The list opens some time after the last key, so the check is repeated while events are
        // processed.
        QTRY_VERIFY(f.Popup().IsVisible());
        QCOMPARE(f.VisibleNames().size(), 6);
        QTest::keyClick(f.Editor, Qt::Key_Escape);

        f.Proposal->SetAutoInvoke(false);
        f.Type("x");
        // Asking the timer itself proves that nothing will open later, without having to wait for
        // it.
        QVERIFY(!f.Popup().IsTimerActive());
        QVERIFY(!f.Popup().IsVisible());
    }

    void ShowsNothingWhileDisabled()
    {
        TEditorFixture f;
        f.Proposal->SetEnabled(false);
        f.Type("select * from ");
        f.Invoke();
        QVERIFY(!f.Popup().IsVisible());
    }

    // The second editor is deleted while the list is open for it. The list must close and forget
    // that editor, then still open for the first one. Deleting it by hand is fine although Window
    // is its parent, because a QObject leaves its parent when it is destroyed.
    void KeepsWorkingWhenARegisteredEditorIsDestroyed()
    {
        TEditorFixture f;
        auto *other = new TQeltSynMemo(&f.Window);
        f.Proposal->AddEditor(other);
        QCOMPARE(f.Popup().EditorCount(), 2);
        other->setFocus();
        QTest::keyClicks(other, "select * from ");
        QTest::keyClick(other, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(f.Popup().IsVisible());
        delete other;
        QVERIFY(!f.Popup().IsVisible());
        QCOMPARE(f.Popup().EditorCount(), 1);
        f.Editor->setFocus();
        f.Type("select * from ");
        f.Invoke();
        QVERIFY(f.Popup().IsVisible());
        // Removing reports whether the editor was registered: true the first time, false once it
        // is gone.
        QVERIFY(f.Proposal->RemoveEditor(f.Editor));
        QVERIFY(!f.Proposal->RemoveEditor(f.Editor));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it.
QTEST_MAIN(TSynCompletionProposalTest)
#include "TSynCompletionProposalTest.moc"
