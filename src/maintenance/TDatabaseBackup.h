// The logic of the backup window: the online copy of the open database into a new file, with
// progress, cancel and the refusals that come before anything of the user's is deleted.
#pragma once

#include <QString>

#include <functional>

namespace Tallowin {

class TDLSQLiteDatabase;

/// What the backup shows and asks; the window implements it, tests fake it. Main thread.
class IBackupView
{
public:
    enum class TNotice { Information, Warning };

    virtual ~IBackupView() = default;

    virtual QString FileName() const = 0;
    virtual void SetFileName(const QString &value) = 0;
    /// The folder the file dialog starts in.
    virtual QString InitialDir() const = 0;
    virtual void SetStartEnabled(bool value) = 0;
    /// "Start", or "Cancel" while a copy runs.
    virtual void SetStartCaption(const QString &value) = 0;
    virtual void SetCloseEnabled(bool value) = 0;
    virtual void SetBusy(bool value) = 0;
    /// The bar's range 0..maximum and its position.
    virtual void SetProgress(int maximum, int position) = 0;
    virtual void SetProgressText(const QString &value) = 0;
    /// Processes pending window events (the copy runs on the main thread).
    virtual void ProcessEvents() = 0;
    /// A warning with Yes and No; true for Yes.
    virtual bool AskYesNo(const QString &text) = 0;
    virtual void Notify(TNotice kind, const QString &text) = 0;
};

/// Copies the open database into a file with the connection's online backup. Running and
/// Aborted follow the window's state diagram:
///   idle --Start--> running --(done)--> idle
///                   running --Cancel--> (next step) aborted --> idle, file deleted
/// Invariant: after Start returns, no file is left that could be taken for a backup unless the
/// copy completed. Not owning the connection or the view; main thread.
class TDatabaseBackup
{
public:
    using TClock = std::function<qint64()>;

    TDatabaseBackup(TDLSQLiteDatabase &database, IBackupView &view);

    bool Running() const { return FRunning; }
    bool Aborted() const { return FAborted; }
    /// Milliseconds of a steady clock; replaceable for tests.
    void SetClock(TClock clock) { FClock = std::move(clock); }

    /// On show: not running, aborted, the name completed and the controls updated.
    void Show();
    /// A non-empty name without a folder gets the dialog's initial folder and a separator in front.
    void CompleteFileName();
    /// A name is given and no copy runs.
    bool CanStart() const;
    void UpdateControls();
    /// Start while idle: the refusals, the copy, the reset. Start while running: asks the copy to
    /// stop at its next step. Errors are raised (ECustomException, ESQLiteException) after the
    /// window's state was reset and a partial file deleted.
    void Start();
    /// Whether the window may close now.
    bool CanClose() const { return !FRunning; }

    /// The progress handler of the copy (public for the window's own tests).
    void Progress(int remaining, int pageCount, bool &stop);

private:
    void Run(const QString &fileName);
    void Finish(const QString &fileName);
    bool IsTheDatabaseItself(const QString &fileName) const;

    TDLSQLiteDatabase &FDatabase;
    IBackupView &FView;
    TClock FClock;
    bool FRunning = false;
    bool FAborted = true;
    // The user cancelled (as against a failed copy, which is reset the same way without the notice).
    bool FCancelled = false;
    qint64 FLastReport = 0;
    int FLastTotal = 0;
};

} // namespace Tallowin
