// The widget side of the maintenance models' dialogs: the generic text input, the read-only text
// viewer, the message box, the save dialog of database files, the long-operation window and the
// check, repair, recover and backup windows.
#pragma once

#include "maintenance/IMaintenanceUi.h"

#include <functional>

namespace Tallowin {

class TfrmRebuild;

/// The filter and default extension of the database file dialogs, as the shell computes them.
struct TDatabaseFileTypes
{
    /// Asked at every dialog (the associated extensions may have changed); null: no filter.
    std::function<QString()> Filter;
    QString DefaultExt;
};

/// The dialogs as modal windows without an owner, each in the layout service's main font and
/// freed when it closed. Installed by the composition root; main thread.
class TMaintenanceUiVcl : public IMaintenanceUi
{
public:
    explicit TMaintenanceUiVcl(TDatabaseFileTypes fileTypes = {});

    bool InputText(const QString &caption, const QString &prompt, const QStringList &values, QString &value) override;
    void ViewText(const QString &caption, const QString &text) override;
    /// Through the installed message box; logged when there is none.
    void ShowMessage(const QString &text, TMsgDlgType type) override;
    /// Through the file dialog service.
    bool SaveDatabaseFileName(const TDatabaseFileDialogSetup &setup, QString &fileName) override;
    TTaskResult RunTask(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args) override;
    void ShowDatabaseCheck(TDLSQLiteDatabase &database) override;
    void ShowRepair(TDLSQLiteDatabase &database, std::function<void()> before, std::function<void()> after) override;
    void ShowRecover(TDLSQLiteDatabase &database, std::function<void()> before, std::function<void()> after) override;
    QString ShowBackup(TDLSQLiteDatabase &database, const TDatabaseFileDialogSetup &setup) override;
    void ShowAnalyzer(const QString &title, const QString &fileName) override;
    /// In the layout service's main font, owned by the application's main window.
    void ShowOpenStatements(TMetadataList *metadataList) override;

private:
    QString Filter() const;
    void ShowRebuild(TfrmRebuild &form, std::function<void()> before, std::function<void()> after);

    TDatabaseFileTypes FFileTypes;
};

/// Installs TMaintenanceUiVcl as the maintenance models' dialogs. Start-up.
void RegisterMaintenanceUi(TDatabaseFileTypes fileTypes = {});

} // namespace Tallowin
