#include "datasets/TDLRecData.h"

#include "datasets/TBlobCache.h"
#include "datasets/TDLDataSetData.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "values/ByteForms.h"
#include "values/ValueComparisons.h"

#include <QIODevice>
#include <QUuid>

#include <cstring>

namespace Tallowin {

const QString RecordNumberFieldName = QStringLiteral("{57B7525E-9944-428E-A7B5-2C932F2035E7}");

bool IsRecNoField(const TField *field)
{
    return field && field->FieldName() == RecordNumberFieldName;
}

namespace {

const char LiveSignature[] = "TDLRecValidObject alive";
const char DestroyedSignature[] = "TDLRecValidObject destroyed";

} // namespace

// --- TDLRecValidObject -------------------------------------------------------------------------------

TDLRecValidObject::TDLRecValidObject() : FSignature(LiveSignature) {}

TDLRecValidObject::~TDLRecValidObject()
{
    FSignature = DestroyedSignature;
}

void TDLRecValidObject::CheckValid() const
{
    if (FSignature == LiveSignature)
        return;
    if (FSignature == DestroyedSignature)
        throw ECustomException(QStringLiteral("Error 223. Accessing destroyed object."));
    if (!FSignature || !*FSignature)
        throw ECustomException(QStringLiteral("Error 224. Accessing uninitialized object."));
    throw ECustomException(QStringLiteral("Error 225. Accessing uninitialized object."));
}

// --- TDLRecData --------------------------------------------------------------------------------------

TDLRecData::TDLRecData(TDLDataSetData *dataSetData, const TBookmarkDataFactory &bookmarkDataClass)
    : FDataSetData(dataSetData)
{
    DataAccessAssert(dataSetData != nullptr && bookmarkDataClass != nullptr,
                     "a record needs its store and a bookmark class");
    FFlags.resize(static_cast<size_t>(dataSetData->SlotCount()));
    FRawData.resize(static_cast<size_t>(dataSetData->SlotCount()));
    Init();
    FBookmarkData = bookmarkDataClass(this);
}

TDLRecData::~TDLRecData()
{
    BlobCache().Remove(this);
}

int TDLRecData::SlotOf(const TField *field) const
{
    CheckValid();
    const int slot = FDataSetData->GetFieldIndex(field);
    if (slot < 0 || slot >= FieldCount())
        throw ECustomException(QStringLiteral("Range check error: field '%1' is not in the record")
                                   .arg(field ? field->FieldName() : QString()));
    return slot;
}

bool TDLRecData::IsRecordNumberSlot(int slot) const
{
    return slot == FDataSetData->RecordNumberSlot();
}

bool TDLRecData::IsBlobSlot(int slot) const
{
    const TFieldType type = FDataSetData->SlotType(slot);
    return type == TFieldType::ftBlob || type == TFieldType::ftGraphic;
}

bool TDLRecData::Flag(const TField *field, quint8 bit) const
{
    return (FFlags[static_cast<size_t>(SlotOf(field))] & bit) != 0;
}

void TDLRecData::SetFlag(const TField *field, quint8 bit, bool value)
{
    quint8 &flags = FFlags[static_cast<size_t>(SlotOf(field))];
    flags = value ? quint8(flags | bit) : quint8(flags & ~bit);
}

void TDLRecData::SetIndex(qint64 value)
{
    FIndex = value;
    const int slot = FDataSetData->RecordNumberSlot();
    if (slot >= 0) {
        FRawData[static_cast<size_t>(slot)] = Int64ToBytes(value);
        FFlags[static_cast<size_t>(slot)] |= HasValueBit;
    }
}

bool TDLRecData::GetHasData(const TField *field) const
{
    const int slot = SlotOf(field);
    return IsRecordNumberSlot(slot) || (FFlags[static_cast<size_t>(slot)] & HasValueBit) != 0;
}

void TDLRecData::SetHasData(const TField *field, bool value)
{
    SetFlag(field, HasValueBit, value);
}

void TDLRecData::SetModified(const TField *field, bool value)
{
    if (IsRecordNumberSlot(SlotOf(field)))
        return;
    SetFlag(field, ModifiedBit, value);
}

void TDLRecData::ClearModifiedFlag()
{
    CheckValid();
    for (quint8 &flags : FFlags)
        flags &= quint8(~ModifiedBit);
}

const QByteArray &TDLRecData::GetRawData(const TField *field) const
{
    return FRawData[static_cast<size_t>(SlotOf(field))];
}

void TDLRecData::StoreBlob(int slot, const QByteArray &bytes)
{
    FRawData[static_cast<size_t>(slot)] = bytes;
    FFlags[static_cast<size_t>(slot)] |= FullDataBit;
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

void TDLRecData::SetNativeData(const TField *field, const QByteArray &bytes)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    FRawData[static_cast<size_t>(slot)] = bytes;
    FFlags[static_cast<size_t>(slot)] |= ModifiedBit;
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
    StoreBlob(slot, buffer && size > 0 ? QByteArray(static_cast<const char *>(buffer), size) : QByteArray());
}

QString TDLRecData::GetAsString(const TField *field) const
{
    return BytesToString(GetRawData(field));
}

void TDLRecData::SetAsString(const TField *field, const QString &text)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    FRawData[static_cast<size_t>(slot)] = StringToBytes(text);
}

bool TDLRecData::GetAsBoolean(const TField *field) const
{
    return BytesToByte(GetRawData(field)) != 0;
}

void TDLRecData::SetAsBoolean(const TField *field, bool value)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    FRawData[static_cast<size_t>(slot)] = ByteToBytes(value ? 1 : 0);
}

void TDLRecData::SetField(const TField *field, const QVariant *buffer)
{
    const int slot = SlotOf(field);
    if (IsRecordNumberSlot(slot))
        return;
    quint8 &flags = FFlags[static_cast<size_t>(slot)];
    flags = buffer ? quint8(flags | HasValueBit) : quint8(flags & ~HasValueBit);
    // A value written whole is also fully loaded.
    flags |= ModifiedBit | FullDataBit;
    QByteArray &raw = FRawData[static_cast<size_t>(slot)];
    if (!buffer) {
        raw = QByteArray();
        return;
    }
    switch (FDataSetData->SlotType(slot)) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideString:
    case TFieldType::ftWideMemo:
        // Texts are kept whole as UTF-16 code units; nothing is cut to the declared size.
        raw = WideStringToBytes(buffer->toString());
        break;
    case TFieldType::ftInteger:
        raw = Int32ToBytes(buffer->toInt());
        break;
    case TFieldType::ftBoolean:
        raw = ByteToBytes(buffer->toBool() ? 1 : 0);
        break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        raw = DoubleToBytes(buffer->toDouble());
        break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        raw = DateTimeToBytes(buffer->toDouble());
        break;
    case TFieldType::ftLargeint:
        raw = Int64ToBytes(buffer->toLongLong());
        break;
    case TFieldType::ftGuid:
        raw = GUIDToBytes(buffer->value<QUuid>());
        break;
    default:
        DataAccessAssert(false, "SetField of a field type without a byte form");
    }
}

bool TDLRecData::GetField(const TField *field, QVariant *buffer) const
{
    const int slot = SlotOf(field);
    const bool hasValue = IsRecordNumberSlot(slot) || (FFlags[static_cast<size_t>(slot)] & HasValueBit) != 0;
    if (!hasValue || !buffer)
        return hasValue;
    const QByteArray &raw = FRawData[static_cast<size_t>(slot)];
    switch (FDataSetData->SlotType(slot)) {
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

void TDLRecData::DiscardData(const TField *field)
{
    const int slot = SlotOf(field);
    FRawData[static_cast<size_t>(slot)] = QByteArray();
    FFlags[static_cast<size_t>(slot)] &= quint8(~FullDataBit);
}

void TDLRecData::DiscardBlobs()
{
    CheckValid();
    for (int slot = 0; slot < FieldCount(); ++slot)
        if (IsBlobSlot(slot)) {
            FRawData[static_cast<size_t>(slot)] = QByteArray();
            FFlags[static_cast<size_t>(slot)] &= quint8(~FullDataBit);
        }
}

qint64 TDLRecData::TotalBlobSize() const
{
    qint64 total = 0;
    for (int slot = 0; slot < FieldCount(); ++slot)
        if (IsBlobSlot(slot))
            total += FRawData[static_cast<size_t>(slot)].size();
    return total;
}

int TDLRecData::CompareTo(const TDLRecData *other, const TField *field) const
{
    DataAccessAssert(other != nullptr && field != nullptr, "CompareTo needs a record and a field");
    const int slot = SlotOf(field);
    const int otherSlot = other->SlotOf(field);
    const bool a = (FFlags[static_cast<size_t>(slot)] & HasValueBit) != 0;
    const bool b = (other->FFlags[static_cast<size_t>(otherSlot)] & HasValueBit) != 0;
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    const QByteArray &x = FRawData[static_cast<size_t>(slot)];
    const QByteArray &y = other->FRawData[static_cast<size_t>(otherSlot)];
    switch (FDataSetData->SlotType(slot)) {
    case TFieldType::ftInteger:
        return CompareIntegers(BytesToInt32(x), BytesToInt32(y));
    case TFieldType::ftBoolean:
        return CompareBooleans(BytesToByte(x) != 0, BytesToByte(y) != 0);
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return CompareDoubles(BytesToDouble(x), BytesToDouble(y));
    case TFieldType::ftLargeint:
        return CompareInt64(BytesToInt64(x), BytesToInt64(y));
    default:
        return CompareBytes(x, y);
    }
}

void TDLRecData::Init()
{
    CheckValid();
    std::fill(FFlags.begin(), FFlags.end(), quint8(0));
    for (QByteArray &raw : FRawData)
        raw = QByteArray();
}

void TDLRecData::Assign(const TDLRecData &source)
{
    CheckValid();
    source.CheckValid();
    if (source.FDataSetData == FDataSetData || source.FieldCount() == FieldCount()) {
        const size_t n = std::min(FFlags.size(), source.FFlags.size());
        for (size_t i = 0; i < n; ++i) {
            FFlags[i] = source.FFlags[i] | ModifiedBit;
            FRawData[i] = source.FRawData[i];
        }
    }
}

void TDLRecData::CopyField(const TDLRecData &source, const TField *field, const TField *sourceField)
{
    const int slot = SlotOf(field);
    const int sourceSlot = source.SlotOf(sourceField);
    if (IsRecordNumberSlot(slot))
        return;
    FFlags[static_cast<size_t>(slot)] = source.FFlags[static_cast<size_t>(sourceSlot)] | ModifiedBit;
    FRawData[static_cast<size_t>(slot)] = source.FRawData[static_cast<size_t>(sourceSlot)];
}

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

void TDLRecData::SaveToStream(QIODevice &stream) const
{
    CheckValid();
    for (int slot = 0; slot < FieldCount(); ++slot) {
        const QByteArray &raw = FRawData[static_cast<size_t>(slot)];
        const char flags = static_cast<char>(FFlags[static_cast<size_t>(slot)]);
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
        if (size < 0 || raw.size() != size)
            throw ECustomException(QStringLiteral("Stream read error"));
        FFlags[static_cast<size_t>(slot)] = static_cast<quint8>(flags);
        FRawData[static_cast<size_t>(slot)] = raw;
        if (IsBlobSlot(slot) && !raw.isEmpty())
            BlobCache().Add(this);
    }
}

TRecDataFactory DefaultRecDataClass()
{
    return [](TDLDataSetData *store, const TBookmarkDataFactory &bookmarkClass) {
        return std::make_unique<TDLRecData>(store, bookmarkClass);
    };
}

} // namespace Tallowin
