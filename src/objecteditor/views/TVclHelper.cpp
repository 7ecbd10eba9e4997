/*
 * Runs the widget side of one object editor. Button states come from comparing buffer and source
 * and from the context's validity check. The tree list and page control follow each other through
 * a pair of bindings, and a changed tab index moves the focus to the first input of the page. The
 * widgets are held in QPointers that may be null, so the routines test them before use; the
 * container is this object's parent.
 */
#include "objecteditor/views/TVclHelper.h"

#include "foundation/TRtti.h"
#include "ui/IMessageDialog.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/TControlEvents.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltForm.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltTreeList.h"
#include "ui/views/TUxGuide.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

namespace Tallowin {

namespace {

// Adds up positions through all parents, so widgets in different group boxes can be compared. An
// edit at (10, 5) in a box at (20, 100) in a window at (300, 200) gives (330, 305); the window's
// share is the same for all its widgets.
QPoint AbsolutePosition(const QWidget *widget)
{
    QPoint sum;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        sum += w->pos();
    return sum;
}

bool TakesFirstFocus(const QWidget *widget)
{
    // Visibility is asked relative to the window, so controls still qualify while the window
    // itself is not yet shown.
    if (!widget->isVisibleTo(widget->window()) || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
        return false;
    // This must precede the QAbstractButton test, which would also accept unchecked radio buttons.
    if (auto *radio = qobject_cast<const QRadioButton *>(widget))
        return radio->isChecked();
    // The code memos are scroll areas that declare themselves input controls.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QAbstractItemView *>(widget) ||
           (qobject_cast<const QAbstractScrollArea *>(widget) && IsInputControl(widget));
}

} // namespace

TVclHelper::TVclHelper(QObject *parent)
    : TObjectEditorHelper(parent), FUxGuideNotify(std::make_unique<TUxGuideNotify>())
{}

TVclHelper::~TVclHelper()
{
    Shutdown();
}

void TVclHelper::SetButtons(TQeltButton *ok, TQeltButton *apply, TQeltButton *cancel, TQeltButton *reset)
{
    FOkButton = ok;
    FApplyButton = apply;
    FCancelButton = cancel;
    FResetButton = reset;
}

void TVclHelper::Add(QObject *target, TRelayoutProc proc)
{
    FUxGuideNotify->Add(target, proc);
}

void TVclHelper::Remove(QObject *target, TRelayoutProc proc)
{
    FUxGuideNotify->Remove(target, proc);
}

QWidget *TVclHelper::ContainerWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

void TVclHelper::BeginVisualUpdate()
{
    // Only the outermost call touches the container. FVisualLocked records whether this lock
    // switched updates off, so a container that was already disabled is not enabled at the end.
    if (FVisualLock++ == 0) {
        QWidget *owner = ContainerWidget();
        FVisualLocked = owner && owner->updatesEnabled();
        if (FVisualLocked)
            owner->setUpdatesEnabled(false);
    }
}

void TVclHelper::EndVisualUpdate()
{
    // An unmatched call is ignored, which keeps the count from going negative.
    if (FVisualLock == 0)
        return;
    if (--FVisualLock == 0 && FVisualLocked) {
        FVisualLocked = false;
        if (QWidget *owner = ContainerWidget()) {
            owner->setUpdatesEnabled(true);
            owner->update();
        }
    }
}

void TVclHelper::UpdateButtons(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(sender);
    Q_UNUSED(propertyName);
    if (!Buffered())
        return;
    // For an unchanged, valid buffer with a context, Apply is off, OK depends on
    // GetAcceptSameValue, and Cancel is on only in a form.
    const bool changed = !ObjectsEqual(Buffer(), Source());
    const bool valid = !Context() || Context()->IsValid(Buffer());
    if (FOkButton)
        FOkButton->setEnabled(valid && (changed || !Context() || Context()->GetAcceptSameValue()));
    if (FApplyButton)
        FApplyButton->setEnabled(changed && valid);
    if (FCancelButton)
        FCancelButton->setEnabled(changed || FForm);
}

void TVclHelper::StopAsync()
{
    // A focus call already queued by SetTabIndex still arrives but then does nothing.
    FAsyncStopped = true;
}

void TVclHelper::MapListBoxToPageControl()
{
    if (!FTreeList || !FPageControl)
        return;
    PropertyBinder().Add(FTreeList, QStringLiteral("ItemIndex"), FPageControl, QStringLiteral("TabIndex"),
                         QStringLiteral("OnSelectionChanged"));
    PropertyBinder().Add(FPageControl, QStringLiteral("TabIndex"), FTreeList, QStringLiteral("ItemIndex"),
                         QStringLiteral("OnChange"));
    // Both sides are set to the first entry explicitly, and only if the list has rows to select.
    if (FTreeList->model() && FTreeList->model()->rowCount() > 0) {
        FTreeList->SetItemIndex(0);
        FPageControl->SetTabIndex(0);
    }
}

void TVclHelper::SetTabIndex(int value)
{
    if (FTabIndex != value) {
        FTabIndex = value;
        // Queued so that the focus moves after the current event has been handled. With this
        // object as context, Qt drops the call if the helper is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!FAsyncStopped)
                    FocusFirstControl();
            },
            Qt::QueuedConnection);
        if (FOnChange)
            FOnChange(this);
    }
    if (FForm && FForm->isVisible())
        FocusFirstControl();
}

void TVclHelper::FocusFirstControl()
{
    // Someone moving through the tree keeps the focus there, although each selection changes the
    // page.
    if (FTreeList && FTreeList->hasFocus())
        return;
    QWidget *scope = nullptr;
    if (FPageControl && FPageControl->currentWidget())
        scope = FPageControl->currentWidget();
    else
        scope = FForm ? static_cast<QWidget *>(FForm) : ContainerWidget();
    if (!scope)
        return;
    QList<QWidget *> candidates;
    for (QWidget *widget : scope->findChildren<QWidget *>()) {
        if (TakesFirstFocus(widget))
            candidates.append(widget);
    }
    if (candidates.isEmpty())
        return;
    // Orders top to bottom, then left to right: (200, 10) comes before (5, 40). Equal positions
    // keep the order of findChildren.
    std::stable_sort(candidates.begin(), candidates.end(), [](const QWidget *a, const QWidget *b) {
        const QPoint pa = AbsolutePosition(a);
        const QPoint pb = AbsolutePosition(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    candidates.first()->setFocus(Qt::OtherFocusReason);
}

void TVclHelper::CancelClick()
{
    // An open cell editor of an item view takes the Esc itself, so only the cell edit ends.
    QWidget *focused = QApplication::focusWidget();
    // A cell editor is a child of the view's viewport, so the view is two parents up; the viewport
    // comparison rules out other widgets nested in a view.
    QWidget *viewport = focused ? focused->parentWidget() : nullptr;
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    if (view && view->viewport() == viewport) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focused, &press);
        QApplication::sendEvent(focused, &release);
        return;
    }
    if (FCancelButton) {
        // Searches the whole window, and the first open popup uses up the Esc, leaving the edit
        // itself untouched.
        for (QComboBox *combo : FCancelButton->window()->findChildren<QComboBox *>()) {
            if (combo->view() && combo->view()->isVisible()) {
                combo->hidePopup();
                return;
            }
        }
    }
    // The edit is cancelled before the form receives its result.
    Cancel(this);
    if (FForm)
        FForm->SetModalResult(static_cast<int>(TModalResult::mrCancel));
}

} // namespace Tallowin
