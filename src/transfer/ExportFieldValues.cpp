#include "transfer/ExportFieldValues_p.h"

#include "datasets/TDLSQLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportValues_p.h"

namespace Tallowin {

void TExportFieldValues::Reset(TDataSet *dataSet)
{
    FDL = qobject_cast<TDLDataSet *>(dataSet);
    FSQL = qobject_cast<TDLSQLDataSet *>(dataSet);
    FSlots.clear();
    ++FGeneration;
}

TExportFieldValues::TSlot &TExportFieldValues::FreshSlot(size_t index, TField *field)
{
    if (index >= FSlots.size())
        FSlots.resize(index + 1);
    TSlot &slot = FSlots[index];
    slot.Generation = FGeneration;
    slot.Field = field;
    slot.Known = 0;
    return slot;
}

bool TExportFieldValues::IsNull(size_t index, TField *field)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownNull)) {
        slot.Null = field->IsNull();
        slot.Known |= KnownNull;
    }
    return slot.Null;
}

bool TExportFieldValues::MayBeSuspicious(TSlot &slot, TField *field)
{
    if (FDL == nullptr)
        return false;
    if (FSQL == nullptr)
        return true;
    // An SQL dataset answers every Suspicious* question from the one record that shows its
    // value by storage class; without one, each answer is false.
    if (!(slot.Known & KnownStorageClass)) {
        slot.StorageClass = FSQL->RenderFromStorageClass(field);
        slot.Known |= KnownStorageClass;
    }
    return slot.StorageClass;
}

bool TExportFieldValues::SuspiciousBytes(size_t index, TField *field, const QByteArray *&bytes)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownBytes)) {
        slot.HasBytes = MayBeSuspicious(slot, field) && FDL->SuspiciousValueAsBytes(field, slot.Bytes);
        slot.Known |= KnownBytes;
    }
    bytes = &slot.Bytes;
    return slot.HasBytes;
}

bool TExportFieldValues::SuspiciousText(size_t index, TField *field, const QString *&text)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownText)) {
        slot.HasText = MayBeSuspicious(slot, field) && FDL->SuspiciousValueAsText(field, slot.Text);
        slot.Known |= KnownText;
    }
    text = &slot.Text;
    return slot.HasText;
}

bool TExportFieldValues::SuspiciousVariant(size_t index, TField *field, const QVariant *&value)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownVariant)) {
        slot.HasVariant = MayBeSuspicious(slot, field) && FDL->SuspiciousValueAsVariant(field, slot.Variant);
        slot.Known |= KnownVariant;
    }
    value = &slot.Variant;
    return slot.HasVariant;
}

const QString &TExportFieldValues::AsString(size_t index, TField *field)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownString)) {
        slot.String = field->AsString();
        slot.Known |= KnownString;
    }
    return slot.String;
}

double TExportFieldValues::AsFloat(size_t index, TField *field)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownFloat)) {
        slot.Float = field->AsFloat();
        slot.Known |= KnownFloat;
    }
    return slot.Float;
}

const QString &TExportFieldValues::ShortestDoubleText(size_t index, TField *field)
{
    const double value = AsFloat(index, field);
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownDoubleText)) {
        slot.DoubleText.resize(0);
        ExportValues::AppendShortestDouble(slot.DoubleText, value);
        slot.Known |= KnownDoubleText;
    }
    return slot.DoubleText;
}

qint64 TExportFieldValues::AsLargeInt(size_t index, TField *field)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownLargeInt)) {
        slot.LargeInt = field->AsLargeInt();
        slot.Known |= KnownLargeInt;
    }
    return slot.LargeInt;
}

const QByteArray &TExportFieldValues::FullBytes(size_t index, TField *field, bool &isNull)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownFullBytes)) {
        if (FDL != nullptr)
            FDL->RequestFullData(field);
        slot.FullNull = field->IsNull();
        slot.FullBytes = field->AsBytes();
        slot.Known |= KnownFullBytes;
    }
    isNull = slot.FullNull;
    return slot.FullBytes;
}

} // namespace Tallowin
