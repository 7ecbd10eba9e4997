// The in-memory dataset: callers define its fields, open it, append, edit, sort and filter
// records that exist only in memory.
#pragma once

#include "datasets/TDLDataSet.h"
#include "datasets/TDLListData.h"

namespace Tallowin {

/// The list store of the in-memory dataset: bookmarks are record serial numbers, 4 bytes
/// little-endian, starting at 1 and never reused within the store (record buffers use up
/// numbers too).
class TDLMemDataSetData : public TDLListData
{
public:
    explicit TDLMemDataSetData(TDataSet *dataSet) : TDLListData(dataSet) {}

    std::unique_ptr<TDLRecData> CreateRecData(const TRecDataFactory &recDataClass) override;
    int GetBookmarkIndex(const TBookmark &bookmark) override;
    bool AllRecordsLoaded() const override { return true; }
    int GetBookmarkSize() const override { return 4; }
    bool BookmarkValid(const TBookmark &bookmark) override;
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) override;
    bool Sortable() const override { return true; }
    quint32 LastBookmark() const { return FLastBookmark; }
    /// For tests of the overflow check.
    void SetLastBookmark(quint32 value) { FLastBookmark = value; }

private:
    quint32 FLastBookmark = 0;
};

/// The bookmark data of in-memory records: the serial number.
class TMemBookmarkData : public TBookmarkData
{
public:
    TMemBookmarkData(TDLRecData *recData, quint32 serial) : TBookmarkData(recData), FBookmarkData(serial) {}
    void UpdateBookmark(qint64 curRec) override;
    TBookmark GetBookmark() const override;
    /// Exactly 4 bytes (a programming error otherwise).
    void SetBookmark(const TBookmark &bookmark) override;
    quint32 Serial() const { return FBookmarkData; }

private:
    quint32 FBookmarkData;
};

/// A dataset held entirely in memory. Define fields (AddField), call CreateDataSet or rely on
/// the definitions built from the fields, then Open. Closing frees every record. A QObject
/// owned by its creator; used on one thread.
class TDLMemDataSet : public TDLDataSet
{
    Q_OBJECT

public:
    explicit TDLMemDataSet(QObject *parent = nullptr) : TDLDataSet(parent) {}
    ~TDLMemDataSet() override;

    /// Adds a definition per existing field without clearing definitions or opening.
    void CreateDataSet();
    /// CreateDataSet, under the name that importers call on any target dataset.
    Q_INVOKABLE void CreateTable() { CreateDataSet(); }
    bool Sortable() const override { return true; }
    bool ReopenRefetches() const override { return false; }
    /// Sorts the records by a field (the cursor goes to the first record).
    void SortBy(TField *field, bool ascending);
    /// Deletes the first count records of the store (all when count is larger) in one step, with
    /// one resync; a pending edit is posted first. The cursor stays on its record when that
    /// survives, else goes to the new first record. Nothing happens while closed or for count <= 0.
    void DeleteFirstRecords(int count);

protected:
    void InternalInitFieldDefs() override;
    std::unique_ptr<TDLDataSetData> CreateDataSetData() override;
};

} // namespace Tallowin
