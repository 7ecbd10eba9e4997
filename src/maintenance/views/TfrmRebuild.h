// The base of the repair and recover windows: the destination, a log whose progress lines replace
// each other, a bar fed by the learned estimate, Start that turns into Stop, and Close.
#pragma once

#include "maintenance/RebuildDestination.h"
#include "maintenance/TMaintenanceLog.h"
#include "maintenance/TProgressEstimate.h"
#include "ui/views/TQeltForm.h"

#include <functional>
#include <memory>

class QGroupBox;
class QProgressBar;
class QRadioButton;
class QVBoxLayout;

namespace Tallowin {

class IAsync;
class IKeyValueSettings;
class TDLSQLiteDatabase;
class TQeltButton;
class TQeltEdit;
class TQeltMemo;

/// One rebuild window over the caller's connection (not owned). The engine runs on the main
/// thread inside the Start click; every log line processes pending events, so the window stays
/// responsive and Stop, asked between two lines, reaches the engine at its next line. Closing is
/// refused while a run lasts. Main thread; the opener owns the window and frees it after it closed.
class TfrmRebuild : public TQeltForm
{
    Q_OBJECT

public:
    /// The opener's events around an in-place swap: close every connection to the file, reopen it.
    using TRebuildEvent = std::function<void()>;

    ~TfrmRebuild() override;

    /// The open-dialog filter of database files that "..." offers; empty at creation.
    QString DatabaseFileFilter() const { return FDatabaseFileFilter; }
    void SetDatabaseFileFilter(const QString &value) { FDatabaseFileFilter = value; }
    void SetBeforeRebuild(TRebuildEvent value) { FBeforeRebuild = std::move(value); }
    void SetAfterRebuild(TRebuildEvent value) { FAfterRebuild = std::move(value); }

    bool Running() const { return FRunning; }
    const TMaintenanceLog &Log() const { return FLog; }
    /// The estimate of the current or last run; null before the first.
    TProgressEstimate *Estimate() const { return FEstimate.get(); }

    QGroupBox *DestinationGroup() const { return gbDestination; }
    QRadioButton *SameFileButton() const { return rbSameDatabase; }
    QRadioButton *NewFileButton() const { return rbNewDatabase; }
    TQeltEdit *FileNameEdit() const { return edFileName; }
    TQeltButton *FileNameButton() const { return btnFileName; }
    QGroupBox *LogGroup() const { return gbLog; }
    TQeltMemo *LogMemo() const { return mmoLog; }
    TQeltButton *StartButton() const { return btnStart; }
    TQeltButton *CloseButton() const { return btnClose; }
    QProgressBar *ProgressBar() const { return barProgress; }

    /// Enables the controls by the destination, the options and whether a run lasts; also done
    /// every 200 ms.
    void UpdateControls();

protected:
    /// What differs between the windows.
    struct TRebuildTexts
    {
        QString Caption;
        /// Of the proposed new file: "_repaired", "_recovered".
        QString Suffix;
        QString StopQuestion;
        QString PlacementKey;
        /// The estimate's operation.
        QString Step;
    };

    TfrmRebuild(TDLSQLiteDatabase &database, const TRebuildTexts &texts, std::shared_ptr<IKeyValueSettings> settings,
                QWidget *parent);

    /// Puts a group between the destination and the log.
    void InsertGroup(QGroupBox *group);
    /// Appends or replaces a line of the log as the engines' lines do, and shows it in the memo.
    void AddLogLine(const QString &text);
    const TRebuildSource &Source() const { return FSource; }

    /// False where the library cannot do the work: Start stays disabled.
    virtual bool CanRun() const { return true; }
    /// The window's own controls, after the shared ones.
    virtual void UpdateOwnControls(bool running) { Q_UNUSED(running); }
    /// Runs the engine once with the window's handlers; true when it stopped before its end.
    virtual bool RunEngine(const QString &destFileName, bool inPlace) = 0;

    // The handlers the engines get.
    void EngineLog(const QString &text, bool &continueRunning);
    void EngineProgress();
    void EngineTotal(qint64 units);
    void EngineBefore();
    void EngineAfter();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void StartClicked();
    void Run();
    void AskToStop();
    void ChooseFile();
    void ShowFraction(double fraction);
    void FitLayout();

    // Children of the form.
    QWidget *pnlTop = nullptr;
    QGroupBox *gbDestination = nullptr;
    QRadioButton *rbSameDatabase = nullptr;
    QRadioButton *rbNewDatabase = nullptr;
    TQeltEdit *edFileName = nullptr;
    TQeltButton *btnFileName = nullptr;
    QGroupBox *gbLog = nullptr;
    TQeltMemo *mmoLog = nullptr;
    QWidget *pnlBottom = nullptr;
    TQeltButton *btnStart = nullptr;
    TQeltButton *btnClose = nullptr;
    QProgressBar *barProgress = nullptr;
    QVBoxLayout *FTopLayout = nullptr;

    const TRebuildTexts FTexts;
    const TRebuildSource FSource;
    std::shared_ptr<IKeyValueSettings> FSettings;
    QString FDatabaseFileFilter;
    TRebuildEvent FBeforeRebuild;
    TRebuildEvent FAfterRebuild;
    TMaintenanceLog FLog;
    // Set by Start, cleared by a confirmed stop; every log line hands it to the engine.
    bool FProcessing = false;
    bool FRunning = false;
    bool FLaidOut = false;
    std::shared_ptr<IAsync> FAsync;
    std::unique_ptr<TProgressEstimate> FEstimate;
};

} // namespace Tallowin
