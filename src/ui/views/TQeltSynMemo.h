// The code memo every code editor of the system is: the themed editor with the editing
// defaults and the properties views bind to.
#pragma once

#include "ui/views/TControlEvents.h"
#include "ui/views/TSynMemoDX.h"

namespace Tallowin {

class TFont;

/// The code memo. Each time it gets a parent its editor options become the system's defaults
/// (tabs go into the text). A right-button press takes the focus first, so context menus and
/// the Edit commands act on it. Line breaks of the text are LF. Owned by its parent widget;
/// main thread.
class TQeltSynMemo : public TSynMemoDX
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(Tallowin::TQeltSynMemo::TSynEditorOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool SmartTabs READ SmartTabs WRITE SetSmartTabs)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(Tallowin::TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(QString Ident READ Ident WRITE SetIdent)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool Modified READ isModified WRITE setModified)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(int TabWidth READ tabWidth WRITE setTabWidth)
    Q_PROPERTY(bool ShowLineNumbers READ ShowLineNumbers WRITE SetShowLineNumbers)
    Q_PROPERTY(int CaretX READ CaretX)
    Q_PROPERTY(int CaretY READ CaretY)
    Q_PROPERTY(Tallowin::TNotifyEvent OnResize READ OnResize WRITE SetOnResize)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    /// The editor options, named as the settings and forms know them.
    enum class TSynEditorOption : quint32 {
        eoAltSetsColumnMode = 1u << 0,
        eoAutoIndent = 1u << 1,
        eoAutoSizeMaxScrollWidth = 1u << 2,
        eoDisableScrollArrows = 1u << 3,
        eoDragDropEditing = 1u << 4,
        eoDropFiles = 1u << 5,
        eoEnhanceHomeKey = 1u << 6,
        eoEnhanceEndKey = 1u << 7,
        eoGroupUndo = 1u << 8,
        eoHalfPageScroll = 1u << 9,
        eoHideShowScrollbars = 1u << 10,
        eoKeepCaretX = 1u << 11,
        eoNoCaret = 1u << 12,
        eoNoSelection = 1u << 13,
        eoRightMouseMovesCursor = 1u << 14,
        eoScrollByOneLess = 1u << 15,
        eoScrollHintFollows = 1u << 16,
        eoScrollPastEof = 1u << 17,
        eoScrollPastEol = 1u << 18,
        eoShowScrollHint = 1u << 19,
        eoShowSpecialChars = 1u << 20,
        eoSmartTabDelete = 1u << 21,
        eoSmartTabs = 1u << 22,
        eoSpecialLineDefaultFg = 1u << 23,
        eoTabIndent = 1u << 24,
        eoTabsToSpaces = 1u << 25,
        eoTrimTrailingSpaces = 1u << 26
    };
    Q_DECLARE_FLAGS(TSynEditorOptions, TSynEditorOption)
    Q_FLAG(TSynEditorOptions)

    /// The options a memo takes when it gets a parent.
    static TSynEditorOptions DefaultOptions();

    explicit TQeltSynMemo(QWidget *parent = nullptr);

    TSynEditorOptions Options() const { return FOptions; }
    void SetOptions(TSynEditorOptions value);
    bool SmartTabs() const { return FOptions.testFlag(TSynEditorOption::eoSmartTabs); }
    /// Adds or removes only `eoSmartTabs`.
    void SetSmartTabs(bool value);
    QString Text() const { return text(); }
    /// Replaces all lines; CR LF and CR become LF.
    void SetText(const QString &value);
    /// The lines of the text; a final line break adds no empty line.
    QStringList Lines() const;
    /// Replaces all lines when they differ from the current ones.
    void SetLines(const QStringList &value);
    /// The font of the text (owned by the memo); the highlighter's styles keep their bold,
    /// italic and underline on top of it.
    TFont *Font() const { return FFont; }
    /// Copies the font and shows the text in it; null is ignored.
    void SetFont(TFont *value);
    /// What the memo edits, as "Class.Property" (empty for a memo of its own).
    const QString &Ident() const { return FIdent; }
    void SetIdent(const QString &value) { FIdent = value; }
    bool WordWrap() const { return wrapMode() != WrapNone; }
    void SetWordWrap(bool value) { setWrapMode(value ? WrapWord : WrapNone); }
    bool ShowLineNumbers() const { return marginWidth(LineNumberMargin) > 0; }
    void SetShowLineNumbers(bool value);
    /// The caret's column (in characters) and line, both counted from 1.
    int CaretX() const;
    int CaretY() const;
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnResize)
    /// Raised after every change of the text.
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnChange)

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyOptions();
    /// Tab to the column below the next word start of the line above; false when there is none.
    bool SmartTab();
    /// End to the last non-blank character, and to the line's end from there.
    void EnhancedEnd();

    TSynEditorOptions FOptions;
    TFont *FFont = nullptr; // child
    QString FIdent;
};

} // namespace Tallowin

Q_DECLARE_OPERATORS_FOR_FLAGS(Tallowin::TQeltSynMemo::TSynEditorOptions)
