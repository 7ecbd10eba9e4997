// The dataset base every grid, exporter, script and view reads: the kit's record-buffer contract
// on top of the record store, with client filtering, locating and copying records.
#pragma once

#include "datasets/TDLDataSetData.h"
#include "datasets/TDLExpr.h"
#include "datasets/TDLFilterPlan.h"
#include "datasets/TDLRecData.h"
#include "platform/dataaccess/TDataSet.h"

#include <QVariantList>

#include <functional>
#include <memory>

namespace Tallowin {

/// Progress of reading one full value: bytes read so far and in all; clearing continueReading
/// stops the read. Called on the reading thread.
using TFullDataProgress = std::function<void(qint64 done, qint64 total, bool &continueReading)>;

class TDLDataSet;

/// Progress of CopyRecs: the count copied so far; setting cancel stops the copy.
using TCopyProgressEvent = std::function<void(TDLDataSet *, bool &cancel, qint64 count)>;

/// Base of the system's datasets. Each record buffer is a TDLRecData; the records live in a
/// TDLDataSetData store a descendant creates (CreateDataSetData); the cursor FCurRec is a plain
/// index into that store (-1 before the first record).
///
/// With a client filter (Filtered with a Filter text evaluated here, or OnFilterRecord), every
/// stored record's Index is its 1-based position among the passing records (-1 when it fails);
/// RecordCount and RecNo count passing records. A QObject owned by its creator; used on the
/// thread that created it, without locks.
class TDLDataSet : public TDataSet
{
    Q_OBJECT
    Q_PROPERTY(int MaxBlobSize READ MaxBlobSize WRITE SetMaxBlobSize)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString FilterDateFormat READ FilterDateFormat WRITE SetFilterDateFormat)
    Q_PROPERTY(QString KeyFieldNames READ KeyFieldNames WRITE SetKeyFieldNames)

public:
    explicit TDLDataSet(QObject *parent = nullptr);
    ~TDLDataSet() override;

    int MaxBlobSize() const { return FMaxBlobSize; }
    void SetMaxBlobSize(int value) { FMaxBlobSize = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    QString FilterDateFormat() const { return FExpr.DateFormat(); }
    void SetFilterDateFormat(const QString &value) { FExpr.SetDateFormat(value); }
    const QString &KeyFieldNames() const { return FKeyFieldNames; }
    void SetKeyFieldNames(const QString &value) { FKeyFieldNames = value; }
    const QString &OriginKeyFieldNames() const { return FOriginKeyFieldNames; }
    void SetOriginKeyFieldNames(const QString &value) { FOriginKeyFieldNames = value; }
    bool CacheBlobs() const { return FCacheBlobs; }
    void SetCacheBlobs(bool value) { FCacheBlobs = value; }
    bool ServerFilter() const { return GetServerFilter(); }
    bool Initialized() const { return FInitialized; }
    int FilteredCount() const;
    int FilteredRecNo() const;
    int UnfilteredCount() const { return GetUnfilteredCount(); }
    int UnfilteredRecNo() const { return GetUnfilteredRecNo(); }
    /// The store (null while closed).
    TDLDataSetData *DataSetData() const { return FRecs.get(); }
    TDLExpr &Expr() { return FExpr; }
    int CurRec() const { return FCurRec; }

    // Kit overrides.
    int RecordCount() const override { return FilteredCount(); }
    int RecNo() const override { return FilteredRecNo(); }
    void SetRecNo(int value) override;
    bool GetFieldData(TField *field, QVariant *buffer) const override;
    void SetFieldData(TField *field, const QVariant *buffer) override;
    TDirectRead ReadFieldInt64(const TField *field, qint64 &value) const override;
    TDirectRead ReadFieldDouble(const TField *field, double &value) const override;
    TDirectRead ReadFieldText(const TField *field, QString &value) const override;
    TDirectRead ReadFieldString(const TField *field, QString &value) const override;
    bool WriteFieldInt64(TField *field, qint64 value) override;
    bool WriteFieldDouble(TField *field, double value) override;
    bool WriteFieldText(TField *field, const QString &value) override;
    std::unique_ptr<TMemoryStream> CreateBlobStream(TField *field, TBlobStreamMode mode) override;
    bool BookmarkValid(const TBookmark &bookmark) const override;
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) const override;
    bool Locate(const QString &keyFields, const QVariant &keyValues, const TLocateOptions &options) override;
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) override;
    void SetFiltered(bool value) override;
    void SetFilterText(const QString &value) override;
    void SetFilterOptions(const TFilterOptions &value) override;
    void DataEvent(TDataEvent event, qintptr info) override;

    // Operations descendants refine.
    /// The filter's LIKE: the expression's built-in match here.
    virtual void CustomLike(const QVariant &value, const QVariant &pattern, bool &result);
    virtual void Initialize();
    virtual void Uninitialize() { FInitialized = false; }
    void EnsureInitialized();
    virtual int GetUnfilteredCount() const;
    virtual int GetUnfilteredRecNo() const;
    virtual bool PrepareForRecNo(int recNo);
    virtual bool GetServerFilter() const { return false; }
    virtual bool LocatePostedRecord();
    virtual void BeginBulkCopy() {}
    virtual void EndBulkCopy() {}
    virtual TFieldType DataTypeToSupportedDataType(TFieldType dataType) const;
    virtual bool Sortable() const { return false; }
    virtual bool ValidRecordCount() const { return true; }
    virtual bool RequestFullData(TField *field) { return HasFullData(field); }
    /// The same, reporting a long read's progress; a stop leaves the field without its full value.
    virtual bool RequestFullData(TField *field, const TFullDataProgress &progress)
    {
        Q_UNUSED(progress);
        return RequestFullData(field);
    }
    virtual bool HasFullData(TField *field) const;
    virtual void DiscardData(TField *field);
    void DiscardData(const TFieldTypes &fieldTypes);
    virtual QString GetGUIDFieldAsString(TField *field, bool quote);
    virtual bool SuspiciousValueAsText(TField *field, QString &text);
    virtual bool SuspiciousValueAsSQL(TField *field, QString &literal);
    virtual bool SuspiciousValueAsVariant(TField *field, QVariant &value);
    virtual bool SuspiciousValueAsBytes(TField *field, QByteArray &bytes);
    virtual void CalcRecordCount() {}
    /// Whether closing and opening fetches the records again. A dataset whose records exist only
    /// in memory answers false, and filter changes and refreshes then renumber and resync
    /// instead of reopening (a reopen would free its records).
    virtual bool ReopenRefetches() const { return true; }

    // Own operations.
    /// The fields of a ";"-separated list in order; an unknown name raises "Field '<name>' not found".
    std::vector<TField *> GetFieldList(const QString &fieldNames) const;
    /// The key fields in order: the items of KeyFieldNames, which may be quoted (the SQL datasets
    /// quote the names of table keys), each found as FieldByName finds it; an unknown name raises
    /// "Field '<name>' not found". The answer is kept while the names and the field list stay.
    const std::vector<TField *> &KeyFields() const;
    TBookmark GetBookmarkForRecNo(int recNo);
    /// Goes to the bookmark's record when it exists and passes the filter; no error otherwise.
    void TryGotoBookmark(const TBookmark &bookmark);
    bool FieldIsNull(TField *field) const;
    bool GetRawFieldData(TField *field, QByteArray &bytes) const;
    void SetRawFieldData(TField *field, const QByteArray &bytes, bool notNull);
    bool GetNativeFieldData(TField *field, QByteArray &bytes) const;
    void SetNativeFieldData(TField *field, const QByteArray &bytes, bool notNull);
    /// Closes, clears the fields and definitions, and defines one field per visible field given.
    void AssignFields(const std::vector<TField *> &fields);
    /// "Can not edit", "Can not insert" or "Not editing" unless fields may be written now.
    void CheckEditing() const;
    TDLRecData *GetActiveRecData() const;
    bool TryGetActiveRecData(TDLRecData *&record) const;
    std::unique_ptr<TDLRecData> CreateRecData();
    void InsertRecData(std::unique_ptr<TDLRecData> record, bool append);

    // Client filtering, locating, copying.
    bool IsClientFiltered() const;
    bool FilterRecord(TDLRecData *record);
    bool LocateWithin(const QString &keyFields, const QVariant &keyValues, int maxRows, const TLocateOptions &options);
    bool LocateRecord(const QString &keyFields, const QVariantList &keyValues, int maxRows,
                      const TLocateOptions &options);
    /// The same for fields already found.
    bool LocateRecord(const std::vector<TField *> &fields, const QVariantList &keyValues, int maxRows,
                      const TLocateOptions &options);
    void RestoreCursor(const QString &keyFields, const QVariantList &keyValues, bool useRecNo, int recNo);
    void CopyRecord(TDataSet &source);
    void CopyRecs(TDataSet &source, const TCopyProgressEvent &progress);

protected:
    virtual std::unique_ptr<TDLDataSetData> CreateDataSetData() { return nullptr; }
    virtual TRecDataFactory GetRecDataClass() const { return DefaultRecDataClass(); }
    virtual void AddMissingFields() {}

    std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override;
    TGetResult GetRecord(TRecordBuffer *buffer, TGetMode mode, bool doCheck) override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return FRecs != nullptr; }
    void InternalFirst() override { FCurRec = -1; }
    void InternalLast() override;
    void InternalInitRecord(TRecordBuffer *buffer) override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalEdit() override;
    void InternalAddRecord(TRecordBuffer *buffer, bool append) override;
    void InternalGotoBookmark(const TBookmark &bookmark) override;
    void InternalSetToRecord(TRecordBuffer *buffer) override;
    void InternalInitFieldDefs() override;
    void InternalRefresh() override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer *buffer) const override;
    void SetBookmarkFlag(TRecordBuffer *buffer, TBookmarkFlag flag) override;
    TBookmark GetBookmarkData(TRecordBuffer *buffer) const override;
    void SetBookmarkData(TRecordBuffer *buffer, const TBookmark &bookmark) override;
    bool GetCanModify() const override { return FCanModify && !FReadOnly; }
    TFieldFactory GetFieldClass(TFieldType dataType) const override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoAfterPost() override;
    void DoBeforeScroll() override;
    void DoAfterScroll() override;

    void BeginFiltering(TDLRecData *record);
    void EndFiltering();
    /// Numbers the passing records (Index 1, 2, ...; -1 for failing ones) and counts them.
    void NumberFilteredRecords();

    int FCurRec = -1;
    bool FCanModify = true;
    std::vector<QVariant> FPostedKeyValues;

private:
    TGetResult FetchRecord(TDLRecData *buffer, TGetMode mode, bool doCheck);
    /// The record a direct read of the field reads and the field's slot in it; null when the
    /// read goes through GetFieldData (the type does not fit, the record converts, no record).
    TDLRecData *DirectReadRecord(const TField *field, bool typeFits, int &slot) const;
    /// The active buffer while browsing (no filter running) when it is a plain record whose slot
    /// for the field has the field's type, with that slot; null otherwise.
    const TDLRecData *BrowsedPlainRecord(const TField *field, int &slot) const;
    /// The active buffer in insert or edit state (no filter running) when it is of the plain
    /// record class and has a slot of the field's type for the field, with that slot; null
    /// otherwise (the write goes through SetFieldData).
    TDLRecData *DirectWriteRecord(const TField *field, int &slot) const;
    bool RecordMatches(const std::vector<TField *> &fields, const QVariantList &keys, const TLocateOptions &options);
    /// The store index of the first record matching keys read straight from the store's slots;
    /// -1 for none, -2 when the search needs the cursor (calculated or unusual fields, a client
    /// filter, more than one buffer, records not all loaded).
    int FindInStore(const std::vector<TField *> &fields, const QVariantList &keys, const TLocateOptions &options);
    void ReopenFiltered();
    void GetIdentifierValue(const QString &name, QVariant &value);
    /// The typed plan's verdict for the current filter text, Unknown when there is none.
    TFilterAnswer PlannedFilterAnswer(const TDLRecData &record) const;
    /// After a run of the expression: reads the plan of the filter text once.
    void PrepareFilterPlan();
    bool FilterPlanCurrent() const;

    std::unique_ptr<TDLDataSetData> FRecs; // owned; exists while the cursor is open
    bool FInitialized = false;
    bool FReadOnly = false;
    QString FKeyFieldNames;
    struct TKeyFieldsAnswer
    {
        bool Known = false;
        QString Names;
        quint64 Epoch = 0;
        quint64 ListVersion = 0;
        std::vector<TField *> Fields; // not owned
    };
    mutable TKeyFieldsAnswer FKeyFields;
    /// LocateRecord's work; the fields are found from keyFields (when given) after the browse
    /// check, as the named form always did.
    bool LocateRecordOf(const QString *keyFields, const std::vector<TField *> *fields, const QVariantList &keyValues,
                        int maxRows, const TLocateOptions &options);
    std::unique_ptr<TRecordBuffer> FOldBuffer; // owned
    TDLRecData *FFilterBuffer = nullptr;       // the record under test, not owned
    bool FFiltering = false;
    TDLExpr FExpr;
    const std::type_info *FOwnIdentifierHandler = nullptr; // the type of the handler set here
    TDLFilterPlan FFilterPlan;
    QString FFilterPlanText;
    quint64 FFilterPlanEpoch = 0;
    const TDLDataSetData *FFilterPlanStore = nullptr;
    bool FFilterPlanTried = false;
    int FFilteringCount = 0;
    int FMaxBlobSize = 0;
    QString FOriginKeyFieldNames;
    bool FCacheBlobs = false;
    int FFilteredCount = 0;
    int FQuietScroll = 0;
    TDLRecData *FPinnedBuffer = nullptr; // the edit buffer whose blobs the cache keeps
};

/// Free helpers for callers holding a field of any dataset.
QString FieldGUIDAsString(TField *field, bool quote);
bool FieldSuspiciousValueAsText(TField *field, QString &text);
bool FieldSuspiciousValueAsSQL(TField *field, QString &literal);
bool FieldSuspiciousValueAsVariant(TField *field, QVariant &value);
bool FieldSuspiciousValueAsBytes(TField *field, QByteArray &bytes);

/// "'" + text with each "'" doubled + "'".
QString QuotedSQLString(const QString &text);

} // namespace Tallowin
