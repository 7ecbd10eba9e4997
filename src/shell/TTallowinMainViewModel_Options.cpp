// The main view model's Options editor: its form, its building and rebuilding, the Options
// command and the rule by which OK applies only what the dialog changed.
#include "foundation/INotifyPropertyChanged.h"
#include "foundation/TRtti.h"
#include "foundation/TServices.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "shell/TFileAssociation.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "ui/TActionBinding.h"
#include "ui/views/IUxGuide.h"

#include <QMetaProperty>
#include <QScopeGuard>

namespace Tallowin {

namespace {

// The layout metrics as an observable, when the service is registered.
INotifyPropertyChanged *ObservableUxGuide()
{
    // The cast of a null pointer gives null, so an unregistered service and a guide that cannot be
    // observed look the same to the callers, which test for null.
    const std::shared_ptr<IUxGuide> guide = GetService<IUxGuide>();
    return dynamic_cast<INotifyPropertyChanged *>(guide.get());
}

} // namespace

// Set by BuildSettingsEditor and cleared by FreeSettingsForm, so callers must be ready for null.
TObjectEditorHelper *TTallowinMainViewModel::SettingsEditorHelper() const
{
    return FSettingsEditorHelper;
}

// Makes only the empty form container. The view inside it is built by the first Options command or
// by a change of the layout metrics, whichever comes first.
void TTallowinMainViewModel::CreateSettingsForm()
{
    // Kept in a field so that both places that queue a rebuild pass the same stored procedure
    // along with toIfNotQueued.
    FBuildSettingsEditor = StoreProc([this]() { BuildSettingsEditor(); });
    if (!HasObjectEditorClass())
        return;
    FSettingsForm = ObjectEditorClass().CreateFormContainer(QStringLiteral("Settings_Editor"));
    if (INotifyPropertyChanged *guide = ObservableUxGuide())
        guide->AddObserver(
            TPropertyChangedEvent::FromMethod(this, &TTallowinMainViewModel::ScheduleSettingsEditorRebuild));
}

// Stops observing first, so that a change of the metrics can no longer queue a rebuild for a form
// that is going away. The helper pointer is dropped before the form its view was made in.
void TTallowinMainViewModel::FreeSettingsForm()
{
    if (INotifyPropertyChanged *guide = ObservableUxGuide())
        guide->RemoveObserver(
            TPropertyChangedEvent::FromMethod(this, &TTallowinMainViewModel::ScheduleSettingsEditorRebuild));
    FSettingsEditorHelper = nullptr;
    FSettingsForm.reset();
    FSettingsSnapshot.reset();
}

void TTallowinMainViewModel::BuildSettingsEditor()
{
    if (!FSettingsForm)
        return;
    // Rebuilding would free the controls of the dialog that is open.
    if (FSettingsFormShowing) {
        // The scope guard in acToolsOptionsExecute reads this flag when the dialog has closed and
        // queues the rebuild then.
        FSettingsEditorRebuildPending = true;
        return;
    }
    FSettingsEditorRebuildPending = false;
    // The old snapshot belongs to the buffer of the previous helper; the new helper's buffer
    // change takes another.
    FSettingsSnapshot.reset();
    TObjectEditorHelper *helper =
        ObjectEditorClass().MakeObjectView(TTallowinSettings::staticMetaObject, FSettingsForm.get(), nullptr);
    FSettingsEditorHelper = helper;
    helper->SetCustomApplyChanges(true);
    helper->SetOnBufferChange(TNotifyEvent::FromMethod(this, &TTallowinMainViewModel::SettingsEditorBufferChange));
    // The handler is bound by its name as a string, so renaming SettingsEditorApplyChanges means
    // changing this text as well.
    ActionBinder().Add(helper, QStringLiteral("OnApplyChanges"), this, QStringLiteral("SettingsEditorApplyChanges"));
}

void TTallowinMainViewModel::ScheduleSettingsEditorRebuild(QObject *, const QString &)
{
    FAsync->DoLater(FBuildSettingsEditor, TTaskOption::toIfNotQueued);
}

void TTallowinMainViewModel::SettingsEditorBufferChange(QObject *sender)
{
    // The snapshot is what the buffer was loaded from; OK compares the buffer with it.
    auto *helper = qobject_cast<TObjectEditorHelper *>(sender);
    // Cleared before the test: a helper without buffer or source leaves no snapshot, and
    // SettingsEditorApplyChanges then writes nothing.
    FSettingsSnapshot.reset();
    if (helper && helper->Buffer() && helper->Source())
        FSettingsSnapshot = CloneObject(*helper->Source());
}

// Here target is the edited buffer and source the object that receives the changes. Only
// properties in which the buffer differs from the snapshot are written. If A was 1 and B was 2 on
// loading, the user sets A to 5 and other code sets B to 3 in the meantime, OK writes A = 5 and
// leaves B at 3.
void TTallowinMainViewModel::SettingsEditorApplyChanges(QObject *, QObject *source, QObject *target)
{
    if (!source || !target || !FSettingsSnapshot)
        return;
    QStringList changed;
    ListDifferentProperties(FSettingsSnapshot.get(), target, changed);
    const QMetaObject *classRef = target->metaObject();
    for (const QString &name : std::as_const(changed)) {
        const QMetaProperty info = FindPublishedProperty(*classRef, name);
        if (info.isValid() && info.isWritable())
            info.write(source, info.read(target));
    }
}

void TTallowinMainViewModel::acToolsOptionsExecute(QObject *)
{
    TTallowinSettings *settings = ApplicationSettings();
    if (!settings)
        return;
    // The view is built on first use. It is still null afterwards when there is no form container,
    // and the command then does nothing.
    if (!FSettingsEditorHelper)
        BuildSettingsEditor();
    if (!FSettingsEditorHelper)
        return;
    // Refreshed before the source is set, so that the editor loads the current associations.
    settings->FileAssociations()->Refresh(settings->DefaultDBExtensions());
    // The helper may still hold the settings from the last time the dialog was shown. Going
    // through null makes the next call a real change of source.
    FSettingsEditorHelper->SetSource(nullptr);
    FSettingsEditorHelper->SetSource(settings);
    FSettingsFormShowing = true;
    // Runs on every way out of the function, an exception included; otherwise the flag would stay
    // set and BuildSettingsEditor would put off rebuilding for good.
    const auto shown = qScopeGuard([this]() {
        FSettingsFormShowing = false;
        if (FSettingsEditorRebuildPending)
            FAsync->DoLater(FBuildSettingsEditor, TTaskOption::toIfNotQueued);
    });
    ObjectEditorClass().ShowFormContainer(FSettingsForm.get());
}

} // namespace Tallowin
