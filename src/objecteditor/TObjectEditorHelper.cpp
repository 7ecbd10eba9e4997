/*
 * Binds the child editors to a buffer and moves values between it and the source when a button
 * handler runs. A new source, a switch of buffering and an apply each release the buffer and load
 * it again, in that order, because loading asserts that none is held. Both steps end in SetBuffer,
 * which moves the child editors and the observer together. Source class, model and context must be
 * set before the source, since loading reads them.
 */
#include "objecteditor/TObjectEditorHelper.h"

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TRtti.h"
#include "foundation/TUpdateScope.h"
#include "objecteditor/ObjectEditorAssert.h"
#include "objecteditor/TEditorHelper.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectViewModel.h"
#include "ui/IMessageDialog.h"
#include "ui/IResetable.h"

#include <exception>

namespace Tallowin {

TObjectEditorHelper::TObjectEditorHelper(QObject *parent) : QObject(parent) {}

// Virtual calls no longer reach a descendant here, so its StopAsync runs only if its own
// destructor called Shutdown; this second call then returns at once.
TObjectEditorHelper::~TObjectEditorHelper()
{
    Shutdown();
}

void TObjectEditorHelper::Shutdown()
{
    if (FShutDown)
        return;
    // Set before the release, so that SetBuffer(nullptr) raises no OnBufferChange during teardown.
    FShutDown = true;
    StopAsync();
    ReleaseBuffer();
}

void TObjectEditorHelper::SetSource(QObject *value)
{
    TALLOWIN_REQUIRE(FSourceClass != nullptr);
    TALLOWIN_REQUIRE(value == nullptr || value->metaObject()->inherits(FSourceClass));
    if (FSource == value)
        return;
    ReleaseBuffer();
    FSource = value;
    LoadBuffer();
    UpdateButtons(FBuffer, QString());
}

QList<TEditorHelper *> TObjectEditorHelper::OwnedEditorHelpers() const
{
    return findChildren<TEditorHelper *>(Qt::FindDirectChildrenOnly);
}

void TObjectEditorHelper::ObserveBuffer(bool observe)
{
    // Null for an empty buffer and for a class without change notification; edits of the latter do
    // not run UpdateButtons.
    auto *notifier = qobject_cast<TNotifyPropertyChanged *>(FBuffer);
    if (!notifier)
        return;
    if (observe)
        notifier->AddObserver(this, &TObjectEditorHelper::UpdateButtons);
    else
        notifier->RemoveObserver(this, &TObjectEditorHelper::UpdateButtons);
}

void TObjectEditorHelper::SetBuffer(QObject *value)
{
    if (FBuffer == value)
        return;
    // The editors let go of the old buffer before the observer and the pointer move, so none stays
    // bound to it.
    for (TEditorHelper *editorHelper : OwnedEditorHelpers())
        editorHelper->SetSource(nullptr);
    ObserveBuffer(false);
    FBuffer = value;
    if (!FShutDown)
        ObserveBuffer(true);
    for (TEditorHelper *editorHelper : OwnedEditorHelpers())
        editorHelper->SetSource(FBuffer);
    if (!FShutDown && FOnBufferChange)
        FOnBufferChange(this);
}

void TObjectEditorHelper::SetBuffered(bool value)
{
    if (FBuffered == value)
        return;
    // Released under the old mode; LoadBuffer then reads the new flag to choose between copy and
    // source.
    ReleaseBuffer();
    FBuffered = value;
    LoadBuffer();
}

void TObjectEditorHelper::SetPages(const QStringList &names)
{
    FPages = names;
    FPageContainers = QList<QPointer<QObject>>(names.size());
}

void TObjectEditorHelper::SetPageContainer(int index, QObject *container)
{
    TALLOWIN_REQUIRE(index >= 0 && index < FPageContainers.size());
    FPageContainers[index] = container;
}

void TObjectEditorHelper::SetViewModel(std::unique_ptr<TObjectViewModel> value)
{
    FViewModel = std::move(value);
}

QObject *TObjectEditorHelper::GetContainer(const QString &page) const
{
    // The first match wins when names differ only in case. A container destroyed meanwhile yields
    // null through its QPointer.
    for (int i = 0; i < FPages.size(); ++i) {
        if (FPages.at(i).compare(page, Qt::CaseInsensitive) == 0)
            return FPageContainers.at(i);
    }
    return nullptr;
}

void TObjectEditorHelper::AlignLabels()
{
    for (const QList<QObject *> &labels : FLabelLists)
        ObjectEditorClass().AlignLabelList(labels);
}

void TObjectEditorHelper::ReleaseBuffer()
{
    // The local keeps the old object alive while SetBuffer(nullptr) unbinds the editors and
    // observer from it; it is freed on return.
    std::unique_ptr<QObject> owned = std::move(FOwnedBuffer);
    SetBuffer(nullptr);
}

void TObjectEditorHelper::LoadBuffer()
{
    TALLOWIN_REQUIRE(FBuffer == nullptr);
    if (!FViewModel)
        return;
    std::unique_ptr<QObject> made;
    if (!FSource) {
        TALLOWIN_REQUIRE(FSourceClass != nullptr);
        made = CreateInstanceByRtti(*FSourceClass);
    } else if (FBuffered) {
        made = CloneObject(*FSource);
    }
    // Stays empty only for an unbuffered source, which is then shared and not owned. The pointer
    // is read before the move empties made.
    QObject *buffer = made ? made.get() : FSource.data();
    FOwnedBuffer = std::move(made);
    SetBuffer(buffer);
    // Runs after binding, so observers see the defaults being set; with a shared source they go
    // straight into the source.
    if (FContext)
        FContext->SetDefault(FBuffer);
}

void TObjectEditorHelper::Apply(QObject *sender)
{
    Q_UNUSED(sender);
    if (!FBuffer || !FBuffered)
        return;
    BeginVisualUpdate();
    TClosingScope endVisualUpdate([this] { EndVisualUpdate(); });
    if (FCustomApplyChanges) {
        FBeforeApplyChanges(this, FSource, FBuffer);
        // AfterApplyChanges runs even when the applying failed; the failure is raised after it.
        TClosingScope afterApplyChanges([this] { FAfterApplyChanges(this, FSource, FBuffer); });
        FOnApplyChanges(this, FSource, FBuffer);
    } else if (FSource) {
        CopyPublishedProperties(*FBuffer, *FSource);
    }
    // Reached only when applying succeeded: a failure above leaves the edits in the buffer. The
    // new copy is taken from the source as it now stands.
    ReleaseBuffer();
    LoadBuffer();
    UpdateButtons(FBuffer, QString());
}

void TObjectEditorHelper::Ok(QObject *sender)
{
    Apply(sender);
}

void TObjectEditorHelper::Cancel(QObject *sender)
{
    Q_UNUSED(sender);
    // Equal objects are left alone, which spares needless change notifications; OnCancelChanges
    // below runs either way.
    if (FSource && FBuffer && FBuffered && !ObjectsEqual(FSource, FBuffer)) {
        CopyPublishedProperties(*FSource, *FBuffer);
        UpdateButtons(FBuffer, QString());
    }
    if (FOnCancelChanges)
        FOnCancelChanges(this);
}

void TObjectEditorHelper::Reset(QObject *sender)
{
    Q_UNUSED(sender);
    if (!FSource || !FBuffer || !FBuffered)
        return;
    auto *resetable = dynamic_cast<IResetable *>(FBuffer);
    if (!resetable)
        return;
    IMessageDialog *dialog = MessageDialog();
    if (!dialog)
        return;
    const int answer = dialog->MessageDlg(QStringLiteral("Reset to default values?"), TMsgDlgType::mtWarning,
                                          TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0, std::nullopt);
    if (answer != static_cast<int>(TModalResult::mrYes))
        return;
    // Only the buffer is reset; the source keeps its values until the next Apply.
    resetable->Reset();
    UpdateButtons(FBuffer, QString());
}

} // namespace Tallowin
