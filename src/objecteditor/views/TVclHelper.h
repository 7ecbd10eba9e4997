// The widget half of one built object editor: dialog buttons that follow the buffer, the Cancel
// action on Esc, the active page, the relayout list and the repaint lock.
#pragma once

#include "objecteditor/TObjectEditorHelper.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltForm.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltTreeList.h"

#include <QAction>
#include <QPointer>

#include <memory>

class QWidget;

namespace Tallowin {

class TUxGuideNotify;

/// The helper of TVclObjectEditor. Owned by the container it was built in; main thread.
class TVclHelper : public TObjectEditorHelper, public IUxGuideNotify
{
    Q_OBJECT
    Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TVclHelper(QObject *parent = nullptr);
    ~TVclHelper() override;

    int TabIndex() const { return FTabIndex; }
    /// Stores a changed index, queues FocusFirstControl and raises OnChange; on a visible form
    /// FocusFirstControl runs at once in any case.
    void SetTabIndex(int value);
    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }
    QAction *CancelAction() const { return FCancelAction; }

    TQeltTreeList *TreeList() const { return FTreeList; }
    TQeltPageControl *PageControl() const { return FPageControl; }
    TQeltForm *Form() const { return FForm; }
    TQeltButton *OkButton() const { return FOkButton; }
    TQeltButton *ApplyButton() const { return FApplyButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }
    TQeltButton *ResetButton() const { return FResetButton; }

    void SetTreeList(TQeltTreeList *value) { FTreeList = value; }
    void SetPageControl(TQeltPageControl *value) { FPageControl = value; }
    void SetForm(TQeltForm *value) { FForm = value; }
    void SetButtons(TQeltButton *ok, TQeltButton *apply, TQeltButton *cancel, TQeltButton *reset);
    void SetCancelAction(QAction *value) { FCancelAction = value; }

    /// Relayout routines of this editor.
    void Add(QObject *target, TRelayoutProc proc) override;
    void Remove(QObject *target, TRelayoutProc proc) override;

    void BeginVisualUpdate() override;
    void EndVisualUpdate() override;
    /// OK: valid and (changed, or no context, or the context accepts the same value); Apply:
    /// changed and valid; Cancel: changed or on a form.
    void UpdateButtons(QObject *sender, const QString &propertyName) override;
    void StopAsync() override;
    void MapListBoxToPageControl() override;

    /// Focuses the first focusable input control of the active page, by position.
    Q_INVOKABLE void FocusFirstControl();
    /// Esc: cancels an open cell editor only, or closes a dropped-down combo box only, or runs
    /// Cancel (and closes a form with the cancel result).
    Q_INVOKABLE void CancelClick();

private:
    QWidget *ContainerWidget() const;

    QPointer<TQeltTreeList> FTreeList;
    QPointer<TQeltPageControl> FPageControl;
    QPointer<TQeltForm> FForm;
    QPointer<TQeltButton> FOkButton;
    QPointer<TQeltButton> FApplyButton;
    QPointer<TQeltButton> FCancelButton;
    QPointer<TQeltButton> FResetButton;
    int FTabIndex = 0;
    TNotifyEvent FOnChange;
    QPointer<QAction> FCancelAction;
    // The relayout list; owned.
    std::unique_ptr<TUxGuideNotify> FUxGuideNotify;
    int FVisualLock = 0;
    bool FVisualLocked = false;
    bool FAsyncStopped = false;
};

} // namespace Tallowin
