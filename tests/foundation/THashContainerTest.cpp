/*
 * Checks a keyed container that files items under four hash bucket numbers, and a small stack,
 * each in an owning and a borrowing form. The tests look items up, walk them and remove them, and
 * tell them apart by an integer tag, since several items may share a key. A static count of live
 * probe items shows what was freed, and it has to be back at zero after each test. Keys are chosen
 * so that their bucket numbers can be worked out by hand.
 */
#include "foundation/THashContainer.h"

#include "foundation/TLIFO.h"

#include <QtTest>

#include <memory>

using namespace Tallowin;

namespace {

// A keyed item that counts how many of its kind are alive, to show what a container frees.
class TProbeItem : public TIndexableObject
{
public:
    // The constructor and destructor keep Alive in step, so the difference between two readings is
    // the number of items freed or created in between.
    explicit TProbeItem(const QString &key, int tag = 0) : FKey(key), FTag(tag) { ++Alive; }
    ~TProbeItem() override { --Alive; }

    const QString &KeyValue() const override { return FKey; }
    int Tag() const { return FTag; }

    static inline int Alive = 0;

private:
    QString FKey;
    int FTag = 0;
};

// A null item gives -1, so a failed lookup shows up as a wrong tag and not as a crash. The cast is
// unchecked and relies on the containers here holding nothing but TProbeItem.
int TagOf(const TIndexableObject *item)
{
    return item == nullptr ? -1 : static_cast<const TProbeItem *>(item)->Tag();
}

// Returns the tags in the order ForEach visits the items. The default stop tag of -1 matches no
// tag used in these tests, so the walk then runs to its end.
QList<int> TagsInWalkOrder(const THashContainer &container, int stopAfterTag = -1)
{
    QList<int> tags;
    bool continueWalk = true;
    container.ForEach(
        [&tags, stopAfterTag](TIndexableObject *item, bool &goOn) {
            // The tag is recorded before the stop check, so the item that ends the walk is part of
            // the result.
            tags.append(TagOf(item));
            if (TagOf(item) == stopAfterTag) {
                goOn = false;
            }
        },
        continueWalk);
    return tags;
}

} // namespace

class THashContainerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test method and each data row, when their local containers are
    // gone. Alive is not reset anywhere, so a leaked item would also spoil the checks that follow.
    void cleanup() { QCOMPARE(TProbeItem::Alive, 0); }

    void HashesKeysPerLevel_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("buckets");
        QTest::newRow("empty") << "" << QList<int>({0, 0, 0, 0});
        // The first unit meets a value of zero, which no rotation changes, so a one-unit key has
        // the same number at all four levels.
        QTest::newRow("A") << "A" << QList<int>({65, 65, 65, 65});
        // The expected numbers follow from rotating a 16-bit value left by 2, 4, 6 or 8 bits per
        // level, XORing in the next code unit and keeping the low byte. At level 0, 65 rotated by
        // 2 is 0x104, XOR 0x42 gives 0x146, and the low byte is 70. At level 3 it is 0x4100, then
        // 0x4142, so 66.
        QTest::newRow("AB") << "AB" << QList<int>({70, 82, 2, 66});
        // One UTF-16 code unit above 255 feeds its high byte into later rotations.
        QTest::newRow("code unit above 255") << QString(QChar(0x1234)) << QList<int>({0x34, 0x34, 0x34, 0x34});
        // A surrogate pair is two code units, hashed one after the other.
        QTest::newRow("surrogate pair") << QString::fromUcs4(U"\U0001F600")
                                        << QList<int>({(((0xD83D << 2) | (0xD83D >> 14)) ^ 0xDE00) & 0xFF,
                                                       (((0xD83D << 4) | (0xD83D >> 12)) ^ 0xDE00) & 0xFF,
                                                       (((0xD83D << 6) | (0xD83D >> 10)) ^ 0xDE00) & 0xFF,
                                                       (((0xD83D << 8) | (0xD83D >> 8)) ^ 0xDE00) & 0xFF});
    }
    void HashesKeysPerLevel()
    {
        QFETCH(QString, key);
        QFETCH(QList<int>, buckets);
        // The fixed-size Levels are copied into a QList so that QCOMPARE can match them with the
        // row, level 0 first.
        const THashKeyBuckets actual = THashKeyBuckets::Of(key);
        QCOMPARE(QList<int>(actual.Levels.begin(), actual.Levels.end()), buckets);
    }

    void FindsDuplicateKeysInInsertionOrder()
    {
        THashContainer container(true);
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("k"), 1));
        // The item between the two duplicates makes sure that GetNext follows the key and not
        // merely the order of adding.
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("other"), 2));
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("k"), 3));
        QCOMPARE(container.Count(), 3);
        TIndexableObject *first = container.GetFirst(QStringLiteral("k"));
        QCOMPARE(TagOf(first), 1);
        QCOMPARE(container.GetItem(QStringLiteral("k")), first);
        TIndexableObject *second = container.GetNext(first);
        QCOMPARE(TagOf(second), 3);
        // The chain of duplicates ends in null, and an unknown key gives null straight away, so a
        // caller can loop until null in both cases.
        QCOMPARE(container.GetNext(second), nullptr);
        QCOMPARE(container.GetFirst(QStringLiteral("missing")), nullptr);
    }

    void ComparesKeysWithCase()
    {
        THashContainer container(true);
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("Key"), 1));
        QCOMPARE(container.GetFirst(QStringLiteral("key")), nullptr);
        QCOMPARE(TagOf(container.GetFirst(QStringLiteral("Key"))), 1);
    }

    void KeepsKeysApartWhoseBucketsCollide()
    {
        // A one-unit key lands in its low byte at every level: "A" and U+0141 share a leaf.
        const QString other(QChar(0x0141));
        QCOMPARE(THashKeyBuckets::Of(other).Levels, THashKeyBuckets::Of(QStringLiteral("A")).Levels);
        THashContainer container(true);
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("A"), 1));
        container.Add(std::make_unique<TProbeItem>(other, 2));
        QCOMPARE(TagOf(container.GetFirst(QStringLiteral("A"))), 1);
        QCOMPARE(TagOf(container.GetFirst(other)), 2);
        // The other item sits in the same leaf, so GetNext has to compare the keys themselves and
        // may not return the leaf's next entry.
        QCOMPARE(container.GetNext(container.GetFirst(QStringLiteral("A"))), nullptr);
        // Removing one item from a shared leaf has to leave its neighbour findable.
        QVERIFY(container.Remove(container.GetFirst(other)));
        QCOMPARE(TagOf(container.GetFirst(QStringLiteral("A"))), 1);
    }

    void WalksInBucketOrderThenInsertionOrder()
    {
        THashContainer container(true);
        // "B" (66) lies in a later level-0 bucket than "A" (65) and "AB" (70) in a later one still.
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("AB"), 1));
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("B"), 2));
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("A"), 3));
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("B"), 4));
        // "A" in bucket 65 gives tag 3, "B" in 66 gives 2 and then 4 as they were added, and "AB"
        // in 70 gives 1.
        QCOMPARE(TagsInWalkOrder(container), QList<int>({3, 2, 4, 1}));
    }

    void WalksBucketsInOrderHoweverManyAreUsed_data()
    {
        QTest::addColumn<int>("keys");
        QTest::newRow("a few buckets") << 3;
        QTest::newRow("many buckets") << 26;
    }
    void WalksBucketsInOrderHoweverManyAreUsed()
    {
        // One-letter keys land in the bucket of their code at every level; added backwards.
        QFETCH(int, keys);
        THashContainer container(true);
        // With 3 keys this adds C, B, A with tags 2, 1, 0, so a walk in order of adding would give
        // the reverse of the expected 0, 1, 2.
        for (int i = keys - 1; i >= 0; --i) {
            container.Add(std::make_unique<TProbeItem>(QString(QChar('A' + i)), i));
        }
        QList<int> expected;
        for (int i = 0; i < keys; ++i) {
            expected.append(i);
            // Each key is also looked up, which shows that adding lower buckets later did not
            // displace the ones already there.
            QCOMPARE(TagOf(container.GetFirst(QString(QChar('A' + i)))), i);
        }
        QCOMPARE(TagsInWalkOrder(container), expected);
    }

    void AFalseContinueStopsAfterThatItem_data()
    {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<QList<int>>("visited");
        // Tags 2 and 4 share the leaf of "B". Stopping at 2 has to leave out 4 as well as the
        // later buckets, so the stop must work inside a leaf too.
        QTest::newRow("first item of a leaf") << 2 << QList<int>({3, 2});
        QTest::newRow("last item") << 1 << QList<int>({3, 2, 4, 1});
        QTest::newRow("first item") << 3 << QList<int>({3});
    }
    void AFalseContinueStopsAfterThatItem()
    {
        QFETCH(int, stopAfter);
        QFETCH(QList<int>, visited);
        THashContainer container(true);
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("AB"), 1));
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("B"), 2));
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("A"), 3));
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("B"), 4));
        QCOMPARE(TagsInWalkOrder(container, stopAfter), visited);
    }

    void OwningContainerFreesOnRemoveAndClear()
    {
        // The argument true makes the container own its items, which is why they are handed over
        // as unique_ptr.
        THashContainer container(true);
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("a"), 1));
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("a"), 2));
        container.Add(std::make_unique<TProbeItem>(QStringLiteral("b"), 3));
        QCOMPARE(TProbeItem::Alive, 3);
        // Remove takes one item, not a key: the other "a", with tag 2, stays and becomes the first
        // match.
        QVERIFY(container.Remove(container.GetFirst(QStringLiteral("a"))));
        QCOMPARE(TProbeItem::Alive, 2);
        QCOMPARE(container.Count(), 2);
        QCOMPARE(TagOf(container.GetFirst(QStringLiteral("a"))), 2);
        // The stranger has a key that is present but was never added. Remove goes by identity, so
        // it has to return false and change nothing.
        TProbeItem stranger(QStringLiteral("a"), 9);
        QVERIFY(!container.Remove(&stranger));
        QCOMPARE(container.Count(), 2);
        container.Clear();
        QCOMPARE(TProbeItem::Alive, 1); // only the stranger on the stack
        QCOMPARE(container.Count(), 0);
        QCOMPARE(container.GetFirst(QStringLiteral("b")), nullptr);
    }

    void BorrowingContainerFreesNothing()
    {
        TProbeItem a(QStringLiteral("a"), 1);
        TProbeItem b(QStringLiteral("b"), 2);
        {
            // The inner block destroys the container before the count is read, so Remove, Clear
            // and the destructor are all covered by one check. The probes are declared outside and
            // outlive it.
            THashContainer container(false);
            container.Add(&a);
            container.Add(&b);
            QVERIFY(container.Remove(&a));
            container.Clear();
        }
        QCOMPARE(TProbeItem::Alive, 2);
    }

    void StackPushesPopsAndPeeks()
    {
        TProbeItem a(QStringLiteral("a"), 1);
        TProbeItem b(QStringLiteral("b"), 2);
        TLIFO<TProbeItem> stack;
        QVERIFY(stack.Empty());
        // Popping or peeking an empty stack gives null and is not an error.
        QCOMPARE(stack.Pop().get(), nullptr);
        QCOMPARE(stack.Peek(), nullptr);
        stack.Push(&a);
        stack.Push(&b);
        QCOMPARE(stack.Count(), 2);
        QCOMPARE(stack.Peek(), &b);
        // Peek and Last both report the top item without taking it off, as the Pop that follows
        // still returns b.
        QCOMPARE(stack.Last(), &b);
        QCOMPARE(stack.Pop().get(), &b);
        QCOMPARE(stack.Pop().get(), &a);
        QVERIFY(stack.Empty());
        // The holders returned by Pop are gone by now, yet both probes live: for a borrowing stack
        // they must not free what they point to.
        QCOMPARE(TProbeItem::Alive, 2);
    }

    void OwningStackFreesOnClearAndHandsOverOnPop()
    {
        TLIFO<TProbeItem> stack(true);
        stack.Push(std::make_unique<TProbeItem>(QStringLiteral("a"), 1));
        stack.Push(std::make_unique<TProbeItem>(QStringLiteral("b"), 2));
        stack.Push(std::make_unique<TProbeItem>(QStringLiteral("c"), 3));
        {
            // Pop moves ownership to the caller. All 3 items are alive while top exists, and 2
            // remain once the block ends.
            auto top = stack.Pop();
            QCOMPARE(top->Tag(), 3);
            QCOMPARE(TProbeItem::Alive, 3);
        }
        QCOMPARE(TProbeItem::Alive, 2);
        // Clear has to free the two items that were never popped.
        stack.Clear();
        QCOMPARE(TProbeItem::Alive, 0);
        QCOMPARE(stack.Count(), 0);
    }
};

QTEST_GUILESS_MAIN(THashContainerTest)
#include "THashContainerTest.moc"
