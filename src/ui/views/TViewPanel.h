// The base of every tab view: a panel that knows whether it is the selected view and where the
// focus goes when it becomes selected.
#pragma once

#include "ui/views/TQeltPanel.h"

class QGroupBox;

namespace Tallowin {

/// A view panel. Selected turns true when the focus enters the panel and false when it leaves;
/// selecting it shows its page (in every enclosing page control) and focuses its top-left input
/// control unless an input control inside it has the focus already. OnSelectedChange fires on
/// every change, OnShow when Visible turns true. Owned by its container; main thread.
class TViewPanel : public TQeltPanel
{
    Q_OBJECT
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(Tallowin::TNotifyEvent OnSelectedChange READ OnSelectedChange WRITE SetOnSelectedChange)
    Q_PROPERTY(Tallowin::TNotifyEvent OnShow READ OnShow WRITE SetOnShow)
public:
    explicit TViewPanel(QWidget *parent = nullptr);
    ~TViewPanel() override;

    bool Selected() const { return FSelected; }
    virtual void SetSelected(bool value);
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnSelectedChange)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnShow)

    /// The input control that can take the focus with the smallest top, then left, in window
    /// terms; of a page control only the active page counts. Null when there is none.
    virtual QWidget *GetFirstFocusControl() const;
    /// Runs when the screens change; views that size content by the screen override it.
    virtual void DisplayChanged() {}
    /// Fires OnShow with this panel.
    virtual void DoOnShow();

private:
    void FocusChanged(QWidget *old, QWidget *now);

    bool FSelected = false;
};

/// The nearest enclosing view panel of control (the control itself when it is one), else its
/// top-most parent.
QWidget *FindViewContainer(QWidget *control);
/// The nearest enclosing group box below the view panel; null when there is none.
QGroupBox *FindEnclosingGroupBox(QWidget *control);

} // namespace Tallowin
