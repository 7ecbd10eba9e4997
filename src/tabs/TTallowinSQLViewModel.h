// The SQL tab's view model: the script text and its file, running the whole text, the selection,
// the caret's line or the statement under the caret on the current database, the small dot
// syntax for parameter values, the result of the last row-returning statement kept current while
// the database changes, and the three status texts of a run.
#pragma once

#include "datasets/TDLQuery.h"
#include "foundation/ECustomException.h"
#include "foundation/TEncoding.h"
#include "foundation/TEvent.h"
#include "foundation/THiresTimer.h"
#include "schema/TDLSQLiteMetadata.h"
#include "ui/TActionBinding.h"
#include "ui/TViewModel.h"
#include "values/TSQLiteStorageSettings.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Tallowin {

class IAsync;
class TParam;
class TParams;

/// A malformed line of the dot syntax; ends a run with a message like an engine error.
class ESQLUserError : public ECustomException
{
public:
    using ECustomException::ECustomException;
};

/// Asks the view for the statement under the caret (Sender, var SQL).
class TGetSQLEvent : public TEvent<TGetSQLEvent, void, QString &>
{
public:
    using TEvent::TEvent;
};

/// Tells the view where in the executed text an error lies (Sender, ExecutedSQL, APosition,
/// ALength); the position counts characters from 1.
class TSQLErrorPositionEvent : public TEvent<TSQLErrorPositionEvent, void, const QString &, int, int>
{
public:
    using TEvent::TEvent;
};

/// Adapter of TGetSQLEvent: every target sees the text the one before left.
class TGetSQLEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender, QString &sql);

protected:
    QVariant HandlerValue() override;
};

/// Adapter of TSQLErrorPositionEvent.
class TSQLErrorPositionEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender, const QString &executedSQL, int position, int length);

protected:
    QVariant HandlerValue() override;
};

/// Registers the two adapters above with ActionBinder(). Start-up, from main (later calls change
/// nothing).
void RegisterSQLTabEventHandlers();

/// The entries of a script in text order: the statements (SplitSQLScript) of the stretches between
/// dot lines (a line whose trimmed text begins with "."), and each dot line as one entry.
QStringList SplitScript(const QString &text);
/// Whether the entry is SQL: the first letter, "_", "*", "-", "/" or "." decides ("." is the dot
/// syntax); an entry with none of them is SQL.
bool IsSQLEntry(const QString &entry);
/// Reads a typed parameter value into param: NULL; 'text' (inner doubled quotes stay); x'hex'
/// bytes; a text with a leading zero; a 64-bit integer; a real written with "." or in the user's
/// notation; else the text as typed.
void SetParamFromText(const QString &text, TParam &param);
/// The 1-based position in executed where entries[index] begins, searching each entry after the
/// previous one's match; 0 when three entries in a row are not found.
int FindStatementStart(const QString &executed, const QStringList &entries, int index);
/// "Query executed in " or "Query aborted after " with "%d ms".
QString ElapsedStatusText(bool aborted, qint64 milliseconds);
/// "%d row affected, %d total" for exactly one change, else "%d rows affected, %d total".
QString RowsAffectedText(qint64 changes, qint64 total);

/// The view model of one SQL tab. Owns its result dataset and its encoding; runs everything on
/// the main thread (a run stays responsive only through the connection's progress handler, which
/// the view installs). Owned by the main view model's tab list.
///
/// Invariants:
///  1. Saved is false after every change of the text until the next save or open.
///  2. The baseline (FLastSchemaVersion, FLastDataVersion, FLastChanges) is what the database said
///     when the shown rows were last read or the tab took its database.
///  3. FRefreshPending is true from a reload request until the reload has run.
class TTallowinSQLViewModel : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(QString SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(QString SelectedSQL READ SelectedSQL WRITE SetSelectedSQL)
    Q_PROPERTY(QString CurrentSQLLine READ CurrentSQLLine WRITE SetCurrentSQLLine)
    Q_PROPERTY(Tallowin::TDLSQLiteMetadata *Metadata READ Metadata WRITE SetMetadata)
    Q_PROPERTY(Tallowin::TDLQuery *DataSet READ DataSet)
    Q_PROPERTY(bool ShowImages READ ShowImages WRITE SetShowImages)
    Q_PROPERTY(Tallowin::StorageTypes::TNumTimeType NumTimeType READ NumTimeType WRITE SetNumTimeType)
    Q_PROPERTY(QString BooleanValues READ BooleanValues WRITE SetBooleanValues)
    Q_PROPERTY(int MaxBlobSize READ MaxBlobSize WRITE SetMaxBlobSize)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FileNameCaption READ FileNameCaption WRITE SetFileNameCaption)
    Q_PROPERTY(QString FileNameHint READ FileNameHint WRITE SetFileNameHint)
    Q_PROPERTY(bool Saved READ Saved WRITE SetSaved)
    Q_PROPERTY(QString QueryStatus READ QueryStatus WRITE SetQueryStatus)
    Q_PROPERTY(QString RecordNumberStatus READ RecordNumberStatus WRITE SetRecordNumberStatus)
    Q_PROPERTY(QString RowsAffectedStatus READ RowsAffectedStatus WRITE SetRowsAffectedStatus)
    Q_PROPERTY(bool ShowRecordNumbers READ ShowRecordNumbers WRITE SetShowRecordNumbers)
    Q_PROPERTY(bool ShowRecordCount READ ShowRecordCount WRITE SetShowRecordCount)
    Q_PROPERTY(
        Tallowin::TGetSQLEvent OnGetCurrentSQLStatement READ OnGetCurrentSQLStatement WRITE SetOnGetCurrentSQLStatement)
    Q_PROPERTY(Tallowin::TNotifyEvent OnQueryStarted READ OnQueryStarted WRITE SetOnQueryStarted)
    Q_PROPERTY(Tallowin::TNotifyEvent OnQueryStopped READ OnQueryStopped WRITE SetOnQueryStopped)
    Q_PROPERTY(Tallowin::TNotifyEvent OnShowSQLResults READ OnShowSQLResults WRITE SetOnShowSQLResults)
    Q_PROPERTY(Tallowin::TNotifyEvent OnExplainQueryPlan READ OnExplainQueryPlan WRITE SetOnExplainQueryPlan)
    Q_PROPERTY(Tallowin::TSQLErrorPositionEvent OnSQLErrorPosition READ OnSQLErrorPosition WRITE SetOnSQLErrorPosition)
    Q_PROPERTY(Tallowin::TSQLEvent OnAfterExecuteSQL READ OnAfterExecuteSQL WRITE SetOnAfterExecuteSQL)

public:
    /// Asks for a text (the parameter prompt): caption, prompt, value in and out, the default.
    /// True on OK.
    using TPrompt =
        std::function<bool(const QString &caption, const QString &prompt, QString &value, const QString &defaultValue)>;
    /// What the view model asks of the window framework: whether the main window (or the form
    /// named "Settings_Editor") is the active form, and whether a grid cell editor has the focus.
    /// The tab's views install the real ones; without them the main window counts as active.
    struct TEnvironment
    {
        std::function<bool()> MainFormActive;
        std::function<bool()> RefreshFormActive;
        std::function<bool()> CellEditorActive;
    };

    Q_INVOKABLE explicit TTallowinSQLViewModel(QObject *parent = nullptr);
    ~TTallowinSQLViewModel() override;

    void SetSelected(bool value) override;

    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &value);
    const QString &SelectedSQL() const { return FSelectedSQL; }
    void SetSelectedSQL(const QString &value);
    const QString &CurrentSQLLine() const { return FCurrentSQLLine; }
    void SetCurrentSQLLine(const QString &value);
    TDLSQLiteMetadata *Metadata() const { return FMetadata.data(); }
    void SetMetadata(TDLSQLiteMetadata *value);
    TDLQuery *DataSet() const { return FDataSet.get(); }
    bool ShowImages() const { return FShowImages; }
    void SetShowImages(bool value);
    StorageTypes::TNumTimeType NumTimeType() const { return FNumTimeType; }
    void SetNumTimeType(StorageTypes::TNumTimeType value);
    const QString &BooleanValues() const { return FBooleanValues; }
    void SetBooleanValues(const QString &value);
    int MaxBlobSize() const { return FMaxBlobSize; }
    void SetMaxBlobSize(int value);
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value);
    const QString &FileNameCaption() const { return FFileNameCaption; }
    void SetFileNameCaption(const QString &value);
    const QString &FileNameHint() const { return FFileNameHint; }
    void SetFileNameHint(const QString &value);
    bool Saved() const { return FSaved; }
    void SetSaved(bool value);
    const QString &QueryStatus() const { return FQueryStatus; }
    void SetQueryStatus(const QString &value);
    const QString &RecordNumberStatus() const { return FRecordNumberStatus; }
    void SetRecordNumberStatus(const QString &value);
    const QString &RowsAffectedStatus() const { return FRowsAffectedStatus; }
    void SetRowsAffectedStatus(const QString &value);
    bool ShowRecordNumbers() const { return FShowRecordNumbers; }
    void SetShowRecordNumbers(bool value);
    bool ShowRecordCount() const { return FDataSet->RecordCounting(); }
    void SetShowRecordCount(bool value) { FDataSet->SetRecordCounting(value); }
    const std::optional<TEncoding> &Encoding() const { return FEncoding; }
    void SetEncoding(const std::optional<TEncoding> &value) { FEncoding = value; }

    const TGetSQLEvent &OnGetCurrentSQLStatement() const { return FOnGetCurrentSQLStatement; }
    void SetOnGetCurrentSQLStatement(const TGetSQLEvent &value) { FOnGetCurrentSQLStatement = value; }
    const TNotifyEvent &OnQueryStarted() const { return FOnQueryStarted; }
    void SetOnQueryStarted(const TNotifyEvent &value) { FOnQueryStarted = value; }
    const TNotifyEvent &OnQueryStopped() const { return FOnQueryStopped; }
    void SetOnQueryStopped(const TNotifyEvent &value) { FOnQueryStopped = value; }
    const TNotifyEvent &OnShowSQLResults() const { return FOnShowSQLResults; }
    void SetOnShowSQLResults(const TNotifyEvent &value) { FOnShowSQLResults = value; }
    const TNotifyEvent &OnExplainQueryPlan() const { return FOnExplainQueryPlan; }
    void SetOnExplainQueryPlan(const TNotifyEvent &value) { FOnExplainQueryPlan = value; }
    const TSQLErrorPositionEvent &OnSQLErrorPosition() const { return FOnSQLErrorPosition; }
    void SetOnSQLErrorPosition(const TSQLErrorPositionEvent &value) { FOnSQLErrorPosition = value; }
    /// Raised after every run with the executed text (the main view model's AfterExecuteSQL).
    const TSQLEvent &OnAfterExecuteSQL() const { return FOnAfterExecuteSQL; }
    void SetOnAfterExecuteSQL(const TSQLEvent &value) { FOnAfterExecuteSQL = value; }

    Q_INVOKABLE void ExecuteSQL();
    Q_INVOKABLE void ExecuteSQLCurrentLine();
    Q_INVOKABLE void ExecuteSQLCurrentStatement();
    /// Runs text on the current database: OnQueryStarted, the entries in order, the status texts,
    /// OnQueryStopped. Engine and dot-syntax errors are shown in a message box; any other error is
    /// raised after the status texts are set.
    void ExecuteText(const QString &text);
    /// Empty, or what OnGetCurrentSQLStatement answers.
    Q_INVOKABLE QString GetCurrentSQLStatement();
    Q_INVOKABLE void ExplainQueryPlan();
    Q_INVOKABLE void ShowSQLResults();
    /// SQL becomes the text reformatted; a parse error reaches the caller.
    Q_INVOKABLE void FormatSQL();
    /// Loads a script (the file dialog when the name is empty). A file of a settings folder (an
    /// auto-saved untitled tab) leaves the tab untitled and out of the recent list.
    Q_INVOKABLE void Open(const QString &fileName);
    Q_INVOKABLE bool Save();
    /// Writes the script in its encoding (the file dialog when the name is empty); returns Saved.
    Q_INVOKABLE bool SaveAs(const QString &fileName);
    /// True when saved; else asks "Save SQL script?" (Yes saves, No closes, Cancel keeps the tab).
    Q_INVOKABLE bool CanClose();
    Q_INVOKABLE void DropFile(QObject *sender, const QString &fileName);
    Q_INVOKABLE void TypeMappingsChanged(QObject *sender);
    /// No further statement of the running text starts.
    Q_INVOKABLE void QueryAborted(QObject *sender);
    /// A schema model changed: checks the shown result when automatic refresh is on.
    void MetadataChange(QObject *sender);
    /// Asks through the file dialog for a script to open or save; false on cancel.
    bool SelectSQLScriptFile(QString &fileName, bool save);

    /// A reload has been requested and has not run yet.
    bool RefreshPending() const { return FRefreshPending; }
    /// Reloads finished so far (for tests).
    int RefreshCount() const { return FRefreshCount; }
    /// Checks the database for changes once (the 100 ms poll calls it while the tab is selected).
    void CheckForChanges();

    /// The parameter prompt of every SQL tab; empty restores InputQuery.
    static void SetPrompt(TPrompt prompt);
    static void SetEnvironment(TEnvironment environment);

protected:
    void RequestRefresh();
    void DoRefresh();

private:
    void ExecuteExtendedCommand(const QString &entry, TParams &runParams);
    void ExecuteStatement(const QString &sql, TParams &runParams, bool &stop, bool openAsResult);
    void OpenQuery();
    void ReportErrorPosition(const QString &message, int offset, int length, const QString &executed, int index,
                             const QStringList &entries);
    void UpdateFileNameCaption();
    void ClearStatusTexts();
    bool OpenAndBrowsing() const;
    bool ResultIsSingleQuery();
    void TakeBaseline();
    void SetStringProperty(QString &field, const QString &value, const char *name);

    QString FSQL;
    QString FSelectedSQL;
    QString FCurrentSQLLine;
    QPointer<TDLSQLiteMetadata> FMetadata;
    std::unique_ptr<TDLQuery> FDataSet;
    bool FShowImages = false;
    StorageTypes::TNumTimeType FNumTimeType = StorageTypes::TNumTimeType::ntJulianDay;
    QString FBooleanValues;
    int FMaxBlobSize = 0;
    QString FFileName;
    QString FFileNameCaption;
    QString FFileNameHint;
    bool FSaved = true;
    QString FQueryStatus;
    QString FRecordNumberStatus;
    QString FRowsAffectedStatus;
    bool FShowRecordNumbers = false;
    std::optional<TEncoding> FEncoding;
    TGetSQLEvent FOnGetCurrentSQLStatement;
    TNotifyEvent FOnQueryStarted;
    TNotifyEvent FOnQueryStopped;
    TNotifyEvent FOnShowSQLResults;
    TNotifyEvent FOnExplainQueryPlan;
    TSQLErrorPositionEvent FOnSQLErrorPosition;
    TSQLEvent FOnAfterExecuteSQL;
    // The parameter cache: the last text typed for each name, for the life of the tab.
    QStringList FParamCache;
    THiresTimer FStopwatch;
    bool FQueryAborted = false;
    bool FRefreshPending = false;
    bool FRefreshing = false;
    QString FLastSchemaVersion;
    QString FLastDataVersion;
    qint64 FLastChanges = 0;
    int FRefreshCount = 0;
    std::shared_ptr<IAsync> FAsync;
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TGetSQLEvent)
Q_DECLARE_METATYPE(Tallowin::TSQLErrorPositionEvent)
