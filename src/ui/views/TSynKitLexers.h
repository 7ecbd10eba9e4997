// QScintilla's JSON, Pascal and Lua lexers coloured from our highlighters' attributes.
#pragma once

class QColor;
class QFont;
class QObject;
class QsciLexer;

namespace Tallowin {

class TSynCustomHighlighter;

/// QScintilla's own lexer for the language of an attribute-holding highlighter (JSON,
/// ObjectPascal, Lua), coloured from it and recoloured whenever its colours change; null for
/// any other highlighter. The highlighter is not owned. Main thread.
QsciLexer *CreateKitLexer(TSynCustomHighlighter &highlighter, QObject *parent);

/// Puts the highlighter's attributes on the lexer's styles through the language's table from
/// attribute to lexer styles; styles of attributes without a colour, and styles no attribute
/// names, take paper and text; every style starts from font.
void ApplyKitLexerColors(const TSynCustomHighlighter &highlighter, QsciLexer &lexer, const QColor &paper,
                         const QColor &text, const QFont &font);

/// The lexer styles an attribute of the highlighter colours (a test hook for the tables).
int KitLexerStyleCount(const TSynCustomHighlighter &highlighter, const char *attributeName);

} // namespace Tallowin
