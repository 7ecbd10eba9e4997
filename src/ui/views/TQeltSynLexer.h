// The QScintilla lexer that colours a text with one of our highlighters' scanners.
#pragma once

#include "ui/TSynCustomHighlighter.h"

#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexercustom.h>
#undef signals
#undef slots

#include <QPointer>

#include <vector>

namespace Tallowin {

/// Styles a QScintilla document with a highlighter's scanner: Scintilla style n is the
/// highlighter's attribute n, with its colours and font style. Each line's end range is kept as
/// Scintilla's line state, so styling starts at any line with the previous line's range and
/// only the lines Scintilla asks for are scanned. The highlighter is not owned and must outlive
/// the lexer or be destroyed with it. Main thread.
class TQeltSynLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    explicit TQeltSynLexer(TSynCustomHighlighter *highlighter, QObject *parent = nullptr);

    TSynCustomHighlighter *Highlighter() const { return FHighlighter; }
    /// The style of an attribute of the highlighter, -1 for one it does not have.
    int StyleOf(const TSynHighlighterAttributes *attribute) const;
    /// Bytes styled since creation (or the last reset): what the editor asked for.
    qint64 StyledBytes() const { return FStyledBytes; }
    void ResetStyledBytes() { FStyledBytes = 0; }

    /// The paper and text of styles whose attribute has no colour of its own.
    void SetDefaultColors(const QColor &paper, const QColor &text);
    /// The font every style starts from before its attribute's bold, italic, underline and
    /// strike-out are applied.
    void SetBaseFont(const QFont &font);

    const char *language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

private:
    /// Tells the editor that colours or rules changed: styles are re-read and the text restyled.
    void Refresh();

    QPointer<TSynCustomHighlighter> FHighlighter;
    QByteArray FLanguage;
    std::vector<char> FStyles; // the styles of one batch, reused
    qint64 FStyledBytes = 0;
};

} // namespace Tallowin
