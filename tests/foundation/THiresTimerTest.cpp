#include "foundation/THiresTimer.h"

#include <QtTest>

#include <thread>

using namespace Tallowin;
using namespace std::chrono_literals;

class THiresTimerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void AddsUpTheRunningSegmentsOnly()
    {
        THiresTimer timer;
        timer.Start();
        std::this_thread::sleep_for(30ms);
        timer.Pause();
        std::this_thread::sleep_for(40ms);
        timer.Resume();
        std::this_thread::sleep_for(20ms);
        const std::int64_t total = timer.Total();
        QVERIFY2(total >= 50, qPrintable(QString::number(total)));
        // The paused 40 ms would bring it to 90.
        QVERIFY2(total < 90, qPrintable(QString::number(total)));
    }

    void StandsStillWhilePaused()
    {
        THiresTimer timer;
        timer.Start();
        std::this_thread::sleep_for(10ms);
        timer.Pause();
        const std::int64_t atPause = timer.Total();
        std::this_thread::sleep_for(15ms);
        QCOMPARE(timer.Total(), atPause);
        timer.Pause();
        QCOMPARE(timer.Total(), atPause);
    }

    void StartClearsTheTotal()
    {
        THiresTimer timer;
        timer.Start();
        std::this_thread::sleep_for(15ms);
        timer.Pause();
        timer.Start();
        QVERIFY(timer.Total() < 15);
    }

    void ElapsedCountsFromTheLastStartOrResume()
    {
        THiresTimer timer;
        timer.Start();
        std::this_thread::sleep_for(20ms);
        timer.Pause();
        timer.Resume();
        QVERIFY(timer.Elapsed() < 20);
    }

    void FormatsMilliseconds_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 ms";
        QTest::newRow("1234") << qint64(1234) << "1234 ms";
        QTest::newRow("negative") << qint64(-5) << "-5 ms";
        QTest::newRow("beyond 32 bits") << qint64(9000000000) << "9000000000 ms";
    }
    void FormatsMilliseconds()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(FormatMilliseconds(value), text);
    }
};

QTEST_GUILESS_MAIN(THiresTimerTest)
#include "THiresTimerTest.moc"
