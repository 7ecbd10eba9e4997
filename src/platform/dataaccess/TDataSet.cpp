/*
 * Keeps a sliding window of record buffers over a cursor that a descendant moves through GetRecord
 * and the Internal methods. FBuffers holds one spare beyond FBufferCount; a fetch fills the spare
 * and MoveBuffer turns it into place. FRecordCount, FActiveRecord and FCurrentRecord tell how many
 * buffers are filled, which one is active and which one the cursor matches. Navigation and the
 * start of an edit or insert pass through CheckBrowseMode, which settles a pending change first.
 * DataEvent carries changes to the data sources and holds most of them back while controls are
 * disabled.
 */
#include "platform/dataaccess/TDataSet.h"

#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSetEvents.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "platform/dataaccess/TMemoryStream.h"

#include <QScopeGuard>

#include <algorithm>

namespace Tallowin {

namespace {

// Enough for any real table; a caller asking for ever new names does not grow the cache further.
constexpr qsizetype MaxRememberedFieldNames = 256;

struct TRestoreDisabled
{
    TDataSet *DataSet;
    ~TRestoreDisabled() { DataSet->EnableControls(); }
};

} // namespace

TDataSet::TDataSet(QObject *parent) : QObject(parent) {}

TDataSet::~TDataSet()
{
    // Descendants close in their own destructors; a dataset still open here has lost its cursor
    // already, so only the bookkeeping is undone.
    for (TDataSource *source : FDataSources.Items())
        source->DataSetDestroyed();
}

// --- Opening and closing ---------------------------------------------------------------------------

void TDataSet::SetActive(bool value)
{
    // Setting the value it already has does nothing, so the open and close events are not
    // repeated.
    if (value == Active())
        return;
    if (value) {
        Notify(BeforeOpen);
        OpenCursor();
        // OpenCursor has filled the window by now, so links that hear of the new state find
        // records to show.
        SetState(TDataSetState::dsBrowse);
        DoAfterOpen();
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        if (!FDestroying)
            DoBeforeClose();
        // Links hear that the dataset is inactive while its fields and buffers still exist;
        // CloseCursor releases them next.
        SetState(TDataSetState::dsInactive);
        CloseCursor();
        if (!FDestroying)
            Notify(AfterClose);
    }
}

// Closes without BeforeClose and AfterClose, so neither handler runs against a half-destroyed
// object. Links still hear the state change. A descendant has to call it from its own destructor:
// once the base destructor runs, virtual calls no longer reach the descendant.
void TDataSet::CloseForDestruction()
{
    FDestroying = true;
    SetActive(false);
}

void TDataSet::OpenCursor()
{
    FState = TDataSetState::dsOpening;
    // A cursor that fails to open is closed again; the open's failure goes on to the caller.
    TClosingScope undo([this] {
        // Set directly instead of through SetState, so links hear nothing of an opening that never
        // completed.
        FState = TDataSetState::dsInactive;
        CloseCursor();
    });
    // Read before InternalOpen, which may create fields: if the list is empty here, the fields the
    // open adds belong to it and CloseCursor drops them.
    FDefaultFields = FFields.empty();
    InternalOpen();
    // Zero tells SetBufferCount that this is a first fill, so it starts at the first record and
    // looks for no position to keep.
    FBufferCount = 0;
    UpdateBufferCount();
    // Set after the fill, because ActivateBuffers clears it when the first record arrives.
    FBOF = true;
    undo.Dismiss();
}

void TDataSet::CloseCursor()
{
    FBuffers.clear();
    FBufferCount = 0;
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    FBOF = true;
    FEOF = true;
    // The cleanup of a failed open also comes here, and then there may be no cursor to close.
    if (IsCursorOpen())
        InternalClose();
    // Fields defined before the opening stay for the next one; only those made by the open go.
    if (FDefaultFields)
        ClearFields();
    FDefaultFields = false;
}

void TDataSet::DoAfterOpen()
{
    Notify(AfterOpen);
}

void TDataSet::DoBeforeClose()
{
    Notify(BeforeClose);
}

namespace {

// What the BeforeClose member holds while a handler set through the published event is in it.
struct TPublishedNotify
{
    TDataSetPublishedEvent Event;
    void operator()(TDataSet *dataSet) const
    {
        // A copy: the handler may empty the member, and with it this object, while it runs.
        const TDataSetPublishedEvent event = Event;
        event(dataSet);
    }
};

} // namespace

TDataSetPublishedEvent TDataSet::BeforeCloseEvent() const
{
    if (!BeforeClose)
        return {};
    // The typed lookup succeeds only if SetBeforeCloseEvent stored the wrapper; a function
    // assigned straight to the member has another type and gives null.
    if (const auto *published = BeforeClose.target<TPublishedNotify>())
        return published->Event;
    // A handler code put into the member: assigned, so the binder never replaces it unseen.
    return TDataSetPublishedEvent(nullptr, QByteArrayLiteral("code"), [](QObject *) {});
}

void TDataSet::SetBeforeCloseEvent(const TDataSetPublishedEvent &event)
{
    // An unassigned event empties the member outright, since a wrapper around it would make
    // BeforeClose look set.
    if (event.IsAssigned())
        BeforeClose = TPublishedNotify{event};
    else
        BeforeClose = nullptr;
}

void TDataSet::DoAfterPost()
{
    Notify(AfterPost);
}

void TDataSet::DoBeforeScroll()
{
    Notify(BeforeScroll);
}

void TDataSet::DoAfterScroll()
{
    Notify(AfterScroll);
}

void TDataSet::DoOnCalcFields()
{
    Notify(OnCalcFields);
}

void TDataSet::DoOnNewRecord()
{
    Notify(OnNewRecord);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::SetState(TDataSetState value)
{
    if (FState == value)
        return;
    FState = value;
    // A new state starts unmodified. CheckBrowseMode later uses this flag to choose between Post
    // and Cancel.
    FModified = false;
    DataEvent(TDataEvent::deUpdateState, 0);
}

// Switches the state without telling links and without clearing FModified, so a calculation in the
// middle of an edit does not lose the mark that the record changed. Pair it with RestoreState,
// also when an exception leaves the block.
TDataSetState TDataSet::SetTempState(TDataSetState value)
{
    const TDataSetState old = FState;
    FState = value;
    return old;
}

void TDataSet::RestoreState(TDataSetState value)
{
    FState = value;
}

// --- Buffers -----------------------------------------------------------------------------------------

void TDataSet::UpdateBufferCount()
{
    if (!IsCursorOpen())
        return;
    // The link with the largest need decides: links asking for 1, 10 and 5 rows give a window of
    // 10. Without links one buffer remains, for the active record.
    int count = 1;
    for (TDataSource *source : FDataSources.Items())
        for (TDataLink *link : source->DataLinks())
            count = std::max(count, link->BufferCount());
    SetBufferCount(count);
}

// Resizes the window and refills it. A first fill starts at the first record. A later one returns
// to the record that was active and centres it if BookmarkValid accepts its bookmark, and
// otherwise goes to the first record. The base BookmarkValid answers false, so keeping the
// position depends on an override.
void TDataSet::SetBufferCount(int value)
{
    value = std::max(1, value);
    if (value == FBufferCount && !FBuffers.empty())
        return;
    const bool wasFilled = FBufferCount > 0;
    // The bookmark has to be taken before ClearBuffers, which forgets the active record.
    TBookmark current;
    if (wasFilled && FRecordCount > 0 && FState == TDataSetState::dsBrowse)
        current = GetBookmark();
    // The extra buffer is the spare that the next fetch fills: a window of 10 owns 11 buffers.
    while (static_cast<int>(FBuffers.size()) < value + 1)
        FBuffers.push_back(AllocRecordBuffer());
    if (static_cast<int>(FBuffers.size()) > value + 1)
        FBuffers.resize(static_cast<size_t>(value + 1));
    FBufferCount = value;
    ClearBuffers();
    if (!wasFilled) {
        InternalFirst();
        GetNextRecords();
    } else if (!current.isEmpty() && BookmarkValid(current)) {
        InternalGotoBookmark(current);
        Resync({TResyncMode::rmCenter});
    } else {
        InternalFirst();
        GetNextRecords();
    }
}

// Resets only the counters; the buffers stay allocated for the next fetch. An FCurrentRecord of -1
// matches no buffer, so the next SetCurrentRecord really moves the cursor. Both end flags are set,
// which is how an empty dataset looks.
void TDataSet::ClearBuffers()
{
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    FBOF = true;
    FEOF = true;
}

// Makes the record just fetched into buffer 0 a window of one, with the cursor on it. Both end
// flags are cleared, so a caller that knows it stands at an end must set its flag afterwards.
void TDataSet::ActivateBuffers()
{
    FRecordCount = 1;
    FActiveRecord = 0;
    FCurrentRecord = 0;
    FBOF = false;
    FEOF = false;
}

// Moves ownership of the buffers, not their contents. With buffers A B C D, moving 0 to 3 gives B
// C D A and moving 3 to 0 gives D A B C.
void TDataSet::MoveBuffer(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // The buffer leaves its place and takes the new one; those between move up or down by one.
    if (curIndex - newIndex == 1 || newIndex - curIndex == 1) {
        FBuffers[static_cast<size_t>(curIndex)].swap(FBuffers[static_cast<size_t>(newIndex)]);
        return;
    }
    const auto at = [this](int index) { return FBuffers.begin() + index; };
    if (curIndex < newIndex)
        std::rotate(at(curIndex), at(curIndex + 1), at(newIndex + 1));
    else
        std::rotate(at(newIndex), at(curIndex), at(curIndex + 1));
}

// Brings the descendant's cursor to the record in the given buffer, using the buffer's bookmark
// flag to choose the way. The index must name an existing buffer. Nothing happens when the cursor
// is already known to be there, which saves a reposition for each fetch in a row.
void TDataSet::SetCurrentRecord(int index)
{
    if (FCurrentRecord == index)
        return;
    TRecordBuffer *buffer = FBuffers[static_cast<size_t>(index)].get();
    switch (GetBookmarkFlag(buffer)) {
    case TBookmarkFlag::bfCurrent:
    // Insert gives an inserted buffer the bookmark of the record it was put in front of, so the
    // cursor goes to that neighbour.
    case TBookmarkFlag::bfInserted:
        InternalSetToRecord(buffer);
        break;
    case TBookmarkFlag::bfBOF:
        InternalFirst();
        break;
    case TBookmarkFlag::bfEOF:
        InternalLast();
        break;
    }
    FCurrentRecord = index;
}

void TDataSet::UpdateCursorPos()
{
    if (FRecordCount > 0)
        SetCurrentRecord(FActiveRecord);
}

// Fetches the record after the last one in the window into the spare buffer. The cursor is first
// moved to that last record, because gmNext is relative to the cursor.
bool TDataSet::GetNextRecord()
{
    TGetMode mode = TGetMode::gmNext;
    if (FRecordCount > 0) {
        SetCurrentRecord(FRecordCount - 1);
        if (FState == TDataSetState::dsInsert && FCurrentRecord == FActiveRecord &&
            GetBookmarkFlag(ActiveBuffer()) == TBookmarkFlag::bfCurrent)
            mode = TGetMode::gmCurrent;
    }
    const bool ok = GetRecord(FBuffers[static_cast<size_t>(FRecordCount)].get(), mode, true) == TGetResult::grOK;
    if (ok) {
        // While there is room the spare simply becomes the last row. In a full window the top row
        // gives way: with three rows 1 2 3 and record 4 in the spare, the buffers become 2 3 4 and
        // the one holding 1 is the new spare. FActiveRecord keeps its number and so names the next
        // record.
        if (FRecordCount == 0)
            ActivateBuffers();
        else if (FRecordCount < FBufferCount)
            ++FRecordCount;
        else
            MoveBuffer(0, FRecordCount);
        FCurrentRecord = FRecordCount - 1;
    } else {
        CursorPosChanged();
    }
    return ok;
}

// Fetches the record before the first one in the window and turns the spare to the front.
bool TDataSet::GetPriorRecord()
{
    if (FRecordCount > 0)
        SetCurrentRecord(0);
    const bool ok =
        GetRecord(FBuffers[static_cast<size_t>(FRecordCount)].get(), TGetMode::gmPrior, true) == TGetResult::grOK;
    if (ok) {
        if (FRecordCount == 0) {
            ActivateBuffers();
        } else {
            MoveBuffer(FRecordCount, 0);
            // With room left, the active index moves along with its record: rows 5 6 with 5 active
            // become 4 5 6 and the index goes from 0 to 1. In a full window the last row becomes
            // the spare and the index stays, now naming the record before.
            if (FRecordCount < FBufferCount) {
                ++FRecordCount;
                ++FActiveRecord;
            }
        }
        FCurrentRecord = 0;
    } else {
        CursorPosChanged();
    }
    return ok;
}

// Stops when the window is full or no record follows. The test on the count keeps this from
// scrolling a full window.
int TDataSet::GetNextRecords()
{
    int result = 0;
    while (FRecordCount < FBufferCount && GetNextRecord())
        ++result;
    return result;
}

int TDataSet::GetPriorRecords()
{
    int result = 0;
    while (FRecordCount < FBufferCount && GetPriorRecord())
        ++result;
    return result;
}

// Rebuilds the window around the cursor. The cursor record is read into the spare first, so with
// rmExact a missing record throws before the window is rearranged.
void TDataSet::Resync(const TResyncModes &mode)
{
    TRecordBuffer *spare = FBuffers[static_cast<size_t>(FRecordCount)].get();
    if (mode.count(TResyncMode::rmExact)) {
        // Without rmExact a missing record is replaced by the one after it, or failing that the
        // one before it. If neither can be read, the window is left empty.
        CursorPosChanged();
        if (GetRecord(spare, TGetMode::gmCurrent, true) != TGetResult::grOK)
            throw EDatabaseError(QStringLiteral("Record not found"));
    } else if (GetRecord(spare, TGetMode::gmCurrent, false) != TGetResult::grOK &&
               GetRecord(spare, TGetMode::gmNext, false) != TGetResult::grOK &&
               GetRecord(spare, TGetMode::gmPrior, false) != TGetResult::grOK) {
        ClearBuffers();
        DataEvent(TDataEvent::deDataSetChange, 0);
        return;
    }
    // The number of rows wanted above the record. Centred in 10 buffers this is (10 - 1) / 2 = 4,
    // leaving five below; otherwise the record keeps its row on screen.
    int count = mode.count(TResyncMode::rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    MoveBuffer(FRecordCount, 0);
    ActivateBuffers();
    while (count > 0 && GetPriorRecord())
        --count;
    GetNextRecords();
    // Close to the end too few records follow, so the rest of the window is filled from above.
    GetPriorRecords();
    DataEvent(TDataEvent::deDataSetChange, 0);
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    UpdateCursorPos();
    InternalRefresh();
    // InternalRefresh may leave the dataset closed, and then there is no window to rebuild.
    if (Active())
        Resync({});
}

// --- Navigation --------------------------------------------------------------------------------------

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
    // Set after the fetches, since ActivateBuffers cleared it.
    FBOF = true;
    DataEvent(TDataEvent::deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    InternalLast();
    GetPriorRecord();
    // Each record added in front raises FActiveRecord, so the last record stays active at the
    // bottom of the window.
    GetPriorRecords();
    FEOF = true;
    DataEvent(TDataEvent::deDataSetChange, 0);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int result = 0;
    DoBeforeScroll();
    if ((distance > 0 && !FEOF) || (distance < 0 && !FBOF)) {
        // Cleared before moving. Reaching the last record does not set FEOF again; only an attempt
        // to go beyond it does.
        FBOF = false;
        FEOF = false;
        const int oldRecordCount = FRecordCount;
        int scrollCount = 0;
        while (distance > 0) {
            if (FActiveRecord < FRecordCount - 1) {
                ++FActiveRecord;
            } else {
                // Measured before the fetch, which may change the count. Only a full window
                // scrolls. With three buffers on records 1 2 3, the third active and four records
                // in all, a move by 2 fetches record 4 and gives a scroll of -1; the next fetch
                // fails, FEOF is set and the result is 1.
                const int shift = FRecordCount < FBufferCount ? 0 : 1;
                if (GetNextRecord()) {
                    scrollCount -= shift;
                    if (FActiveRecord < FRecordCount - 1)
                        ++FActiveRecord;
                } else {
                    FEOF = true;
                    break;
                }
            }
            --distance;
            ++result;
        }
        while (distance < 0) {
            if (FActiveRecord > 0) {
                --FActiveRecord;
            } else {
                const int shift = FRecordCount < FBufferCount ? 0 : 1;
                if (GetPriorRecord())
                    scrollCount += shift;
                else {
                    FBOF = true;
                    break;
                }
            }
            ++distance;
            --result;
        }
        // A changed row count needs a full redraw. Otherwise links get the scroll distance, which
        // is 0 when only the active row moved.
        if (FRecordCount != oldRecordCount)
            DataEvent(TDataEvent::deDataSetChange, 0);
        else
            DataEvent(TDataEvent::deDataSetScroll, scrollCount);
    }
    DoAfterScroll();
    return result;
}

// --- Editing -----------------------------------------------------------------------------------------

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

// Runs an operation until it succeeds or the error handler gives up. Without a handler the action
// stays daFail and the error goes on to the caller; daAbort turns it into EAbort and daRetry goes
// round again. Only EDatabaseError and its descendants are offered to the handler.
void TDataSet::CheckOperation(const std::function<void()> &operation, const TDataSetErrorEvent &errorEvent)
{
    for (;;) {
        try {
            // Repeated for each attempt, because a failed operation or the handler may have moved
            // the cursor.
            UpdateCursorPos();
            operation();
            return;
        } catch (const EDatabaseError &error) {
            TDataAction action = TDataAction::daFail;
            if (errorEvent)
                errorEvent(this, error, action);
            if (action == TDataAction::daFail)
                throw;
            if (action == TDataAction::daAbort)
                throw EAbort();
        }
    }
}

void TDataSet::Edit()
{
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return;
    // There is no record to edit in an empty dataset, so the edit becomes an insert.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    Notify(BeforeEdit);
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    // Done while the state is still dsBrowse, so the fields are calculated even when
    // FAutoCalcFields is off.
    GetCalcFields(ActiveBuffer());
    SetState(TDataSetState::dsEdit);
    DataEvent(TDataEvent::deRecordChange, 0);
    Notify(AfterEdit);
}

void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    CheckCanModify();
    Notify(BeforeInsert);
}

void TDataSet::EndInsertAppend()
{
    SetState(TDataSetState::dsInsert);
    {
        // A new record whose initialisation fails is given up: back to browsing.
        TClosingScope undo([this] {
            UpdateCursorPos();
            SetState(TDataSetState::dsBrowse);
            Resync({});
        });
        DoOnNewRecord();
        undo.Dismiss();
    }
    // Defaults written by OnNewRecord do not count as changes, so a new record that is left alone
    // is cancelled by CheckBrowseMode and not posted.
    FModified = false;
    DataEvent(TDataEvent::deDataSetChange, 0);
    Notify(AfterInsert);
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    // Taken before the buffers move, while the active buffer still holds the record that the new
    // one goes in front of.
    const TBookmark oldCurrent = FRecordCount > 0 ? GetBookmarkData(ActiveBuffer()) : TBookmark();
    // The spare becomes the active row and the rows from there on move down. With rows 1 2 3 and
    // row 2 active, the buffers become 1 new 2, and 3 falls into the spare.
    MoveBuffer(FRecordCount, FActiveRecord);
    TRecordBuffer *buffer = ActiveBuffer();
    InternalInitRecord(buffer);
    if (FRecordCount == 0) {
        SetBookmarkFlag(buffer, TBookmarkFlag::bfBOF);
    } else {
        SetBookmarkData(buffer, oldCurrent);
        SetBookmarkFlag(buffer, TBookmarkFlag::bfInserted);
    }
    if (FRecordCount < FBufferCount)
        ++FRecordCount;
    // The buffers behind the new one moved; the cursor no longer matches the buffer it did.
    CursorPosChanged();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append()
{
    BeginInsertAppend();
    ClearBuffers();
    TRecordBuffer *buffer = FBuffers[0].get();
    InternalInitRecord(buffer);
    // With this flag SetCurrentRecord sends the cursor to InternalLast, so GetPriorRecords fills
    // the rows above the new one with the last stored records.
    SetBookmarkFlag(buffer, TBookmarkFlag::bfEOF);
    FRecordCount = 1;
    FBOF = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Post()
{
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Links write their pending input into the fields before BeforePost and InternalPost look at
    // them.
    DataEvent(TDataEvent::deUpdateRecord, 0);
    DataEvent(TDataEvent::deCheckBrowseMode, 0);
    Notify(BeforePost);
    CheckOperation([this] { InternalPost(); }, OnPostError);
    SetState(TDataSetState::dsBrowse);
    // The state is dsBrowse again before the window is read anew from the cursor, so the posted
    // record is shown as the descendant now returns it.
    Resync({});
    DoAfterPost();
}

void TDataSet::Cancel()
{
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    DataEvent(TDataEvent::deCheckBrowseMode, 0);
    Notify(BeforeCancel);
    UpdateCursorPos();
    // Only an edit is handed to InternalCancel. The row of a cancelled insert disappears when
    // Resync rebuilds the window from the neighbouring record.
    if (FState == TDataSetState::dsEdit)
        InternalCancel();
    SetState(TDataSetState::dsBrowse);
    Resync({});
    Notify(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // A record still being inserted is not stored yet, so deleting it means cancelling it.
    if (FState == TDataSetState::dsInsert || FState == TDataSetState::dsSetKey) {
        Cancel();
        return;
    }
    if (FRecordCount == 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    DataEvent(TDataEvent::deCheckBrowseMode, 0);
    Notify(BeforeDelete);
    DoBeforeScroll();
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
    SetState(TDataSetState::dsBrowse);
    // The deleted record can no longer be read, so Resync takes the following one, or the previous
    // one at the end.
    Resync({});
    Notify(AfterDelete);
    DoAfterScroll();
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(TDataEvent::deCheckBrowseMode, 0);
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
        // Links store pending input first. That can set FModified through a field change, so the
        // flag is tested only afterwards.
        DataEvent(TDataEvent::deUpdateRecord, 0);
        if (FModified)
            Post();
        else
            Cancel();
    } else if (FState == TDataSetState::dsSetKey) {
        Post();
    }
}

void TDataSet::AppendRecord(const QVariantList &values)
{
    Append();
    // An error while setting a value or posting cancels the new record, so the dataset is not left
    // in insert mode.
    TClosingScope cancel([this] { Cancel(); });
    // Values go to fields by position. Surplus values are ignored, and null values leave what
    // OnNewRecord put there.
    for (int i = 0; i < values.size() && i < FieldCount(); ++i)
        if (!values[i].isNull() && Field(i)->FieldKind() == TFieldKind::fkData)
            Field(i)->SetAsVariant(values[i]);
    Post();
    cancel.Dismiss();
}

void TDataSet::InternalAddRecord(TRecordBuffer *buffer, bool append)
{
    Q_UNUSED(buffer);
    Q_UNUSED(append);
}

void TDataSet::InternalHandleException() {}

// Throws for the first offending field in list order. Read-only fields and fields of other kinds
// than fkData pass even when null.
void TDataSet::CheckRequiredFields()
{
    for (const auto &field : FFields)
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == TFieldKind::fkData && field->IsNull())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(field->DisplayName()));
}

// --- Fields ------------------------------------------------------------------------------------------

TField *TDataSet::AddField(std::unique_ptr<TField> field)
{
    DataAccessAssert(field != nullptr, "AddField needs a field");
    field->SetDataSet(this);
    field->SetIndex(FieldCount());
    FFields.push_back(std::move(field));
    ++FFieldListVersion;
    TField::FieldNamesChanged();
    return FFields.back().get();
}

TField *TDataSet::InsertField(int index, std::unique_ptr<TField> field)
{
    DataAccessAssert(field != nullptr, "InsertField needs a field");
    // An index outside the list is moved to the nearest end: with three fields, -1 gives 0 and 9
    // gives 3.
    const int position = std::clamp(index, 0, FieldCount());
    field->SetDataSet(this);
    TField *inserted = field.get();
    FFields.insert(FFields.begin() + position, std::move(field));
    FieldListChangedFrom(position);
    return inserted;
}

TField *TDataSet::AddField(const QString &name, TFieldType dataType, int size, bool required)
{
    CheckInactive();
    TFieldFactory factory = GetFieldClass(dataType);
    if (!factory)
        throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(name));
    std::unique_ptr<TField> field = factory();
    field->SetFieldName(name);
    field->SetSize(size);
    field->SetRequired(required);
    return AddField(std::move(field));
}

void TDataSet::DeleteField(int index)
{
    DataAccessAssert(index >= 0 && index < FieldCount(), "DeleteField needs a field of the list");
    DataAccessAssert(FState == TDataSetState::dsInactive || FState == TDataSetState::dsOpening,
                     "Fields are deleted only while the dataset is closed");
    FFields.erase(FFields.begin() + index);
    FieldListChangedFrom(index);
}

// Restores the rule that a field's index equals its place in the list, from the first shifted
// field on. The new version and epoch make HasCalcFields and FindField drop remembered answers,
// including pointers to deleted fields.
void TDataSet::FieldListChangedFrom(int first)
{
    for (int i = first; i < FieldCount(); ++i)
        FFields[static_cast<size_t>(i)]->SetIndex(i);
    ++FFieldListVersion;
    TField::FieldNamesChanged();
}

void TDataSet::ClearFields()
{
    FFields.clear();
    ++FFieldListVersion;
    TField::FieldNamesChanged();
}

TField *TDataSet::FindField(const QString &name) const
{
    // Filters and scripts ask for the same few names once per record; the first field whose
    // name matches (ignoring case) is remembered until a field list or a field name changes.
    const std::lock_guard<std::mutex> guard(FFieldLookupLock);
    const quint64 epoch = TField::FieldNamesEpoch();
    if (epoch != FFieldLookupEpoch) {
        FFieldLookup.clear();
        FFieldLookupEpoch = epoch;
    } else if (const auto known = FFieldLookup.constFind(name); known != FFieldLookup.cend()) {
        return known.value();
    }
    for (const auto &field : FFields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            // Stored under the spelling that was asked for, so "ID" and "id" take two entries for
            // the same field. Names that are not found are not remembered.
            if (FFieldLookup.size() < MaxRememberedFieldNames)
                FFieldLookup.insert(name, field.get());
            return field.get();
        }
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *field = FindField(name);
    if (!field)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return field;
}

// One name gives the plain value; several names separated by semicolons give a list in the same
// order. An empty string gives an empty list, and an unknown name throws.
QVariant TDataSet::FieldValues(const QString &fieldNames) const
{
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() == 1)
        return FieldByName(names.first().trimmed())->AsVariant();
    QVariantList values;
    for (const QString &name : names)
        values.push_back(FieldByName(name.trimmed())->AsVariant());
    return values;
}

void TDataSet::CreateFields()
{
    int fieldNo = 0;
    for (const TFieldDef &def : FFieldDefs) {
        // Counted before the type is checked, so a skipped definition still uses up its number: if
        // the second of three is skipped, the fields get 1 and 3.
        ++fieldNo;
        TFieldFactory factory = GetFieldClass(def.DataType);
        if (!factory)
            continue;
        std::unique_ptr<TField> field = factory();
        field->SetFieldName(def.Name);
        field->SetSize(def.Size);
        field->SetRequired(def.Required);
        field->SetReadOnly(def.Attributes.count(TFieldAttribute::faReadonly) != 0);
        field->SetVisible(def.Attributes.count(TFieldAttribute::faHiddenCol) == 0);
        field->SetFieldNo(fieldNo);
        AddField(std::move(field));
    }
}

void TDataSet::InitFieldDefsFromFields()
{
    for (const auto &field : FFields) {
        if (field->FieldKind() != TFieldKind::fkData || FFieldDefs.IndexOf(field->FieldName()) >= 0)
            continue;
        FFieldDefs.Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
        // The definition was just added at the end, so the count is its position starting from 1.
        field->SetFieldNo(FFieldDefs.Count());
    }
}

bool TDataSet::HasCalcFields() const
{
    // Asked for every record fetched: the answer stays while the field list and every field's
    // kind stay the same.
    if (FCalcFieldsVersion == FFieldListVersion)
        return FHasCalcFields;
    FHasCalcFields = false;
    for (const auto &field : FFields)
        if (field->FieldKind() == TFieldKind::fkCalculated || field->FieldKind() == TFieldKind::fkLookup) {
            FHasCalcFields = true;
            break;
        }
    FCalcFieldsVersion = FFieldListVersion;
    return FHasCalcFields;
}

// The complement of the version can never equal it, so the next HasCalcFields looks through the
// fields again.
void TDataSet::FieldKindChanged()
{
    FCalcFieldsVersion = ~FFieldListVersion;
}

void TDataSet::GetCalcFields(TRecordBuffer *buffer)
{
    // Outside dsBrowse the calculation runs only with FAutoCalcFields on.
    if (!buffer || !HasCalcFields() || !(FAutoCalcFields || FState == TDataSetState::dsBrowse))
        return;
    TRecordBuffer *const old = FCalcBuffer;
    FCalcBuffer = buffer;
    const TDataSetState oldState = SetTempState(TDataSetState::dsCalcFields);
    // Runs also when the handler throws. The earlier buffer is put back and not cleared, so nested
    // calculations work.
    const auto restore = qScopeGuard([this, oldState, old] {
        RestoreState(oldState);
        FCalcBuffer = old;
    });
    DoOnCalcFields();
}

bool TDataSet::GetFieldData(TField *field, QVariant *buffer) const
{
    Q_UNUSED(field);
    Q_UNUSED(buffer);
    return false;
}

void TDataSet::SetFieldData(TField *field, const QVariant *buffer)
{
    Q_UNUSED(field);
    Q_UNUSED(buffer);
}

// The base has no direct way to read and leaves the value untouched, so a caller must check the
// result before using it.
TDataSet::TDirectRead TDataSet::ReadFieldInt64(const TField *field, qint64 &value) const
{
    Q_UNUSED(field);
    Q_UNUSED(value);
    return TDirectRead::Unanswered;
}

TDataSet::TDirectRead TDataSet::ReadFieldText(const TField *field, QString &value) const
{
    Q_UNUSED(field);
    Q_UNUSED(value);
    return TDirectRead::Unanswered;
}

TDataSet::TDirectRead TDataSet::ReadFieldString(const TField *field, QString &value) const
{
    Q_UNUSED(field);
    Q_UNUSED(value);
    return TDirectRead::Unanswered;
}

// False tells the caller that nothing was written.
bool TDataSet::WriteFieldInt64(TField *field, qint64 value)
{
    Q_UNUSED(field);
    Q_UNUSED(value);
    return false;
}

bool TDataSet::WriteFieldDouble(TField *field, double value)
{
    Q_UNUSED(field);
    Q_UNUSED(value);
    return false;
}

bool TDataSet::WriteFieldText(TField *field, const QString &value)
{
    Q_UNUSED(field);
    Q_UNUSED(value);
    return false;
}

TDataSet::TDirectRead TDataSet::ReadFieldDouble(const TField *field, double &value) const
{
    Q_UNUSED(field);
    Q_UNUSED(value);
    return TDirectRead::Unanswered;
}

// The result is an empty stream in every mode, never null, and the caller owns it.
std::unique_ptr<TMemoryStream> TDataSet::CreateBlobStream(TField *field, TBlobStreamMode mode)
{
    Q_UNUSED(field);
    Q_UNUSED(mode);
    return std::make_unique<TMemoryStream>();
}

// --- Bookmarks and searching -------------------------------------------------------------------------

bool TDataSet::BookmarkAvailable() const
{
    // A record being inserted has no bookmark of its own yet, so dsInsert is left out.
    return Active() && !IsEmpty() && ActiveBuffer() &&
           (FState == TDataSetState::dsBrowse || FState == TDataSetState::dsEdit) &&
           GetBookmarkFlag(ActiveBuffer()) == TBookmarkFlag::bfCurrent;
}

TBookmark TDataSet::GetBookmark() const
{
    return BookmarkAvailable() ? GetBookmarkData(ActiveBuffer()) : TBookmark();
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    if (bookmark.isEmpty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark);
    // An exact match is required, so a bookmark whose record is gone raises an error and does not
    // land on a neighbour.
    Resync({TResyncMode::rmExact, TResyncMode::rmCenter});
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    Q_UNUSED(bookmark);
    return false;
}

// Gives 0 for any pair, so the result says nothing about equality unless a descendant compares the
// bytes.
int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    Q_UNUSED(a);
    Q_UNUSED(b);
    return 0;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, const TLocateOptions &options)
{
    Q_UNUSED(keyFields);
    Q_UNUSED(keyValues);
    Q_UNUSED(options);
    return false;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    Q_UNUSED(keyFields);
    Q_UNUSED(keyValues);
    Q_UNUSED(resultFields);
    return {};
}

// --- Controls and events -----------------------------------------------------------------------------

void TDataSet::DisableControls()
{
    if (FDisableCount == 0) {
        // Links hear it before the count rises, so that it is not held back like other events.
        SendToLinks(TDataEvent::deDisabledStateChange, 0);
        // Kept so that EnableControls can tell whether the state changed in the meantime; state
        // events themselves are not queued.
        FDisableState = FState;
        FHasPendingEvent = false;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    // Calls nest: after two calls of DisableControls only the second EnableControls reaches the
    // links.
    if (--FDisableCount != 0)
        return;
    SendToLinks(TDataEvent::deDisabledStateChange, 1);
    if (FDisableState != FState)
        SendToLinks(TDataEvent::deUpdateState, 0);
    // A dataset that was closed before and is closed now has nothing to show, so the pending event
    // is dropped.
    if (FHasPendingEvent && (FDisableState != TDataSetState::dsInactive || FState != TDataSetState::dsInactive))
        SendToLinks(FPendingEvent, 0);
    FHasPendingEvent = false;
}

void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    // The info of this event is the field itself. FModified is set even while controls are
    // disabled, since the choice between Post and Cancel depends on it.
    if (event == TDataEvent::deFieldChange) {
        auto *field = reinterpret_cast<TField *>(info);
        if (field && field->IsDataField())
            FModified = true;
    }
    if (FDisableCount == 0) {
        SendToLinks(event, info);
        return;
    }
    // While controls are disabled, links hear one summary event when they are enabled again. A
    // close in between (a reopen) made new fields, which only a layout change tells them of.
    if (event == TDataEvent::deLayoutChange ||
        (event == TDataEvent::deUpdateState && FState == TDataSetState::dsInactive)) {
        FPendingEvent = TDataEvent::deLayoutChange;
        FHasPendingEvent = true;
    } else if (event == TDataEvent::deDataSetChange || event == TDataEvent::deDataSetScroll ||
               event == TDataEvent::deRecordChange || event == TDataEvent::deFieldChange) {
        // A pending layout change is not replaced by this weaker event.
        if (!FHasPendingEvent)
            FPendingEvent = TDataEvent::deDataSetChange;
        FHasPendingEvent = true;
    } else if (event == TDataEvent::deCheckBrowseMode || event == TDataEvent::deUpdateRecord) {
        // Passed on at once even while disabled, because input pending in a link must reach the
        // record before it is posted.
        SendToLinks(event, info);
    }
}

void TDataSet::SendToLinks(TDataEvent event, qintptr info)
{
    if (FDataSources.IsEmpty())
        return;
    // A link may detach its source while it hears the event; every source listed now hears it.
    FDataSources.ForEach([event, info](TDataSource *source) { source->NotifyDataLinks(event, info); });
}

void TDataSet::AddDataSource(TDataSource *source)
{
    // Added first, so that UpdateBufferCount also counts the links of the new source.
    FDataSources.Add(source);
    if (Active())
        UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource *source)
{
    FDataSources.Remove(source);
}

} // namespace Tallowin
