// The hex editor's list of spans against a plain array doing the same edits: random edits of every
// kind, the original left untouched and shared while nothing changed, and the comparison with the
// original that skips the spans still standing where they stood.
#include "platform/hexedit/TSplicedBytes.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Tallowin;

namespace {

// The bytes come from the caller's generator, so the seed and the order of draws fix the whole
// run; a count of 0 gives an empty array.
QByteArray Bytes(QRandomGenerator &random, int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

} // namespace

class TSplicedBytesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void RandomEditsMatchAPlainArray_data()
    {
        QTest::addColumn<int>("originalSize");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("empty original") << 0 << 1u;
        QTest::newRow("one byte") << 1 << 2u;
        QTest::newRow("a few kilobytes") << 4096 << 3u;
        QTest::newRow("a few kilobytes, other edits") << 4096 << 4u;
    }
    void RandomEditsMatchAPlainArray()
    {
        QFETCH(int, originalSize);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const QByteArray original = Bytes(random, originalSize);
        const QByteArray kept = original;
        QByteArray expected = original;
        TSplicedBytes table(original);
        for (int step = 0; step < 3000; ++step) {
            const qint64 size = expected.size();
            // bounded() excludes its limit, so size + 1 lets the index reach the end, where an
            // insertion appends; on an empty array it can only give 0.
            const qint64 index = random.bounded(int(size + 1));
            switch (random.bounded(5)) {
            case 0: {
                const QByteArray bytes = Bytes(random, 1 + random.bounded(8));
                table.Insert(index, bytes);
                expected.insert(index, bytes);
                break;
            }
            case 1: {
                // The range stays inside the array: with 10 bytes and index 7 the length is 0 to
                // 3, so removals of no length come up too.
                const qint64 length = random.bounded(int(size - index + 1));
                table.Remove(index, length);
                expected.remove(index, length);
                break;
            }
            case 2: {
                const qint64 length = random.bounded(int(size - index + 1));
                // With 0 to 5 new bytes against a length that may be 0, this step can be a plain
                // removal, a plain insertion, an overwrite or nothing at all.
                const QByteArray bytes = Bytes(random, random.bounded(6));
                table.Replace(index, length, bytes);
                expected.replace(index, length, bytes);
                break;
            }
            case 3:
                // An index at the end has no byte to set, so such a step changes neither side.
                if (index < size) {
                    const char value = char(random.bounded(256));
                    table.SetAt(index, value);
                    expected[index] = value;
                }
                break;
            default:
                // Typing on at the caret: the same place again and again.
                table.Insert(index, QByteArray(1, 'x'));
                // The second byte goes in right behind the first, so the pair equals a single
                // insertion of "xy" in the plain array.
                table.Insert(index + 1, QByteArray(1, 'y'));
                expected.insert(index, "xy");
                break;
            }
            QCOMPARE(table.Size(), qint64(expected.size()));
            // Comparing whole arrays costs time in proportion to their size, so those of 64 bytes
            // and more are compared at every 50th step only.
            if (step % 50 == 0 || expected.size() < 64) {
                QCOMPARE(table.ToByteArray(), expected);
                QVERIFY(table.Equals(expected));
                // Equals must be right when it says no as well, so the plain array's own
                // comparison supplies the expected answer.
                QCOMPARE(table.Equals(original), expected == original);
            }
            if (!expected.isEmpty()) {
                const qint64 at = random.bounded(int(expected.size()));
                QCOMPARE(table.At(at), expected.at(at));
                // Mid must stop at the end as QByteArray::mid does: at index 95 of 100 bytes,
                // asking for 20 gives 5.
                QCOMPARE(table.Mid(at, 20), expected.mid(at, 20));
            }
        }
        QByteArray joined;
        for (const QByteArrayView run : table.Runs())
            joined.append(run);
        QCOMPARE(joined, expected);
        QCOMPARE(original, kept);
    }

    void TheOriginalIsSharedUntilTheFirstEdit()
    {
        const QByteArray original(1000, 'a');
        TSplicedBytes table(original);
        // Equal pointers, not merely equal bytes, show that nothing was copied.
        QCOMPARE(table.ToByteArray().constData(), original.constData());
        QVERIFY(table.SharesData(original));
        // The same content in a buffer of its own does not count as shared.
        QVERIFY(!table.SharesData(QByteArray(1000, 'a')));
        table.SetAt(500, 'b');
        QVERIFY(!table.SharesData(original));
        QVERIFY(table.ToByteArray().constData() != original.constData());
        QCOMPARE(original.at(500), 'a');
        // The spans are the first 500 bytes, the one added byte and the 499 bytes behind it.
        QCOMPARE(table.SpanCount(), 3);
        // Setting the byte again rewrites the added byte in place.
        table.SetAt(500, 'a');
        QCOMPARE(table.SpanCount(), 3);
        QVERIFY(table.Equals(original));
        QVERIFY(table.Equals(QByteArray(1000, 'a')));
        QVERIFY(!table.Equals(QByteArray(999, 'a')));
    }

    void DeletingWhatWasTypedRestoresTheOriginal_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::newRow("at the start") << qint64(0);
        QTest::newRow("inside") << qint64(17);
        QTest::newRow("at the end") << qint64(64);
    }
    void DeletingWhatWasTypedRestoresTheOriginal()
    {
        QFETCH(qint64, index);
        const QByteArray original(64, 'o');
        TSplicedBytes table(original);
        table.Insert(index, "ab");
        table.Insert(index + 2, "c");
        QCOMPARE(table.Size(), qint64(67));
        // For index 17 the spans are 17 original bytes, the typed "abc" and the remaining 47. A
        // fourth span would mean that the second insertion did not join the first.
        QVERIFY(table.SpanCount() <= 3);
        table.Remove(index, 3);
        QVERIFY(table.SharesData(original));
        QCOMPARE(table.ToByteArray().constData(), original.constData());
    }

    void RemovingEverythingLeavesAnEmptyValue()
    {
        TSplicedBytes table(QByteArray("abc"));
        table.Insert(1, "x");
        // The value is "axbc" here, 4 bytes, so a length of 10 must be cut to what is there.
        table.Remove(0, 10);
        QVERIFY(table.IsEmpty());
        QCOMPARE(table.ToByteArray(), QByteArray());
        QVERIFY(table.Equals(QByteArray()));
        table.Insert(0, "z");
        QCOMPARE(table.ToByteArray(), QByteArray("z"));
    }
};

QTEST_MAIN(TSplicedBytesTest)
#include "TSplicedBytesTest.moc"
