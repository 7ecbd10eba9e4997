#include "ui/views/TQeltSynMemo.h"

#include "ui/TFont.h"
#include "ui/TPropertyConverter.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltSynLexer.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace Tallowin {

using O = TQeltSynMemo::TSynEditorOption;
using B = QsciScintillaBase;

TQeltSynMemo::TSynEditorOptions TQeltSynMemo::DefaultOptions()
{
    return O::eoAltSetsColumnMode | O::eoAutoIndent | O::eoAutoSizeMaxScrollWidth | O::eoDragDropEditing |
           O::eoDropFiles | O::eoEnhanceHomeKey | O::eoEnhanceEndKey | O::eoGroupUndo | O::eoHideShowScrollbars |
           O::eoKeepCaretX | O::eoShowScrollHint | O::eoSmartTabDelete | O::eoSmartTabs | O::eoTabIndent |
           O::eoTabsToSpaces;
}

TQeltSynMemo::TQeltSynMemo(QWidget *parent) : TSynMemoDX(parent), FFont(new TFont(this))
{
    AssignQFont(*FFont, font());
    connect(this, &QsciScintilla::textChanged, this, [this] { FOnChange(this); });
    setEolMode(EolUnix);
    SetShowLineNumbers(true);
    if (parent)
        SetOptions(DefaultOptions());
    else
        ApplyOptions();
}

void TQeltSynMemo::SetOptions(TSynEditorOptions value)
{
    FOptions = value;
    ApplyOptions();
}

void TQeltSynMemo::SetSmartTabs(bool value)
{
    SetOptions(value ? FOptions | O::eoSmartTabs : FOptions & ~TSynEditorOptions(O::eoSmartTabs));
}

// The options QScintilla has a setting for; smart tabs, the enhanced End key and the ones
// Scintilla always does (grouped undo, keeping the caret column, Alt for column selection,
// drag and drop) need no setting, or are handled by the key handler below.
void TQeltSynMemo::ApplyOptions()
{
    setAutoIndent(FOptions.testFlag(O::eoAutoIndent));
    setIndentationsUseTabs(!FOptions.testFlag(O::eoTabsToSpaces));
    setTabIndents(FOptions.testFlag(O::eoTabIndent));
    setBackspaceUnindents(FOptions.testFlag(O::eoSmartTabDelete));
    const bool special = FOptions.testFlag(O::eoShowSpecialChars);
    setWhitespaceVisibility(special ? WsVisible : WsInvisible);
    setEolVisibility(special);
    SendScintilla(SCI_SETENDATLASTLINE, ulong(!FOptions.testFlag(O::eoScrollPastEof)));
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, ulong(FOptions.testFlag(O::eoAutoSizeMaxScrollWidth)));
    SendScintilla(SCI_SETCARETWIDTH, ulong(FOptions.testFlag(O::eoNoCaret) ? 0 : 1));
    SendScintilla(SCI_ASSIGNCMDKEY, ulong(SCK_HOME),
                  long(FOptions.testFlag(O::eoEnhanceHomeKey) ? SCI_VCHOME : SCI_HOME));
    SendScintilla(SCI_ASSIGNCMDKEY, ulong(SCK_HOME | (SCMOD_SHIFT << 16)),
                  long(FOptions.testFlag(O::eoEnhanceHomeKey) ? SCI_VCHOMEEXTEND : SCI_HOMEEXTEND));
}

void TQeltSynMemo::SetText(const QString &value)
{
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    setText(text);
}

QStringList TQeltSynMemo::Lines() const
{
    return TextToStrings(text());
}

void TQeltSynMemo::SetLines(const QStringList &value)
{
    if (Lines() != value)
        SetText(value.join(QLatin1Char('\n')));
}

void TQeltSynMemo::SetFont(TFont *value)
{
    if (!value)
        return;
    if (value != FFont)
        FFont->Assign(*value);
    QFont shown = ToQFont(*FFont);
    // Scintilla sizes its styles in points only: a font sized in pixels would reach it as size
    // -1 and draw the text a few pixels high. The points give the pixel height on this screen.
    if (shown.pixelSize() > 0)
        shown.setPointSizeF(shown.pixelSize() * 72.0 / std::max(1, logicalDpiY()));
    // With a lexer the styles take their font from it; the widget's font is what a lexer
    // attached later starts from.
    QWidget::setFont(shown);
    if (auto *styles = qobject_cast<TQeltSynLexer *>(lexer()))
        styles->SetBaseFont(shown);
    else
        setFont(shown);
    // The gutter's line numbers in the same font.
    setMarginsFont(shown);
}

void TQeltSynMemo::SetShowLineNumbers(bool value)
{
    setMarginType(LineNumberMargin, NumberMargin);
    setMarginWidth(LineNumberMargin, value ? QStringLiteral("00000") : QString());
}

int TQeltSynMemo::CaretX() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return index + 1;
}

int TQeltSynMemo::CaretY() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return line + 1;
}

bool TQeltSynMemo::event(QEvent *event)
{
    const bool result = TSynMemoDX::event(event);
    if (event->type() == QEvent::ParentChange && parentWidget())
        SetOptions(DefaultOptions());
    return result;
}

bool TQeltSynMemo::SmartTab()
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const int column = int(SendScintilla(SCI_GETCOLUMN, ulong(SendScintilla(SCI_GETCURRENTPOS))));
    for (int above = line - 1; above >= 0; --above) {
        const QString previous = text(above).remove(u'\n').remove(u'\r');
        if (previous.trimmed().isEmpty())
            continue;
        // Skip the rest of the word under the column, then the blanks after it.
        int at = column;
        while (at < previous.size() && !previous[at].isSpace())
            ++at;
        while (at < previous.size() && previous[at].isSpace())
            ++at;
        if (at >= previous.size() || at <= column)
            return false;
        insert(QString(at - column, u' '));
        SendScintilla(SCI_GOTOPOS, ulong(SendScintilla(SCI_GETCURRENTPOS) + (at - column)));
        return true;
    }
    return false;
}

void TQeltSynMemo::EnhancedEnd()
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const QByteArray bytes = text(line).toUtf8();
    int end = int(bytes.size());
    while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r'))
        --end;
    int lastNonBlank = end;
    while (lastNonBlank > 0 && (bytes[lastNonBlank - 1] == ' ' || bytes[lastNonBlank - 1] == '\t'))
        --lastNonBlank;
    setCursorPosition(line, index == lastNonBlank ? end : lastNonBlank);
}

void TQeltSynMemo::keyPressEvent(QKeyEvent *event)
{
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Tab && !hasSelectedText() && !isReadOnly() &&
        FOptions.testFlag(O::eoSmartTabs) && SmartTab()) {
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_End && FOptions.testFlag(O::eoEnhanceEndKey)) {
        EnhancedEnd();
        event->accept();
        return;
    }
    TSynMemoDX::keyPressEvent(event);
}

void TQeltSynMemo::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons().testFlag(Qt::RightButton))
        setFocus(Qt::MouseFocusReason);
    TSynMemoDX::mousePressEvent(event);
}

void TQeltSynMemo::resizeEvent(QResizeEvent *event)
{
    TSynMemoDX::resizeEvent(event);
    FOnResize(this);
}

} // namespace Tallowin
