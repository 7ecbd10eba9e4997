// The state and steps of the convert-to-STRICT wizard, without its window: the tables in scope,
// the examination with its log and progress, the mapping tree, the summary with the scripts, and
// the conversion that rebuilds each table in its own savepoint.
#pragma once

#include "schema/TDLSQLiteMetadata.h"
#include "ui/TViewModel.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TProgressEstimate;
class TStrictMappingModel;
class TStrictTablePlan;

/// What the wizard's form shows, and the steps it runs when a page is reached. The form binds its
/// buttons to NextEnabled, BackEnabled and CancelEnabled, and shows each log line when it is
/// announced (processing pending messages there, so the page repaints while tables are read);
/// this model never processes events itself. Owns its plans, the mapping tree and the estimate;
/// the schema model is not owned and is forgotten when destroyed. Main thread.
///
/// Busy is true while an examination or a conversion runs; every page change is refused then.
class TStrictWizardViewModel : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TDLSQLiteMetadata *Metadata READ Metadata WRITE SetMetadata)
    Q_PROPERTY(QStringList Tables READ Tables WRITE SetTables)
    Q_PROPERTY(bool Converted READ Converted)
    Q_PROPERTY(bool Busy READ Busy)
    Q_PROPERTY(bool NextEnabled READ NextEnabled)
    Q_PROPERTY(bool BackEnabled READ BackEnabled)
    Q_PROPERTY(bool CancelEnabled READ CancelEnabled)
    Q_PROPERTY(int ProgressPosition READ ProgressPosition)
    Q_PROPERTY(int ProgressMaximum READ ProgressMaximum)
    Q_PROPERTY(QString TimeText READ TimeText)
public:
    /// The pages in the order the wizard shows them.
    enum class TPage { Welcome, Scope, Examination, Mapping, Ready, Converting, Finish };
    Q_ENUM(TPage)

    /// The wizard's logs.
    enum class TLog { Examination, Converting, Finish };
    Q_ENUM(TLog)

    /// One row of the scope tree.
    struct TScopeRow
    {
        QString Table;
        /// Why the table is not examined; empty for one that is.
        QString Status;
    };

    /// The answer to a page change: refused or not, and the information text to show.
    struct TPageChange
    {
        bool Allowed = true;
        QString Message;
    };

    /// Milliseconds of a monotonic clock; the estimate's stopwatch.
    using TClock = std::function<qint64()>;

    Q_INVOKABLE explicit TStrictWizardViewModel(QObject *parent = nullptr);
    ~TStrictWizardViewModel() override;

    TDLSQLiteMetadata *Metadata() const;
    void SetMetadata(TDLSQLiteMetadata *value);
    const QStringList &Tables() const { return FTables; }
    /// Copies the list; the scope rows follow from it (FillScope).
    void SetTables(const QStringList &value);
    /// At least one table was converted.
    bool Converted() const { return FConverted; }
    bool Busy() const { return FBusy; }
    bool NextEnabled() const { return FNextEnabled; }
    bool BackEnabled() const { return FBackEnabled; }
    bool CancelEnabled() const { return FCancelEnabled; }
    int ProgressPosition() const { return FProgressPosition; }
    int ProgressMaximum() const { return FProgressMaximum; }
    /// The examination page's time label.
    const QString &TimeText() const { return FTimeText; }

    /// Refilled by FillScope, which announces "ScopeRows".
    const std::vector<TScopeRow> &ScopeRows() const { return FScopeRows; }
    /// The plans of the last examination, in scope order; tables that could not be examined have
    /// none.
    const std::vector<std::unique_ptr<TStrictTablePlan>> &Plans() const { return FPlans; }
    TStrictMappingModel *MappingModel() const { return FMappingModel; }
    /// The scripts of the summary: "-- table", the statements and an empty line per table.
    const QStringList &Script() const { return FScript; }
    /// The ready page's memo; rebuilt by BuildSummary, which announces "Summary".
    const QStringList &Summary() const { return FSummary; }
    const QStringList &Log(TLog log) const;
    /// The estimate's stopwatch; the default is a monotonic clock.
    void SetClock(TClock clock) { FClock = std::move(clock); }

    /// One scope row per table, in list order, with the shadow-table status where it applies.
    void FillScope();
    /// Whether the wizard may go from one page to the other.
    TPageChange PageChanging(TPage from, TPage to) const;
    /// Runs the step of the page reached: the examination (and the mapping tree), the summary, or
    /// the conversion.
    void PageChanged(TPage page);
    /// Empty when the form may close; else the information text, and the form stays.
    QString CancelRequested() const;

    void Examine();
    void FillMapping();
    void BuildSummary();
    void Convert();

Q_SIGNALS:
    /// A line was appended to the log; the form shows it at once.
    void LogLineAdded(Tallowin::TStrictWizardViewModel::TLog log, const QString &line);
    /// The lines of a log were replaced (emptied, or filled in one go).
    void LogReset(Tallowin::TStrictWizardViewModel::TLog log);

private:
    void AddLine(TLog log, const QString &line);
    void ClearLog(TLog log);
    void ProgressStep(int done, int total);
    void SetBusy(bool value);
    void SetButtons(bool next, bool back, bool cancel);
    void SetProgress(int position, int maximum);
    void SetTimeText(const QString &value);
    void SetConverted(bool value);
    bool ReferencedInsideTransaction(const QString &qualifiedName) const;
    QStringList &LogLines(TLog log);

    QPointer<TDLSQLiteMetadata> FMetadata;
    QStringList FTables;
    std::vector<TScopeRow> FScopeRows;
    // Owned; FPlanNames holds each plan's table as the scope names it.
    std::vector<std::unique_ptr<TStrictTablePlan>> FPlans;
    QStringList FPlanNames;
    // Owned through the QObject parent.
    TStrictMappingModel *FMappingModel = nullptr;
    QStringList FScript;
    QStringList FSummary;
    QStringList FExaminationLog;
    QStringList FConvertingLog;
    QStringList FFinishLog;
    bool FConverted = false;
    bool FBusy = false;
    bool FNextEnabled = true;
    bool FBackEnabled = true;
    bool FCancelEnabled = true;
    int FProgressPosition = 0;
    int FProgressMaximum = 1;
    QString FTimeText;
    TClock FClock;
    std::unique_ptr<TProgressEstimate> FEstimate;
};

} // namespace Tallowin
