// The DDL tab's view: a read-only, coloured code editor over the text, and the "Format SQL" toggle
// below it.
#pragma once

#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TViewPanel.h"

#include <memory>

namespace Tallowin {

class TQeltSynSQLiteSyn;
class TQeltToggleSwitch;
class TUxGuideNotify;

/// Built inside the tab's container (its owner), which gets Tag 1 (selectable while the main
/// window is disabled by an unsaved design). The toggle starts from the key/value setting
/// "FormatSQL" (an integer, non-zero meaning on, or "true"/"false" in any case; anything else or
/// nothing is off); a click writes "-1" or "0" there, then raises OnFormatSQLChange. Laid out
/// again whenever the layout metrics change. Main thread.
class TTallowinDDLView : public TViewPanel
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(Tallowin::TQeltSynMemo *SynMemo READ SynMemo)
    Q_PROPERTY(bool ShowFormatted READ ShowFormatted WRITE SetShowFormatted)
    Q_PROPERTY(Tallowin::TNotifyEvent OnFormatSQLChange READ OnFormatSQLChange WRITE SetOnFormatSQLChange)
public:
    explicit TTallowinDDLView(QWidget *container);
    ~TTallowinDDLView() override;

    /// The editor's text (line breaks as LF).
    QString Text() const;
    /// Replaces the editor's text (it stays read-only for the user).
    void SetText(const QString &value);
    TQeltSynMemo *SynMemo() const { return FSynMemo; }
    bool ShowFormatted() const;
    void SetShowFormatted(bool value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnFormatSQLChange)

    /// Recolours the editor's highlighter for the editor theme (the memo's ApplyHighlighterTheme,
    /// which resolves the theme's background through the palette).
    Q_INVOKABLE void HighlightersChange(QObject *sender);
    /// The scheme list's change announcement: HighlightersChange.
    void HighlighterListChanged(QObject *sender, const QString &propertyName);

    TQeltToggleSwitch *FormatSQLToggle() const { return FFormatSQL; }
    QWidget *BottomPanel() const { return FBottomPanel; }

    /// The key/value setting read as the toggle's state.
    static bool ReadFormatSQL(const QString &stored);
    static constexpr const char *FormatSQLKey = "FormatSQL";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void Relayout(QObject *target);
    void LayoutControls();
    void FormatSQLClick();

    QWidget *FSynMemoPanel = nullptr;
    TQeltSynMemo *FSynMemo = nullptr;
    TQeltSynSQLiteSyn *FHighlighter = nullptr; // child
    QWidget *FBottomPanel = nullptr;
    TQeltToggleSwitch *FFormatSQL = nullptr;
    std::unique_ptr<TUxGuideNotify> FUxGuideNotify;
};

} // namespace Tallowin
