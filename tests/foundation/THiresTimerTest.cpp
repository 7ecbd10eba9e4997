/*
 * Checks a stopwatch that adds up running time in milliseconds and leaves out pauses. Most tests
 * give the timer a hand-driven clock, move it between Start, Pause and Resume, and read Total or
 * Elapsed. One test uses the real clock, and the last covers the text form of a duration.
 */
#include "foundation/THiresTimer.h"

#include <QTest>

#include <thread>

using namespace Tallowin;
using namespace std::chrono_literals;

namespace {

/// A clock the test moves by hand, so the timings do not depend on how busy the machine is.
struct TFakeClock
{
    void Advance(std::chrono::nanoseconds step) { Now += step.count(); }
    // The reader captures this, so later calls to Advance show through it. The clock must outlive
    // the timer, which is why each test declares it first.
    THiresTimer::TClock Reader()
    {
        return [this] { return Now; };
    }

    // Counted in nanoseconds and not starting at zero, so a raw reading can't pass for a duration:
    // 30 ms after the start it stands at 1030 ms.
    std::int64_t Now = 1000000000;
};

} // namespace

class THiresTimerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void AddsUpTheRunningSegmentsOnly()
    {
        TFakeClock clock;
        THiresTimer timer(clock.Reader());
        timer.Start();
        clock.Advance(30ms);
        timer.Pause();
        clock.Advance(40ms);
        timer.Resume();
        clock.Advance(20ms);
        // The timer is still running here, so Total has to include the open segment: 30 + 20 = 50.
        const std::int64_t total = timer.Total();
        QVERIFY2(total >= 50, qPrintable(QString::number(total)));
        // The paused 40 ms would bring it to 90.
        QVERIFY2(total < 90, qPrintable(QString::number(total)));
    }

    void StandsStillWhilePaused()
    {
        TFakeClock clock;
        THiresTimer timer(clock.Reader());
        timer.Start();
        clock.Advance(10ms);
        timer.Pause();
        const std::int64_t atPause = timer.Total();
        clock.Advance(15ms);
        QCOMPARE(timer.Total(), atPause);
        // A second Pause while paused must not add the 15 ms that have passed since the first.
        timer.Pause();
        QCOMPARE(timer.Total(), atPause);
    }

    void StartClearsTheTotal()
    {
        TFakeClock clock;
        THiresTimer timer(clock.Reader());
        timer.Start();
        clock.Advance(15ms);
        timer.Pause();
        timer.Start();
        // The clock has not moved since the second Start, so any 15 here would be left over from
        // the first run.
        QVERIFY(timer.Total() < 15);
    }

    void ElapsedCountsFromTheLastStartOrResume()
    {
        TFakeClock clock;
        THiresTimer timer(clock.Reader());
        timer.Start();
        clock.Advance(20ms);
        timer.Pause();
        timer.Resume();
        // Elapsed covers just the current segment, in contrast to Total, which would still hold
        // the first 20 ms.
        QVERIFY(timer.Elapsed() < 20);
    }

    void RunsOnTheSystemClockByDefault()
    {
        THiresTimer timer;
        timer.Start();
        std::this_thread::sleep_for(5ms);
        // A sleep lasts at least as long as asked; how much longer depends on the machine.
        QVERIFY2(timer.Elapsed() >= 5, qPrintable(QString::number(timer.Elapsed())));
    }

    void FormatsMilliseconds_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 ms";
        QTest::newRow("1234") << qint64(1234) << "1234 ms";
        QTest::newRow("negative") << qint64(-5) << "-5 ms";
        // This is above 4294967296, so a value cut to 32 bits would print a different number.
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
