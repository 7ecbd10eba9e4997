/*
 * Turns the requests of the maintenance models into windows, so that the models need no widget
 * code. A call builds its form on the stack, passes in font, filter and callbacks, runs it modally
 * and hands back the result, or it forwards to a function that shows the window. The file dialogs
 * and the message box come from services looked up at the time of the call. The state kept between
 * calls is the file types given at construction, which the save, backup, repair and recover
 * dialogs draw on.
 */
#include "maintenance/views/TMaintenanceUiVcl.h"

#include "foundation/TLogging.h"
#include "foundation/TServices.h"
#include "maintenance/views/TfrmAnalyzer.h"
#include "maintenance/views/TfrmBackupDatabase.h"
#include "maintenance/views/TfrmDatabaseCheck.h"
#include "maintenance/views/TfrmDatabaseTask.h"
#include "maintenance/views/TfrmOpenStatements.h"
#include "maintenance/views/TfrmRecover.h"
#include "maintenance/views/TfrmRepair.h"
#include "maintenance/views/TfrmTextViewer.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TfrmGenericTextInput.h"

#include <memory>
#include <optional>

namespace Tallowin {

TMaintenanceUiVcl::TMaintenanceUiVcl(TDatabaseFileTypes fileTypes) : FFileTypes(std::move(fileTypes)) {}

QString TMaintenanceUiVcl::Filter() const
{
    // Calling an empty std::function throws, so a missing callback is turned into an empty filter
    // here.
    return FFileTypes.Filter ? FFileTypes.Filter() : QString();
}

bool TMaintenanceUiVcl::InputText(const QString &caption, const QString &prompt, const QStringList &values,
                                  QString &value)
{
    return ShowGenericTextInput(caption, prompt, values, value);
}

void TMaintenanceUiVcl::ViewText(const QString &caption, const QString &text)
{
    TfrmTextViewer viewer(caption, text);
    // exec blocks until the viewer closes, which is why it can live on the stack.
    viewer.exec();
}

void TMaintenanceUiVcl::ShowMessage(const QString &text, TMsgDlgType type)
{
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(text, type, TMsgDlgButtons(TMsgDlgBtn::mbOK), 0, std::nullopt);
    else
        TLogging::Log(text);
}

bool TMaintenanceUiVcl::SaveDatabaseFileName(const TDatabaseFileDialogSetup &setup, QString &fileName)
{
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(true);
    dialog->SetDefaultExt(FFileTypes.DefaultExt);
    dialog->SetFilter(Filter());
    dialog->SetInitialDir(setup.InitialDir);
    dialog->SetTitle(setup.Title);
    // The caller's options are added to those the dialog already has; none are cleared.
    dialog->SetOptions(dialog->GetOptions() | setup.Options);
    // On cancel fileName keeps the caller's value, so the result must be checked before the name
    // is used.
    if (!dialog->Execute())
        return false;
    fileName = dialog->GetFileName();
    return true;
}

TTaskResult TMaintenanceUiVcl::RunTask(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args)
{
    return TfrmDatabaseTask::Run(database, args.Caption, args.Status, args.Done, args.Operation, args.SQL);
}

void TMaintenanceUiVcl::ShowDatabaseCheck(TDLSQLiteDatabase &database)
{
    TfrmDatabaseCheck form(database);
    form.setFont(UxGuide().GetMainFont());
    form.ShowModal();
}

void TMaintenanceUiVcl::ShowRepair(TDLSQLiteDatabase &database, std::function<void()> before,
                                   std::function<void()> after)
{
    TfrmRepair form(database);
    ShowRebuild(form, std::move(before), std::move(after));
}

void TMaintenanceUiVcl::ShowRecover(TDLSQLiteDatabase &database, std::function<void()> before,
                                    std::function<void()> after)
{
    TfrmRecover form(database);
    ShowRebuild(form, std::move(before), std::move(after));
}

// The part repair and recover share, taking either form through its base class. Everything is set
// before ShowModal, because the user can start the rebuild as soon as the window is up.
void TMaintenanceUiVcl::ShowRebuild(TfrmRebuild &form, std::function<void()> before, std::function<void()> after)
{
    form.setFont(UxGuide().GetMainFont());
    form.SetDatabaseFileFilter(Filter());
    form.SetBeforeRebuild(std::move(before));
    form.SetAfterRebuild(std::move(after));
    form.ShowModal();
}

QString TMaintenanceUiVcl::ShowBackup(TDLSQLiteDatabase &database, const TDatabaseFileDialogSetup &setup)
{
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    // The form and this method hold the same dialog object, so the settings made below reach the
    // dialog the form was given. They have to be in place before ShowModal.
    TfrmBackupDatabase form(database, dialog);
    form.setFont(UxGuide().GetMainFont());
    dialog->SetDefaultExt(FFileTypes.DefaultExt);
    dialog->SetFilter(Filter());
    dialog->SetInitialDir(setup.InitialDir);
    dialog->SetTitle(setup.Title);
    dialog->SetOptions(dialog->GetOptions() | setup.Options);
    form.ShowModal();
    // The name is read while the form still exists; it is destroyed on return.
    return form.FileName();
}

void TMaintenanceUiVcl::ShowAnalyzer(const QString &title, const QString &fileName)
{
    // The qualifier is needed: inside this method the plain name finds the method itself, which
    // would call itself without end.
    Tallowin::ShowAnalyzer(title, fileName);
}

void TMaintenanceUiVcl::ShowOpenStatements(TMetadataList *metadataList)
{
    // Qualified for the same reason as in ShowAnalyzer.
    Tallowin::ShowOpenStatements(metadataList);
}

void RegisterMaintenanceUi(TDatabaseFileTypes fileTypes)
{
    SetMaintenanceUi(std::make_shared<TMaintenanceUiVcl>(std::move(fileTypes)));
}

} // namespace Tallowin
