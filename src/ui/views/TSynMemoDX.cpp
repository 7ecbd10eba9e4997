#include "ui/views/TSynMemoDX.h"

#include "ui/IEditorTheme.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltSynLexer.h"

#include <QCoreApplication>
#include <QEvent>

namespace Tallowin {

namespace {

THighlighterThemeHook GHighlighterThemeHook = nullptr;

} // namespace

void SetHighlighterThemeHook(THighlighterThemeHook hook)
{
    GHighlighterThemeHook = hook;
}

TSynMemoDX::TSynMemoDX(QWidget *parent) : QsciScintilla(parent)
{
    setUtf8(true);
    SendScintilla(SCI_SETMARGINTYPEN, ulong(GutterBorderMargin), long(SC_MARGIN_COLOUR));
    setMarginWidth(GutterBorderMargin, 1);
    // A palette switch reaches the application object; widgets that keep a palette of their
    // own, as the editor does, are not told.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    ApplyTheme();
}

void TSynMemoDX::SetHighlighter(TSynCustomHighlighter *highlighter)
{
    if (FHighlighter == highlighter)
        return;
    setLexer(nullptr);
    if (FLexer)
        FLexer->deleteLater();
    FLexer = nullptr;
    FHighlighter = highlighter;
    if (highlighter) {
        FLexer = new TQeltSynLexer(highlighter, this);
        FLexer->setDefaultFont(font());
        ApplyHighlighterTheme();
        setLexer(FLexer);
    }
    ApplyEditorTheme();
}

void TSynMemoDX::ApplyTheme()
{
    ApplyEditorTheme();
    ApplyHighlighterTheme();
    update();
}

void TSynMemoDX::ApplyEditorTheme()
{
    // System colours resolve through the application's palette: the editor keeps a palette
    // of its own once coloured, which would otherwise hide a switch of the skin.
    const IEditorTheme &theme = EditorTheme();
    FApplying = true;
    const QColor paper = ToQColor(theme.GetColor());
    const QColor text = ToQColor(theme.GetFontColor());
    setPaper(paper);
    setColor(text);
    SendScintilla(SCI_STYLESETBACK, ulong(STYLE_DEFAULT), paper);
    SendScintilla(SCI_STYLESETFORE, ulong(STYLE_DEFAULT), text);
    if (FLexer)
        FLexer->SetDefaultColors(paper, text);
    setMarginsBackgroundColor(ToQColor(theme.GetGutterColor()));
    setMarginsForegroundColor(ToQColor(theme.GetGutterFontColor()));
    setMarginBackgroundColor(GutterBorderMargin, ToQColor(theme.GetGutterBorderColor()));
    setEdgeColor(ToQColor(theme.GetRightEdgeColor()));
    setCaretForegroundColor(text);
    // The theme's gutter gradient is always off (the skinned theme), so the margins need none.
    FApplying = false;
}

void TSynMemoDX::ApplyHighlighterTheme()
{
    if (FHighlighter && GHighlighterThemeHook)
        GHighlighterThemeHook(*FHighlighter);
}

bool TSynMemoDX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange && !FApplying)
        ApplyTheme();
    return QsciScintilla::eventFilter(watched, event);
}

bool TSynMemoDX::event(QEvent *event)
{
    const bool result = QsciScintilla::event(event);
    if (!FApplying) {
        switch (event->type()) {
        case QEvent::StyleChange:
            ApplyTheme();
            break;
        default:
            break;
        }
    }
    return result;
}

} // namespace Tallowin
