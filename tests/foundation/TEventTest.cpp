/*
 * Checks events, which bind a handler to an object: how two are compared, how a call passes its
 * sender and arguments on, and what happens once the object is gone. THandler records what it
 * receives, and the tests read its lists afterwards. The last test covers the lookup of event
 * types by QMetaType and the reading of an event out of a QVariant.
 */
#include "foundation/TEvent.h"

#include "support/QObjectText.h"

#include <QTest>

#include <memory>

using namespace Tallowin;

namespace EventFixtures {

class THandler : public QObject
{
    Q_OBJECT
public:
    void OnNotify(QObject *sender) { Senders << sender; }
    // Has the same signature and body as OnNotify, so only the method's identity can tell the two
    // handlers apart.
    void OnOther(QObject *sender) { Senders << sender; }
    void OnSQL(QObject *sender, const QString &sql)
    {
        Q_UNUSED(sender);
        Texts << sql;
    }

    QList<QObject *> Senders;
    QStringList Texts;
};

} // namespace EventFixtures

using namespace EventFixtures;

class TEventTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TellsHandlersApartByObjectAndMethod_data()
    {
        QTest::addColumn<int>("other");
        QTest::addColumn<bool>("same");

        QTest::newRow("same object and method") << 0 << true;
        QTest::newRow("other method") << 1 << false;
        QTest::newRow("other object") << 2 << false;
        QTest::newRow("no handler") << 3 << false;
    }
    void TellsHandlersApartByObjectAndMethod()
    {
        // An index into candidates below: 0 is the same handler, 1 another method, 2 another
        // object and 3 an empty event.
        QFETCH(int, other);
        QFETCH(bool, same);
        THandler first;
        THandler second;
        const TNotifyEvent event = TNotifyEvent::FromMethod(&first, &THandler::OnNotify);
        const TNotifyEvent candidates[] = {TNotifyEvent::FromMethod(&first, &THandler::OnNotify),
                                           TNotifyEvent::FromMethod(&first, &THandler::OnOther),
                                           TNotifyEvent::FromMethod(&second, &THandler::OnNotify), TNotifyEvent()};
        QCOMPARE(event.SameHandler(candidates[other]), same);
        QCOMPARE(event == candidates[other], same);
    }

    void TwoEmptyEventsHoldTheSameHandler() { QVERIFY(TNotifyEvent().SameHandler(TNotifyEvent())); }

    void CallsHandlerWithSenderAndArguments()
    {
        THandler handler;
        QObject sender;
        TNotifyEvent notify = TNotifyEvent::FromMethod(&handler, &THandler::OnNotify);
        TSQLEvent sql = TSQLEvent::FromMethod(&handler, &THandler::OnSQL);
        notify(&sender);
        sql(&sender, QStringLiteral("select 1"));
        QCOMPARE(handler.Senders, QList<QObject *>{&sender});
        QCOMPARE(handler.Texts, QStringList{"select 1"});
    }

    void CallingEventWithoutLiveHandlerDoesNothing()
    {
        TNotifyEvent empty;
        empty(nullptr);
        auto handler = std::make_unique<THandler>();
        TNotifyEvent event = TNotifyEvent::FromMethod(handler.get(), &THandler::OnNotify);
        handler.reset();
        // The event still counts as assigned after its object has died; only Data() turns null.
        // IsAssigned() therefore does not tell whether a call will reach a handler.
        QVERIFY(event.IsAssigned());
        QCOMPARE(event.Data(), nullptr);
        event(nullptr);
    }

    void HandlerMayClearItsOwnEventWhileRunning()
    {
        int calls = 0;
        QObject owner;
        TNotifyEvent event;
        // The handler replaces the event that is running it and then still uses its captured
        // calls. The event must keep the function alive until it returns, or the increment would
        // read destroyed captures.
        event = TNotifyEvent(&owner, "clears", [&event, &calls](QObject *) {
            event = TNotifyEvent();
            ++calls;
        });
        event(nullptr);
        QCOMPARE(calls, 1);
        QVERIFY(!event.IsAssigned());
    }

    void KnowsRegisteredEventTypes()
    {
        const TEventTypeInfo *notify = FindEventType(QMetaType::fromType<TNotifyEvent>());
        QVERIFY(notify);
        QCOMPARE(notify->ParameterTypes, QList<QMetaType>{QMetaType::fromType<QObject *>()});
        const TEventTypeInfo *sql = FindEventType(QMetaType::fromType<TSQLEvent>());
        QVERIFY(sql);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(sql->ParameterTypes,
                 (QList<QMetaType>{QMetaType::fromType<QObject *>(), QMetaType::fromType<QString>()}));
        // A type that is not an event gives null, and so does a variant holding one, as the last
        // check shows.
        QCOMPARE(FindEventType(QMetaType::fromType<QString>()), nullptr);

        THandler handler;
        const QVariant value = QVariant::fromValue(TNotifyEvent::FromMethod(&handler, &THandler::OnNotify));
        const TEventBase *base = EventFromVariant(value);
        QVERIFY(base);
        QCOMPARE(base->Data(), &handler);
        QCOMPARE(EventFromVariant(QVariant(5)), nullptr);
    }
};

QTEST_GUILESS_MAIN(TEventTest)
#include "TEventTest.moc"
