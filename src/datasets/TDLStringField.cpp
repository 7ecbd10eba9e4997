/*
 * Reads a text value by a direct read from the dataset, then from the active record, and last
 * through the base class, moving on only when a step cannot answer. Both getters keep this order,
 * so they take a value from the same source; GetAsVariant also tells null from empty text by
 * returning an invalid variant.
 */
#include "datasets/TDLStringField.h"

#include "datasets/TDLDataSet.h"

#include <algorithm>

namespace Tallowin {

namespace {

TDLRecData *ActiveRecordOf(const TField *field)
{
    auto *dataSet = qobject_cast<TDLDataSet *>(field->DataSet());
    return dataSet ? dataSet->GetActiveRecData() : nullptr;
}

} // namespace

QVariant TDLStringField::GetAsVariant() const
{
    if (const TDataSet *dataSet = DataSet()) {
        QString text;
        const TDataSet::TDirectRead read = dataSet->ReadFieldString(this, text);
        if (read != TDataSet::TDirectRead::Unanswered)
            return read == TDataSet::TDirectRead::Value ? QVariant(text) : QVariant();
    }
    if (TDLRecData *record = ActiveRecordOf(this)) {
        QString text;
        return record->ReadText(record->SlotOf(this), text) ? QVariant(text) : QVariant();
    }
    return TStringField::GetAsVariant();
}

QString TDLStringField::GetAsString() const
{
    if (const TDataSet *dataSet = DataSet()) {
        QString text;
        if (dataSet->ReadFieldString(this, text) != TDataSet::TDirectRead::Unanswered)
            return text;
    }
    if (TDLRecData *record = ActiveRecordOf(this)) {
        QString text;
        record->ReadText(record->SlotOf(this), text);
        return text;
    }
    return TStringField::GetAsString();
}

int TDLStringField::GetDataSize() const
{
    // The larger of the declared size and the bytes held, plus 2: sizes 20 and 50 give 52.
    if (TDLRecData *record = ActiveRecordOf(this))
        return std::max(TStringField::GetDataSize(), static_cast<int>(record->GetRawData(this).size())) + 2;
    return TStringField::GetDataSize();
}

void TDLStringField::SetAsStringValue(const QString &value)
{
    TStringField::SetAsStringValue(value);
    // Set after the base assignment, so that an empty text counts as a value and not as null.
    if (value.isEmpty())
        if (TDLRecData *record = ActiveRecordOf(this))
            record->SetHasData(this, true);
}

} // namespace Tallowin
