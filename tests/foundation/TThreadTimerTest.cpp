/*
 * Tests a repeating timer that calls its handler from the event loop of its thread. Most cases
 * reach through to the QTimer it holds as a child, so that running state and remaining time can be
 * read without waiting for a tick. The others let the event loop run and count the calls, to see
 * who is passed as sender, that stopping takes effect and where a handler's exception ends up.
 */
#include "foundation/TThreadTimer.h"

#include "foundation/ExceptionHandling.h"

#include <QTest>
#include <QTimer>

#include <thread>

using namespace Tallowin;

namespace {

// findChild gives null when there is no such child, and the tests use the result unchecked, so
// they depend on the QTimer existing from construction on.
QTimer *InnerTimer(TThreadTimer &timer)
{
    return timer.findChild<QTimer *>();
}

} // namespace

class TThreadTimerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void StartsDisabledWithASecondInterval()
    {
        TThreadTimer timer;
        QVERIFY(!timer.Enabled());
        QCOMPARE(timer.Interval(), 1000u);
        QVERIFY(!InnerTimer(timer)->isActive());
    }

    void FiresRepeatedlyWithItselfAsSender()
    {
        TThreadTimer timer;
        int fired = 0;
        TThreadTimer *sender = nullptr;
        timer.SetInterval(1);
        timer.SetOnTimer([&](TThreadTimer &source) {
            sender = &source;
            ++fired;
        });
        timer.SetEnabled(true);
        // Three calls rather than one show that the timer repeats by itself.
        QTRY_VERIFY(fired >= 3);
        QCOMPARE(sender, &timer);
        timer.SetEnabled(false);
        // Taken after the stop, so that a tick still delivered by processEvents would raise fired
        // above it.
        const int atStop = fired;
        QCoreApplication::processEvents();
        QCOMPARE(fired, atStop);
    }

    void RunsOnlyWhenEnabledWithANonZeroInterval_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<uint>("interval");
        QTest::addColumn<bool>("running");
        // Interval 0 means stopped here, unlike a bare QTimer, which with interval 0 fires on each
        // round of the event loop.
        QTest::newRow("enabled, interval 0") << true << 0u << false;
        QTest::newRow("disabled, interval 5") << false << 5u << false;
        QTest::newRow("enabled, interval 5") << true << 5u << true;
    }
    void RunsOnlyWhenEnabledWithANonZeroInterval()
    {
        QFETCH(bool, enabled);
        QFETCH(uint, interval);
        QFETCH(bool, running);
        TThreadTimer timer;
        // No handler is set in this test, so the running state follows from the interval and the
        // enabled flag alone.
        timer.SetInterval(interval);
        timer.SetEnabled(enabled);
        QCOMPARE(InnerTimer(timer)->isActive(), running);
    }

    void RestartsOnlyOnAChangeOrANewHandler_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("same interval") << "same interval" << false;
        QTest::newRow("other interval") << "other interval" << true;
        QTest::newRow("enabled again") << "enabled again" << false;
        QTest::newRow("new handler") << "handler" << true;
    }
    void RestartsOnlyOnAChangeOrANewHandler()
    {
        QFETCH(QString, change);
        QFETCH(bool, restarted);
        TThreadTimer timer;
        // Long enough that the timer does not fire during the test; only the remaining time
        // matters.
        timer.SetInterval(100000);
        timer.SetEnabled(true);
        QTimer *inner = InnerTimer(timer);
        // Let some time run off the current period.
        QTRY_VERIFY(inner->remainingTime() <= 100000 - 100);
        if (change == "same interval")
            timer.SetInterval(100000);
        else if (change == "other interval")
            timer.SetInterval(100001);
        else if (change == "enabled again")
            timer.SetEnabled(true);
        else
            timer.SetOnTimer([](TThreadTimer &) {});
        // The wait above left at most 99900 ms. Without a restart the value stays there, below
        // 99950; a restart lifts it back to about 100000, with 50 ms allowed for reaching this
        // line.
        QCOMPARE(inner->remainingTime() > 100000 - 50, restarted);
    }

    void RefusesToRunOnAThreadWithoutAnEventLoop()
    {
        QString message;
        // A plain std::thread has no Qt event dispatcher, which a QTimer needs to start. The timer
        // is created inside the thread because a QObject belongs to the thread that creates it. An
        // exception of another type would leave the thread function and end the program. The join
        // makes the message ready to read.
        std::thread([&message] {
            TThreadTimer timer;
            timer.SetInterval(10);
            try {
                timer.SetEnabled(true);
            } catch (const EOutOfResources &ex) {
                message = ex.Message();
            }
        }).join();
        QCOMPARE(message, QStringLiteral("Not enough timers available"));
    }

    void HandsAHandlersExceptionToTheApplicationHandler_data()
    {
        QTest::addColumn<bool>("handlerInstalled");
        QTest::newRow("handler installed") << true;
        QTest::newRow("no handler: dropped") << false;
    }
    void HandsAHandlersExceptionToTheApplicationHandler()
    {
        QFETCH(bool, handlerInstalled);
        QStringList reported;
        if (handlerInstalled)
            SetApplicationExceptionHandler(
                [&reported](std::exception_ptr ex) { reported.append(ExceptionMessage(ex)); });
        TThreadTimer timer;
        int fired = 0;
        timer.SetInterval(1);
        timer.SetOnTimer([&fired](TThreadTimer &) {
            ++fired;
            throw std::runtime_error("timer failed");
        });
        timer.SetEnabled(true);
        // A second call shows that the first exception neither stopped the timer nor broke out of
        // the event loop.
        QTRY_VERIFY(fired >= 2);
        SetApplicationExceptionHandler({});
        if (handlerInstalled) {
            QVERIFY(reported.size() >= 2);
            QCOMPARE(reported.first(), QStringLiteral("timer failed"));
        } else {
            QVERIFY(reported.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TThreadTimerTest)
#include "TThreadTimerTest.moc"
