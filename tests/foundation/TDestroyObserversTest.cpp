/*
 * Tests the registry of destroy handlers: AddDestroyObserver registers a handler, WatchObject
 * marks an object, and the object's end or a call to AnnounceDestruction runs the handlers.
 * Handlers write to a string list that the tests compare with the expected announcements.
 * Registrations are shared by the whole process, so tests that add handlers take them out again
 * before returning; otherwise a later test would call into dead locals. Qt Test runs the slots in
 * the order of their declaration, which is why the shut-down test stands at the end.
 */
#include "foundation/TDestroyObservers.h"

#include <QTest>

#include <stdexcept>

using namespace Tallowin;

namespace {

/// A destroy observer that records the objects announced to it.
class TListener : public QObject
{
    Q_OBJECT
public:
    explicit TListener(QStringList &log) : FLog(log) {}
    // Logs "listener:view" for a listener named "listener" and a sender named "view". The sender's
    // name must still be readable while its destruction is announced.
    void Destroyed(QObject *sender) { FLog.append(objectName() + QLatin1Char(':') + sender->objectName()); }
    // Differs from Destroyed in its log text, so a test can tell which of two registrations on one
    // object was called.
    void Other(QObject *sender) { FLog.append(objectName() + QStringLiteral(" other:") + sender->objectName()); }

private:
    // Refers to the test's own list, which therefore has to be declared before the listener.
    QStringList &FLog;
};

std::unique_ptr<QObject> Named(const QString &name)
{
    auto object = std::make_unique<QObject>();
    object->setObjectName(name);
    return object;
}

} // namespace

class TDestroyObserversTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void AnnouncesWatchedObjectsOnly_data()
    {
        QTest::addColumn<bool>("watch");
        QTest::addColumn<QStringList>("announced");
        QTest::newRow("watched") << true << QStringList{QStringLiteral("listener:view")};
        QTest::newRow("not watched") << false << QStringList();
    }
    void AnnouncesWatchedObjectsOnly()
    {
        QFETCH(bool, watch);
        QFETCH(QStringList, announced);
        QStringList log;
        TListener listener(log);
        listener.setObjectName(QStringLiteral("listener"));
        AddDestroyObserver(&listener, &TListener::Destroyed);
        auto view = Named(QStringLiteral("view"));
        if (watch)
            WatchObject(view.get());
        // Deleting the object is the trigger. The log is compared straight afterwards, so the
        // handlers must have run by the time reset() returns.
        view.reset();
        QCOMPARE(log, announced);
        RemoveDestroyObserver(&listener, &TListener::Destroyed);
    }

    // A registration is identified by object and method together: adding the same pair again
    // changes nothing, while another method on the same object counts as a second handler.
    void HandlerRegistrationFollowsItsIdentity_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("announced");
        QTest::newRow("added twice, called once") << QStringLiteral("add add") << QStringList{"l:w"};
        QTest::newRow("removed") << QStringLiteral("add remove") << QStringList();
        QTest::newRow("two methods") << QStringLiteral("add other") << QStringList{"l:w", "l other:w"};
        // "add other remove" registers both methods and then takes out Destroyed, so only "l
        // other:w" is logged.
        QTest::newRow("remove of one method keeps the other")
            << QStringLiteral("add other remove") << QStringList{"l other:w"};
    }
    void HandlerRegistrationFollowsItsIdentity()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, announced);
        QStringList log;
        TListener listener(log);
        listener.setObjectName(QStringLiteral("l"));
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("add"))
                AddDestroyObserver(&listener, &TListener::Destroyed);
            else if (step == QLatin1String("other"))
                AddDestroyObserver(&listener, &TListener::Other);
            else
                RemoveDestroyObserver(&listener, &TListener::Destroyed);
        }
        auto watched = Named(QStringLiteral("w"));
        WatchObject(watched.get());
        watched.reset();
        QCOMPARE(log, announced);
        // Both methods are removed whatever the steps did, so removing a handler that is not
        // registered must do no harm: the "removed" row has neither left at this point.
        RemoveDestroyObserver(&listener, &TListener::Destroyed);
        RemoveDestroyObserver(&listener, &TListener::Other);
    }

    // The listener is both the key of a handler and the object announced. Its own handler must be
    // dropped without a call, although it was registered first, while the other listener still
    // hears "o:l".
    void HandlersKeyedByTheDyingObjectAreDroppedUnheard()
    {
        QStringList log;
        auto listener = std::make_unique<TListener>(log);
        listener->setObjectName(QStringLiteral("l"));
        TListener other(log);
        other.setObjectName(QStringLiteral("o"));
        AddDestroyObserver(listener.get(), &TListener::Destroyed);
        AddDestroyObserver(&other, &TListener::Destroyed);
        WatchObject(listener.get());
        AnnounceDestruction(listener.get());
        QCOMPARE(log, QStringList{QStringLiteral("o:l")});
        listener.reset(); // already announced: not again
        QCOMPARE(log, QStringList{QStringLiteral("o:l")});
        RemoveDestroyObserver(&other, &TListener::Destroyed);
    }

    // The first handler removes the second during the same announcement, so the registry has to
    // notice removals made while it is calling handlers.
    void HandlerRemovedByAnEarlierOneIsNotCalled()
    {
        QStringList log;
        QObject first;
        QObject second;
        AddDestroyObserver({&first, "remove second",
                            [&](QObject *) {
                                log.append(QStringLiteral("first"));
                                // The function is left empty, so it plays no part in finding the
                                // registration; the key object and the name do that.
                                RemoveDestroyObserver({&second, "second", {}}, &second);
                            }},
                           &first);
        AddDestroyObserver({&second, "second", [&](QObject *) { log.append(QStringLiteral("second")); }}, &second);
        auto watched = Named(QStringLiteral("w"));
        WatchObject(watched.get());
        watched.reset();
        QCOMPARE(log, QStringList{QStringLiteral("first")});
        // The handler captures the local log by reference, so it must not stay registered after
        // this function.
        RemoveDestroyObserver({&first, "remove second", {}}, &first);
    }

    // Covers two routes to a failing handler: an explicit announcement lets the exception reach
    // the caller, while the same failure during an object's destruction must stay inside.
    void ExplicitAnnouncementPassesHandlerErrorsOn()
    {
        QObject key;
        AddDestroyObserver({&key, "fails", [](QObject *) { throw std::runtime_error("handler failed"); }}, &key);
        auto watched = Named(QStringLiteral("w"));
        WatchObject(watched.get());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AnnounceDestruction(watched.get()));
        auto quiet = Named(QStringLiteral("q"));
        WatchObject(quiet.get());
        quiet.reset(); // a failing handler during QObject::destroyed is logged, not thrown out of a destructor
        // Comes before watched is destroyed at the end of the function, so the throwing handler
        // cannot run for it again.
        RemoveDestroyObserver({&key, "fails", {}}, &key);
    }

    // There is nothing to compare: the test passes when both calls return.
    void IgnoresNull()
    {
        WatchObject(nullptr);
        AnnounceDestruction(nullptr);
    }

    // Last: shut-down is for the whole process.
    void NothingIsAnnouncedAfterShutDown()
    {
        QStringList log;
        TListener listener(log);
        listener.setObjectName(QStringLiteral("l"));
        AddDestroyObserver(&listener, &TListener::Destroyed);
        auto before = Named(QStringLiteral("before"));
        WatchObject(before.get());
        // Both sides of the shut-down are covered: "before" was watched earlier and dies later,
        // while "after" is watched, and the handler added again, only once the registry is down.
        ShutDownDestroyObservers();
        before.reset();
        auto after = Named(QStringLiteral("after"));
        WatchObject(after.get());
        AddDestroyObserver(&listener, &TListener::Destroyed);
        after.reset();
        QVERIFY(log.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TDestroyObserversTest)
#include "TDestroyObserversTest.moc"
