#include "ui/views/TQeltSynMemo.h"

#include "sql/SQLQuoting.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/views/TQeltSynLexer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Tallowin;

using O = TQeltSynMemo::TSynEditorOption;
using B = QsciScintillaBase;

namespace {

QColor ScintillaColor(const QsciScintilla &editor, unsigned message, ulong style)
{
    const long bgr = editor.SendScintilla(message, style);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QPalette PaletteOf(const QColor &base, const QColor &text, const QColor &button)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Button, button);
    return palette;
}

} // namespace

class TQeltSynMemoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LoadDefaultKeywords(); }

    void TakesTheDefaultOptionsEachTimeItGetsAParent()
    {
        TQeltSynMemo memo;
        memo.SetOptions(O::eoScrollPastEol | O::eoTrimTrailingSpaces);
        QWidget first;
        memo.setParent(&first);
        QCOMPARE(memo.Options(), TQeltSynMemo::DefaultOptions());
        QVERIFY(!memo.Options().testFlag(O::eoScrollPastEof));
        QVERIFY(memo.autoIndent());
        QVERIFY(!memo.indentationsUseTabs());
        memo.SetOptions(O::eoShowSpecialChars);
        QWidget second;
        memo.setParent(&second);
        QCOMPARE(memo.Options(), TQeltSynMemo::DefaultOptions());
        QCOMPARE(memo.whitespaceVisibility(), QsciScintilla::WsInvisible);
        memo.setParent(nullptr);
    }

    void SwitchesOnlySmartTabs()
    {
        QWidget parent;
        auto *memo = new TQeltSynMemo(&parent);
        QVERIFY(memo->SmartTabs());
        memo->SetSmartTabs(false);
        QCOMPARE(memo->Options(), TQeltSynMemo::DefaultOptions() & ~TQeltSynMemo::TSynEditorOptions(O::eoSmartTabs));
        memo->SetSmartTabs(true);
        QCOMPARE(memo->Options(), TQeltSynMemo::DefaultOptions());
    }

    void SplitsTextAtEveryKindOfLineBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("read");
        QTest::newRow("CR LF") << "select\r\nfrom" << 2 << "select\nfrom";
        QTest::newRow("CR") << "a\rb\rc" << 3 << "a\nb\nc";
        QTest::newRow("LF") << "a\nb" << 2 << "a\nb";
        QTest::newRow("empty") << "" << 1 << "";
    }
    void SplitsTextAtEveryKindOfLineBreak()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(QString, read);
        QWidget parent;
        auto *memo = new TQeltSynMemo(&parent);
        memo->setProperty("Text", text);
        QCOMPARE(memo->lines(), lines);
        QCOMPARE(memo->property("Text").toString(), read);
    }

    void PublishesItsEditingState()
    {
        QWidget parent;
        auto *memo = new TQeltSynMemo(&parent);
        memo->SetText(QStringLiteral("ab\nçd"));
        memo->setCursorPosition(1, 2); // after "çd", counted in characters
        QCOMPARE(memo->property("CaretX").toInt(), 3);
        QCOMPARE(memo->property("CaretY").toInt(), 2);
        QVERIFY(memo->setProperty("ReadOnly", true));
        QVERIFY(memo->isReadOnly());
        QVERIFY(memo->setProperty("WordWrap", true));
        QCOMPARE(memo->wrapMode(), QsciScintilla::WrapWord);
        QVERIFY(memo->setProperty("TabWidth", 4));
        QCOMPARE(memo->tabWidth(), 4);
        QVERIFY(memo->ShowLineNumbers());
        QVERIFY(memo->setProperty("ShowLineNumbers", false));
        QCOMPARE(memo->marginWidth(TSynMemoDX::LineNumberMargin), 0);
        QVERIFY(IsInputControl(memo));
        int resized = 0;
        memo->SetOnResize(TNotifyEvent(memo, "resize", [&resized](QObject *) { ++resized; }));
        memo->resize(300, 200);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(resized > 0);
    }

    void HandlesTabsAndLineEndsAsAProgrammerExpects()
    {
        QWidget parent;
        auto *memo = new TQeltSynMemo(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        memo->setFocus();

        // Smart tab: to the column below the next word of the line above.
        memo->SetText(QStringLiteral("select  name,\n"));
        memo->setCursorPosition(1, 0);
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(memo->text(1), QStringLiteral("        "));
        memo->SetSmartTabs(false);
        memo->SetText(QStringLiteral("select  name,\n"));
        memo->setCursorPosition(1, 0);
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(memo->text(1), QString(memo->tabWidth(), u' '));

        // Enhanced End: first to the last non-blank character, then to the line's end.
        memo->SetText(QStringLiteral("abc   "));
        memo->setCursorPosition(0, 0);
        QTest::keyClick(memo, Qt::Key_End);
        QCOMPARE(memo->property("CaretX").toInt(), 4);
        QTest::keyClick(memo, Qt::Key_End);
        QCOMPARE(memo->property("CaretX").toInt(), 7);

        // Enhanced Home: to the first non-blank character.
        memo->SetText(QStringLiteral("   abc"));
        memo->setCursorPosition(0, 6);
        QTest::keyClick(memo, Qt::Key_Home);
        QCOMPARE(memo->property("CaretX").toInt(), 4);
    }

    void TakesTheFocusOnARightClick()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new QLineEdit(&window);
        auto *memo = new TQeltSynMemo(&window);
        layout->addWidget(edit);
        layout->addWidget(memo);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        QTest::mousePress(memo->viewport(), Qt::RightButton, {}, QPoint(10, 10));
        QVERIFY(memo->hasFocus());
        QTest::mouseRelease(memo->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    }

    void RecoloursWhenThePaletteChanges()
    {
        const QPalette original = QApplication::palette();
        QWidget parent;
        auto *plain = new TQeltSynMemo(&parent);
        auto *coloured = new TQeltSynMemo(&parent);
        TQeltSynSQLiteSyn highlighter;
        coloured->SetHighlighter(&highlighter);
        QApplication::setPalette(PaletteOf(Qt::white, Qt::black, QColor(0xF0, 0xF0, 0xF0)));
        QCOMPARE(ScintillaColor(*plain, B::SCI_STYLEGETBACK, B::STYLE_DEFAULT), QColor(Qt::white));

        const QColor dark(0x20, 0x20, 0x20);
        const QColor gutter(0x40, 0x40, 0x40);
        QApplication::setPalette(PaletteOf(dark, Qt::white, gutter));
        for (TQeltSynMemo *memo : {plain, coloured}) {
            QCOMPARE(ScintillaColor(*memo, B::SCI_STYLEGETBACK, B::STYLE_DEFAULT), dark);
            QCOMPARE(ScintillaColor(*memo, B::SCI_STYLEGETFORE, B::STYLE_DEFAULT), QColor(Qt::white));
            QCOMPARE(ScintillaColor(*memo, B::SCI_STYLEGETBACK, B::STYLE_LINENUMBER), gutter);
            QCOMPARE(ScintillaColor(*memo, B::SCI_GETMARGINBACKN, ulong(TSynMemoDX::GutterBorderMargin)),
                     QColor(0xC0, 0xC0, 0xC0));
        }
        // The highlighter's styles without colours of their own take the theme's paper.
        QCOMPARE(ScintillaColor(*coloured, B::SCI_STYLEGETBACK, ulong(0)), dark);
        QCOMPARE(plain->lexer(), nullptr);
        QApplication::setPalette(original);
    }
};

QTEST_MAIN(TQeltSynMemoTest)
#include "TQeltSynMemoTest.moc"
