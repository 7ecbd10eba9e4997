// The dataset over one SQL statement on one connection: analyses whether and why its result
// can be edited, pages through the rows a window at a time, counts them in the background and
// writes edits back row by row.
#pragma once

#include "datasets/IResultSink.h"
#include "datasets/SQLEditability.h"
#include "datasets/TDLDataSet.h"
#include "datasets/TDataSetLoadState.h"
#include "datasets/TDataSetRowCount.h"
#include "datasets/TInsertedRowImage.h"
#include "datasets/TLikeStatement.h"
#include "datasets/TRecordCountMailbox.h"
#include "datasets/TSQLiteResultLoader.h"
#include "sqlite/IDLCursorHolder.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Tallowin {

class TCursorPager;
class TDataSource;
class TDLSQLDataSet;
class TDLSQLiteDatabase;
class TDLSQLiteSchemaQueries;
class TParams;
class TSQLiteSQLHandle;

/// The statement with every ";" at its end removed (trimmed once first).
QString RemoveTrailingSemicolons(const QString &sql);

/// Whether an ORDER BY clause orders by exactly keyColumn (one term, ascending or descending).
bool OrderClauseOrdersByKey(const QString &orderClause, const QString &keyColumn, bool &descending);

/// How the dataset reaches its rows.
enum class TDLScrollStrategy { ssUnknown, ssSequential, ssKeyset };

/// Progress of a load or count: rows read (-1 while the engine works without rows); setting
/// cancel stops it.
using TDataSetLoadProgressEvent = std::function<void(TDLSQLDataSet *sender, qint64 rowsRead, bool &cancel)>;

/// The dataset over the statement SQLStr on the connection Database. A QObject owned by its
/// creator, used on the connection's thread (the main thread). It registers as cursor holder
/// with its connection while attached; only the background row count runs elsewhere, as a task
/// of the pool on a connection of its own. Its parts: the editability decision
/// (SQLEditability.h), the stored-value texts (StoredValueTexts.h), the counting
/// (TDataSetRowCount), the load state (TDataSetLoadState) and the engine's LIKE (TLikeStatement);
/// its paging and its writes are in TDLSQLDataSet_Paging.cpp and TDLSQLDataSet_Writes.cpp.
///
/// Invariants:
///  1. FEofReached is true exactly when the number of rows is known; LastRecNo is then that
///     number, otherwise the highest row number seen so far.
///  2. A pager exists only between the first load and the close; a pager marked doomed is freed
///     as soon as no load runs.
///  3. FCannotModifyReason is empty exactly when the result can be written back, and then
///     FInternalTableName and the key field names are set.
///  4. At most one background count runs, and only while the dataset is open with the count
///     unknown; its result is dropped unless it counts the statement read now.
///
/// States and their transitions (the function that makes each):
///   detached  -> closed      SetDatabase (a connection assigned)
///   closed    -> open        Open: InternalOpen -> OpenStatement (analysis, editability, the
///                            first window by LoadRecords)
///   open      -> reading     LoadRecords (a window; also SetRecNo's jump); back when it ends
///   reading   -> closed      LoadRecords when the window fails (Uninitialize, Close)
///   reading   -> open        OnLoadProgress cancels: the pager stops, loads are refused for
///                            TDataSetLoadState::CancelLockOutMs
///   open      -> editing     Edit / Insert; back by Post (InternalPost writes the row and reads
///                            it back) or Cancel
///   open      -> open        Delete (InternalDelete), Refresh (InternalRefresh keeps the
///                            count unless rows moved), SetOrderClause (a new pager)
///   open      -> closed      Close (InternalClose stops the count and frees the pager, or
///                            dooms it while a window is read); SetSQLStr with a new statement
///   any       -> detached    SetDatabase(nullptr) or the connection's destruction
/// The count, within open:
///   unknown   -> counting    StartBackgroundCount (after a window that did not meet the end)
///   unknown   -> known       a window meets the end; CountRecordsNow (RecordCounting, memory
///                            databases, parameters); EnsureRandomAccess
///   counting  -> known       CountArrived (a count below the rows seen is dropped)
///   counting  -> unknown     StopBackgroundCount (close, new order), a failed count counts at once
class TDLSQLDataSet : public TDLDataSet, public IDLCursorHolder, public IResultSink, public IRecordCountReceiver
{
    Q_OBJECT
    Q_PROPERTY(QString OrderClause READ OrderClause WRITE SetOrderClause)
    Q_PROPERTY(bool SmartBuffering READ SmartBuffering WRITE SetSmartBuffering)
    Q_PROPERTY(bool RefreshAfterPost READ RefreshAfterPost WRITE SetRefreshAfterPost)
    Q_PROPERTY(bool AllowPreprocess READ AllowPreprocess WRITE SetAllowPreprocess)
    Q_PROPERTY(bool RecordCounting READ RecordCounting WRITE SetRecordCounting)
    Q_PROPERTY(bool BackgroundRecordCounting READ BackgroundRecordCounting WRITE SetBackgroundRecordCounting)
    Q_PROPERTY(bool InsertNulls READ InsertNulls WRITE SetInsertNulls)
    Q_PROPERTY(bool KeepOrderClause READ KeepOrderClause WRITE SetKeepOrderClause)
    Q_PROPERTY(bool KeysetPaging READ KeysetPaging WRITE SetKeysetPaging)

public:
    explicit TDLSQLDataSet(QObject *parent = nullptr);
    ~TDLSQLDataSet() override;

    // --- properties ---
    TDLSQLiteDatabase *Database() const;
    void SetDatabase(TDLSQLiteDatabase *value);
    const QString &SQLStr() const { return FSQLStr; }
    virtual void SetSQLStr(const QString &value);
    const QString &OrderClause() const { return FOrderClause; }
    void SetOrderClause(const QString &value);
    bool SmartBuffering() const { return FSmartBuffering; }
    void SetSmartBuffering(bool value);
    bool RefreshAfterPost() const { return FRefreshAfterPost; }
    void SetRefreshAfterPost(bool value) { FRefreshAfterPost = value; }
    bool AllowPreprocess() const { return FAllowPreprocess; }
    void SetAllowPreprocess(bool value) { FAllowPreprocess = value; }
    bool RecordCounting() const { return FRecordCounting; }
    void SetRecordCounting(bool value) { FRecordCounting = value; }
    bool BackgroundRecordCounting() const { return FBackgroundRecordCounting; }
    void SetBackgroundRecordCounting(bool value) { FBackgroundRecordCounting = value; }
    bool InsertNulls() const { return FInsertNulls; }
    void SetInsertNulls(bool value) { FInsertNulls = value; }
    bool KeepOrderClause() const { return FKeepOrderClause; }
    void SetKeepOrderClause(bool value) { FKeepOrderClause = value; }
    bool KeysetPaging() const { return FKeysetPaging; }
    void SetKeysetPaging(bool value);
    bool Aborted() const { return FAborted; }
    TCursorPager *Pager() const { return FPager.get(); }
    const QString &CannotModifyReason() const { return FCannotModifyReason; }
    bool LoadCancelled() const { return FLoad.Cancelled(); }
    bool Reading() const { return FLoad.Reading(); }
    /// The statement actually read (after rewriting).
    const QString &CurrentSQL() const { return FCurrentSQL; }
    /// The one table the result can be written to ("schema.table", quoted where needed).
    const QString &InternalTableName() const { return FInternalTableName; }

    // --- operations ---
    /// "Database not assigned." without connection; connects it when it is closed.
    void CheckDatabase();
    /// Runs every statement of SQLStr in order; the first engine error ends the run.
    void ExecuteScript();
    /// Loads the window of rows offset .. offset + limit - 1 into the record store.
    void LoadRecords(qint64 offset, qint64 limit);
    TDLScrollStrategy ScrollStrategy() const;
    QString ScrollStrategyDescription() const;
    bool CanSeekToRow() const;
    bool EnsureRandomAccess();
    /// Rows may have changed behind the dataset's back: the next refresh forgets the pager's facts.
    void RowsMayHaveMoved() { FRowsMayHaveMoved = true; }
    /// Starts the background count of sql (or counts at once for an in-memory database).
    void StartBackgroundCount(const QString &sql);
    void StopBackgroundCount();
    /// Re-reads the current row from its table into the record; false (never an error) when the
    /// dataset is not browsing a row of a table it can write to, or the row is gone.
    bool RefreshCurrentRow();

    // --- stored values ---
    /// The active record's value in its own storage class (qint64, double, QString, QByteArray,
    /// or an invalid variant for NULL); the field's own value without a SQLite record.
    QVariant GetActualValue(TField *field) const;
    /// The same for the record as stored, before the pending edit.
    QVariant GetActualOldValue(TField *field) const;
    /// The stored value as a user reads it: numeric dates as ISO text by the configured numeric
    /// kind, floats by their display format (an integer in a float column exactly), currency in
    /// currency format, GUID blobs in braces. Never raises.
    QString GetActualDisplayValue(TField *field) const;
    /// The stored value as text; false for no field, no SQLite record or a blob.
    bool TryGetFieldAsStoredText(TField *field, QString &text) const;
    /// Stores the text with the text storage class (so "12x" stays text in an INTEGER column).
    void SetFieldAsStoredText(TField *field, const QString &value);
    /// The declared type of the field's column; empty for an expression.
    QString GetDeclaredType(TField *field) const;
    /// The field definitions with what SQLite declares of each column, in field order.
    const TSQLiteFieldDefs &SQLiteFieldDefs() const { return FSQLiteFieldDefs; }
    /// The storage class contradicts the declared type.
    bool IsSuspiciousValue(TField *field) const;
    bool RenderFromStorageClass(TField *field);
    bool SuspiciousValueAsText(TField *field, QString &text) override;
    bool SuspiciousValueAsSQL(TField *field, QString &literal) override;
    bool SuspiciousValueAsVariant(TField *field, QVariant &value) override;
    bool SuspiciousValueAsBytes(TField *field, QByteArray &bytes) override;
    bool HasWholeValue(TField *field);
    /// A GUID stored as text gives that text (quoted when asked), one stored as a blob its
    /// x'...' literal; other values the inherited text.
    QString GetGUIDFieldAsString(TField *field, bool quote) override;

    // --- dataset overrides ---
    void SetRecNo(int value) override;
    bool PrepareForRecNo(int recNo) override;
    bool ValidRecordCount() const override { return FEofReached; }
    void CalcRecordCount() override;
    int GetUnfilteredCount() const override;
    bool Sortable() const override;
    void BeginBulkCopy() override;
    void EndBulkCopy() override;
    void SetFiltered(bool value) override;
    void CustomLike(const QVariant &value, const QVariant &pattern, bool &result) override;
    bool LocatePostedRecord() override;
    bool RequestFullData(TField *field) override;
    bool RequestFullData(TField *field, const TFullDataProgress &progress) override;
    /// The inherited answer where the connection's type mappings support the type; otherwise
    /// ftString for the wide texts and ftUnknown for the rest.
    TFieldType DataTypeToSupportedDataType(TFieldType dataType) const override;

    // --- IDLCursorHolder ---
    void ReleaseCursor() override;
    bool IsLoading() const override;
    sqlite3_stmt *CursorStatement() const override;

    // --- IResultSink ---
    TDLDataSet *ResultDataSet() override { return this; }
    void SetEofReached() override { FEofReached = true; }
    void SetAborted() override { FAborted = true; }
    qint64 LastRecNo() const override { return FLastRecNo; }
    void SetLastRecNo(qint64 value) override { FLastRecNo = value; }
    bool CanDeferLargeValue() const override;
    const TFieldInfoRecs &FieldInfoRecs() const override { return FFieldInfoRecs; }
    const TTableInfoRecs &TableInfoRecs() const override { return FTableInfoRecs; }
    QString KeyWhereClause(TParams &params) override;
    void FieldValueLoaded(TField *field) override;
    bool TableColumns(TFieldRecordArray &columns) override;

    // --- IRecordCountReceiver ---
    void CountArrived(const QString &sql, int count) override;

    // --- events ---
    TDataSetNotifyEvent OnRecordCountChanged;
    TDataSetLoadProgressEvent OnLoadProgress;
    TDataSetNotifyEvent OnLoadBegin;
    TDataSetNotifyEvent OnLoadEnd;

protected:
    /// Called for every prepared statement of a script before it runs; nothing here.
    virtual void BindStatementParams(TSQLiteSQLHandle *handle);
    /// The parameters the pager binds to its statements; null here.
    virtual const TParams *GetPagerParams();

    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalRefresh() override;
    void InternalLast() override;
    void InternalPost() override;
    void InternalDelete() override;
    std::unique_ptr<TDLDataSetData> CreateDataSetData() override;
    TRecDataFactory GetRecDataClass() const override;
    void AddMissingFields() override;
    void CreateFields() override;

    /// The master data source the dataset follows (null here).
    virtual TDataSource *GetDataSource() const { return nullptr; }
    /// Whether following source's master chain leads back to this dataset.
    bool IsLinkedTo(const TDataSource *source) const;
    /// Stores the statement text without closing (for a table building its own SELECT).
    void StoreSQLStr(const QString &value) { FSQLStr = value; }

    /// The value as an int; "Range check error" beyond the range of int.
    static int CheckedInt(qint64 value);
    /// The schema questions and row writes of the connection (null without connection).
    TDLSQLiteSchemaQueries *Schema() const;
    void SetCurrentSQL(const QString &value) { FCurrentSQL = value; }
    /// The SQLite field definition of that name (null when none).
    TSQLiteFieldDef *SQLiteFieldDef(const QString &name);
    /// Marks the definitions of that name (the kit's and the SQLite one) required, and hidden
    /// when asked.
    void MarkFieldDefRequired(const QString &name, bool hidden);
    /// A read-only, hidden field for a row-id column, reading origin.
    static std::unique_ptr<TField> NewRowIDField(const QString &name, const QString &origin);
    /// Whether the key is the table's row id, under a row-id name or as its INTEGER PRIMARY KEY.
    bool KeyIsRowID();
    /// The SQL condition of the current filter text (empty: the filter is evaluated in memory),
    /// worked out once per filter text.
    const QString &ServerFilterCondition() const;
    /// Works the condition out afresh; without field objects the columns of columnsSQL are read
    /// into the field definitions first, so that dates and GUIDs are known by their type.
    void UpdateServerFilterCondition(const QString &columnsSQL);
    /// The condition no longer holds (the statement changed).
    void ForgetServerFilterCondition() { FFilterConditionKnown = false; }

private:
    void OpenStatement(const QString &statement);
    QString AddRowIDAliases(const QString &sql);
    void ApplyEditability(const TEditability &decision);
    TCursorPager *CreatePager();
    TCursorPager *NewPager(const QString &sql);
    void DropPager();
    void DiscardPagerForRebuild();
    void FreeDoomedPager();
    void LoadWindow(TCursorPager &pager, qint64 offset, qint64 limit);
    /// The connection's progress event (a TProgressEvent) while the dataset reads or counts:
    /// previous first, then OnLoadProgress with -1 (whileNoRows: only until the window's first row).
    using TConnectionProgress = std::function<void(TDLSQLiteDatabase *sender, bool &continueRunning)>;
    TConnectionProgress LoadProgressEvent(TConnectionProgress previous, bool whileNoRows);
    void CountRecordsNow(const QString &sql);
    void NoteChangesSeen();
    void CheckExternalChanges();
    bool KeysetReady() const;
    bool CurrentRowKey(qint64 &key) const;
    bool KeyColumnChanged() const;
    void NoteWrittenRow(int delta);
    bool ReadBackPostedRow();
    /// Inserts the active record; with RefreshAfterPost the record then holds the row as the
    /// engine stored it. True when it does.
    bool InsertPostedRow();
    void RememberPostedKeyValues();
    void DetachFromDatabase();
    class TDLSQLiteRecData *ActiveSQLiteRecord() const;
    /// The active record when the field's value is shown by its storage class and is whole.
    class TDLSQLiteRecData *StorageClassRecord(TField *field);

    QPointer<TDLSQLiteDatabase> FDatabase;
    QMetaObject::Connection FDatabaseGone;
    std::unique_ptr<TSQLiteResultLoader> FLoader; // owned
    TSQLiteSQLHandle *FSQLHandle = nullptr;       // the handle of the statement being opened or run
    QString FSQLStr;
    bool FAborted = false;
    QString FOrderClause;
    bool FSmartBuffering = true;
    bool FRefreshAfterPost = true;
    bool FAllowPreprocess = true;
    bool FRecordCounting = false;
    bool FBackgroundRecordCounting = true;
    TDataSetRowCount FCounting;
    bool FInsertNulls = false;
    bool FKeepOrderClause = false;
    TLikeStatement FLike;
    bool FKeysetPaging = false;
    QString FCannotModifyReason;
    bool FInRandomAccess = false;
    /// The settings a bulk copy changed, while it runs.
    struct TBulkCopySaved
    {
        bool KeysetPaging = false;
        bool RefreshAfterPost = false;
    };
    std::optional<TBulkCopySaved> FBulkCopy;
    std::unique_ptr<TCursorPager> FPager; // owned
    TDataSetLoadState FLoad;
    /// What a refresh in place keeps of the count, while it runs.
    struct TRefreshInPlace
    {
        qint64 LastRecNo = 0;
        bool Eof = false;
    };
    std::optional<TRefreshInPlace> FRefresh;
    bool FRowsMayHaveMoved = false;
    std::optional<qint64> FWrittenRowKey; // the key of the row the last insert wrote, when known
    // The last KeyIsRowID answer and what it was asked for: table, key names, the connection's
    // schema version; with whether the table has a row id and its column that stands for the
    // row id, if any.
    struct TKeyIsRowIDAnswer
    {
        QString Table;
        QString Keys;
        QString SchemaVersion;
        const void *Database = nullptr;
        bool Value = false;
        bool HasRowID = false;
        QString RowIDAlias;
    };
    std::optional<TKeyIsRowIDAnswer> FKeyIsRowID;
    // Inserts whose stored row is known from what they bound, where the table keeps it so.
    TInsertedRowImage FInsertedRow;
    // The fields of names as FindField (one name) or GetFieldList found them, kept while the
    // names and TField::FieldNamesEpoch() stay the same.
    struct TFieldsOfNames
    {
        bool Known = false;
        QString Names;
        quint64 Epoch = 0;
        std::vector<TField *> Fields; // not owned
    };
    mutable TFieldsOfNames FKeyColumnField; // the keyset's key column
    qint64 FChangesSeen = 0;
    qint64 FRowsThisWindow = 0;
    QString FInternalTableName;
    QString FCurrentSQL;
    bool FEofReached = false;
    TTableInfoRecs FTableInfoRecs;
    // Whether a key field may hold a large value (then nothing is deferred: the key read back
    // would compare a preview), for the key names it was worked out for.
    mutable QString FDeferKeyNames;
    mutable bool FKeyHoldsLargeValues = false;
    TSQLiteFieldDefs FSQLiteFieldDefs; // the field definitions with their declared types
    // The declared type of each field by its position in the field list, worked out on first
    // use; kept while the field names and lists (FieldNamesEpoch) and FSQLiteFieldDefs stay the same.
    struct TDeclaredTypeEntry
    {
        const TField *Field = nullptr;
        QString Type;
    };
    mutable std::vector<TDeclaredTypeEntry> FDeclaredTypes;
    mutable quint64 FDeclaredTypesEpoch = 0;
    void SetSQLiteFieldDefs(TSQLiteFieldDefs definitions);
    const QString *CachedDeclaredType(const TField *field) const;
    bool HasDeclaredType(const TField *field) const;
    QString FindDeclaredType(const QString &fieldName) const;
    TFieldInfoRecs FFieldInfoRecs;
    qint64 FLastRecordLoaded = -1;
    qint64 FLastRecNo = 0;
    bool FDestroying = false;
    // The filter text FFilterCondition belongs to.
    mutable QString FFilterConditionText;
    mutable QString FFilterCondition;
    mutable bool FFilterConditionKnown = false;
};

} // namespace Tallowin
