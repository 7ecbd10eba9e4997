#include "values/NumberParsing.h"

#include "values/SQLBlobLiterals.h"
#include "values/TextHelpers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace Tallowin {

namespace {

bool IsBlank(QChar ch)
{
    return ch == u' ';
}

QString WithoutChar(const QString &text, QChar ch)
{
    if (ch.isNull())
        return text;
    QString result = text;
    result.remove(ch, Qt::CaseInsensitive);
    return result;
}

/// The plain ASCII text handed to from_chars, built one character at a time: on the stack for
/// the usual short numbers. Holds at most the capacity it was made with.
class TPlainText
{
public:
    explicit TPlainText(qsizetype capacity)
    {
        if (capacity > InlineSize) {
            FHeap.resize(size_t(capacity));
            FData = FHeap.data();
        }
    }
    TPlainText(const TPlainText &) = delete;
    TPlainText &operator=(const TPlainText &) = delete;

    void push_back(char c) { FData[FSize++] = c; }
    /// Puts c before the character at position.
    void insert_before(size_t position, char c)
    {
        std::memmove(FData + position + 1, FData + position, FSize - position);
        FData[position] = c;
        ++FSize;
    }
    char front() const { return FData[0]; }
    char operator[](size_t i) const { return FData[i]; }
    size_t size() const { return FSize; }
    const char *data() const { return FData; }

private:
    static constexpr qsizetype InlineSize = 64;
    char FInline[InlineSize];
    std::string FHeap;
    char *FData = FInline;
    size_t FSize = 0;
};

bool HasParentheses(const QString &text)
{
    return text.size() >= 2 && text.front() == u'(' && text.back() == u')';
}

} // namespace

bool TryStrToInt64(const QString &text, qint64 &value)
{
    if (text.isEmpty())
        return false;
    TPlainText digits(text.size());
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-') {
        if (text[0] == u'-')
            digits.push_back('-');
        i = 1;
    }
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i]))
            return false;
        digits.push_back(static_cast<char>(text[i].unicode()));
    }
    qint64 result = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    value = result;
    return true;
}

bool TryStrToInt64OrHex(const QString &text, qint64 &value)
{
    qsizetype start = 0;
    if (text.startsWith(u'$') || text.startsWith(u'x', Qt::CaseInsensitive))
        start = 1;
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        start = 2;
    else
        return TryStrToInt64(text, value);
    const qsizetype digits = text.size() - start;
    if (digits < 1 || digits > 16)
        return false;
    quint64 pattern = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const int digit = TryHexDigitValue(text[i]);
        if (digit < 0)
            return false;
        pattern = (pattern << 4) | static_cast<quint64>(digit);
    }
    value = static_cast<qint64>(pattern);
    return true;
}

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &formatSettings)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;

    // Validate the grammar here and hand from_chars a plain C-locale text, so that neither the
    // process locale nor from_chars' own leniency decides what counts as a number.
    TPlainText plain(end - begin + 1);
    qsizetype i = begin;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            plain.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < end; ++i) {
        const QChar ch = text[i];
        if (IsAsciiDigit(ch)) {
            plain.push_back(static_cast<char>(ch.unicode()));
            ++mantissaDigits;
        } else if (ch == formatSettings.DecimalSeparator && !seenSeparator) {
            plain.push_back('.');
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        plain.push_back('e');
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            plain.push_back(static_cast<char>(text[i].unicode()));
            ++i;
        }
        int exponentDigits = 0;
        for (; i < end && IsAsciiDigit(text[i]); ++i) {
            plain.push_back(static_cast<char>(text[i].unicode()));
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (i != end)
        return false;
    if (plain.front() == '.' || (plain.size() > 1 && plain[0] == '-' && plain[1] == '.'))
        plain.insert_before(plain.front() == '-' ? 1 : 0, '0');

    double result = 0.0;
    const auto [last, error] = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    if (error != std::errc() || last != plain.data() + plain.size() || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

bool TryStrToInt64Grouped(const QString &text, qint64 &value, const TFormatSettings &formatSettings)
{
    if (TryStrToInt64(text, value))
        return true;
    const QChar separator = formatSettings.ThousandSeparator;
    if (separator.isNull())
        return false;
    qsizetype previous = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].toCaseFolded() != separator.toCaseFolded())
            continue;
        if (previous >= 0 && i - previous != 4)
            return false;
        previous = i;
    }
    if (previous >= 0 && text.size() - previous - 1 != 3)
        return false;
    return TryStrToInt64(WithoutChar(text, separator), value);
}

bool TryStrToFloatGrouped(const QString &text, double &value, const TFormatSettings &formatSettings)
{
    if (TryStrToFloat(text, value, formatSettings))
        return true;

    // The part before the decimal separator must be a whole number once its separators are gone.
    QString integerPart = text;
    if (HasParentheses(integerPart))
        integerPart = integerPart.mid(1, integerPart.size() - 2);
    const qsizetype decimalAt = integerPart.indexOf(formatSettings.DecimalSeparator);
    if (decimalAt >= 0)
        integerPart.truncate(decimalAt);
    qint64 integerValue = 0;
    if (!TryStrToInt64Grouped(WithoutChar(integerPart, formatSettings.ThousandSeparator), integerValue, formatSettings))
        return false;

    const QString ungrouped = WithoutChar(text, formatSettings.ThousandSeparator);
    if (TryStrToFloat(ungrouped, value, formatSettings))
        return true;
    if (HasParentheses(ungrouped)) {
        double inner = 0.0;
        if (!TryStrToFloat(ungrouped.mid(1, ungrouped.size() - 2), inner, formatSettings))
            return false;
        value = -inner;
        return true;
    }
    return false;
}

QString GeneralFloatTextThroughQt(double value)
{
    // Qt writes "1e+19"; the general format is "1E19" and "1E-5".
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        if (exponent.startsWith(QLatin1Char('+')) || negative)
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return text;
}

// Rounding to 15 digits through Qt often takes its arbitrary-precision path, thousands of steps a
// value, and grids write every REAL they show. For a normal double the shortest text that reads
// back to it lies within half a unit in its last bit, which is less than half a unit in the 15th
// digit; so when that text has at most 15 digits it is also the value rounded to 15 digits, and
// only its layout remains to be written (C's %g: an exponent below -4 or from 15 on). Other
// values (zero, subnormal, more than 15 shortest digits, not finite) take Qt's way.
QString GeneralFloatText(double value)
{
    constexpr int Precision = 15;
    const double magnitude = std::fabs(value);
    if (!(magnitude >= std::numeric_limits<double>::min() && magnitude <= std::numeric_limits<double>::max()))
        return GeneralFloatTextThroughQt(value);
    char shortest[32];
    const std::to_chars_result written =
        std::to_chars(shortest, shortest + sizeof(shortest), magnitude, std::chars_format::scientific);
    if (written.ec != std::errc())
        return GeneralFloatTextThroughQt(value);
    // "d.ddde+XX" or "de-XX": the digits without the point, and the exponent.
    char digits[20];
    int count = 0;
    const char *at = shortest;
    for (; at < written.ptr && *at != 'e'; ++at) {
        if (*at == '.')
            continue;
        if (count == Precision)
            return GeneralFloatTextThroughQt(value);
        digits[count++] = *at;
    }
    int exponent = 0;
    if (at == written.ptr || std::from_chars(at + (at[1] == '+' ? 2 : 1), written.ptr, exponent).ec != std::errc())
        return GeneralFloatTextThroughQt(value);

    char text[48];
    int length = 0;
    if (value < 0)
        text[length++] = '-';
    if (exponent < -4 || exponent >= Precision) {
        text[length++] = digits[0];
        if (count > 1) {
            text[length++] = '.';
            for (int i = 1; i < count; ++i)
                text[length++] = digits[i];
        }
        text[length++] = 'E';
        if (exponent < 0)
            text[length++] = '-';
        length = static_cast<int>(std::to_chars(text + length, text + sizeof(text), std::abs(exponent)).ptr - text);
    } else if (exponent >= 0) {
        // The integral part holds exponent + 1 digits, padded with zeros.
        for (int i = 0; i <= exponent; ++i)
            text[length++] = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            text[length++] = '.';
            for (int i = exponent + 1; i < count; ++i)
                text[length++] = digits[i];
        }
    } else {
        text[length++] = '0';
        text[length++] = '.';
        for (int i = -1; i > exponent; --i)
            text[length++] = '0';
        for (int i = 0; i < count; ++i)
            text[length++] = digits[i];
    }
    return QString::fromLatin1(text, length);
}

} // namespace Tallowin
