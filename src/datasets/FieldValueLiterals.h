// A field's current value as SQL literal text, and the values of a list of key fields: the
// literal and key helpers that need fields and datasets.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariantList>

namespace Tallowin {

class TDataSet;
class TDLDataSet;
class TField;

/// text between apostrophes, each apostrophe in it doubled (QuotedSQLString's form).
void AppendQuotedSQLString(QString &out, QStringView text);
/// FloatToSQLLiteral's form of value: "null" for NaN, "9.0e+999" and "-9.0e+999" for the
/// infinities, else up to 17 significant digits, fixed while the exponent stays between -3 and
/// 17 (".0" added to a whole number), "1.5E-7" outside.
void AppendFloatSQLLiteral(QString &out, double value);
/// x'<upper-case hex>' (BytesToBlobLiteral's form; x'' for no bytes).
void AppendBlobSQLLiteral(QString &out, const QByteArray &bytes);

/// The field's current value as an SQL literal: "null" for null; what the dataset reports for
/// a suspicious value; quoted texts (each "'" doubled); integers as their text; booleans 1 or 0;
/// floats by FloatToSQLLiteral; dates, times and date-times as quoted ISO texts; binary values
/// as x'..'; GUIDs as the dataset renders them. False (and empty text) for a type without a
/// literal form.
bool FieldValueToSQLLiteral(TField *field, QString &literal);
/// Appends that literal to out, without a text of its own: dlDataSet is the field's dataset as a
/// TDLDataSet (or null), asked for its literal of a suspicious value, and scratch is room for
/// that literal. False (out unchanged) for a type without a literal form.
bool AppendFieldValueSQLLiteral(TField *field, TDLDataSet *dlDataSet, QString &out, QString &scratch);

/// The values of the current record's fields named in a ";"-separated list (names trimmed and
/// dequoted; separators inside double quotes or brackets do not count), in order. An unknown
/// name raises "Field '<name>' not found".
QVariantList GetFieldValues(TDataSet &dataSet, const QString &fieldNames);

} // namespace Tallowin
