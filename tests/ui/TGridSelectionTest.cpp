// The selection of a windowed grid as ranges of record numbers in the order they were made.
#include "ui/TGridSelection.h"

#include <QTest>

using namespace Tallowin;

namespace {

using TStep = QPair<char, QPair<int, int>>; // '+' adds, '-' removes first..last

} // namespace

// QList<TStep> is a column type of the data table below, so it is declared to Qt's meta types
// here, at global scope.
Q_DECLARE_METATYPE(QList<TStep>)

class TGridSelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Records count from 0 in both columns, and the two bounds of a step are both included.
    void KeepsTheRecordsInTheOrderPicked_data()
    {
        QTest::addColumn<QList<TStep>>("steps");
        QTest::addColumn<QList<int>>("records");
        // Clicking the third row and then the first gives 2, 0: the order of the clicks and not of
        // the rows.
        QTest::newRow("ctrl+click 3 then 1") << QList<TStep>{{'+', {2, 2}}, {'+', {0, 0}}} << QList<int>{2, 0};
        // The bounds come as 5 and 3 and have to be swapped, otherwise the range would be empty.
        QTest::newRow("a range backwards reads ascending") << QList<TStep>{{'+', {5, 3}}} << QList<int>{3, 4, 5};
        // Records 4 to 6 keep their early place; of 1 to 8 just the pieces 1 to 3 and 7 to 8 are
        // new and follow them.
        QTest::newRow("an overlap adds only the new records")
            << QList<TStep>{{'+', {4, 6}}, {'+', {1, 8}}} << QList<int>{4, 5, 6, 1, 2, 3, 7, 8};
        QTest::newRow("removing splits a range")
            << QList<TStep>{{'+', {0, 5}}, {'-', {2, 3}}} << QList<int>{0, 1, 4, 5};
        // Removing record 1 gives up its place, so picking it again puts it behind 2.
        QTest::newRow("a removed record picked again goes last")
            << QList<TStep>{{'+', {0, 2}}, {'-', {1, 1}}, {'+', {1, 1}}} << QList<int>{0, 2, 1};
        QTest::newRow("adjacent additions merge")
            << QList<TStep>{{'+', {0, 1}}, {'+', {2, 3}}} << QList<int>{0, 1, 2, 3};
        QTest::newRow("a record already picked adds nothing")
            << QList<TStep>{{'+', {3, 3}}, {'+', {1, 1}}, {'+', {3, 3}}} << QList<int>{3, 1};
    }
    void KeepsTheRecordsInTheOrderPicked()
    {
        QFETCH(QList<TStep>, steps);
        QFETCH(QList<int>, records);
        TGridSelection selection;
        for (const TStep &step : steps) {
            if (step.first == '+')
                selection.Add(step.second.first, step.second.second);
            else
                selection.Remove(step.second.first, step.second.second);
        }
        const std::vector<int> got = selection.Records();
        QCOMPARE(QList<int>(got.begin(), got.end()), records);
        QCOMPARE(selection.Count(), records.size());
        // Record numbers start at 1 while records start at 0, so record 2 has the number 3.
        QList<qint32> numbers;
        for (int record : records)
            numbers.append(record + 1);
        QCOMPARE(selection.RecordNumbers(), numbers);
        for (int record : records)
            QVERIFY(selection.Contains(record));
    }

    void AMillionRecordsAreOneRange()
    {
        TGridSelection selection;
        selection.SelectAll(1000000);
        // The count of ranges is what matters: the size of the selection must not decide how much
        // it stores.
        QCOMPARE(selection.Ranges().size(), size_t(1));
        QCOMPARE(selection.Count(), 1000000);
        // The records run from 0 to 999999, so a window reaching to 2000000 is cut down to the
        // last two.
        QCOMPARE(selection.RecordsIn(999998, 2000000), (std::vector<int>{999998, 999999}));
        // Selecting all of nothing replaces the old range and leaves the selection empty.
        selection.SelectAll(0);
        QVERIFY(selection.IsEmpty());
    }

    void TheWindowsPartIsAscending()
    {
        TGridSelection selection;
        selection.Add(300);
        selection.Add(10, 12);
        selection.Add(5);
        // The picks came as 300, then 10 to 12, then 5. Inside a window they are sorted, unlike
        // Records(), which keeps the order of picking; both window bounds are included.
        QCOMPARE(selection.RecordsIn(0, 255), (std::vector<int>{5, 10, 11, 12}));
        QCOMPARE(selection.RecordsIn(256, 511), (std::vector<int>{300}));
    }
};

// No application object is created, so a test added here that needs one has to come with another
// main macro.
QTEST_APPLESS_MAIN(TGridSelectionTest)
#include "TGridSelectionTest.moc"
