// A field's current value as SQL literal text, and the values of a list of key fields: the
// literal and key helpers that need fields and datasets.
#pragma once

#include <QString>
#include <QVariantList>

namespace Tallowin {

class TDataSet;
class TField;

/// The field's current value as an SQL literal: "null" for null; what the dataset reports for
/// a suspicious value; quoted texts (each "'" doubled); integers as their text; booleans 1 or 0;
/// floats by FloatToSQLLiteral; dates, times and date-times as quoted ISO texts; binary values
/// as x'..'; GUIDs as the dataset renders them. False (and empty text) for a type without a
/// literal form.
bool FieldValueToSQLLiteral(TField *field, QString &literal);

/// The values of the current record's fields named in a ";"-separated list (names trimmed and
/// dequoted; separators inside double quotes or brackets do not count), in order. An unknown
/// name raises "Field '<name>' not found".
QVariantList GetFieldValues(TDataSet &dataSet, const QString &fieldNames);

} // namespace Tallowin
