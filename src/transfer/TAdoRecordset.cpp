/*
 * Gives named access to the current row of any recordset, and forward movement over rows held in
 * memory. Eof guards both reading and moving.
 */
#include "transfer/TAdoRecordset.h"

#include "foundation/ECustomException.h"

namespace Tallowin {

int TAdoRecordset::FieldIndex(const QString &name) const
{
    const std::vector<TAdoFieldInfo> &fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant TAdoRecordset::Value(const QString &name) const
{
    // An unknown name returns before the row is touched, so it doesn't raise even at the end.
    const int index = FieldIndex(name);
    return index < 0 ? QVariant() : Value(index);
}

void TAdoRecordset::RaiseNoCurrentRecord()
{
    throw ECustomException(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                          "Requested operation requires a current record."));
}

TAdoRowset::TAdoRowset(const QStringList &fieldNames)
{
    for (const QString &name : fieldNames) {
        TAdoFieldInfo field;
        field.Name = name;
        FFields.push_back(field);
    }
}

void TAdoRowset::AppendRow(std::vector<QVariant> values)
{
    // Also cuts surplus values: with three fields, five values lose the last two.
    values.resize(FFields.size());
    FRows.push_back(std::move(values));
}

QVariant TAdoRowset::Value(int index) const
{
    if (Eof())
        RaiseNoCurrentRecord();
    return FRows[FPosition].at(size_t(index));
}

void TAdoRowset::MoveNext()
{
    // Leaving the last row is allowed and makes Eof true; the next call raises.
    if (Eof())
        RaiseNoCurrentRecord();
    ++FPosition;
}

} // namespace Tallowin
