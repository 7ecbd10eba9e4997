/*
 * Checks the bookkeeping of a comparison result without opening a database. A comparison holds two
 * sides and an ordered list of objects, and each object holds its verdicts and its own
 * differences. The tests fill these by hand through Add and the setters, then look at lookup by
 * name, display text, starting values, totals and clearing. Each test builds its own objects, so
 * none depends on another. Qt Test runs a function once per row of the slot with the same name
 * plus _data.
 */
#include "compare/TComparison.h"

#include <QTest>

using namespace Tallowin;

namespace {

using K = TCompareObjectKind;
using P = TComparePresence;
using V = TCompareVerdict;

// One row of CountsOverAMixedSet. The rows are brace lists, so field order matters: Structure and
// Data share a type, and swapping them would still compile.
struct TObjectSetup
{
    P Presence;
    V Structure;
    V Data;
    bool Unreadable;
};

} // namespace

class TComparisonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void FindsByLeftNameIgnoringCase_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("found");
        QTest::newRow("exact") << "a" << 0;
        QTest::newRow("upper case of a lower-case name") << "A" << 0;
        // Index 1 has the left name DUP and index 2 has dup. The earlier one wins, even though the
        // later one matches in case too.
        QTest::newRow("the first of two equal names") << "dup" << 1;
        QTest::newRow("right-only name") << "r" << -1;
        QTest::newRow("unknown") << "zz" << -1;
        // A right-only object has an empty left name, so a plain comparison of names would match
        // it to the empty string.
        QTest::newRow("empty never matches a right-only object") << "" << -1;
    }
    void FindsByLeftNameIgnoringCase()
    {
        QFETCH(QString, wanted);
        QFETCH(int, found);
        TComparison comparison;
        comparison.Add(K::cokTable, QStringLiteral("a"), QStringLiteral("a"));
        comparison.Add(K::cokView, QStringLiteral("DUP"), QStringLiteral("dup"));
        comparison.Add(K::cokTable, QStringLiteral("dup"), QString());
        comparison.Add(K::cokTable, QString(), QStringLiteral("r")).SetPresence(P::cpRightOnly);
        const TComparedObject *object = comparison.Find(wanted);
        // QCOMPARE leaves the function when it fails. Past this line the pointer is null exactly
        // when -1 was expected, so at(found) never gets a negative index.
        QCOMPARE(object != nullptr, found >= 0);
        if (object)
            QCOMPARE(object, comparison.Objects().at(found).get());
    }

    void DisplayName_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("display");
        // Names that differ only in case count as one and are shown once, in the left spelling.
        QTest::newRow("a / A") << "a"
                               << "A"
                               << "a";
        QTest::newRow("a / b") << "a"
                               << "b"
                               << "a / b";
        QTest::newRow("left only") << "a"
                                   << ""
                                   << "a";
        QTest::newRow("right only") << ""
                                    << "b"
                                    << "b";
    }
    void DisplayName()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, display);
        QCOMPARE(TComparedObject(K::cokTable, left, right).DisplayName(), display);
    }

    void AddStartsOnBothSidesWithoutVerdictsAndKeepsDifferencesInOrder()
    {
        TComparison comparison;
        TComparedObject &object = comparison.Add(K::cokTrigger, QStringLiteral("l"), QStringLiteral("r"));
        QCOMPARE(object.Kind(), K::cokTrigger);
        QCOMPARE(object.Presence(), P::cpBoth);
        QCOMPARE(object.Structure(), V::cvNotCompared);
        QCOMPARE(object.Data(), V::cvNotCompared);
        QCOMPARE(object.OnlyInLeftRows() + object.OnlyInRightRows() + object.DifferentRows(), 0);
        QVERIFY(!object.RowsUnreadable());
        // The reference is kept across the second AddDifference and compared by address with the
        // front element. The list holds pointers, so its growth leaves the objects where they are.
        const TObjectDifference &first = object.AddDifference(TDifferenceKind::dkAdded, TDifferenceCategory::dcColumn,
                                                              QStringLiteral("c"), QStringLiteral("INT"), QString());
        object.AddDifference(TDifferenceKind::dkChanged, TDifferenceCategory::dcIndex, QStringLiteral("i"),
                             QStringLiteral("(a)"), QStringLiteral("(b)"));
        QCOMPARE(object.Differences().size(), std::size_t(2));
        QCOMPARE(object.Differences().front().get(), &first);
        const TObjectDifference &second = *object.Differences().back();
        QCOMPARE(second.Kind(), TDifferenceKind::dkChanged);
        QCOMPARE(second.Category(), TDifferenceCategory::dcIndex);
        QCOMPARE(second.Name(), QStringLiteral("i"));
        QCOMPARE(second.LeftText(), QStringLiteral("(a)"));
        QCOMPARE(second.RightText(), QStringLiteral("(b)"));
    }

    void NeverComparedObjectDiffersButCountsInNeither()
    {
        TComparison comparison;
        const TComparedObject &object = comparison.Add(K::cokTable, QStringLiteral("t"), QStringLiteral("t"));
        // Differs() and the totals part ways here: an object without verdicts answers true, yet
        // DifferingCount stays 0. Counting objects by Differs() would therefore give another
        // number.
        QVERIFY(object.Differs());
        QCOMPARE(comparison.NotComparedCount(), 1);
        QCOMPARE(comparison.DifferingCount(), 0);
        QCOMPARE(comparison.IdenticalCount(), 0);
        QCOMPARE(comparison.TotalCount(), 1);
    }

    void CountsOverAMixedSet()
    {
        const QList<TObjectSetup> setups{
            {P::cpBoth, V::cvSame, V::cvSame, false},                   // identical
            {P::cpBoth, V::cvSame, V::cvNotCompared, false},            // identical
            {P::cpBoth, V::cvDiffers, V::cvSame, false},                // differing
            {P::cpBoth, V::cvSame, V::cvDiffers, false},                // differing
            {P::cpLeftOnly, V::cvNotCompared, V::cvNotCompared, false}, // differing
            {P::cpRightOnly, V::cvNotCompared, V::cvNotCompared, true}, // differing, unreadable
            {P::cpBoth, V::cvSame, V::cvNotCompared, true},             // unreadable only
            {P::cpBoth, V::cvNotCompared, V::cvNotCompared, false},     // never compared
        };
        TComparison comparison;
        for (const TObjectSetup &setup : setups) {
            // Equal names are not merged: eight calls with t give eight objects. The presence
            // comes from the setter, as the names are t on both sides even for a left-only row.
            TComparedObject &object = comparison.Add(K::cokTable, QStringLiteral("t"), QStringLiteral("t"));
            object.SetPresence(setup.Presence);
            object.SetStructure(setup.Structure);
            object.SetData(setup.Data);
            object.SetRowsUnreadable(setup.Unreadable);
        }
        // The groups do not add up to the total: 4 differing, 2 identical and 1 never compared
        // make 7 of 8. The remaining row has equal structure and unreadable rows, and counts only
        // as unreadable. The right-only row counts twice, as differing and as unreadable.
        QCOMPARE(comparison.TotalCount(), 8);
        QCOMPARE(comparison.DifferingCount(), 4);
        QCOMPARE(comparison.IdenticalCount(), 2);
        QCOMPARE(comparison.NotComparedCount(), 1);
        QCOMPARE(comparison.UnreadableCount(), 2);
    }

    void ClearFreesObjectsAndKeepsSides()
    {
        TComparison comparison;
        comparison.Left().Alias = QStringLiteral("L");
        comparison.Left().FileName = QStringLiteral("l.db");
        comparison.Right().Alias = QStringLiteral("R");
        comparison.Right().FileName = QStringLiteral("r.db");
        comparison.Right().ObjectName = QStringLiteral("t");
        comparison.Add(K::cokTable, QStringLiteral("t"), QString());
        comparison.SetCompared(true);
        comparison.SetCancelled(true);
        comparison.Clear();
        QCOMPARE(comparison.TotalCount(), 0);
        QVERIFY(!comparison.Compared());
        QVERIFY(!comparison.Cancelled());
        QCOMPARE(comparison.Left().Alias, QStringLiteral("L"));
        QCOMPARE(comparison.Left().FileName, QStringLiteral("l.db"));
        QCOMPARE(comparison.Right().Alias, QStringLiteral("R"));
        QCOMPARE(comparison.Right().FileName, QStringLiteral("r.db"));
        // An empty ObjectName stands for the whole database. The right side answers false because
        // its ObjectName t outlived Clear, so this pair of checks covers that field too.
        QVERIFY(comparison.Left().IsWholeDatabase());
        QVERIFY(!comparison.Right().IsWholeDatabase());
    }

    void SideAssignAndClear()
    {
        TCompareSide source{QStringLiteral("A"), QStringLiteral("a.db"), QStringLiteral("v")};
        TCompareSide side;
        side.Assign(source);
        QCOMPARE(side.Alias, QStringLiteral("A"));
        QCOMPARE(side.FileName, QStringLiteral("a.db"));
        QCOMPARE(side.ObjectName, QStringLiteral("v"));
        side.Clear();
        QVERIFY(side.Alias.isEmpty() && side.FileName.isEmpty() && side.IsWholeDatabase());
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc file follows because the
// Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TComparisonTest)
#include "TComparisonTest.moc"
