// The disk space analyzer window: Debian's sqlite3_analyzer run in the background on one
// database file, its report, its table "space_used" in the product grid and a pie chart of one
// measure per table and index.
#pragma once

#include "ui/views/TViewForm.h"

#include <QSize>

#include <exception>
#include <functional>
#include <memory>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QTabWidget;
class QWidget;

namespace Tallowin {

class TAnalyzerRun;
class TDataSource;
class TDLQuery;
class TQeltButton;
class TQeltComboBox;
class TQeltMemo;
class TSQLiteDBGrid;
class TTallowinDataTable;

/// The modal analyzer window over a TAnalyzerRun (owned, with its private in-memory database).
/// At most one exists in the process. Measures once per showing; a close request while it
/// measures becomes a stop and closes once the measurement ended. Main thread.
class TfrmAnalyzer : public TViewForm
{
    Q_OBJECT

public:
    explicit TfrmAnalyzer(QWidget *parent = nullptr);
    ~TfrmAnalyzer() override;

    /// Whether an analyzer window exists.
    static bool Exists();
    /// The size of the screen the window opens on (its available area); a seam for tests.
    static std::function<QSize()> &ScreenSizeSource();
    /// Each side the smaller of 1024 x 768 scaled to the screen's DPI and 9/10 of the screen's.
    static QSize InitialSize(const QSize &screen);

    /// The chart's title; remembered before the first chart is drawn.
    void SetChartTitle(const QString &value);
    void SetFileName(const QString &value) { FFileName = value; }
    const QString &FileName() const { return FFileName; }

    /// Checks the tool and the file and starts measuring (raises "File not found: ..." first).
    void Analyze();
    /// Draws the chart of the measure (a column of "space_used"); nothing while measuring.
    void DrawChart(const QString &measure);
    /// The error raised when the window was shown, taken (null when none).
    std::exception_ptr TakeShowError();

    TAnalyzerRun &Run() const { return *FRun; }
    bool Working() const;
    QWidget *StatusPanel() const { return FStatusPanel; }
    QLabel *StatusLabel() const { return FStatusLabel; }
    TQeltButton *StopButton() const { return FStopButton; }
    QTabWidget *PageControl() const { return FPageControl; }
    TQeltMemo *OutputMemo() const { return FOutputMemo; }
    TSQLiteDBGrid *Grid() const { return FGrid; }
    TTallowinDataTable *Table() const { return FTable.get(); }
    QChartView *ChartView() const { return FChart; }
    QPieSeries *Series() const { return FSeries; }
    TQeltComboBox *ColumnCombo() const { return FColumnCombo; }
    TQeltButton *PreviewButton() const { return FPreviewButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ApplyColors();
    void ApplyFonts();
    void FitLayout();
    void SetBusy(bool on);
    void StopClicked();
    void Finished();
    void Preview();

    // Destroyed last: the datasets below read its connection.
    std::unique_ptr<TAnalyzerRun> FRun;
    std::unique_ptr<TDataSource> FDataSource;
    std::unique_ptr<TTallowinDataTable> FTable;
    std::unique_ptr<TDLQuery> FQuery;
    QString FFileName;
    bool FCloseRequested = false;
    bool FChartTitleSet = false;
    bool FBusyCursor = false;
    bool FLaidOut = false;
    QString FChartTitle;
    std::exception_ptr FShowError;
    QWidget *FStatusPanel = nullptr;
    QLabel *FStatusLabel = nullptr;
    TQeltButton *FStopButton = nullptr;
    QTabWidget *FPageControl = nullptr;
    QWidget *FTabReport = nullptr;
    TQeltMemo *FOutputMemo = nullptr;
    QWidget *FTabData = nullptr;
    TSQLiteDBGrid *FGrid = nullptr;
    QWidget *FTabChart = nullptr;
    QChartView *FChart = nullptr;
    QPieSeries *FSeries = nullptr; // the chart's
    QWidget *FBottomPanel = nullptr;
    TQeltComboBox *FColumnCombo = nullptr;
    QLabel *FChartLabel = nullptr;
    TQeltButton *FPreviewButton = nullptr;
};

/// Opens the analyzer window modally over the file with the chart's title and frees it when it
/// closed; does nothing while an analyzer window exists. An error raised while it was shown
/// (the tool or the file missing) is raised again here.
void ShowAnalyzer(const QString &title, const QString &fileName);

} // namespace Tallowin
