// The byte forms of field values in the record store.
#include "values/ByteForms.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Tallowin;

// Three reading rules are kept apart here: integers accept arrays shorter than their type,
// fixed-size forms (doubles, day counts, currency, GUIDs) accept only their exact size, and texts
// accept every length. Input that doesn't fit gives zero or a null GUID, not an exception.
class ByteFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void WritesLittleEndianBytes()
    {
        QCOMPARE(ByteToBytes(0xAB), QByteArray::fromHex("AB"));
        QCOMPARE(Int32ToBytes(0x01020304), QByteArray::fromHex("04030201"));
        // Negative numbers are stored in two's complement, so -2 has the same bytes as the
        // unsigned 0xFFFFFFFE below. Only the reading function decides which of the two they mean.
        QCOMPARE(Int32ToBytes(-2), QByteArray::fromHex("FEFFFFFF"));
        QCOMPARE(CardinalToBytes(0xFFFFFFFEu), QByteArray::fromHex("FEFFFFFF"));
        QCOMPARE(Int64ToBytes(0x0102030405060708), QByteArray::fromHex("0807060504030201"));
        // The currency value is passed as a raw 64-bit integer and written without scaling.
        QCOMPARE(CurrencyToBytes(12345), Int64ToBytes(12345));
        QCOMPARE(DoubleToBytes(1.0), QByteArray::fromHex("000000000000F03F"));
        QCOMPARE(DateTimeToBytes(-1.25), DoubleToBytes(-1.25));
    }

    void ReadsIntegersOfShorterArrays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("int64");
        QTest::addColumn<qint32>("int32");
        QTest::addColumn<int>("byte");

        QTest::newRow("empty") << QByteArray() << qint64(0) << 0 << 0;
        // Short arrays are filled up with zero bytes, not with the sign: FF reads as 255, not as
        // -1.
        QTest::newRow("one byte") << QByteArray::fromHex("FF") << qint64(255) << 255 << 255;
        // The first byte is the lowest, so this is 2 * 256 + 1 = 513. The byte column is 0 because
        // a single byte is read only from an array of exactly one.
        QTest::newRow("01 02") << QByteArray::fromHex("0102") << qint64(513) << 513 << 0;
        // Four bytes fill an int32, whose top bit then makes it -2, while the int64 still gets
        // zeros above them and stays positive.
        QTest::newRow("four bytes") << QByteArray::fromHex("FEFFFFFF") << qint64(0xFFFFFFFE) << -2 << 0;
        // Too long an array gives 0 and isn't cut to its low bytes. The nine-byte row shows the
        // same for int64, although its first byte is 1.
        QTest::newRow("five bytes") << QByteArray::fromHex("0000000001") << qint64(0x100000000) << 0 << 0;
        QTest::newRow("eight bytes") << QByteArray::fromHex("FFFFFFFFFFFFFFFF") << qint64(-1) << 0 << 0;
        QTest::newRow("nine bytes") << QByteArray::fromHex("010000000000000000") << qint64(0) << 0 << 0;
    }

    void ReadsIntegersOfShorterArrays()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, int64);
        QFETCH(qint32, int32);
        QFETCH(int, byte);
        QCOMPARE(BytesToInt64(bytes), int64);
        QCOMPARE(BytesToInt32(bytes), int32);
        QCOMPARE(int(BytesToByte(bytes)), byte);
    }

    void ReadsFixedSizeFormsOnlyAtTheirSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("7 bytes") << 7;
        QTest::newRow("9 bytes") << 9;
        QTest::newRow("empty") << 0;
    }

    void ReadsFixedSizeFormsOnlyAtTheirSize()
    {
        QFETCH(int, size);
        const QByteArray bytes(size, '\x11');
        QCOMPARE(BytesToDouble(bytes), 0.0);
        QCOMPARE(BytesToDateTime(bytes), 0.0);
        QCOMPARE(BytesToCurrency(bytes), qint64(0));
        // Adding 8 moves the sizes around the 16 bytes of a GUID: 7 becomes 15 and 9 becomes 17.
        // The fill is not zero, so a partial read would show.
        QCOMPARE(BytesToGUID(QByteArray(size + 8, '\x11')), QUuid());
    }

    void RoundTripsFixedSizeForms_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("day count") << 45351.544;
        QTest::newRow("before 1899") << -1.25;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("largest") << std::numeric_limits<double>::max();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }

    void RoundTripsFixedSizeForms()
    {
        QFETCH(double, value);
        QCOMPARE(BytesToDouble(DoubleToBytes(value)), value);
        QCOMPARE(BytesToDateTime(DateTimeToBytes(value)), value);
        // Negative zero equals zero in the comparisons above, so the sign bit has to be checked by
        // itself.
        QCOMPARE(std::signbit(BytesToDateTime(DateTimeToBytes(value))), std::signbit(value));
    }

    void RoundTripsIntegerExtremes()
    {
        // This value is large enough to need all eight bytes, and the minimum values below consist
        // of the sign bit alone.
        QCOMPARE(BytesToCurrency(CurrencyToBytes(-922337203685477580)), qint64(-922337203685477580));
        QCOMPARE(BytesToInt64(Int64ToBytes(std::numeric_limits<qint64>::min())), std::numeric_limits<qint64>::min());
        QCOMPARE(BytesToInt32(Int32ToBytes(std::numeric_limits<qint32>::min())), std::numeric_limits<qint32>::min());
    }

    void KeepsGuidsInMemoryOrder()
    {
        // The first three fields are stored with their lowest byte first, so 00112233 becomes 33
        // 22 11 00. The last eight bytes keep their order.
        const QUuid guid(0x00112233, 0x4455, 0x6677, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF);
        const QByteArray bytes = QByteArray::fromHex("33221100554477668899AABBCCDDEEFF");
        QCOMPARE(GUIDToBytes(guid), bytes);
        QCOMPARE(BytesToGUID(bytes), guid);
        QCOMPARE(BytesToGUID(bytes.left(15)), QUuid());
    }

    void KeepsTextsAsUTF16_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QByteArray() << QString();
        // The length is given explicitly because the zero bytes would otherwise end the literal
        // early.
        QTest::newRow("ASCII") << QByteArray("A\0b\0", 4) << QStringLiteral("Ab");
        QTest::newRow("odd length") << QByteArray("A\0B", 3) << QStringLiteral("AB");
        QTest::newRow("beyond Latin-1") << QByteArray::fromHex("AC20") << QStringLiteral("€");
        // U+1F600 is the pair D83D DE00, and each half is stored with its low byte first.
        QTest::newRow("surrogate pair") << QByteArray::fromHex("3DD800DE") << QStringLiteral("😀");
    }

    void KeepsTextsAsUTF16()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(BytesToString(bytes), text);
        // An odd count can't come back: three bytes read as two characters, which are written as
        // four bytes.
        if (bytes.size() % 2 == 0)
            QCOMPARE(StringToBytes(text), bytes);
    }

    void ReadsOddByteCountsIntoHalfCharacters()
    {
        // 41 42 form one character, 0x4241. The lone 43 is completed with a zero high byte and
        // becomes C.
        const QString text = BytesToString(QByteArray::fromHex("414243"));
        QCOMPARE(text.size(), 2);
        QCOMPARE(text[1], QChar(u'C'));
    }

    void StopsWideTextsAtTheirTerminator()
    {
        QCOMPARE(WideStringToBytes(QStringLiteral("ab")), StringToBytes(QStringLiteral("ab")));
        // Of these five characters only the two before the null are written, giving 61 00 62 00.
        const QString terminated = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd");
        QCOMPARE(WideStringToBytes(terminated), StringToBytes(QStringLiteral("ab")));
    }

    void KeepsEightBitTextsAsTheyAre()
    {
        // E9 and 80 are not valid UTF-8 in these places, so any decoding on the way would change
        // the bytes.
        const QByteArray text("\xE9t\xE9\x80", 4);
        QCOMPARE(AnsiStringToBytes(text), text);
        QCOMPARE(BytesToAnsiString(text), text);
    }
};

QTEST_GUILESS_MAIN(ByteFormsTest)
#include "ByteFormsTest.moc"
