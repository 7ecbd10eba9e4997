/*
 * Creates a QScintilla lexer for a JSON, Pascal or Lua highlighter and carries the highlighter's
 * attributes over to the lexer's numbered styles. A static table for each language lists which
 * styles an attribute colours, and StylesOf picks the table by the highlighter's type.
 * ApplyKitLexerColors works in two passes whose order matters: first plain colours for the styles
 * the lexer describes, then the attributes over them. CreateKitLexer sets no colours, so its
 * caller has to apply them afterwards.
 */
#include "ui/views/TSynKitLexers.h"

#include "ui/TSynKitHighlighters.h"
#include "ui/views/TQeltEdit.h"

// The QScintilla headers need these two words as macros. They are undefined right after the
// includes, so code below has to write Q_SIGNALS and Q_SLOTS.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerlua.h>
#include <Qsci/qscilexerpascal.h>
#undef signals
#undef slots

#include <vector>

namespace Tallowin {

namespace {

// One table row. A style listed in two rows would end up with the colours of the later one.
struct TStyleMapping
{
    const char *Attribute; // the attribute's internal name
    std::vector<int> Styles;
};

// The table has no row for comments, so both comment styles follow Space.
const std::vector<TStyleMapping> &JSONStyles()
{
    static const std::vector<TStyleMapping> styles{
        {"Space", {QsciLexerJSON::Default, QsciLexerJSON::CommentLine, QsciLexerJSON::CommentBlock}},
        {"Number", {QsciLexerJSON::Number}},
        {"String",
         {QsciLexerJSON::String, QsciLexerJSON::UnclosedString, QsciLexerJSON::IRI, QsciLexerJSON::IRICompact}},
        {"Key", {QsciLexerJSON::Property}},
        {"Escape", {QsciLexerJSON::EscapeSequence}},
        {"Symbol", {QsciLexerJSON::Operator}},
        {"Reserved", {QsciLexerJSON::Keyword, QsciLexerJSON::KeywordLD}},
        {"IllegalChar", {QsciLexerJSON::Error}},
    };
    return styles;
}

const std::vector<TStyleMapping> &PascalStyles()
{
    static const std::vector<TStyleMapping> styles{
        {"Space", {QsciLexerPascal::Default}},
        {"Identifier", {QsciLexerPascal::Identifier}},
        {"Comment", {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine}},
        {"Directive", {QsciLexerPascal::PreProcessor, QsciLexerPascal::PreProcessorParenthesis}},
        {"Number", {QsciLexerPascal::Number}},
        {"Hex", {QsciLexerPascal::HexNumber}},
        {"ReservedWord", {QsciLexerPascal::Keyword}},
        {"String", {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::UnclosedString}},
        {"Character", {QsciLexerPascal::Character}},
        {"Symbol", {QsciLexerPascal::Operator}},
        {"Assembler", {QsciLexerPascal::Asm}},
    };
    return styles;
}

// All eight keyword sets of the lexer share ReservedWord, and labels look like identifiers.
const std::vector<TStyleMapping> &LuaStyles()
{
    static const std::vector<TStyleMapping> styles{
        {"Space", {QsciLexerLua::Default}},
        {"Comment", {QsciLexerLua::Comment, QsciLexerLua::LineComment, QsciLexerLua::Preprocessor}},
        {"Number", {QsciLexerLua::Number}},
        {"ReservedWord",
         {QsciLexerLua::Keyword, QsciLexerLua::BasicFunctions, QsciLexerLua::StringTableMathsFunctions,
          QsciLexerLua::CoroutinesIOSystemFacilities, QsciLexerLua::KeywordSet5, QsciLexerLua::KeywordSet6,
          QsciLexerLua::KeywordSet7, QsciLexerLua::KeywordSet8}},
        {"String", {QsciLexerLua::String, QsciLexerLua::Character, QsciLexerLua::UnclosedString}},
        {"MultiLineString", {QsciLexerLua::LiteralString}},
        {"Symbol", {QsciLexerLua::Operator}},
        {"Identifier", {QsciLexerLua::Identifier, QsciLexerLua::Label}},
    };
    return styles;
}

// Has to know the same highlighter types as CreateKitLexer; a type missing here would get a lexer
// that ApplyKitLexerColors leaves untouched.
const std::vector<TStyleMapping> *StylesOf(const TSynCustomHighlighter &highlighter)
{
    if (qobject_cast<const TSynJSONSyn *>(&highlighter))
        return &JSONStyles();
    if (qobject_cast<const TSynPasSyn *>(&highlighter))
        return &PascalStyles();
    if (qobject_cast<const TSynLuaSyn *>(&highlighter))
        return &LuaStyles();
    return nullptr;
}

// Styles 0..127 cover every style of the three lexers.
constexpr int StyleLimit = 128;

} // namespace

// The parent owns the new lexer. An unsupported highlighter gives null, which callers must test
// for.
QsciLexer *CreateKitLexer(TSynCustomHighlighter &highlighter, QObject *parent)
{
    QsciLexer *lexer = nullptr;
    if (qobject_cast<TSynJSONSyn *>(&highlighter))
        lexer = new QsciLexerJSON(parent);
    else if (qobject_cast<TSynPasSyn *>(&highlighter))
        lexer = new QsciLexerPascal(parent);
    else if (qobject_cast<TSynLuaSyn *>(&highlighter))
        lexer = new QsciLexerLua(parent);
    return lexer;
}

void ApplyKitLexerColors(const TSynCustomHighlighter &highlighter, QsciLexer &lexer, const QColor &paper,
                         const QColor &text, const QFont &font)
{
    const std::vector<TStyleMapping> *styles = StylesOf(highlighter);
    if (!styles)
        return;
    lexer.setDefaultPaper(paper);
    lexer.setDefaultColor(text);
    lexer.setDefaultFont(font);
    for (int style = 0; style < StyleLimit; ++style) {
        // QScintilla returns an empty description for a style number the lexer does not use.
        if (lexer.description(style).isEmpty())
            continue;
        lexer.setPaper(paper, style);
        lexer.setColor(text, style);
        lexer.setFont(font, style);
    }
    for (const TStyleMapping &mapping : *styles) {
        const TSynHighlighterAttributes *attribute =
            highlighter.AttributeByName(QString::fromLatin1(mapping.Attribute));
        // Styles of an attribute the highlighter lacks keep the plain look of the first pass.
        if (!attribute)
            continue;
        // Family and size come from font, but all four flags are set or cleared by the attribute:
        // an italic font turns upright for an attribute that has only fsBold.
        QFont styled(font);
        styled.setBold(attribute->Style().testFlag(TFont::TFontStyle::fsBold));
        styled.setItalic(attribute->Style().testFlag(TFont::TFontStyle::fsItalic));
        styled.setUnderline(attribute->Style().testFlag(TFont::TFontStyle::fsUnderline));
        styled.setStrikeOut(attribute->Style().testFlag(TFont::TFontStyle::fsStrikeOut));
        for (const int style : mapping.Styles) {
            // Background and foreground fall back separately, so an attribute with only a
            // foreground shows its colour on the plain paper.
            lexer.setPaper(attribute->Background() == NoColor ? paper : ToQColor(attribute->Background()), style);
            lexer.setColor(attribute->Foreground() == NoColor ? text : ToQColor(attribute->Foreground()), style);
            lexer.setFont(styled, style);
        }
    }
}

// Compares names with case. For a JSON highlighter "String" gives 4; an unknown name or an
// unsupported highlighter gives 0.
int KitLexerStyleCount(const TSynCustomHighlighter &highlighter, const char *attributeName)
{
    const std::vector<TStyleMapping> *styles = StylesOf(highlighter);
    if (!styles)
        return 0;
    for (const TStyleMapping &mapping : *styles) {
        if (qstrcmp(mapping.Attribute, attributeName) == 0)
            return int(mapping.Styles.size());
    }
    return 0;
}

} // namespace Tallowin
