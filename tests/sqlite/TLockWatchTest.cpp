// The lock watch: tokens, releases, snapshots, and registrations from several threads at once.
#include "sqlite/TLockWatch.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <set>

using namespace Tallowin;

class TLockWatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void KeepsTheSecondHoldWhenTheFirstIsReleased();
    void IgnoresUnknownTokens_data();
    void IgnoresUnknownTokens();
    void NeverReusesTokens();
    void HandsOutDistinctTokensAcrossThreads();
    void ScopeReleasesItsHold();
};

void TLockWatchTest::KeepsTheSecondHoldWhenTheFirstIsReleased()
{
    TLockWatch watch;
    const qint32 first = watch.Hold(QStringLiteral("a.db"), QStringLiteral("select 1"));
    const qint32 second = watch.Hold(QStringLiteral("b.db"), QStringLiteral("counting rows"));
    QCOMPARE(first, 1);
    QCOMPARE(second, 2);
    // Read while both holds exist. back() is the newest one, so this is the start time of the
    // second hold, which must be unchanged once the first is gone.
    const double since = watch.Snapshot().back().Since;
    QVERIFY(since > 40000); // a day count of this century
    watch.Release(first);
    const std::vector<TLockHold> holds = watch.Snapshot();
    QCOMPARE(holds.size(), size_t(1));
    QCOMPARE(holds[0].Token, second);
    QCOMPARE(holds[0].Owner, QStringLiteral("b.db"));
    QCOMPARE(holds[0].What, QStringLiteral("counting rows"));
    QCOMPARE(holds[0].Since, since);
}

void TLockWatchTest::IgnoresUnknownTokens_data()
{
    QTest::addColumn<int>("token");
    // Token 1 is what a fresh watch gives to its first Hold, and the test releases that one at
    // once. The hold named "kept" gets token 2, so none of the three rows may remove it.
    QTest::newRow("already released") << 1;
    QTest::newRow("zero") << 0;
    QTest::newRow("never handed out") << 99;
}

void TLockWatchTest::IgnoresUnknownTokens()
{
    QFETCH(int, token);
    TLockWatch watch;
    watch.Release(watch.Hold(QStringLiteral("x"), QStringLiteral("y")));
    watch.Hold(QStringLiteral("kept"), QStringLiteral("y"));
    watch.Release(token);
    QCOMPARE(watch.Snapshot().size(), size_t(1));
    QCOMPARE(watch.Snapshot()[0].Owner, QStringLiteral("kept"));
}

void TLockWatchTest::NeverReusesTokens()
{
    TLockWatch watch;
    qint32 last = 0;
    for (int i = 0; i < 5; ++i) {
        const qint32 token = watch.Hold(QStringLiteral("o"), QStringLiteral("w"));
        // Each token is released before the next Hold, so a watch that handed out the lowest free
        // number would return 1 again and fail here.
        QVERIFY(token > last);
        last = token;
        watch.Release(token);
    }
    QVERIFY(watch.Snapshot().empty());
}

// Uses the shared LockWatch() instance, not a local one, so the size check further down relies on
// no hold being left from elsewhere. Two threads take 2000 tokens each; a token given out twice
// would shrink the set below 4000.
void TLockWatchTest::HandsOutDistinctTokensAcrossThreads()
{
    TLockWatch &watch = LockWatch();
    constexpr int perThread = 2000;
    std::vector<qint32> tokensA, tokensB;
    auto work = [&watch](std::vector<qint32> &tokens) {
        for (int i = 0; i < perThread; ++i)
            tokens.push_back(watch.Hold(QStringLiteral("t"), QStringLiteral("w")));
    };
    // Each thread fills its own vector, so the watch is all they share. The vectors are read after
    // both waits have succeeded.
    std::unique_ptr<QThread> a(QThread::create([&] { work(tokensA); }));
    std::unique_ptr<QThread> b(QThread::create([&] { work(tokensB); }));
    a->start();
    b->start();
    QVERIFY(a->wait(10000));
    QVERIFY(b->wait(10000));
    std::set<qint32> all(tokensA.begin(), tokensA.end());
    all.insert(tokensB.begin(), tokensB.end());
    QCOMPARE(all.size(), size_t(2 * perThread));
    QCOMPARE(watch.Snapshot().size(), size_t(2 * perThread));
    // The instance outlives this test, and the scope test below expects to find exactly one hold
    // in it.
    for (qint32 token : all)
        watch.Release(token);
    QVERIFY(watch.Snapshot().empty());
}

void TLockWatchTest::ScopeReleasesItsHold()
{
    {
        // The inner braces end the life of the scope object before the last check, so its
        // destructor has to do the release.
        TLockHoldScope hold(QStringLiteral("c.db"), QStringLiteral("counting rows"));
        QCOMPARE(LockWatch().Snapshot().size(), size_t(1));
    }
    QVERIFY(LockWatch().Snapshot().empty());
}

QTEST_GUILESS_MAIN(TLockWatchTest)
#include "TLockWatchTest.moc"
