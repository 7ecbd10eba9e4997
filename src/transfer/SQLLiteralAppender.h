// SQL literals of field values appended to a text that grows statement by statement, for the
// writers of SQL scripts: the same literals FieldValueToSQLLiteral gives, without a text of its
// own per value.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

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

/// Appends the current value of a field as FieldValueToSQLLiteral writes it: the common types
/// straight into the text, any other through FieldValueToSQLLiteral itself. Keeps the last
/// dataset it saw; one thread.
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
