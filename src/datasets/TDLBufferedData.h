// Buffered record stores: a list that holds only a window of a dataset's records and asks its
// owner to load another window whenever a record outside it is needed.
#pragma once

#include "datasets/TDLListData.h"

#include <functional>

namespace Tallowin {

/// The window size of every buffered store and of the SQL dataset's pagers, 512 records.
/// Process-wide; written on the main thread only.
extern int DefaultRecordLimit;

/// Asked to load the records from index offset on, at most limit of them, by appending them to
/// the store in order (the store has emptied itself and set Offset already).
using TLoadRecordsEvent = std::function<void(class TDLBufferedData *sender, qint64 offset, qint64 limit)>;

/// A window of Limit records starting at record index Offset over a dataset's records.
///
/// Invariants:
///  1. The list holds the loaded records of indexes Offset .. Offset + loaded count - 1.
///  2. Count is the dataset's unfiltered record count, not the number loaded.
///  3. The list never holds more than twice Limit records: an append beyond that empties it.
///  4. The records Clear keeps for a refill (at most twice Limit) are in no list and are read by
///     no one until the loader has written every slot of one again.
/// Used on its dataset's thread.
class TDLBufferedData : public TDLListData
{
public:
    explicit TDLBufferedData(TDataSet *dataSet);

    int Offset() const { return FOffset; }
    /// "Invalid offset" for a negative value; a different value empties the store first.
    void SetOffset(int value);
    int Limit() const { return FLimit; }
    /// A different value empties the store first.
    void SetLimit(int value);
    bool SmartBuffering() const { return FSmartBuffering; }
    void SetSmartBuffering(bool value) { FSmartBuffering = value; }
    qint64 LastRecNo() const { return FLastRecNo; }
    int LoadedCount() const { return ListCount(); }
    TLoadRecordsEvent OnLoadRecords;

    TDLRecData *GetItems(int index) override;
    void SetItems(int index, std::unique_ptr<TDLRecData> item) override;
    int Count() const override;
    /// Empties the store; its SQLite records are kept (emptied, ResetForRefill) for
    /// TakeSpareRecord, up to twice Limit of them.
    void Clear() override;
    /// A TDLSQLiteRecData record of this store's making as CreateRecData makes one with
    /// SQLiteRecDataClass (slots written before use, see ResetForRefill); null when none is kept.
    std::unique_ptr<TDLRecData> TakeSpareRecord();
    void UpdateBufferCount() override;
    void Delete(int index) override;
    int Append(std::unique_ptr<TDLRecData> item) override;
    void Insert(int index, std::unique_ptr<TDLRecData> item) override;
    bool Sortable() const override { return AllRecordsLoaded(); }
    bool AllRecordsLoaded() const override { return Count() == ListCount(); }
    TFieldTypes SupportedTypes() const override { return StoredTypes(); }
    /// The field types the record store keeps.
    static TFieldTypes StoredTypes();
    void Sort(TField *field, bool ascending) override;

    /// Makes record index loaded, moving the window when needed; whether it is loaded afterwards.
    bool EnsureLoaded(int index);
    /// While the dataset's controls are disabled: puts a record just written at index without
    /// reading a window, into the loaded records when index is inside them or right after them
    /// (the records behind it move up one), otherwise as the only loaded record. The store
    /// drops these records at its first use after the controls are enabled again, so that the
    /// rows around the written ones are read afresh once.
    void PlaceWrittenRecord(int index, std::unique_ptr<TDLRecData> item);

protected:
    bool IsLoaded(int index) const { return index >= FOffset && index < FOffset + ListCount(); }
    /// Drops the records PlaceWrittenRecord kept once the controls are enabled again.
    void DropWrittenRecords();
    /// Gives the loaded records from list position first on their record numbers.
    void Renumber(int first = 0);
    void LoadRecords(qint64 offset, qint64 limit);
    /// Resets the bookmark data of a record kept for a refill as CreateRecData makes it; false
    /// when it is not of the store's bookmark class (the record is freed then).
    virtual bool ResetSpareBookmark(TBookmarkData &bookmarkData)
    {
        Q_UNUSED(bookmarkData);
        return false;
    }

private:
    int FOffset = 0;
    int FLimit;
    bool FSmartBuffering = false;
    int FBackSteps = 0;
    qint64 FLastRecNo = 0;
    bool FHoldsWrittenRecords = false;                // PlaceWrittenRecord put records in since the last load
    std::vector<std::unique_ptr<TDLRecData>> FSpares; // owned: records kept by Clear for a refill
};

/// The buffered store of read-only results: bookmarks are the 1-based record number, 4 bytes.
class TDLBufferedReadOnlyData : public TDLBufferedData
{
public:
    using TDLBufferedData::TDLBufferedData;
    std::unique_ptr<TDLRecData> CreateRecData(const TRecDataFactory &recDataClass) override;
    int GetBookmarkIndex(const TBookmark &bookmark) override;
    /// Always "Dataset is read-only".
    void Delete(int index) override;
    int Append(std::unique_ptr<TDLRecData> item) override;
    int GetBookmarkSize() const override { return 4; }
    bool BookmarkValid(const TBookmark &bookmark) override;
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) override;

protected:
    bool ResetSpareBookmark(TBookmarkData &bookmarkData) override;
};

/// The buffered store of editable results: bookmarks carry the store's update count, the record
/// number and the record's key values, so a bookmark still finds its record after inserts and
/// deletes moved it.
class TDLBufferedEditableData : public TDLBufferedData
{
public:
    static constexpr quint32 Signature = 0x83DA4E6;

    using TDLBufferedData::TDLBufferedData;
    std::unique_ptr<TDLRecData> CreateRecData(const TRecDataFactory &recDataClass) override;
    int GetBookmarkIndex(const TBookmark &bookmark) override;
    int Append(std::unique_ptr<TDLRecData> item) override;
    void Insert(int index, std::unique_ptr<TDLRecData> item) override;
    int GetBookmarkSize() const override { return 4; }
    bool BookmarkValid(const TBookmark &bookmark) override;
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) override;
    void RecordUpdated() override { ++FUpdateCount; }
    quint32 UpdateCount() const { return FUpdateCount; }
    /// The key value of a record: signature, then per key field 1 and its bytes, or 0 for null.
    QByteArray KeyValueOf(const TDLRecData &record) const;

protected:
    bool ResetSpareBookmark(TBookmarkData &bookmarkData) override;

private:
    quint32 FUpdateCount = 0;
    int FLastBookmarkIndex = -1;
};

/// The bookmark data of read-only buffered records: the 1-based record number.
class TBufferedReadOnlyBookmarkData : public TBookmarkData
{
public:
    explicit TBufferedReadOnlyBookmarkData(TDLRecData *recData) : TBookmarkData(recData) {}
    void UpdateBookmark(qint64 curRec) override { FBookmarkData = static_cast<quint32>(curRec + 1); }
    TBookmark GetBookmark() const override;
    void SetBookmark(const TBookmark &bookmark) override;
    quint32 RecNo() const { return FBookmarkData; }
    void SetRecNo(quint32 value) { FBookmarkData = value; }

private:
    quint32 FBookmarkData = 1;
};

/// The bookmark data of editable buffered records.
class TBufferedEditableBookmarkData : public TBookmarkData
{
public:
    explicit TBufferedEditableBookmarkData(TDLRecData *recData) : TBookmarkData(recData) {}
    void UpdateBookmark(qint64 curRec) override { FRecNo = static_cast<quint32>(curRec + 1); }
    /// Signature, the store's update count, the record number, the key length and key value.
    TBookmark GetBookmark() const override;
    /// Takes the record number from a valid bookmark, 0 otherwise.
    void SetBookmark(const TBookmark &bookmark) override;
    QByteArray GetKeyValue() const;
    quint32 RecNo() const { return FRecNo; }
    void SetRecNo(quint32 value) { FRecNo = value; }
    /// As constructed.
    void Reset()
    {
        FRecNo = 0;
        FBookmarkData = TBookmark();
    }

private:
    quint32 FRecNo = 0;
    mutable TBookmark FBookmarkData;
};

} // namespace Tallowin
