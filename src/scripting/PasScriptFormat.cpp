// Format and FormatFloat of the Pascal Script library.
#include "platform/pascalscript/TPSBuiltins.h"
#include "scripting/PasScriptLibrary_p.h"

#include <QRegularExpression>

#include <cmath>

namespace Tallowin::PasScriptLibrary {

namespace {

/// Digits with the thousands separator between groups of three.
QString Grouped(const QString &digits, QChar separator)
{
    // The count of digits still to come decides, so "1234567" becomes "1,234,567" and no separator
    // leads. A sign would be counted as a digit, which is why callers pass unsigned text.
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

/// value in fixed notation with decimals digits after the separator.
QString Fixed(double value, int decimals, QChar decimalSeparator, bool thousands, QChar thousandSeparator)
{
    // The magnitude is formatted alone, so that the grouping below sees digits only; the sign is
    // put back at the end.
    QString text = QString::number(std::fabs(value), 'f', decimals);
    QString integral = text;
    QString fraction;
    if (const qsizetype dot = text.indexOf(u'.'); dot >= 0) {
        integral = text.left(dot);
        fraction = text.mid(dot + 1);
    }
    if (thousands)
        integral = Grouped(integral, thousandSeparator);
    QString out = integral;
    if (!fraction.isEmpty())
        out += decimalSeparator + fraction;
    // The rounded text is tested as well as the value: -0.001 with two decimals reads "0.00" and
    // gets no minus sign.
    const bool negative = value < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QStringLiteral("-") + out : out;
}

/// The scientific form "-d.dddE+ddd": digits significant digits, at least three exponent digits.
QString Scientific(double value, int digits, QChar decimalSeparator)
{
    // digits includes the one before the point, so 15 asks Qt for 14 decimals; 0 is raised to the
    // single leading digit.
    QString text = QString::number(value, 'e', std::max(0, digits - 1));
    const qsizetype e = text.indexOf(u'e');
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    // For a finite value Qt writes the exponent with its sign, as in "1.5e+02"; the sign is set
    // aside so that the padding goes behind it and gives "+002".
    const QChar sign = exponent.at(0);
    exponent = exponent.mid(1).rightJustified(3, u'0');
    mantissa.replace(u'.', decimalSeparator);
    return mantissa + u'E' + sign + exponent;
}

/// The general form with digits significant digits.
QString General(double value, int digits, QChar decimalSeparator)
{
    // From 15 digits on, which includes the default of "%g", the text is the one FloatToStr gives.
    if (digits >= 15)
        return PSBuiltins::FloatToStr(value, decimalSeparator);
    QString text = QString::number(value, 'g', std::max(1, digits));
    if (const qsizetype e = text.indexOf(u'e'); e >= 0) {
        // Qt's exponent is shortened: "1e-07" becomes "1E-7" and "1e+20" becomes "1E20". The loop
        // stops at one digit so that the exponent cannot vanish.
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(u'-');
        exponent = exponent.mid(1);
        while (exponent.size() > 1 && exponent.front() == u'0')
            exponent.remove(0, 1);
        text = text.left(e) + u'E' + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    text.replace(u'.', decimalSeparator);
    return text;
}

// Callers use a checked argument right after this without returning first, so control must not
// come back from RaiseConvert.
[[noreturn]] void BadFormat(TPSExec &exec, const QString &format)
{
    RaiseConvert(exec, QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// Depends on the order of TPSBaseType: whatever stands up to and including Int64 counts as an
// integer, so a new enumerator placed before it would too.
bool IsIntegerTag(quint8 tag)
{
    const auto base = static_cast<TPSBaseType>(tag);
    return base <= TPSBaseType::Int64;
}

// Also tied to the enumerator order, from Single to DateTime; Currency lies outside that range and
// is tested by itself.
bool IsRealTag(quint8 tag)
{
    const auto base = static_cast<TPSBaseType>(tag);
    return (base >= TPSBaseType::Single && base <= TPSBaseType::DateTime) || base == TPSBaseType::Currency;
}

double RealOf(const TPSValue &v)
{
    return static_cast<TPSBaseType>(v.ConstTag) == TPSBaseType::Currency ? static_cast<double>(v.I) / 10000.0 : v.R;
}

} // namespace

// Walks the format once, copying plain characters and turning each "%" specifier into text from
// the next argument. A specifier that cannot be read, or whose argument is missing or of the wrong
// type, raises EConvertError and no partial text is returned.
QString FormatArgs(TPSExec &exec, const QString &format, const TPSValues &args, const TNotation &n)
{
    QString out;
    size_t next = 0;
    // Shared by values and by "*", so both advance the same position. The range check also catches
    // an index that was set too high.
    const auto take = [&]() -> const TPSValue & {
        if (next >= args.size())
            BadFormat(exec, format);
        return args[next++];
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format.at(i);
        if (ch != u'%') {
            out += ch;
            continue;
        }
        if (++i >= format.size())
            BadFormat(exec, format);
        if (format.at(i) == u'%') {
            out += u'%';
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        const auto readNumber = [&](int &value) -> bool {
            // A "*" takes its number from the arguments, ahead of the value: "%*d" with 6 and 42
            // prints 42 in a width of 6.
            if (i < format.size() && format.at(i) == u'*') {
                const TPSValue &v = take();
                if (!IsIntegerTag(v.ConstTag))
                    BadFormat(exec, format);
                value = static_cast<int>(v.I);
                ++i;
                return true;
            }
            const qsizetype start = i;
            while (i < format.size() && format.at(i).isDigit())
                ++i;
            // value stays untouched here, so the caller's -1 goes on meaning "not given".
            if (i == start)
                return false;
            value = format.mid(start, i - start).toInt();
            return true;
        };
        // The first number may be an index or a width; only a following ":" tells which. In
        // "%1:5d" 1 is the index and 5 the width, in "%5d" 5 is the width.
        int number = -1;
        const bool hasNumber = readNumber(number);
        if (hasNumber && i < format.size() && format.at(i) == u':') {
            // The index counts from zero and moves the position for later specifiers too: "%1:s
            // %s" prints arguments 1 and 2.
            next = static_cast<size_t>(number);
            ++i;
            number = -1;
        }
        bool left = false;
        if (i < format.size() && format.at(i) == u'-') {
            left = true;
            ++i;
        }
        int width = -1;
        if (hasNumber && number >= 0 && !left)
            width = number;
        else
            readNumber(width);
        int precision = -1;
        if (i < format.size() && format.at(i) == u'.') {
            ++i;
            // A point without digits means precision 0, so "%.f" prints no decimals.
            if (!readNumber(precision))
                precision = 0;
        }
        if (i >= format.size())
            BadFormat(exec, format);
        const QChar type = format.at(i).toLower();
        // Taken only after width and precision, because any "*" there must use up its argument
        // first.
        const TPSValue &v = take();
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u': {
            if (!IsIntegerTag(v.ConstTag))
                BadFormat(exec, format);
            qint64 value = v.I;
            // A negative number is shown through its low 32 bits, so -1 prints as 4294967295.
            if (type == u'u' && value < 0)
                value = static_cast<qint64>(static_cast<quint32>(value));
            // Sign and digits are kept apart so that the zeros go between them: -5 with precision
            // 3 gives "-005".
            text = QString::number(value < 0 ? -value : value);
            if (precision > text.size())
                text = text.rightJustified(precision, u'0');
            if (value < 0)
                text.prepend(u'-');
            break;
        }
        case u'x': {
            if (!IsIntegerTag(v.ConstTag))
                BadFormat(exec, format);
            // Types narrower than Int64 are cut to 32 bits; otherwise an Integer of -1 would print
            // sixteen F digits instead of eight.
            const quint64 value = static_cast<TPSBaseType>(v.ConstTag) == TPSBaseType::Int64
                                      ? static_cast<quint64>(v.I)
                                      : static_cast<quint32>(v.I);
            text = QString::number(value, 16).toUpper();
            if (precision > text.size())
                text = text.rightJustified(precision, u'0');
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            // Integers are not converted: "%f" with the integer 1 raises.
            if (!IsRealTag(v.ConstTag))
                BadFormat(exec, format);
            const double value = RealOf(v);
            if (type == u'e')
                text = Scientific(value, precision < 0 ? 15 : precision, n.DecimalSeparator);
            else if (type == u'g')
                text = General(value, precision < 0 ? 15 : precision, n.DecimalSeparator);
            else if (type == u'f')
                text = Fixed(value, precision < 0 ? 2 : precision, n.DecimalSeparator, false, n.ThousandSeparator);
            else if (type == u'n')
                text = Fixed(value, precision < 0 ? 2 : precision, n.DecimalSeparator, true, n.ThousandSeparator);
            else {
                // The amount is formatted without its sign so that the minus comes before the
                // currency text: -1234.5 may read "-$1,234.50".
                const QString amount = Fixed(std::fabs(value), precision < 0 ? 2 : precision, n.DecimalSeparator, true,
                                             n.ThousandSeparator);
                text = (value < 0 ? QStringLiteral("-") : QString()) + n.CurrencyString + amount;
            }
            break;
        }
        case u'p':
            text = QString::number(static_cast<quint32>(v.I), 16).toUpper().rightJustified(8, u'0');
            break;
        case u's': {
            const auto base = static_cast<TPSBaseType>(v.ConstTag);
            if (base == TPSBaseType::String)
                text = v.S;
            else if (base == TPSBaseType::Char)
                text = QChar(static_cast<char16_t>(v.I));
            else
                BadFormat(exec, format);
            // For text the precision is an upper limit: "%.3s" turns "abcdef" into "abc".
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        default:
            BadFormat(exec, format);
        }
        // The width only pads, on the left unless "-" was given; longer text is never cut.
        if (width > text.size())
            text = left ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
        out += text;
    }
    return out;
}

namespace {

/// One section of a FormatFloat format, read once.
struct TFloatSection
{
    // Literal text found before the first digit placeholder or decimal point; later literals go to
    // Suffix.
    QString Prefix;
    QString Suffix;
    int IntegerZeros = 0;  // "0" before the decimal point: digits always shown
    int DecimalZeros = 0;  // "0" after it
    int DecimalHashes = 0; // "#" after it
    bool HasDecimal = false;
    bool Thousands = false;
    bool HasExponent = false;
    bool ExponentAlwaysSigned = false;
    QChar ExponentLetter = u'E';
    // Placeholders after the exponent mark, the least number of exponent digits shown.
    int ExponentDigits = 0;
    bool HasDigits = false;
};

// Placeholders are only counted, not kept in place: "#,##0.00" yields IntegerZeros 1, DecimalZeros
// 2 and Thousands.
TFloatSection ReadSection(const QString &format)
{
    TFloatSection s;
    bool afterDigits = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format.at(i);
        QString literal;
        if (ch == u'"' || ch == u'\'') {
            const qsizetype end = format.indexOf(ch, i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            const qsizetype stop = end < 0 ? format.size() : end;
            literal = format.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (ch == u'0' || ch == u'#') {
            s.HasDigits = true;
            // The exponent is tested first because HasDecimal remains set: in "0.00E+00" the last
            // two zeros would otherwise count as decimals.
            if (s.HasExponent)
                ++s.ExponentDigits;
            else if (s.HasDecimal)
                (ch == u'0' ? s.DecimalZeros : s.DecimalHashes)++;
            else if (ch == u'0')
                ++s.IntegerZeros;
            afterDigits = true;
            continue;
        } else if (ch == u'.' && !s.HasExponent) {
            s.HasDecimal = true;
            afterDigits = true;
            continue;
        } else if (ch == u',' && !s.HasDecimal && !s.HasExponent) {
            s.Thousands = true;
            continue;
        } else if ((ch == u'E' || ch == u'e') && i + 1 < format.size() &&
                   (format.at(i + 1) == u'+' || format.at(i + 1) == u'-') && s.HasDigits) {
            s.HasExponent = true;
            s.ExponentLetter = ch;
            s.ExponentAlwaysSigned = format.at(i + 1) == u'+';
            ++i;
            continue;
        } else {
            literal = ch;
        }
        (afterDigits ? s.Suffix : s.Prefix) += literal;
    }
    return s;
}

QString FormatSection(const TFloatSection &s, double value, const TNotation &n)
{
    const int decimals = s.DecimalZeros + s.DecimalHashes;
    QString mantissa;
    QString exponentText;
    double number = std::fabs(value);
    if (s.HasExponent) {
        int exponent = 0;
        // The number is scaled to this many integer digits: 1234 gives "1.23E+03" with "0.00E+00",
        // but "12.3E+2" with "00.0E+0".
        const int integerDigits = std::max(1, s.IntegerZeros);
        // Zero has no logarithm and keeps exponent 0.
        if (number != 0) {
            exponent = static_cast<int>(std::floor(std::log10(number))) - (integerDigits - 1);
            number /= std::pow(10.0, exponent);
            // Rounding may carry into one more integer digit.
            if (std::round(number * std::pow(10.0, decimals)) >= std::pow(10.0, integerDigits + decimals)) {
                // With "0.00E+00", 9.999 would round to 10.00; dividing once more gives
                // "1.00E+01".
                number /= 10;
                ++exponent;
            }
        }
        const QString digits = QString::number(std::abs(exponent)).rightJustified(s.ExponentDigits, u'0');
        exponentText =
            QString(s.ExponentLetter) +
            (exponent < 0 ? QStringLiteral("-") : (s.ExponentAlwaysSigned ? QStringLiteral("+") : QString())) + digits;
    }
    QString text = QString::number(number, 'f', decimals);
    QString integral = text;
    QString fraction;
    if (const qsizetype dot = text.indexOf(u'.'); dot >= 0) {
        integral = text.left(dot);
        fraction = text.mid(dot + 1);
    }
    // Optional decimals ("#") lose their trailing zeros.
    while (fraction.size() > s.DecimalZeros && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Without a "0" before the point the lone zero is dropped, so "#.##" shows 0.5 as ".5".
    if (integral == u"0" && s.IntegerZeros == 0)
        integral.clear();
    // Padding comes before grouping so that added zeros are grouped too: 12 with "0,000" gives
    // "0,012".
    if (integral.size() < s.IntegerZeros)
        integral = integral.rightJustified(s.IntegerZeros, u'0');
    if (s.Thousands)
        integral = Grouped(integral, n.ThousandSeparator);
    mantissa = integral;
    if (!fraction.isEmpty())
        mantissa += n.DecimalSeparator + fraction;
    if (mantissa.isEmpty())
        mantissa = QStringLiteral("0");
    return s.Prefix + mantissa + exponentText + s.Suffix;
}

/// The sections of a format split at ";" outside quotes.
QStringList Sections(const QString &format)
{
    // Starting with one empty section lets FormatFloatText read the first without a check. Quotes
    // stay in the text for ReadSection to interpret.
    QStringList sections{QString()};
    QChar quote;
    for (const QChar ch : format) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if (ch == u';') {
            sections << QString();
            continue;
        }
        sections.last() += ch;
    }
    return sections;
}

} // namespace

// Picks the section for a positive, negative or zero value, then reads and fills it.
QString FormatFloatText(const QString &format, double value, const TNotation &n)
{
    if (format.isEmpty() || !std::isfinite(value))
        return PSBuiltins::FloatToStr(value, n.DecimalSeparator);
    const QStringList sections = Sections(format);
    QString section = sections.at(0);
    bool sign = value < 0;
    // A negative section brings its own marking, so "0.00;(0.00)" shows -5 as "(5.00)". If it is
    // empty, the first section serves and the minus sign stays.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        sign = false;
    } else if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }
    const TFloatSection s = ReadSection(section);
    // A section without placeholders shows only its literal text, not the value.
    if (!s.HasDigits)
        return (sign ? QStringLiteral("-") : QString()) + s.Prefix + s.Suffix;
    QString text = FormatSection(s, value, n);
    // A value that rounds to zero shows no minus sign.
    if (sign && text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.prepend(u'-');
    return text;
}

} // namespace Tallowin::PasScriptLibrary
