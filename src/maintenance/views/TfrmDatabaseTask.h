// The small modal window of one long maintenance command: status line with elapsed and remaining
// time, a progress bar and a Stop button that turns into Close when the command has ended.
#pragma once

#include "maintenance/TDatabaseTask.h"
#include "ui/views/TQeltForm.h"

#include <memory>

class QLabel;
class QProgressBar;
class QWidget;

namespace Tallowin {

class IKeyValueSettings;
class TDLSQLiteDatabase;
class TQeltButton;

/// Shows a `TDatabaseTask` (owned) over the caller's connection (not owned). Main thread. Esc
/// acts as the button; closing is refused while the command runs; destroying the window waits
/// for the worker.
class TfrmDatabaseTask : public TQeltForm
{
    Q_OBJECT

public:
    TfrmDatabaseTask(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args,
                     std::shared_ptr<IKeyValueSettings> settings = nullptr, QWidget *parent = nullptr);
    ~TfrmDatabaseTask() override;

    /// Runs the command in the modal window and returns how it ended once the window closed.
    static TTaskResult Run(TDLSQLiteDatabase &database, const QString &caption, const QString &status,
                           const QString &done, const QString &operation, const QString &sql);

    TDatabaseTask &Task() { return *FTask; }
    QLabel *StatusLabel() const { return lblStatus; }
    QProgressBar *ProgressBar() const { return barProgress; }
    TQeltButton *Button() const { return btnStop; }
    /// How often the label's text was set (it is set only when the text changes).
    int LabelTextSets() const { return FLabelTextSets; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ButtonClicked();
    void ShowStatus(const QString &text);
    void ShowFraction(double fraction);
    void ShowFinalText();
    void FitLayout();

    // Children of the form.
    QWidget *pnlBottom = nullptr;
    TQeltButton *btnStop = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *barProgress = nullptr;
    std::unique_ptr<TDatabaseTask> FTask;
    int FLabelTextSets = 0;
};

} // namespace Tallowin
