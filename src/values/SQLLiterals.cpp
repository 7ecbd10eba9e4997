/*
 * Writes GUIDs and doubles as SQL literal text. A GUID goes through its 16-byte form into a blob
 * literal. A double is first checked for NaN, infinity and zero, and GeneralFormat lays out the
 * others from their 17 significant digits. Whole numbers get ".0" at the end, so that SQL reads
 * them as reals and not as integers.
 */
#include "values/SQLLiterals.h"

#include "values/ByteForms.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Tallowin {

namespace {

// 17 significant digits are enough to read any finite double back exactly; the cost is that 0.1 is
// written as 0.10000000000000001.
constexpr int FloatLiteralDigits = 17;

// The general number format: fixed notation while the decimal exponent stays between -3 and the
// digit count, scientific notation ("1.5E-7", "1E20") outside; trailing zeros dropped.
QString GeneralFormat(double value)
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, FloatLiteralDigits - 1);
    if (error != std::errc())
        return QString();
    const std::string text(buffer, end); // "-d.dddddddddddddddde+XX"
    const bool negative = text.front() == '-';
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (text[i] != '.')
            digits.push_back(text[i]);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // The value is 0.d1d2d3... x 10^exponent.
    const int exponent = std::atoi(text.c_str() + ePos + 1) + 1;

    // 2.5 arrives as digits 25 with exponent 1; 1500 as 15 with exponent 4, so two zeros are
    // appended; 0.03125 as 3125 with exponent -1, so one zero follows "0.".
    std::string result = negative ? "-" : "";
    if (exponent > FloatLiteralDigits || exponent < -3) {
        result += digits[0];
        if (digits.size() > 1) {
            result += '.';
            result.append(digits, 1);
        }
        result += 'E';
        result += std::to_string(exponent - 1);
    } else if (exponent <= 0) {
        result += "0.";
        result.append(static_cast<std::size_t>(-exponent), '0');
        result += digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent);
        if (digits.size() <= whole) {
            result += digits;
            result.append(whole - digits.size(), '0');
        } else {
            result.append(digits, 0, whole);
            result += '.';
            result.append(digits, whole);
        }
    }
    return QString::fromLatin1(result);
}

} // namespace

QString GUIDToSQLLiteral(const QUuid &guid)
{
    return BytesToSQLLiteral(GUIDToBytes(guid));
}

QString FloatToSQLLiteral(double value)
{
    // NaN and infinity must be dealt with before GeneralFormat, which relies on the exponent's 'e'
    // that to_chars does not write for them.
    if (std::isnan(value))
        return QStringLiteral("null");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("9.0e+999") : QStringLiteral("-9.0e+999");
    // The comparison also holds for negative zero, so both zeros end up as "0.0".
    QString result = value == 0 ? QStringLiteral("0") : GeneralFormat(value);
    if (!result.contains(u'.') && !result.contains(u'e', Qt::CaseInsensitive))
        result += QStringLiteral(".0");
    return result;
}

} // namespace Tallowin
