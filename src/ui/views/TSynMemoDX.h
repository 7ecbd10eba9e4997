// The code editor that keeps its colours in step with the editor theme and the skin.
#pragma once

#include "ui/TSynCustomHighlighter.h"
#include "ui/views/QsciScintilla_p.h"

#include <QPointer>

namespace Tallowin {

class TQeltSynLexer;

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

    /// The highlighter that colours the text (not owned; none for plain text). Its lexer
    /// belongs to the memo.
    TSynCustomHighlighter *Highlighter() const { return FHighlighter; }
    void SetHighlighter(TSynCustomHighlighter *highlighter);

    /// `ApplyEditorTheme`, then `ApplyHighlighterTheme`, then a repaint.
    void ApplyTheme();
    void ApplyEditorTheme();
    /// Recolours the attached highlighter for the theme's background, through the hook the
    /// highlighter schemes install; nothing without a highlighter.
    void ApplyHighlighterTheme();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<TSynCustomHighlighter> FHighlighter;
    TQeltSynLexer *FLexer = nullptr; // child
    bool FApplying = false;
};

/// Colours a highlighter for the editor theme's background; installed by the highlighter
/// schemes. Without it the highlighter keeps its colours.
using THighlighterThemeHook = void (*)(TSynCustomHighlighter &highlighter);
void SetHighlighterThemeHook(THighlighterThemeHook hook);

} // namespace Tallowin
