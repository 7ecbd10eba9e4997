// Reading numbers from text in a given notation, with thousands separators and parentheses.
#include "values/NumberParsing.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using namespace Tallowin;

namespace {

// Sets just the two separators that matter for numbers and leaves the other settings at their
// defaults.
TFormatSettings Notation(QChar decimal, QChar thousands)
{
    TFormatSettings settings;
    settings.DecimalSeparator = decimal;
    settings.ThousandSeparator = thousands;
    return settings;
}

// The bits are copied because reading a quint64 through a double pointer is undefined in C++. The
// result can be an infinity or NaN, which the caller has to sort out.
double FromBits(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

// The slots cover reading numbers, the user format shared by the whole process, and writing the
// general form. Slots that change the user format or the default locale save it first and put it
// back before they check their results, because a failed check returns from the slot at once and
// would leave the change to the slots after it.
class NumberParsingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ReadsPlainIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");

        QTest::newRow("digits") << "1234" << true << qint64(1234);
        QTest::newRow("plus") << "+7" << true << qint64(7);
        QTest::newRow("minus") << "-7" << true << qint64(-7);
        QTest::newRow("highest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        // The lowest value has a magnitude one above the highest, so the digits can't be read as a
        // positive qint64 and negated afterwards. The same digits without the sign are refused in
        // the next row.
        QTest::newRow("lowest") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        // Blanks make an integer invalid, whereas TryStrToFloat accepts them around the number.
        QTest::newRow("blank") << " 1" << false << qint64(0);
        QTest::newRow("point") << "1.0" << false << qint64(0);
        // Only ASCII digits count, although Unicode classes these characters as digits too.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("١٢") << false << qint64(0);
        // Texts longer than the room kept on the stack for the digits.
        QTest::newRow("70 leading zeros") << QString(70, u'0') + QStringLiteral("42") << true << qint64(42);
        QTest::newRow("70 digits") << QString(70, u'9') << false << qint64(0);
        // 1 + 62 + 2 characters make 65, so the sign is what takes this text past 64.
        QTest::newRow("a sign and 64 digits") << u'-' + QString(62, u'0') + QStringLiteral("17") << true << qint64(-17);
    }

    void ReadsPlainIntegers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        // Starting from zero lets the refused rows use the same value column, with 0 as the
        // expected result.
        qint64 actual = 0;
        QCOMPARE(TryStrToInt64(text, actual), ok);
        QCOMPARE(actual, value);
    }

    void ReadsFloatsInTheGivenNotation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");

        QTest::newRow("point") << "1.5" << QChar(u'.') << true << 1.5;
        QTest::newRow("comma") << "1,5" << QChar(u',') << true << 1.5;
        // The point is not the decimal separator here and must not be skipped or taken for one;
        // the whole text is refused.
        QTest::newRow("point under comma") << "1.5" << QChar(u',') << false << 0.0;
        QTest::newRow("leading separator") << "-.5" << QChar(u'.') << true << -0.5;
        QTest::newRow("trailing separator") << "5." << QChar(u'.') << true << 5.0;
        QTest::newRow("exponent") << "2.5E-3" << QChar(u'.') << true << 0.0025;
        QTest::newRow("blanks around") << "  42  " << QChar(u'.') << true << 42.0;
        QTest::newRow("two separators") << "1.2.3" << QChar(u'.') << false << 0.0;
        QTest::newRow("separator only") << "." << QChar(u'.') << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << QChar(u'.') << false << 0.0;
        // C's own number parser accepts hexadecimal and "inf", so these rows hold the line at
        // plain decimal notation.
        QTest::newRow("hex") << "0x10" << QChar(u'.') << false << 0.0;
        QTest::newRow("infinity word") << "inf" << QChar(u'.') << false << 0.0;
        // A number too large for a double is refused and doesn't become infinity.
        QTest::newRow("out of range") << "1e999" << QChar(u'.') << false << 0.0;
        // Texts longer than the room kept on the stack for the plain text.
        QTest::newRow("80 digits") << u'1' + QString(79, u'0') << QChar(u'.') << true << 1e79;
        // The 5 follows 70 zeros and stands at the 71st decimal place, so the value is -5e-71.
        QTest::newRow("a long fraction after a leading separator")
            << QStringLiteral("-,") + QString(70, u'0') + u'5' << QChar(u',') << true << -5e-71;
        // 64 characters in all, with the 1 at the 63rd decimal place.
        QTest::newRow("63 digits and a separator first")
            << u'.' + QString(62, u'0') + u'1' << QChar(u'.') << true << 1e-63;
        // Only the last character is wrong, so a long text has to be checked to its end.
        QTest::newRow("a long text that is no number") << QString(70, u'1') + u'x' << QChar(u'.') << false << 0.0;
    }

    void ReadsFloatsInTheGivenNotation()
    {
        QFETCH(QString, text);
        QFETCH(QChar, decimal);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double actual = 0;
        // With a blank as the thousands separator, neither the point nor the comma gets a second
        // role in these rows.
        QCOMPARE(TryStrToFloat(text, actual, Notation(decimal, u' ')), ok);
        QCOMPARE(actual, value);
    }

    void ReadsGroupedIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");

        QTest::newRow("1,234") << "1,234" << true << qint64(1234);
        QTest::newRow("12,345,678") << "12,345,678" << true << qint64(12345678);
        QTest::newRow("-1,000") << "-1,000" << true << qint64(-1000);
        QTest::newRow("no separator") << "5" << true << qint64(5);
        // The first group may have any length and only the groups after a separator need exactly
        // three digits. That is why 1234,567 is read but 12,34,567 is refused for its middle
        // group.
        QTest::newRow("long first group") << "1234,567" << true << qint64(1234567);
        QTest::newRow("1,23") << "1,23" << false << qint64(0);
        QTest::newRow("12,34,567") << "12,34,567" << false << qint64(0);
        QTest::newRow("1,2345") << "1,2345" << false << qint64(0);
        QTest::newRow("letters") << "1,2a4" << false << qint64(0);
    }

    void ReadsGroupedIntegers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        qint64 actual = 0;
        QCOMPARE(TryStrToInt64Grouped(text, actual, Notation(u'.', u',')), ok);
        QCOMPARE(actual, value);
    }

    void ReadsGroupedFloats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");

        QTest::newRow("1,234.5") << "1,234.5" << true << 1234.5;
        // Parentheses around a number make it negative, with or without separators inside.
        QTest::newRow("(1,234.5)") << "(1,234.5)" << true << -1234.5;
        QTest::newRow("(1234.5)") << "(1234.5)" << true << -1234.5;
        // Floats are less strict than integers: the separators are dropped wherever they stand, so
        // 1,2,3.5 becomes 123.5, and in the row 1.2,5 even the one in the fraction goes.
        QTest::newRow("1,2,3.5") << "1,2,3.5" << true << 123.5;
        QTest::newRow("plain") << "0.25" << true << 0.25;
        QTest::newRow("grouped without fraction") << "12,345" << true << 12345.0;
        QTest::newRow("separator in the fraction") << "1.2,5" << true << 1.25;
        // A digit is needed before the decimal separator here, while TryStrToFloat accepts "-.5".
        QTest::newRow("no integer part") << "(.5)" << false << 0.0;
        QTest::newRow("letters") << "1,2x4.5" << false << 0.0;
        QTest::newRow("unbalanced parenthesis") << "(1,234.5" << false << 0.0;
    }

    void ReadsGroupedFloats()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double actual = 0;
        QCOMPARE(TryStrToFloatGrouped(text, actual, Notation(u'.', u',')), ok);
        QCOMPARE(actual, value);
    }

    void ReadsGroupedFloatsInAGermanNotation()
    {
        double value = 0;
        QVERIFY(TryStrToFloatGrouped(QStringLiteral("1.234,5"), value, Notation(u',', u'.')));
        QCOMPARE(value, 1234.5);
        // The point groups thousands in this notation, so the result is -12345 and not -12.345.
        QVERIFY(TryStrToFloatGrouped(QStringLiteral("(12.345)"), value, Notation(u',', u'.')));
        QCOMPARE(value, -12345.0);
    }

    void IgnoresTheProcessLocale()
    {
        const QLocale saved;
        // In German the point separates thousands, so "1.5" read by the default locale would not
        // come out as 1.5. The settings passed in have to decide alone.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        double value = 0;
        const bool ok = TryStrToFloat(QStringLiteral("1.5"), value, TFormatSettings::Invariant());
        QLocale::setDefault(saved);
        QVERIFY(ok);
        QCOMPARE(value, 1.5);
    }

    void TakesSeparatorsFromALocaleOnlyWhenAsked()
    {
        const TFormatSettings german = TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(german.DecimalSeparator, QChar(u','));
        QCOMPARE(german.ThousandSeparator, QChar(u'.'));
        QCOMPARE(TFormatSettings::Invariant().DecimalSeparator, QChar(u'.'));

        const TFormatSettings saved = UserFormatSettings();
        // This expects the invariant format still to be in force, so it also relies on every
        // earlier slot having put the format back.
        QCOMPARE(saved, TFormatSettings::Invariant());
        SetUserFormatSettings(german);
        const TFormatSettings stored = UserFormatSettings();
        // The format is put back before the comparison, since a failing check would skip
        // everything after it.
        SetUserFormatSettings(saved);
        QCOMPARE(stored, german);
    }

    void KeepsEverySeparatorOfTheUserFormat_data()
    {
        QTest::addColumn<QString>("separators"); // decimal, thousands, date, time
        QTest::newRow("invariant") << ".,/:";
        QTest::newRow("german") << ",../:";
        // U+00A0 and U+202F are separators in real locales, and the second doesn't fit into eight
        // bits.
        QTest::newRow("no-break spaces") << QString::fromUtf16(u",\u00A0.\u202F");
        // All four characters lie above U+00FF, so each of them needs its full 16 bits in whatever
        // holds the format.
        QTest::newRow("beyond Latin-1") << QString::fromUtf16(u"\u066B\u066C\u2215\uFF1A");
    }
    void KeepsEverySeparatorOfTheUserFormat()
    {
        QFETCH(QString, separators);
        TFormatSettings settings;
        settings.DecimalSeparator = separators.at(0);
        settings.ThousandSeparator = separators.at(1);
        settings.DateSeparator = separators.at(2);
        settings.TimeSeparator = separators.at(3);
        const TFormatSettings saved = UserFormatSettings();
        SetUserFormatSettings(settings);
        const TFormatSettings stored = UserFormatSettings();
        SetUserFormatSettings(saved);
        QCOMPARE(stored, settings);
        // Putting the old format back must work as completely as setting the new one.
        QCOMPARE(UserFormatSettings(), saved);
    }

    // One thread switches between two formats whose decimal and thousands separators differ, while
    // another keeps reading. Each read must equal one of the two; a mixture, such as a comma for
    // both separators, counts as torn.
    void ReadersOnOtherThreadsSeeAWholeUserFormat()
    {
        const TFormatSettings first = TFormatSettings::Invariant();
        const TFormatSettings second = TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
        const TFormatSettings saved = UserFormatSettings();
        // Set before the reader starts, so that it can't meet the saved format and count it as
        // torn.
        SetUserFormatSettings(first);
        std::atomic<bool> done = false;
        std::atomic<int> torn = 0;
        std::thread reader([&] {
            while (!done.load()) {
                const TFormatSettings read = UserFormatSettings();
                if (!(read == first) && !(read == second))
                    ++torn;
            }
        });
        for (int i = 0; i < 200000; ++i)
            SetUserFormatSettings(i % 2 ? first : second);
        done = true;
        // The reader has to end before the saved format returns, for the same reason. Joining also
        // makes the final count complete, and a thread destroyed without being joined would end
        // the program.
        reader.join();
        SetUserFormatSettings(saved);
        QCOMPARE(torn.load(), 0);
    }

    void WritesTheGeneralFormWithAPoint_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 4.28 << "4.28";
        QTest::newRow("integral") << 3.0 << "3";
        QTest::newRow("negative") << -0.5 << "-0.5";
        // Qt's own 'g' format writes 5e-06, so the exponent has to be rewritten without its
        // padding.
        QTest::newRow("small: exponent without leading zeros") << 5e-6 << "5E-6";
        QTest::newRow("large: exponent without plus") << 1e19 << "1E19";
        // The sum is really 0.30000000000000004. Fifteen significant digits round that away, and
        // the trailing zeros are dropped.
        QTest::newRow("15 significant digits") << 0.1 + 0.2 << "0.3";
    }
    void WritesTheGeneralFormWithAPoint()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        const QLocale saved;
        const TFormatSettings savedFormat = UserFormatSettings();
        // Both the default locale and the user format get a decimal comma, to show that neither
        // reaches the written text.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SetUserFormatSettings(TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany)));
        const QString written = GeneralFloatText(value);
        QLocale::setDefault(saved);
        SetUserFormatSettings(savedFormat);
        QCOMPARE(written, text);
    }

    // The edges of the shortcut through the shortest text: where the layout changes (exponents
    // -5/-4 and 14/15), 15 and 16 digits, the ends of the normal range and what lies beyond it.
    void WritesTheGeneralFormAsQtRoundsIt_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("one") << 1.0;
        QTest::newRow("a tenth") << 0.1;
        QTest::newRow("a third (17 digits)") << 1.0 / 3;
        QTest::newRow("0.1 + 0.2 (17 digits)") << 0.1 + 0.2;
        QTest::newRow("1E-4") << 1e-4;
        QTest::newRow("1.5E-4") << 1.5e-4;
        QTest::newRow("1E-5") << 1e-5;
        QTest::newRow("-1.25E-5") << -1.25e-5;
        // Fifteen digits just below 1E-4: the text must keep the exponent -5 and not round up
        // across the change of layout.
        QTest::newRow("9.99999999999999E-5") << 9.99999999999999e-5;
        QTest::newRow("15 nines") << 999999999999999.0;
        // Rounding to 15 digits carries through all the nines to 1E15, so the exponent moves from
        // 14 to 15 only through the rounding.
        QTest::newRow("15 nines and a half (16 digits)") << 999999999999999.5;
        QTest::newRow("1E14") << 1e14;
        QTest::newRow("1E15") << 1e15;
        QTest::newRow("1.5E15") << 1.5e15;
        QTest::newRow("123456789012345") << 123456789012345.0;
        QTest::newRow("12345678901234.5") << 12345678901234.5;
        QTest::newRow("1234567890123456 (16 digits)") << 1234567890123456.0;
        // 9007199254740992 has 16 digits, so it loses its last one although the double is an exact
        // integer.
        QTest::newRow("2^53") << 9007199254740992.0;
        QTest::newRow("1E19") << 1e19;
        QTest::newRow("-4.28") << -4.28;
        QTest::newRow("5000000.5") << 5000000.5;
        // For floating-point types min() is the smallest positive normal value, not the most
        // negative one. One step from it towards zero gives the largest subnormal below.
        QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
        QTest::newRow("1E-307") << 1e-307;
        QTest::newRow("largest subnormal") << std::nextafter(std::numeric_limits<double>::min(), 0.0);
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
        QTest::newRow("largest") << std::numeric_limits<double>::max();
        QTest::newRow("-largest") << -std::numeric_limits<double>::max();
        QTest::newRow("1E308") << 1e308;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    }
    void WritesTheGeneralFormAsQtRoundsIt()
    {
        QFETCH(double, value);
        // Texts are compared, not numbers, so NaN can match its reference and a lost minus sign on
        // zero would show.
        QCOMPARE(GeneralFloatText(value), GeneralFloatTextThroughQt(value));
    }

    // Many values, against the same reference: random bit patterns (mostly 16 or 17 digits) and
    // short decimals at every scale (the shortcut's values: what tables hold).
    void WritesManyValuesAsQtRoundsThem_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("random bit patterns") << "bits";
        QTest::newRow("short decimals at every scale") << "decimals";
        QTest::newRow("halves, cents and thousandths") << "fractions";
    }
    void WritesManyValuesAsQtRoundsThem()
    {
        QFETCH(QString, kind);
        // The fixed seed gives the same values on each run, so a reported mismatch can be
        // reproduced.
        QRandomGenerator random(20240101);
        int mismatches = 0;
        QString first;
        for (int i = 0; i < 300000; ++i) {
            double value = 0;
            if (kind == QLatin1String("bits")) {
                value = FromBits(random.generate64());
                // Random bits with all exponent bits set are infinities or NaN. They are skipped
                // here because the rows of single values already cover them.
                if (!std::isfinite(value))
                    continue;
            } else if (kind == QLatin1String("decimals")) {
                // Up to 15 digits, scaled by a power of ten between 1E-40 and 1E40.
                const int digits = 1 + static_cast<int>(random.bounded(15));
                // The limit goes up to 10^15, beyond 32 bits, so the cast to quint64 picks the
                // 64-bit version of bounded().
                const double mantissa =
                    static_cast<double>(random.bounded(static_cast<quint64>(std::pow(10.0, digits))));
                // Subtracting the digits turns the mantissa into a fraction below 1 before it is
                // scaled. With 3 digits, a mantissa of 428 and a draw of 41, the power is 41 - 40
                // - 3 = -2 and the value 4.28.
                value = mantissa * std::pow(10.0, static_cast<int>(random.bounded(81)) - 40 - digits);
            } else {
                // The powers of two give exact fractions, 100 and 1000 the usual decimals, and 3
                // mostly endless ones that need all their digits. The numerators stay below 2^50,
                // about 1.1E15.
                const double divisors[] = {2, 4, 100, 1000, 3};
                value =
                    static_cast<double>(random.bounded(static_cast<quint64>(1) << 50)) / divisors[random.bounded(5)];
            }
            if (random.bounded(2) == 0)
                value = -value;
            const QString written = GeneralFloatText(value);
            const QString expected = GeneralFloatTextThroughQt(value);
            // The counter is raised only when the texts differ, and only the first difference is
            // written down, with 17 digits so that the exact double can be recovered from the
            // message.
            if (written != expected && mismatches++ == 0)
                first = QStringLiteral("%1: %2 instead of %3").arg(value, 0, 'g', 17).arg(written, expected);
        }
        // A single check after the loop lets a failure report how many of the values differ, not
        // just that one did.
        QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("%1 mismatches, first %2").arg(mismatches).arg(first)));
    }
};

QTEST_GUILESS_MAIN(NumberParsingTest)
#include "NumberParsingTest.moc"
