/*
 * Checks how the binder joins an event property of a source object to methods of target objects,
 * all found by name, and how it takes such bindings apart. A raise of a TButton event goes to the
 * adapter registered for its event type, which calls the bound targets in turn; each TTargetModel
 * writes its calls into a list that the test compares. ActionBinder() is shared by the tests, so
 * initTestCase registers what it needs once, and bindings left over go when their button or model
 * is destroyed. Tests that need a binder without those adapters make a local one.
 */
#include "ui/TActionBinding.h"

#include "support/RaisedMessage.h"
#include "ui/EBindingException.h"
#include "ui/TEventSourceInfos.h"

#include <QTest>

#include <functional>

using namespace Tallowin;
using Tallowin::Test::RaisedMessage;

namespace ActionFixtures {

/// An event that answers a number: handlers are functions.
class TCountEvent : public TEvent<TCountEvent, int>
{
public:
    using TEvent::TEvent;
};

/// An event type no adapter is registered for.
class TOrphanEvent : public TEvent<TOrphanEvent, void, int>
{
public:
    using TEvent::TEvent;
};

/// An event whose flag, passed by reference, reaches every handler in turn (as a close query).
class TQueryEvent : public TEvent<TQueryEvent, void, bool &>
{
public:
    using TEvent::TEvent;
};

} // namespace ActionFixtures

// The macro has to stand in the global namespace and before the first use of the types in a
// QVariant or a property, so ActionFixtures is closed here and opened again below.
Q_DECLARE_METATYPE(ActionFixtures::TCountEvent)
Q_DECLARE_METATYPE(ActionFixtures::TOrphanEvent)
Q_DECLARE_METATYPE(ActionFixtures::TQueryEvent)

namespace ActionFixtures {

// The adapter between TQueryEvent and the bound methods: HandlerValue gives the event that calls
// EventHandler, and EventHandler hands the arguments to the targets through Dispatch.
class TQueryEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender, bool &canClose)
    {
        // The layout of a Qt meta-call: place 0 is for the result, null because the handlers
        // return nothing, then the address of each argument. As canClose is a reference, its
        // address is that of the caller's own variable, so what one target writes is seen by the
        // next target and by the caller; a local copy here would lose it.
        void *argv[] = {nullptr, &sender, &canClose};
        Dispatch(argv);
    }

protected:
    QVariant HandlerValue() override
    {
        return QVariant::fromValue(TQueryEvent::FromMethod(this, &TQueryEventSourceInfo::EventHandler));
    }
};

/// An adapter whose EventHandler does not fit its event type.
class TMisfitSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    // One parameter more than TNotifyEvent has, the event type the test tries to register this
    // adapter for.
    Q_INVOKABLE void EventHandler(QObject *sender, int extra)
    {
        Q_UNUSED(sender);
        Q_UNUSED(extra);
    }

protected:
    QVariant HandlerValue() override { return QVariant(); }
};

/// A control-like source: events of every kind the tests bind.
class TButton : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(Tallowin::TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(Tallowin::TNotifyEvent OnDestroy READ OnDestroy WRITE SetOnDestroy)
    Q_PROPERTY(Tallowin::TSQLEvent OnSQL READ OnSQL WRITE SetOnSQL)
    Q_PROPERTY(ActionFixtures::TCountEvent OnCount READ OnCount WRITE SetOnCount)
    Q_PROPERTY(ActionFixtures::TOrphanEvent OnOrphan READ OnOrphan WRITE SetOnOrphan)
    Q_PROPERTY(ActionFixtures::TQueryEvent OnQuery READ OnQuery WRITE SetOnQuery)
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value) { FCaption = value; }
    TNotifyEvent OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent &value) { FOnClick = value; }
    TNotifyEvent OnDestroy() const { return FOnDestroy; }
    void SetOnDestroy(const TNotifyEvent &value) { FOnDestroy = value; }
    TSQLEvent OnSQL() const { return FOnSQL; }
    void SetOnSQL(const TSQLEvent &value) { FOnSQL = value; }
    TCountEvent OnCount() const { return FOnCount; }
    void SetOnCount(const TCountEvent &value) { FOnCount = value; }
    TOrphanEvent OnOrphan() const { return FOnOrphan; }
    void SetOnOrphan(const TOrphanEvent &value) { FOnOrphan = value; }
    TQueryEvent OnQuery() const { return FOnQuery; }
    void SetOnQuery(const TQueryEvent &value) { FOnQuery = value; }

    /// What a click does: the bound handlers run, or the button's own behaviour when none is.
    void Click()
    {
        // An event without a handler counts as false; the binder must therefore clear the property
        // when the last binding goes, or the button would not fall back to its own behaviour.
        if (FOnClick) {
            FOnClick(this);
        } else {
            ++OwnBehaviour;
        }
    }
    // Raised without a check: with no handler the call has to do nothing, which the OnClick rows
    // of BindsTheFormOfAMethodThatFitsTheEvent depend on.
    void RunSQL(const QString &sql) { FOnSQL(this, sql); }
    bool Query()
    {
        // Stays true when no handler writes to it; otherwise the last handler to write decides.
        bool canClose = true;
        FOnQuery(this, canClose);
        return canClose;
    }

    int OwnBehaviour = 0;

private:
    QString FCaption;
    TNotifyEvent FOnClick;
    TNotifyEvent FOnDestroy;
    TSQLEvent FOnSQL;
    TCountEvent FOnCount;
    TOrphanEvent FOnOrphan;
    TQueryEvent FOnQuery;
};

/// A view model with methods of many signatures; records each call as "<name>.<method>".
class TTargetModel : public QObject
{
    Q_OBJECT
public:
    // The list is shared between models, which gives the order of calls across them. It is not
    // owned and has to outlive the model, so the tests declare it first.
    explicit TTargetModel(const QString &name, QStringList *calls) : FCalls(calls) { setObjectName(name); }

    Q_INVOKABLE void Execute(QObject *sender)
    {
        LastSender = sender;
        Record("Execute");
    }
    Q_INVOKABLE void Refresh(QObject *sender)
    {
        Q_UNUSED(sender);
        Record("Refresh");
    }
    Q_INVOKABLE void NoParams() {}
    // The default argument makes moc list the method twice, as Reload(QObject*) and as Reload().
    // Add has to pick the form with the sender and not stop at the one without parameters.
    Q_INVOKABLE void Reload(QObject *sender = nullptr)
    {
        Q_UNUSED(sender);
        Record("Reload");
    }
    Q_INVOKABLE void Open(QObject *sender)
    {
        Q_UNUSED(sender);
        Record("Open");
    }
    Q_INVOKABLE void Open(QObject *sender, const QString &sql)
    {
        Q_UNUSED(sender);
        Record("Open:" + sql);
    }
    Q_INVOKABLE void TwoParams(QObject *sender, int value)
    {
        Q_UNUSED(sender);
        Q_UNUSED(value);
    }
    Q_INVOKABLE void WrongType(int value) { Q_UNUSED(value); }
    Q_INVOKABLE int Returns(QObject *sender)
    {
        Q_UNUSED(sender);
        return 0;
    }
    Q_INVOKABLE int Count(QObject *sender)
    {
        Q_UNUSED(sender);
        return 1;
    }
    // C++ would turn bool into int, but TCountEvent answers int and the binder wants the same
    // type.
    Q_INVOKABLE bool CountBool(QObject *sender)
    {
        Q_UNUSED(sender);
        return true;
    }
    // Fits TOrphanEvent exactly, so that binding it can fail for one reason only, the adapter that
    // is not registered.
    Q_INVOKABLE void OrphanHandler(QObject *sender, int value)
    {
        Q_UNUSED(sender);
        Q_UNUSED(value);
    }
    Q_INVOKABLE void ExecuteSQL(QObject *sender, const QString &sql)
    {
        Q_UNUSED(sender);
        Record("ExecuteSQL:" + sql);
    }
    Q_INVOKABLE void Forbid(QObject *sender, bool &canClose)
    {
        Q_UNUSED(sender);
        // Recorded before the write, so the list shows the value the target received and not the
        // one it left.
        Record(canClose ? "Forbid:true" : "Forbid:false");
        canClose = false;
    }
    Q_INVOKABLE void Allow(QObject *sender, bool &canClose)
    {
        Q_UNUSED(sender);
        Record(canClose ? "Allow:true" : "Allow:false");
        canClose = true;
    }
    /// Runs the hook (a test's removal), then records.
    Q_INVOKABLE void Hooked(QObject *sender)
    {
        Q_UNUSED(sender);
        // The hook may remove this very binding while its call is running; the call still goes on
        // to Record.
        if (Hook) {
            Hook();
        }
        Record("Hooked");
    }

    std::function<void()> Hook;
    QObject *LastSender = nullptr;

private Q_SLOTS:
    // A private slot is in the meta-object but not public: the binder finds it and refuses it with
    // a message of its own, other than the one for an unknown name.
    void Hidden(QObject *sender) { Q_UNUSED(sender); }

private:
    void Record(const QString &method) { *FCalls << objectName() + QLatin1Char('.') + method; }

    QStringList *FCalls;
};

} // namespace ActionFixtures

using namespace ActionFixtures;

class TActionBindingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. TCountEvent and TOrphanEvent are made known without an adapter:
    // rows that bind OnCount expect a signature message and not a missing adapter, so the
    // signature is checked first. TQueryEvent gets its adapter here; TNotifyEvent and TSQLEvent
    // have theirs in ActionBinder() already.
    void initTestCase()
    {
        RegisterEventType<TCountEvent>();
        RegisterEventType<TOrphanEvent>();
        ActionBinder().RegisterEventHandler<TQueryEvent, TQueryEventSourceInfo>();
    }

    void CallsBoundMethodWithSender()
    {
        QStringList calls;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        // Both names are given in another letter case than declared; they are matched ignoring
        // case, and the entry in calls shows the method that was reached.
        ActionBinder().Add(&button, QStringLiteral("onclick"), &model, QStringLiteral("EXECUTE"));
        button.Click();
        QCOMPARE(calls, QStringList{"model.Execute"});
        QCOMPARE(model.LastSender, &button);
        QCOMPARE(button.OwnBehaviour, 0);
    }

    // The rows fix which check answers first. WrongType has one parameter, so the count fits and
    // the type is reported; Returns has the right parameter, so its result is reported;
    // OrphanHandler fits in full, so the missing adapter is reported. Type names appear without
    // their namespace.
    void RaisesForMethodThatDoesNotFitTheEvent_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("message");

        QTest::newRow("no parameters") << "OnClick"
                                       << "NoParams"
                                       << "Number of parameters do not match for NoParams and TNotifyEvent";
        QTest::newRow("one parameter too many") << "OnClick"
                                                << "TwoParams"
                                                << "Number of parameters do not match for TwoParams and TNotifyEvent";
        QTest::newRow("parameter type") << "OnClick"
                                        << "WrongType"
                                        << "Type of parameters do not match for WrongType and TNotifyEvent";
        QTest::newRow("function for a procedure") << "OnClick"
                                                  << "Returns"
                                                  << "Method types do not match for Returns and TNotifyEvent";
        QTest::newRow("procedure for a function") << "OnCount"
                                                  << "Execute"
                                                  << "Method types do not match for Execute and TCountEvent";
        QTest::newRow("result type") << "OnCount"
                                     << "CountBool"
                                     << "Method return types do not match for CountBool and TCountEvent";
        QTest::newRow("SQL event without the text") << "OnSQL"
                                                    << "Execute"
                                                    << "Number of parameters do not match for Execute and TSQLEvent";
        QTest::newRow("reference parameter missing") << "OnQuery"
                                                     << "Execute"
                                                     << "Number of parameters do not match for Execute and TQueryEvent";
        QTest::newRow("unknown method") << "OnClick"
                                        << "Missing"
                                        << "Method Missing not found in TTargetModel";
        QTest::newRow("unknown event") << "OnNope"
                                       << "Execute"
                                       << "Method not found TButton.OnNope";
        QTest::newRow("property that is no event") << "Caption"
                                                   << "Execute"
                                                   << "Method not found TButton.Caption";
        QTest::newRow("event type without adapter") << "OnOrphan"
                                                    << "OrphanHandler"
                                                    << "Event handler not found for TOrphanEvent";
        QTest::newRow("method that is not published") << "OnClick"
                                                      << "Hidden"
                                                      << "Published method not found: TTargetModel.Hidden";
        QTest::newRow("destroy event") << "OnDestroy"
                                       << "Execute"
                                       << "OnDestroy cannot be bound";
        // The refusal ignores the case of the name given and spells it in one way in the message.
        QTest::newRow("destroy event in lower case") << "ondestroy"
                                                     << "Execute"
                                                     << "OnDestroy cannot be bound";
        QTest::newRow("destroy event in upper case") << "ONDESTROY"
                                                     << "Execute"
                                                     << "OnDestroy cannot be bound";
    }
    void RaisesForMethodThatDoesNotFitTheEvent()
    {
        QFETCH(QString, event);
        QFETCH(QString, method);
        QFETCH(QString, message);
        QStringList calls;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        QCOMPARE(RaisedMessage([&] { ActionBinder().Add(&button, event, &model, method); }), message);
        // A refused Add leaves no binding behind. Has is also asked about names that do not exist,
        // such as OnNope, and answers false instead of raising.
        QVERIFY(!ActionBinder().Has(&button, event, &model, method));
    }

    // A method that does not fit raises EBindingException; binding the same pair again does not,
    // so code that catches EBindingException does not see a double binding.
    void RaisesForBindingException_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("isBindingException");

        QTest::newRow("signature") << "NoParams" << true;
        QTest::newRow("twice") << "Execute" << false;
    }
    void RaisesForBindingException()
    {
        QFETCH(QString, method);
        QFETCH(bool, isBindingException);
        QStringList calls;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        if (method == QLatin1String("Execute")) {
            ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, method);
        }
        bool caughtBinding = false;
        try {
            ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, method);
        } catch (const EBindingException &) {
            caughtBinding = true;
        } catch (const ECustomException &) {
        }
        QCOMPARE(caughtBinding, isBindingException);
    }

    void CallsTargetsInBindingOrder()
    {
        QStringList calls;
        TButton button;
        TTargetModel first(QStringLiteral("first"), &calls);
        TTargetModel second(QStringLiteral("second"), &calls);
        ActionBinder().Add(&button, QStringLiteral("OnClick"), &second, QStringLiteral("Refresh"));
        ActionBinder().Add(&button, QStringLiteral("OnClick"), &first, QStringLiteral("Execute"));
        ActionBinder().Add(&button, QStringLiteral("OnClick"), &second, QStringLiteral("Execute"));
        button.Click();
        // The order is that of the Add calls and is not grouped by target: second comes before and
        // after first.
        QCOMPARE(calls, (QStringList{"second.Refresh", "first.Execute", "second.Execute"}));
    }

    void BindsTheFormOfAMethodThatFitsTheEvent_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("method with a default argument") << "OnClick"
                                                        << "Reload" << QStringList{"model.Reload"};
        QTest::newRow("overload for the notify event") << "OnClick"
                                                       << "Open" << QStringList{"model.Open"};
        // Two overloads share the name; the event has a sender and a text, so the one with two
        // parameters is taken, although the name is given in small letters.
        QTest::newRow("overload for the SQL event") << "OnSQL"
                                                    << "open" << QStringList{"model.Open:select 2"};
    }
    void BindsTheFormOfAMethodThatFitsTheEvent()
    {
        QFETCH(QString, event);
        QFETCH(QString, method);
        QFETCH(QStringList, calls);
        QStringList actual;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &actual);
        ActionBinder().Add(&button, event, &model, method);
        // Both events are raised in each row, so a handler bound to the wrong event would add an
        // entry to the list.
        button.Click();
        button.RunSQL(QStringLiteral("select 2"));
        QCOMPARE(actual, calls);
    }

    void RaisesWhenSameTargetAndMethodAreBoundTwice_data()
    {
        QTest::addColumn<QString>("again");

        QTest::newRow("same name") << "Execute";
        // Both spellings mean the same method; were the comparison exact, the second Add would
        // pass and each click would call it twice.
        QTest::newRow("other letter case") << "execute";
    }
    void RaisesWhenSameTargetAndMethodAreBoundTwice()
    {
        QFETCH(QString, again);
        QStringList calls;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Execute"));
        QCOMPARE(RaisedMessage([&] { ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, again); }),
                 QStringLiteral("Action binding already exists"));
        button.Click();
        QCOMPARE(calls, QStringList{"model.Execute"});
    }

    void RefusesEventThatHasAHandlerOfItsOwn()
    {
        QStringList calls;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        int own = 0;
        // Set directly and not through the binder. The setter replaces the handler, so a binding
        // put in its place would silence this one; Add has to refuse instead.
        button.SetOnClick(TNotifyEvent(&button, "own", [&own](QObject *) { ++own; }));
        QCOMPARE(RaisedMessage([&] {
                     ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Execute"));
                 }),
                 QStringLiteral("Source event handler already assigned"));
        button.Click();
        QCOMPARE(own, 1);
        QCOMPARE(calls, QStringList());
    }

    void RemovingLastBindingRestoresUnassignedEvent()
    {
        QStringList calls;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Execute"));
        ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Refresh"));
        QVERIFY(ActionBinder().Has(&button, QStringLiteral("onClick"), &model, QStringLiteral("refresh")));

        ActionBinder().Remove(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Refresh"));
        QVERIFY(!ActionBinder().Has(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Refresh")));
        // One target is left, so the event keeps its handler; it becomes unassigned only with the
        // last binding, when Execute goes below.
        QVERIFY(button.OnClick().IsAssigned());
        button.Click();
        QCOMPARE(calls, QStringList{"model.Execute"});

        ActionBinder().Remove(&button, QStringLiteral("onclick"), &model, QStringLiteral("EXECUTE"));
        QVERIFY(!button.OnClick().IsAssigned());
        button.Click();
        QCOMPARE(button.OwnBehaviour, 1);
        QCOMPARE(calls, QStringList{"model.Execute"});
    }

    void RemovingUnknownBindingDoesNothing()
    {
        QStringList calls;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        // Removing must neither raise nor touch the event, so a caller need not ask Has first; the
        // second click of TargetRemovedWhileEventRunsIsNotCalled can remove a binding that is
        // already gone.
        ActionBinder().Remove(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Execute"));
        QVERIFY(!button.OnClick().IsAssigned());
    }

    void TargetRemovedWhileEventRunsIsNotCalled_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("expected");

        // The target is already running, so it still records its call; its removal must not cost
        // the next target its turn.
        QTest::newRow("itself") << "Hooked" << QStringList{"model.Hooked", "other.Execute"};
        // Removed before its turn came, it must not be called, though it was bound when the click
        // began.
        QTest::newRow("a later target") << "other" << QStringList{"model.Hooked"};
        QTest::newRow("every target") << "all" << QStringList{"model.Hooked"};
    }
    void TargetRemovedWhileEventRunsIsNotCalled()
    {
        QFETCH(QString, removed);
        QFETCH(QStringList, expected);
        QStringList calls;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        TTargetModel other(QStringLiteral("other"), &calls);
        ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Hooked"));
        ActionBinder().Add(&button, QStringLiteral("OnClick"), &other, QStringLiteral("Execute"));
        model.Hook = [&] {
            if (removed == QLatin1String("Hooked")) {
                ActionBinder().Remove(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Hooked"));
            } else if (removed == QLatin1String("other")) {
                ActionBinder().Remove(&button, QStringLiteral("OnClick"), &other, QStringLiteral("Execute"));
            } else {
                // This empties the event while it is being raised: the running call still finishes
                // and no target after it is called.
                ActionBinder().RemoveBindingsForObject(&button);
            }
        };
        button.Click();
        QCOMPARE(calls, expected);
        calls.clear();
        button.Click();
        // In the second click Hooked is called only where the first removed the other target; in
        // the other rows its own binding is gone.
        QCOMPARE(calls.contains(QStringLiteral("model.Hooked")), removed == QLatin1String("other"));
    }

    void DestroyingTargetRemovesItsBindings()
    {
        QStringList calls;
        TButton button;
        TTargetModel survivor(QStringLiteral("survivor"), &calls);
        {
            // The block ends the target while the button lives on. The binder has to drop both its
            // bindings by then, or the click below would call a destroyed object.
            TTargetModel doomed(QStringLiteral("doomed"), &calls);
            ActionBinder().Add(&button, QStringLiteral("OnClick"), &doomed, QStringLiteral("Execute"));
            ActionBinder().Add(&button, QStringLiteral("OnSQL"), &doomed, QStringLiteral("ExecuteSQL"));
            ActionBinder().Add(&button, QStringLiteral("OnClick"), &survivor, QStringLiteral("Execute"));
        }
        // doomed was the only target of OnSQL, so that event is unassigned; OnClick still has
        // survivor.
        QVERIFY(!button.OnSQL().IsAssigned());
        QVERIFY(button.OnClick().IsAssigned());
        button.Click();
        QCOMPARE(calls, QStringList{"survivor.Execute"});
    }

    void DestroyingSourceRemovesItsBindings()
    {
        QStringList calls;
        TTargetModel model(QStringLiteral("model"), &calls);
        {
            TButton button;
            ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Execute"));
        }
        // A new source gets no binding from the gone one, even at the same address.
        TButton next;
        QVERIFY(!ActionBinder().Has(&next, QStringLiteral("OnClick"), &model, QStringLiteral("Execute")));
        // If next has the address of the old button, a leftover entry would make this Add fail as
        // a double binding.
        ActionBinder().Add(&next, QStringLiteral("OnClick"), &model, QStringLiteral("Execute"));
        next.Click();
        QCOMPARE(calls, QStringList{"model.Execute"});
    }

    void RemoveBindingsForObjectUnassignsEventsOfSource()
    {
        QStringList calls;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        ActionBinder().Add(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Execute"));
        ActionBinder().Add(&button, QStringLiteral("OnSQL"), &model, QStringLiteral("ExecuteSQL"));
        ActionBinder().RemoveBindingsForObject(&button);
        QVERIFY(!button.OnClick().IsAssigned());
        QVERIFY(!button.OnSQL().IsAssigned());
    }

    void PassesSqlTextToTargets()
    {
        QStringList calls;
        TButton connection;
        TTargetModel log(QStringLiteral("log"), &calls);
        TTargetModel tab(QStringLiteral("tab"), &calls);
        ActionBinder().Add(&connection, QStringLiteral("OnSQL"), &log, QStringLiteral("ExecuteSQL"));
        ActionBinder().Add(&connection, QStringLiteral("OnSQL"), &tab, QStringLiteral("ExecuteSQL"));
        connection.RunSQL(QStringLiteral("select 1"));
        QCOMPARE(calls, (QStringList{"log.ExecuteSQL:select 1", "tab.ExecuteSQL:select 1"}));
    }

    void ReferenceArgumentReachesEachTargetInTurn_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<bool>("canClose");
        QTest::addColumn<QStringList>("calls");

        // Query starts with true. Forbid receives true and writes false, Allow receives that false
        // and writes true, so the form may close; in the row below the order is turned and the
        // false stays.
        QTest::newRow("later target allows")
            << QStringList{"Forbid", "Allow"} << true << QStringList{"model.Forbid:true", "model.Allow:false"};
        QTest::newRow("later target forbids")
            << QStringList{"Allow", "Forbid"} << false << QStringList{"model.Allow:true", "model.Forbid:true"};
    }
    void ReferenceArgumentReachesEachTargetInTurn()
    {
        QFETCH(QStringList, methods);
        QFETCH(bool, canClose);
        QFETCH(QStringList, calls);
        QStringList actual;
        TButton form;
        TTargetModel model(QStringLiteral("model"), &actual);
        for (const QString &method : methods) {
            ActionBinder().Add(&form, QStringLiteral("OnQuery"), &model, method);
        }
        QCOMPARE(form.Query(), canClose);
        QCOMPARE(actual, calls);
    }

    void RefusesAdapterWhoseHandlerDoesNotFitItsEvent()
    {
        // A binder of its own keeps the attempt away from the adapters of ActionBinder().
        TActionBinding binder;
        // The adapter is checked when it is registered, before a source or target exists:
        // EventHandler has two parameters, TNotifyEvent one.
        QCOMPARE(RaisedMessage([&] { binder.RegisterEventHandler<TNotifyEvent, TMisfitSourceInfo>(); }),
                 QStringLiteral("Number of parameters do not match for EventHandler and TNotifyEvent"));
    }

    void LocalBinderWithoutAdaptersFindsNoHandler()
    {
        QStringList calls;
        // Adapters belong to the binder they were registered with: this one has none, so the event
        // and method that bind in CallsBoundMethodWithSender are refused here.
        TActionBinding binder;
        TButton button;
        TTargetModel model(QStringLiteral("model"), &calls);
        QCOMPARE(
            RaisedMessage([&] { binder.Add(&button, QStringLiteral("OnClick"), &model, QStringLiteral("Execute")); }),
            QStringLiteral("Event handler not found for TNotifyEvent"));
    }
};

QTEST_GUILESS_MAIN(TActionBindingTest)
#include "TActionBindingTest.moc"
