/*
 * Runs the life of a dialog window, from restoring its placement through showing and modal
 * execution to closing, and offers the placement part to other windows too. Closing by modal
 * result or by reject ends up in closeEvent, where handlers can refuse, the placement is saved and
 * the modal loop ends with FModalResult. Placements are read from the settings service once per
 * form and cached. A timer object, a child of the form it serves, calls a handler shortly after
 * opening.
 */
#include "ui/views/TQeltForm.h"

#include "foundation/INotifyPropertyChanged.h"
#include "foundation/TServices.h"
#include "ui/IPlacementSettings.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TWindowPlacement.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include <cmath>

namespace Tallowin {

namespace {

std::shared_ptr<INotifyPropertyChanged> GuideNotifier()
{
    // The returned pointer shares ownership with the guide while pointing at its notifier
    // interface, so the guide stays alive as long as the result is held. It is empty when there is
    // no guide or the guide does not notify.
    const std::shared_ptr<IUxGuide> guide = GetService<IUxGuide>();
    if (auto *notifier = dynamic_cast<INotifyPropertyChanged *>(guide.get()))
        return std::shared_ptr<INotifyPropertyChanged>(guide, notifier);
    return {};
}

bool IsSizeable(const QWidget *form)
{
    return form->minimumSize() != form->maximumSize() &&
           !form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

} // namespace

TQeltForm::TQeltForm(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::Window);
    // The object name can serve as the placement key, so a form that is named late gets its chance
    // to restore here.
    connect(this, &QObject::objectNameChanged, this, [this] { RestoreIfPersisting(); });
    if (const auto notifier = GuideNotifier())
        notifier->AddObserver(TPropertyChangedEvent::FromMethod(this, &TQeltForm::GuideChanged));
}

TQeltForm::~TQeltForm()
{
    // The form must unsubscribe before it goes, or a guide that outlives it would call
    // GuideChanged on a destroyed object.
    if (const auto notifier = GuideNotifier())
        notifier->RemoveObserver(TPropertyChangedEvent::FromMethod(this, &TQeltForm::GuideChanged));
}

void TQeltForm::SetModalResult(int value)
{
    FModalResult = value;
    // Closing can still be refused in closeEvent, which then sets the result back to 0. On a
    // hidden form the value is only stored.
    if (value != 0 && isVisible())
        close();
}

void TQeltForm::SetPersistPlacement(bool value)
{
    if (FPersistPlacement == value)
        return;
    FPersistPlacement = value;
    RestoreIfPersisting();
}

void TQeltForm::SetPlacementKey(const QString &value)
{
    if (FPlacementKey == value)
        return;
    FPlacementKey = value;
    RestoreIfPersisting();
}

void TQeltForm::PersistPlacementAs(const QString &key)
{
    // Both fields are set before the single restore. Switching persistence on first could read the
    // entry under the object name, and that first read is the one that is kept.
    FPlacementKey = key;
    FPersistPlacement = true;
    RestoreIfPersisting();
}

void TQeltForm::SetMinimumClientSize(const QSize &value)
{
    FMinimumClientSize = value;
    // A hidden form needs nothing now, because showEvent applies the minimum.
    if (isVisible())
        ApplyMinimumSize();
}

QString TQeltForm::EffectivePlacementKey() const
{
    if (!FPlacementKey.isEmpty())
        return FPlacementKey;
    // An empty key means that no placement is read or saved. The name ViewForm in any letter case
    // gives one, unless an explicit key is set.
    if (objectName().compare(QLatin1String("ViewForm"), Qt::CaseInsensitive) == 0)
        return {};
    return objectName();
}

int TQeltForm::ShowModal()
{
    // Clears the result of an earlier run, which would otherwise be returned if this one closes
    // without setting any.
    FModalResult = 0;
    ExecuteModal(this);
    return FModalResult;
}

int TQeltForm::ResizeBandWidth() const
{
    const QScreen *formScreen = screen();
    // Densities below 96 count as 96, as does a missing screen, so the width never falls under 4:
    // 96 gives 4, 120 gives 5 and 144 gives 6.
    const double ppi = formScreen ? std::max(96.0, formScreen->logicalDotsPerInchX()) : 96.0;
    return int(std::lround(4.0 * ppi / 96.0));
}

void TQeltForm::RestoreIfPersisting()
{
    const QString key = EffectivePlacementKey();
    if (!FPersistPlacement || key.isEmpty())
        return;
    // Only the first pass with a usable key reads the settings; later ones apply the cached text
    // again. Centring is asked for only when the settings were there but held no entry.
    if (!FRestored) {
        FRestored = true;
        const std::shared_ptr<IPlacementSettings> settings = GetService<IPlacementSettings>();
        if (!settings)
            return;
        FPlacementValue = PlacementValue(settings->Placements(), key);
        if (FPlacementValue.isEmpty())
            FCentreOnOwner = true;
    }
    if (!FPlacementValue.isEmpty() && ApplyPlacementText(this, FPlacementValue, false))
        FPlacementApplied = true;
}

void TQeltForm::SavePlacement()
{
    const QString key = EffectivePlacementKey();
    // Without a native window there is no real placement to record, so a form that never got one
    // leaves its entry alone.
    if (key.isEmpty() || !windowHandle())
        return;
    const std::shared_ptr<IPlacementSettings> settings = GetService<IPlacementSettings>();
    if (!settings)
        return;
    QStringList lines = settings->Placements();
    SetPlacementValue(lines, key, EncodePlacement(GetWindowPlacement(this)));
    settings->SetPlacements(lines);
}

void TQeltForm::ApplyMinimumSize()
{
    // The minimum comes first, so that the fit to the work area deals with the size that results
    // from it.
    ApplyMinimumClientSize(this, GetMinimumClientSize());
    FitToWorkArea(this);
}

void TQeltForm::GuideChanged(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(sender);
    Q_UNUSED(propertyName);
    if (isVisible())
        ApplyMinimumSize();
}

void TQeltForm::showEvent(QShowEvent *event)
{
    // Placement and centring come before the base handler and OnShow, so a handler sees the form
    // where it will open.
    RestoreIfPersisting();
    if (FCentreOnOwner && !FPlacementApplied) {
        // With the owner's centre at (500, 400), a form of 300 by 200 moves to (350, 300).
        if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr)
            move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    FOnShow(this);
    ApplyMinimumClientSize(this, GetMinimumClientSize());
    FitToWorkArea(this);
    StopCompositingAfterOpening(this);
    // The sizing border is drawn by the window manager outside the client area; no child can
    // cover it, so there is no band to widen.
}

void TQeltForm::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FOnCloseQuery(this, canClose);
    if (!canClose) {
        // Drops the refused result, so that a later close by other means does not report it.
        FModalResult = 0;
        event->ignore();
        return;
    }
    // Saving precedes OnClose, so the placement is stored even if that handler then keeps the form
    // open or minimizes it.
    if (FPersistPlacement)
        SavePlacement();
    TCloseAction action = TCloseAction::caHide;
    FOnClose(this, action);
    if (action == TCloseAction::caNone) {
        FModalResult = 0;
        event->ignore();
        return;
    }
    if (action == TCloseAction::caMinimize) {
        event->ignore();
        showMinimized();
        return;
    }
    event->accept();
    // Qt checks this attribute after the close event has been handled, so setting it here is early
    // enough to have the form deleted.
    if (action == TCloseAction::caFree)
        setAttribute(Qt::WA_DeleteOnClose);
    // Ends a modal loop with the result; hides the form.
    QDialog::done(FModalResult);
}

void TQeltForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Only a cancel button of this very form answers Esc; Qt's own reject would close any form.
        for (TQeltButton *button : findChildren<TQeltButton *>()) {
            // findChildren also reaches into nested dialogs, whose buttons have a different
            // window() and are passed over. The first match alone is clicked.
            if (button->Cancel() && button->isVisible() && button->isEnabled() && button->window() == this) {
                button->click();
                break;
            }
        }
        // Accepted even when no button matched, so Esc goes no further.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TQeltForm::reject()
{
    // Qt rejects a dialog on Esc and on the close button's path; closing goes through closeEvent.
    close();
}

// --- placement for other windows ---

TFormPlacement::TFormPlacement(QWidget *form, QString key) : FForm(form), FKey(std::move(key)) {}

void TFormPlacement::Restore()
{
    if (FKey.isEmpty() || !FForm)
        return;
    // The settings are looked up once; further calls reuse the cached value.
    if (!FRead) {
        FRead = true;
        if (const std::shared_ptr<IPlacementSettings> settings = GetService<IPlacementSettings>())
            FValue = PlacementValue(settings->Placements(), FKey);
    }
    if (FValue.isEmpty())
        return;
    if (ApplyPlacementText(FForm, FValue, !IsSizeable(FForm)))
        FApplied = true;
    // Runs even if the stored text could not be applied, but not when there was none.
    FitToWorkArea(FForm);
}

void TFormPlacement::Save()
{
    if (FKey.isEmpty() || !FForm || !FForm->windowHandle())
        return;
    const std::shared_ptr<IPlacementSettings> settings = GetService<IPlacementSettings>();
    if (!settings)
        return;
    // The list is fetched afresh and written back whole, so that entries of other windows go along
    // with this one.
    QStringList lines = settings->Placements();
    SetPlacementValue(lines, FKey, EncodePlacement(GetWindowPlacement(FForm)));
    settings->SetPlacements(lines);
}

// --- composited opening ---

TCompositingStopper::TCompositingStopper(QWidget *form) : QObject(form), FForm(form)
{
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TCompositingStopper::Tick);
    FClock.start();
}

void TCompositingStopper::Start(const TNotifyEvent &afterDropped)
{
    // Every field is reset, so a form opened again starts a full new wait even if the last one is
    // still running.
    FAfterDropped = afterDropped;
    FDecided = false;
    FStorms = false;
    FTicks = 0;
    FDeadline = FClock.elapsed() + 2000;
    FTimer.start(16);
}

void TCompositingStopper::Tick()
{
    const qint64 now = FClock.elapsed();
    // Ends the wait after two seconds at the latest tick-wise, whatever the branches below would
    // decide.
    if (now >= FDeadline || !FForm) {
        Finish();
        return;
    }
    // Decided on the first tick, not in Start, so that children created while the form opens are
    // counted.
    if (!FDecided) {
        FDecided = true;
        for (const TQeltRichEdit *edit : FForm->findChildren<TQeltRichEdit *>())
            if (edit->isVisibleTo(FForm))
                FStorms = true;
        FGraceUntil = now + 30;
    }
    // With a visible rich edit the wait lasts at least 30 ms from the first tick: ticks at 16, 32
    // and 48 ms finish at 48. Otherwise the fourth tick finishes, at about 64 ms.
    if (FStorms) {
        if (now >= FGraceUntil)
            Finish();
    } else if (++FTicks >= 4) {
        Finish();
    }
}

void TCompositingStopper::Finish()
{
    // Stopped before the handler runs, so a handler that calls Start again keeps its new timer.
    FTimer.stop();
    if (FForm)
        FAfterDropped(FForm);
}

void StopCompositingAfterOpening(QWidget *form, const TNotifyEvent &afterDropped)
{
    if (!form)
        return;
    // One stopper per form is reused, so repeated openings restart a single timer instead of
    // running several.
    auto *stopper = form->findChild<TCompositingStopper *>(QString(), Qt::FindDirectChildrenOnly);
    if (!stopper)
        stopper = new TCompositingStopper(form);
    stopper->Start(afterDropped);
}

TModalNotifier &TModalNotifier::Instance()
{
    static TModalNotifier notifier;
    return notifier;
}

int ExecuteModal(QDialog *dialog)
{
    // Listeners and the handler run before exec, which blocks until the dialog ends.
    Q_EMIT TModalNotifier::Instance().ModalBegin(dialog);
    // A copy: the handler may put another one in its place while it runs.
    if (const TModalNotifier::THandler handler = TModalNotifier::Instance().Handler())
        handler(dialog);
    return dialog->exec();
}

} // namespace Tallowin
