// The measuring half of the disk space analyzer: finds Debian's sqlite3_analyzer, runs it on a
// database file in the background, loads the SQL script it prints into a private in-memory
// database, and turns the table "space_used" into the slices of a pie chart.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace Tallowin {

class TDLSQLiteDatabase;

/// One measurement per showing of the analyzer window. The private ":memory:" connection is
/// opened on creation with the current SQLite library and owned here.
///
/// Concurrency: Analyze starts one task on the shared task pool. From Analyze until the finish
/// only that task uses the private connection (no dataset on it is open yet) and writes the
/// output and the load result; the finish runs on the main thread (queued to this object) while
/// the task waits for it, and only then may the main thread read them and open datasets on the
/// connection. Stop and the destructor set the stop flag atomically; the destructor also waits
/// for the task, which kills the tool and waits up to 5000 ms for it to end.
///
/// States: idle -> working (Analyze) -> finished (loaded, not loaded with a reason, or stopped).
class TAnalyzerRun : public QObject
{
    Q_OBJECT

public:
    explicit TAnalyzerRun(QObject *parent = nullptr);
    ~TAnalyzerRun() override;

    /// The paths tried for the tool, in order; a seam for tests. Starts as DefaultToolSearchList.
    static QStringList &ToolSearchList();
    /// "/usr/bin/sqlite3_analyzer", then "sqlite3_analyzer" in the folder of the application's
    /// executable.
    static QStringList DefaultToolSearchList();
    /// The first existing path of ToolSearchList; raises "File not found: " + the last path tried
    /// when none exists.
    static QString FindTool();

    /// The private connection. Main thread, and never while Working.
    TDLSQLiteDatabase &Database() const { return *FDatabase; }

    /// Checks the tool and the file (the same error naming the file when it is missing), then
    /// starts the measurement and returns at once. Nothing starts on an error. Main thread.
    void Analyze(const QString &fileName);
    /// Asks the running measurement to stop: the tool is killed and nothing is loaded.
    void Stop() { FCancel.store(1); }

    bool Working() const { return FWorking; }
    /// A stop was asked for (by Stop or by the destructor).
    bool StopRequested() const { return FCancel.load() == 1; }
    /// After the finish: what the tool printed, whether it became the table "space_used", and
    /// why not (empty when it did).
    const QString &Output() const { return FOutput; }
    bool Loaded() const { return FLoaded; }
    const QString &LoadError() const { return FLoadError; }
    /// The text of the report tab after the finish: the output, with the reason it was not
    /// loaded and a blank line above it, or "Stopped. Nothing was measured." after a stop.
    QString ReportText() const;

    /// Called on the main thread when the measurement ended (Working is already false).
    std::function<void()> OnFinished;

private:
    struct TTaskState;

    void RunTask(const QString &tool, const QString &fileName);
    void LoadOutput(const QString &output);
    void Finish();

    // Owned; opened on ":memory:" at creation.
    std::unique_ptr<TDLSQLiteDatabase> FDatabase;
    // Shared with the running task, which outlives neither this object nor its own end.
    std::shared_ptr<TTaskState> FTask;
    std::atomic<int> FCancel = 0;
    bool FWorking = false;
    QString FOutput;
    bool FLoaded = false;
    QString FLoadError;
};

/// The measures of the chart, in the order of the list (each a column of "space_used").
const QStringList &AnalyzerMeasures();

/// A colour as its three channels, a value.
struct TRgbColor
{
    int Red = 0;
    int Green = 0;
    int Blue = 0;

    bool operator==(const TRgbColor &) const = default;
};

/// The colours of count slices: the platform's linear congruential generator seeded with
/// count + 3141 draws A = 192 + Random(64), B = Random(128), C = Random(128) per slice, and the
/// bright channel rotates from slice to slice. The same count always gives the same colours.
QList<TRgbColor> SliceColors(int count);

/// One slice of the pie, a value.
struct TChartSlice
{
    QString Label;
    double Value = 0;
    TRgbColor Color;
};

/// What the chart of a measure shows: the slices, or the error message that replaces them.
struct TChartData
{
    QList<TChartSlice> Slices;
    QString Error;
};

/// The 20 largest objects by the measure and, when more are left, "Everything else (%d
/// objects)" with their count and the rest of the total; coloured by SliceColors. An error
/// (a measure the table lacks) gives no slices and its message.
TChartData MeasureChart(TDLSQLiteDatabase &database, const QString &measure);

} // namespace Tallowin
