/*
 * Identifies in-memory records by a serial number that travels as a 4-byte bookmark. The store
 * hands out a number with each record it creates and finds the record again by scanning the list
 * for that number, so a bookmark does not depend on the record's position. The dataset builds
 * field definitions from its fields, and its sort and bulk delete shift list positions, after
 * which filter numbering and cursor are brought in line.
 */
#include "datasets/TDLMemDataSet.h"

#include "values/ByteForms.h"
#include "values/EIntOverflow.h"
#include "values/ValueComparisons.h"

#include <algorithm>
#include <limits>

namespace Tallowin {

namespace {

quint32 SerialOf(const TBookmark &bookmark)
{
    quint32 serial = 0;
    // Starts at the highest byte: the bytes 01 02 00 00 give 0x0201, which is 513. The quint8 cast
    // keeps bytes from 0x80 up from being sign-extended.
    for (int i = 3; i >= 0; --i)
        serial = (serial << 8) | static_cast<quint8>(bookmark[i]);
    return serial;
}

} // namespace

std::unique_ptr<TDLRecData> TDLMemDataSetData::CreateRecData(const TRecDataFactory &recDataClass)
{
    // Checked before counting up, so that the serial does not wrap round to 0.
    if (FLastBookmark == std::numeric_limits<quint32>::max())
        throw EIntOverflow();
    const quint32 serial = ++FLastBookmark;
    return recDataClass(this,
                        [serial](TDLRecData *owner) { return std::make_unique<TMemBookmarkData>(owner, serial); });
}

int TDLMemDataSetData::GetBookmarkIndex(const TBookmark &bookmark)
{
    if (bookmark.size() != 4)
        return -1;
    const quint32 serial = SerialOf(bookmark);
    for (int i = 0; i < ListCount(); ++i)
        if (static_cast<TMemBookmarkData *>(ListItem(i)->BookmarkData())->Serial() == serial)
            return i;
    return -1;
}

bool TDLMemDataSetData::BookmarkValid(const TBookmark &bookmark)
{
    return bookmark.size() == 4 && GetBookmarkIndex(bookmark) != -1;
}

int TDLMemDataSetData::CompareBookmarks(const TBookmark &a, const TBookmark &b)
{
    if (a.isEmpty())
        return b.isEmpty() ? 0 : -1;
    if (b.isEmpty())
        return 1;
    return CompareCardinals(a.size() == 4 ? SerialOf(a) : 0, b.size() == 4 ? SerialOf(b) : 0);
}

// A record buffer gives up its own serial for that of the record stored at curRec; where no record
// is stored, it keeps its own.
void TMemBookmarkData::UpdateBookmark(qint64 curRec)
{
    TDLDataSetData *store = RecData()->DataSetData();
    if (TDLRecData *stored = store->GetItems(static_cast<int>(curRec)))
        FBookmarkData = static_cast<TMemBookmarkData *>(stored->BookmarkData())->FBookmarkData;
}

TBookmark TMemBookmarkData::GetBookmark() const
{
    return CardinalToBytes(FBookmarkData);
}

void TMemBookmarkData::SetBookmark(const TBookmark &bookmark)
{
    DataAccessAssert(bookmark.size() == 4, "an in-memory bookmark has 4 bytes");
    FBookmarkData = SerialOf(bookmark);
}

TDLMemDataSet::~TDLMemDataSet()
{
    try {
        // An exception leaving a destructor would end the program.
        CloseForDestruction();
    } catch (...) {
        // Nobody is left to tell.
    }
}

void TDLMemDataSet::CreateDataSet()
{
    for (const auto &field : Fields())
        if (field->FieldKind() == TFieldKind::fkData)
            FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
}

void TDLMemDataSet::InternalInitFieldDefs()
{
    if (FieldDefs().IsEmpty())
        CreateDataSet();
}

std::unique_ptr<TDLDataSetData> TDLMemDataSet::CreateDataSetData()
{
    return std::make_unique<TDLMemDataSetData>(this);
}

void TDLMemDataSet::SortBy(TField *field, bool ascending)
{
    CheckBrowseMode();
    if (auto *store = static_cast<TDLListData *>(DataSetData()))
        store->Sort(field, ascending);
    if (IsClientFiltered())
        NumberFilteredRecords();
    First();
}

void TDLMemDataSet::DeleteFirstRecords(int count)
{
    auto *store = static_cast<TDLListData *>(DataSetData());
    if (!Active() || !store || count <= 0)
        return;
    CheckBrowseMode();
    // Counted after CheckBrowseMode, since posting a pending edit can change the number of
    // records.
    const int removed = std::min(count, store->Count());
    if (removed == 0)
        return;
    DoBeforeScroll();
    store->DeleteFirst(removed);
    store->RecordUpdated();
    // The cursor's record moved up by removed places, or went with the deleted ones.
    FCurRec = FCurRec >= removed ? FCurRec - removed : (store->Count() > 0 ? 0 : -1);
    // With no record left, the buffer would otherwise go on holding a deleted one's values.
    if (store->Count() == 0 && ActiveBuffer())
        InternalInitRecord(ActiveBuffer());
    if (IsClientFiltered())
        NumberFilteredRecords();
    Resync({});
    DoAfterScroll();
}

} // namespace Tallowin
