/*
 * Implements a dataset over a record store: FRecs holds the records and FCurRec is the cursor, a
 * 0-based index into it. A fetch goes through GetRecord and FetchRecord, which move the cursor and
 * copy a stored record into a buffer; Post and Delete change the store and renumber the filtered
 * records. Field reads and writes work on the record TryGetActiveRecData picks for the current
 * state, with direct paths that skip the QVariant route where the record's form allows it. A
 * client filter makes the record under test the active one while its expression, plan or event
 * runs. Locating tries the current record, then the store, then a walk with Next. InternalOpen has
 * to make the store before buffers can be allocated, and InternalClose drops everything that
 * points into it.
 */
#include "datasets/TDLDataSet.h"

#include "datasets/DLFieldClasses.h"
#include "datasets/TDLBlobStream.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLSQLiteRecData.h"
#include "datasets/TDLStringField.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "platform/dataaccess/TMemoryStream.h"
#include "sql/SQLQuoting.h"
#include "values/ByteForms.h"
#include "values/StoredGuids.h"
#include "values/TextHelpers.h"

#include <QScopeGuard>
#include <QUuid>

#include <climits>
#include <cstring>
#include <typeinfo>

namespace Tallowin {

namespace {

// An unchecked downcast: the dataset's buffers come from AllocRecordBuffer, which has the store
// make them as TDLRecData. A null buffer stays null, so callers can test the result.
TDLRecData *Rec(TRecordBuffer *buffer)
{
    return static_cast<TDLRecData *>(buffer);
}

// The integer types of up to 32 bits, which LocateRecordOf widens to qint64: a key of 5 held as
// int then has the LongLong type FindInStore asks for. Bool is not among them, because a boolean
// field is matched against a Bool key.
bool IsIntegerKind(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
        return true;
    default:
        return false;
    }
}

// Cuts trailing blanks only, no tabs or other white space: "ab  " becomes "ab", and a text of
// blanks becomes empty. FindInStore repeats this rule on its own, so the two have to stay alike.
QString TrimRight(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace

// Doubles every single quote inside and puts one at each end: O'Neil becomes 'O''Neil', and an
// empty text becomes a pair of quotes.
QString QuotedSQLString(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + result + QLatin1Char('\'');
}

TDLDataSet::TDLDataSet(QObject *parent) : TDataSet(parent)
{
    RegisterDLFieldClasses();
    FExpr.OnGetIdentifier = [this](const QString &name, QVariant &value) { GetIdentifierValue(name, value); };
    // Remembers the type of the handler just installed. PlannedFilterAnswer compares against it,
    // so the plan, which reads slots without asking any handler, is used only while identifiers
    // still resolve through GetIdentifierValue.
    FOwnIdentifierHandler = &FExpr.OnGetIdentifier.target_type();
    FExpr.OnCustomLike = [this](const QVariant &value, const QVariant &pattern, bool &result) {
        CustomLike(value, pattern, result);
    };
    // Filters start out case-sensitive; SetFilterOptions changes this according to
    // foCaseInsensitive.
    FExpr.SetCaseInsensitive(false);
    FExpr.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    FExpr.SetTimeFormat(QStringLiteral("hh:mm:ss.zzz"));
    FExpr.SetDecimalSeparator(QLatin1Char('.'));
}

// The close has to happen here, while this class is still whole: a virtual call made from the base
// destructor would no longer reach InternalClose. The catch keeps an exception from leaving the
// destructor, which would end the program.
TDLDataSet::~TDLDataSet()
{
    try {
        CloseForDestruction();
    } catch (...) {
        // A close that fails while the dataset goes away has nobody left to tell.
    }
}

// --- Opening and closing -----------------------------------------------------------------------------

void TDLDataSet::InternalOpen()
{
    // The definitions are rebuilt from the data fields that exist already, and only then are
    // default or missing fields made from them. The store is created last, when the field list is
    // complete.
    InternalInitFieldDefs();
    if (DefaultFields())
        CreateFields();
    AddMissingFields();
    FRecs = CreateDataSetData();
    // Minus one stands before the first record, so the first gmNext fetch raises the cursor to 0.
    FCurRec = -1;
    // The buffer for old values is a record made by the store, so it can only follow FRecs.
    // Without a store there is none, and a read in the dsOldValue state then finds no record.
    if (FRecs)
        FOldBuffer = FRecs->CreateRecData(GetRecDataClass());
    FFilteredCount = 0;
}

// Releases what refers to the store before the store itself: the pin on a buffer this class does
// not own, then FOldBuffer, since a record reaches back to its store through DataSetData(). The
// cursor and the filter plan are reset because both hold positions in the store that is gone.
void TDLDataSet::InternalClose()
{
    if (FPinnedBuffer) {
        FPinnedBuffer->SetPinned(false);
        FPinnedBuffer = nullptr;
    }
    FOldBuffer.reset();
    FRecs.reset();
    FCurRec = -1;
    // A store made by the next open may come at the same address; its plan is read afresh.
    FFilterPlanTried = false;
    FFilterPlan.Clear();
}

// Describes the data by the fields already present. Only fkData fields get a definition; fields of
// other kinds, such as calculated ones, have no slot to describe.
void TDLDataSet::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    for (const auto &field : Fields())
        if (field->FieldKind() == TFieldKind::fkData)
            FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
}

// The passing records are numbered before the base step, so whatever that step runs already sees a
// valid FFilteredCount and the Index values that FilteredRecNo reads.
void TDLDataSet::DoAfterOpen()
{
    if (IsClientFiltered()) {
        CalcRecordCount();
        NumberFilteredRecords();
    }
    TDataSet::DoAfterOpen();
}

// Closing saves a pending edit or insert instead of dropping it. When Post throws, the change is
// cancelled and the exception is not passed on, so the close can go ahead.
void TDLDataSet::DoBeforeClose()
{
    TDataSet::DoBeforeClose();
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) {
        try {
            Post();
        } catch (...) {
            Cancel();
        }
    }
}

// Writes each record's number among the passing records into its Index, or -1 when the filter
// rejects it. If only the second and fourth of four records pass, the values are -1, 1, -1, 2 and
// FFilteredCount is 2. FilteredRecNo, FilteredCount and SetRecNo rely on these numbers, so this
// has to run after every change to the store or the filter.
void TDLDataSet::NumberFilteredRecords()
{
    if (!FRecs)
        return;
    int passing = 0;
    const int count = FRecs->Count();
    for (int i = 0; i < count; ++i) {
        TDLRecData *record = FRecs->GetItems(i);
        if (!record)
            continue;
        if (FilterRecord(record))
            record->SetIndex(++passing);
        else
            record->SetIndex(-1);
    }
    FFilteredCount = passing;
}

// At this level no key is known. An empty FKeyFieldNames turns off the steps that go by key:
// InternalPost saves no key values, InternalRefresh restores by record number alone and
// LocatePostedRecord answers false.
void TDLDataSet::Initialize()
{
    FInitialized = true;
    FKeyFieldNames.clear();
}

// Runs Initialize on first need only; the flag is set inside Initialize, so further calls do
// nothing while it stays set.
void TDLDataSet::EnsureInitialized()
{
    if (!FInitialized)
        Initialize();
}

// --- Buffers and fetching ----------------------------------------------------------------------------

std::unique_ptr<TRecordBuffer> TDLDataSet::AllocRecordBuffer()
{
    // Buffers are made by the store with the same record class as stored records, which is what
    // lets FetchRecord and InternalPost copy whole records with Assign.
    DataAccessAssert(FRecs != nullptr, "a record buffer needs a store");
    return FRecs->CreateRecData(GetRecDataClass());
}

void TDLDataSet::InternalInitRecord(TRecordBuffer *buffer)
{
    Rec(buffer)->Init();
}

// Repeats FetchRecord until a record passes the filter or the fetch itself ends. With records 0 to
// 4 of which only 1 and 4 pass, gmNext from 1 reads 2, 3 and 4 into the same buffer and stops at
// 4. After grEOF or grBOF the buffer may hold a rejected record, so the caller must go by the
// result.
TGetResult TDLDataSet::GetRecord(TRecordBuffer *buffer, TGetMode mode, bool doCheck)
{
    TDLRecData *record = Rec(buffer);
    TGetResult result;
    for (;;) {
        result = FetchRecord(record, mode, doCheck);
        // Unfiltered (FilterRecord's own first answer) without the call.
        if (result != TGetResult::grOK || !Filtered() || FilterRecord(record))
            break;
        // A rejected current record would be read again without end. Going backwards instead stops
        // at a passing record or at grBOF.
        if (mode == TGetMode::gmCurrent)
            mode = TGetMode::gmPrior;
    }
    return result;
}

// Moves the cursor as mode asks and copies the stored record there into buffer, without looking at
// the filter. A negative count means the number of records is not known yet; gmNext then has no
// upper limit, and the end shows only when the store has no record to give.
TGetResult TDLDataSet::FetchRecord(TDLRecData *buffer, TGetMode mode, bool doCheck)
{
    if (!FRecs)
        return TGetResult::grError;
    FRecs->UpdateBufferCount();
    const int count = GetUnfilteredCount();
    if (count == 0)
        return TGetResult::grEOF;
    const bool countKnown = count >= 0;
    TGetResult result = TGetResult::grOK;
    switch (mode) {
    // At the last record the cursor stays put: with 3 records and FCurRec 2 the answer is grEOF,
    // while FCurRec -1 moves on to 0.
    case TGetMode::gmNext:
        if (countKnown && FCurRec >= count - 1)
            result = TGetResult::grEOF;
        else
            ++FCurRec;
        break;
    // After InternalLast the cursor stands one past the last record, so with 3 records the first
    // step back goes from 3 to 2. At 0 or -1 it does not move and the answer is grBOF.
    case TGetMode::gmPrior:
        if (FCurRec > 0)
            --FCurRec;
        else
            result = TGetResult::grBOF;
        break;
    case TGetMode::gmCurrent:
        if (FCurRec < 0 || (countKnown && FCurRec >= count))
            result = TGetResult::grError;
        break;
    }
    // Within the switch only gmCurrent yields grError, when the cursor stands on no record.
    // doCheck decides whether the caller gets an exception or the result code.
    if (result == TGetResult::grError && doCheck)
        throw EDatabaseError(QStringLiteral("Record not found"));
    if (result != TGetResult::grOK)
        return result;
    TDLRecData *stored = FRecs->GetItems(FCurRec);
    // The store has nothing at this index, so the data ends here. The cursor is set to the store's
    // present Count, just behind its records, so that a following gmPrior steps back onto the one
    // before it.
    if (!stored) {
        FCurRec = FRecs->Count();
        return TGetResult::grEOF;
    }
    // The copy is stamped with what belongs to this fetch: a stored record may not know its
    // position, so the bookmark is set from FCurRec, and Index carries the filtered number along.
    // GetCalcFields comes last because calculated values are worked out from the fields just
    // copied.
    buffer->Assign(*stored);
    buffer->SetBookmarkFlag(TBookmarkFlag::bfCurrent);
    buffer->UpdateBookmark(FCurRec);
    buffer->SetIndex(stored->Index());
    GetCalcFields(buffer);
    return TGetResult::grOK;
}

// Sets the cursor behind the last record, not on it: with 10 records it becomes 10, and the
// gmPrior fetch that follows lands on 9. INT_MAX stands for an end that is not known yet.
void TDLDataSet::InternalLast()
{
    // The store's own count, so that Last reaches the last record also under a client filter.
    FCurRec = ValidRecordCount() ? GetUnfilteredCount() : INT_MAX;
}

// --- Counts and record numbers -----------------------------------------------------------------------

int TDLDataSet::GetUnfilteredCount() const
{
    return FRecs ? FRecs->Count() : 0;
}

// The 1-based position in the store, or 0 when there are no records or one is being edited or
// inserted. The cursor is first brought to the active record, because filling the buffers may have
// left FCurRec on another row. During dsCalcFields it is left alone, since FetchRecord calls
// GetCalcFields with the cursor on the record being read.
int TDLDataSet::GetUnfilteredRecNo() const
{
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert || RecordCount() <= 0)
        return 0;
    if (State() != TDataSetState::dsCalcFields) {
        try {
            const_cast<TDLDataSet *>(this)->UpdateCursorPos();
        } catch (const EBookmarkError &) {
            return 1;
        }
    }
    // A cursor before the first record is reported as record 1.
    return FCurRec == -1 ? 1 : FCurRec + 1;
}

// Under a client filter this is the count left by the last NumberFilteredRecords, not one made
// afresh by this call.
int TDLDataSet::FilteredCount() const
{
    if (Active() && IsClientFiltered())
        return FFilteredCount;
    return GetUnfilteredCount();
}

// Under a client filter the number is the Index kept in the stored record, so the fourth stored
// record may be number 2. When the active record's bookmark is no longer found, the cursor is used
// where it stands; a cursor outside the store gives -1.
int TDLDataSet::FilteredRecNo() const
{
    if (!Active() || !IsClientFiltered())
        return GetUnfilteredRecNo();
    if (State() == TDataSetState::dsBrowse && BufferedRecordCount() > 0) {
        try {
            const_cast<TDLDataSet *>(this)->UpdateCursorPos();
        } catch (const EBookmarkError &) {
        }
    }
    if (!FRecs || FCurRec < 0 || FCurRec >= FRecs->Count())
        return -1;
    TDLRecData *record = FRecs->GetItems(FCurRec);
    return record ? static_cast<int>(record->Index()) : -1;
}

// Record numbers start at 1, so 0 and anything beyond RecordCount are refused. RestoreCursor asks
// this before it calls SetRecNo.
bool TDLDataSet::PrepareForRecNo(int recNo)
{
    return recNo >= 1 && recNo <= RecordCount();
}

// Values that are out of range or already current return before any scroll event. The upper limit
// is tested only when the count is valid, since otherwise there is nothing to compare with.
void TDLDataSet::SetRecNo(int value)
{
    if (value <= 0 || (ValidRecordCount() && value > RecordCount()) || value == RecNo())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    int index = value - 1;
    if (IsClientFiltered() && FRecs) {
        // Under a client filter record numbers count passing records only.
        index = -1;
        // Looks for the stored record that carries this number: with Index values -1, 1, -1, 2 the
        // value 2 leads to store index 3. Rejected records hold -1 and can never match, as value
        // is at least 1 here.
        for (int i = 0; i < FRecs->Count(); ++i) {
            TDLRecData *record = FRecs->GetItems(i);
            if (record && record->Index() == value) {
                index = i;
                break;
            }
        }
        if (index < 0)
            return;
    }
    FCurRec = index;
    // Resync reads the row at FCurRec and its neighbours into the buffers. Setting FCurRec alone
    // would leave the active buffer on the previous record.
    Resync({TResyncMode::rmCenter});
    DoAfterScroll();
}

// --- Field data --------------------------------------------------------------------------------------

bool TDLDataSet::TryGetActiveRecData(TDLRecData *&record) const
{
    record = nullptr;
    // A running filter wins over the state: fields read by the expression or by OnFilterRecord
    // have to see the record under test, whatever the dataset is doing otherwise.
    if (FFiltering && FFilterBuffer) {
        record = FFilterBuffer;
        return true;
    }
    // The common cases first: the active record while browsing or editing.
    const TDataSetState state = State();
    // An empty dataset may still have an active buffer, so IsEmpty is asked first; without that
    // test fields would read values of no real record.
    if (state == TDataSetState::dsBrowse) {
        if (!IsEmpty())
            record = Rec(ActiveBuffer());
        return record != nullptr;
    }
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) {
        record = Rec(ActiveBuffer());
        return record != nullptr;
    }
    switch (state) {
    case TDataSetState::dsBrowse:
        if (!IsEmpty())
            record = Rec(ActiveBuffer());
        break;
    case TDataSetState::dsCalcFields:
        record = Rec(CalcBuffer());
        break;
    case TDataSetState::dsFilter:
        record = FFilterBuffer;
        break;
    // Old values are served from FOldBuffer, a copy, so the record being edited is not touched. It
    // is reset first and filled only when the active record is bfCurrent and found in the store. A
    // newly inserted record has no stored counterpart and therefore shows the buffer as Init
    // leaves it.
    case TDataSetState::dsOldValue:
        if (FOldBuffer) {
            TDLRecData *old = Rec(FOldBuffer.get());
            old->Init();
            // The old values are those of the stored record under the cursor, when there is one.
            TRecordBuffer *active = ActiveBuffer();
            if (active && GetBookmarkFlag(active) == TBookmarkFlag::bfCurrent && FRecs) {
                const int index = FRecs->GetBookmarkIndex(GetBookmarkData(active));
                if (TDLRecData *stored = index >= 0 ? FRecs->GetItems(index) : nullptr)
                    old->Assign(*stored);
            }
            record = old;
        }
        break;
    // No record is offered in these states: record stays null, so FieldIsNull answers true and
    // GetFieldData false.
    case TDataSetState::dsInactive:
    case TDataSetState::dsSetKey:
    case TDataSetState::dsBlockRead:
    case TDataSetState::dsInternalCalc:
    case TDataSetState::dsOpening:
        break;
    // The remaining states work on the active buffer, which may itself be null.
    default:
        record = Rec(ActiveBuffer());
        break;
    }
    return record != nullptr;
}

TDLRecData *TDLDataSet::GetActiveRecData() const
{
    TDLRecData *record = nullptr;
    TryGetActiveRecData(record);
    return record;
}

std::unique_ptr<TDLRecData> TDLDataSet::CreateRecData()
{
    DataAccessAssert(FRecs != nullptr, "CreateRecData needs an open dataset");
    return FRecs->CreateRecData(GetRecDataClass());
}

// Takes ownership of a record and puts it straight into the store, past Post: no field event is
// raised, FCurRec stays and the filtered records are not numbered again. Without append the record
// goes in at the cursor, and a cursor of -1 counts as 0.
void TDLDataSet::InsertRecData(std::unique_ptr<TDLRecData> record, bool append)
{
    DataAccessAssert(FRecs != nullptr, "InsertRecData needs an open dataset");
    if (append)
        FRecs->Append(std::move(record));
    else
        FRecs->Insert(std::max(FCurRec, 0), std::move(record));
}

// False means null or no active record. Passing a null buffer asks only whether there is a value.
// GUIDs are kept in the record as QUuid but handed out as text, and SetFieldData turns that text
// back into a QUuid.
bool TDLDataSet::GetFieldData(TField *field, QVariant *buffer) const
{
    TDLRecData *record = nullptr;
    if (!TryGetActiveRecData(record))
        return false;
    switch (field->DataType()) {
    case TFieldType::ftGuid: {
        QVariant guid;
        if (!record->GetField(field, &guid))
            return false;
        if (buffer)
            *buffer = GUIDToString(guid.value<QUuid>(), true);
        return true;
    }
    // For the blob types the presence flag is asked first, and the bytes are fetched only when
    // there is a value and the caller wants it. A mere null test therefore never asks the record
    // for its blob.
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        if (!record->GetHasData(field))
            return false;
        if (buffer)
            *buffer = record->GetBlobData(field);
        return true;
    default:
        return record->GetField(field, buffer);
    }
}

namespace {

// The types that travel as one qint64 on the direct paths; a boolean is read as 0 or 1.
bool IsInt64Type(TFieldType type)
{
    return type == TFieldType::ftInteger || type == TFieldType::ftLargeint || type == TFieldType::ftBoolean;
}

bool IsStringType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftWideString;
}

// The types that travel as a double on the direct paths, dates and times included.
bool IsDoubleType(TFieldType type)
{
    return type == TFieldType::ftFloat || type == TFieldType::ftCurrency || type == TFieldType::ftDate ||
           type == TFieldType::ftTime || type == TFieldType::ftDateTime;
}

// What the slot of a field holds in a SQLite record under a direct read: an engine integer or
// double held inline (its storage class and eight bytes) reads as the record's GetField reads it.
// Unanswered otherwise (a record of another class, the record-number column, a slot the store does
// not have, any other form), and the read goes through GetField.
struct TEngineValue
{
    TDataSet::TDirectRead Read = TDataSet::TDirectRead::Unanswered;
    int StorageClass = 0;
    qint64 Bits = 0;
};

TEngineValue EngineValueOf(const TDLRecData *record, const TField *field)
{
    TEngineValue held;
    // The class is compared exactly, because a class derived from TDLSQLiteRecData may read its
    // slots in another way. Records with plain values are left to DirectReadRecord and
    // BrowsedPlainRecord.
    if (!record || record->PlainValues() || typeid(*record) != typeid(TDLSQLiteRecData))
        return held;
    const TDLDataSetData *store = record->DataSetData();
    const int slot = store->GetFieldIndex(field);
    // A slot whose type differs from the field's needs a conversion that a raw read would skip, so
    // it stays unanswered like a slot that does not exist.
    if (slot < 0 || slot >= record->FieldCount() || slot == store->RecordNumberSlot() ||
        store->SlotType(slot) != field->DataType())
        return held;
    const auto *engine = static_cast<const TDLSQLiteRecData *>(record);
    // A missing value is a full answer, Null. A value that is present but not held inline, such as
    // a text, leaves Read at Unanswered.
    if (!engine->HasValueAt(slot))
        held.Read = TDataSet::TDirectRead::Null;
    else if (engine->HeldInline8(slot, held.Bits))
        held.Read = TDataSet::TDirectRead::Value;
    held.StorageClass = engine->StorageClassAt(slot);
    return held;
}

// Accepts only an engine integer; an integer field whose slot holds a double is left to GetField.
// Any nonzero boolean becomes 1, so a stored 5 reads as 1.
TDataSet::TDirectRead ReadEngineInt64(const TDLRecData *record, const TField *field, qint64 &value)
{
    const TEngineValue held = EngineValueOf(record, field);
    if (held.Read != TDataSet::TDirectRead::Value)
        return held.Read;
    if (held.StorageClass != TDLSQLiteRecData::ClassInteger)
        return TDataSet::TDirectRead::Unanswered;
    value = field->DataType() == TFieldType::ftBoolean ? (held.Bits != 0 ? 1 : 0) : held.Bits;
    return TDataSet::TDirectRead::Value;
}

// An engine integer is converted by value, 3 to 3.0. For an engine double the eight bytes are the
// number itself, so they are copied with memcpy; a cast would turn the bit pattern into some huge
// integer value.
TDataSet::TDirectRead ReadEngineDouble(const TDLRecData *record, const TField *field, double &value)
{
    const TEngineValue held = EngineValueOf(record, field);
    if (held.Read != TDataSet::TDirectRead::Value)
        return held.Read;
    if (held.StorageClass == TDLSQLiteRecData::ClassInteger)
        value = static_cast<double>(held.Bits);
    else if (held.StorageClass == TDLSQLiteRecData::ClassFloat)
        std::memcpy(&value, &held.Bits, sizeof value);
    else
        return TDataSet::TDirectRead::Unanswered;
    return TDataSet::TDirectRead::Value;
}

} // namespace

// Finds the record and slot for a raw read outside the quickest path, or null when the value has
// to go through GetField: the field type does not fit, there is no active record, the record
// converts its values, or slot and field differ in type. slot has a meaning only when the result
// is not null.
TDLRecData *TDLDataSet::DirectReadRecord(const TField *field, bool typeFits, int &slot) const
{
    if (!typeFits)
        return nullptr;
    TDLRecData *record = nullptr;
    // Browsing, the common case, reads the active buffer without the general state switch.
    if (!FFiltering && State() == TDataSetState::dsBrowse) {
        if (BufferedRecordCount() == 0)
            return nullptr;
        record = Rec(ActiveBuffer());
        if (record == nullptr)
            return nullptr;
    } else if (!TryGetActiveRecData(record)) {
        return nullptr;
    }
    if (!record->PlainValues())
        return nullptr;
    const TDLDataSetData *store = record->DataSetData();
    slot = store->GetFieldIndex(field);
    if (slot < 0 || slot >= record->FieldCount())
        slot = record->SlotOf(field); // raises the range error
    return store->SlotType(slot) == field->DataType() ? record : nullptr;
}

namespace {

// The store's slot for a field of the dataset owning the store, kept in the field while the
// store and every field name stay (GetFieldIndex's answer changes only with them).
Q_ALWAYS_INLINE int SlotInStore(const TField *field, const TDLDataSetData *store)
{
    // The cached slot counts only while both store and epoch agree. The epoch is process-wide, so
    // renaming any field makes every cached slot be looked up again. A field without a slot is
    // cached too, which is why callers still test for a negative number.
    TField::TSlotCache &cache = field->SlotCache();
    const quint64 epoch = TField::FieldNamesEpoch();
    if (cache.Store == store && cache.Epoch == epoch)
        return cache.Slot;
    const int slot = store->GetFieldIndex(field);
    cache.Store = store;
    cache.Epoch = epoch;
    cache.Slot = slot;
    return slot;
}

// The record when it has a slot of the field's type for the field (and, with plainOnly, keeps
// plain values), with that slot; null otherwise.
Q_ALWAYS_INLINE const TDLRecData *WithFieldSlot(const TDLRecData *record, const TField *field, bool plainOnly,
                                                int &slot)
{
    if (record == nullptr || (plainOnly && !record->PlainValues()))
        return nullptr;
    const TDLDataSetData *store = record->DataSetData();
    slot = SlotInStore(field, store);
    if (slot < 0 || slot >= record->FieldCount() || store->SlotType(slot) != field->DataType())
        return nullptr;
    return record;
}

// The browsed active record when it is an engine record (one whose class converts values), else
// null.
Q_ALWAYS_INLINE const TDLRecData *EngineRecordOf(bool browsing, const TRecordBuffer *active)
{
    const auto *record = static_cast<const TDLRecData *>(active);
    return browsing && record != nullptr && !record->PlainValues() ? record : nullptr;
}

} // namespace

// The quickest path, for plain records while browsing and not filtering. Null is not an answer
// about the value: the caller goes on to the general path, which handles the other states.
Q_ALWAYS_INLINE const TDLRecData *TDLDataSet::BrowsedPlainRecord(const TField *field, int &slot) const
{
    if (FFiltering || State() != TDataSetState::dsBrowse || BufferedRecordCount() == 0)
        return nullptr;
    return WithFieldSlot(Rec(ActiveBuffer()), field, true, slot);
}

// Tries the cheapest way first: an engine record while browsing, then a plain record while
// browsing, then any other active record. Unanswered means the caller has to read through the
// general route. An ftInteger in an engine record is unanswered both in the first branch and at
// the end, so the short path and the long one agree.
TDataSet::TDirectRead TDLDataSet::ReadFieldInt64(const TField *field, qint64 &value) const
{
    int slot = -1;
    const TFieldType type = field->DataType();
    // Browsing an engine record: what the general path below ends in for it.
    if (const TDLRecData *engine =
            IsInt64Type(type)
                ? EngineRecordOf(!FFiltering && State() == TDataSetState::dsBrowse && BufferedRecordCount() > 0,
                                 ActiveBuffer())
                : nullptr)
        return type == TFieldType::ftInteger ? TDirectRead::Unanswered : ReadEngineInt64(engine, field, value);
    // Browsing, a value held inline: the slot read as ReadInt64 reads it.
    if (const TDLRecData *record = IsInt64Type(type) ? BrowsedPlainRecord(field, slot) : nullptr) {
        // HeldFixed succeeds when the value lies in the slot itself, which saves the call to
        // ReadInt64. Any other form goes to ReadInt64, whose false stands for null.
        qint64 fixed = 0;
        if (record->HasValueAt(slot) && record->HeldFixed(slot, fixed)) {
            value = type == TFieldType::ftBoolean ? (fixed != 0 ? 1 : 0) : fixed;
            return TDirectRead::Value;
        }
        return record->ReadInt64(slot, value) ? TDirectRead::Value : TDirectRead::Null;
    }
    if (const TDLRecData *record = DirectReadRecord(field, IsInt64Type(type), slot))
        return record->ReadInt64(slot, value) ? TDirectRead::Value : TDirectRead::Null;
    if (type == TFieldType::ftLargeint || type == TFieldType::ftBoolean)
        return ReadEngineInt64(GetActiveRecData(), field, value);
    return TDirectRead::Unanswered;
}

// Built like ReadFieldInt64. For engine records only ftFloat and ftCurrency are answered: how
// dates and times are stored there depends on the storage settings, as DirectWriteRecord notes, so
// their eight bytes need not be a double in the field's meaning.
TDataSet::TDirectRead TDLDataSet::ReadFieldDouble(const TField *field, double &value) const
{
    int slot = -1;
    const TFieldType type = field->DataType();
    // Browsing an engine record: what the general path below ends in for it.
    if (const TDLRecData *engine =
            IsDoubleType(type)
                ? EngineRecordOf(!FFiltering && State() == TDataSetState::dsBrowse && BufferedRecordCount() > 0,
                                 ActiveBuffer())
                : nullptr)
        return type == TFieldType::ftFloat || type == TFieldType::ftCurrency ? ReadEngineDouble(engine, field, value)
                                                                             : TDirectRead::Unanswered;
    // Browsing, a value held inline: the slot read as ReadDouble reads it.
    if (const TDLRecData *record = IsDoubleType(type) ? BrowsedPlainRecord(field, slot) : nullptr) {
        qint64 bits = 0;
        if (record->HasValueAt(slot) && record->HeldFixed(slot, bits)) {
            // The fixed bits of these types are those of a double, so they are copied and not
            // converted.
            std::memcpy(&value, &bits, sizeof value);
            return TDirectRead::Value;
        }
        return record->ReadDouble(slot, value) ? TDirectRead::Value : TDirectRead::Null;
    }
    if (const TDLRecData *record = DirectReadRecord(field, IsDoubleType(type), slot))
        return record->ReadDouble(slot, value) ? TDirectRead::Value : TDirectRead::Null;
    if (type == TFieldType::ftFloat || type == TFieldType::ftCurrency)
        return ReadEngineDouble(GetActiveRecData(), field, value);
    return TDirectRead::Unanswered;
}

// Null memos are Unanswered here as well, not Null; this path answers only when it can hand out a
// text.
TDataSet::TDirectRead TDLDataSet::ReadFieldText(const TField *field, QString &value) const
{
    // Only a text held whole as a string, in a record that is not being edited (an edited
    // record's blob values may live in the blob cache).
    TDLRecData *record = nullptr;
    if (field->DataType() != TFieldType::ftWideMemo || !TryGetActiveRecData(record) || record->Pinned())
        return TDirectRead::Unanswered;
    const int slot = record->SlotOf(field);
    const QString *text = record->HeldText(slot);
    if (text == nullptr || !record->HasValueAt(slot) || !record->HeldTextIsBlobText(slot))
        return TDirectRead::Unanswered;
    value = *text;
    return TDirectRead::Value;
}

TDataSet::TDirectRead TDLDataSet::ReadFieldString(const TField *field, QString &value) const
{
    // Browsing, a text held as written, or null: what ReadText gives, for records of any class
    // (TDLStringField reads ReadText for every record class).
    if (!IsStringType(field->DataType()) || FFiltering || State() != TDataSetState::dsBrowse ||
        BufferedRecordCount() == 0)
        return TDirectRead::Unanswered;
    int slot = -1;
    if (const TDLRecData *record = WithFieldSlot(Rec(ActiveBuffer()), field, false, slot)) {
        // The record-number column keeps no value in its slot although it is not null, so a
        // missing value there says nothing and is left to the general read. For every other slot
        // it means null.
        if (!record->HasValueAt(slot))
            return slot == record->DataSetData()->RecordNumberSlot() ? TDirectRead::Unanswered : TDirectRead::Null;
        if (const QString *text = record->HeldText(slot)) {
            value = *text;
            return TDirectRead::Value;
        }
    }
    return TDirectRead::Unanswered;
}

// Finds the record and slot for a write that goes past SetField, or null, in which case the write
// has to take the general path. Only edit and insert state qualify, and not while a filter runs,
// because field access then belongs to the record under test.
Q_ALWAYS_INLINE TDLRecData *TDLDataSet::DirectWriteRecord(const TField *field, int &slot) const
{
    const TDataSetState state = State();
    if (FFiltering || (state != TDataSetState::dsInsert && state != TDataSetState::dsEdit))
        return nullptr;
    TDLRecData *record = Rec(ActiveBuffer());
    // Only the plain record class and the SQLite one, whose SetField tags these values with
    // their default storage class and stores them as the plain one does; another class may
    // convert in SetField.
    if (record == nullptr)
        return nullptr;
    const bool sqlite = typeid(*record) == typeid(TDLSQLiteRecData);
    if (!sqlite && typeid(*record) != typeid(TDLRecData))
        return nullptr;
    const TDLDataSetData *store = record->DataSetData();
    slot = SlotInStore(field, store);
    if (slot < 0 || slot >= record->FieldCount() || slot == store->RecordNumberSlot() ||
        store->SlotType(slot) != field->DataType())
        return nullptr;
    if (sqlite) {
        // Dates, times and GUIDs are stored as the storage settings choose.
        const TFieldType type = field->DataType();
        if (type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime ||
            type == TFieldType::ftGuid)
            return nullptr;
        // The storage class tells a later read how to take the slot's eight bytes:
        // ReadEngineDouble converts or copies them depending on it. It is set before the value, so
        // a caller that receives this record has to go on and write the slot, as FinishDirectWrite
        // does.
        static_cast<TDLSQLiteRecData *>(record)->SetStorageClassAt(slot, TDLSQLiteRecData::DefaultStorageClass(type));
    }
    return record;
}

namespace {

// The end of a direct write: the value into the record's slot, then the field change that a
// write through SetFieldData tells; false without a record (the write takes the general path).
template <class F> bool FinishDirectWrite(TDataSet &dataSet, TField *field, TDLRecData *record, int slot, F write)
{
    if (record == nullptr)
        return false;
    // The value is in the record before the event goes out, so anything that reads the field in
    // response gets the new one.
    write(*record, slot);
    dataSet.DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(field));
    return true;
}

} // namespace

// False means that nothing was written and no event was raised; the caller can then send the same
// value through SetFieldData. WriteFieldDouble keeps to the same rule, and so does WriteFieldText.
bool TDLDataSet::WriteFieldInt64(TField *field, qint64 value)
{
    int slot = -1;
    TDLRecData *record = IsInt64Type(field->DataType()) ? DirectWriteRecord(field, slot) : nullptr;
    return FinishDirectWrite(*this, field, record, slot,
                             [value](TDLRecData &target, int at) { target.WriteInt64(at, value); });
}

bool TDLDataSet::WriteFieldDouble(TField *field, double value)
{
    int slot = -1;
    TDLRecData *record = IsDoubleType(field->DataType()) ? DirectWriteRecord(field, slot) : nullptr;
    return FinishDirectWrite(*this, field, record, slot,
                             [value](TDLRecData &target, int at) { target.WriteDouble(at, value); });
}

bool TDLDataSet::WriteFieldText(TField *field, const QString &value)
{
    // A wide memo's text: what a blob stream's write leaves (TDLBlobStream), without the stream.
    if (field->DataType() == TFieldType::ftWideMemo) {
        TDLRecData *record = GetActiveRecData();
        if (record == nullptr)
            return false;
        field->SetModified(true);
        // The memo is kept as UTF-16 bytes without a terminator, two per code unit: "abc" makes 6
        // bytes. Because SetHasData follows with true, an empty text is stored as an empty value
        // and not as null.
        record->SetBlobData(field, QByteArray(reinterpret_cast<const char *>(value.utf16()), value.size() * 2));
        record->SetHasData(field, true);
        record->SetModified(field, true);
        DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(field));
        return true;
    }
    int slot = -1;
    TDLRecData *record = IsStringType(field->DataType()) ? DirectWriteRecord(field, slot) : nullptr;
    return FinishDirectWrite(*this, field, record, slot,
                             [&value](TDLRecData &target, int at) { target.WriteText(at, value); });
}

// A null buffer clears the field. Blob values take three steps, the bytes, the presence flag and
// the modified flag, while for the other types one SetField call covers the write.
void TDLDataSet::SetFieldData(TField *field, const QVariant *buffer)
{
    TDLRecData *record = nullptr;
    // Writes come almost always in insert or edit state: the active buffer, as
    // TryGetActiveRecData finds it there.
    const TDataSetState state = State();
    const bool editing = !FFiltering && (state == TDataSetState::dsInsert || state == TDataSetState::dsEdit);
    if (editing ? (record = Rec(ActiveBuffer())) != nullptr : TryGetActiveRecData(record)) {
        if (!buffer) {
            if (field->IsBlob()) {
                record->SetBlobData(field, QByteArray());
                record->SetHasData(field, false);
                record->SetModified(field, true);
            } else {
                record->SetField(field, nullptr);
            }
        } else if (field->DataType() == TFieldType::ftGuid) {
            // The mirror of GetFieldData: a GUID arrives as text and is stored as QUuid.
            const QVariant guid = QVariant::fromValue(StringToGUID(buffer->toString()));
            record->SetField(field, &guid);
        } else if (field->IsBlob()) {
            record->SetBlobData(field, buffer->toByteArray());
            record->SetHasData(field, true);
            record->SetModified(field, true);
        } else {
            record->SetField(field, buffer);
        }
    }
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(field));
}

// Without an active record every field counts as null.
bool TDLDataSet::FieldIsNull(TField *field) const
{
    TDLRecData *record = nullptr;
    return !TryGetActiveRecData(record) || !record->GetHasData(field);
}

// The return value tells whether the field has data; bytes is filled in either case, so it should
// be used only after a true result. GetNativeFieldData works the same way on the record's native
// form.
bool TDLDataSet::GetRawFieldData(TField *field, QByteArray &bytes) const
{
    TDLRecData *record = nullptr;
    if (!TryGetActiveRecData(record))
        return false;
    bytes = record->GetRawData(field);
    return record->GetHasData(field);
}

// The presence flag is written after the bytes, so notNull has the last word: with false the field
// ends up null whatever bytes were given. SetNativeFieldData keeps the same order.
void TDLDataSet::SetRawFieldData(TField *field, const QByteArray &bytes, bool notNull)
{
    TDLRecData *record = nullptr;
    if (TryGetActiveRecData(record)) {
        record->SetRawData(field, bytes);
        record->SetHasData(field, notNull);
    }
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(field));
}

bool TDLDataSet::GetNativeFieldData(TField *field, QByteArray &bytes) const
{
    TDLRecData *record = nullptr;
    if (!TryGetActiveRecData(record))
        return false;
    bytes = record->GetNativeData(field);
    return record->GetHasData(field);
}

void TDLDataSet::SetNativeFieldData(TField *field, const QByteArray &bytes, bool notNull)
{
    TDLRecData *record = nullptr;
    if (TryGetActiveRecData(record)) {
        record->SetNativeData(field, bytes);
        record->SetHasData(field, notNull);
    }
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(field));
}

std::unique_ptr<TMemoryStream> TDLDataSet::CreateBlobStream(TField *field, TBlobStreamMode mode)
{
    if (!field || !field->IsBlob())
        throw ECustomException(QStringLiteral("Not a blob field"));
    return std::make_unique<TDLBlobStream>(field, mode);
}

bool TDLDataSet::HasFullData(TField *field) const
{
    // A null value has nothing left to load. GetHasData and GetFullData on one look-up of the slot.
    TDLRecData *record = nullptr;
    if (!TryGetActiveRecData(record))
        return false;
    // The record-number column counts as having data although its slot holds no value. A field
    // without data is reported as full, so callers do not try to load it; one with data is full
    // only when its FullDataBit is set.
    const int slot = record->SlotOf(field);
    const bool hasData = slot == record->DataSetData()->RecordNumberSlot() || record->HasValueAt(slot);
    return !hasData || (record->FlagsAt(slot) & TDLRecData::FullDataBit) != 0;
}

void TDLDataSet::DiscardData(TField *field)
{
    TDLRecData *record = nullptr;
    if (TryGetActiveRecData(record))
        record->DiscardData(field);
}

void TDLDataSet::DiscardData(const TFieldTypes &fieldTypes)
{
    for (const auto &field : Fields())
        if (fieldTypes.count(field->DataType()))
            DiscardData(field.get());
}

QString TDLDataSet::GetGUIDFieldAsString(TField *field, bool quote)
{
    const QString text = field->AsString();
    return quote ? QuotedSQLString(text) : text;
}

// At this level no value is suspicious: the out argument is emptied and the answer is false. The
// three methods that follow do the same for a SQL literal, a variant and bytes; the free functions
// at the end ask through them.
bool TDLDataSet::SuspiciousValueAsText(TField *field, QString &text)
{
    Q_UNUSED(field);
    text.clear();
    return false;
}

bool TDLDataSet::SuspiciousValueAsSQL(TField *field, QString &literal)
{
    Q_UNUSED(field);
    literal.clear();
    return false;
}

bool TDLDataSet::SuspiciousValueAsVariant(TField *field, QVariant &value)
{
    Q_UNUSED(field);
    value = QVariant();
    return false;
}

bool TDLDataSet::SuspiciousValueAsBytes(TField *field, QByteArray &bytes)
{
    Q_UNUSED(field);
    bytes.clear();
    return false;
}

// Before the dataset is open there is no store to ask, so the base set of supported types decides.
TFieldType TDLDataSet::DataTypeToSupportedDataType(TFieldType dataType) const
{
    return FRecs ? FRecs->DataTypeToSupportedDataType(dataType)
                 : TDLDataSetData::SupportedDataType(dataType, TDLDataSetData::BaseSupportedTypes());
}

// An empty factory is the answer for a type the store does not support.
TFieldFactory TDLDataSet::GetFieldClass(TFieldType dataType) const
{
    const TFieldTypes supported = FRecs ? FRecs->SupportedTypes() : TDLDataSetData::BaseSupportedTypes();
    return supported.count(dataType) ? FieldClass(dataType) : TFieldFactory();
}

void TDLDataSet::DataEvent(TDataEvent event, qintptr info)
{
    if (event == TDataEvent::deUpdateState) {
        // The record being edited keeps its blob values while the edit lasts.
        if (FPinnedBuffer)
            FPinnedBuffer->SetPinned(false);
        FPinnedBuffer = nullptr;
        if ((State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) && ActiveBuffer()) {
            FPinnedBuffer = Rec(ActiveBuffer());
            FPinnedBuffer->SetPinned(true);
        }
    }
    TDataSet::DataEvent(event, info);
}

// --- Editing -----------------------------------------------------------------------------------------

void TDLDataSet::CheckEditing() const
{
    // CanModify is asked at each check, not just when the edit begins, so a dataset that becomes
    // unmodifiable during an edit refuses from then on.
    switch (State()) {
    case TDataSetState::dsEdit:
        if (!CanModify())
            throw ECustomException(QStringLiteral("Can not edit"));
        return;
    case TDataSetState::dsInsert:
        if (!CanModify())
            throw ECustomException(QStringLiteral("Can not insert"));
        return;
    // Here fields are set for a purpose other than changing a stored record, for instance by a
    // calculation, so CanModify does not matter.
    case TDataSetState::dsSetKey:
    case TDataSetState::dsCalcFields:
    case TDataSetState::dsFilter:
    case TDataSetState::dsNewValue:
    case TDataSetState::dsOldValue:
    case TDataSetState::dsInternalCalc:
        return;
    default:
        throw ECustomException(QStringLiteral("Not editing"));
    }
}

void TDLDataSet::InternalPost()
{
    DataAccessAssert(IsCursorOpen() && FRecs != nullptr, "Post needs an open store");
    TDLRecData *active = Rec(ActiveBuffer());
    DataAccessAssert(active != nullptr, "Post needs an active record");
    TDataSet::InternalPost();
    // The key values are taken from the active record while it still holds what is being posted.
    // LocatePostedRecord uses them after the post to find the record again; leftovers of an
    // earlier post are dropped first.
    FPostedKeyValues.clear();
    if (!FKeyFieldNames.isEmpty()) {
        for (TField *field : KeyFields())
            FPostedKeyValues.push_back(field->AsVariant());
    }
    // An edit overwrites the stored record in place, so its position does not change.
    if (State() == TDataSetState::dsEdit) {
        if (TDLRecData *stored = FRecs->GetItems(FCurRec))
            stored->Assign(*active);
    } else if (State() == TDataSetState::dsInsert) {
        // The store takes ownership of a new record with the same contents; the active buffer
        // stays with the dataset.
        std::unique_ptr<TDLRecData> record = CreateRecData();
        record->Assign(*active);
        // bfEOF marks a record being appended. It goes to the end and the cursor follows: after
        // the fifth record FCurRec is 4, or INT_MAX - 1 while the count is not known. Any other
        // flag inserts at the cursor, where -1, as in an empty dataset, counts as 0.
        if (active->BookmarkFlag() == TBookmarkFlag::bfEOF) {
            FRecs->Append(std::move(record));
            FCurRec = ValidRecordCount() ? GetUnfilteredCount() - 1 : INT_MAX - 1;
        } else {
            FRecs->Insert(std::max(FCurRec, 0), std::move(record));
            FCurRec = std::max(FCurRec, 0);
        }
    }
    // Tells the store about the change. The editable buffered store counts these calls, and that
    // count is part of its bookmarks, so every change to the records has to be followed by one.
    // The numbering comes after it, since the posted values may pass the filter now or fail it.
    FRecs->RecordUpdated();
    if (IsClientFiltered())
        NumberFilteredRecords();
}

void TDLDataSet::InternalAddRecord(TRecordBuffer *buffer, bool append)
{
    TDLRecData *active = Rec(ActiveBuffer());
    active->Assign(*Rec(buffer));
    // The flag is set after Assign because InternalPost chooses between appending and inserting by
    // it.
    active->SetBookmarkFlag(append ? TBookmarkFlag::bfEOF : TBookmarkFlag::bfInserted);
    InternalPost();
}

void TDLDataSet::InternalDelete()
{
    DataAccessAssert(FRecs != nullptr, "Delete needs an open store");
    FRecs->Delete(FCurRec);
    FRecs->RecordUpdated();
    // The next record has moved up to FCurRec, so the cursor stays unless the last one was
    // deleted: with 3 records and FCurRec 2, 2 records remain and the cursor becomes 1. Deleting
    // the only record leaves it at -1.
    if (ValidRecordCount() && FCurRec >= GetUnfilteredCount())
        --FCurRec;
    // With no record left the active buffer is reset, as no fetch will overwrite the deleted
    // values in it.
    if (GetUnfilteredCount() == 0 && ActiveBuffer())
        InternalInitRecord(ActiveBuffer());
    if (IsClientFiltered())
        NumberFilteredRecords();
}

// Clearing the flags at the start makes them name just the fields changed during this edit.
void TDLDataSet::InternalEdit()
{
    if (TRecordBuffer *active = ActiveBuffer())
        Rec(active)->ClearModifiedFlag();
}

// --- Bookmarks ---------------------------------------------------------------------------------------

TBookmarkFlag TDLDataSet::GetBookmarkFlag(TRecordBuffer *buffer) const
{
    return Rec(buffer)->BookmarkFlag();
}

void TDLDataSet::SetBookmarkFlag(TRecordBuffer *buffer, TBookmarkFlag flag)
{
    Rec(buffer)->SetBookmarkFlag(flag);
}

TBookmark TDLDataSet::GetBookmarkData(TRecordBuffer *buffer) const
{
    return Rec(buffer)->BookmarkData()->GetBookmark();
}

void TDLDataSet::SetBookmarkData(TRecordBuffer *buffer, const TBookmark &bookmark)
{
    Rec(buffer)->BookmarkData()->SetBookmark(bookmark);
}

// The target must exist in the store and also pass the filter. FCurRec changes only on success;
// otherwise EBookmarkError is raised and the cursor stays, which lets LocateRecordOf and
// GetUnfilteredRecNo catch it and carry on.
void TDLDataSet::InternalGotoBookmark(const TBookmark &bookmark)
{
    DataAccessAssert(FRecs != nullptr, "a bookmark needs a store");
    const int index = FRecs->GetBookmarkIndex(bookmark);
    if (index != -1) {
        TDLRecData *record = FRecs->GetItems(index);
        if (record && FilterRecord(record)) {
            FCurRec = index;
            return;
        }
    }
    throw EBookmarkError(QStringLiteral("Bookmark not found"));
}

// A buffer is a copy of a stored record, so the way back to its position leads through the
// bookmark it carries.
void TDLDataSet::InternalSetToRecord(TRecordBuffer *buffer)
{
    InternalGotoBookmark(GetBookmarkData(buffer));
}

// A bookmark the store accepts is still invalid here when the filter hides its record. The
// const_cast is needed because FilterRecord sets the filter state during the test and puts it back
// afterwards.
bool TDLDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    if (!FRecs || !FRecs->BookmarkValid(bookmark))
        return false;
    const int index = FRecs->GetBookmarkIndex(bookmark);
    TDLRecData *record = index >= 0 ? FRecs->GetItems(index) : nullptr;
    return record && const_cast<TDLDataSet *>(this)->FilterRecord(record);
}

int TDLDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    return FRecs ? FRecs->CompareBookmarks(a, b) : 0;
}

// recNo is 1-based and counts stored records, not filtered ones: 3 reads store index 2. Neither
// the cursor nor the buffers change. Without a store or a record at that place the bookmark is
// empty.
TBookmark TDLDataSet::GetBookmarkForRecNo(int recNo)
{
    if (!FRecs)
        return {};
    TDLRecData *record = FRecs->GetItems(recNo - 1);
    if (!record)
        return {};
    // A stored record's bookmark data may not know its position yet; a scratch record does.
    std::unique_ptr<TDLRecData> scratch = CreateRecData();
    scratch->Assign(*record);
    scratch->UpdateBookmark(recNo - 1);
    return scratch->BookmarkData()->GetBookmark();
}

// The lenient way to a bookmark: one that is not found, or whose record the filter hides, raises
// nothing and leaves the cursor where it is. An empty bookmark returns before any event.
void TDLDataSet::TryGotoBookmark(const TBookmark &bookmark)
{
    if (bookmark.isEmpty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    if (FRecs) {
        const int index = FRecs->GetBookmarkIndex(bookmark);
        TDLRecData *record = index >= 0 ? FRecs->GetItems(index) : nullptr;
        if (record && FilterRecord(record)) {
            FCurRec = index;
            Resync({TResyncMode::rmCenter});
        }
    }
    DoAfterScroll();
}

// FQuietScroll is a count and not a flag, so a locate started inside another one does not switch
// the events on again when it ends; they return with the outermost.
void TDLDataSet::DoBeforeScroll()
{
    if (FQuietScroll == 0)
        TDataSet::DoBeforeScroll();
}

void TDLDataSet::DoAfterScroll()
{
    if (FQuietScroll == 0)
        TDataSet::DoAfterScroll();
}

// --- Fields ------------------------------------------------------------------------------------------

const std::vector<TField *> &TDLDataSet::KeyFields() const
{
    // The list is cached because it is asked for on each post. It counts only while the key names,
    // the field list version and the field names epoch are all unchanged. Callers get a reference
    // into the cache, which the next rebuild overwrites, so they must not keep it across a change
    // of fields.
    const quint64 epoch = TField::FieldNamesEpoch();
    if (FKeyFields.Known && FKeyFields.Epoch == epoch && FKeyFields.ListVersion == FieldListVersion() &&
        FKeyFields.Names == FKeyFieldNames)
        return FKeyFields.Fields;
    // Known is cleared first and set last: if FieldByName throws halfway, the partly filled list
    // is not taken for a finished one on the next call.
    FKeyFields.Known = false;
    FKeyFields.Fields.clear();
    for (const QString &name : SplitIdentifierList(FKeyFieldNames, u';')) {
        if (!name.isEmpty())
            FKeyFields.Fields.push_back(FieldByName(name));
    }
    FKeyFields.Names = FKeyFieldNames;
    FKeyFields.Epoch = epoch;
    FKeyFields.ListVersion = FieldListVersion();
    FKeyFields.Known = true;
    return FKeyFields.Fields;
}

std::vector<TField *> TDLDataSet::GetFieldList(const QString &fieldNames) const
{
    // The names are read in place; each is the first field of that name ignoring case, as
    // FieldByName finds it.
    std::vector<TField *> result;
    const QStringView names(fieldNames);
    qsizetype from = 0;
    // With "ID;" the first round takes ID, and the second starts at the end of the text, finds an
    // empty part and skips it. "ID; Name" gives two fields, as blanks around a name are cut. A
    // name that is not found is passed to FieldByName, which deals with unknown names.
    while (from <= names.size()) {
        qsizetype end = names.indexOf(u';', from);
        if (end < 0)
            end = names.size();
        const QStringView part = names.mid(from, end - from);
        from = end + 1;
        if (part.isEmpty())
            continue;
        const QStringView name = part.trimmed();
        TField *found = nullptr;
        for (const auto &field : Fields())
            if (QStringView(field->FieldName()).compare(name, Qt::CaseInsensitive) == 0) {
                found = field.get();
                break;
            }
        result.push_back(found ? found : FieldByName(name.toString()));
    }
    return result;
}

// Takes over the structure of other fields as definitions, not the fields themselves. They are
// read after ClearFields, so they have to belong to another dataset. Hidden fields are left out,
// and types the store does not support are replaced first.
void TDLDataSet::AssignFields(const std::vector<TField *> &fields)
{
    Close();
    ClearFields();
    FieldDefs().Clear();
    for (TField *field : fields) {
        if (!field->Visible())
            continue;
        const TFieldType type = DataTypeToSupportedDataType(field->DataType());
        int size = 0;
        // Only these types carry a length worth keeping; the others are defined with size 0.
        if (type == TFieldType::ftString || type == TFieldType::ftWideString || type == TFieldType::ftGuid ||
            type == TFieldType::ftWideMemo)
            size = field->Size();
        FieldDefs().Add(field->FieldName(), type, size, false);
    }
}

// --- Client filtering --------------------------------------------------------------------------------

bool TDLDataSet::IsClientFiltered() const
{
    // An OnFilterRecord handler always filters here, record by record. A filter text does so only
    // when it is not handed to the server.
    return Filtered() && (OnFilterRecord || (!Filter().isEmpty() && !GetServerFilter()));
}

// Makes record the one that field access sees until EndFiltering. Calls may nest, hence the count.
// Both methods test the same condition, so the filter settings must stay as they are between the
// two calls, or the count no longer comes out even.
void TDLDataSet::BeginFiltering(TDLRecData *record)
{
    if (!(Filtered() && (!Filter().isEmpty() || OnFilterRecord)))
        return;
    if (FFilteringCount++ == 0)
        FFiltering = true;
    FFilterBuffer = record;
}

void TDLDataSet::EndFiltering()
{
    if (!(Filtered() && (!Filter().isEmpty() || OnFilterRecord)))
        return;
    if (FFilteringCount > 0 && --FFilteringCount == 0) {
        FFiltering = false;
        FFilterBuffer = nullptr;
    }
}

// Answers whether a record passes. The filter text is judged first, by the plan if that can answer
// and by the expression otherwise; OnFilterRecord then receives this answer and may turn it round
// in either direction. Without an active filter each record passes.
bool TDLDataSet::FilterRecord(TDLRecData *record)
{
    if (!Filtered() || (Filter().isEmpty() && !OnFilterRecord))
        return true;
    // Kept so that a call made while another record is being tested can hand field access back to
    // that record.
    TDLRecData *const previous = FFilterBuffer;
    BeginFiltering(record);
    bool accept = true;
    try {
        if (!Filter().isEmpty() && !GetServerFilter()) {
            const TFilterAnswer answer = PlannedFilterAnswer(*record);
            if (answer != TFilterAnswer::Unknown) {
                accept = answer == TFilterAnswer::Accept;
            } else {
                // The first record under a new filter takes this way. PrepareFilterPlan then
                // builds a plan from the steps the expression has just worked out, and later
                // records can be answered without FExpr. The order matters, as the plan asks for
                // those steps.
                FExpr.SetExpression(Filter());
                FExpr.Execute();
                accept = FExpr.ValuesEqual(FExpr.Value(), QVariant(true));
                PrepareFilterPlan();
            }
        }
    } catch (...) {
        // A filter text that cannot be evaluated rejects the record; an exception here would break
        // off whatever fetch is going on.
        accept = false;
    }
    // Runs also when OnFilterRecord throws. EndFiltering clears the buffer once the count reaches
    // 0, so the previous record is put back only while an outer test is still under way.
    const auto endFiltering = qScopeGuard([this, previous] {
        EndFiltering();
        if (FFiltering)
            FFilterBuffer = previous;
    });
    if (OnFilterRecord)
        OnFilterRecord(this, accept);
    return accept;
}

namespace {

// A filter's identifier without its brackets or double quotes.
QString IdentifierFieldName(const QString &name)
{
    // Both [Name] and "Name" give Name, and [] gives an empty name. The length test is needed for
    // a lone double quote, which starts and ends with the same character and would otherwise be
    // cut to a negative length.
    if (name.size() >= 2 && ((name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) ||
                             (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))))
        return name.mid(1, name.size() - 2);
    return name;
}

// The field classes whose value the typed filter reads straight from the slot.
bool PlainFieldClass(const TField *field)
{
    // The exact class is compared: a class derived from one of these may compute its value, and
    // reading the slot would miss that. FindInStore follows the same rule.
    const std::type_info &type = typeid(*field);
    switch (field->DataType()) {
    case TFieldType::ftInteger:
        return type == typeid(TIntegerField);
    case TFieldType::ftLargeint:
        return type == typeid(TLargeintField);
    case TFieldType::ftBoolean:
        return type == typeid(TBooleanField);
    case TFieldType::ftFloat:
        return type == typeid(TDLFloatField);
    case TFieldType::ftString:
        return type == typeid(TDLStringField);
    case TFieldType::ftWideString:
        return type == typeid(TDLWideStringField);
    default:
        return false;
    }
}

} // namespace

// Says that a build was tried for the present store, field names and filter text, not that it
// succeeded; Valid tells that. A filter that cannot be planned is thus not tried again for each
// record.
bool TDLDataSet::FilterPlanCurrent() const
{
    return FFilterPlanTried && FFilterPlanStore == FRecs.get() && FFilterPlanEpoch == TField::FieldNamesEpoch() &&
           FFilterPlanText == Filter();
}

// Unknown sends the caller to the expression. The plan holds slot numbers of one store, so it may
// judge only records of that store, and only while the dataset's own identifier handler is in
// place.
TFilterAnswer TDLDataSet::PlannedFilterAnswer(const TDLRecData &record) const
{
    if (!FFilterPlan.Valid() || !FilterPlanCurrent() || !FExpr.OnGetIdentifier ||
        FExpr.OnGetIdentifier.target_type() != *FOwnIdentifierHandler || record.DataSetData() != FRecs.get())
        return TFilterAnswer::Unknown;
    return FFilterPlan.Evaluate(record);
}

void TDLDataSet::PrepareFilterPlan()
{
    if (FilterPlanCurrent())
        return;
    // What the plan depends on is noted before the build, so an attempt that yields no plan is
    // remembered too.
    FFilterPlanTried = true;
    FFilterPlanStore = FRecs.get();
    FFilterPlanEpoch = TField::FieldNamesEpoch();
    FFilterPlanText = Filter();
    FFilterPlan.Clear();
    const std::vector<TDLExpr::TStep> *steps = FExpr.StepsOf(Filter());
    if (!steps || !FRecs)
        return;
    // Resolves a name of the filter for the plan. An empty name stands for null, as in
    // GetIdentifierValue. A data field of a plain class gives its slot and type. For anything
    // else, such as a calculated field or the record-number column, the slot is returned unset.
    FFilterPlan.Build(*steps, FExpr.ReportsLines(), [this](const QString &name) {
        TDLFilterPlan::TFieldSlot slot;
        const QString fieldName = IdentifierFieldName(name);
        if (fieldName.isEmpty()) {
            slot.Null = true;
            return slot;
        }
        TField *field = FindField(fieldName);
        if (!field || field->FieldKind() != TFieldKind::fkData || !PlainFieldClass(field))
            return slot;
        const int index = FRecs->GetFieldIndex(field);
        if (index < 0 || index == FRecs->RecordNumberSlot() || FRecs->SlotType(index) != field->DataType())
            return slot;
        slot.Slot = index;
        slot.DataType = field->DataType();
        return slot;
    });
}

// Called by FExpr for each name in the filter. It reads through the field, which leads to the
// record under test because FilterRecord has made that the active one. Dates and times are wrapped
// in TExprDateTime so that the expression can tell them from plain numbers.
void TDLDataSet::GetIdentifierValue(const QString &name, QVariant &value)
{
    const QString fieldName = IdentifierFieldName(name);
    if (fieldName.isEmpty()) {
        value = QVariant();
        return;
    }
    TField *field = FieldByName(fieldName);
    value = field->AsVariant();
    const TFieldType type = field->DataType();
    if (!value.isNull() && (type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime))
        value = QVariant::fromValue(TExprDateTime{value.toDouble()});
}

void TDLDataSet::CustomLike(const QVariant &value, const QVariant &pattern, bool &result)
{
    // The base answers with the expression's own match, so LIKE works in every client filter;
    // the SQL dataset refines it.
    result = FExpr.BuiltInLike(value, pattern);
}

// Applies a changed filter in one of two ways. Data that can be fetched again is closed and
// opened. Records that exist only in this store would be lost by that, so a pending edit is
// settled and the records are numbered anew. In both cases the dataset ends on its first record,
// with the controls updated once.
void TDLDataSet::ReopenFiltered()
{
    const TControlsDisabled controlsDisabled(*this);
    if (ReopenRefetches()) {
        Close();
        Open();
    } else {
        CheckBrowseMode();
        if (IsClientFiltered()) {
            CalcRecordCount();
            NumberFilteredRecords();
        }
    }
    First();
}

void TDLDataSet::SetFiltered(bool value)
{
    if (value == Filtered())
        return;
    // The base stores the new value first, since everything ReopenFiltered does depends on
    // Filtered().
    TDataSet::SetFiltered(value);
    Uninitialize();
    if (Active())
        ReopenFiltered();
}

void TDLDataSet::SetFilterText(const QString &value)
{
    if (value == Filter())
        return;
    TDataSet::SetFilterText(value);
    Uninitialize();
    // A new text has no effect on the records while filtering is off, so nothing is reopened then.
    if (Active() && Filtered())
        ReopenFiltered();
}

void TDLDataSet::SetFilterOptions(const TFilterOptions &value)
{
    TDataSet::SetFilterOptions(value);
    FExpr.SetCaseInsensitive(value.count(TFilterOption::foCaseInsensitive) != 0);
}

// --- Locating ----------------------------------------------------------------------------------------

bool TDLDataSet::Locate(const QString &keyFields, const QVariant &keyValues, const TLocateOptions &options)
{
    // A row limit of 0 means no limit, which also allows the search in the store.
    return LocateWithin(keyFields, keyValues, 0, options);
}

// The locate itself keeps quiet about its moves, so the events are raised here once: the one
// before scrolling every time, the one after it only when a record was found.
bool TDLDataSet::LocateWithin(const QString &keyFields, const QVariant &keyValues, int maxRows,
                              const TLocateOptions &options)
{
    DoBeforeScroll();
    const bool found = LocateRecord(keyFields, VarToVariantDynArray(keyValues), maxRows, options);
    if (found)
        DoAfterScroll();
    return found;
}

// Uses the same search as Locate but without scroll events. The record found stays the current
// one, and the result fields are read from it. No match, or no result fields, gives an invalid
// variant.
QVariant TDLDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    if (!LocateRecord(keyFields, VarToVariantDynArray(keyValues), 0, {}) || resultFields.isEmpty())
        return {};
    return FieldValues(resultFields);
}

// Compares the active record with keys that LocateRecordOf has prepared, so string keys come
// trimmed and, if case is ignored, in upper case. All fields have to match, and null matches only
// null.
bool TDLDataSet::RecordMatches(const std::vector<TField *> &fields, const QVariantList &keys,
                               const TLocateOptions &options)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        TField *field = fields[i];
        const QVariant &key = keys[static_cast<qsizetype>(i)];
        const bool keyNull = key.isNull() || !key.isValid();
        const bool fieldNull = field->IsNull();
        if (keyNull || fieldNull) {
            if (keyNull != fieldNull)
                return false;
            continue;
        }
        QVariant value = field->AsVariant();
        const TFieldType type = field->DataType();
        // Only the field's side is adapted here. With both options on, a field "Smith  " becomes
        // "SMITH" and matches the prepared key "SMI", because it starts with it.
        if (type == TFieldType::ftString) {
            QString text = TrimRight(value.toString());
            if (options.count(TLocateOption::loCaseInsensitive))
                text = text.toUpper();
            const QString keyText = key.toString();
            if (options.count(TLocateOption::loPartialKey) ? !text.startsWith(keyText) : text != keyText)
                return false;
            continue;
        }
        // Blob values are not converted: a key of another type counts as different.
        if (type == TFieldType::ftBlob || type == TFieldType::ftGraphic) {
            if (value.typeId() != key.typeId() || value != key)
                return false;
            continue;
        }
        // The field's value is converted to the key's type and not the other way round. An integer
        // field holding 5 is compared as qint64 with a key that LocateRecordOf has widened. A
        // value that cannot be converted does not match.
        if (value.metaType() != key.metaType() && !value.convert(key.metaType()))
            return false;
        if (value != key)
            return false;
    }
    return true;
}

// Searches the stored records without moving the cursor. Returns the index of the first match, -1
// when it is certain that none matches, and -2 when it cannot tell and the caller has to walk the
// dataset. Its comparisons have to give the same results as RecordMatches.
int TDLDataSet::FindInStore(const std::vector<TField *> &fields, const QVariantList &keys,
                            const TLocateOptions &options)
{
    // Each condition rules out a case in which a walk would do more than compare slots: several
    // buffers to fill, a filter to ask, fields to calculate, or records still to be loaded.
    if (!FRecs || BufferCount() != 1 || IsClientFiltered() || HasCalcFields() || !FRecs->AllRecordsLoaded() ||
        FRecs->Count() == 0)
        return -2;
    // Per key: the slot, and the key in the slot's own type.
    struct TKey
    {
        int Slot = -1;
        TFieldType Type = TFieldType::ftUnknown;
        bool Null = false;
        qint64 Int = 0;
        QString Text;
    };
    std::vector<TKey> plan;
    const bool caseInsensitive = options.count(TLocateOption::loCaseInsensitive) != 0;
    const bool partial = options.count(TLocateOption::loPartialKey) != 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        TField *field = fields[i];
        const QVariant &key = keys[static_cast<qsizetype>(i)];
        if (field->FieldKind() != TFieldKind::fkData || !PlainFieldClass(field))
            return -2;
        TKey entry;
        entry.Slot = FRecs->GetFieldIndex(field);
        entry.Type = field->DataType();
        if (entry.Slot < 0 || entry.Slot == FRecs->RecordNumberSlot() || FRecs->SlotType(entry.Slot) != entry.Type)
            return -2;
        entry.Null = key.isNull() || !key.isValid();
        if (!entry.Null) {
            // A key is accepted only in the type its slot is compared in. An integer field with
            // the key "5" as text gives -2, and the walk then does the conversion in
            // RecordMatches.
            switch (entry.Type) {
            case TFieldType::ftInteger:
            case TFieldType::ftLargeint:
                if (key.typeId() != QMetaType::LongLong)
                    return -2;
                entry.Int = key.toLongLong();
                break;
            case TFieldType::ftBoolean:
                if (key.typeId() != QMetaType::Bool)
                    return -2;
                entry.Int = key.toBool() ? 1 : 0;
                break;
            case TFieldType::ftString:
            case TFieldType::ftWideString:
                if (key.typeId() != QMetaType::QString)
                    return -2;
                entry.Text = key.toString();
                break;
            default:
                // Floats compare as variants do.
                return -2;
            }
        }
        plan.push_back(std::move(entry));
    }
    QString text;
    const int count = FRecs->Count();
    for (int index = 0; index < count; ++index) {
        const TDLRecData *record = FRecs->GetItems(index);
        // One record that cannot be read directly ends the attempt with -2, even after others were
        // compared, since -1 would claim that all of them had been tested.
        if (!record || !record->PlainValues())
            return -2;
        bool matches = true;
        for (const TKey &key : plan) {
            const bool fieldNull = !record->HasValueAt(key.Slot);
            if (key.Null || fieldNull) {
                // Null equals null and nothing else, as in RecordMatches.
                matches = key.Null == fieldNull;
            } else {
                switch (key.Type) {
                case TFieldType::ftInteger:
                case TFieldType::ftLargeint:
                case TFieldType::ftBoolean: {
                    qint64 value = 0;
                    matches = record->ReadInt64(key.Slot, value) && value == key.Int;
                    break;
                }
                case TFieldType::ftString: {
                    // Trailing blanks never count; the options apply to short strings only.
                    const QString *held = record->HeldText(key.Slot);
                    // A text held whole is compared in place. Otherwise ReadText fills the string
                    // declared outside the loop, which is used again for the next record.
                    if (!held) {
                        record->ReadText(key.Slot, text);
                        held = &text;
                    }
                    qsizetype n = held->size();
                    while (n > 0 && held->at(n - 1) == QLatin1Char(' '))
                        --n;
                    // The blanks are cut on a view, so no copy is made unless upper case is
                    // needed.
                    const QStringView value = QStringView(*held).left(n);
                    if (caseInsensitive) {
                        const QString upper = value.toString().toUpper();
                        matches = partial ? upper.startsWith(key.Text) : upper == key.Text;
                    } else {
                        matches = partial ? value.startsWith(key.Text) : value == key.Text;
                    }
                    break;
                }
                default: {
                    const QString *held = record->HeldText(key.Slot);
                    if (!held) {
                        record->ReadText(key.Slot, text);
                        held = &text;
                    }
                    matches = *held == key.Text;
                    break;
                }
                }
            }
            if (!matches)
                break;
        }
        if (matches)
            return index;
    }
    return -1;
}

bool TDLDataSet::LocateRecord(const QString &keyFields, const QVariantList &keyValues, int maxRows,
                              const TLocateOptions &options)
{
    return LocateRecordOf(&keyFields, nullptr, keyValues, maxRows, options);
}

bool TDLDataSet::LocateRecord(const std::vector<TField *> &fields, const QVariantList &keyValues, int maxRows,
                              const TLocateOptions &options)
{
    return LocateRecordOf(nullptr, &fields, keyValues, maxRows, options);
}

// Exactly one of keyFields and fieldList is given. The current record is tried first, then the
// store, then a walk from the first record. On success the record found is current; on failure the
// old position is restored.
bool TDLDataSet::LocateRecordOf(const QString *keyFields, const std::vector<TField *> *fieldList,
                                const QVariantList &keyValues, int maxRows, const TLocateOptions &options)
{
    CheckBrowseMode();
    DisableControls();
    // Controls and scroll events stay off during the search. The guard undoes both on every way
    // out, exceptions included; the count goes down before the controls are enabled again.
    ++FQuietScroll;
    struct TGuard
    {
        TDLDataSet *DataSet;
        ~TGuard()
        {
            --DataSet->FQuietScroll;
            DataSet->EnableControls();
        }
    } guard{this};
    const std::vector<TField *> fields = keyFields ? GetFieldList(*keyFields) : *fieldList;
    // Keys are paired with fields by position, so a different number of them is taken as not
    // found.
    if (static_cast<qsizetype>(fields.size()) != keyValues.size())
        return false;
    const TBookmark saved = GetBookmark();
    QVariantList keys = keyValues;
    // Brings the keys into the form both comparisons expect: "smith " becomes "SMITH" when case is
    // ignored and the field is an ftString, and an int becomes a qint64. Nulls stay as they are.
    for (size_t i = 0; i < fields.size(); ++i) {
        QVariant &key = keys[static_cast<qsizetype>(i)];
        if (fields[i]->DataType() == TFieldType::ftString && !key.isNull() && key.isValid()) {
            QString text = key.toString();
            if (options.count(TLocateOption::loCaseInsensitive))
                text = text.toUpper();
            key = TrimRight(text);
        } else if (IsIntegerKind(key)) {
            key = QVariant(key.toLongLong());
        }
    }
    if (Eof())
        First();
    bool found = !IsEmpty() && RecordMatches(fields, keys, options);
    // With -2 the walk below takes over. The store is not searched when the current record already
    // matches, nor with a row limit, because the limit counts the records tested by the walk.
    const int index = found || maxRows >= 1 ? -2 : FindInStore(fields, keys, options);
    if (index >= 0) {
        // The same window a walk with Next would leave: the record found in the one buffer.
        First();
        // First has already put index 0 into the buffer; any other index needs the cursor set and
        // the buffer read again at exactly that record.
        if (index > 0) {
            FCurRec = index;
            Resync({TResyncMode::rmExact});
        }
        found = true;
    } else if (index == -1) {
        // A walk without a match would have run to the end, so the dataset is put there as well,
        // before the saved position is restored below.
        Last();
    } else if (!found) {
        First();
        // The limit counts rows from the first one on: with maxRows 3 at most three are compared.
        // The current record tested earlier is not counted. Zero or less means no limit.
        int tested = 0;
        while (!Eof()) {
            if (RecordMatches(fields, keys, options)) {
                found = true;
                break;
            }
            ++tested;
            if (maxRows >= 1 && tested >= maxRows)
                break;
            Next();
        }
    }
    if (!found && !saved.isEmpty()) {
        // Going back may fail when the saved record has vanished; the dataset then stays where the
        // search left it, and the answer is still false.
        try {
            GotoBookmark(saved);
        } catch (const EBookmarkError &) {
        }
    }
    return found;
}

// Works in two steps after a reopen. The record number brings the cursor near the old place, and
// the key values then look for the record itself. If the key is not found, the locate returns to
// its starting point, so the position by number remains.
void TDLDataSet::RestoreCursor(const QString &keyFields, const QVariantList &keyValues, bool useRecNo, int recNo)
{
    // Record 1 needs no move, as an opened dataset already stands there.
    if (useRecNo && recNo > 1 && PrepareForRecNo(recNo)) {
        SetRecNo(recNo);
        UpdateCursorPos();
    }
    QVariantList values;
    // The key names may be quoted (the SQL datasets quote table keys).
    std::vector<TField *> fields;
    QStringList all = SplitIdentifierList(keyFields, u';');
    all.removeAll(QString());
    // Names and values belong together by position. A key field the dataset no longer has is left
    // out along with its value, and the search uses the remaining ones.
    for (qsizetype i = 0; i < all.size() && i < keyValues.size(); ++i)
        if (TField *field = FindField(all[i])) {
            fields.push_back(field);
            values.push_back(keyValues[i]);
        }
    if (fields.empty())
        return;
    try {
        // At most 5000 rows are tested, which limits the cost of a refresh when the record is far
        // down or gone.
        LocateRecord(fields, values, 5000, {});
    } catch (const EDatabaseError &) {
    }
}

void TDLDataSet::InternalRefresh()
{
    CheckActive();
    // The key values and the record number have to be read before Close, because the buffers they
    // come from go with it.
    QVariantList values;
    if (!FKeyFieldNames.isEmpty() && GetActiveRecData()) {
        try {
            for (TField *field : KeyFields())
                values.push_back(field->AsVariant());
        } catch (const EDatabaseError &) {
            // Part of a key could match the wrong record, so after a failure none of the values is
            // used and only the record number counts.
            values.clear();
        }
    }
    const int recNo = RecNo();
    const bool validCount = ValidRecordCount();
    if (!ReopenRefetches()) {
        // The records exist only here; there is nothing to fetch again.
        return;
    }
    const TControlsDisabled controlsDisabled(*this);
    Close();
    Open();
    RestoreCursor(FKeyFieldNames, values, validCount, recNo);
}

// Finds the record just posted by the key values InternalPost saved, testing at most 5000 rows in
// the walk. False when the dataset has no key or nothing was saved.
bool TDLDataSet::LocatePostedRecord()
{
    if (FKeyFieldNames.isEmpty() || FPostedKeyValues.empty())
        return false;
    return LocateRecord(KeyFields(), QVariantList(FPostedKeyValues.begin(), FPostedKeyValues.end()), 5000, {});
}

// The cursor is brought to the posted record before the base step runs. Whether it was found is
// not checked, since a failed locate leaves the position alone. The saved values are dropped so
// that they cannot serve a later call.
void TDLDataSet::DoAfterPost()
{
    LocatePostedRecord();
    FPostedKeyValues.clear();
    TDataSet::DoAfterPost();
}

// --- Copying -----------------------------------------------------------------------------------------

void TDLDataSet::CopyRecord(TDataSet &source)
{
    if (!source.Active())
        throw ECustomException(QStringLiteral("Source dataset closed"));
    Append();
    // A record that cannot be copied is given up; the failure goes on to the caller.
    TClosingScope cancel([this] { Cancel(); });
    // Between two datasets of this kind the record is copied as a whole by CopyFrom. Values the
    // source has loaded only in part must be completed first, and that is asked just for fields
    // that exist on both sides.
    auto *dlSource = qobject_cast<TDLDataSet *>(&source);
    if (dlSource) {
        for (const auto &sourceField : source.Fields()) {
            TField *field = FindField(sourceField->FieldName());
            if (!field)
                continue;
            if (!dlSource->RequestFullData(sourceField.get()))
                throw ECustomException(QStringLiteral("Could not load data for field [%1]").arg(field->FieldName()));
        }
        if (TDLRecData *target = GetActiveRecData())
            target->CopyFrom(dlSource->GetActiveRecData());
        // CopyFrom raises no event per field here, so one is raised with 0 in place of a field,
        // for the record as a whole.
        DataEvent(TDataEvent::deFieldChange, 0);
    } else {
        for (const auto &sourceField : source.Fields()) {
            TField *field = FindField(sourceField->FieldName());
            if (!field)
                continue;
            const TFieldType target = field->DataType();
            const TFieldType from = sourceField->DataType();
            // Wide text going into a narrow text field is passed as a string; the other
            // combinations go through a variant. Fields the target lacks are skipped.
            if ((target == TFieldType::ftString || target == TFieldType::ftMemo) &&
                (from == TFieldType::ftWideString || from == TFieldType::ftWideMemo))
                field->SetAsString(sourceField->AsWideString());
            else
                field->SetAsVariant(sourceField->AsVariant());
        }
    }
    // Dismissed before Post, so a failing Post does not cancel: the new record stays in insert
    // state and the caller can correct it or give it up.
    cancel.Dismiss();
    Post();
}

void TDLDataSet::CopyRecs(TDataSet &source, const TCopyProgressEvent &progress)
{
    if (!source.Active())
        throw ECustomException(QStringLiteral("Source dataset closed"));
    // The bulk copy begins before the dataset is opened, and its guard is set up only afterwards,
    // so the end runs only for a beginning that succeeded.
    BeginBulkCopy();
    {
        // Left in reverse order: the source's position, its controls, then the bulk copy.
        const auto endBulkCopy = qScopeGuard([this] { EndBulkCopy(); });
        Open();
        const TControlsDisabled sourceControlsDisabled(source);
        const TBookmark saved = source.GetBookmark();
        const auto restorePosition = qScopeGuard([&source, &saved] {
            try {
                if (!saved.isEmpty() && source.BookmarkValid(saved))
                    source.GotoBookmark(saved);
            } catch (const EDatabaseError &) {
                // The row is gone: the source stays where the copy left it.
            }
        });
        source.First();
        qint64 count = 0;
        while (!source.Eof()) {
            CopyRecord(source);
            source.Next();
            ++count;
            // Progress is reported after 500, 1000 and so on, so 1200 records give two calls. A
            // cancel ends the loop between two records; those already copied stay.
            if (progress && count % 500 == 0) {
                bool cancel = false;
                progress(this, cancel, count);
                if (cancel)
                    break;
            }
        }
    }
    // By now the guards have run, so EndBulkCopy may already have changed the dataset's state; it
    // is moved to the first record only if it is still open.
    if (Active())
        First();
}

// --- Free helpers ------------------------------------------------------------------------------------

QString FieldGUIDAsString(TField *field, bool quote)
{
    // A dataset of this kind decides itself how its GUIDs are written; a field of another dataset
    // gives its own text. In both cases the quotes are added on request only.
    if (auto *dataSet = qobject_cast<TDLDataSet *>(field->DataSet()))
        return dataSet->GetGUIDFieldAsString(field, quote);
    const QString text = field->AsString();
    return quote ? QuotedSQLString(text) : text;
}

namespace {

// Null for a null field and for a field whose dataset is of another kind; the four functions below
// then answer false.
TDLDataSet *DLDataSetOf(TField *field)
{
    return field ? qobject_cast<TDLDataSet *>(field->DataSet()) : nullptr;
}

} // namespace

// The out argument is emptied before the dataset is looked up, so it never keeps an old value when
// the answer is false for lack of a suitable dataset. The three functions after this one follow
// the same pattern.
bool FieldSuspiciousValueAsText(TField *field, QString &text)
{
    text.clear();
    TDLDataSet *dataSet = DLDataSetOf(field);
    return dataSet && dataSet->SuspiciousValueAsText(field, text);
}

bool FieldSuspiciousValueAsSQL(TField *field, QString &literal)
{
    literal.clear();
    TDLDataSet *dataSet = DLDataSetOf(field);
    return dataSet && dataSet->SuspiciousValueAsSQL(field, literal);
}

bool FieldSuspiciousValueAsVariant(TField *field, QVariant &value)
{
    value = QVariant();
    TDLDataSet *dataSet = DLDataSetOf(field);
    return dataSet && dataSet->SuspiciousValueAsVariant(field, value);
}

bool FieldSuspiciousValueAsBytes(TField *field, QByteArray &bytes)
{
    bytes.clear();
    TDLDataSet *dataSet = DLDataSetOf(field);
    return dataSet && dataSet->SuspiciousValueAsBytes(field, bytes);
}

} // namespace Tallowin
