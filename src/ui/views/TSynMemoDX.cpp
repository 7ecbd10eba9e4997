#include "ui/views/TSynMemoDX.h"

#include "ui/IEditorTheme.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltSynLexer.h"
#include "ui/views/TSynKitLexers.h"

#include <QCoreApplication>
#include <QEvent>

namespace Tallowin {

namespace {

// The theme's background resolved through the palette, as the editor paints it: a system
// colour has no RGB value of its own.
void ApplyResolvedThemeColors(TSynCustomHighlighter &highlighter)
{
    const QColor paper = ToQColor(EditorTheme().GetColor());
    ApplyHighlighterColors(highlighter, TColor::FromRGB(paper.red(), paper.green(), paper.blue()));
}

THighlighterThemeHook GHighlighterThemeHook = &ApplyResolvedThemeColors;

} // namespace

void SetHighlighterThemeHook(THighlighterThemeHook hook)
{
    GHighlighterThemeHook = hook ? hook : &ApplyResolvedThemeColors;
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
    GlobalHighlighters().AddObserver(this, &TSynMemoDX::SchemesChanged);
    ApplyTheme();
}

TSynMemoDX::~TSynMemoDX()
{
    GlobalHighlighters().RemoveObserver(this, &TSynMemoDX::SchemesChanged);
}

void TSynMemoDX::SchemesChanged(QObject *, const QString &)
{
    ApplyHighlighterTheme();
}

void TSynMemoDX::SetHighlighter(TSynCustomHighlighter *highlighter)
{
    if (FHighlighter == highlighter)
        return;
    setLexer(nullptr);
    if (FLexer)
        FLexer->deleteLater();
    FLexer = nullptr;
    if (FHighlighter)
        disconnect(FHighlighter, nullptr, this, nullptr);
    FHighlighter = highlighter;
    FKitLexer = false;
    if (highlighter) {
        if (QsciLexer *kit = CreateKitLexer(*highlighter, this)) {
            FLexer = kit;
            FKitLexer = true;
            connect(highlighter, &TSynCustomHighlighter::HighlightChanged, this, [this] {
                if (!FApplying)
                    ApplyKitLexerTheme();
            });
        } else {
            FLexer = new TQeltSynLexer(highlighter, this);
        }
        FLexer->setDefaultFont(font());
        ApplyHighlighterTheme();
        setLexer(FLexer);
    }
    ApplyEditorTheme();
    // Setting a lexer restyles from its defaults; QScintilla's own lexers take our colours after.
    ApplyKitLexerTheme();
}

void TSynMemoDX::ApplyKitLexerTheme()
{
    if (!FKitLexer || !FHighlighter || !FLexer)
        return;
    const IEditorTheme &theme = EditorTheme();
    // The lexer announces each style's change; the editor restyles from it.
    ApplyKitLexerColors(*FHighlighter, *FLexer, ToQColor(theme.GetColor()), ToQColor(theme.GetFontColor()), font());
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
    if (auto *own = qobject_cast<TQeltSynLexer *>(FLexer))
        own->SetDefaultColors(paper, text);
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
    if (!FHighlighter)
        return;
    {
        // Every attribute the hook recolours announces itself; the lexer follows once, after.
        const bool applying = FApplying;
        FApplying = true;
        GHighlighterThemeHook(*FHighlighter);
        FApplying = applying;
    }
    ApplyKitLexerTheme();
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
