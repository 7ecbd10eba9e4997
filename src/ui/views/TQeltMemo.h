// The plain multi-line text edit, and the rich edit: a Scintilla editor without a gutter that
// holds texts of many megabytes.
#pragma once

#include "ui/views/QsciScintilla_p.h"
#include "ui/views/TControlEvents.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace Tallowin {

class TFont;

/// A memo with Text, Lines, Font, WordWrap, ReadOnly and OnChange; TabWidth reads 2 and
/// SmartTabs false, both ignoring writes. Owned by its parent widget; main thread.
class TQeltMemo : public QPlainTextEdit
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(Tallowin::TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(bool SmartTabs READ SmartTabs WRITE SetSmartTabs)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TQeltMemo(QWidget *parent = nullptr);

    QString Text() const { return toPlainText(); }
    void SetText(const QString &value);
    /// The text's lines, as a string list holds them: a final line break adds no empty line.
    QStringList Lines() const;
    /// Replaces the text by the lines joined with line breaks, when that differs.
    void SetLines(const QStringList &value);
    /// The font the memo shows (owned by the memo).
    TFont *Font() const { return FFont; }
    /// Copies the font and shows the text in it; null is ignored.
    void SetFont(TFont *value);
    bool WordWrap() const { return lineWrapMode() != NoWrap; }
    void SetWordWrap(bool value) { setLineWrapMode(value ? WidgetWidth : NoWrap); }
    int TabWidth() const { return 2; }
    void SetTabWidth(int) {}
    bool SmartTabs() const { return false; }
    void SetSmartTabs(bool) {}
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnChange)

Q_SIGNALS:
    void TextChanged();

private:
    TFont *FFont = nullptr; // child
};

/// A rich-text editor on Scintilla without margins; CharCaretPos gives the caret as (column in
/// characters, line). Owned by its parent widget; main thread.
class TQeltRichEdit : public QsciScintilla
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TQeltRichEdit(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString &value) { setText(value); }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnChange)

    /// (0, 0) for an empty text; else the caret's line and the number of characters (surrogate
    /// pairs counting once) from the line's start to the caret.
    QPoint CharCaretPos() const;
};

} // namespace Tallowin
