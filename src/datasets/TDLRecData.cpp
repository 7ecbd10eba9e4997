/*
 * Holds the field values of one record in slots numbered by the store, and converts between the
 * forms a slot can take: a byte array, a text, or eight bytes kept inline. A flag byte per slot
 * says which form is live and whether the slot has a value, is fully loaded or was modified. Calls
 * that take a field find its slot through SlotOf; the Load, Read and Write calls for one slot skip
 * that look-up. Form bits and live member must change together, because destruction, copying and
 * reading pick the member by those bits.
 */
#include "datasets/TDLRecData.h"

#include "datasets/TBlobCache.h"
#include "datasets/TDLDataSetData.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/NativeVariants.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "values/ByteForms.h"
#include "values/ValueComparisons.h"

#include <QIODevice>
#include <QUuid>

#include <cstring>

namespace Tallowin {

const QString RecordNumberFieldName = QStringLiteral("{57B7525E-9944-428E-A7B5-2C932F2035E7}");

// Goes by the name alone; a null field gives false.
bool IsRecNoField(const TField *field)
{
    return field && field->FieldName() == RecordNumberFieldName;
}

namespace {

// Told apart from the live signature by its address; the text itself is not compared.
const char DestroyedSignature[] = "TDLRecValidObject destroyed";

} // namespace

// --- TDLRecValidObject -------------------------------------------------------------------------------

const char TDLRecValidObject::LiveSignature[] = "TDLRecValidObject alive";

TDLRecValidObject::TDLRecValidObject() : FSignature(LiveSignature) {}

TDLRecValidObject::~TDLRecValidObject()
{
    FSignature = DestroyedSignature;
}

// Compares the pointer with the address of LiveSignature, so the check costs one comparison and
// the choice of error is left to RaiseInvalid.
void TDLRecValidObject::CheckValid() const
{
    if (FSignature != LiveSignature)
        RaiseInvalid();
}

// Sorts the bad pointer into three cases: the destroyed marker gives 223, a null pointer or an
// empty text gives 224, and anything else gives 225.
void TDLRecValidObject::RaiseInvalid() const
{
    if (FSignature == DestroyedSignature)
        throw ECustomException(QStringLiteral("Error 223. Accessing destroyed object."));
    if (!FSignature || !*FSignature)
        throw ECustomException(QStringLiteral("Error 224. Accessing uninitialized object."));
    throw ECustomException(QStringLiteral("Error 225. Accessing uninitialized object."));
}

// --- TDLRecData --------------------------------------------------------------------------------------

namespace {

// How the 64 bits of a slot in fixed form are to be read. None marks types without such a reading,
// whose values are held as text or bytes.
enum class TFixedKind { None, Int32, Int64, Byte, Double };

// Dates and times count as doubles here, just like floats and currency, so they share the same
// storage and comparison.
TFixedKind FixedKindOf(TFieldType type)
{
    switch (type) {
    case TFieldType::ftInteger:
        return TFixedKind::Int32;
    case TFieldType::ftLargeint:
        return TFixedKind::Int64;
    case TFieldType::ftBoolean:
        return TFixedKind::Byte;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return TFixedKind::Double;
    default:
        return TFixedKind::None;
    }
}

bool IsTextType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftMemo || type == TFieldType::ftWideString ||
           type == TFieldType::ftWideMemo;
}

// Copies the bit pattern, not the number: 1.0 becomes 0x3FF0000000000000. BitsDouble turns it back
// without loss, and memcpy keeps to the aliasing rules where a pointer cast would not.
qint64 DoubleBits(double value)
{
    qint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double BitsDouble(qint64 bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The block operator new (size, store) handed out last on this thread, for the constructor of
// the record placed in it; cleared by every record allocation and by the constructor.
struct TPendingBlock
{
    // Compared with "this" in the constructor, to tell whether the record really lies in this
    // block.
    void *Block = nullptr;
    // Byte offset of the first slot from the start of the block.
    std::size_t SlotsAt = 0;
    // The slot count the block was sized for; the constructor uses the block only when the store
    // still reports the same count.
    int Slots = 0;
};

// An allocation function has no direct way to hand values to the constructor that follows it, so
// they pass through here. Being per thread, records built at the same time on two threads do not
// mix up their blocks.
thread_local TPendingBlock PendingBlock;

// Room for the bookmark data in a record's block: enough for the stores' own bookmark classes.
constexpr std::size_t BookmarkRoomSize = 24;

// The bookmark room of the record being constructed on this thread (null when there is none or
// it was handed out), and the room handed out last, which operator delete leaves alone.
thread_local void *PendingBookmarkRoom = nullptr;
thread_local void *HandedOutBookmarkRoom = nullptr;

// Rounds up to the next multiple: 20 with alignment 8 gives 27 / 8 * 8 = 24, and 24 stays 24.
constexpr std::size_t AlignedUp(std::size_t size, std::size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

} // namespace

// Places the bookmark data in the room inside the record's block when one is on offer and the
// object fits its 24 bytes; otherwise it comes from the heap. The offer is withdrawn once taken,
// so a second bookmark made during the same construction cannot land on top of the first.
void *TBookmarkData::operator new(std::size_t size)
{
    if (PendingBookmarkRoom && size <= BookmarkRoomSize) {
        void *room = PendingBookmarkRoom;
        PendingBookmarkRoom = nullptr;
        HandedOutBookmarkRoom = room;
        return room;
    }
    return ::operator new(size);
}

void TBookmarkData::operator delete(void *block)
{
    // A room in a record's block is the record's memory: only a construction that failed right
    // after the room was handed out comes here with it.
    if (block && block == HandedOutBookmarkRoom) {
        // Forgotten at once, so that a later block which happens to have this address is freed
        // normally.
        HandedOutBookmarkRoom = nullptr;
        return;
    }
    ::operator delete(block);
}

// A record made without a store in the new expression gets no slots behind it. Clearing the
// pending block sends the constructor to its other branch, which allocates the slots separately.
void *TDLRecData::operator new(std::size_t size)
{
    PendingBlock = {};
    return ::operator new(size);
}

// Allocates the record and its slots in one go. The size passed in is that of the class being
// created, so the members of a derived record lie before the slots too. For 10 slots the part
// after slotsAt is 10 * (sizeof(TSlot) + 2) + 24 bytes: slots, bookmark room, 10 flag bytes, 10
// tags. The byte arrays come last because they need no alignment.
void *TDLRecData::operator new(std::size_t size, TDLDataSetData *store)
{
    PendingBlock = {};
    // A null store is let through with no slots; the constructor's assertion deals with it.
    const int slots = store ? store->SlotCount() : 0;
    const std::size_t slotsAt = AlignedUp(size, alignof(TSlot));
    // The record, its slots, the bookmark room, then the flag bytes and the tags.
    void *block = ::operator new(slotsAt + static_cast<std::size_t>(slots) * (sizeof(TSlot) + 2) + BookmarkRoomSize);
    PendingBlock = {block, slotsAt, slots};
    return block;
}

void TDLRecData::operator delete(void *block)
{
    ::operator delete(block);
}

// The language calls this form when the constructor throws after operator new (size, store). It
// must exist beside that operator, or the block would leak.
void TDLRecData::operator delete(void *block, TDLDataSetData *store)
{
    Q_UNUSED(store);
    PendingBlock = {};
    ::operator delete(block);
}

TDLRecData::TDLRecData(TDLDataSetData *dataSetData, const TBookmarkDataFactory &bookmarkDataClass)
    : FDataSetData(dataSetData)
{
    // Taken and cleared before anything else runs, so that a record created while this one is
    // under construction cannot mistake the block for its own.
    const TPendingBlock pending = PendingBlock;
    PendingBlock = {};
    DataAccessAssert(dataSetData != nullptr && bookmarkDataClass != nullptr,
                     "a record needs its store and a bookmark class");
    FCount = dataSetData->SlotCount();
    const auto count = static_cast<std::size_t>(FCount);
    char *area = nullptr;
    void *bookmarkRoom = nullptr;
    // Both conditions matter: the address shows that the block belongs to this object, the count
    // that the slots fit. If either fails, the slots get an area of their own, bookmarkRoom stays
    // null and the bookmark goes to the heap.
    if (pending.Block == static_cast<void *>(this) && pending.Slots == FCount) {
        area = static_cast<char *>(pending.Block) + pending.SlotsAt;
        bookmarkRoom = area + count * sizeof(TSlot);
        FFlags = reinterpret_cast<quint8 *>(area + count * sizeof(TSlot) + BookmarkRoomSize);
    } else {
        area = static_cast<char *>(::operator new(count *(sizeof(TSlot) + 2)));
        // Tells ReleaseSlots to free the area; in the other branch the memory goes with the
        // record's block.
        FOwnsArea = true;
        FFlags = reinterpret_cast<quint8 *>(area + count * sizeof(TSlot));
    }
    FSlots = reinterpret_cast<TSlot *>(area);
    // Every slot starts as an empty byte form with no flags, which is what Init makes.
    for (std::size_t i = 0; i < count; ++i)
        new (&FSlots[i]) TSlot();
    // Twice the count, because the tags follow directly after the flag bytes.
    std::memset(FFlags, 0, count * 2);
    // A failing bookmark leaves no slots behind: the destructor does not run then.
    TClosingScope release([this] {
        PendingBookmarkRoom = nullptr;
        HandedOutBookmarkRoom = nullptr;
        ReleaseSlots();
    });
    PendingBookmarkRoom = bookmarkRoom;
    FBookmarkData = bookmarkDataClass(this);
    // The factory may have returned an object from elsewhere, for instance one too big for the
    // room. The destructor needs to know, since an object in the room must be destroyed without
    // its memory being freed.
    FBookmarkInBlock = bookmarkRoom != nullptr && static_cast<void *>(FBookmarkData.get()) == bookmarkRoom;
    // An offer not taken up is withdrawn here; otherwise the next bookmark created on this thread
    // would be placed inside this record.
    PendingBookmarkRoom = nullptr;
    HandedOutBookmarkRoom = nullptr;
    release.Dismiss();
}

// Leaves the blob cache first, while the record is still whole. A bookmark inside the block is
// released from its smart pointer and only destroyed, as its memory is freed together with the
// record.
TDLRecData::~TDLRecData()
{
    BlobCache().Remove(this);
    ReleaseSlots();
    if (FBookmarkInBlock)
        FBookmarkData.release()->~TBookmarkData();
}

// Ends the live member of each slot and frees the area if it is a separate one. With the count at
// 0 and the ownership flag cleared, a second call does nothing. The constructor relies on this
// when the bookmark factory throws.
void TDLRecData::ReleaseSlots()
{
    for (int slot = 0; slot < FCount; ++slot)
        EndMember(slot);
    if (FOwnsArea)
        ::operator delete(FSlots);
    FSlots = nullptr;
    FFlags = nullptr;
    FCount = 0;
    FOwnsArea = false;
}

// Runs the destructor of the live member; the two eight-byte forms have none. The flags are left
// as they were, so the caller must put a new member in place and set the form bits to match before
// anything reads the slot.
void TDLRecData::EndMember(int slot)
{
    const quint8 form = FFlags[slot] & FormBits;
    if (form == 0)
        FSlots[slot].Bytes.~QByteArray();
    else if (form & TextFormBit)
        FSlots[slot].Text.~QString();
}

// Returns the slot to an empty byte form and keeps the value, loaded and modified flags. A slot
// already in byte form has a live QByteArray and is assigned to; in other forms the old member has
// to be ended and a new one constructed.
void TDLRecData::ClearSlot(int slot)
{
    if (!(FFlags[slot] & FormBits)) {
        FSlots[slot].Bytes = QByteArray();
        return;
    }
    EndMember(slot);
    new (&FSlots[slot].Bytes) QByteArray();
    FFlags[slot] &= quint8(~FormBits);
}

// Copies the value together with its form, but not the other flags of the source; Assign and
// CopyField set those afterwards. Texts and byte arrays are shared by reference counting rather
// than duplicated.
void TDLRecData::CopySlot(int slot, const TDLRecData &source, int sourceSlot)
{
    const quint8 form = source.FFlags[sourceSlot] & FormBits;
    const TSlot &from = source.FSlots[sourceSlot];
    if (form == 0) {
        StoreBytes(slot, from.Bytes);
    } else if (form & TextFormBit) {
        StoreText(slot, from.Text);
    } else {
        EndMember(slot);
        FSlots[slot].Fixed = from.Fixed;
        // Keeps the source's own bit, since the fixed and the inline form read the same eight
        // bytes differently.
        FFlags[slot] = quint8((FFlags[slot] & ~FormBits) | form);
    }
}

void TDLRecData::SetTags(quint8 value)
{
    std::memset(Tags(), value, static_cast<std::size_t>(FCount));
}

// Limited by the shorter record: a count of 5 between records of 3 and 4 slots copies 3 tags. The
// count must not be negative, because it is converted to an unsigned size.
void TDLRecData::CopyTags(const TDLRecData &source, int count)
{
    std::memcpy(Tags(), source.Tags(), static_cast<std::size_t>(std::min({count, FCount, source.FCount})));
}

namespace {

// Kept out of line, so that the look-up every field access makes stays short.
[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void RaiseFieldNotInRecord(const TField *field)
{
    throw ECustomException(QStringLiteral("Range check error: field '%1' is not in the record")
                               .arg(field ? field->FieldName() : QString()));
}

} // namespace

// Turns a field into a slot number by asking the store, and checks both the record's signature and
// the range. Code that gets its slot from here may index the arrays without testing again.
int TDLRecData::SlotOf(const TField *field) const
{
    CheckValid();
    const int slot = FDataSetData->GetFieldIndex(field);
    if (slot < 0 || slot >= FieldCount()) [[unlikely]]
        RaiseFieldNotInRecord(field);
    return slot;
}

// SetIndex fills this slot. Loaders such as LoadNull and LoadText and setters such as SetField
// return early for it, so that a field value cannot overwrite the record number.
bool TDLRecData::IsRecordNumberSlot(int slot) const
{
    return slot == FDataSetData->RecordNumberSlot();
}

// Memo fields do not count as blobs here, so their texts neither enter the blob cache nor get
// dropped by DiscardBlobs.
bool TDLRecData::IsBlobSlot(int slot) const
{
    const TFieldType type = FDataSetData->SlotType(slot);
    return type == TFieldType::ftBlob || type == TFieldType::ftGraphic;
}

bool TDLRecData::Flag(const TField *field, quint8 bit) const
{
    return (FFlags[SlotOf(field)] & bit) != 0;
}

void TDLRecData::SetFlag(const TField *field, quint8 bit, bool value)
{
    quint8 &flags = FFlags[SlotOf(field)];
    flags = value ? quint8(flags | bit) : quint8(flags & ~bit);
}

// Changes the value and the form only. Whether the slot has a value, is loaded or modified is for
// the caller to record, and the same goes for StoreFixed, StoreInline8 and StoreText.
void TDLRecData::StoreBytes(int slot, const QByteArray &bytes)
{
    if (!(FFlags[slot] & FormBits)) {
        FSlots[slot].Bytes = bytes;
        return;
    }
    EndMember(slot);
    new (&FSlots[slot].Bytes) QByteArray(bytes);
    FFlags[slot] &= quint8(~FormBits);
}

// What the 64 bits mean depends on the slot's type: RawAt turns them into four bytes for an
// integer, one for a boolean and a double's bytes for a float.
void TDLRecData::StoreFixed(int slot, qint64 fixed)
{
    EndMember(slot);
    FSlots[slot].Fixed = fixed;
    FFlags[slot] = quint8((FFlags[slot] & ~FormBits) | FixedFormBit);
}

// Unlike the fixed form, these are the value's eight raw bytes whatever the slot's type, so RawAt
// gives them back without asking for the type.
void TDLRecData::StoreInline8(int slot, qint64 bits)
{
    EndMember(slot);
    FSlots[slot].Fixed = bits;
    FFlags[slot] = quint8((FFlags[slot] & ~FormBits) | Inline8FormBit);
}

// A slot that holds a text already is assigned to; another form is ended first and a new QString
// constructed in its place.
void TDLRecData::StoreText(int slot, const QString &text)
{
    if (FFlags[slot] & TextFormBit) {
        // A copy back of the same text (a buffer refilled from the record it was posted to)
        // costs no reference counting.
        QString &held = FSlots[slot].Text;
        if (!(held.isSharedWith(text) && held.constData() == text.constData() && held.size() == text.size()))
            held = text;
        return;
    }
    EndMember(slot);
    new (&FSlots[slot].Text) QString(text);
    FFlags[slot] = quint8((FFlags[slot] & ~FormBits) | TextFormBit);
}

// Null counts as loaded: the full-data flag is set while the value flag is cleared. LoadEmpty
// differs in clearing both.
void TDLRecData::LoadNull(int slot)
{
    if (IsRecordNumberSlot(slot))
        return;
    ClearSlot(slot);
    FFlags[slot] = quint8((FFlags[slot] | FullDataBit) & ~HasValueBit);
}

void TDLRecData::LoadInline8(int slot, qint64 bits)
{
    if (IsRecordNumberSlot(slot))
        return;
    StoreInline8(slot, bits);
    FFlags[slot] |= HasValueBit | FullDataBit;
    // The record is announced to the blob cache once it holds blob bytes; its destructor and
    // ResetForRefill take it out again.
    if (IsBlobSlot(slot))
        BlobCache().Add(this);
}

void TDLRecData::LoadText(int slot, const QString &text)
{
    if (IsRecordNumberSlot(slot))
        return;
    StoreText(slot, text);
    FFlags[slot] |= HasValueBit | FullDataBit;
    if (IsBlobSlot(slot) && !text.isEmpty())
        BlobCache().Add(this);
}

namespace {

// The most UTF-16 code units a text kept for a refill may hold: a short text's block is reused,
// a long one's memory goes back at once.
constexpr qsizetype RefillTextRoom = 256;

// Plain char may be signed, so the cast keeps a byte of 0x80 or more from turning into a unit like
// 0xFF80.
void WidenAscii(const char *ascii, qsizetype size, char16_t *out)
{
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(ascii[i]);
}

} // namespace

// Stores single-byte text as UTF-16, reusing the block of the text already in the slot where
// possible. For a length of 10, a held text is reused with a capacity from 10 to 36. It must also
// be unshared, since data() on a shared text would first copy the old content that is about to be
// overwritten.
void TDLRecData::LoadAscii(int slot, const char *ascii, int size)
{
    if (IsRecordNumberSlot(slot))
        return;
    const auto length = static_cast<qsizetype>(size);
    QString *held = (FFlags[slot] & TextFormBit) ? &FSlots[slot].Text : nullptr;
    // A text of the same length or a little shorter is written over in place; one much shorter
    // gets a block of its own, so that a slot never keeps far more room than its text needs.
    if (held && held->isDetached() && held->capacity() >= length && held->capacity() <= 2 * length + 16) {
        if (held->size() != length)
            held->resize(length);
        WidenAscii(ascii, length, reinterpret_cast<char16_t *>(held->data()));
    } else {
        // Some room to spare for a longer text of a later refill.
        QString text(length <= RefillTextRoom ? (length + 8) & ~qsizetype(7) : length, Qt::Uninitialized);
        // The size drops back to the real length while the spare room stays as capacity: a length
        // of 5 gets 8 units, a length of 8 gets 16, and one above 256 gets no extra.
        text.resize(length);
        WidenAscii(ascii, length, reinterpret_cast<char16_t *>(text.data()));
        if (held) {
            *held = std::move(text);
        } else {
            EndMember(slot);
            new (&FSlots[slot].Text) QString(std::move(text));
            FFlags[slot] = quint8((FFlags[slot] & ~FormBits) | TextFormBit);
        }
    }
    FFlags[slot] |= HasValueBit | FullDataBit;
    if (IsBlobSlot(slot))
        BlobCache().Add(this);
}

// Clears the flags entirely, so the slot counts as neither having a value nor being loaded.
void TDLRecData::LoadEmpty(int slot)
{
    ClearSlot(slot);
    FFlags[slot] = 0;
}

// Prepares the record for the next row while keeping short text blocks for LoadAscii to write
// over. Such a slot still holds the old text, but with just its form bits left it counts as having
// no value. RawAt does not look at the value flag, so each slot should be loaded again before its
// content is used.
void TDLRecData::ResetForRefill()
{
    CheckValid();
    BlobCache().Remove(this);
    for (int slot = 0; slot < FCount; ++slot) {
        const quint8 form = FFlags[slot] & FormBits;
        if (form & TextFormBit) {
            const QString &text = FSlots[slot].Text;
            // A shared text cannot be written in place and one above 256 units would hold on to
            // memory, so both are let go.
            if (!text.isDetached() || text.capacity() > RefillTextRoom)
                ClearSlot(slot);
        } else if (form == 0) {
            QByteArray &bytes = FSlots[slot].Bytes;
            // The test before it spares an assignment for slots that are empty already.
            if (bytes.data_ptr().d_ptr() != nullptr || !bytes.isNull())
                bytes = QByteArray();
        }
        FFlags[slot] &= FormBits;
    }
    SetTags(0);
    FBookmarkFlag = TBookmarkFlag::bfCurrent;
    FIndex = 0;
    FPinned.store(false);
}

// With full false the slot counts as having a value that is not fully loaded, whatever bytes are
// passed.
void TDLRecData::LoadBytes(int slot, const QByteArray &bytes, bool full)
{
    if (IsRecordNumberSlot(slot))
        return;
    StoreBytes(slot, bytes);
    FFlags[slot] =
        full ? quint8(FFlags[slot] | HasValueBit | FullDataBit) : quint8((FFlags[slot] | HasValueBit) & ~FullDataBit);
    if (IsBlobSlot(slot) && !bytes.isEmpty())
        BlobCache().Add(this);
}

double TDLRecData::FixedDouble(int slot) const
{
    return BitsDouble(FixedAt(slot));
}

// Gives the byte form of a slot whatever its current form. The value flag is not consulted, so
// callers who care about null must test it themselves. For the fixed form the slot's type decides
// the width; a type without a fixed kind yields all eight bytes.
QByteArray TDLRecData::RawAt(int slot) const
{
    const quint8 flags = FFlags[slot];
    if (flags & TextFormBit)
        return StringToBytes(TextAt(slot));
    if (flags & Inline8FormBit)
        return Int64ToBytes(FixedAt(slot));
    if (!(flags & FixedFormBit))
        return BytesAt(slot);
    const qint64 fixed = FixedAt(slot);
    switch (FixedKindOf(FDataSetData->SlotType(slot))) {
    case TFixedKind::Int32:
        return Int32ToBytes(static_cast<qint32>(fixed));
    case TFixedKind::Int64:
        return Int64ToBytes(fixed);
    case TFixedKind::Byte:
        return ByteToBytes(static_cast<quint8>(fixed));
    case TFixedKind::Double:
        return DoubleToBytes(BitsDouble(fixed));
    case TFixedKind::None:
        break;
    }
    return Int64ToBytes(fixed);
}

// Returns false for null and leaves value untouched. Meant for integer and boolean slots: in a
// double slot the fixed form would give the bit pattern, so 1.0 would read as 0x3FF0000000000000;
// ReadDouble handles those. Booleans come out as 0 or 1.
bool TDLRecData::ReadInt64(int slot, qint64 &value) const
{
    const quint8 flags = FFlags[slot];
    if (!(flags & HasValueBit) && !IsRecordNumberSlot(slot))
        return false;
    if (flags & FixedFormBit) {
        value = FixedAt(slot);
        if (FixedKindOf(FDataSetData->SlotType(slot)) == TFixedKind::Byte)
            value = value != 0 ? 1 : 0;
        return true;
    }
    const QByteArray raw = RawAt(slot);
    switch (FixedKindOf(FDataSetData->SlotType(slot))) {
    case TFixedKind::Int32:
        value = BytesToInt32(raw);
        break;
    case TFixedKind::Byte:
        value = BytesToByte(raw) != 0 ? 1 : 0;
        break;
    default:
        value = BytesToInt64(raw);
        break;
    }
    return true;
}

bool TDLRecData::ReadDouble(int slot, double &value) const
{
    const quint8 flags = FFlags[slot];
    if (!(flags & HasValueBit) && !IsRecordNumberSlot(slot))
        return false;
    // The fixed form is taken as a double's bits without asking for the slot's type, so the caller
    // must pass a slot of a double kind.
    value = (flags & FixedFormBit) ? FixedDouble(slot) : BytesToDouble(RawAt(slot));
    return true;
}

bool TDLRecData::ReadText(int slot, QString &value) const
{
    const quint8 flags = FFlags[slot];
    if (!(flags & HasValueBit) && !IsRecordNumberSlot(slot))
        return false;
    value = (flags & TextFormBit) ? TextAt(slot) : BytesToString(RawAt(slot));
    return true;
}

// Keeps the record number in two places: FIndex and, if the store has a slot for it, that slot, so
// that reading the field needs no special case. A negative slot means the store has none.
void TDLRecData::SetIndex(qint64 value)
{
    FIndex = value;
    const int slot = FDataSetData->RecordNumberSlot();
    if (slot >= 0) {
        // The same byte form as Int64ToBytes, kept inline.
        StoreInline8(slot, value);
        FFlags[slot] |= HasValueBit;
    }
}

bool TDLRecData::GetHasData(const TField *field) const
{
    const int slot = SlotOf(field);
    return IsRecordNumberSlot(slot) || (FFlags[slot] & HasValueBit) != 0;
}

void TDLRecData::SetHasData(const TField *field, bool value)
{
    SetFlag(field, HasValueBit, value);
}

// The record number is no user data, so it does not become modified through this call.
void TDLRecData::SetModified(const TField *field, bool value)
{
    if (IsRecordNumberSlot(SlotOf(field)))
        return;
    SetFlag(field, ModifiedBit, value);
}

void TDLRecData::ClearModifiedFlag()
{
    CheckValid();
    for (int slot = 0; slot < FCount; ++slot)
        FFlags[slot] &= quint8(~ModifiedBit);
}

QByteArray TDLRecData::GetRawData(const TField *field) const
{
    return RawAt(SlotOf(field));
}

// Avoids a copy when the slot holds bytes already; other forms are converted into scratch. The
// reference lasts only until the slot changes or scratch is altered or destroyed.
const QByteArray &TDLRecData::RawRef(const TField *field, QByteArray &scratch) const
{
    const int slot = SlotOf(field);
    if (!(FFlags[slot] & FormBits))
        return BytesAt(slot);
    scratch = RawAt(slot);
    return scratch;
}

// Marks the slot as fully loaded but leaves the value and modified flags alone. SetRawData,
// SetBlobData and SetData work through here, so their callers set those flags with SetHasData and
// SetModified where needed.
void TDLRecData::StoreBlob(int slot, const QByteArray &bytes)
{
    StoreBytes(slot, bytes);
    FFlags[slot] |= FullDataBit;
    if (IsBlobSlot(slot) && !bytes.isEmpty())
        BlobCache().Add(this);
}

void TDLRecData::SetRawData(const TField *field, const QByteArray &bytes)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    StoreBlob(slot, bytes);
}

// Marks the slot as modified, while the value and full-data flags keep their state.
void TDLRecData::SetNativeData(const TField *field, const QByteArray &bytes)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    StoreBytes(slot, bytes);
    FFlags[slot] |= ModifiedBit;
}

void TDLRecData::SetBlobData(const TField *field, const QByteArray &bytes)
{
    SetRawData(field, bytes);
}

void TDLRecData::SetData(const TField *field, const void *buffer, int size)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    // A null buffer or a size of 0 or less stores an empty array; otherwise the bytes are copied,
    // and the caller's buffer may go.
    StoreBlob(slot, buffer && size > 0 ? QByteArray(static_cast<const char *>(buffer), size) : QByteArray());
}

QString TDLRecData::GetAsString(const TField *field) const
{
    const int slot = SlotOf(field);
    if (FFlags[slot] & TextFormBit)
        return TextAt(slot);
    return BytesToString(RawAt(slot));
}

// Replaces the text and touches no state flag, in contrast to WriteText, which also marks the slot
// as having a value, loaded and modified.
void TDLRecData::SetAsString(const TField *field, const QString &text)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    StoreText(slot, text);
}

bool TDLRecData::GetAsBoolean(const TField *field) const
{
    return BytesToByte(GetRawData(field)) != 0;
}

// Boolean slots take the fixed form; a slot of another type gets a single byte, which GetAsBoolean
// reads back the same way.
void TDLRecData::SetAsBoolean(const TField *field, bool value)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    if (FDataSetData->SlotType(slot) == TFieldType::ftBoolean)
        StoreFixed(slot, value ? 1 : 0);
    else
        StoreBytes(slot, ByteToBytes(value ? 1 : 0));
}

// Stores a variant in the form that suits the slot's type. A null pointer means null: the value
// flag is cleared and the content emptied, yet the slot still counts as modified and loaded,
// because null is a new value as well.
void TDLRecData::SetField(const TField *field, const QVariant *buffer)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    quint8 &flags = FFlags[slot];
    flags = buffer ? quint8(flags | HasValueBit) : quint8(flags & ~HasValueBit);
    // A value written whole is also fully loaded.
    flags |= ModifiedBit | FullDataBit;
    if (!buffer) {
        StoreBytes(slot, QByteArray());
        return;
    }
    switch (FDataSetData->SlotType(slot)) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideString:
    case TFieldType::ftWideMemo: {
        // Texts are kept whole as UTF-16 code units up to a first NUL; nothing is cut to the
        // declared size. A text variant is read in place (the fields' own form).
        const QString converted = buffer->typeId() == QMetaType::QString ? QString() : buffer->toString();
        const QString &text =
            buffer->typeId() == QMetaType::QString ? *static_cast<const QString *>(buffer->constData()) : converted;
        const qsizetype terminator = text.indexOf(QChar(u'\0'));
        if (terminator >= 0)
            StoreText(slot, text.left(terminator));
        else
            StoreText(slot, text);
        break;
    }
    case TFieldType::ftInteger:
        StoreFixed(slot, NativeInt32(*buffer));
        break;
    case TFieldType::ftBoolean:
        StoreFixed(slot, NativeBool(*buffer) ? 1 : 0);
        break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        StoreFixed(slot, DoubleBits(NativeDouble(*buffer)));
        break;
    case TFieldType::ftLargeint:
        StoreFixed(slot, NativeInt64(*buffer));
        break;
    case TFieldType::ftGuid:
        StoreBytes(slot, GUIDToBytes(buffer->value<QUuid>()));
        break;
    default:
        // Blob and graphic slots end up here too; their bytes are written with SetBlobData or
        // SetRawData.
        DataAccessAssert(false, "SetField of a field type without a byte form");
    }
}

// Writes by slot number and sets the flags first; StoreFixed then swaps just the form bits. An
// integer slot keeps the low 32 bits, so 4294967301 is stored as 5, and a boolean slot turns 7
// into 1. There is no test for the record number slot, so callers must not pass it.
void TDLRecData::WriteInt64(int slot, qint64 value)
{
    FFlags[slot] |= HasValueBit | ModifiedBit | FullDataBit;
    switch (FixedKindOf(FDataSetData->SlotType(slot))) {
    case TFixedKind::Int32:
        StoreFixed(slot, static_cast<qint32>(value));
        break;
    case TFixedKind::Byte:
        StoreFixed(slot, value != 0 ? 1 : 0);
        break;
    default:
        StoreFixed(slot, value);
        break;
    }
}

// For slots of a double kind, as the bits are stored without a look at the type.
void TDLRecData::WriteDouble(int slot, double value)
{
    FFlags[slot] |= HasValueBit | ModifiedBit | FullDataBit;
    StoreFixed(slot, DoubleBits(value));
}

// Cuts at the first NUL as SetField does, so both ways of writing a text store the same value.
void TDLRecData::WriteText(int slot, const QString &text)
{
    FFlags[slot] |= HasValueBit | ModifiedBit | FullDataBit;
    const qsizetype terminator = text.indexOf(QChar(u'\0'));
    if (terminator >= 0)
        StoreText(slot, text.left(terminator));
    else
        StoreText(slot, text);
}

// Returns whether the slot has a value; with a null buffer that is all it does, and for null the
// buffer stays unchanged. Otherwise the fixed and text forms are answered directly, and whatever
// remains is converted from its byte form according to the slot's type.
bool TDLRecData::GetField(const TField *field, QVariant *buffer) const
{
    const int slot = SlotOf(field);
    const quint8 flags = FFlags[slot];
    const bool hasValue = IsRecordNumberSlot(slot) || (flags & HasValueBit) != 0;
    if (!hasValue || !buffer)
        return hasValue;
    const TFieldType type = FDataSetData->SlotType(slot);
    if (flags & FixedFormBit) {
        const qint64 fixed = FixedAt(slot);
        switch (FixedKindOf(type)) {
        case TFixedKind::Int32:
            *buffer = static_cast<qint32>(fixed);
            return true;
        case TFixedKind::Int64:
            *buffer = fixed;
            return true;
        case TFixedKind::Byte:
            *buffer = fixed != 0;
            return true;
        case TFixedKind::Double:
            *buffer = BitsDouble(fixed);
            return true;
        // Falls out of the switch to the conversion from raw bytes below.
        case TFixedKind::None:
            break;
        }
    }
    if ((flags & TextFormBit) && IsTextType(type)) {
        *buffer = TextAt(slot);
        return true;
    }
    const QByteArray raw = RawAt(slot);
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideString:
    case TFieldType::ftWideMemo:
        *buffer = BytesToString(raw);
        break;
    case TFieldType::ftInteger:
        *buffer = BytesToInt32(raw);
        break;
    case TFieldType::ftBoolean:
        *buffer = BytesToByte(raw) != 0;
        break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        *buffer = BytesToDouble(raw);
        break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        *buffer = BytesToDateTime(raw);
        break;
    case TFieldType::ftLargeint:
        *buffer = BytesToInt64(raw);
        break;
    case TFieldType::ftGuid:
        *buffer = QVariant::fromValue(BytesToGUID(raw));
        break;
    default:
        DataAccessAssert(false, "GetField of a field type without a byte form");
    }
    return true;
}

// Drops the content and the full-data flag but keeps the value flag, so the slot still counts as
// not null and shows that its data has to be loaded again.
void TDLRecData::DiscardData(const TField *field)
{
    const int slot = SlotOf(field);
    StoreBytes(slot, QByteArray());
    FFlags[slot] &= quint8(~FullDataBit);
}

void TDLRecData::DiscardBlobs()
{
    CheckValid();
    for (int slot = 0; slot < FieldCount(); ++slot)
        if (IsBlobSlot(slot)) {
            StoreBytes(slot, QByteArray());
            FFlags[slot] &= quint8(~FullDataBit);
        }
}

// Adds up the bytes held at present, so a blob dropped by DiscardBlobs counts as 0.
qint64 TDLRecData::TotalBlobSize() const
{
    qint64 total = 0;
    for (int slot = 0; slot < FieldCount(); ++slot)
        if (IsBlobSlot(slot))
            total += RawAt(slot).size();
    return total;
}

// Null sorts before any value: null against 5 gives -1, 5 against null gives 1, and two nulls are
// equal. The type is taken from this record's store and applied to both slots, so the field should
// have the same type in both. Either side may be in any form; each is brought to the common type
// before comparing.
int TDLRecData::CompareTo(const TDLRecData *other, const TField *field) const
{
    DataAccessAssert(other != nullptr && field != nullptr, "CompareTo needs a record and a field");
    const int slot = SlotOf(field);
    const int otherSlot = other->SlotOf(field);
    const bool a = (FFlags[slot] & HasValueBit) != 0;
    const bool b = (other->FFlags[otherSlot] & HasValueBit) != 0;
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    const auto int64At = [](const TDLRecData *record, int at) {
        qint64 value = 0;
        if (record->FFlags[at] & FixedFormBit)
            value = record->FixedAt(at);
        else
            value = BytesToInt64(record->RawAt(at));
        return value;
    };
    const auto doubleAt = [](const TDLRecData *record, int at) {
        return (record->FFlags[at] & FixedFormBit) ? record->FixedDouble(at) : BytesToDouble(record->RawAt(at));
    };
    switch (FDataSetData->SlotType(slot)) {
    case TFieldType::ftInteger: {
        const auto int32At = [](const TDLRecData *record, int at) {
            return (record->FFlags[at] & FixedFormBit) ? static_cast<qint32>(record->FixedAt(at))
                                                       : BytesToInt32(record->RawAt(at));
        };
        return CompareIntegers(int32At(this, slot), int32At(other, otherSlot));
    }
    case TFieldType::ftBoolean: {
        const auto boolAt = [](const TDLRecData *record, int at) {
            return (record->FFlags[at] & FixedFormBit) ? record->FixedAt(at) != 0 : BytesToByte(record->RawAt(at)) != 0;
        };
        return CompareBooleans(boolAt(this, slot), boolAt(other, otherSlot));
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return CompareDoubles(doubleAt(this, slot), doubleAt(other, otherSlot));
    case TFieldType::ftLargeint:
        return CompareInt64(int64At(this, slot), int64At(other, otherSlot));
    default: {
        const QString *x = HeldText(slot);
        const QString *y = other->HeldText(otherSlot);
        // Two held texts are compared without building byte arrays. This must order values just as
        // CompareBytes does, since a sort can meet both forms in one column.
        if (x && y)
            return CompareTextBytes(*x, *y);
        return CompareBytes(RawAt(slot), other->RawAt(otherSlot));
    }
    }
}

// Unlike ResetForRefill, this keeps no text block for reuse and leaves the tags, the index and the
// bookmark flag as they are.
void TDLRecData::Init()
{
    CheckValid();
    // ClearSlot for every slot, in one pass: each slot becomes an empty byte form without flags.
    TSlot *const slots = FSlots;
    quint8 *const flags = FFlags;
    for (int slot = 0; slot < FCount; ++slot) {
        const quint8 form = flags[slot] & FormBits;
        if (form == 0) {
            QByteArray &bytes = slots[slot].Bytes;
            if (bytes.data_ptr().d_ptr() != nullptr || !bytes.isNull())
                bytes = QByteArray();
        } else {
            if (form & TextFormBit)
                slots[slot].Text.~QString();
            new (&slots[slot].Bytes) QByteArray();
        }
        flags[slot] = 0;
    }
}

// Copies slot by slot in order of position, not by field name, and marks each copied slot as
// modified. Records of different stores are copied only if their slot counts agree; otherwise this
// record stays as it was.
void TDLRecData::Assign(const TDLRecData &source)
{
    CheckValid();
    source.CheckValid();
    if (source.FDataSetData == FDataSetData) {
        AssignSameStore(source);
        return;
    }
    if (source.FDataSetData == FDataSetData || source.FieldCount() == FieldCount()) {
        const bool sameStore = source.FDataSetData == FDataSetData;
        const int n = std::min(FieldCount(), source.FieldCount());
        for (int i = 0; i < n; ++i) {
            const quint8 sourceFlags = source.FFlags[i];
            if (sameStore || !(sourceFlags & FormBits) ||
                FDataSetData->SlotType(i) == source.FDataSetData->SlotType(i)) {
                CopySlot(i, source, i);
                FFlags[i] = sourceFlags | ModifiedBit;
            } else {
                // A slot of another type reads the same bytes the source holds.
                StoreBytes(i, source.RawAt(i));
                FFlags[i] = quint8((sourceFlags & ~FormBits) | ModifiedBit);
            }
        }
    }
}

// Slots at the same position have the same type here, so values move over without conversion. The
// first two branches are short cuts for common pairs of forms; CopySlot covers the others.
void TDLRecData::AssignSameStore(const TDLRecData &source)
{
    constexpr quint8 EightByteForms = FixedFormBit | Inline8FormBit;
    const int n = std::min(FCount, source.FCount);
    quint8 *const flags = FFlags;
    TSlot *const slots = FSlots;
    const quint8 *const sourceFlags = source.FFlags;
    const TSlot *const sourceSlots = source.FSlots;
    for (int i = 0; i < n; ++i) {
        const quint8 from = sourceFlags[i];
        const quint8 sourceForm = from & FormBits;
        const quint8 form = flags[i] & FormBits;
        if ((sourceForm & EightByteForms) &&
            ((form & EightByteForms) || (form == 0 && slots[i].Bytes.data_ptr().d_ptr() == nullptr))) {
            // Eight bytes over eight bytes, or over an empty byte form: nothing to end or share.
            slots[i].Fixed = sourceSlots[i].Fixed;
        } else if ((sourceForm & TextFormBit) && (form & TextFormBit)) {
            StoreText(i, sourceSlots[i].Text);
        } else {
            CopySlot(i, source, i);
        }
        // Has to come last: StoreText and CopySlot read the old form bits to know which member to
        // end.
        flags[i] = from | ModifiedBit;
    }
}

// Copies one value between records that may belong to different stores. When the types differ, the
// bytes are taken over unconverted: an integer 5 put into a string slot arrives as its four bytes,
// not as the text "5".
void TDLRecData::CopyField(const TDLRecData &source, const TField *field, const TField *sourceField)
{
    const int slot = SlotOf(field);
    const int sourceSlot = source.SlotOf(sourceField);
    if (IsRecordNumberSlot(slot))
        return;
    const quint8 sourceFlags = source.FFlags[sourceSlot];
    const bool sameType = FDataSetData->SlotType(slot) == source.FDataSetData->SlotType(sourceSlot);
    if (sameType || !(sourceFlags & FormBits)) {
        CopySlot(slot, source, sourceSlot);
        FFlags[slot] = sourceFlags | ModifiedBit;
    } else {
        // A slot of another type reads the same bytes the source holds.
        StoreBytes(slot, source.RawAt(sourceSlot));
        FFlags[slot] = quint8((sourceFlags & ~FormBits) | ModifiedBit);
    }
}

// Matches fields by name, so the two datasets may differ in number and order of fields. Fields
// found on one side only are skipped and keep their value here. A missing source or one whose
// dataset is not active changes nothing.
void TDLRecData::CopyFrom(const TDLRecData *source)
{
    if (!source || !source->FDataSetData || !source->FDataSetData->DataSet() ||
        !source->FDataSetData->DataSet()->Active())
        return;
    TDataSet *sourceDataSet = source->FDataSetData->DataSet();
    TDataSet *dataSet = FDataSetData->DataSet();
    for (const auto &sourceField : sourceDataSet->Fields()) {
        const int slot = FDataSetData->FieldIndexOfName(sourceField->FieldName());
        if (slot < 0)
            continue;
        TField *field = dataSet ? dataSet->FindField(sourceField->FieldName()) : nullptr;
        if (field)
            CopyField(*source, field, sourceField.get());
    }
}

void TDLRecData::UpdateBookmark(qint64 curRec)
{
    FBookmarkData->UpdateBookmark(curRec);
}

// Writes, for each slot, one flag byte, a 4-byte length and the raw bytes; an integer slot in
// fixed form takes 1 + 4 + 4 = 9 bytes. Neither slot count nor types are written, so the reading
// record needs the same slot layout. Tags, index and bookmark are not part of it.
void TDLRecData::SaveToStream(QIODevice &stream) const
{
    CheckValid();
    for (int slot = 0; slot < FieldCount(); ++slot) {
        const QByteArray raw = RawAt(slot);
        const char flags = static_cast<char>(FlagsAt(slot));
        stream.write(&flags, 1);
        stream.write(Int32ToBytes(static_cast<qint32>(raw.size())));
        stream.write(raw);
    }
}

void TDLRecData::LoadFromStream(QIODevice &stream)
{
    CheckValid();
    for (int slot = 0; slot < FieldCount(); ++slot) {
        char flags = 0;
        if (stream.read(&flags, 1) != 1)
            throw ECustomException(QStringLiteral("Stream read error"));
        const QByteArray length = stream.read(4);
        if (length.size() != 4)
            throw ECustomException(QStringLiteral("Stream read error"));
        const qint32 size = BytesToInt32(length);
        const QByteArray raw = stream.read(size);
        // Catches a negative length as well as a stream that ends early. Slots read before the
        // error keep their new content.
        if (size < 0 || raw.size() != size)
            throw ECustomException(QStringLiteral("Stream read error"));
        StoreBytes(slot, raw);
        // The saved form bits described the writer's slot. Here the value sits in byte form, and
        // keeping those bits would make later code treat the byte array as a text or a number.
        FFlags[slot] = static_cast<quint8>(static_cast<quint8>(flags) & ~FormBits);
        if (IsBlobSlot(slot) && !raw.isEmpty())
            BlobCache().Add(this);
    }
}

// Passing the store to new selects the allocation that puts record, slots and bookmark room into
// one block. The store calls this factory with itself and a maker for its own kind of bookmark, as
// the in-memory store does in CreateRecData.
TRecDataFactory DefaultRecDataClass()
{
    return [](TDLDataSetData *store, const TBookmarkDataFactory &bookmarkClass) {
        return std::unique_ptr<TDLRecData>(new (store) TDLRecData(store, bookmarkClass));
    };
}

} // namespace Tallowin
