// A record of the record store: per field one value slot and one flag byte, plus the bookmark data
// that identifies the record.
#pragma once

#include "platform/dataaccess/TDataAccessTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace Tallowin {

class TDLDataSetData;
class TDLRecData;
class TField;

/// Name of the synthetic column views add to show row numbers.
extern const QString RecordNumberFieldName;
/// Whether the field is that synthetic column (false for null).
bool IsRecNoField(const TField *field);

/// The record store's own small live-object check: a signature text while alive, another after
/// destruction. CheckValid raises "Error 223. Accessing destroyed object." for a destroyed
/// object, "Error 224. Accessing uninitialized object." for an empty signature and
/// "Error 225. Accessing uninitialized object." for anything else.
class TDLRecValidObject
{
public:
    TDLRecValidObject();
    virtual ~TDLRecValidObject();
    void CheckValid() const;

protected:
    /// For tests of the check itself.
    void SetSignature(const char *signature) { FSignature = signature; }

private:
    static const char LiveSignature[];
    [[noreturn]] void RaiseInvalid() const;

    // volatile: the destructor's store must survive, it is what later checks read.
    const char *volatile FSignature = nullptr;
};

/// The identity of a record inside its store; owned by the record. The meaning of the bookmark
/// bytes is the store's.
class TBookmarkData
{
public:
    explicit TBookmarkData(TDLRecData *recData) : FRecData(recData) {}
    virtual ~TBookmarkData() = default;
    /// A record made by its store keeps a small bookmark data in its own heap block; any other
    /// one comes from the heap.
    static void *operator new(std::size_t size);
    static void operator delete(void *block);
    TDLRecData *RecData() const { return FRecData; }
    /// Called after a stored record at curRec was copied into a buffer.
    virtual void UpdateBookmark(qint64 curRec) { Q_UNUSED(curRec); }
    virtual TBookmark GetBookmark() const = 0;
    virtual void SetBookmark(const TBookmark &bookmark) = 0;

private:
    TDLRecData *FRecData; // the owner
};

using TBookmarkDataFactory = std::function<std::unique_ptr<TBookmarkData>(TDLRecData *)>;
using TRecDataFactory = std::function<std::unique_ptr<TDLRecData>(TDLDataSetData *, const TBookmarkDataFactory &)>;

/// One record. Created by its store (CreateRecData); lives in the store or as a record buffer of
/// the dataset, and is freed by that owner. A slot keeps its value in one of four forms: a
/// fixed-size value written through SetField (integers, booleans, floats, day counts) inline,
/// eight bytes of an engine value (a 64-bit integer or a double) inline, a text written through
/// SetField, SetAsString or a loader as the caller's QString (implicitly shared), or else the
/// byte form. Every form reads back as the same byte form (GetRawData), so callers never see
/// which one a slot holds; copying a record between store and buffers shares texts and byte
/// arrays and converts nothing. A record made through the store's allocation form
/// (new (store) T(store, ...)) holds its flags and slots in the same heap block as itself. Used
/// on the dataset's thread; its blob-cache membership is changed under the cache's lock.
class TDLRecData : public TRecordBuffer, public TDLRecValidObject
{
public:
    /// Flag bits of a field.
    static constexpr quint8 HasValueBit = 1;
    static constexpr quint8 FullDataBit = 2;
    static constexpr quint8 ModifiedBit = 4;
    /// The slot's form (never saved, never one of the bits callers set): inline, text or eight
    /// engine bytes.
    static constexpr quint8 FixedFormBit = 8;
    static constexpr quint8 TextFormBit = 16;
    static constexpr quint8 Inline8FormBit = 32;
    static constexpr quint8 FormBits = FixedFormBit | TextFormBit | Inline8FormBit;

    /// A record with its slots in a separate block.
    static void *operator new(std::size_t size);
    /// A record with room for the store's slots behind it: one heap block a record.
    static void *operator new(std::size_t size, TDLDataSetData *store);
    static void operator delete(void *block);
    static void operator delete(void *block, TDLDataSetData *store);

    TDLRecData(TDLDataSetData *dataSetData, const TBookmarkDataFactory &bookmarkDataClass);
    ~TDLRecData() override;

    TDLDataSetData *DataSetData() const { return FDataSetData; }
    TBookmarkData *BookmarkData() const { return FBookmarkData.get(); }
    TBookmarkFlag BookmarkFlag() const { return FBookmarkFlag; }
    void SetBookmarkFlag(TBookmarkFlag flag) { FBookmarkFlag = flag; }
    qint64 Index() const { return FIndex; }
    /// Also stores the index as the record-number field's value.
    virtual void SetIndex(qint64 value);
    int FieldCount() const { return FCount; }

    /// The slot of a field; a field of another dataset raises a range error.
    int SlotOf(const TField *field) const;

    bool GetHasData(const TField *field) const;
    void SetHasData(const TField *field, bool value);
    bool GetFullData(const TField *field) const { return Flag(field, FullDataBit); }
    void SetFullData(const TField *field, bool value) { SetFlag(field, FullDataBit, value); }
    bool GetModified(const TField *field) const { return Flag(field, ModifiedBit); }
    void SetModified(const TField *field, bool value);
    void ClearModifiedFlag();

    /// The value's byte form (built on demand for inline values and texts).
    QByteArray GetRawData(const TField *field) const;
    /// The same bytes without copying them when the slot holds its byte form; otherwise built
    /// into scratch (which the answer then refers to).
    const QByteArray &RawRef(const TField *field, QByteArray &scratch) const;
    void SetRawData(const TField *field, const QByteArray &bytes);
    virtual QByteArray GetNativeData(const TField *field) const { return GetRawData(field); }
    virtual void SetNativeData(const TField *field, const QByteArray &bytes);
    virtual QByteArray GetBlobData(const TField *field) const { return GetRawData(field); }
    virtual void SetBlobData(const TField *field, const QByteArray &bytes);
    /// Copies size bytes (none for size <= 0 or no buffer).
    void SetData(const TField *field, const void *buffer, int size);
    QString GetAsString(const TField *field) const;
    void SetAsString(const TField *field, const QString &text);
    bool GetAsBoolean(const TField *field) const;
    void SetAsBoolean(const TField *field, bool value);

    /// Stores the native value of the kit (null buffer: null), marks the field modified.
    virtual void SetField(const TField *field, const QVariant *buffer);
    /// The has-value bit; when set and buffer is given, the native value in buffer.
    virtual bool GetField(const TField *field, QVariant *buffer) const;

    /// Drops the bytes of a field and clears its full-data bit, so the owner fetches them again.
    void DiscardData(const TField *field);
    void DiscardBlobs();
    qint64 TotalBlobSize() const;

    /// Negative, 0 or positive; nulls first.
    int CompareTo(const TDLRecData *other, const TField *field) const;

    virtual void Init();
    /// Every field's flag byte (with the modified bit added) and byte array of source.
    virtual void Assign(const TDLRecData &source);
    /// The same for one field pair; the fields may belong to different datasets.
    virtual void CopyField(const TDLRecData &source, const TField *field, const TField *sourceField);
    /// CopyField for every field of source's dataset whose name exists here.
    virtual void CopyFrom(const TDLRecData *source);
    virtual void UpdateBookmark(qint64 curRec);

    /// Per field: one flag byte, the byte length (32-bit little-endian), the bytes.
    void SaveToStream(QIODevice &stream) const;
    void LoadFromStream(QIODevice &stream);

    // By slot, for the store and the dataset's fast paths.
    quint8 FlagsAt(int slot) const { return FFlags[slot] & quint8(~FormBits); }
    QByteArray RawAt(int slot) const;
    /// Whether the records of this class keep the kit's native values as SetField wrote them,
    /// so that a field of a fixed-size type or a text can be read from its slot directly. A
    /// record class that converts in GetField or SetField turns it off (SetPlainValues).
    bool PlainValues() const { return FPlainValues; }
    /// Direct slot reads for plain records (false for null): integers and booleans as qint64,
    /// floats and day counts as double, texts as QString. A slot of another type answers
    /// through its byte form like GetField.
    bool ReadInt64(int slot, qint64 &value) const;
    bool ReadDouble(int slot, double &value) const;
    bool ReadText(int slot, QString &value) const;
    /// The text a slot holds as written (TextFormBit), else null.
    const QString *HeldText(int slot) const { return (FFlags[slot] & TextFormBit) ? &TextAt(slot) : nullptr; }
    /// Whether a memo field's blob data is the UTF-16 of the text the slot holds (record classes
    /// that convert their blob data answer for themselves).
    virtual bool HeldTextIsBlobText(int slot) const
    {
        Q_UNUSED(slot);
        return true;
    }
    bool HasValueAt(int slot) const { return (FFlags[slot] & HasValueBit) != 0; }
    /// The eight bytes of an engine value the slot holds inline (Inline8FormBit), as bits.
    bool HeldInline8(int slot, qint64 &bits) const
    {
        if (!(FFlags[slot] & Inline8FormBit))
            return false;
        bits = FSlots[slot].Fixed;
        return true;
    }

    /// The fixed-size value a slot holds inline as SetField wrote it (FixedFormBit): the integer,
    /// the boolean's 0 or 1, or the bits of the double.
    bool HeldFixed(int slot, qint64 &value) const
    {
        if (!(FFlags[slot] & FixedFormBit))
            return false;
        value = FSlots[slot].Fixed;
        return true;
    }
    /// Slot writes with the effect of SetField for the native value of the slot's type (the
    /// has-value, modified and full-data bits set), for plain records and slots other than the
    /// record number's: WriteInt64 for integer (the low 32 bits), boolean (0 or 1) and
    /// large-integer slots, WriteDouble for float, currency and day-count slots, WriteText for
    /// string slots (the text up to a first NUL).
    void WriteInt64(int slot, qint64 value);
    void WriteDouble(int slot, double value);
    void WriteText(int slot, const QString &text);

    /// Loader writes by slot (no field look-up): a value read whole from the engine, with the
    /// has-value and full-data bits set (a null clears has-value). The record-number slot is
    /// left alone.
    void LoadNull(int slot);
    /// The byte form is the integer's 8 little-endian bytes, or the double's 8 bytes.
    void LoadInline8(int slot, qint64 bits);
    void LoadText(int slot, const QString &text);
    /// LoadText of size (> 0) bytes below 0x80, widened into the text the slot already holds
    /// when no one shares it and it has about the room, else into a new text.
    void LoadAscii(int slot, const char *ascii, int size);
    /// full false: a preview or nothing, fetched again later.
    void LoadBytes(int slot, const QByteArray &bytes, bool full);
    /// The slot as a new record has it: an empty byte form without flags.
    void LoadEmpty(int slot);

    /// Makes the record again as its store made it, for the store to fill it once more: no
    /// values, flags or tags, index 0, the current bookmark flag, unpinned and out of the blob
    /// cache. Only short texts that no one shares stay in their slots (read as null), for
    /// LoadAscii to write into; the store's filler writes every slot before anyone reads one.
    /// The bookmark data is the store's to reset.
    virtual void ResetForRefill();

    /// A record being edited keeps its blob values in the blob cache.
    bool Pinned() const { return FPinned.load(); }
    void SetPinned(bool value) { FPinned.store(value); }

protected:
    /// For record classes with conversions of their own.
    void SetPlainValues(bool value) { FPlainValues = value; }
    /// One byte per slot that record classes use for what they keep beside a value (0 after
    /// construction; Init, Assign and CopyField leave it alone).
    quint8 TagAt(int slot) const { return Tags()[slot]; }
    void SetTagAt(int slot, quint8 value) { Tags()[slot] = value; }
    void SetTags(quint8 value);
    /// Copies the first count tags of source.
    void CopyTags(const TDLRecData &source, int count);

private:
    // The byte form (no form bit), a text (TextFormBit), a fixed-size value (FixedFormBit: the
    // integer, or the bits of the double) or eight engine bytes (Inline8FormBit); the form bits
    // of the slot's flag byte name the member that lives.
    union TSlot {
        QByteArray Bytes;
        QString Text;
        qint64 Fixed;
        TSlot() : Bytes() {}
        ~TSlot() {}
    };

    /// Ends the slot's live member and makes the byte form live (flags' form bits cleared).
    void ClearSlot(int slot);
    /// Copies a slot of source with its form (the flags are set by the caller).
    void CopySlot(int slot, const TDLRecData &source, int sourceSlot);
    /// Assign from a record of the same store: every slot with its form, flags and modified bit.
    void AssignSameStore(const TDLRecData &source);
    bool Flag(const TField *field, quint8 bit) const;
    void SetFlag(const TField *field, quint8 bit, bool value);
    bool IsRecordNumberSlot(int slot) const;
    bool IsBlobSlot(int slot) const;
    void StoreBlob(int slot, const QByteArray &bytes);
    /// Keeps bytes as the slot's byte form.
    void StoreBytes(int slot, const QByteArray &bytes);
    void StoreFixed(int slot, qint64 value);
    void StoreInline8(int slot, qint64 bits);
    /// Ends the slot's live member without making another one live.
    void EndMember(int slot);
    void ReleaseSlots();
    void StoreText(int slot, const QString &text);
    double FixedDouble(int slot) const;
    qint64 FixedAt(int slot) const { return FSlots[slot].Fixed; }
    const QString &TextAt(int slot) const { return FSlots[slot].Text; }
    const QByteArray &BytesAt(int slot) const { return FSlots[slot].Bytes; }

    TDLDataSetData *FDataSetData; // not owned
    TBookmarkFlag FBookmarkFlag = TBookmarkFlag::bfCurrent;
    bool FPlainValues = true;
    std::atomic<bool> FPinned{false};
    bool FOwnsArea = false;        // slots, flags and tags in a block of their own
    bool FBookmarkInBlock = false; // the bookmark data lives in the record's block
    int FCount = 0;
    /// The tags follow the flag bytes.
    quint8 *Tags() const { return FFlags + FCount; }

    TSlot *FSlots = nullptr;                      // FCount slots
    quint8 *FFlags = nullptr;                     // FCount flag bytes, then FCount tags
    std::unique_ptr<TBookmarkData> FBookmarkData; // owned
    qint64 FIndex = 0;
};

/// The factory of plain TDLRecData records.
TRecDataFactory DefaultRecDataClass();

} // namespace Tallowin
