// The comparison functions of the record stores.
#include "values/ValueComparisons.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pins down what the comparison functions return at their edges: extreme integers, NaN, empty
// arrays and bytes above 7F. Numbers and byte arrays are checked against literal results, and a
// sort shows the byte order as a whole. Texts have no literal results: CompareTextBytes must agree
// with CompareBytes run on the bytes built here, the low byte of each UTF-16 unit before its high
// byte. That check is therefore only as good as the byte array rows, which should be looked at
// first when both fail.
QByteArray Utf16LE(const QString &text)
{
    QByteArray bytes;
    for (const QChar ch : text) {
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
        bytes.append(static_cast<char>(ch.unicode() >> 8));
    }
    return bytes;
}

} // namespace

using namespace Tallowin;

class ValueComparisonsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The functions are called while the table is built, so the rows hold plain int results. This
    // lets functions with different argument types share one table and one test method.
    void ComparesNumbers_data()
    {
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");

        const qint64 lowest = std::numeric_limits<qint64>::min();
        const qint64 highest = std::numeric_limits<qint64>::max();
        const double nan = std::nan("");
        // Read as signed, 0xFFFFFFFF would be -1 and sort before 1.
        QTest::newRow("cardinals unsigned") << CompareCardinals(0xFFFFFFFFu, 1) << 1;
        QTest::newRow("cardinals equal") << CompareCardinals(7, 7) << 0;
        QTest::newRow("booleans false first") << CompareBooleans(false, true) << -1;
        QTest::newRow("booleans true after") << CompareBooleans(true, false) << 1;
        QTest::newRow("booleans equal") << CompareBooleans(true, true) << 0;
        QTest::newRow("integers signed") << CompareIntegers(-1, 1) << -1;
        // Returning the difference would fail here: 2147483647 - (-2147483648) is 4294967295,
        // which doesn't fit into 32 bits and wraps to -1.
        QTest::newRow("integers extremes")
            << CompareIntegers(std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()) << 1;
        QTest::newRow("int64 extremes") << CompareInt64(lowest, highest) << -1;
        QTest::newRow("int64 equal") << CompareInt64(highest, highest) << 0;
        QTest::newRow("doubles less") << CompareDoubles(-0.5, 0.5) << -1;
        QTest::newRow("doubles zero signs equal") << CompareDoubles(-0.0, 0.0) << 0;
        // NaN is neither less than nor equal to a number, and the result is 1 on whichever side it
        // stands. Swapping the arguments therefore doesn't flip the sign, so the result gives no
        // usable order for NaN.
        QTest::newRow("doubles NaN first") << CompareDoubles(nan, 1.0) << 1;
        QTest::newRow("doubles NaN second") << CompareDoubles(1.0, nan) << 1;
        QTest::newRow("date-times") << CompareDateTimes(-1.25, 0.0) << -1;
        // 9007199254740993 is 2^53 + 1, which a double can't hold; it rounds to 2^53, the other
        // argument, and the two compare as equal.
        QTest::newRow("int64 as float loses digits") << CompareInt64AsFloat(9007199254740993, 9007199254740992) << 0;
        QTest::newRow("int64 as float less") << CompareInt64AsFloat(-3, 2) << -1;
    }

    void ComparesNumbers()
    {
        QFETCH(int, actual);
        QFETCH(int, expected);
        QCOMPARE(actual, expected);
    }

    void OrdersByteArrays()
    {
        std::vector<QByteArray> arrays = {QByteArray(), QByteArray::fromHex("02"), QByteArray::fromHex("0100"),
                                          QByteArray::fromHex("01")};
        // std::sort needs a strict order, so equal arrays must give false; "<= 0" would break its
        // precondition.
        std::sort(arrays.begin(), arrays.end(),
                  [](const QByteArray &a, const QByteArray &b) { return CompareBytes(a, b) < 0; });
        // A prefix comes before the longer array, but the empty array comes last, although it is a
        // prefix of them all.
        const std::vector<QByteArray> expected = {QByteArray::fromHex("01"), QByteArray::fromHex("0100"),
                                                  QByteArray::fromHex("02"), QByteArray()};
        QCOMPARE(arrays, expected);
    }

    void ComparesByteArrays_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("expected");

        QTest::newRow("both empty") << QByteArray() << QByteArray() << 0;
        // Even a single zero byte sorts before the empty array, so a plain comparison of content
        // and then length would get this wrong.
        QTest::newRow("empty first") << QByteArray() << QByteArray::fromHex("00") << 1;
        QTest::newRow("empty second") << QByteArray::fromHex("00") << QByteArray() << -1;
        // As signed chars, 80 would be -128 and come before 7F.
        QTest::newRow("unsigned bytes") << QByteArray::fromHex("80") << QByteArray::fromHex("7F") << 1;
        QTest::newRow("first difference decides") << QByteArray::fromHex("0109") << QByteArray::fromHex("0201") << -1;
        QTest::newRow("shorter first") << QByteArray::fromHex("01") << QByteArray::fromHex("0100") << -1;
        QTest::newRow("equal") << QByteArray::fromHex("ABCD") << QByteArray::fromHex("ABCD") << 0;
    }

    void ComparesByteArrays()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, expected);
        QCOMPARE(CompareBytes(a, b), expected);
    }

    // There is no expected column, because the test method works out the expected result from the
    // same two texts.
    void ComparesTextsByTheirByteForms_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("empty first") << QString() << QStringLiteral("a");
        QTest::newRow("empty second") << QStringLiteral("a") << QString();
        QTest::newRow("shorter first") << QStringLiteral("ab") << QStringLiteral("abc");
        QTest::newRow("first difference decides") << QStringLiteral("abd") << QStringLiteral("abc");
        // The bytes are 00 01 against FF 00, so U+0100 comes first although its code is the larger
        // one. Comparing whole UTF-16 units would give the opposite order.
        QTest::newRow("low byte before high byte") << QString(QChar(0x0100)) << QString(QChar(0x00FF));
        // The bytes are 41 02 against 41 01: the low bytes tie and the high bytes decide.
        QTest::newRow("high byte on equal low bytes") << QString(QChar(0x0241)) << QString(QChar(0x0141));
        QTest::newRow("equal") << QStringLiteral("same") << QStringLiteral("same");
    }

    void ComparesTextsByTheirByteForms()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // The order the stored UTF-16LE bytes give, built or not.
        QCOMPARE(CompareTextBytes(a, b), CompareBytes(Utf16LE(a), Utf16LE(b)));
    }

    void ComparesMemoryByTheFirstDifference()
    {
        const unsigned char a[] = {1, 2, 200, 4};
        const unsigned char b[] = {1, 2, 100, 9};
        // Only the sign is checked here, not an exact value. The third byte decides, 200 against
        // 100, read as unsigned; the last byte points the other way, so the comparison must stop
        // at the first difference.
        QVERIFY(CompareMemory(a, b, 4) > 0);
        QVERIFY(CompareMemory(b, a, 4) < 0);
        QCOMPARE(CompareMemory(a, b, 2), 0);
        // A length of zero compares as equal, whatever the buffers hold.
        QCOMPARE(CompareMemory(a, b, 0), 0);
    }
};

QTEST_GUILESS_MAIN(ValueComparisonsTest)
#include "ValueComparisonsTest.moc"
