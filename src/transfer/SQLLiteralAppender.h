// SQL literals of field values appended to a text that grows statement by statement, for the
// writers of SQL scripts: the same literals FieldValueToSQLLiteral gives, without a text of its
// own per value.
#pragma once

#include "datasets/FieldValueLiterals.h"

#include <QString>

namespace Tallowin {

class TDataSet;
class TDLDataSet;
class TField;

/// Appends the current value of a field as FieldValueToSQLLiteral writes it
/// (AppendFieldValueSQLLiteral), keeping the last dataset it saw and its room for a dataset's own
/// literal; one thread.
class TSQLLiteralAppender
{
public:
    /// False (out unchanged) for a type without a literal form.
    bool Append(TField *field, QString &out);

private:
    TDLDataSet *DLDataSetOf(TField *field);

    const TDataSet *FDataSet = nullptr;
    TDLDataSet *FDLDataSet = nullptr;
    QString FLiteral;
};

} // namespace Tallowin
