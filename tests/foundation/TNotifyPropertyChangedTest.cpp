/*
 * Pins down how the notifier keeps its observer list and walks it: call order, which registrations
 * count as the same, removal, destroyed observers, and changes made while a notification runs.
 * Handlers append a string to a list local to the test, so comparing that list checks both who was
 * called and in what order. Handlers are registered either as a method pointer on a TRecorder or
 * as a TPropertyChangedEvent holding observer, code and callable. They hold the log by reference,
 * so it has to outlive the calls made through them.
 */
#include "foundation/TNotifyPropertyChanged.h"

#include <QTest>

#include <stdexcept>

using namespace Tallowin;

namespace {

/// An observer that records every call as "<observer>:<handler>:<property>".
class TRecorder : public QObject
{
    Q_OBJECT
public:
    // Several recorders may share one log; that is what makes the order across observers visible.
    explicit TRecorder(QStringList &log, const QString &name) : FLog(log), FName(name) {}

    void First(QObject *sender, const QString &propertyName) { Record(sender, QStringLiteral("First"), propertyName); }
    void Second(QObject *sender, const QString &propertyName)
    {
        Record(sender, QStringLiteral("Second"), propertyName);
    }

    // Null until the first call, then overwritten by each one. The tests compare the address and
    // do not read through it.
    QObject *LastSender = nullptr;

private:
    // First and Second both end here, so their entries differ in the handler part alone: recorder
    // "a" called through First for property "P" appends "a:First:P".
    void Record(QObject *sender, const QString &handler, const QString &propertyName)
    {
        LastSender = sender;
        FLog.append(FName + QLatin1Char(':') + handler + QLatin1Char(':') + propertyName);
    }

    QStringList &FLog;
    QString FName;
};

/// Counts the calls of the two-argument overload.
class TCountingNotifier : public TNotifyPropertyChanged
{
    Q_OBJECT
public:
    using TNotifyPropertyChanged::NotifyPropertyChanged;
    // The using-declaration above is needed because this override would otherwise hide the
    // one-argument overload. Forwarding to the base keeps delivery unchanged while calls are
    // counted.
    void NotifyPropertyChanged(QObject *sender, const QString &propertyName) override
    {
        ++Calls;
        TNotifyPropertyChanged::NotifyPropertyChanged(sender, propertyName);
    }
    int Calls = 0;
};

/// A notifier whose observers detach themselves.
class TManualNotifier : public TNotifyPropertyChanged
{
    Q_OBJECT
public:
    // With false, the entries of a destroyed observer stay in the list;
    // DestroyedObserverIsNotCalled checks that they are still counted but no longer called.
    bool AutoRemoveObservers() const override { return false; }
};

// Builds an event whose code is the name itself. Two events made with the same name and observer
// therefore count as one registration, although each carries its own lambda; tests use this to
// remove or repeat a handler without keeping the first event.
TPropertyChangedEvent Named(const QString &name, QStringList &log, QObject *observer = nullptr)
{
    // The name is copied into the lambda because the argument may be a temporary, while the log is
    // captured by reference. Event "x" notified with "P" appends "x:P".
    return {observer, name.toUtf8(),
            [name, &log](QObject *, const QString &p) { log.append(name + QLatin1Char(':') + p); }};
}

} // namespace

class TNotifyPropertyChangedTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void CallsObserversInOrderWithTheNameAsGiven_data()
    {
        // Names go through unchecked: a null string and a name that matches no property must reach
        // the handlers just like a published one.
        QTest::addColumn<QString>("propertyName");
        QTest::newRow("published name") << QStringLiteral("ShowRecordCounts");
        QTest::newRow("empty name") << QString();
        QTest::newRow("name of no property") << QStringLiteral("no such property");
    }
    void CallsObserversInOrderWithTheNameAsGiven()
    {
        QFETCH(QString, propertyName);
        QStringList log;
        TNotifyPropertyChanged notifier;
        TRecorder a(log, QStringLiteral("a"));
        TRecorder b(log, QStringLiteral("b"));
        // b is registered before a, the reverse of their declaration, so the expected order can
        // come from registration alone.
        notifier.AddObserver(&b, &TRecorder::Second);
        notifier.AddObserver(&a, &TRecorder::First);
        notifier.NotifyPropertyChanged(propertyName);
        QCOMPARE(log,
                 (QStringList{QStringLiteral("b:Second:") + propertyName, QStringLiteral("a:First:") + propertyName}));
        // The one-argument overload passes the notifier itself as the sender.
        QCOMPARE(a.LastSender, &notifier);
    }

    void IdentifiesHandlersByObserverAndCode_data()
    {
        // Each word is one AddObserver call. The expected number applies to calls and to list
        // entries alike, so a duplicate has to be dropped on adding, not merely skipped when
        // notifying.
        QTest::addColumn<QString>("registrations");
        QTest::addColumn<int>("calls");
        QTest::newRow("same method of same observer twice") << QStringLiteral("a.First a.First") << 1;
        QTest::newRow("two methods of one observer") << QStringLiteral("a.First a.Second") << 2;
        QTest::newRow("one method of two observers") << QStringLiteral("a.First b.First") << 2;
        QTest::newRow("same code without observer twice") << QStringLiteral("x x") << 1;
        QTest::newRow("two codes without observer") << QStringLiteral("x y") << 2;
        // A null observer is part of the identity too: code "x" without observer and code "x" for
        // a are two registrations.
        QTest::newRow("same code, with and without observer") << QStringLiteral("x a.x") << 2;
    }
    void IdentifiesHandlersByObserverAndCode()
    {
        QFETCH(QString, registrations);
        QFETCH(int, calls);
        QStringList log;
        TNotifyPropertyChanged notifier;
        TRecorder a(log, QStringLiteral("a"));
        TRecorder b(log, QStringLiteral("b"));
        // Words not matched by a branch below, here "x" and "y", serve as the code of an event
        // without observer.
        for (const QString &r : registrations.split(QLatin1Char(' '))) {
            if (r == QLatin1String("a.First"))
                notifier.AddObserver(&a, &TRecorder::First);
            else if (r == QLatin1String("a.Second"))
                notifier.AddObserver(&a, &TRecorder::Second);
            else if (r == QLatin1String("b.First"))
                notifier.AddObserver(&b, &TRecorder::First);
            else if (r == QLatin1String("a.x"))
                notifier.AddObserver(Named(QStringLiteral("x"), log, &a));
            else
                notifier.AddObserver(Named(r, log));
        }
        notifier.NotifyPropertyChanged(QStringLiteral("P"));
        QCOMPARE(log.size(), calls);
        QCOMPARE(notifier.ObserverCount(), calls);
    }

    void RemovesOnlyTheGivenHandler()
    {
        QStringList log;
        TNotifyPropertyChanged notifier;
        TRecorder a(log, QStringLiteral("a"));
        notifier.AddObserver(&a, &TRecorder::First);
        notifier.AddObserver(&a, &TRecorder::Second);
        notifier.AddObserver(Named(QStringLiteral("x"), log));
        notifier.RemoveObserver(&a, &TRecorder::First);
        // Removing a handler that was never registered is ignored and leaves the other entries
        // alone.
        notifier.RemoveObserver(Named(QStringLiteral("never added"), log));
        notifier.NotifyPropertyChanged(QStringLiteral("P"));
        QCOMPARE(log, (QStringList{QStringLiteral("a:Second:P"), QStringLiteral("x:P")}));
    }

    void DestroyedObserverIsNotCalled_data()
    {
        QTest::addColumn<bool>("autoRemove");
        QTest::addColumn<int>("observersLeft");
        QTest::newRow("observers removed automatically") << true << 0;
        QTest::newRow("observers detach themselves") << false << 1;
    }
    void DestroyedObserverIsNotCalled()
    {
        QFETCH(bool, autoRemove);
        QFETCH(int, observersLeft);
        QStringList log;
        TNotifyPropertyChanged automatic;
        TManualNotifier manual;
        // Both notifiers exist in each row; the reference selects the one under test.
        TNotifyPropertyChanged &notifier = autoRemove ? automatic : static_cast<TNotifyPropertyChanged &>(manual);
        auto view = std::make_unique<TRecorder>(log, QStringLiteral("view"));
        notifier.AddObserver(view.get(), &TRecorder::First);
        notifier.AddObserver(view.get(), &TRecorder::Second);
        view.reset(); // destroyed without RemoveObserver
        notifier.NotifyPropertyChanged(QStringLiteral("Title"));
        QVERIFY(log.isEmpty());
        // The view registered two methods, so observersLeft is per method: 0 * 2 = 0 entries with
        // automatic removal, 1 * 2 = 2 without it.
        QCOMPARE(notifier.ObserverCount(), observersLeft * 2);
    }

    void NotifyingWithoutObserversSkipsTheTwoArgumentOverload()
    {
        QStringList log;
        TCountingNotifier notifier;
        // With an empty list the one-argument overload returns before it reaches the virtual
        // two-argument one, so an override does not see such notifications.
        notifier.NotifyPropertyChanged(QStringLiteral("P"));
        QCOMPARE(notifier.Calls, 0);
        notifier.AddObserver(Named(QStringLiteral("x"), log));
        notifier.NotifyPropertyChanged(QStringLiteral("P"));
        QCOMPARE(notifier.Calls, 1);
    }

    void PassesTheGivenSender()
    {
        QStringList log;
        TNotifyPropertyChanged notifier;
        QObject other;
        TRecorder a(log, QStringLiteral("a"));
        notifier.AddObserver(&a, &TRecorder::First);
        // The sender is handed on as given and not replaced by the notifier.
        notifier.NotifyPropertyChanged(&other, QStringLiteral("P"));
        QCOMPARE(a.LastSender, &other);
    }

    void ChangesDuringANotificationFollowTheLiveList_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("calls");
        // The walk goes by position in the live list, so a handler appended behind h3 is reached
        // before the pass ends.
        QTest::newRow("first adds a fourth: called in the same pass")
            << QStringLiteral("add") << QStringList{"h1", "h2", "h3", "h4"};
        // h1 leaves position 0 and h2 slides into it, but the walk moves on to position 1, which
        // now holds h3.
        QTest::newRow("first removes itself: the second is skipped")
            << QStringLiteral("remove self") << QStringList{"h1", "h3"};
        // h2 runs at position 1 and removes h1; h3 slides from position 2 to 1, and the walk
        // continues at 2, past the end.
        QTest::newRow("second removes the first: the third is skipped")
            << QStringLiteral("remove earlier") << QStringList{"h1", "h2"};
        QTest::newRow("first removes the second") << QStringLiteral("remove later") << QStringList{"h1", "h3"};
    }
    void ChangesDuringANotificationFollowTheLiveList()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, calls);
        QStringList log;
        TNotifyPropertyChanged notifier;
        // The code is kept as a pointer, so callers pass string literals. A fresh plain("h1") also
        // serves to remove an acting "h1", since the callable plays no part in matching.
        auto plain = [&log](const char *code) {
            return TPropertyChangedEvent{
                nullptr, code, [&log, code](QObject *, const QString &) { log.append(QString::fromLatin1(code)); }};
        };
        // Logs before acting, so a handler that removes itself still appears in the log.
        auto acting = [&](const char *code, std::function<void()> action) {
            return TPropertyChangedEvent{nullptr, code, [&log, code, action](QObject *, const QString &) {
                                             log.append(QString::fromLatin1(code));
                                             action();
                                         }};
        };
        if (change == QLatin1String("add"))
            notifier.AddObserver(acting("h1", [&] { notifier.AddObserver(plain("h4")); }));
        else if (change == QLatin1String("remove self"))
            notifier.AddObserver(acting("h1", [&] { notifier.RemoveObserver(plain("h1")); }));
        else if (change == QLatin1String("remove later"))
            notifier.AddObserver(acting("h1", [&] { notifier.RemoveObserver(plain("h2")); }));
        else
            notifier.AddObserver(plain("h1"));
        // "remove earlier" is the one change made by the second handler; h1 was added as a plain
        // handler for it above.
        if (change == QLatin1String("remove earlier"))
            notifier.AddObserver(acting("h2", [&] { notifier.RemoveObserver(plain("h1")); }));
        else
            notifier.AddObserver(plain("h2"));
        notifier.AddObserver(plain("h3"));
        notifier.NotifyPropertyChanged(QStringLiteral("P"));
        QCOMPARE(log, calls);
    }

    void ThrowingHandlerEndsTheNotification()
    {
        QStringList log;
        TNotifyPropertyChanged notifier;
        // The exception passes through the notifier to the caller, and handlers later in the list
        // are not called.
        notifier.AddObserver({nullptr, "fails", [](QObject *, const QString &) { throw std::runtime_error("stop"); }});
        notifier.AddObserver(Named(QStringLiteral("after"), log));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, notifier.NotifyPropertyChanged(QStringLiteral("P")));
        QVERIFY(log.isEmpty());
    }

    void UnsubscribingFromADestroyedNotifierDoesNothing()
    {
        QStringList log;
        TRecorder view(log, QStringLiteral("view"));
        auto *model = new TNotifyPropertyChanged;
        model->AddObserver(&view, &TRecorder::First);
        // On a living notifier the static call really removes the entry; without this check the
        // calls below could pass by doing nothing at all.
        TNotifyPropertyChanged::RemoveObserverFrom(model, TPropertyChangedEvent::FromMethod(&view, &TRecorder::First));
        QCOMPARE(model->ObserverCount(), 0);
        // Registered again so that the notifier is destroyed with an entry still in its list.
        model->AddObserver(&view, &TRecorder::First);
        delete model;
        // The pointer now holds the address of a destroyed notifier. A member call would need a
        // living object, which is why the notifier is passed as an argument.
        TNotifyPropertyChanged::RemoveObserverFrom(model, TPropertyChangedEvent::FromMethod(&view, &TRecorder::First));
        TNotifyPropertyChanged::RemoveObserverFrom(nullptr,
                                                   TPropertyChangedEvent::FromMethod(&view, &TRecorder::First));
    }

    void ObserverDestroyedAfterTheNotifierIsHarmless()
    {
        QStringList log;
        auto view = std::make_unique<TRecorder>(log, QStringLiteral("view"));
        {
            // The inner block ends the notifier first, with the view still registered. Destroying
            // the view afterwards must not reach back into the list that is gone.
            TNotifyPropertyChanged model;
            model.AddObserver(view.get(), &TRecorder::First);
        }
        view.reset();
        QVERIFY(log.isEmpty());
    }

    void DropsEveryHandlerOfAnObserver()
    {
        QStringList log;
        TNotifyPropertyChanged notifier;
        TRecorder a(log, QStringLiteral("a"));
        TRecorder b(log, QStringLiteral("b"));
        notifier.AddObserver(&a, &TRecorder::First);
        notifier.AddObserver(&b, &TRecorder::First);
        // The two entries of a lie on either side of b's, so dropping them has to cover the whole
        // list and keep what is between.
        notifier.AddObserver(&a, &TRecorder::Second);
        notifier.DropObserversOf(&a);
        notifier.NotifyPropertyChanged(QStringLiteral("P"));
        QCOMPARE(log, QStringList{QStringLiteral("b:First:P")});
    }
};

QTEST_GUILESS_MAIN(TNotifyPropertyChangedTest)
#include "TNotifyPropertyChangedTest.moc"
