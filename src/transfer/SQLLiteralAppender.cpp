/*
 * Passes a field's value on to AppendFieldValueSQLLiteral, keeping two things between calls: the
 * dataset already cast and a text buffer that is used again.
 */
#include "transfer/SQLLiteralAppender.h"

#include "datasets/FieldValueLiterals.h"
#include "datasets/TDLDataSet.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"

namespace Tallowin {

TDLDataSet *TSQLLiteralAppender::DLDataSetOf(TField *field)
{
    const TDataSet *dataSet = field->DataSet();
    // Consecutive fields of the same dataset share one cast.
    if (dataSet != FDataSet) {
        FDataSet = dataSet;
        FDLDataSet = qobject_cast<TDLDataSet *>(field->DataSet());
    }
    return FDLDataSet;
}

bool TSQLLiteralAppender::Append(TField *field, QString &out)
{
    return AppendFieldValueSQLLiteral(field, DLDataSetOf(field), out, FLiteral);
}

} // namespace Tallowin
