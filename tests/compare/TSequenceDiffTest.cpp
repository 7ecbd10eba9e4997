/*
 * Checks a diff of two integer sequences that returns an edit script of equal, delete and insert
 * steps. Small cases compare the exact script, while random ones check that it is well formed,
 * rebuilds B from A and keeps as many elements as a longest common subsequence. Other tests cover
 * the ways a run can end early, by a cost bound or by cancelling, and the state that Execute
 * resets at its start. A cancelled run still returns a valid script, but only for the first part
 * of both inputs.
 */
#include "compare/TSequenceDiff.h"

#include "values/EIntOverflow.h"

#include <QRandomGenerator>
#include <QtTest>

#include <numeric>

using namespace Tallowin;

using TKeys = std::vector<qint32>;
using TScript = std::vector<TEditOp>;

// Both types are columns of the data tables. The macro specialises a Qt template, so it has to
// stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(TKeys)
Q_DECLARE_METATYPE(TScript)

namespace {

TEditOp Eq(qint32 i1, qint32 i2)
{
    return TEditOp{TEditKind::ekEqual, i1, i2};
}

TEditOp Del(qint32 i1)
{
    return TEditOp{TEditKind::ekDelete, i1, -1};
}

TEditOp Ins(qint32 i2)
{
    return TEditOp{TEditKind::ekInsert, -1, i2};
}

// Writes a script as text, so that a failed comparison prints readable steps. An insertion of B's
// first element reads "+(-1,0)", with -1 for the side that the step does not touch.
QString Describe(const TScript &script)
{
    QStringList parts;
    for (const TEditOp &op : script) {
        const char *kind = op.Kind == TEditKind::ekEqual ? "=" : op.Kind == TEditKind::ekDelete ? "-" : "+";
        parts << QStringLiteral("%1(%2,%3)").arg(QLatin1String(kind)).arg(op.Index1).arg(op.Index2);
    }
    return parts.join(u' ');
}

/// Checks that script is well formed against a and b and returns how many elements of each it
/// covers; the steps must cover a prefix of both in order and equal steps must match.
bool CheckCoversPrefix(const TKeys &a, const TKeys &b, const TScript &script, qint32 &nextA, qint32 &nextB,
                       QString &error)
{
    // Both counters name the next element that is due. As each step must carry exactly that index,
    // skipped, repeated or reordered elements are found at the first wrong step, and on success
    // the counters hold the lengths covered.
    nextA = 0;
    nextB = 0;
    for (const TEditOp &op : script) {
        switch (op.Kind) {
        case TEditKind::ekEqual:
            if (op.Index1 != nextA || op.Index2 != nextB || a[size_t(op.Index1)] != b[size_t(op.Index2)]) {
                error = QStringLiteral("bad equal step at A %1, B %2").arg(nextA).arg(nextB);
                return false;
            }
            ++nextA;
            ++nextB;
            break;
        case TEditKind::ekDelete:
            // A one-sided step must have -1 for the other index, so a stray index there counts as
            // an error too.
            if (op.Index1 != nextA || op.Index2 != -1) {
                error = QStringLiteral("bad delete step at A %1").arg(nextA);
                return false;
            }
            ++nextA;
            break;
        case TEditKind::ekInsert:
            if (op.Index2 != nextB || op.Index1 != -1) {
                error = QStringLiteral("bad insert step at B %1").arg(nextB);
                return false;
            }
            ++nextB;
            break;
        }
    }
    return true;
}

/// A applied to the script: the kept elements of A with B's insertions in place.
TKeys Apply(const TKeys &a, const TKeys &b, const TScript &script)
{
    TKeys result;
    for (const TEditOp &op : script) {
        if (op.Kind == TEditKind::ekEqual)
            result.push_back(a[size_t(op.Index1)]);
        else if (op.Kind == TEditKind::ekInsert)
            result.push_back(b[size_t(op.Index2)]);
    }
    return result;
}

/// The length of a longest common subsequence, by the plain O(N M) table.
qint32 LcsLength(const TKeys &a, const TKeys &b)
{
    // Two rows of the table are enough, since a cell needs only its left neighbour and the row
    // above. Column 0 is never written and stays 0. For {1, 2, 3} against {1, 4, 3} the last
    // column goes 1, 1, 2, so the answer is 2.
    std::vector<qint32> previous(b.size() + 1, 0);
    std::vector<qint32> current(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
        std::swap(previous, current);
    }
    // The swap after each row leaves the finished one in previous. With an empty A the loop does
    // not run and the initial 0 is returned.
    return previous[b.size()];
}

// Keys run from 0 to alphabet - 1; a small alphabet makes many chance matches.
TKeys RandomKeys(QRandomGenerator &random, int length, int alphabet)
{
    TKeys keys(static_cast<size_t>(length));
    for (qint32 &key : keys)
        key = qint32(random.bounded(alphabet));
    return keys;
}

} // namespace

class TSequenceDiffTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void GivesTheExactScript_data();
    void GivesTheExactScript();
    void AgreesWithTheLongestCommonSubsequence();
    void GivesUpAtTheCostBound();
    void CancelsOnTheFirstProgressCall();
    void CancelCallFromAnotherHandlerStopsTheRun();
    void CancelBeforeTheRunHasNoEffect();
    void RaisesOverflowBeforeAllocating_data();
    void RaisesOverflowBeforeAllocating();
    void HandlesLongInputsWithoutRecursion();
};

void TSequenceDiffTest::GivesTheExactScript_data()
{
    QTest::addColumn<TKeys>("a");
    QTest::addColumn<TKeys>("b");
    QTest::addColumn<TScript>("expected");
    // The expected number of search passes, or -1 where the row makes no claim about it.
    QTest::addColumn<int>("passes");
    const qint32 a = 'a', b = 'b', c = 'c', d = 'd', x = 'x', y = 'y', z = 'z';
    QTest::newRow("both empty") << TKeys{} << TKeys{} << TScript{} << 0;
    QTest::newRow("A empty, B of three") << TKeys{} << TKeys{1, 2, 3} << TScript{Ins(0), Ins(1), Ins(2)} << 0;
    QTest::newRow("B empty, A of two") << TKeys{1, 2} << TKeys{} << TScript{Del(0), Del(1)} << 0;
    QTest::newRow("equal sequences, no search pass")
        << TKeys{5, 6, 7} << TKeys{5, 6, 7} << TScript{Eq(0, 0), Eq(1, 1), Eq(2, 2)} << 0;
    // The order of the steps is part of the contract: where both are possible, the insertion comes
    // before the deletion.
    QTest::newRow("[1] against [2]: insertion first") << TKeys{1} << TKeys{2} << TScript{Ins(0), Del(0)} << 2;
    QTest::newRow("one element replaced in the middle")
        << TKeys{1, 2, 3} << TKeys{1, 4, 3} << TScript{Eq(0, 0), Ins(1), Del(1), Eq(2, 2)} << 2;
    QTest::newRow("nothing shared: insertions then deletions")
        << TKeys{a, b, c} << TKeys{x, y, z} << TScript{Ins(0), Ins(1), Ins(2), Del(0), Del(1), Del(2)} << -1;
    // Three of the four elements can be kept. The script keeps b and moves c, by inserting it
    // before b and deleting it after b; keeping c would be just as short, but is not the expected
    // answer.
    QTest::newRow("two elements exchanged")
        << TKeys{a, b, c, d} << TKeys{a, c, b, d} << TScript{Eq(0, 0), Ins(1), Eq(1, 2), Del(2), Eq(3, 3)} << -1;
    // The shared 1 in front and the shared 9, 9 at the end leave only the 2 of A, a plain deletion
    // that needs no search pass.
    QTest::newRow("common suffix after a prefix")
        << TKeys{1, 2, 9, 9} << TKeys{1, 9, 9} << TScript{Eq(0, 0), Del(1), Eq(2, 1), Eq(3, 2)} << 0;
}

void TSequenceDiffTest::GivesTheExactScript()
{
    QFETCH(TKeys, a);
    QFETCH(TKeys, b);
    QFETCH(TScript, expected);
    QFETCH(int, passes);
    TSequenceDiff diff;
    QCOMPARE(diff.MaxCost(), 0);
    const TScript script = diff.Execute(a, b);
    QCOMPARE(Describe(script), Describe(expected));
    if (passes >= 0)
        QCOMPARE(diff.PassCount(), passes);
    QVERIFY(!diff.Cancelled());
}

void TSequenceDiffTest::AgreesWithTheLongestCommonSubsequence()
{
    TSequenceDiff diff; // one instance for every run: nothing may leak from one run into the next
    // The seed alone determines a pair, so the number printed on failure is enough to repeat the
    // case.
    for (quint32 seed = 1; seed <= 4000; ++seed) {
        QRandomGenerator random(seed);
        // Gives 2 to 20 different keys, and the lengths below run from 0 to 200, so empty inputs
        // can occur as well.
        const int alphabet = 2 + random.bounded(19);
        const TKeys a = RandomKeys(random, random.bounded(201), alphabet);
        // Half of the pairs are edits of A, so that long shared runs and snakes occur too.
        TKeys b;
        if (seed % 2 == 0) {
            b = a;
            for (int edits = random.bounded(12); edits > 0; --edits) {
                // The position may equal the size, which is valid for an insertion but not for an
                // erasure; the test below then inserts. An empty B leads to an insertion at 0 in
                // the same way.
                const int at = b.empty() ? 0 : random.bounded(int(b.size()) + 1);
                if (random.bounded(2) == 0 && at < int(b.size()))
                    b.erase(b.begin() + at);
                else
                    b.insert(b.begin() + at, qint32(random.bounded(alphabet)));
            }
        } else {
            b = RandomKeys(random, random.bounded(201), alphabet);
        }
        const TScript script = diff.Execute(a, b);
        qint32 nextA = 0;
        qint32 nextB = 0;
        QString error;
        QVERIFY2(CheckCoversPrefix(a, b, script, nextA, nextB, error),
                 qPrintable(QString::number(seed) + u' ' + error));
        QVERIFY2(nextA == qint32(a.size()) && nextB == qint32(b.size()), qPrintable(QString::number(seed)));
        QVERIFY2(Apply(a, b, script) == b, qPrintable(QString::number(seed)));
        const auto equal = std::count_if(script.begin(), script.end(),
                                         [](const TEditOp &op) { return op.Kind == TEditKind::ekEqual; });
        // A script with L equal steps has N + M - 2 L other steps, so reaching the longest common
        // subsequence also proves that it is as short as possible.
        QVERIFY2(qint32(equal) == LcsLength(a, b), qPrintable(QString::number(seed)));
    }
}

void TSequenceDiffTest::GivesUpAtTheCostBound()
{
    TSequenceDiff diff;
    diff.SetMaxCost(1);
    const TScript script = diff.Execute(TKeys{'a', 'b', 'c'}, TKeys{'c', 'b', 'a'});
    // Giving up replaces the whole range, deletions first. A finished search puts insertions
    // first, so the order shows which way was taken, and the shared elements are not used.
    QCOMPARE(Describe(script), Describe(TScript{Del(0), Del(1), Del(2), Ins(0), Ins(1), Ins(2)}));
    QCOMPARE(diff.PassCount(), 2);
    QVERIFY(!diff.Cancelled());

    // 0 means no bound. The search then finds the single element that can be kept when a, b, c is
    // reversed.
    diff.SetMaxCost(0);
    const TScript unbounded = diff.Execute(TKeys{'a', 'b', 'c'}, TKeys{'c', 'b', 'a'});
    QCOMPARE(std::count_if(unbounded.begin(), unbounded.end(),
                           [](const TEditOp &op) { return op.Kind == TEditKind::ekEqual; }),
             1);
}

void TSequenceDiffTest::CancelsOnTheFirstProgressCall()
{
    QRandomGenerator random(7);
    const TKeys a = RandomKeys(random, 3000, 4);
    const TKeys b = RandomKeys(random, 3000, 4);

    TSequenceDiff diff;
    int calls = 0;
    void *sender = nullptr;
    int passesAtCall = 0;
    // The handler reads the pass count while the run is still going on, which shows when the call
    // comes as well as how often.
    diff.SetOnProgress([&](void *s, bool &cancel) {
        ++calls;
        sender = s;
        passesAtCall = diff.PassCount();
        cancel = true;
    });
    const TScript script = diff.Execute(a, b);
    QCOMPARE(calls, 1);
    QCOMPARE(sender, static_cast<void *>(&diff));
    QCOMPARE(passesAtCall, TSequenceDiff::ProgressInterval);
    // The count has not moved since the call, so no further pass started once the handler had set
    // cancel.
    QCOMPARE(diff.PassCount(), TSequenceDiff::ProgressInterval);
    QVERIFY(diff.Cancelled());

    qint32 nextA = 0;
    qint32 nextB = 0;
    QString error;
    QVERIFY2(CheckCoversPrefix(a, b, script, nextA, nextB, error), qPrintable(error));
    // The rest of the inputs must be left out and not filled up with deletions and insertions, so
    // at least one side ends early.
    QVERIFY(nextA < qint32(a.size()) || nextB < qint32(b.size()));
    QVERIFY(script.size() < a.size() + b.size());
    QVERIFY(diff.Cancelled()); // still true after the run

    // The next run clears the flag and counts its passes from 0 again.
    diff.SetOnProgress(nullptr);
    // The same instance now has to finish the same inputs, which shows that no tasks of the
    // cancelled run are left over.
    const TScript full = diff.Execute(a, b);
    QVERIFY(!diff.Cancelled());
    QVERIFY(CheckCoversPrefix(a, b, full, nextA, nextB, error));
    QCOMPARE(nextA, qint32(a.size()));
    QCOMPARE(nextB, qint32(b.size()));
    const TScript empty = diff.Execute(TKeys{}, TKeys{});
    QCOMPARE(diff.PassCount(), 0);
}

void TSequenceDiffTest::CancelCallFromAnotherHandlerStopsTheRun()
{
    QRandomGenerator random(11);
    const TKeys a = RandomKeys(random, 3000, 4);
    const TKeys b = RandomKeys(random, 3000, 4);
    TSequenceDiff diff;
    int calls = 0;
    // The cancel argument stays untouched here. Calling Cancel on the object during the second
    // call must stop the run just as well, after exactly two intervals.
    diff.SetOnProgress([&](void *, bool &) {
        if (++calls == 2)
            diff.Cancel();
    });
    const TScript script = diff.Execute(a, b);
    QCOMPARE(calls, 2);
    QCOMPARE(diff.PassCount(), 2 * TSequenceDiff::ProgressInterval);
    QVERIFY(diff.Cancelled());
    qint32 nextA = 0;
    qint32 nextB = 0;
    QString error;
    QVERIFY2(CheckCoversPrefix(a, b, script, nextA, nextB, error), qPrintable(error));
}

void TSequenceDiffTest::CancelBeforeTheRunHasNoEffect()
{
    TSequenceDiff diff;
    diff.Cancel();
    QVERIFY(diff.Cancelled());
    // Execute clears the flag at its start, so an earlier Cancel is lost and all four steps come
    // out: equal, insert, delete, equal.
    const TScript script = diff.Execute(TKeys{1, 2, 3}, TKeys{1, 4, 3});
    QVERIFY(!diff.Cancelled());
    QCOMPARE(script.size(), size_t(4));
}

void TSequenceDiffTest::RaisesOverflowBeforeAllocating_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<qint64>("m");
    QTest::addColumn<bool>("raises");
    QTest::newRow("largest that fits") << qint64(715827877) << qint64(0) << false;
    // Only the sum counts: 400000000 + 315827877 is again 715827877. The rows that raise are one
    // above it.
    QTest::newRow("largest that fits, split") << qint64(400000000) << qint64(315827877) << false;
    QTest::newRow("one more") << qint64(715827878) << qint64(0) << true;
    QTest::newRow("one more, split") << qint64(1) << qint64(715827877) << true;
    // The sizes must be added as 64-bit numbers. Cut to 32 bits, 2^40 would become 0 and the sum
    // of 1 would pass.
    QTest::newRow("far beyond 32 bits") << qint64(1) << (qint64(1) << 40) << true;
}

void TSequenceDiffTest::RaisesOverflowBeforeAllocating()
{
    QFETCH(qint64, n);
    QFETCH(qint64, m);
    QFETCH(bool, raises);
    bool raised = false;
    try {
        // Only the size check is called, so the test needs no sequences of that length.
        TSequenceDiff::CheckInputSizes(n, m);
    } catch (const EIntOverflow &) {
        raised = true;
    }
    QCOMPARE(raised, raises);
}

void TSequenceDiffTest::HandlesLongInputsWithoutRecursion()
{
    // Many scattered changes in a long sequence give a deep split tree; the task stack must carry it.
    TKeys a(30000);
    std::iota(a.begin(), a.end(), 0);
    TKeys b = a;
    // The new values are negative and so occur nowhere in A; the extra -1 makes this true for i =
    // 0 as well, where -0 would still match.
    for (size_t i = 0; i < b.size(); i += 7)
        b[i] = -qint32(i) - 1;
    TSequenceDiff diff;
    const TScript script = diff.Execute(a, b);
    qint32 nextA = 0;
    qint32 nextB = 0;
    QString error;
    QVERIFY2(CheckCoversPrefix(a, b, script, nextA, nextB, error), qPrintable(error));
    QCOMPARE(nextA, qint32(a.size()));
    QCOMPARE(nextB, qint32(b.size()));
    const auto equal =
        std::count_if(script.begin(), script.end(), [](const TEditOp &op) { return op.Kind == TEditKind::ekEqual; });
    // Every seventh element from index 0 was replaced, rounded up: (30000 + 6) / 7 = 4286. That
    // leaves 25714 equal steps.
    QCOMPARE(qint64(equal), qint64(a.size() - (a.size() + 6) / 7));
}

QTEST_GUILESS_MAIN(TSequenceDiffTest)
#include "TSequenceDiffTest.moc"
