/*
 * Exercises the SQL and script editor: its options, text and caret properties, keyboard behaviour,
 * font and colours. Colours come from two sources that meet in the editor's Scintilla styles: the
 * application palette gives paper, default text and gutter, and the attached highlighter gives
 * token colours, in a light or dark scheme chosen by the background. A change to the palette or to
 * the global highlighter list has to reach an open memo without further calls. Both are shared by
 * the whole process, so the tests that change them put them back at the end.
 */
#include "ui/views/TQeltSynMemo.h"

#include "sql/SQLQuoting.h"
#include "ui/TFont.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/TSynKitHighlighters.h"
#include "ui/views/TQeltSynLexer.h"
#include "ui/views/TSynKitLexers.h"

// The Qsci headers write signals and slots in lower case. Defining the two words only around these
// includes leaves them free as ordinary names in the rest of the code.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerlua.h>
#include <Qsci/qscilexerpascal.h>
#undef signals
#undef slots

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Tallowin;

using O = TQeltSynMemo::TSynEditorOption;
using B = QsciScintillaBase;

namespace {

// Scintilla returns colours as 0xBBGGRR, so the lowest byte is red: 0x800000 becomes QColor(0, 0,
// 0x80), a navy blue.
QColor ScintillaColor(const QsciScintilla &editor, unsigned message, ulong style)
{
    const long bgr = editor.SendScintilla(message, style);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Starts from the current application palette and replaces only the roles the colour tests
// compare. Base and Window get the same colour, as do Text and WindowText; Button is separate
// because the line number gutter is painted with it.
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
    // Runs once before all tests, so that the SQL highlighters recognise keywords in each of them.
    void initTestCase() { LoadDefaultKeywords(); }

    void TakesTheDefaultOptionsEachTimeItGetsAParent()
    {
        TQeltSynMemo memo;
        // Options set before the memo has a parent do not last: setParent replaces them with the
        // defaults, and does so again for each new parent.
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
        // Special characters were switched on just before, so this shows that the reset reaches
        // the Scintilla setting and not only the stored flags.
        QCOMPARE(memo.whitespaceVisibility(), QsciScintilla::WsInvisible);
        // The memo lives on the stack and is declared before its parent. Without this line the
        // parent, destroyed first, would delete the memo as its child, and the memo would then be
        // destroyed a second time.
        memo.setParent(nullptr);
    }

    void SwitchesOnlySmartTabs()
    {
        QWidget parent;
        auto *memo = new TQeltSynMemo(&parent);
        QVERIFY(memo->SmartTabs());
        memo->SetSmartTabs(false);
        // Compares the whole set of flags, so a change to a neighbouring option would be noticed
        // as well.
        QCOMPARE(memo->Options(), TQeltSynMemo::DefaultOptions() & ~TQeltSynMemo::TSynEditorOptions(O::eoSmartTabs));
        memo->SetSmartTabs(true);
        QCOMPARE(memo->Options(), TQeltSynMemo::DefaultOptions());
    }

    void SplitsTextAtEveryKindOfLineBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("read");
        // CR LF counts as one break and a lone CR as one too, so a CR b CR c makes three lines.
        // Reading joins the lines with LF whatever came in, and an empty text still has one line.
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
        // Qt holds back the resize event of a hidden widget until it is shown, so the handler can
        // only be checked after this call.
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
        // In the line above, name starts at column 8, so one Tab inserts eight blanks.
        QCOMPARE(memo->text(1), QStringLiteral("        "));
        memo->SetSmartTabs(false);
        memo->SetText(QStringLiteral("select  name,\n"));
        memo->setCursorPosition(1, 0);
        QTest::keyClick(memo, Qt::Key_Tab);
        // Without smart tabs the key inserts one tab width, as blanks because the default options
        // do not indent with tab characters.
        QCOMPARE(memo->text(1), QString(memo->tabWidth(), u' '));

        // Enhanced End: first to the last non-blank character, then to the line's end.
        memo->SetText(QStringLiteral("abc   "));
        memo->setCursorPosition(0, 0);
        QTest::keyClick(memo, Qt::Key_End);
        // CaretX 4 is the place right after the c. The second press goes on past the three
        // trailing blanks to 7.
        QCOMPARE(memo->property("CaretX").toInt(), 4);
        QTest::keyClick(memo, Qt::Key_End);
        QCOMPARE(memo->property("CaretX").toInt(), 7);

        // Enhanced Home: to the first non-blank character.
        memo->SetText(QStringLiteral("   abc"));
        memo->setCursorPosition(0, 6);
        QTest::keyClick(memo, Qt::Key_Home);
        // Three leading blanks put the first letter at CaretX 4, not at the line's start.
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
        // The press goes to the viewport, which is the widget that receives mouse input in a
        // scroll area. The focus is checked before the release, so it must move on the press
        // already.
        QTest::mousePress(memo->viewport(), Qt::RightButton, {}, QPoint(10, 10));
        QVERIFY(memo->hasFocus());
        QTest::mouseRelease(memo->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    }

    void DrawsTheTextInTheSizeOfItsFont_data()
    {
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("plain") << false;
        QTest::newRow("with a highlighter") << true;
    }
    void DrawsTheTextInTheSizeOfItsFont()
    {
        // The settings' fonts are sized in pixels; Scintilla takes points only.
        QFETCH(bool, highlighted);
        TQeltSynMemo memo;
        TQeltSynSQLiteSyn highlighter;
        if (highlighted)
            memo.SetHighlighter(&highlighter);
        memo.setText(QStringLiteral("select 1"));
        TFont font;
        font.SetName(QStringLiteral("DejaVu Sans Mono"));
        // Two sizes in a row on the same memo show that a later font replaces the earlier one.
        for (const int size : {8, 20}) {
            font.SetSize(size);
            memo.SetFont(&font);
            // A font height may be negative by the usual convention for character height, so only
            // its amount is compared.
            const int pixels = std::abs(font.Height());
            // Style 0 stands beside the default style and the line numbers, because attaching a
            // highlighter sets up styles of its own and could leave these at different sizes.
            for (const ulong style : {ulong(B::STYLE_DEFAULT), ulong(0), ulong(B::STYLE_LINENUMBER)}) {
                // Scintilla gives the size in hundredths of a point, and a point is 1/72 inch:
                // 1500 is 15 pt, which at 96 dpi is 20 pixels. The comparison allows less than one
                // pixel for rounding.
                const double points = memo.SendScintilla(B::SCI_STYLEGETSIZEFRACTIONAL, style) / 100.0;
                QVERIFY2(std::abs(points * memo.logicalDpiY() / 72.0 - pixels) < 1.0,
                         qPrintable(QStringLiteral("style %1: %2 pt for %3 px").arg(style).arg(points).arg(pixels)));
            }
            QVERIFY(memo.SendScintilla(B::SCI_TEXTHEIGHT, 0ul) >= pixels);
        }
    }

    void RecoloursWhenThePaletteChanges()
    {
        const QPalette original = QApplication::palette();
        QWidget parent;
        auto *plain = new TQeltSynMemo(&parent);
        auto *coloured = new TQeltSynMemo(&parent);
        TQeltSynSQLiteSyn highlighter;
        coloured->SetHighlighter(&highlighter);
        // Sets a known light palette first, so the dark colours below can only come from the
        // second change.
        QApplication::setPalette(PaletteOf(Qt::white, Qt::black, QColor(0xF0, 0xF0, 0xF0)));
        QCOMPARE(ScintillaColor(*plain, B::SCI_STYLEGETBACK, B::STYLE_DEFAULT), QColor(Qt::white));

        const QColor dark(0x20, 0x20, 0x20);
        const QColor gutter(0x40, 0x40, 0x40);
        QApplication::setPalette(PaletteOf(dark, Qt::white, gutter));
        for (TQeltSynMemo *memo : {plain, coloured}) {
            QCOMPARE(ScintillaColor(*memo, B::SCI_STYLEGETBACK, B::STYLE_DEFAULT), dark);
            QCOMPARE(ScintillaColor(*memo, B::SCI_STYLEGETFORE, B::STYLE_DEFAULT), QColor(Qt::white));
            QCOMPARE(ScintillaColor(*memo, B::SCI_STYLEGETBACK, B::STYLE_LINENUMBER), gutter);
            // The thin margin beside the gutter has a grey of its own, which is none of the
            // colours handed to PaletteOf.
            QCOMPARE(ScintillaColor(*memo, B::SCI_GETMARGINBACKN, ulong(TSynMemoDX::GutterBorderMargin)),
                     QColor(0xC0, 0xC0, 0xC0));
        }
        // The highlighter's styles without colours of their own take the theme's paper.
        QCOMPARE(ScintillaColor(*coloured, B::SCI_STYLEGETBACK, ulong(0)), dark);
        // The plain memo has followed the palette without a lexer, so its colours do not depend on
        // one being attached.
        QCOMPARE(plain->lexer(), nullptr);
        QApplication::setPalette(original);
    }

    void TakesTheSchemeOfItsBackground_data()
    {
        QTest::addColumn<QString>("language");
        // The other lexers have fixed style numbers, but that of the SQL keyword is known only to
        // the live lexer, so the test asks for it later.
        QTest::addColumn<int>("style"); // -1: the SQL keyword's style
        QTest::addColumn<QString>("lexer");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        const QColor navy(0, 0, 0x80), aqua(0, 0xFF, 0xFF), green(0, 0x80, 0), lime(0, 0xFF, 0);
        const QColor gray(0x80, 0x80, 0x80), silver(0xC0, 0xC0, 0xC0), purple(0x80, 0, 0x80), yellow(0xFF, 0xFF, 0);
        QTest::newRow("SQL keyword") << "SQL" << -1 << "TQeltSynLexer" << navy << aqua;
        QTest::newRow("JSON property") << "JSON" << int(QsciLexerJSON::Property) << "QsciLexerJSON" << navy << aqua;
        QTest::newRow("JSON literal") << "JSON" << int(QsciLexerJSON::Keyword) << "QsciLexerJSON" << purple << yellow;
        QTest::newRow("Pascal comment") << "ObjectPascal" << int(QsciLexerPascal::CommentParenthesis)
                                        << "QsciLexerPascal" << gray << silver;
        QTest::newRow("Pascal string") << "ObjectPascal" << int(QsciLexerPascal::SingleQuotedString)
                                       << "QsciLexerPascal" << green << lime;
        QTest::newRow("Lua long string") << "Lua" << int(QsciLexerLua::LiteralString) << "QsciLexerLua" << green
                                         << lime;
        QTest::newRow("Lua keyword") << "Lua" << int(QsciLexerLua::Keyword) << "QsciLexerLua" << navy << aqua;
    }

    void TakesTheSchemeOfItsBackground()
    {
        QFETCH(QString, language);
        QFETCH(int, style);
        QFETCH(QString, lexer);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        const QPalette original = QApplication::palette();
        // Fills the global list with the default schemes, from which the memo takes its token
        // colours. This has to happen before the highlighter is attached.
        ResetDefaultHighlighters(GlobalHighlighters());
        // Declared before the memo, so it is destroyed after it and the memo never holds a dead
        // highlighter.
        std::unique_ptr<TSynCustomHighlighter> highlighter;
        if (language == QLatin1String("SQL"))
            highlighter = std::make_unique<TQeltSynSQLiteSyn>();
        else if (language == QLatin1String("JSON"))
            highlighter = std::make_unique<TSynJSONSyn>();
        else if (language == QLatin1String("Lua"))
            highlighter = std::make_unique<TSynLuaSyn>();
        else
            highlighter = std::make_unique<TSynPasSyn>();
        QApplication::setPalette(PaletteOf(Qt::white, Qt::black, QColor(0xF0, 0xF0, 0xF0)));
        TQeltSynMemo memo;
        memo.SetHighlighter(highlighter.get());
        QVERIFY(memo.lexer());
        // Keeps only the part after the last ::, so a class inside a namespace compares by its
        // bare name.
        QCOMPARE(QString::fromLatin1(memo.lexer()->metaObject()->className()).section(QLatin1String("::"), -1), lexer);
        // Only the SQL row has a negative style, and the check above has just confirmed the
        // lexer's class, so both casts hold.
        if (style < 0)
            style = static_cast<TQeltSynLexer *>(memo.lexer())
                        ->StyleOf(static_cast<TQeltSynSQLSyn *>(highlighter.get())->KeyAttri());
        QCOMPARE(ScintillaColor(memo, B::SCI_STYLEGETFORE, ulong(style)), light);
        QCOMPARE(ScintillaColor(memo, B::SCI_STYLEGETBACK, ulong(style)), QColor(Qt::white));

        const QColor background(0x20, 0x20, 0x20);
        QApplication::setPalette(PaletteOf(background, Qt::white, QColor(0x40, 0x40, 0x40)));
        // Nothing was called on the memo between the two checks; the dark background alone makes
        // it switch, for instance from navy to aqua for a keyword.
        QCOMPARE(ScintillaColor(memo, B::SCI_STYLEGETFORE, ulong(style)), dark);
        QCOMPARE(ScintillaColor(memo, B::SCI_STYLEGETBACK, ulong(style)), background);

        // New schemes reach an open memo at once.
        TQeltSyntaxHighlighterList changed;
        // The colours are changed in a copy, and the single Assign below hands them over together,
        // which is what the open memo reacts to. TColor keeps red in the lowest byte, so 0x0000FF
        // is red.
        changed.Assign(GlobalHighlighters());
        for (int i = 0; i < changed.Count(); ++i)
            for (TSynHighlighterAttributes *attribute : changed.Items(i)->Attributes())
                attribute->SetForeground(TColor(0x0000FF));
        GlobalHighlighters().Assign(changed);
        QCOMPARE(ScintillaColor(memo, B::SCI_STYLEGETFORE, ulong(style)), QColor(Qt::red));

        // Empties the shared list and restores the palette, so that later tests do not inherit the
        // red schemes or the dark colours.
        GlobalHighlighters().Clear();
        QApplication::setPalette(original);
    }

    void EveryDefaultAttributeColoursALexerStyle_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("attribute");
        // One row per attribute name, so a failure names the attribute that has no style.
        for (const char *name : {"Key", "String", "Number", "Reserved", "Escape", "IllegalChar", "Symbol", "Space"})
            QTest::newRow(qPrintable(QStringLiteral("JSON ") + QLatin1String(name))) << "JSON" << QByteArray(name);
        for (const char *name : {"Comment", "ReservedWord", "String", "Number", "Identifier", "Space", "Symbol",
                                 "Assembler", "Directive", "Hex", "Character"})
            QTest::newRow(qPrintable(QStringLiteral("Pascal ") + QLatin1String(name))) << "Pascal" << QByteArray(name);
        for (const char *name : {"Comment", "ReservedWord", "String", "MultiLineString", "Identifier", "Space"})
            QTest::newRow(qPrintable(QStringLiteral("Lua ") + QLatin1String(name))) << "Lua" << QByteArray(name);
    }

    void EveryDefaultAttributeColoursALexerStyle()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, attribute);
        TSynJSONSyn json;
        TSynPasSyn pascal;
        TSynLuaSyn lua;
        // The three types differ, so each branch is cast to the common base; otherwise the
        // conditional expression would have no single type. Pascal is the remaining case.
        const TSynCustomHighlighter &highlighter =
            language == QLatin1String("JSON")  ? static_cast<const TSynCustomHighlighter &>(json)
            : language == QLatin1String("Lua") ? static_cast<const TSynCustomHighlighter &>(lua)
                                               : static_cast<const TSynCustomHighlighter &>(pascal);
        // Checks first that the highlighter knows the name, which separates a misspelt name from
        // an attribute that exists but colours no style of the lexer.
        QVERIFY(highlighter.AttributeByName(QString::fromLatin1(attribute)));
        QVERIFY(KitLexerStyleCount(highlighter, attribute.constData()) > 0);
    }
};

QTEST_MAIN(TQeltSynMemoTest)
#include "TQeltSynMemoTest.moc"
