/*
 * Tests the lexer that lets a Scintilla editor take its colours from an SQL highlighter. The
 * editor asks for a stretch of text to be styled, and each byte gets the style number of its
 * token's attribute. The lexer also stores in each line's state which comment or string is still
 * open at its end, so styling can resume at a later line without starting from the top. Colours
 * and fonts go from the attributes to the editor's styles, and the tests read the outcome back
 * through Scintilla messages.
 */
#include "ui/views/TQeltSynLexer.h"

#include "sql/SQLQuoting.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/views/QsciScintilla_p.h"

#include <QTest>

using namespace Tallowin;

using B = QsciScintillaBase;
using R = TQeltSynSQLSyn::TRangeState;

namespace {

struct TEditorFixture
{
    // The keywords are loaded before the first styling, because words such as select are told from
    // identifiers by them. UTF-8 mode makes document positions byte offsets, on which the tests
    // rely.
    TEditorFixture()
    {
        LoadDefaultKeywords();
        Editor.setUtf8(true);
        Editor.setLexer(&Lexer);
    }
    int StyleAt(int position) const { return int(Editor.SendScintilla(B::SCI_GETSTYLEAT, ulong(position))); }
    int LineState(int line) const { return int(Editor.SendScintilla(B::SCI_GETLINESTATE, ulong(line))); }
    // An end of -1 means the end of the document, so everything is styled without the editor being
    // shown.
    void ColouriseAll() { Editor.SendScintilla(B::SCI_COLOURISE, 0UL, -1L); }
    int StyleOf(TSynHighlighterAttributes *attribute) const { return Lexer.StyleOf(attribute); }

    // The order of these members matters: the lexer is built from the highlighter's address, and
    // the editor, declared last, is destroyed first, while its lexer still exists.
    TQeltSynSQLiteSyn Highlighter;
    TQeltSynLexer Lexer{&Highlighter};
    QsciScintilla Editor;
};

} // namespace

class TQeltSynLexerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void StylesEachByteWithItsTokensAttribute()
    {
        TEditorFixture f;
        // Bytes: "select" 0-5, blank 6, "'é'" 7-10 (é is two bytes), blank 11, "x" 12, blank 13,
        // "-- c" 14-17, CR LF 18-19, "[t]" 20-22.
        f.Editor.setText(QStringLiteral("select 'é' x -- c\r\n[t]"));
        f.ColouriseAll();
        auto &h = f.Highlighter;
        QCOMPARE(f.StyleAt(0), f.StyleOf(h.KeyAttri()));
        QCOMPARE(f.StyleAt(5), f.StyleOf(h.KeyAttri()));
        QCOMPARE(f.StyleAt(6), f.StyleOf(h.SpaceAttri()));
        for (int i = 7; i <= 10; ++i)
            QCOMPARE(f.StyleAt(i), f.StyleOf(h.StringAttri()));
        QCOMPARE(f.StyleAt(12), f.StyleOf(h.IdentifierAttri()));
        QCOMPARE(f.StyleAt(14), f.StyleOf(h.CommentAttri()));
        QCOMPARE(f.StyleAt(17), f.StyleOf(h.CommentAttri()));
        QCOMPARE(f.StyleAt(18), f.StyleOf(h.SpaceAttri()));
        QCOMPARE(f.StyleAt(19), f.StyleOf(h.SpaceAttri()));
        QCOMPARE(f.StyleAt(20), f.StyleOf(h.DelimitedIdentifierAttri()));
        QCOMPARE(f.StyleAt(22), f.StyleOf(h.DelimitedIdentifierAttri()));
    }

    void CarriesTheRangeInTheLineState()
    {
        TEditorFixture f;
        f.Editor.setText(QStringLiteral("a /* one\ntwo\nthree */ b\n'open\nstill' c"));
        f.ColouriseAll();
        QCOMPARE(f.LineState(0), int(R::rsComment));
        QCOMPARE(f.LineState(1), int(R::rsComment));
        QCOMPARE(f.LineState(2), int(R::rsUnknown));
        QCOMPARE(f.LineState(3), int(R::rsString));
        QCOMPARE(f.LineState(4), int(R::rsUnknown));
        const int line1 = int(f.Editor.SendScintilla(B::SCI_POSITIONFROMLINE, 1UL));
        QCOMPARE(f.StyleAt(line1), f.StyleOf(f.Highlighter.CommentAttri()));
        const int line4 = int(f.Editor.SendScintilla(B::SCI_POSITIONFROMLINE, 4UL));
        QCOMPARE(f.StyleAt(line4), f.StyleOf(f.Highlighter.StringAttri()));

        // Closing the comment on the first line restyles the lines after it.
        f.Editor.insertAt(QStringLiteral("*/"), 0, 8);
        f.ColouriseAll();
        QCOMPARE(f.LineState(0), int(R::rsUnknown));
        // line1 was read before the edit. The two inserted bytes push that line two positions on,
        // and its text is now an identifier instead of a comment.
        QCOMPARE(f.StyleAt(line1 + 2), f.StyleOf(f.Highlighter.IdentifierAttri()));
    }

    void TakesColoursAndStylesFromTheAttributes()
    {
        TEditorFixture f;
        f.Highlighter.KeyAttri()->SetForeground(TColor::FromRGB(10, 20, 30));
        f.Highlighter.StringAttri()->SetBackground(TColor::FromRGB(200, 100, 50));
        const int key = f.StyleOf(f.Highlighter.KeyAttri());
        const int string = f.StyleOf(f.Highlighter.StringAttri());
        QCOMPARE(f.Lexer.color(key), QColor(10, 20, 30));
        QCOMPARE(f.Lexer.paper(string), QColor(200, 100, 50));
        QVERIFY(f.Lexer.font(key).bold());
        QVERIFY(f.Lexer.font(f.StyleOf(f.Highlighter.CommentAttri())).italic());
        QCOMPARE(f.Lexer.description(key), QStringLiteral("Reserved Word"));
        QCOMPARE(QString::fromLatin1(f.Lexer.language()), QStringLiteral("SQL"));
        // The editor follows a later change of the attribute.
        QCOMPARE(QColor(int(f.Editor.SendScintilla(B::SCI_STYLEGETFORE, ulong(key))) & 0xFFFFFF),
                 QColor(30, 20, 10)); // Scintilla keeps colours as 0xBBGGRR
        f.Highlighter.KeyAttri()->SetForeground(TColor::FromRGB(1, 2, 3));
        // Red sits in the lowest byte, so RGB(1, 2, 3) reads as 0x030201.
        QCOMPARE(int(f.Editor.SendScintilla(B::SCI_STYLEGETFORE, ulong(key))) & 0xFFFFFF, 0x030201);
    }

    void RestylesOnlyWhatTheEditorAsksForAfterAnEdit()
    {
        TEditorFixture f;
        QString script;
        const QString block = QStringLiteral("INSERT INTO [t] VALUES (1, 'text', x'00ff'); -- note\n"
                                             "/* a comment\n   over two lines */\n");
        script.reserve(10 * 1024 * 1024 + block.size());
        while (script.size() < 10 * 1024 * 1024)
            script += block;
        f.Editor.resize(600, 400);
        f.Editor.setText(script);
        // The editor has to be on screen, since painting is what makes it ask for styles. The
        // first paint is completed before the counter is reset, so only the work caused by the
        // edit is counted.
        f.Editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.Editor));
        f.Editor.repaint();
        QCoreApplication::processEvents();
        f.Lexer.ResetStyledBytes();

        f.Editor.setCursorPosition(9, 0);
        f.Editor.SendScintilla(B::SCI_ADDTEXT, 1UL, "x");
        f.Editor.repaint();
        QCoreApplication::processEvents();
        QVERIFY(f.Lexer.StyledBytes() > 0);
        // The bound is tiny beside the script of over ten million bytes, so restyling to the end
        // of the document would fail here.
        QVERIFY2(f.Lexer.StyledBytes() < 64 * 1024, qPrintable(QString::number(f.Lexer.StyledBytes())));
        QCOMPARE(f.StyleAt(int(f.Editor.SendScintilla(B::SCI_POSITIONFROMLINE, 9UL))),
                 f.StyleOf(f.Highlighter.IdentifierAttri()));
    }
};

QTEST_MAIN(TQeltSynLexerTest)
#include "TQeltSynLexerTest.moc"
