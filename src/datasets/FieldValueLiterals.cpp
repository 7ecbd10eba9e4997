/*
 * Writes field values as SQL literals, appending to a string the caller owns.
 * AppendFieldValueSQLLiteral decides the form in a fixed order: null, then text the TDL dataset
 * supplies itself, then a literal chosen by field type, using the quoting, float and blob writers.
 * A caller with many values can reuse the output and scratch strings across calls, while
 * FieldValueToSQLLiteral serves a single value. GetFieldValues is separate and returns plain
 * variants.
 */
#include "datasets/FieldValueLiterals.h"

#include "datasets/TDLDataSet.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "sql/SQLQuoting.h"
#include "values/SQLLiterals.h"
#include "values/StoredDateTime.h"

#include <charconv>
#include <cmath>
#include <typeinfo>

namespace Tallowin {

namespace {

constexpr int FloatLiteralDigits = 17;

void AppendLatin1(QString &out, const char *begin, const char *end)
{
    out.append(QLatin1StringView(begin, end - begin));
}

void AppendInteger(QString &out, qint64 value)
{
    // The longest qint64 takes 20 characters with its sign, so the conversion always fits and its
    // error code needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendLatin1(out, buffer, result.ptr);
}

} // namespace

void AppendQuotedSQLString(QString &out, QStringView text)
{
    out.reserve(out.size() + text.size() + 2);
    out += u'\'';
    qsizetype from = 0;
    // Each piece is copied up to and including the quote found, then a second quote is added:
    // O'Brien becomes 'O''Brien'.
    for (qsizetype at = text.indexOf(u'\''); at >= 0; at = text.indexOf(u'\'', from)) {
        out.append(text.mid(from, at + 1 - from));
        out += u'\'';
        from = at + 1;
    }
    out.append(text.mid(from));
    out += u'\'';
}

void AppendFloatSQLLiteral(QString &out, double value)
{
    if (std::isnan(value)) {
        // SQLite has no literal for NaN, so it is written as null.
        out += QLatin1StringView("null");
        return;
    }
    if (std::isinf(value)) {
        // The number is beyond the range of a double, so SQLite reads it as infinity.
        out += value > 0 ? QLatin1StringView("9.0e+999") : QLatin1StringView("-9.0e+999");
        return;
    }
    // Also true for negative zero, whose sign is dropped. From here on the first significant digit
    // is not 0.
    if (value == 0) {
        out += QLatin1StringView("0.0");
        return;
    }
    // "-d.dddddddddddddddde+XX": the significant digits and the decimal exponent, written again
    // in the general number format with trailing zeros dropped.
    char scientific[64];
    // One digit before the point and 16 after it make 17 significant digits, enough to read any
    // double back unchanged.
    const auto [end, error] = std::to_chars(scientific, scientific + sizeof scientific, value,
                                            std::chars_format::scientific, FloatLiteralDigits - 1);
    if (error != std::errc()) {
        out += QLatin1StringView(".0");
        return;
    }
    const bool negative = scientific[0] == '-';
    char digits[FloatLiteralDigits + 1];
    int digitCount = 0;
    const char *at = scientific + (negative ? 1 : 0);
    for (; at < end && *at != 'e'; ++at) {
        if (*at != '.')
            digits[digitCount++] = *at;
    }
    // At least one digit stays. 1500 arrives as 1.5000000000000000e+03 and is cut to the digits
    // 15.
    while (digitCount > 1 && digits[digitCount - 1] == '0')
        --digitCount;
    int exponent = 0; // the value is 0.d1d2d3... x 10^exponent
    // std::from_chars rejects a leading plus, so it is stepped over; a minus is read as part of
    // the number.
    std::from_chars(at + 1 + (at[1] == '+' ? 1 : 0), end, exponent);
    // Moves the point in front of the first digit: 1500 has the digits 15 and exponent 4, for 0.15
    // x 10^4.
    exponent += 1;

    char text[64];
    char *w = text;
    if (negative)
        *w++ = '-';
    bool hasPointOrExponent = true;
    // Very large and very small values take the E form: 1e20 has exponent 21 and becomes 1E20.
    // 0.0001 has exponent -3 and is still written out in full.
    if (exponent > FloatLiteralDigits || exponent < -3) {
        *w++ = digits[0];
        if (digitCount > 1) {
            *w++ = '.';
            for (int i = 1; i < digitCount; ++i)
                *w++ = digits[i];
        }
        *w++ = 'E';
        w = std::to_chars(w, text + sizeof text, exponent - 1).ptr;
    } else if (exponent <= 0) {
        *w++ = '0';
        *w++ = '.';
        for (int i = 0; i < -exponent; ++i)
            *w++ = '0';
        for (int i = 0; i < digitCount; ++i)
            *w++ = digits[i];
    } else if (digitCount <= exponent) {
        for (int i = 0; i < digitCount; ++i)
            *w++ = digits[i];
        for (int i = digitCount; i < exponent; ++i)
            *w++ = '0';
        // Only whole numbers written out in full get here, such as 1500.
        hasPointOrExponent = false;
    } else {
        // The point falls inside the digits: 12.5 has the digits 125 and exponent 2, giving 12,
        // the point and 5.
        for (int i = 0; i < exponent; ++i)
            *w++ = digits[i];
        *w++ = '.';
        for (int i = exponent; i < digitCount; ++i)
            *w++ = digits[i];
    }
    // Without the added .0 SQLite would read 1500 as an integer instead of a real.
    if (!hasPointOrExponent) {
        *w++ = '.';
        *w++ = '0';
    }
    AppendLatin1(out, text, w);
}

void AppendBlobSQLLiteral(QString &out, const QByteArray &bytes)
{
    static constexpr char16_t hexDigits[] = u"0123456789ABCDEF";
    const qsizetype start = out.size();
    // Two digits per byte plus the x and two quotes: the bytes 0A FF give the 7 characters
    // x'0AFF', and no bytes give x''. The loop writes without bounds checks, so this size must
    // match exactly.
    out.resize(start + 2 * bytes.size() + 3);
    QChar *w = out.data() + start;
    *w++ = u'x';
    *w++ = u'\'';
    for (const char c : bytes) {
        // char may be signed; without the cast a byte from 0x80 up would shift to a negative
        // index.
        const auto byte = static_cast<quint8>(c);
        *w++ = QChar(hexDigits[byte >> 4]);
        *w++ = QChar(hexDigits[byte & 0x0F]);
    }
    *w = u'\'';
}

bool AppendFieldValueSQLLiteral(TField *field, TDLDataSet *dlDataSet, QString &out, QString &scratch)
{
    if (field->IsNull()) {
        out += QLatin1StringView("null");
        return true;
    }
    // Drops what an earlier call left but keeps the buffer's capacity for reuse.
    scratch.truncate(0);
    // Asked before the type switch, so the dataset's own text wins over the literal of the
    // declared field type.
    if (dlDataSet != nullptr && dlDataSet->SuspiciousValueAsSQL(field, scratch)) {
        out += scratch;
        return true;
    }
    using FT = TFieldType;
    switch (field->DataType()) {
    case FT::ftString:
    case FT::ftMemo:
    case FT::ftFixedChar:
        AppendQuotedSQLString(out, field->AsString());
        return true;
    case FT::ftWideString:
    case FT::ftWideMemo:
    case FT::ftFixedWideChar:
        AppendQuotedSQLString(out, field->AsWideString());
        return true;
    case FT::ftLargeint:
        // The text of a large integer field is its number; a field class of its own may say
        // otherwise.
        if (typeid(*field) == typeid(TLargeintField)) {
            // typeid matches the exact class only, so a class derived from TLargeintField goes
            // through AsString below.
            AppendInteger(out, field->AsLargeInt());
            return true;
        }
        out += field->AsString();
        return true;
    case FT::ftSmallint:
    case FT::ftInteger:
    case FT::ftWord:
    case FT::ftAutoInc:
    case FT::ftLongWord:
    case FT::ftShortint:
    case FT::ftByte:
        out += field->AsString();
        return true;
    case FT::ftBoolean:
        out += field->AsBoolean() ? u'1' : u'0';
        return true;
    case FT::ftFloat:
    case FT::ftCurrency:
    case FT::ftBCD:
    case FT::ftFMTBcd:
    case FT::ftExtended:
    case FT::ftSingle:
        AppendFloatSQLLiteral(out, field->AsFloat());
        return true;
    case FT::ftBytes:
    case FT::ftVarBytes:
    case FT::ftBlob:
    case FT::ftGraphic:
        AppendBlobSQLLiteral(out, field->AsBytes());
        return true;
    case FT::ftDate:
        AppendQuotedSQLString(out, DateToISOText(field->AsDateTime()));
        return true;
    case FT::ftTime:
        AppendQuotedSQLString(out, TimeToISOText(field->AsDateTime()));
        return true;
    case FT::ftDateTime:
    case FT::ftTimeStamp:
        AppendQuotedSQLString(out, DateTimeToISOText(field->AsDateTime()));
        return true;
    case FT::ftGuid:
        out += FieldGUIDAsString(field, true);
        return true;
    default:
        // Nothing has been appended to out at this point, so the caller can put its own text
        // there.
        return false;
    }
}

bool FieldValueToSQLLiteral(TField *field, QString &literal)
{
    literal.clear();
    QString scratch;
    // The cast gives null for a dataset that is not a TDLDataSet, and the dataset's own text is
    // then not asked for. On a false result literal stays empty.
    return AppendFieldValueSQLLiteral(field, field ? qobject_cast<TDLDataSet *>(field->DataSet()) : nullptr, literal,
                                      scratch);
}

QVariantList GetFieldValues(TDataSet &dataSet, const QString &fieldNames)
{
    QVariantList values;
    // The values come back in the order of the names, one per name.
    for (const QString &name : SplitIdentifierList(fieldNames, QLatin1Char(';')))
        values.push_back(dataSet.FieldByName(name)->AsVariant());
    return values;
}

} // namespace Tallowin
