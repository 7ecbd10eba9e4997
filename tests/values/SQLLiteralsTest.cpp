// Values as SQL literal text: hexadecimal blob literals, quoted texts and floats.
#include "values/SQLLiterals.h"

#include "foundation/ECustomException.h"

#include <QLocale>
#include <QTest>

#include <charconv>
#include <cmath>
#include <limits>

using namespace Tallowin;

// Checks the conversions between values and their SQL literal text in both directions: hex digits
// and bytes, blob literals, quoted texts, GUIDs and doubles. Qt Test runs a slot once for each row
// that its _data slot added, and QFETCH picks the cells by column name and type, so both slots
// must agree on them. Slots without a _data partner call the converters directly. The default
// QLocale is process-wide state, which one slot changes and puts back.
class SQLLiteralsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ReadsHexDigits_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << QChar(u'0') << 0;
        QTest::newRow("9") << QChar(u'9') << 9;
        QTest::newRow("A") << QChar(u'A') << 10;
        QTest::newRow("f") << QChar(u'f') << 15;
        QTest::newRow("G") << QChar(u'G') << -1;
        QTest::newRow("blank") << QChar(u' ') << -1;
        // Unicode counts the full-width 1 as a digit, and QChar::digitValue would return 1 for it;
        // this row holds the reader to ASCII digits.
        QTest::newRow("full-width 1") << QChar(u'\xFF11') << -1;
    }

    void ReadsHexDigits()
    {
        QFETCH(QChar, ch);
        QFETCH(int, value);
        QCOMPARE(TryHexDigitValue(ch), value);
        // The two readers refuse differently: TryHexDigitValue returns -1, HexDigitValue throws.
        // Rows with -1 therefore go on to the exception check.
        if (value >= 0) {
            QCOMPARE(HexDigitValue(ch), value);
            return;
        }
        try {
            HexDigitValue(ch);
            QFAIL("no exception");
        } catch (const ECustomException &e) {
            QCOMPARE(e.Message(), QStringLiteral("Conversion error hex to string"));
        }
    }

    void ConvertsHexTextAndBytes_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("written");

        QTest::newRow("empty") << "" << QByteArray() << "";
        // Input may mix upper and lower case while output is upper case, hence the separate
        // "written" column.
        QTest::newRow("mixed case") << "0aFf" << QByteArray::fromHex("0AFF") << "0AFF";
        QTest::newRow("all values of a nibble")
            << "0123456789abcdef" << QByteArray::fromHex("0123456789ABCDEF") << "0123456789ABCDEF";
        // A byte of 0x80 is negative where char is signed; it must still give exactly two digits
        // and not a sign-extended number.
        QTest::newRow("high bit") << "80" << QByteArray(1, '\x80') << "80";
    }

    void ConvertsHexTextAndBytes()
    {
        QFETCH(QString, hex);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, written);
        QCOMPARE(HexToBytes(hex), bytes);
        QCOMPARE(BytesToHex(bytes), written);
    }

    void RefusesBadHexText_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::newRow("odd length") << "ABC";
        QTest::newRow("not a digit") << "0G";
        // This text has four characters, an even length, so the refusal has to come from the
        // blank.
        QTest::newRow("blank inside") << "0 1F";
    }

    void RefusesBadHexText()
    {
        QFETCH(QString, hex);
        QVERIFY_THROWS_EXCEPTION(ECustomException, HexToBytes(hex));
    }

    void RecognisesBlobLiterals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isBlob");
        QTest::newRow("x''") << "x''" << true;
        QTest::newRow("X'0A'") << "X'0A'" << true;
        // One quote cannot both open and close the literal, so the shortest blob literal has three
        // characters, as in x''.
        QTest::newRow("two characters") << "x'" << false;
        QTest::newRow("no closing quote") << "x'0A" << false;
        QTest::newRow("quoted text") << "'0A'" << false;
        QTest::newRow("other letter") << "y'0A'" << false;
    }

    void RecognisesBlobLiterals()
    {
        QFETCH(QString, text);
        QFETCH(bool, isBlob);
        QCOMPARE(IsBlobLiteral(text), isBlob);
    }

    void ReadsLiteralsIntoBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("blob literal") << "X'0aFF'" << QByteArray::fromHex("0AFF");
        QTest::newRow("empty blob literal") << "x''" << QByteArray();
        QTest::newRow("quoted text") << "'abc'" << QByteArray("abc");
        // The outer quotes are removed but nothing inside is unescaped, so the pair in the middle
        // comes back as two quote bytes.
        QTest::newRow("doubled quote stays doubled") << "'it''s'" << QByteArray("it''s");
        QTest::newRow("empty quoted text") << "''" << QByteArray();
        // A quote without a partner does not count as quoting and is kept as a byte.
        QTest::newRow("lone quote") << "'" << QByteArray("'");
        QTest::newRow("plain text") << "abc" << QByteArray("abc");
        QTest::newRow("UTF-8") << QStringLiteral("'é'") << QByteArray("\xC3\xA9");
    }

    void ReadsLiteralsIntoBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(SQLLiteralToBytes(text), bytes);
    }

    void RefusesBlobLiteralsWithBadHex()
    {
        try {
            // Three digits do not make whole bytes. The literal reader must report this with the
            // same message as a bad single digit.
            SQLLiteralToBytes(QStringLiteral("x'ABC'"));
            QFAIL("no exception");
        } catch (const ECustomException &e) {
            QCOMPARE(e.Message(), QStringLiteral("Conversion error hex to string"));
        }
    }

    void WritesBytesAsLiterals()
    {
        // Empty input separates the two writers: BytesToSQLLiteral gives an empty quoted text,
        // BytesToBlobLiteral keeps the x prefix.
        QCOMPARE(BytesToSQLLiteral(QByteArray()), QStringLiteral("''"));
        QCOMPARE(BytesToSQLLiteral(QByteArray::fromHex("01AB")), QStringLiteral("x'01AB'"));
        QCOMPARE(BytesToBlobLiteral(QByteArray()), QStringLiteral("x''"));
        QCOMPARE(BytesToBlobLiteral(QByteArray::fromHex("00ff")), QStringLiteral("x'00FF'"));
        QCOMPARE(SQLLiteralToBytes(BytesToBlobLiteral(QByteArray::fromHex("00ff10"))), QByteArray::fromHex("00ff10"));
        // The first three fields are written low byte first: 0x00112233 becomes 33221100, 0x4455
        // becomes 5544 and 0x6677 becomes 7766. The last eight bytes keep their order.
        const QUuid guid(0x00112233, 0x4455, 0x6677, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF);
        QCOMPARE(GUIDToSQLLiteral(guid), QStringLiteral("x'33221100554477668899AABBCCDDEEFF'"));
    }

    void WritesFloats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("literal");

        QTest::newRow("one") << 1.0 << "1.0";
        QTest::newRow("three") << 3.0 << "3.0";
        // Literals carry up to 17 significant digits with trailing zeros dropped. That exposes the
        // tail of 0.1, while 123.456 has only zeros there and stays short.
        QTest::newRow("one tenth") << 0.1 << "0.10000000000000001";
        QTest::newRow("one third") << 1.0 / 3 << "0.33333333333333331";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        // The sign of a negative zero is dropped, so both zeros share one literal.
        QTest::newRow("negative zero") << -0.0 << "0.0";
        QTest::newRow("large whole number") << 123456789.0 << "123456789.0";
        QTest::newRow("17 digits before the point") << 1e16 << "10000000000000000.0";
        // The switch to exponent form: 1e16 is still written out with its 17 digits, 1e17 would
        // need 18. On the small side 0.0001 is plain and 0.00001 is not.
        QTest::newRow("18 digits before the point") << 1e17 << "1E17";
        QTest::newRow("1e20") << 1e20 << "1E20";
        QTest::newRow("decimal") << 123.456 << "123.456";
        QTest::newRow("0.0001") << 0.0001 << "0.0001";
        QTest::newRow("0.00001") << 0.00001 << "1.0000000000000001E-5";
        QTest::newRow("1.5e-7") << 1.5e-7 << "1.4999999999999999E-7";
        QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157E308";
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << "4.9406564584124654E-324";
        QTest::newRow("NaN") << std::nan("") << "null";
        // The literal lies beyond the range of a double, so a reader that overflows to infinity
        // gets the value back.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "9.0e+999";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-9.0e+999";
    }

    void WritesFloats()
    {
        QFETCH(double, value);
        QFETCH(QString, literal);
        QCOMPARE(FloatToSQLLiteral(value), literal);
    }

    void WritesFloatsThatReadBackExactly_data()
    {
        QTest::addColumn<double>("value");
        // The list includes the edges of the range: the smallest subnormal, the smallest normal
        // number and the largest double. 9007199254740993 is 2^53 + 1, which a double holds as
        // 9007199254740992.
        const double values[] = {0.1,
                                 0.2,
                                 0.3,
                                 1.0 / 3,
                                 2.0 / 3 * 1e20,
                                 -123.456e-200,
                                 9007199254740993.0,
                                 6.02214076e23,
                                 1e-5,
                                 5e-324,
                                 2.2250738585072014e-308,
                                 1.7976931348623157e308};
        for (const double value : values)
            QTest::addRow("%.17g", value) << value;
    }

    void WritesFloatsThatReadBackExactly()
    {
        QFETCH(double, value);
        const QByteArray text = FloatToSQLLiteral(value).toLatin1();
        double read = 0;
        // std::from_chars takes a point as decimal separator in any locale. The end check below
        // makes sure that it used the whole text; with a comma it would stop early.
        const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), read);
        QVERIFY(error == std::errc());
        QCOMPARE(end, text.constData() + text.size());
        QCOMPARE(read, value);
    }

    void WritesFloatsWhateverTheDefaultLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString literal = FloatToSQLLiteral(1234.5);
        // The default goes back before the comparison, because a failing QCOMPARE leaves the slot
        // at once and later slots would then run with the German locale.
        QLocale::setDefault(saved);
        QCOMPARE(literal, QStringLiteral("1234.5"));
    }
};

QTEST_GUILESS_MAIN(SQLLiteralsTest)
#include "SQLLiteralsTest.moc"
