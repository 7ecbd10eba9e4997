// The base of every dialog and stand-alone view window made by a view factory.
#pragma once

#include "ui/views/TQeltForm.h"

class QSizeGrip;

namespace Tallowin {

/// A form named "ViewForm" until renamed, sized from the layout metrics (or four fifths of the
/// screen before the main window exists), centred on its owner. Selected follows the window's
/// activation; Execute (Sender) shows it modally and then frees it. HideBorder makes a frameless
/// window that stays resizable through a size grip in its bottom-right corner. Owned as its
/// creator says; main thread.
class TViewForm : public TQeltForm
{
    Q_OBJECT
    Q_PROPERTY(bool HideBorder READ HideBorder WRITE SetHideBorder)
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(Tallowin::TNotifyEvent OnSelectedChanged READ OnSelectedChanged WRITE SetOnSelectedChanged)
public:
    explicit TViewForm(QWidget *parent = nullptr);

    bool HideBorder() const { return FHideBorder; }
    void SetHideBorder(bool value);
    bool Selected() const { return FSelected; }
    /// Fires OnSelectedChanged when the value changes.
    void SetSelected(bool value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnSelectedChanged)

    /// Shows the form modally, then frees it.
    Q_INVOKABLE void Execute(QObject *sender);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceSizeGrip();

    // Shown while HideBorder (a child of this form).
    QSizeGrip *FSizeGrip = nullptr;
    bool FHideBorder = false;
    bool FSelected = false;
};

} // namespace Tallowin
