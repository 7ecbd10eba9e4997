// The value-typing rules: affinity and STRICT types, number classes, storage options and their
// display, the shortest real text, previews, line breaks and date readings. Registered twice, in
// the C locale and under LC_ALL=de_DE.UTF-8, with the same expectations.
#include "values/SQLiteValueInfo.h"

#include "values/NumberParsing.h"

#include <QTest>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>

using namespace Tallowin;

// Checks how typed text and raw numbers become SQLite values: a declared type gives a column
// typing, the typing and the text give storage options, and each option has a bound class, a
// stored class and a display text. Further slots cover shortest real texts, previews, line breaks
// and date readings. Most slots are table-driven, and the metatype declarations here let the enums
// and the typing serve as table columns. A C-locale reference checks the real texts against the C
// library. The user's format settings are global state, which one slot replaces and restores.
Q_DECLARE_METATYPE(Tallowin::TSQLiteAffinity)
Q_DECLARE_METATYPE(Tallowin::TSQLiteStrictType)
Q_DECLARE_METATYPE(Tallowin::TSQLiteStorageClass)
Q_DECLARE_METATYPE(Tallowin::TSQLiteColumnTyping)

namespace {

using enum TSQLiteStorageClass;

// Leaving out the strict type describes a column of an ordinary table, where affinity alone
// decides.
TSQLiteColumnTyping Typing(TSQLiteAffinity affinity, TSQLiteStrictType strict = TSQLiteStrictType::stNone)
{
    return {affinity, strict};
}

// "INTEGER>INTEGER=26; TEXT>TEXT=0x1A; NULL>NULL=": each option with the text it shows.
QString OptionsText(TSQLiteColumnTyping typing, const QString &text)
{
    // Each option's text is parsed again under its bound class before display. On an INTEGER
    // column 0x1A gives 26 when bound as an integer and stays 0x1A when bound as text. Joining the
    // parts makes the order of the options part of the expectation.
    QStringList parts;
    for (const TSQLiteStorageOption &option : StorageOptions(typing, text))
        parts.append(StorageClassName(option.Bound) + u'>' + StorageClassName(option.Stored) + u'=' +
                     StoredValueText(option, text, ParseValueAs(option.Bound, text)));
    return parts.join(QLatin1String("; "));
}

// Algorithm of the shortest real text as the C library runs it, in the C locale whatever the
// process locale is: the reference the to_chars version must match.
class CLocaleReference
{
public:
    // The object owns this locale handle for its whole life and the destructor frees it. Copies
    // are deleted because two owners would free the same handle twice.
    CLocaleReference() : FLocale(newlocale(LC_ALL_MASK, "C", nullptr)) {}
    ~CLocaleReference() { freelocale(FLocale); }
    CLocaleReference(const CLocaleReference &) = delete;
    CLocaleReference &operator=(const CLocaleReference &) = delete;

    // Tries 15, 16 and then 17 significant digits and keeps the first text that strtod reads back
    // as the value. Seventeen digits are enough for any finite double. The value must be finite,
    // since "inf" and "nan" have no exponent to split at and would give an empty result.
    std::string ShortestText(double value) const
    {
        // uselocale switches the calling thread only. Without it a German process locale would
        // make snprintf write "1,5", and the digit loop below, which skips only points, would take
        // the comma for a digit.
        const locale_t previous = uselocale(FLocale);
        std::string result;
        for (int p = 15; p <= 17; ++p) {
            char buffer[64];
            // The %e format puts one digit before the point, so p - 1 decimals give p significant
            // digits. The longest text has 24 characters, well within the buffer.
            if (std::snprintf(buffer, sizeof(buffer), "%.*e", p - 1, value) <= 0)
                break;
            std::string text = buffer;
            const bool negative = text.front() == '-';
            if (negative)
                text.erase(0, 1);
            const auto e = text.find('e');
            if (e == std::string::npos)
                break;
            std::string digits;
            for (std::size_t i = 0; i < e; ++i)
                if (text[i] != '.')
                    digits.push_back(text[i]);
            // One digit must remain for zero: "0.00000000000000e+00" shrinks to "0", not to an
            // empty string.
            while (digits.size() > 1 && digits.back() == '0')
                digits.pop_back();
            // Adding one turns the printed exponent into the position of the decimal point,
            // counted from the first digit. 1234.5 prints as 1.2345e+03, so the position is 4; 0.1
            // prints as 1.0e-01, so it is 0.
            const int exponent = std::atoi(text.c_str() + e + 1) + 1;
            const int n = int(digits.size());
            std::string built = negative ? "-" : "";
            // Plain notation covers point positions from -6 to 18. 1e17 has position 18 and is
            // written out, 1e18 has 19 and becomes 1E18; 1.5e-7 has -6 and stays plain, 1e-8 has
            // -7 and becomes 1E-8.
            if (exponent > 18 || exponent < -6) {
                built += digits[0];
                if (n > 1)
                    built += "." + digits.substr(1);
                built += "E" + std::to_string(exponent - 1);
            } else if (exponent >= 1) {
                // A point goes inside the digits only if some are left after it: 12345 at position
                // 4 gives 1234.5. Otherwise zeros fill up the whole number: digit 1 at position 3
                // gives 100.
                built += exponent < n ? digits.substr(0, exponent) + "." + digits.substr(exponent)
                                      : digits + std::string(exponent - n, '0');
            } else {
                // A position of zero or less counts the zeros after the point: -6 with the digits
                // 15 gives 0.00000015.
                built += "0." + std::string(-exponent, '0') + digits;
            }
            // Stored before the read-back test, so the 17-digit text stands as the result when the
            // loop runs out.
            result = built;
            if (std::strtod(built.c_str(), nullptr) == value)
                break;
        }
        // All exits from the loop pass here. The caller's locale must be back in place before
        // returning, and the destructor may free the handle only when no thread still uses it.
        uselocale(previous);
        return result;
    }

    // Reads with a decimal point even when the process locale expects a comma; strtod would
    // otherwise stop at the point.
    double ReadBack(const std::string &text) const
    {
        const locale_t previous = uselocale(FLocale);
        const double value = std::strtod(text.c_str(), nullptr);
        uselocale(previous);
        return value;
    }

private:
    locale_t FLocale;
};

} // namespace

// Qt Test runs initTestCase first and skips the other slots if it fails, so a German run without a
// German locale cannot pass by accident.
class SQLiteValueInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QCoreApplication lets the process locale follow the environment, as in the application.
        const QByteArray wanted = qgetenv("LC_ALL");
        // Other values of LC_ALL need no check. For German the name of the active locale is
        // checked first and then its effect, by printing 1.5 and expecting a comma.
        if (wanted.startsWith("de_DE")) {
            // A null second argument makes setlocale report the current setting without changing
            // it.
            const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
            QVERIFY2(numeric && QByteArray(numeric).startsWith("de_DE"),
                     "LC_ALL=de_DE.UTF-8 is not available: install locales-all");
            char buffer[16];
            std::snprintf(buffer, sizeof(buffer), "%.1f", 1.5);
            QCOMPARE(QByteArray(buffer), QByteArray("1,5"));
        }
    }

    void StorageClassesFromTypeCodes()
    {
        QCOMPARE(StorageClassFromSQLiteType(1), scInteger);
        QCOMPARE(StorageClassFromSQLiteType(2), scReal);
        QCOMPARE(StorageClassFromSQLiteType(3), scText);
        QCOMPARE(StorageClassFromSQLiteType(4), scBlob);
        QCOMPARE(StorageClassFromSQLiteType(5), scNull);
        // Codes 1 to 5 are SQLite's own type codes. Zero is none of them and falls back to NULL.
        QCOMPARE(StorageClassFromSQLiteType(0), scNull);
        QCOMPARE(StorageClassName(scNull), QStringLiteral("NULL"));
        QCOMPARE(AffinityName(TSQLiteAffinity::afBlob), QStringLiteral("BLOB"));
        QCOMPARE(AffinityName(TSQLiteAffinity::afNumeric), QStringLiteral("NUMERIC"));
    }

    void TypingFitsInSixteenBits()
    {
        const TSQLiteColumnTyping typing = Typing(TSQLiteAffinity::afReal, TSQLiteStrictType::stBlob);
        // The expected word fixes the numeric values of both enumerators as well as their places,
        // so renumbering either enum shows up here.
        QCOMPARE(typing.Bits(), quint16(0x0504));
        QCOMPARE(sizeof(typing), std::size_t(2));
    }

    void AffinityOfDeclaredTypes_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<TSQLiteAffinity>("affinity");
        // The name contains INT inside POINT, and INT is tested before the FLOA that would make it
        // REAL. CHARINT below shows the same precedence over CHAR.
        QTest::newRow("FLOATING POINT") << "FLOATING POINT" << TSQLiteAffinity::afInteger;
        QTest::newRow("CHARINT") << "CHARINT" << TSQLiteAffinity::afInteger;
        QTest::newRow("lower int") << "bigint" << TSQLiteAffinity::afInteger;
        QTest::newRow("VARCHAR(20)") << "VARCHAR(20)" << TSQLiteAffinity::afText;
        QTest::newRow("NVARCHAR") << "NVARCHAR" << TSQLiteAffinity::afText;
        QTest::newRow("text") << "text" << TSQLiteAffinity::afText;
        QTest::newRow("CLOB") << "CLOB" << TSQLiteAffinity::afText;
        QTest::newRow("empty") << "" << TSQLiteAffinity::afBlob;
        QTest::newRow("BLOB") << "blob" << TSQLiteAffinity::afBlob;
        QTest::newRow("DOUBLE PRECISION") << "DOUBLE PRECISION" << TSQLiteAffinity::afReal;
        QTest::newRow("REAL") << "real" << TSQLiteAffinity::afReal;
        QTest::newRow("FLOAT") << "FLOAT" << TSQLiteAffinity::afReal;
        QTest::newRow("DECIMAL(10,5)") << "DECIMAL(10,5)" << TSQLiteAffinity::afNumeric;
        // STRING contains none of the known fragments and ends up as NUMERIC, not as TEXT.
        QTest::newRow("STRING") << "STRING" << TSQLiteAffinity::afNumeric;
        QTest::newRow("BOOLEAN") << "BOOLEAN" << TSQLiteAffinity::afNumeric;
        // Blanks are not trimmed here: a single blank is a type name without known fragments,
        // while a really empty type gives BLOB.
        QTest::newRow("blank only") << " " << TSQLiteAffinity::afNumeric;
    }
    void AffinityOfDeclaredTypes()
    {
        QFETCH(QString, declared);
        QFETCH(TSQLiteAffinity, affinity);
        QCOMPARE(AffinityFromDeclaredType(declared), affinity);
    }

    void StrictTypesOfDeclaredTypes_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<TSQLiteStrictType>("strict");
        // Unlike affinity, strict types are matched as whole names, ignoring case and surrounding
        // blanks. INT8 therefore has no strict type, although its affinity would be INTEGER.
        QTest::newRow("integer with blanks") << "  integer\t" << TSQLiteStrictType::stInt;
        QTest::newRow("INT") << "INT" << TSQLiteStrictType::stInt;
        QTest::newRow("Integer") << "Integer" << TSQLiteStrictType::stInt;
        QTest::newRow("Any") << "Any" << TSQLiteStrictType::stAny;
        QTest::newRow("real") << "real" << TSQLiteStrictType::stReal;
        QTest::newRow("Text") << "Text" << TSQLiteStrictType::stText;
        QTest::newRow("BLOB") << "BLOB" << TSQLiteStrictType::stBlob;
        QTest::newRow("INT8") << "INT8" << TSQLiteStrictType::stNone;
        QTest::newRow("VARCHAR") << "VARCHAR" << TSQLiteStrictType::stNone;
        QTest::newRow("empty") << "" << TSQLiteStrictType::stNone;
    }
    void StrictTypesOfDeclaredTypes()
    {
        QFETCH(QString, declared);
        QFETCH(TSQLiteStrictType, strict);
        QCOMPARE(StrictTypeFromDeclaredType(declared), strict);
        QCOMPARE(ColumnTypingFromDeclaredType(declared, true).StrictType, strict);
        // The second argument says whether the table is STRICT. Without it the same name must
        // leave the strict type unset.
        QCOMPARE(ColumnTypingFromDeclaredType(declared, false).StrictType, TSQLiteStrictType::stNone);
    }

    void PossibleClassesOfColumns_data()
    {
        QTest::addColumn<TSQLiteColumnTyping>("typing");
        QTest::addColumn<QString>("classes");
        using A = TSQLiteAffinity;
        using S = TSQLiteStrictType;
        // TEXT affinity turns bound numbers into text, so neither number class can appear in such
        // a column.
        QTest::newRow("text") << Typing(A::afText) << "TEXT, BLOB, NULL";
        // REAL affinity turns integers into reals, but text that is no number and blobs are kept
        // as they are.
        QTest::newRow("real") << Typing(A::afReal) << "REAL, TEXT, BLOB, NULL";
        QTest::newRow("numeric") << Typing(A::afNumeric) << "INTEGER, REAL, TEXT, BLOB, NULL";
        QTest::newRow("blob") << Typing(A::afBlob) << "INTEGER, REAL, TEXT, BLOB, NULL";
        QTest::newRow("strict any") << Typing(A::afBlob, S::stAny) << "INTEGER, REAL, TEXT, BLOB, NULL";
        // A strict type narrows the list to its own class and NULL; strict ANY above is the
        // exception that allows all five.
        QTest::newRow("strict int") << Typing(A::afInteger, S::stInt) << "INTEGER, NULL";
        QTest::newRow("strict real") << Typing(A::afReal, S::stReal) << "REAL, NULL";
        QTest::newRow("strict text") << Typing(A::afText, S::stText) << "TEXT, NULL";
        QTest::newRow("strict blob") << Typing(A::afBlob, S::stBlob) << "BLOB, NULL";
    }
    void PossibleClassesOfColumns()
    {
        QFETCH(TSQLiteColumnTyping, typing);
        QFETCH(QString, classes);
        QCOMPARE(StorageClassesToText(PossibleStorageClasses(typing)), classes);
        QCOMPARE(StorageClassesToText({}), QString());
    }

    void NumberClassesOfTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TSQLiteStorageClass>("numberClass");
        QTest::newRow("12") << "12" << scInteger;
        QTest::newRow("-12 with blanks") << "  -12 " << scInteger;
        // A point needs digits on one side only, so "1." and ".5" are numbers while a lone point
        // is text.
        QTest::newRow("1.") << "1." << scReal;
        QTest::newRow(".5") << ".5" << scReal;
        QTest::newRow("1e5") << "1e5" << scReal;
        QTest::newRow("-1.5E-3") << "-1.5E-3" << scReal;
        QTest::newRow("lone point") << "." << scText;
        QTest::newRow("1e") << "1e" << scText;
        QTest::newRow("lone plus") << "+" << scText;
        // Hexadecimal notation is not a number to this classification, although ParseValueAs
        // accepts it for integers.
        QTest::newRow("0x1A") << "0x1A" << scText;
        QTest::newRow("1 2") << "1 2" << scText;
        QTest::newRow("empty") << "" << scText;
        QTest::newRow("comma") << "1,5" << scText;
        QTest::newRow("highest integer") << "9223372036854775807" << scInteger;
        // One above the highest 64-bit integer, 2^63 - 1, so the text is still a number but only
        // as a real.
        QTest::newRow("too large") << "9223372036854775808" << scReal;
    }
    void NumberClassesOfTexts()
    {
        QFETCH(QString, text);
        QFETCH(TSQLiteStorageClass, numberClass);
        QCOMPARE(ClassifyNumberText(text), numberClass);
    }

    void IntegralReals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("integral");
        QTest::newRow("2.0") << 2.0 << true;
        QTest::newRow("2.5") << 2.5 << false;
        QTest::newRow("-0") << -0.0 << true;
        QTest::newRow("2^62") << 4611686018427387904.0 << true;
        QTest::newRow("2^63") << 9223372036854775808.0 << false;
        // -2^63 would fit a signed 64-bit integer, yet the answer is false: both ends of the
        // accepted range are exclusive.
        QTest::newRow("-2^63") << -9223372036854775808.0 << false;
        QTest::newRow("nan") << std::nan("") << false;
        QTest::newRow("inf") << HUGE_VAL << false;
    }
    void IntegralReals()
    {
        QFETCH(double, value);
        QFETCH(bool, integral);
        QCOMPARE(IsIntegralReal(value), integral);
    }

    void ConvertsTextsForClasses_data()
    {
        QTest::addColumn<int>("storageClass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("problem");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<QByteArray>("asBytes");
        const int i = int(scInteger);
        const int b = int(scBlob);
        const int none = int(TValueProblem::vpNone);
        const int notInt = int(TValueProblem::vpNotAnInteger);
        const int notHex = int(TValueProblem::vpNotHexBytes);
        QTest::newRow("$1A") << i << "$1A" << none << qint64(26) << QByteArray();
        QTest::newRow("0X1a") << i << "0X1a" << none << qint64(26) << QByteArray();
        QTest::newRow("x1a") << i << "x1a" << none << qint64(26) << QByteArray();
        // Sixteen hex digits are taken as the 64-bit pattern, so all ones mean -1. A seventeenth
        // digit no longer fits and is refused.
        QTest::newRow("all ones") << i << "0xFFFFFFFFFFFFFFFF" << none << qint64(-1) << QByteArray();
        QTest::newRow("17 digits") << i << "0x1FFFFFFFFFFFFFFFF" << notInt << qint64(0) << QByteArray();
        QTest::newRow("prefix only") << i << "0x" << notInt << qint64(0) << QByteArray();
        QTest::newRow("trimmed decimal") << i << " -42\t" << none << qint64(-42) << QByteArray();
        // A decimal point is refused even when the value is whole; such text can still be bound as
        // a real.
        QTest::newRow("2.0") << i << "2.0" << notInt << qint64(0) << QByteArray();
        QTest::newRow("ab cd") << b << "ab cd" << none << qint64(0) << QByteArray("\xAB\xCD");
        // White space is ignored even between the two digits of one byte: after 01 the digits 0
        // and 2 form the byte 02.
        QTest::newRow("broken lines") << b << "01\r\n0\t2" << none << qint64(0) << QByteArray("\x01\x02");
        QTest::newRow("empty blob") << b << "  " << none << qint64(0) << QByteArray();
        QTest::newRow("abc") << b << "abc" << notHex << qint64(0) << QByteArray();
        // The blob reader knows no prefix, so the x counts as a bad digit.
        QTest::newRow("0x1A as blob") << b << "0x1A" << notHex << qint64(0) << QByteArray();
        QTest::newRow("text") << int(scText) << "anything" << none << qint64(0) << QByteArray();
    }
    void ConvertsTextsForClasses()
    {
        QFETCH(int, storageClass);
        QFETCH(QString, text);
        QFETCH(int, problem);
        QFETCH(qint64, asInt);
        QFETCH(QByteArray, asBytes);
        const TSQLiteValue value = ParseValueAs(TSQLiteStorageClass(storageClass), text);
        QCOMPARE(int(value.Problem), problem);
        QCOMPARE(value.AsInt, asInt);
        QCOMPARE(value.AsBytes, asBytes);
        // None of the rows asks for a real, so this field has to keep its zero, as the fields for
        // the other classes do.
        QCOMPARE(value.AsFloat, 0.0);
        QCOMPARE(value.Ok(), problem == int(TValueProblem::vpNone));
    }

    void ReadsRealsWithPointFirstThenTheUsersNotation()
    {
        const TFormatSettings saved = UserFormatSettings();
        TFormatSettings german;
        german.DecimalSeparator = u',';
        german.ThousandSeparator = u'.';
        // With these settings a point groups thousands. "1.5" must still be 1.5, because point
        // notation is tried first; "2,25" fails there and is then read in the user's notation.
        SetUserFormatSettings(german);
        double value = 0;
        QVERIFY(TryParseReal(QStringLiteral("1.5"), value));
        QCOMPARE(value, 1.5);
        QVERIFY(TryParseReal(QStringLiteral("2,25"), value));
        QCOMPARE(value, 2.25);
        QCOMPARE(ParseValueAs(scReal, QStringLiteral("2,25")).AsFloat, 2.25);
        // The last two checks need the saved settings back: the same "2,25" must now be refused,
        // even when the process locale is German.
        SetUserFormatSettings(saved);
        QVERIFY(!TryParseReal(QStringLiteral("2,25"), value));
        QCOMPARE(int(ParseValueAs(scReal, QStringLiteral("2,25")).Problem), int(TValueProblem::vpNotAReal));
    }

    void StorageOptionsOfTypedTexts_data()
    {
        QTest::addColumn<TSQLiteColumnTyping>("typing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("options");
        using A = TSQLiteAffinity;
        using S = TSQLiteStrictType;
        // In these tables a stored class appears once per row, with the first bound class that
        // leads to it. Binding "12" as text would also end as INTEGER here, so no TEXT option is
        // listed. The 12 of the blob option is the byte 0x12.
        QTest::newRow("integer 12") << Typing(A::afInteger) << "12"
                                    << "INTEGER>INTEGER=12; BLOB>BLOB=12; NULL>NULL=";
        QTest::newRow("text 12") << Typing(A::afText) << "12"
                                 << "INTEGER>TEXT=12; BLOB>BLOB=12; NULL>NULL=";
        QTest::newRow("numeric hello") << Typing(A::afNumeric) << "hello"
                                       << "TEXT>TEXT=hello; NULL>NULL=";
        QTest::newRow("integer 0x1A") << Typing(A::afInteger) << "0x1A"
                                      << "INTEGER>INTEGER=26; TEXT>TEXT=0x1A; NULL>NULL=";
        QTest::newRow("strict int 1.5") << Typing(A::afInteger, S::stInt) << "1.5"
                                        << "NULL>NULL=";
        // "2.0" does not parse as an integer, but bound as a real it is a whole number that the
        // strict column stores as INTEGER 2. The 1.5 above has no such way and leaves NULL alone.
        QTest::newRow("strict int 2.0") << Typing(A::afInteger, S::stInt) << "2.0"
                                        << "REAL>INTEGER=2; NULL>NULL=";
        QTest::newRow("real 12") << Typing(A::afReal) << "12"
                                 << "INTEGER>REAL=12; BLOB>BLOB=12; NULL>NULL=";
        QTest::newRow("numeric 1.5") << Typing(A::afNumeric) << "1.5"
                                     << "REAL>REAL=1.5; NULL>NULL=";
        QTest::newRow("numeric 1e5") << Typing(A::afNumeric) << "1e5"
                                     << "REAL>INTEGER=100000; NULL>NULL=";
        QTest::newRow("blob 12") << Typing(A::afBlob) << "12"
                                 << "INTEGER>INTEGER=12; REAL>REAL=12; TEXT>TEXT=12; BLOB>BLOB=12; NULL>NULL=";
        // The text is 2^63, too large for an integer, so it stays real. Its 19 digits are an odd
        // number, which also rules out a blob.
        QTest::newRow("integer huge") << Typing(A::afInteger) << "9223372036854775808"
                                      << "REAL>REAL=9.223372036854776E18; NULL>NULL=";
        QTest::newRow("strict text 7") << Typing(A::afText, S::stText) << "7"
                                       << "INTEGER>TEXT=7; NULL>NULL=";
        QTest::newRow("strict blob ab") << Typing(A::afBlob, S::stBlob) << "ab"
                                        << "BLOB>BLOB=AB; NULL>NULL=";
        QTest::newRow("strict real 3") << Typing(A::afReal, S::stReal) << "3"
                                       << "INTEGER>REAL=3; NULL>NULL=";
        // The tab is shown in visible form in the text option and skipped as white space in the
        // blob option, where a and b make the byte AB.
        QTest::newRow("strict any tab") << Typing(A::afBlob, S::stAny) << "a\tb"
                                        << "TEXT>TEXT=a<TAB>b; BLOB>BLOB=AB; NULL>NULL=";
    }
    void StorageOptionsOfTypedTexts()
    {
        QFETCH(TSQLiteColumnTyping, typing);
        QFETCH(QString, text);
        QFETCH(QString, options);
        QCOMPARE(OptionsText(typing, text), options);
    }

    void StoredClassOfBoundNumbers()
    {
        TSQLiteStorageClass stored = scNull;
        // The class comes back through the last argument, the return value says whether the column
        // accepts the value. NUMERIC turns 2.0 into an integer, but 2.5 would lose its fraction
        // and stays real.
        QVERIFY(StoredClassFor(Typing(TSQLiteAffinity::afNumeric), scReal, QString(), 2.0, stored));
        QCOMPARE(stored, scInteger);
        QVERIFY(StoredClassFor(Typing(TSQLiteAffinity::afNumeric), scReal, QString(), 2.5, stored));
        QCOMPARE(stored, scReal);
        QVERIFY(StoredClassFor(Typing(TSQLiteAffinity::afText), scReal, QString(), 2.5, stored));
        QCOMPARE(stored, scText);
        // BLOB affinity alone would keep the blob; the strict type takes precedence and refuses
        // it. NULL passes the same typing below.
        QVERIFY(
            !StoredClassFor(Typing(TSQLiteAffinity::afBlob, TSQLiteStrictType::stInt), scBlob, QString(), 0, stored));
        QVERIFY(
            StoredClassFor(Typing(TSQLiteAffinity::afBlob, TSQLiteStrictType::stInt), scNull, QString(), 0, stored));
        QCOMPARE(stored, scNull);
    }

    void ShortestRealTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("100") << 100.0 << "100";
        QTest::newRow("1e18") << 1e18 << "1E18";
        QTest::newRow("1e17") << 1e17 << "100000000000000000";
        QTest::newRow("1.5e-7") << 1.5e-7 << "0.00000015";
        QTest::newRow("1e-8") << 1e-8 << "1E-8";
        QTest::newRow("-2.5") << -2.5 << "-2.5";
        QTest::newRow("0") << 0.0 << "0";
        // The sum differs from 0.3 only in the last binary digits, so all 17 significant digits
        // are needed to tell them apart.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("1234.5") << 1234.5 << "1234.5";
        QTest::newRow("-1.25e300") << -1.25e300 << "-1.25E300";
        // Infinities have no digits to shorten and get fixed names.
        QTest::newRow("Inf") << HUGE_VAL << "Inf";
        QTest::newRow("-Inf") << -HUGE_VAL << "-Inf";
    }
    void ShortestRealTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(RealToShortestText(value), text);
    }

    void ShortestRealTextsMatchTheCLibraryAndReadBack()
    {
        const CLocaleReference reference;
        // The fixed seed repeats the same values in each run, so a failure can be reproduced.
        std::mt19937_64 random(20260517);
        int checked = 0;
        while (checked < 1000000) {
            // Random bit patterns spread over all exponents, tiny and huge ones included.
            // Infinities and NaNs are skipped and not counted, so a full million finite values is
            // compared.
            const double value = std::bit_cast<double>(random());
            if (!std::isfinite(value))
                continue;
            ++checked;
            const QString ours = RealToShortestText(value);
            const std::string expected = reference.ShortestText(value);
            if (ours.toStdString() != expected)
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                     .arg(QString::number(value, 'g', 17), ours, QString::fromStdString(expected))));
            const double readBack = reference.ReadBack(ours.toStdString());
            // Bits are compared because == treats 0.0 and -0.0 as equal and would miss a lost
            // sign.
            if (std::bit_cast<quint64>(readBack) != std::bit_cast<quint64>(value))
                QFAIL(qPrintable(ours + QStringLiteral(" does not read back")));
        }
    }

    void ControlCharsAndPreviews()
    {
        QCOMPARE(ShowControlChars(QStringLiteral("a\tb\r\nc") + QChar(0)), QStringLiteral("a<TAB>b<CR><LF>c<NUL>"));
        QCOMPARE(TextPreview(QStringLiteral("a\tb"), 60), QStringLiteral("a<TAB>b"));
        // The cut counts the visible forms.
        QCOMPARE(TextPreview(QStringLiteral("a\tb"), 3), QStringLiteral("a<T..."));
        // A text exactly as long as the limit is left whole, without dots. The 32 bytes below test
        // the same edge for hex previews.
        QCOMPARE(TextPreview(QStringLiteral("abc"), 3), QStringLiteral("abc"));
        QCOMPARE(BytesHexPreview(QByteArray(40, '\xA5'), 32),
                 QStringList(32, QStringLiteral("A5")).join(u' ') + QStringLiteral(" ..."));
        QCOMPARE(BytesHexPreview(QByteArray(32, '\x0f'), 32), QStringList(32, QStringLiteral("0F")).join(u' '));
        // A limit of zero means no limit, not an empty preview.
        QCOMPARE(BytesHexPreview(QByteArray("\x01\x02", 2), 0), QStringLiteral("01 02"));
        QCOMPARE(BytesHexPreview(QByteArray(), 32), QString());
    }

    void LineBreakStyles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lineBreak");
        QTest::newRow("CR LF only") << "a\r\nb\r\n"
                                    << "\r\n";
        QTest::newRow("one LF") << "a\nb"
                                << "\n";
        QTest::newRow("CR only") << "a\rb\r"
                                 << "\r";
        // Mixed breaks give an empty result, the same as a text without breaks, so a caller cannot
        // tell the two apart by the result alone.
        QTest::newRow("CR LF and a lone LF") << "a\r\nb\nc"
                                             << "";
        // Only CR followed by LF counts as a pair. In the reverse order they are two different
        // single breaks, hence mixed.
        QTest::newRow("LF CR is two lone breaks") << "a\n\rb"
                                                  << "";
        QTest::newRow("none") << "abc"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void LineBreakStyles()
    {
        QFETCH(QString, text);
        QFETCH(QString, lineBreak);
        QCOMPARE(DetectLineBreak(text), lineBreak);
    }

    void DateReadingsOfNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("isInteger");
        QTest::addColumn<QStringList>("texts");
        // One number is read in six units. Julian days start at noon, so .5 falls on midnight. As
        // Unix seconds it is 28 days, 11:20:00 and a half, and the half is dropped; as
        // microseconds 2.46 seconds show as 2. Ticks of 100 nanoseconds keep the milliseconds,
        // .246.
        QTest::newRow("Julian 2460000.5")
            << 2460000.5 << false
            << QStringList{"2023-02-25 00:00:00.000", "1970-01-29 11:20:00.000", "1970-01-01 00:41:00.000",
                           "1970-01-01 00:00:02.000", "8635-04-01 12:00:00.000", "0001-01-01 00:00:00.246"};
        // Large day counts are still valid and give years with seven digits, so the year is not
        // limited to four.
        QTest::newRow("Unix 1700000000") << 1700000000.0 << true
                                         << QStringList{"4649729-10-23 12:00:00.000", "2023-11-14 22:13:20.000",
                                                        "1970-01-20 16:13:20.000",    "1970-01-01 00:28:20.000",
                                                        "4656341-11-28 00:00:00.000", "0001-01-01 00:02:50.000"};
        QTest::newRow("out of every range") << 1e300 << false << QStringList{"", "", "", "", "", ""};
        // 1e19 is above the highest 64-bit integer, about 9.22e18, so the integer flag must not
        // lead to an overflowing conversion.
        QTest::newRow("integer out of range") << 1e19 << true << QStringList{"", "", "", "", "", ""};
    }
    void DateReadingsOfNumbers()
    {
        QFETCH(double, value);
        QFETCH(bool, isInteger);
        QFETCH(QStringList, texts);
        const TDateReadings readings = DateReadings(value, isInteger);
        // The count is checked before the loop, because a failure leaves the slot and keeps the
        // indexes below within the list.
        QCOMPARE(readings.size(), 6);
        const QStringList names{"Julian Day",        "Unix seconds",      "Unix milliseconds",
                                "Unix microseconds", "Borland TDateTime", "Microsoft Ticks"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(readings[i].Name, names[i]);
            QCOMPARE(readings[i].Text, texts[i]);
            // Valid and the text must agree: a reading out of range has an empty text and is
            // marked invalid.
            QCOMPARE(readings[i].Valid, !texts[i].isEmpty());
        }
    }
};

// Creates a QCoreApplication without a GUI. Its constructor takes the process locale from the
// environment on Unix, which initTestCase relies on.
QTEST_GUILESS_MAIN(SQLiteValueInfoTest)
#include "SQLiteValueInfoTest.moc"
