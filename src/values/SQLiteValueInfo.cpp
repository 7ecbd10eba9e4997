/*
 * Works out what SQLite would store when a typed text is bound to a column, and turns stored
 * values into display text. A declared type becomes an affinity, plus a strict type for a STRICT
 * table. StorageOptions then walks BindOrder, converts the text with ParseValueAs and asks
 * StoredClassFor what the column makes of the result. StoredValueText shows the outcome of one
 * such option and needs the value that ParseValueAs gave for that option's Bound class. The
 * number, control character, line break and date helpers can be called on their own, and the
 * functions share nothing but constant tables.
 */
#include "values/SQLiteValueInfo.h"

#include "values/DayCount.h"
#include "values/NumberParsing.h"
#include "values/SQLBlobLiterals.h"
#include "values/StoredDateTime.h"
#include "values/TextHelpers.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace Tallowin {

namespace {

// The order carries meaning twice: StorageOptions keeps the first bound class that reaches a
// stored class, and StorageClassesToText lists names in this order. Moving an entry changes both
// results.
constexpr std::array<TSQLiteStorageClass, 5> BindOrder = {TSQLiteStorageClass::scInteger, TSQLiteStorageClass::scReal,
                                                          TSQLiteStorageClass::scText, TSQLiteStorageClass::scBlob,
                                                          TSQLiteStorageClass::scNull};

// SQLite's and Pascal's trimming: every character up to code 32 goes at both ends.
QString TrimControl(const QString &text)
{
    // A text of nothing but blanks moves begin up to end, so the second loop stops at once and the
    // result is empty. Unlike QString::trimmed, this leaves a no-break space (code 160) in place,
    // so such a text is not taken for a number.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// Changes a to z only. QString::toUpper would also map letters outside ASCII, for example the
// dotless i to I, and a type name containing it would then wrongly match INT.
QString AsciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &ch : result) {
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - (u'a' - u'A'));
    }
    return result;
}

// Reads with fixed settings rather than the user's, so the storage class worked out for a text
// does not depend on regional settings.
bool TryParseRealWithPoint(const QString &text, double &value)
{
    return TryStrToFloat(text, value, TFormatSettings::Invariant());
}

bool IsNumberClass(TSQLiteStorageClass storageClass)
{
    return storageClass == TSQLiteStorageClass::scInteger || storageClass == TSQLiteStorageClass::scReal;
}

// The STRICT branch of StoredClassFor. storedClass is written even when the value is refused, so
// callers must look at the returned bool first. NULL is accepted for every strict type, since a
// NOT NULL constraint is not considered here.
bool StoredClassForStrict(TSQLiteStrictType strictType, TSQLiteStorageClass boundClass, const QString &text,
                          double realValue, TSQLiteStorageClass &storedClass)
{
    storedClass = boundClass;
    if (boundClass == TSQLiteStorageClass::scNull)
        return true;
    bool numeric = false;
    bool realRead = false;
    TSQLiteStorageClass numberClass = boundClass;
    if (IsNumberClass(boundClass)) {
        numeric = true;
        realRead = true;
    } else if (boundClass == TSQLiteStorageClass::scText) {
        // A bound text counts as a number only if it is a complete decimal literal. Its real value
        // is then read from the text and replaces the realValue passed in, which has meaning for
        // bound numbers only.
        numberClass = ClassifyNumberText(text);
        numeric = IsNumberClass(numberClass);
        if (numeric)
            realRead = TryParseRealWithPoint(TrimControl(text), realValue);
    }
    const bool blob = boundClass == TSQLiteStorageClass::scBlob;
    switch (strictType) {
    case TSQLiteStrictType::stNone:
    case TSQLiteStrictType::stAny:
        return true;
    case TSQLiteStrictType::stInt:
        storedClass = TSQLiteStorageClass::scInteger;
        // An INT column takes a real or a numeric text only when no fraction is lost: "3.0"
        // classifies as scReal, reads as 3 and is accepted as INTEGER, while "3.5" and "abc" are
        // refused.
        return !blob && numeric &&
               (numberClass == TSQLiteStorageClass::scInteger || (realRead && IsIntegralReal(realValue)));
    case TSQLiteStrictType::stReal:
        storedClass = TSQLiteStorageClass::scReal;
        return !blob && numeric;
    case TSQLiteStrictType::stText:
        storedClass = TSQLiteStorageClass::scText;
        return !blob;
    case TSQLiteStrictType::stBlob:
        storedClass = TSQLiteStorageClass::scBlob;
        return blob;
    }
    return false;
}

// The sign, significant digits and decimal exponent E of one exponent-format attempt, so that the
// value is 0.d1d2d3... times ten to the power E; false when the attempt gives no digits.
bool ScientificDigits(double value, int precision, bool &negative, std::string &digits, int &exponent)
{
    char buffer[64];
    // The precision of to_chars counts the digits after the point, hence the minus one. For 0.1 at
    // precision 15 the text is 1.00000000000000e-01, which ends as digits "1" and exponent 0,
    // meaning 0.1 times ten to the power 0.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer) - 1, value, std::chars_format::scientific, precision - 1);
    if (error != std::errc())
        return false;
    std::string text(buffer, end);
    negative = !text.empty() && text.front() == '-';
    if (negative)
        text.erase(0, 1);
    // An infinity or a NaN is written without an exponent, and "inf" and "nan" contain no e, so
    // they leave here with false.
    const std::size_t e = text.find('e');
    if (e == std::string::npos)
        return false;
    digits.clear();
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            digits.push_back(text[i]);
    }
    // Keeps at least one digit, so that zero stays "0" and DigitsText can rely on digits.front().
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int power = 0;
    const char *first = text.data() + e + 1;
    // from_chars accepts a minus but not a plus. Without this skip, "+18" would fail to parse and
    // leave power at 0.
    if (*first == '+')
        ++first;
    std::from_chars(first, text.data() + text.size(), power);
    exponent = power + 1;
    return true;
}

// Lays out what ScientificDigits found. Digits "12345" with exponent 3 give 123.45, and digits "1"
// with exponent 18 give a 1 followed by 17 zeros. digits must not be empty.
QString DigitsText(bool negative, const std::string &digits, int exponent)
{
    std::string text = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    // The exponent here is one more than the printed one, as the digits stand behind "0.". So 1E18
    // arrives as 19 and is written with E, whereas 0.00000015 arrives as -6 and is still written
    // out.
    if (exponent > 18 || exponent < -6) {
        text.push_back(digits.front());
        if (count > 1) {
            text.push_back('.');
            text.append(digits, 1, std::string::npos);
        }
        text.push_back('E');
        text.append(std::to_string(exponent - 1));
    } else if (exponent >= 1) {
        if (exponent < count) {
            text.append(digits, 0, exponent);
            text.push_back('.');
            text.append(digits, exponent, std::string::npos);
        } else {
            text.append(digits);
            text.append(static_cast<std::size_t>(exponent - count), '0');
        }
    } else {
        // A zero or negative exponent counts the zeros between the point and the first digit: "15"
        // with -6 gives 0.00000015.
        text.append("0.");
        text.append(static_cast<std::size_t>(-exponent), '0');
        text.append(digits);
    }
    return QString::fromLatin1(text);
}

// from_chars ignores the locale and must consume the whole text. A NaN never compares equal, so it
// never reads back.
bool ReadsBackAs(const QString &text, double value)
{
    const QByteArray latin = text.toLatin1();
    double readBack = 0.0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), readBack);
    return error == std::errc() && end == latin.constData() + latin.size() && readBack == value;
}

qint64 TruncatedToInt64(double value)
{
    // Beyond the range the engine would saturate; stay defined here as well.
    if (std::isnan(value))
        return 0;
    // The literal has no exact double and rounds to 2^63, one above the largest qint64. The test
    // must therefore include equality, because casting 2^63 itself would be undefined.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

} // namespace

TSQLiteStorageClass StorageClassFromSQLiteType(int typeCode)
{
    switch (typeCode) {
    case 1:
        return TSQLiteStorageClass::scInteger;
    case 2:
        return TSQLiteStorageClass::scReal;
    case 3:
        return TSQLiteStorageClass::scText;
    case 4:
        return TSQLiteStorageClass::scBlob;
    default:
        return TSQLiteStorageClass::scNull;
    }
}

QString StorageClassName(TSQLiteStorageClass storageClass)
{
    switch (storageClass) {
    case TSQLiteStorageClass::scInteger:
        return QStringLiteral("INTEGER");
    case TSQLiteStorageClass::scReal:
        return QStringLiteral("REAL");
    case TSQLiteStorageClass::scText:
        return QStringLiteral("TEXT");
    case TSQLiteStorageClass::scBlob:
        return QStringLiteral("BLOB");
    case TSQLiteStorageClass::scNull:
        break;
    }
    return QStringLiteral("NULL");
}

// The first match wins, so the order of the tests is part of the rule: "POINT" contains INT and
// gives afInteger, and "CHARINT" does too, although it also contains CHAR. An empty type gives
// afBlob, and a name that matches nothing, such as "DATE", gives afNumeric.
TSQLiteAffinity AffinityFromDeclaredType(const QString &declaredType)
{
    const QString upper = AsciiUpper(declaredType);
    if (upper.contains(QLatin1String("INT")))
        return TSQLiteAffinity::afInteger;
    if (upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
        upper.contains(QLatin1String("TEXT")))
        return TSQLiteAffinity::afText;
    if (upper.isEmpty() || upper.contains(QLatin1String("BLOB")))
        return TSQLiteAffinity::afBlob;
    if (upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("FLOA")) ||
        upper.contains(QLatin1String("DOUB")))
        return TSQLiteAffinity::afReal;
    return TSQLiteAffinity::afNumeric;
}

QString AffinityName(TSQLiteAffinity affinity)
{
    switch (affinity) {
    case TSQLiteAffinity::afText:
        return QStringLiteral("TEXT");
    case TSQLiteAffinity::afNumeric:
        return QStringLiteral("NUMERIC");
    case TSQLiteAffinity::afInteger:
        return QStringLiteral("INTEGER");
    case TSQLiteAffinity::afReal:
        return QStringLiteral("REAL");
    case TSQLiteAffinity::afBlob:
        break;
    }
    return QStringLiteral("BLOB");
}

// Names must match whole, unlike the substring search for affinities: "BIGINT" and "INT(11)" both
// give stNone, and StoredClassFor then falls back on the affinity.
TSQLiteStrictType StrictTypeFromDeclaredType(const QString &declaredType)
{
    const QString name = AsciiUpper(TrimControl(declaredType));
    if (name == QLatin1String("INT") || name == QLatin1String("INTEGER"))
        return TSQLiteStrictType::stInt;
    if (name == QLatin1String("REAL"))
        return TSQLiteStrictType::stReal;
    if (name == QLatin1String("TEXT"))
        return TSQLiteStrictType::stText;
    if (name == QLatin1String("BLOB"))
        return TSQLiteStrictType::stBlob;
    if (name == QLatin1String("ANY"))
        return TSQLiteStrictType::stAny;
    return TSQLiteStrictType::stNone;
}

TSQLiteColumnTyping ColumnTypingFromDeclaredType(const QString &declaredType, bool strictTable)
{
    return {AffinityFromDeclaredType(declaredType),
            strictTable ? StrictTypeFromDeclaredType(declaredType) : TSQLiteStrictType::stNone};
}

// Must agree with StoredClassFor: a class left out here is one that function never reports for the
// typing. A strict type decides alone, and the affinity counts only for stNone.
TSQLiteStorageClasses PossibleStorageClasses(TSQLiteColumnTyping typing)
{
    using enum TSQLiteStorageClass;
    switch (typing.StrictType) {
    case TSQLiteStrictType::stAny:
        return {scNull, scInteger, scReal, scText, scBlob};
    case TSQLiteStrictType::stInt:
        return {scNull, scInteger};
    case TSQLiteStrictType::stReal:
        return {scNull, scReal};
    case TSQLiteStrictType::stText:
        return {scNull, scText};
    case TSQLiteStrictType::stBlob:
        return {scNull, scBlob};
    case TSQLiteStrictType::stNone:
        break;
    }
    // Text affinity turns numbers into text, and real affinity turns integers into reals, so those
    // classes are missing from the sets. The other affinities can hold every class.
    switch (typing.Affinity) {
    case TSQLiteAffinity::afText:
        return {scNull, scText, scBlob};
    case TSQLiteAffinity::afReal:
        return {scNull, scReal, scText, scBlob};
    case TSQLiteAffinity::afBlob:
    case TSQLiteAffinity::afNumeric:
    case TSQLiteAffinity::afInteger:
        break;
    }
    return {scNull, scInteger, scReal, scText, scBlob};
}

QString StorageClassesToText(TSQLiteStorageClasses classes)
{
    QStringList names;
    for (TSQLiteStorageClass storageClass : BindOrder) {
        if (classes.Contains(storageClass))
            names.append(StorageClassName(storageClass));
    }
    return names.join(QLatin1String(", "));
}

// Scans sign, digits, optional fraction and optional exponent, and then requires the text to be
// used up. "5." and ".5" are scReal, while "." and "1e" are scText. "0x10" stops at the x and is
// scText as well.
TSQLiteStorageClass ClassifyNumberText(const QString &text)
{
    const QString trimmed = TrimControl(text);
    qsizetype i = 0;
    const qsizetype end = trimmed.size();
    if (i < end && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < end && IsAsciiDigit(trimmed[i])) {
        ++i;
        ++digits;
    }
    bool real = false;
    if (i < end && trimmed[i] == u'.') {
        real = true;
        ++i;
        while (i < end && IsAsciiDigit(trimmed[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits before and after the point are counted together, so one on either side is enough.
    if (digits == 0)
        return TSQLiteStorageClass::scText;
    if (i < end && (trimmed[i] == u'e' || trimmed[i] == u'E')) {
        real = true;
        ++i;
        if (i < end && (trimmed[i] == u'+' || trimmed[i] == u'-'))
            ++i;
        int exponentDigits = 0;
        while (i < end && IsAsciiDigit(trimmed[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return TSQLiteStorageClass::scText;
    }
    if (i != end)
        return TSQLiteStorageClass::scText;
    if (real)
        return TSQLiteStorageClass::scReal;
    qint64 integer = 0;
    // The scan has already proved the form, so a failure here means the digits do not fit:
    // 9223372036854775808, one above the largest qint64, becomes scReal.
    return TryStrToInt64(trimmed, integer) ? TSQLiteStorageClass::scInteger : TSQLiteStorageClass::scReal;
}

bool IsIntegralReal(double value)
{
    if (std::isnan(value))
        return false;
    // The bounds have no exact double, and where long double is wider than double they keep their
    // written value. The largest double below 2^63 passes and 2^63 itself does not. Infinities
    // fail the range test.
    const long double extended = value;
    return extended >= -9223372036854775800.0L && extended < 9223372036854775800.0L && std::trunc(value) == value;
}

// The form with a point is tried first, so the user's notation matters only for a text which that
// form refuses.
bool TryParseReal(const QString &text, double &value)
{
    return TryParseRealWithPoint(text, value) || TryStrToFloat(text, value, UserFormatSettings());
}

// Failure is reported through Problem, not by an exception, so callers check Ok() before using a
// member. Integers may also be hexadecimal here, although ClassifyNumberText treats such text as
// scText.
TSQLiteValue ParseValueAs(TSQLiteStorageClass storageClass, const QString &text)
{
    TSQLiteValue result;
    switch (storageClass) {
    case TSQLiteStorageClass::scInteger:
        if (!TryStrToInt64OrHex(TrimControl(text), result.AsInt))
            result.Problem = TValueProblem::vpNotAnInteger;
        break;
    case TSQLiteStorageClass::scReal:
        if (!TryParseReal(TrimControl(text), result.AsFloat))
            result.Problem = TValueProblem::vpNotAReal;
        break;
    case TSQLiteStorageClass::scBlob: {
        QString hex;
        hex.reserve(text.size());
        for (QChar ch : text) {
            if (ch != u'\t' && ch != u'\n' && ch != u'\r' && ch != u' ')
                hex.append(ch);
        }
        // Blanks and line breaks are already gone, so "01 02" counts as four digits. An odd count
        // is refused, and an empty text passes as a blob of no bytes. HexToBytes is called only
        // after each digit has been checked.
        bool valid = hex.size() % 2 == 0;
        for (qsizetype i = 0; valid && i < hex.size(); ++i)
            valid = TryHexDigitValue(hex[i]) >= 0;
        if (valid)
            result.AsBytes = HexToBytes(hex);
        else
            result.Problem = TValueProblem::vpNotHexBytes;
        break;
    }
    case TSQLiteStorageClass::scText:
    case TSQLiteStorageClass::scNull:
        break;
    }
    return result;
}

// Outside STRICT tables nothing is refused, so this part returns true throughout. With numeric or
// integer affinity, the text "1e3" becomes INTEGER, "3.5" becomes REAL and "abc" stays TEXT.
bool StoredClassFor(TSQLiteColumnTyping typing, TSQLiteStorageClass boundClass, const QString &text, double realValue,
                    TSQLiteStorageClass &storedClass)
{
    if (typing.StrictType != TSQLiteStrictType::stNone)
        return StoredClassForStrict(typing.StrictType, boundClass, text, realValue, storedClass);

    storedClass = boundClass;
    // NULL and blobs pass through every affinity unchanged, and blob affinity converts nothing at
    // all.
    if (boundClass == TSQLiteStorageClass::scNull || boundClass == TSQLiteStorageClass::scBlob ||
        typing.Affinity == TSQLiteAffinity::afBlob)
        return true;
    if (typing.Affinity == TSQLiteAffinity::afText) {
        storedClass = TSQLiteStorageClass::scText;
        return true;
    }
    TSQLiteStorageClass numberClass = boundClass;
    if (boundClass == TSQLiteStorageClass::scText) {
        numberClass = ClassifyNumberText(text);
        if (numberClass == TSQLiteStorageClass::scText)
            return true;
        // A numeric literal that the float reader refuses still counts as REAL, as there is no
        // value to test for a zero fraction.
        if (!TryParseRealWithPoint(TrimControl(text), realValue)) {
            storedClass = TSQLiteStorageClass::scReal;
            return true;
        }
    }
    // Real affinity comes first, so even the integer 7 becomes REAL. For the remaining affinities,
    // a real without a fraction is stored as INTEGER.
    if (typing.Affinity == TSQLiteAffinity::afReal)
        storedClass = TSQLiteStorageClass::scReal;
    else if (numberClass == TSQLiteStorageClass::scReal && IsIntegralReal(realValue))
        storedClass = TSQLiteStorageClass::scInteger;
    else
        storedClass = numberClass;
    return true;
}

// For "12" in an INTEGER column, binding as INTEGER reaches INTEGER. REAL and TEXT reach the same
// class and are dropped, BLOB gives the single byte 12 in hex, and NULL comes last, which makes
// three options.
TSQLiteStorageOptions StorageOptions(TSQLiteColumnTyping typing, const QString &text)
{
    TSQLiteStorageOptions options;
    TSQLiteStorageClasses reached;
    for (TSQLiteStorageClass bound : BindOrder) {
        const TSQLiteValue value = ParseValueAs(bound, text);
        if (!value.Ok())
            continue;
        // For a bound text or blob this is just the default 0.0. StoredClassFor reads the number
        // from the text itself when it needs one.
        const double realValue =
            bound == TSQLiteStorageClass::scInteger ? static_cast<double>(value.AsInt) : value.AsFloat;
        TSQLiteStorageClass stored = bound;
        if (!StoredClassFor(typing, bound, text, realValue, stored) || reached.Contains(stored))
            continue;
        reached.Include(stored);
        options.append({bound, stored});
    }
    return options;
}

// Only a value bound as a blob can be stored as one, so AsBytes is filled whenever the blob case
// is reached with a matching value.
QString StoredValueText(TSQLiteStorageOption option, const QString &text, const TSQLiteValue &value)
{
    switch (option.Stored) {
    case TSQLiteStorageClass::scNull:
        return {};
    case TSQLiteStorageClass::scInteger: {
        if (option.Bound == TSQLiteStorageClass::scInteger)
            return QString::number(value.AsInt);
        if (option.Bound == TSQLiteStorageClass::scReal)
            return QString::number(TruncatedToInt64(value.AsFloat));
        const QString trimmed = TrimControl(text);
        qint64 integer = 0;
        // The exact integer reading goes first, because a detour through double would change
        // integers above 2^53, such as 9007199254740993. A text like "1e3" falls through to the
        // real reading and gives 1000.
        if (TryStrToInt64OrHex(trimmed, integer))
            return QString::number(integer);
        double real = 0.0;
        return QString::number(TryParseReal(trimmed, real) ? TruncatedToInt64(real) : 0);
    }
    case TSQLiteStorageClass::scText:
        return TextPreview(text, 60);
    case TSQLiteStorageClass::scBlob:
        return BytesHexPreview(value.AsBytes, 32);
    case TSQLiteStorageClass::scReal: {
        if (option.Bound == TSQLiteStorageClass::scReal)
            return RealToShortestText(value.AsFloat);
        if (option.Bound == TSQLiteStorageClass::scInteger)
            return RealToShortestText(static_cast<double>(value.AsInt));
        double real = 0.0;
        if (!TryParseReal(TrimControl(text), real))
            real = 0.0;
        return RealToShortestText(real);
    }
    }
    return {};
}

QString RealToShortestText(double value)
{
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    QString result;
    bool negative = false;
    std::string digits;
    int exponent = 0;
    // Seventeen significant digits identify any finite double, so the last attempt reads back. The
    // sum 0.1 + 0.2 yields "0.3" at 15 and 16 digits, which is a different double, and so ends as
    // 0.30000000000000004.
    for (int precision = 15; precision <= 17; ++precision) {
        if (!ScientificDigits(value, precision, negative, digits, exponent))
            break;
        const QString text = DigitsText(negative, digits, exponent);
        result = text;
        if (ReadsBackAs(text, value))
            return text;
    }
    if (!result.isEmpty())
        return result;
    // No exponent-format digits (a NaN): the general format.
    for (int precision = 15; precision <= 17; ++precision) {
        char buffer[64];
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, precision);
        if (error != std::errc())
            continue;
        result = QString::fromLatin1(buffer, end - buffer);
        if (ReadsBackAs(result, value))
            break;
    }
    return result;
}

QString ShowControlChars(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case 0:
            result.append(QLatin1String("<NUL>"));
            break;
        case u'\t':
            result.append(QLatin1String("<TAB>"));
            break;
        case u'\n':
            result.append(QLatin1String("<LF>"));
            break;
        case u'\r':
            result.append(QLatin1String("<CR>"));
            break;
        default:
            result.append(ch);
        }
    }
    return result;
}

// The length is measured after control characters are expanded, so one TAB counts as five
// characters. The dots come on top of maxLength.
QString TextPreview(const QString &text, int maxLength)
{
    const QString shown = ShowControlChars(text);
    if (shown.size() <= maxLength)
        return shown;
    // QString::left returns the whole string for a negative count, so a negative limit is raised
    // to 0.
    return shown.left(std::max(maxLength, 0)) + QLatin1String("...");
}

QString BytesHexPreview(const QByteArray &bytes, int maxCount)
{
    const bool cut = maxCount > 0 && maxCount < bytes.size();
    const qsizetype count = cut ? maxCount : bytes.size();
    QString result;
    // Each byte takes two digits and a blank, and the 4 leaves room for the closing " ...".
    result.reserve(count * 3 + 4);
    static const char Digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            result.append(u' ');
        // Where char is signed, a byte such as 0xF0 would be negative and the shift would give a
        // negative index into Digits.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        result.append(QLatin1Char(Digits[byte >> 4]));
        result.append(QLatin1Char(Digits[byte & 0x0F]));
    }
    if (cut)
        result.append(QLatin1String(" ..."));
    return result;
}

QString DetectLineBreak(const QString &text)
{
    bool pair = false;
    bool loneCR = false;
    bool loneLF = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text[i];
        if (ch == u'\r') {
            if (i + 1 < size && text[i + 1] == u'\n') {
                pair = true;
                // Steps over the LF of a pair, which would otherwise count as a lone LF and make
                // every CR LF text look mixed.
                ++i;
            } else {
                loneCR = true;
            }
        } else if (ch == u'\n') {
            loneLF = true;
        }
    }
    // A sum of 0 means no line break and more than 1 means mixed styles, and both give an empty
    // result. "a\r\nb\nc" has a pair and a lone LF, so the sum is 2.
    if (int(pair) + int(loneCR) + int(loneLF) != 1)
        return {};
    if (pair)
        return QStringLiteral("\r\n");
    return loneLF ? QStringLiteral("\n") : QStringLiteral("\r");
}

TDateReadings DateReadings(double value, bool isInteger)
{
    // The order of this table is the order of the readings returned.
    static const std::array<std::pair<const char *, TNumTimeType>, 6> Kinds = {{
        {"Julian Day", TNumTimeType::ntJulianDay},
        {"Unix seconds", TNumTimeType::ntUnixTimeSec},
        {"Unix milliseconds", TNumTimeType::ntUnixTimeMilliSec},
        {"Unix microseconds", TNumTimeType::ntUnixTimeMicroSec},
        {"Borland TDateTime", TNumTimeType::ntBorland},
        {"Microsoft Ticks", TNumTimeType::ntMicrosoftTicks},
    }};
    TDateReadings readings;
    readings.reserve(int(Kinds.size()));
    for (const auto &[name, kind] : Kinds) {
        TDateReading reading;
        reading.Name = QString::fromLatin1(name);
        // A reading that cannot be made stays invalid; the others are still made.
        try {
            // The try block sits inside the loop, so a conversion that throws spoils only its own
            // reading, which is still appended with its name.
            const TDateTime dateTime =
                isInteger ? IntegerTimeToDateTime(kind, RoundToInt64(value)) : NumericTimeToDateTime(kind, value);
            reading.Text = DateTimeToISOText(dateTime);
            reading.Valid = true;
        } catch (const std::exception &) {
            reading.Text.clear();
        }
        readings.append(reading);
    }
    return readings;
}

} // namespace Tallowin
