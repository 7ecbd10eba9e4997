/*
 * Answers repeated questions about a record's fields from one slot per field position, reading the
 * dataset or field on the first question. Each answer has its own bit in the slot's Known; while
 * the bit is clear, the stored value may be left from an earlier record. Slot takes a slot whose
 * generation and field match and otherwise has FreshSlot clear the bits, so raising FGeneration
 * forgets a whole record at once. Reset comes before the first question about a dataset, as the
 * pointers it sets decide which questions are put to it.
 */
#include "datasets/TDLSQLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportFieldValues_p.h"
#include "transfer/ExportValues_p.h"

namespace Tallowin {

namespace {

/// The slot's value, read once: the first call of the record reads it.
template <class TSlot, class T, class TRead> const T &Memo(TSlot &slot, quint16 known, T TSlot::*value, TRead read)
{
    // The bit is set after the read returns, so a read that raises leaves it clear and the next
    // call asks again.
    if (!(slot.Known & known)) {
        slot.*value = read();
        slot.Known |= known;
    }
    return slot.*value;
}

} // namespace

void TExportFieldValues::Reset(TDataSet *dataSet)
{
    FDL = qobject_cast<TDLDataSet *>(dataSet);
    FSQL = qobject_cast<TDLSQLDataSet *>(dataSet);
    FSlots.clear();
    ++FGeneration;
}

TExportFieldValues::TSlot &TExportFieldValues::FreshSlot(size_t index, TField *field)
{
    // Slots made only to reach the index keep Generation 0, which matches no record because
    // FGeneration starts at 1. Asking for index 3 first makes slots 0 to 3 and marks only 3 as
    // current.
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
    return Memo(Slot(index, field), KnownNull, &TSlot::Null, [field] { return field->IsNull(); });
}

bool TExportFieldValues::MayBeSuspicious(TSlot &slot, TField *field)
{
    if (FDL == nullptr)
        return false;
    if (FSQL == nullptr)
        return true;
    // An SQL dataset answers every Suspicious* question from the one record that shows its
    // value by storage class; without one, each answer is false.
    return Memo(slot, KnownStorageClass, &TSlot::StorageClass, [&] { return FSQL->RenderFromStorageClass(field); });
}

template <class T>
bool TExportFieldValues::Suspicious(size_t index, TField *field, quint16 known, bool TSlot::*has, T TSlot::*value,
                                    bool (TDLDataSet::*ask)(TField *, T &), const T *&answer)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & known)) {
        // The left side also keeps a null FDL from being called. When it is false the value is not
        // touched, so answer may point to an earlier record's value and counts only when the
        // result is true.
        slot.*has = MayBeSuspicious(slot, field) && (FDL->*ask)(field, slot.*value);
        slot.Known |= known;
    }
    answer = &(slot.*value);
    return slot.*has;
}

bool TExportFieldValues::SuspiciousBytes(size_t index, TField *field, const QByteArray *&bytes)
{
    return Suspicious(index, field, KnownBytes, &TSlot::HasBytes, &TSlot::Bytes, &TDLDataSet::SuspiciousValueAsBytes,
                      bytes);
}

bool TExportFieldValues::SuspiciousText(size_t index, TField *field, const QString *&text)
{
    return Suspicious(index, field, KnownText, &TSlot::HasText, &TSlot::Text, &TDLDataSet::SuspiciousValueAsText, text);
}

bool TExportFieldValues::SuspiciousVariant(size_t index, TField *field, const QVariant *&value)
{
    return Suspicious(index, field, KnownVariant, &TSlot::HasVariant, &TSlot::Variant,
                      &TDLDataSet::SuspiciousValueAsVariant, value);
}

const QString &TExportFieldValues::AsString(size_t index, TField *field)
{
    return Memo(Slot(index, field), KnownString, &TSlot::String, [field] { return field->AsString(); });
}

double TExportFieldValues::AsFloat(size_t index, TField *field)
{
    return Memo(Slot(index, field), KnownFloat, &TSlot::Float, [field] { return field->AsFloat(); });
}

const QString &TExportFieldValues::ShortestDoubleText(size_t index, TField *field)
{
    const double value = AsFloat(index, field);
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownDoubleText)) {
        // The slot's text keeps its room from record to record.
        slot.DoubleText.resize(0);
        ExportValues::AppendShortestDouble(slot.DoubleText, value);
        slot.Known |= KnownDoubleText;
    }
    return slot.DoubleText;
}

qint64 TExportFieldValues::AsLargeInt(size_t index, TField *field)
{
    return Memo(Slot(index, field), KnownLargeInt, &TSlot::LargeInt, [field] { return field->AsLargeInt(); });
}

const QByteArray &TExportFieldValues::FullBytes(size_t index, TField *field, bool &isNull)
{
    TSlot &slot = Slot(index, field);
    if (!(slot.Known & KnownFullBytes)) {
        // The full value is requested before both reads. The NULL state is kept apart from the one
        // of IsNull, which may have been read before the request.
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
