/*
 * Adapts a recordset to the dataset and field interfaces by passing each call on. The dataset and
 * its field objects share one recordset and hold no row data themselves, so moving the dataset
 * changes what existing fields return. Fields are found by name through their index.
 */
#include "transfer/TQeltAdoDataSet.h"

#include "transfer/ADOTypes.h"
#include "transfer/TAdoRecordset.h"

namespace Tallowin {

TQeltAdoField::TQeltAdoField(std::shared_ptr<TAdoRecordset> recordset, int index)
    : FRecordset(std::move(recordset)), FIndex(index)
{}

TFieldType TQeltAdoField::GetDataType() const
{
    // Looked up on every call, since a recordset may refill its field list when it runs again and
    // a kept reference would then dangle.
    const TAdoFieldInfo &field = FRecordset->Fields().at(size_t(FIndex));
    return ADOTypeToFieldType(field.Type, field.Precision, field.NumericScale);
}

QString TQeltAdoField::GetFieldName() const
{
    return FRecordset->Fields().at(size_t(FIndex)).Name;
}

int TQeltAdoField::GetSize() const
{
    return FRecordset->Fields().at(size_t(FIndex)).DefinedSize;
}

int TQeltAdoField::GetPrecision() const
{
    return FRecordset->Fields().at(size_t(FIndex)).Precision;
}

int TQeltAdoField::GetScale() const
{
    return FRecordset->Fields().at(size_t(FIndex)).NumericScale;
}

QVariant TQeltAdoField::GetAsVariant() const
{
    return FRecordset->Value(FIndex);
}

TQeltAdoDataSet::TQeltAdoDataSet(std::shared_ptr<TAdoRecordset> recordset) : FRecordset(std::move(recordset)) {}

std::shared_ptr<IQeltField> TQeltAdoDataSet::FieldByName(const QString &name)
{
    // The index passes through the range check in GetFields, so one outside the fields gives null
    // and callers must test the result.
    return GetFields(FRecordset->FieldIndex(name));
}

std::shared_ptr<IQeltField> TQeltAdoDataSet::GetFields(int index)
{
    if (index < 0 || index >= FRecordset->FieldCount())
        return nullptr;
    // Each call makes a new object; its share of the recordset keeps it usable after the dataset
    // is gone.
    return std::make_shared<TQeltAdoField>(FRecordset, index);
}

int TQeltAdoDataSet::GetFieldCount() const
{
    return FRecordset->FieldCount();
}

void TQeltAdoDataSet::First()
{
    FRecordset->MoveFirst();
}

void TQeltAdoDataSet::Next()
{
    FRecordset->MoveNext();
}

bool TQeltAdoDataSet::Bof() const
{
    return FRecordset->Bof();
}

bool TQeltAdoDataSet::Eof() const
{
    return FRecordset->Eof();
}

} // namespace Tallowin
