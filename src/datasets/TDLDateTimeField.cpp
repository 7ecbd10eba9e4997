/*
 * Converts date/time field values to ISO text and back. Text is checked before it is stored,
 * because a parse result of 0 can mean either unreadable text or the day count's real zero.
 */
#include "datasets/TDLDateTimeField.h"

#include "values/NumberParsing.h"
#include "values/StoredDateTime.h"

#include <QRegularExpression>

namespace Tallowin {

bool IsReadableDateTimeText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The zero pattern below has only optional parts and would match empty text, so blanks must
    // leave here.
    if (trimmed.isEmpty())
        return false;
    if (TextToDateTime(trimmed, StorageSettings().NumTimeType) != 0)
        return true;
    // Reached only after a parse to 0; lets numeric zeros such as "0" through, with either decimal
    // format.
    double number = 0;
    if (TryStrToFloat(trimmed, number, TFormatSettings::Invariant()) ||
        TryStrToFloat(trimmed, number, UserFormatSettings()))
        return true;
    // The texts that legitimately mean the day count's zero.
    static const QRegularExpression zero(
        QStringLiteral("^(1899-12-30|18991230)?([ T]?00:00(:00([.,]0+)?)?)?(Z|[+-]\\d\\d(:?\\d\\d)?)?$"));
    return zero.match(trimmed).hasMatch();
}

void TDLDateTimeField::GetText(QString &text, bool displayText) const
{
    Q_UNUSED(displayText);
    QVariant value;
    if (!GetData(&value)) {
        text.clear();
        return;
    }
    const double dateTime = value.toDouble();
    switch (DataType()) {
    case TFieldType::ftDate:
        text = DateToISOText(dateTime);
        break;
    case TFieldType::ftTime:
        text = TimeToISOText(dateTime);
        break;
    default:
        text = DateTimeToISOText(dateTime);
        break;
    }
}

void TDLDateTimeField::SetAsStringValue(const QString &value)
{
    // Mirrors GetText, which gives empty text for no data. Spaces alone are not empty here and
    // raise the error.
    if (value.isEmpty()) {
        Clear();
        return;
    }
    if (!IsReadableDateTimeText(value))
        throw EConvertError(QStringLiteral("Invalid date/time value: %1").arg(value));
    SetAsDateTimeValue(TextToDateTime(value, StorageSettings().NumTimeType));
}

} // namespace Tallowin
