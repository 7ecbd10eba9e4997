// The grid of the data and result views: the data grid with the clipboard keys handed to it and
// the deletion of the selected rows after a question.
#pragma once

#include "ui/views/TQeltDBGridDX.h"

namespace Tallowin {

/// The data grid the application's views use. Copy and paste stand on it later. A QWidget owned
/// by its parent; main thread.
class TQeltDBGrid : public TQeltDBGridDX
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TNotifyEvent OnResize READ OnResize WRITE SetOnResize)

public:
    explicit TQeltDBGrid(QWidget *parent = nullptr);

    /// While this grid (or a control in it) has the focus, the main window's commands leave
    /// Delete, Ctrl+C, Ctrl+V and Ctrl+X to it.
    bool HandlesClipboardKeys() const { return FHandlesClipboardKeys; }
    void SetHandlesClipboardKeys(bool value) { FHandlesClipboardKeys = value; }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnResize)

    /// Asks "Delete record?" (one record) or "Delete the %d selected records?", then deletes on Yes.
    virtual void PromptDeleteSelectedRows();
    /// Deletes the selected records (or the current one when none is selected) without asking.
    virtual void DeleteSelectedRows();

protected:
    void DeleteKeyPressed() override { PromptDeleteSelectedRows(); }
    void resizeEvent(QResizeEvent *event) override;

private:
    bool FHandlesClipboardKeys = false;
};

} // namespace Tallowin
