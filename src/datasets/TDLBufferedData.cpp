/*
 * Keeps a sliding window of records from a larger result: row index minus FOffset is the position
 * in the list. GetItems, SetItems, Delete and Insert go through EnsureLoaded, which moves the
 * window and has OnLoadRecords fill it when the row is absent. Cleared records become spares for
 * the loader to refill. The read-only store bookmarks a row by its number alone; the editable
 * store adds an update count and the key values, so that a row can be found again after its number
 * has changed.
 */
#include "datasets/TDLBufferedData.h"

#include "datasets/TDLDataSet.h"
#include "datasets/TDLSQLiteRecData.h"
#include "sql/SQLQuoting.h"
#include "values/ByteForms.h"
#include "values/EIntOverflow.h"
#include "values/ValueComparisons.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <typeinfo>

namespace Tallowin {

// Read when a store is constructed; a later change leaves existing stores as they are.
int DefaultRecordLimit = 512;

namespace {

quint32 ReadUInt32(const QByteArray &bytes, int offset)
{
    // Little-endian, lowest byte first: 01 02 00 00 gives 513. The caller must make sure that four
    // bytes exist at offset.
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(bytes[offset + i]);
    return value;
}

void AppendUInt32(QByteArray &bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

/// The bookmark bytes when they look like an editable bookmark; empty otherwise.
QByteArray ReadEditableBookmark(const QByteArray &bytes)
{
    // The header takes 16 bytes: signature at 0, update count at 4, row number at 8, key length at
    // 12; the key follows.
    if (bytes.size() < 16 || ReadUInt32(bytes, 0) != TDLBufferedEditableData::Signature)
        return {};
    // A stored length of 2^31 or more turns negative in the cast and is refused together with
    // zero.
    const qint32 length = static_cast<qint32>(ReadUInt32(bytes, 12));
    if (length <= 0 || bytes.size() < 16 + qsizetype(length))
        return {};
    return bytes.left(16 + length);
}

TDLDataSet *DLDataSetOf(TDataSet *dataSet)
{
    return qobject_cast<TDLDataSet *>(dataSet);
}

} // namespace

// --- TDLBufferedData ---------------------------------------------------------------------------------

TDLBufferedData::TDLBufferedData(TDataSet *dataSet) : TDLListData(dataSet), FLimit(DefaultRecordLimit) {}

void TDLBufferedData::SetOffset(int value)
{
    if (value < 0)
        throw ECustomException(QStringLiteral("Invalid offset"));
    // The held records belong to the old offset and would be read under wrong row numbers if they
    // stayed.
    if (value != FOffset)
        Clear();
    FOffset = value;
}

void TDLBufferedData::SetLimit(int value)
{
    // Clear runs while FLimit still has its old value, so the old limit decides how many spares
    // are kept.
    if (value != FLimit)
        Clear();
    FLimit = value;
}

int TDLBufferedData::Count() const
{
    TDLDataSet *dataSet = DLDataSetOf(DataSet());
    return dataSet ? dataSet->UnfilteredCount() : ListCount();
}

void TDLBufferedData::Clear()
{
    // Spares from earlier calls lie before this position and are not examined again.
    const size_t first = FSpares.size();
    MoveRecordsTo(FSpares);
    // Only records the loader can fill again as new ones are kept; the others go as before.
    const size_t room = static_cast<size_t>(2 * std::max(FLimit, 0));
    size_t kept = first;
    for (size_t i = first; i < FSpares.size(); ++i) {
        std::unique_ptr<TDLRecData> &record = FSpares[i];
        // The exact type is required, so a derived record class is never reused.
        // ResetSpareBookmark changes the bookmark and therefore stands last, after the tests that
        // leave the record alone.
        const bool refillable = kept < room && typeid(*record) == typeid(TDLSQLiteRecData) &&
                                record->DataSetData() == this && record->FieldCount() == SlotCount() &&
                                !record->Pinned() && record->BookmarkData() != nullptr &&
                                ResetSpareBookmark(*record->BookmarkData());
        if (!refillable) {
            record.reset();
            continue;
        }
        record->ResetForRefill();
        // Moves the record down over discarded ones, so the kept spares stay contiguous and the
        // resize below cuts off only empty pointers.
        if (kept != i)
            FSpares[kept] = std::move(record);
        ++kept;
    }
    FSpares.resize(kept);
}

std::unique_ptr<TDLRecData> TDLBufferedData::TakeSpareRecord()
{
    while (!FSpares.empty()) {
        std::unique_ptr<TDLRecData> record = std::move(FSpares.back());
        FSpares.pop_back();
        // Fields added or removed since the record was kept change the layout.
        if (record->FieldCount() == SlotCount())
            return record;
    }
    return nullptr;
}

void TDLBufferedData::LoadRecords(qint64 offset, qint64 limit)
{
    // Whatever the loader delivers replaces written records, so the mark goes before the event
    // runs.
    FHoldsWrittenRecords = false;
    if (OnLoadRecords)
        OnLoadRecords(this, offset, limit);
}

void TDLBufferedData::DropWrittenRecords()
{
    // Records from PlaceWrittenRecord last only while the dataset's controls are disabled. The
    // first access after that empties the store, and the rows come from the loader again.
    if (!FHoldsWrittenRecords || (DataSet() && DataSet()->ControlsDisabled()))
        return;
    FHoldsWrittenRecords = false;
    TDLListData::Clear();
}

bool TDLBufferedData::EnsureLoaded(int index)
{
    DropWrittenRecords();
    if (!IsLoaded(index)) {
        qint64 offset;
        if (!FSmartBuffering) {
            // Centres the window on the row: index 1000 with limit 512 starts at 744.
            offset = qint64(index) - FLimit / 2;
        } else if (index > FOffset) {
            FBackSteps = 0;
            const qint64 end = qint64(FOffset) + ListCount();
            // Reading forward continues right after the loaded rows: with rows 0 to 511 held and
            // limit 512, index 900 loads from 512. A jump of a full limit or more past the end
            // starts at the index itself.
            offset = ListCount() > 0 && index < end + FLimit ? end : index;
        } else {
            // The first step back centres the window, later ones put the row at its end. With
            // limit 512, index 1023 loads from 767; index 766 next gives 254, which the bound
            // below raises to 255, so the window ends at 766.
            FBackSteps = std::min(FBackSteps + 1, 2);
            offset = qint64(index) - (qint64(FLimit) * FBackSteps) / 2;
        }
        // Keeps index inside the window, at worst as its last row.
        offset = std::max(offset, qint64(index) - FLimit + 1);
        offset = std::max<qint64>(offset, 0);
        // Keeps offset plus limit within int.
        offset = std::min<qint64>(offset, qint64(INT_MAX) - FLimit);
        SetOffset(static_cast<int>(offset));
        LoadRecords(FOffset, FLimit);
    }
    if (ListCount() > 0)
        FLastRecNo = std::max(FLastRecNo, qint64(FOffset) + ListCount());
    // Tested again because the loader may deliver fewer rows than asked, as it does past the end
    // of the result.
    return IsLoaded(index);
}

TDLRecData *TDLBufferedData::GetItems(int index)
{
    if (index < 0)
        return nullptr;
    DropWrittenRecords();
    // With a count of 0 the loader is asked for the whole result before a single window is tried.
    if (Count() == 0)
        LoadRecords(0, INT_MAX);
    if (!EnsureLoaded(index))
        return nullptr;
    return ListItem(index - FOffset);
}

void TDLBufferedData::SetItems(int index, std::unique_ptr<TDLRecData> item)
{
    if (EnsureLoaded(index))
        TDLListData::SetItems(index - FOffset, std::move(item));
}

void TDLBufferedData::Renumber(int first)
{
    // Record indexes count from 1 over the whole result: the first record at offset 100 gets 101.
    for (int i = std::max(first, 0); i < ListCount(); ++i)
        ListItem(i)->SetIndex(qint64(FOffset) + i + 1);
}

void TDLBufferedData::PlaceWrittenRecord(int index, std::unique_ptr<TDLRecData> item)
{
    DataAccessAssert(item != nullptr && index >= 0, "PlaceWrittenRecord needs a record and an index");
    // The store must stay one gapless run. With offset 100 and 10 records, index 110 can still be
    // attached, while 111 or a full store starts a new run at index.
    if (index < FOffset || index > FOffset + ListCount() || ListCount() >= 2 * FLimit) {
        TDLListData::Clear();
        FOffset = index;
    }
    const int position = index - FOffset;
    TDLListData::Insert(position, std::move(item));
    Renumber(position);
    FLastRecNo = std::max(FLastRecNo, qint64(FOffset) + ListCount());
    FHoldsWrittenRecords = true;
}

void TDLBufferedData::Delete(int index)
{
    if (!EnsureLoaded(index))
        return;
    TDLListData::Delete(index - FOffset);
    Renumber();
}

int TDLBufferedData::Append(std::unique_ptr<TDLRecData> item)
{
    if (ListCount() >= 2 * FLimit)
        Clear();
    // Taken before the move, which leaves item empty; the list then owns the record.
    TDLRecData *record = item.get();
    const int result = TDLListData::Append(std::move(item)) + FOffset;
    record->SetIndex(result);
    return result;
}

void TDLBufferedData::Insert(int index, std::unique_ptr<TDLRecData> item)
{
    if (ListCount() >= 2 * FLimit)
        Clear();
    // May move the window, so FOffset is subtracted only afterwards. The result is not checked,
    // since a position just past the last row has no record to load.
    EnsureLoaded(index);
    TDLListData::Insert(index - FOffset, std::move(item));
    Renumber();
}

TFieldTypes TDLBufferedData::StoredTypes()
{
    using FT = TFieldType;
    return {FT::ftString, FT::ftBoolean, FT::ftFloat,   FT::ftCurrency,   FT::ftDate,     FT::ftTime, FT::ftDateTime,
            FT::ftBlob,   FT::ftMemo,    FT::ftGraphic, FT::ftWideString, FT::ftLargeint, FT::ftGuid, FT::ftWideMemo};
}

void TDLBufferedData::Sort(TField *field, bool ascending)
{
    // Sorting a single window would order its rows only among themselves, not within the whole
    // result.
    DataAccessAssert(AllRecordsLoaded(), "a buffered store sorts only when every record is loaded");
    TDLListData::Sort(field, ascending);
}

void TDLBufferedData::UpdateBufferCount()
{
    TDataSet *dataSet = DataSet();
    // Assigned directly, not through SetLimit, so the loaded records survive. A dataset with 300
    // buffers raises a limit of 512 to 600.
    if (dataSet && FLimit < 2 * dataSet->BufferCount())
        FLimit = 2 * dataSet->BufferCount();
}

// --- Read-only ---------------------------------------------------------------------------------------

std::unique_ptr<TDLRecData> TDLBufferedReadOnlyData::CreateRecData(const TRecDataFactory &recDataClass)
{
    return recDataClass(this, [](TDLRecData *owner) { return std::make_unique<TBufferedReadOnlyBookmarkData>(owner); });
}

bool TDLBufferedReadOnlyData::ResetSpareBookmark(TBookmarkData &bookmarkData)
{
    if (typeid(bookmarkData) != typeid(TBufferedReadOnlyBookmarkData))
        return false;
    static_cast<TBufferedReadOnlyBookmarkData &>(bookmarkData).SetRecNo(1);
    return true;
}

int TDLBufferedReadOnlyData::GetBookmarkIndex(const TBookmark &bookmark)
{
    if (bookmark.size() != 4)
        return -1;
    const quint32 number = ReadUInt32(bookmark, 0);
    // Row numbers start at 1; subtracting 1 from an unsigned 0 would wrap round to 4294967295.
    if (number == 0)
        throw EIntOverflow();
    return static_cast<int>(number - 1);
}

void TDLBufferedReadOnlyData::Delete(int index)
{
    Q_UNUSED(index);
    throw ECustomException(QStringLiteral("Dataset is read-only"));
}

int TDLBufferedReadOnlyData::Append(std::unique_ptr<TDLRecData> item)
{
    TDLRecData *record = item.get();
    const int result = TDLBufferedData::Append(std::move(item));
    static_cast<TBufferedReadOnlyBookmarkData *>(record->BookmarkData())->SetRecNo(static_cast<quint32>(result));
    return result;
}

bool TDLBufferedReadOnlyData::BookmarkValid(const TBookmark &bookmark)
{
    if (bookmark.size() != 4)
        return false;
    const quint32 number = ReadUInt32(bookmark, 0);
    // Compared in 64 bits, so a number above INT_MAX is not taken for a negative one.
    return number != 0 && qint64(number) <= Count();
}

int TDLBufferedReadOnlyData::CompareBookmarks(const TBookmark &a, const TBookmark &b)
{
    if (a.isEmpty())
        return b.isEmpty() ? 0 : -1;
    if (b.isEmpty())
        return 1;
    // A bookmark too short to hold a number counts as row 0 and sorts before every real row.
    return CompareCardinals(a.size() >= 4 ? ReadUInt32(a, 0) : 0, b.size() >= 4 ? ReadUInt32(b, 0) : 0);
}

TBookmark TBufferedReadOnlyBookmarkData::GetBookmark() const
{
    return CardinalToBytes(FBookmarkData);
}

void TBufferedReadOnlyBookmarkData::SetBookmark(const TBookmark &bookmark)
{
    DataAccessAssert(bookmark.size() == 4, "a read-only bookmark has 4 bytes");
    FBookmarkData = ReadUInt32(bookmark, 0);
}

// --- Editable ----------------------------------------------------------------------------------------

std::unique_ptr<TDLRecData> TDLBufferedEditableData::CreateRecData(const TRecDataFactory &recDataClass)
{
    return recDataClass(this, [](TDLRecData *owner) { return std::make_unique<TBufferedEditableBookmarkData>(owner); });
}

bool TDLBufferedEditableData::ResetSpareBookmark(TBookmarkData &bookmarkData)
{
    if (typeid(bookmarkData) != typeid(TBufferedEditableBookmarkData))
        return false;
    static_cast<TBufferedEditableBookmarkData &>(bookmarkData).Reset();
    return true;
}

// Builds the key as the signature followed by each key field: a 1 byte and the raw data, or a
// single 0 byte for null or an unknown name. The marker keeps null distinct from an empty value,
// and the signature keeps the key from being empty, which ReadEditableBookmark would refuse.
QByteArray TDLBufferedEditableData::KeyValueOf(const TDLRecData &record) const
{
    QByteArray key;
    AppendUInt32(key, Signature);
    TDLDataSet *dataSet = DLDataSetOf(DataSet());
    if (!dataSet)
        return key;
    for (const QString &name : SplitIdentifierList(dataSet->KeyFieldNames(), QLatin1Char(';'))) {
        TField *field = dataSet->FindField(name);
        if (field && record.GetHasData(field)) {
            key.append('\1');
            key.append(record.GetRawData(field));
        } else {
            key.append('\0');
        }
    }
    return key;
}

int TDLBufferedEditableData::Append(std::unique_ptr<TDLRecData> item)
{
    TDLRecData *record = item.get();
    const int result = TDLBufferedData::Append(std::move(item));
    static_cast<TBufferedEditableBookmarkData *>(record->BookmarkData())->SetRecNo(static_cast<quint32>(result));
    return result;
}

void TDLBufferedEditableData::Insert(int index, std::unique_ptr<TDLRecData> item)
{
    TDLRecData *record = item.get();
    TDLBufferedData::Insert(index, std::move(item));
    // The bookmark number counts from 1, so a record inserted at index 0 gets 1.
    static_cast<TBufferedEditableBookmarkData *>(record->BookmarkData())->SetRecNo(static_cast<quint32>(index + 1));
}

int TDLBufferedEditableData::GetBookmarkIndex(const TBookmark &bookmark)
{
    const QByteArray bytes = ReadEditableBookmark(bookmark);
    if (bytes.isEmpty())
        return -1;
    const quint32 recNo = ReadUInt32(bytes, 8);
    // An equal update count means that the stored number is still taken as valid, so number 7
    // gives index 6 without a key search.
    if (ReadUInt32(bytes, 4) == FUpdateCount && recNo != 0)
        return static_cast<int>(recNo - 1);
    const QByteArray key = bytes.mid(16);
    auto matches = [&](int index) {
        TDLRecData *record = GetItems(index);
        return record && KeyValueOf(*record) == key;
    };
    auto loadedAt = [&](int index) { return IsLoaded(index); };
    int found = -1;
    const int last = FLastBookmarkIndex;
    // Tries the row found last and its neighbours first, which suits bookmarks resolved in row
    // order. After a failed search last is -1, and only index 0 can qualify.
    for (int candidate : {last, last + 1, last - 1})
        if (candidate >= 0 && loadedAt(candidate) && matches(candidate)) {
            found = candidate;
            break;
        }
    if (found < 0) {
        // Copied before the loop, because matches calls GetItems, which may empty or move the
        // store.
        const int offset = Offset();
        const int loaded = LoadedCount();
        for (int i = offset; i < offset + loaded && found < 0; ++i)
            if (matches(i))
                found = i;
    }
    if (found < 0) {
        const int count = Count();
        // The last resort walks the whole result; GetItems loads window after window, so this can
        // be slow and leaves the store at another offset.
        for (int i = 0; i < count && found < 0; ++i)
            if (matches(i))
                found = i;
    }
    FLastBookmarkIndex = found;
    return found;
}

bool TDLBufferedEditableData::BookmarkValid(const TBookmark &bookmark)
{
    return !ReadEditableBookmark(bookmark).isEmpty();
}

int TDLBufferedEditableData::CompareBookmarks(const TBookmark &a, const TBookmark &b)
{
    if (a.isEmpty())
        return b.isEmpty() ? 0 : -1;
    if (b.isEmpty())
        return 1;
    if (a == b)
        return 0;
    const QByteArray x = ReadEditableBookmark(a);
    const QByteArray y = ReadEditableBookmark(b);
    const quint32 xCount = x.isEmpty() ? 0 : ReadUInt32(x, 4);
    const quint32 yCount = y.isEmpty() ? 0 : ReadUInt32(y, 4);
    // Row numbers can be compared only under the same update count; otherwise the keys decide, as
    // raw bytes and not by field type.
    if (xCount == yCount)
        return CompareCardinals(x.isEmpty() ? 0 : ReadUInt32(x, 8), y.isEmpty() ? 0 : ReadUInt32(y, 8));
    const QByteArray xKey = x.mid(16);
    const QByteArray yKey = y.mid(16);
    const qsizetype n = std::min(xKey.size(), yKey.size());
    const int order = n > 0 ? CompareMemory(xKey.constData(), yKey.constData(), static_cast<std::size_t>(n)) : 0;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QByteArray TBufferedEditableBookmarkData::GetKeyValue() const
{
    // The cast relies on the record belonging to an editable store, whose CreateRecData attaches
    // this bookmark class.
    auto *store = static_cast<TDLBufferedEditableData *>(RecData()->DataSetData());
    return store->KeyValueOf(*RecData());
}

TBookmark TBufferedEditableBookmarkData::GetBookmark() const
{
    auto *store = static_cast<TDLBufferedEditableData *>(RecData()->DataSetData());
    const QByteArray key = GetKeyValue();
    QByteArray bytes;
    AppendUInt32(bytes, TDLBufferedEditableData::Signature);
    AppendUInt32(bytes, store->UpdateCount());
    AppendUInt32(bytes, FRecNo);
    AppendUInt32(bytes, static_cast<quint32>(key.size()));
    bytes.append(key);
    // Replaced only when the content differs, so repeated calls for an unchanged row return the
    // same shared buffer.
    if (bytes != FBookmarkData)
        FBookmarkData = bytes;
    return FBookmarkData;
}

void TBufferedEditableBookmarkData::SetBookmark(const TBookmark &bookmark)
{
    const QByteArray bytes = ReadEditableBookmark(bookmark);
    // Only the row number is taken over; GetBookmark rebuilds the update count and key from the
    // store and record. Unreadable bytes give 0, which GetBookmarkIndex treats as no number.
    FRecNo = bytes.isEmpty() ? 0 : ReadUInt32(bytes, 8);
}

} // namespace Tallowin
