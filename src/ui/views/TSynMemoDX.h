// The code editor that keeps its colours in step with the editor theme and the skin.
#pragma once

#include "ui/TSynCustomHighlighter.h"
#include "ui/views/QsciScintilla_p.h"

#include <QPointer>

namespace Tallowin {

/// A QScintilla editor coloured by `EditorTheme`: paper and text, the line-number gutter, the
/// right edge, and the gutter border as a one-pixel colour margin. Recoloured at creation and
/// whenever the application's palette or style changes. Owned by its parent widget; main thread.
class TSynMemoDX : public QsciScintilla
{
    Q_OBJECT
public:
    /// The margins: line numbers, then the one-pixel gutter border.
    static constexpr int LineNumberMargin = 0;
    static constexpr int GutterBorderMargin = 1;

    explicit TSynMemoDX(QWidget *parent = nullptr);
    ~TSynMemoDX() override;

    /// The highlighter that colours the text (not owned; none for plain text). Its lexer
    /// belongs to the memo: ours over the highlighter's scanner, or QScintilla's own for the
    /// JSON, Pascal and Lua highlighters, which only hold colours.
    TSynCustomHighlighter *Highlighter() const { return FHighlighter; }
    void SetHighlighter(TSynCustomHighlighter *highlighter);

    /// `ApplyEditorTheme`, then `ApplyHighlighterTheme`, then a repaint.
    void ApplyTheme();
    void ApplyEditorTheme();
    /// Recolours the attached highlighter for the theme's background from the schemes of
    /// `GlobalHighlighters`; nothing without a highlighter. Also run whenever the schemes change.
    void ApplyHighlighterTheme();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SchemesChanged(QObject *sender, const QString &propertyName);
    /// Puts the highlighter's colours on a QScintilla lexer of its language.
    void ApplyKitLexerTheme();

    QPointer<TSynCustomHighlighter> FHighlighter;
    QsciLexer *FLexer = nullptr; // child
    bool FKitLexer = false;
    bool FApplying = false;
};

/// Colours a highlighter for the editor theme's background. The memos use
/// `ApplyHighlighterColors` with the theme's background resolved through the palette; tests put
/// their own hook in its place, null restores it.
using THighlighterThemeHook = void (*)(TSynCustomHighlighter &highlighter);
void SetHighlighterThemeHook(THighlighterThemeHook hook);

} // namespace Tallowin
