/*
 * Checks a message window that queues posted messages and hands them to a callback on the thread
 * that created it. Delivery needs the Qt event loop, so the tests post first and then let pending
 * events run. They cover order, thread, destruction with messages waiting and a missing callback.
 */
#include "foundation/TMessageWindow.h"

#include <QTest>

#include <thread>

using namespace Tallowin;

class TMessageWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void DeliversPostedMessagesOnItsOwnThreadInOrder_data()
    {
        QTest::addColumn<bool>("fromWorker");
        QTest::newRow("posted on the window's thread") << false;
        QTest::newRow("posted from a worker thread") << true;
    }
    void DeliversPostedMessagesOnItsOwnThreadInOrder()
    {
        QFETCH(bool, fromWorker);
        // The callback writes to both lists by reference, so they are declared before the window
        // and outlive it.
        QList<TWindowMessage> received;
        QList<QThread *> threads;
        auto window = ThreadAllocateHWnd([&](const TWindowMessage &message) {
            received.append(message);
            threads.append(QThread::currentThread());
        });
        auto post = [&] {
            for (int i = 0; i < 3; ++i)
                window->Post(UserMessageBase + 20, i, 10 * i);
        };
        if (fromWorker)
            std::thread(post).join();
        else
            post();
        // Even a post from the window's own thread must not call the handler directly.
        QVERIFY(received.isEmpty());
        // QTRY_COMPARE keeps processing events until the size matches or its timeout runs out.
        QTRY_COMPARE(received.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(received[i].Msg, UserMessageBase + 20);
            QCOMPARE(received[i].WParam, static_cast<std::intptr_t>(i));
            QCOMPARE(received[i].LParam, static_cast<std::intptr_t>(10 * i));
            QCOMPARE(threads[i], QThread::currentThread());
        }
    }

    void DiscardsMessagesStillWaitingWhenDestroyed()
    {
        int received = 0;
        auto window = ThreadAllocateHWnd([&](const TWindowMessage &) { ++received; });
        window->Post(UserMessageBase);
        ThreadDeallocateHWnd(window);
        // Deallocating also clears the caller's handle.
        QVERIFY(!window);
        // Gives a leftover message the chance to arrive, so the zero below means something.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(received, 0);
    }

    void IgnoresMessagesWithoutAHandler()
    {
        // Nothing is compared here: the test passes if delivery to an empty callback does not
        // crash.
        auto window = ThreadAllocateHWnd({});
        window->Post(UserMessageBase);
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_GUILESS_MAIN(TMessageWindowTest)
#include "TMessageWindowTest.moc"
