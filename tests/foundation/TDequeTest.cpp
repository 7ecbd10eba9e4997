/*
 * Runs short scripts of deque operations against TDeque<TItem> and compares the notifications,
 * extracted values, freed values and final count with the row's expectations. A data row holds the
 * script and the expected records, and a single test function carries the script out. The owns
 * flag decides who deletes the items: the deque, or the test's keep list. Items log their own
 * death in freedValues, so the comparisons are made while the deque still lives, before its
 * destructor adds to that list.
 */
#include "foundation/TDeque.h"

#include <QTest>

using namespace Tallowin;

namespace {

// Counts its own destruction so the test can see what the deque freed.
struct TItem
{
    TItem(int value, QList<int> *freed) : Value(value), Freed(freed) {}
    ~TItem() { Freed->append(Value); }
    int Value;
    // Borrowed from the test and written to by the destructor, so the list must outlive the item.
    QList<int> *Freed;
};

QString ActionName(TQeltCollectionNotification action)
{
    switch (action) {
    case TQeltCollectionNotification::qnAdded:
        return QStringLiteral("added");
    case TQeltCollectionNotification::qnRemoved:
        return QStringLiteral("removed");
    case TQeltCollectionNotification::qnExtracted:
        return QStringLiteral("extracted");
    default:
        return QStringLiteral("other");
    }
}

} // namespace

class TDequeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Operations: "<n" push front n, ">n" push back n, "xf"/"xb" extract front/back,
    // "rf"/"rb" remove front/back, "c" clear.
    void ReportsEveryChangeAndFreesOnlyRemovedOwnedObjects_data()
    {
        QTest::addColumn<bool>("owns");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QStringList>("notifications");
        QTest::addColumn<QList<int>>("extracted");
        QTest::addColumn<QList<int>>("freed");
        QTest::addColumn<int>("count");
        // The deque grows as [1], [2, 1], [2, 1, 3]; xf takes 2 and xb takes 3, which leaves 1.
        // Nothing is freed although the deque owns its items, because extraction hands them to the
        // caller.
        QTest::newRow("push both ends, extract both ends")
            << true << QStringList{">1", "<2", ">3", "xf", "xb"}
            << QStringList{"added 1", "added 2", "added 3", "extracted 2", "extracted 3"} << QList<int>{2, 3}
            << QList<int>{} << 1;
        QTest::newRow("owning remove frees")
            << true << QStringList{">1", ">2", "rf", "rb"}
            << QStringList{"added 1", "added 2", "removed 1", "removed 2"} << QList<int>{} << QList<int>{1, 2} << 0;
        // rb drops 2 from [1, 2] and still reports it, but its destructor must not run.
        QTest::newRow("not owning remove keeps")
            << false << QStringList{">1", ">2", "rb"} << QStringList{"added 1", "added 2", "removed 2"} << QList<int>{}
            << QList<int>{} << 1;
        // The extracts must return null here: the loop would record a value for a non-null result.
        QTest::newRow("empty deque") << true << QStringList{"xf", "xb", "rf", "rb", "c"} << QStringList{}
                                     << QList<int>{} << QList<int>{} << 0;
        // The pushes give [3, 1, 2], and both the notifications and the frees must follow that
        // order.
        QTest::newRow("clear removes from the front")
            << true << QStringList{">1", ">2", "<3", "c"}
            << QStringList{"added 1", "added 2", "added 3", "removed 3", "removed 1", "removed 2"} << QList<int>{}
            << QList<int>{3, 1, 2} << 0;
    }
    void ReportsEveryChangeAndFreesOnlyRemovedOwnedObjects()
    {
        QFETCH(bool, owns);
        QFETCH(QStringList, operations);
        QFETCH(QStringList, notifications);
        QFETCH(QList<int>, extracted);
        QFETCH(QList<int>, freed);
        QFETCH(int, count);
        QList<int> freedValues;
        QList<int> extractedValues;
        QStringList seen;
        // Declared after freedValues and before the deque, so that an early return from a failed
        // check destroys the deque first, then these items, and the list they write to last.
        std::vector<std::unique_ptr<TItem>> keep;
        {
            TDeque<TItem> deque(owns);
            deque.SetOnValueNotify([&seen](TItem *item, TQeltCollectionNotification action) {
                seen.append(ActionName(action) + QLatin1Char(' ') + QString::number(item->Value));
            });
            for (const QString &op : operations) {
                if (op.startsWith(QLatin1Char('<')) || op.startsWith(QLatin1Char('>'))) {
                    auto *item = new TItem(op.mid(1).toInt(), &freedValues);
                    // A non-owning deque leaves deletion to the test, so the item goes into keep
                    // at once.
                    if (!owns)
                        keep.emplace_back(item);
                    if (op.startsWith(QLatin1Char('<')))
                        deque.PushFront(item);
                    else
                        deque.PushBack(item);
                } else if (op == "xf" || op == "xb") {
                    if (TItem *item = op == "xf" ? deque.ExtractFront() : deque.ExtractBack()) {
                        extractedValues.append(item->Value);
                        // Only an owning deque passes ownership on here. Without owning, keep
                        // already holds the item, and a second entry would delete it twice.
                        if (owns)
                            keep.emplace_back(item);
                    }
                } else if (op == "rf") {
                    deque.RemoveFront();
                } else if (op == "rb") {
                    deque.RemoveBack();
                } else {
                    deque.Clear();
                }
            }
            QCOMPARE(seen, notifications);
            QCOMPARE(extractedValues, extracted);
            QCOMPARE(freedValues, freed);
            QCOMPARE(deque.Count(), count);
            // From here only the destructor's frees count: the handler is dropped and the list
            // emptied, so its size afterwards is the number of items the deque still held.
            deque.SetOnValueNotify({});
            freedValues.clear();
        }
        // Destroying an owning deque frees what it still holds.
        if (owns)
            QCOMPARE(freedValues.size(), count);
        else
            QVERIFY(freedValues.isEmpty());
        keep.clear();
    }
};

QTEST_GUILESS_MAIN(TDequeTest)
#include "TDequeTest.moc"
