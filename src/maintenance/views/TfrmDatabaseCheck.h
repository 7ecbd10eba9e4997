// The modal "Check database" window: four switches, a live log, a grid of every finding, a status
// line with elapsed and remaining time, a progress bar, and Start that turns into Stop.
#pragma once

#include "maintenance/TDatabaseCheckRun.h"
#include "ui/views/TQeltForm.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QTabWidget;
class QWidget;

namespace Tallowin {

class IAsync;
class IKeyValueSettings;
class TDataSource;
class TDLMemDataSet;
class TDLSQLiteDatabase;
class TQeltButton;
class TQeltDBGridDX;
class TQeltMemo;

/// Shows a `TDatabaseCheckRun` (owned) over the open database's connection (not owned). Main
/// thread. Esc closes only when idle; closing is refused while running; destroying the window
/// stops the run and waits for its worker.
class TfrmDatabaseCheck : public TQeltForm
{
    Q_OBJECT

public:
    explicit TfrmDatabaseCheck(TDLSQLiteDatabase &database, std::shared_ptr<IKeyValueSettings> settings = nullptr,
                               QWidget *parent = nullptr);
    ~TfrmDatabaseCheck() override;

    TDatabaseCheckRun &Run() { return *FRun; }
    QCheckBox *Switch(TCheckKind kind) const;
    QGroupBox *ChecksGroup() const { return gbChecks; }
    QTabWidget *Pages() const { return pgResults; }
    QWidget *LogTab() const { return tabLog; }
    QWidget *ResultTab() const { return tabResult; }
    TQeltMemo *LogMemo() const { return memLog; }
    TQeltDBGridDX *Grid() const { return grdResults; }
    TDLMemDataSet *DataSet() const { return FDataSet.get(); }
    TQeltButton *StartButton() const { return btnStart; }
    TQeltButton *CloseButton() const { return btnClose; }
    QLabel *StatusLabel() const { return lblStatus; }
    QProgressBar *ProgressBar() const { return barProgress; }

    /// What the 200 ms timer does: drain, bar, controls.
    void Refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void StartClicked();
    void Start();
    void AskToStop();
    void RunFinished();
    void UpdateControls();
    void UpdateBar();
    void ShowLog();
    void FitLayout();

    QGroupBox *gbChecks = nullptr;
    QCheckBox *chkIntegrity = nullptr;
    QCheckBox *chkForeignKeys = nullptr;
    QCheckBox *chkSchema = nullptr;
    QCheckBox *chkIndexes = nullptr;
    QGroupBox *gbResults = nullptr;
    QTabWidget *pgResults = nullptr;
    QWidget *tabLog = nullptr;
    QWidget *tabResult = nullptr;
    TQeltMemo *memLog = nullptr;
    TQeltDBGridDX *grdResults = nullptr;
    QWidget *pnlBottom = nullptr;
    TQeltButton *btnStart = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *barProgress = nullptr;
    TQeltButton *btnClose = nullptr;
    std::unique_ptr<TDLMemDataSet> FDataSet;
    std::unique_ptr<TDataSource> FDataSource;
    std::shared_ptr<IAsync> FAsync;
    std::unique_ptr<TDatabaseCheckRun> FRun;
    bool FLaidOut = false;
};

} // namespace Tallowin
