// The backup window: the open database copied into a new file with progress and cancel.
#pragma once

#include "maintenance/TDatabaseBackup.h"
#include "ui/IOpenDialog.h"
#include "ui/views/TQeltForm.h"

#include <memory>

namespace Tallowin {

class TDLSQLiteDatabase;
class TQeltButton;
class TQeltEdit;
class TQeltLabel;
class TQeltProgressBar;

/// "Backup database": the opener configures OpenDialog(), shows the window modally and reads
/// FileName() afterwards. While a copy runs "Start" reads "Cancel", "Close" is disabled and the
/// window cannot be closed. Not owning the connection; main thread.
class TfrmBackupDatabase : public TQeltForm, public IBackupView
{
    Q_OBJECT
public:
    TfrmBackupDatabase(TDLSQLiteDatabase &database, std::shared_ptr<IOpenDialog> openDialog, QWidget *parent = nullptr);
    ~TfrmBackupDatabase() override;

    IOpenDialog *OpenDialog() const { return FOpenDialog.get(); }
    TDatabaseBackup &Backup() { return *FBackup; }

    /// "..." : the dialog starts in the folder of a file it already holds; a confirmed name goes
    /// to the edit.
    Q_INVOKABLE void BrowseClick();
    /// "Start" or, while copying, "Cancel". A failure is shown as an error.
    Q_INVOKABLE void StartClick();

    // IBackupView
    QString FileName() const override;
    void SetFileName(const QString &value) override;
    QString InitialDir() const override;
    void SetStartEnabled(bool value) override;
    void SetStartCaption(const QString &value) override;
    void SetCloseEnabled(bool value) override;
    void SetBusy(bool value) override;
    void SetProgress(int maximum, int position) override;
    void SetProgressText(const QString &value) override;
    void ProcessEvents() override;
    bool AskYesNo(const QString &text) override;
    void Notify(TNotice kind, const QString &text) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::shared_ptr<IOpenDialog> FOpenDialog;
    std::unique_ptr<TDatabaseBackup> FBackup;
    TQeltLabel *FSaveAsLabel = nullptr;
    TQeltEdit *FFileNameEdit = nullptr;
    TQeltButton *FFileNameButton = nullptr;
    TQeltProgressBar *FProgress = nullptr;
    TQeltLabel *FProgressLabel = nullptr;
    TQeltButton *FStartButton = nullptr;
    TQeltButton *FCloseButton = nullptr;
    bool FBusy = false;
};

} // namespace Tallowin
