/*
 * Snapshots a dataset's fields on construction, giving each a slot numbered by its position, and
 * later finds a field's slot by position or name. Fields added afterwards have no slot, so they
 * must exist before the store is built. A separate type mapping picks a substitute when a store
 * cannot keep a field's own type.
 */
#include "datasets/TDLDataSetData.h"

#include "platform/dataaccess/TDataSet.h"

namespace Tallowin {

TDLDataSetData::TDLDataSetData(TDataSet *dataSet) : FDataSet(dataSet)
{
    if (!dataSet)
        return;
    for (const auto &field : dataSet->Fields()) {
        const int slot = static_cast<int>(FSlotTypes.size());
        // A repeated name would overwrite the hash entry, so lookup by name would give the last
        // slot.
        FFields.insert(field->FieldName(), slot);
        FSlotNames.push_back(field->FieldName());
        FSlotTypes.push_back(field->DataType());
        if (field->FieldName() == RecordNumberFieldName)
            FRecordNumberSlot = slot;
    }
}

// Ownership arrives with the argument, so the record is destroyed on return unless a descendant
// overrides this.
int TDLDataSetData::Append(std::unique_ptr<TDLRecData> item)
{
    Q_UNUSED(item);
    return -1;
}

void TDLDataSetData::Insert(int index, std::unique_ptr<TDLRecData> item)
{
    Q_UNUSED(index);
    Q_UNUSED(item);
}

int TDLDataSetData::FieldIndexByName(const TField *field) const
{
    const int index = field->Index();
    // The position counts only while the slot's name still equals the field's; a field that has
    // moved is found through the hash.
    if (field->DataSet() == FDataSet && index >= 0 && index < FSlotNames.size() &&
        FSlotNames[index] == field->FieldName())
        return index;
    return FFields.value(field->FieldName(), -1);
}

TFieldTypes TDLDataSetData::BaseSupportedTypes()
{
    using FT = TFieldType;
    return {FT::ftString,  FT::ftInteger,    FT::ftBoolean,  FT::ftFloat, FT::ftCurrency,
            FT::ftDate,    FT::ftTime,       FT::ftDateTime, FT::ftBlob,  FT::ftMemo,
            FT::ftGraphic, FT::ftWideString, FT::ftLargeint, FT::ftGuid,  FT::ftWideMemo};
}

TFieldType TDLDataSetData::DataTypeToSupportedDataType(TFieldType dataType) const
{
    return SupportedDataType(dataType, SupportedTypes());
}

TFieldType TDLDataSetData::SupportedDataType(TFieldType dataType, const TFieldTypes &supported)
{
    using FT = TFieldType;
    // Must come first: with the base set ftInteger stays as it is, while ftSmallint falls through
    // to ftLargeint.
    if (supported.count(dataType))
        return dataType;
    switch (dataType) {
    case FT::ftSmallint:
    case FT::ftInteger:
    case FT::ftWord:
    case FT::ftAutoInc:
        return FT::ftLargeint;
    case FT::ftBCD:
    case FT::ftFMTBcd:
        return FT::ftFloat;
    case FT::ftBytes:
    case FT::ftVarBytes:
    case FT::ftFmtMemo:
    case FT::ftParadoxOle:
    case FT::ftDBaseOle:
    case FT::ftTypedBinary:
    case FT::ftOraBlob:
    case FT::ftVariant:
        return FT::ftBlob;
    case FT::ftDataSet:
    case FT::ftInterface:
    case FT::ftIDispatch:
        return FT::ftUnknown;
    case FT::ftOraClob:
        return FT::ftMemo;
    default:
        return FT::ftWideString;
    }
}

} // namespace Tallowin
