/*
 * Replays short scripts of savepoint operations on a list and compares the names left, outermost
 * first, and their count. Each data row holds its operations as strings and runs on a fresh list,
 * so rows cannot affect one another. A separate test asks for positions directly, since the rows
 * see just the names that remain.
 */
#include "sqlite/TSavepointList.h"

#include <QTest>

using namespace Tallowin;

class TSavepointListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void FollowsSavepointOperations_data();
    void FollowsSavepointOperations();
    void FindsTheInnermostOfRepeatedNames();
};

void TSavepointListTest::FollowsSavepointOperations_data()
{
    // Operations: "S name" savepoint, "R name" release, "T name" rollback to, "T" plain rollback.
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("rollback to keeps the savepoint")
        << QStringList{"S a", "S b", "S c", "T b"} << QStringList{"a", "b"};
    QTest::newRow("release of the outermost empties")
        << QStringList{"S a", "S b", "S c", "T b", "R a"} << QStringList{};
    // Releasing x meets the second x and takes y with it, so the outer x stays. A search from the
    // outermost would have emptied the list.
    QTest::newRow("release of a repeated name removes the inner one")
        << QStringList{"S x", "S x", "S y", "R x"} << QStringList{"x"};
    QTest::newRow("release of an unknown name changes nothing")
        << QStringList{"S a", "S b", "R zz"} << QStringList{"a", "b"};
    QTest::newRow("rollback to an unknown name changes nothing") << QStringList{"S a", "T zz"} << QStringList{"a"};
    QTest::newRow("names compare ignoring case") << QStringList{"S Alpha", "S beta", "R ALPHA"} << QStringList{};
    QTest::newRow("plain rollback empties") << QStringList{"S a", "S b", "T"} << QStringList{};
    QTest::newRow("rollback to the innermost keeps all") << QStringList{"S a", "S b", "T b"} << QStringList{"a", "b"};
}

void TSavepointListTest::FollowsSavepointOperations()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, expected);
    TSavepointList list;
    for (const QString &operation : operations) {
        // The name starts after the letter and the blank. For a plain "T" position 2 lies past the
        // end, mid gives an empty string, and Rollback with an empty name has to empty the list.
        const QString name = operation.mid(2);
        switch (operation.at(0).toLatin1()) {
        case 'S':
            list.Savepoint(name);
            break;
        case 'R':
            list.Release(name);
            break;
        case 'T':
            list.Rollback(name);
            break;
        }
    }
    QCOMPARE(list.Names(), expected);
    QCOMPARE(list.Count(), expected.size());
}

void TSavepointListTest::FindsTheInnermostOfRepeatedNames()
{
    TSavepointList list;
    list.Savepoint(QStringLiteral("x"));
    list.Savepoint(QStringLiteral("y"));
    list.Savepoint(QStringLiteral("X"));
    // Positions count from 0 at the outermost. The list is x, y, X, so the lower-case x finds the
    // X at 2 before the x at 0.
    QCOMPARE(list.IndexOfSavepoint(QStringLiteral("x")), 2);
    QCOMPARE(list.IndexOfSavepoint(QStringLiteral("y")), 1);
    QCOMPARE(list.IndexOfSavepoint(QStringLiteral("none")), -1);
}

QTEST_GUILESS_MAIN(TSavepointListTest)
#include "TSavepointListTest.moc"
