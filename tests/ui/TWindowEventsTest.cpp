/*
 * Checks that window events bound by name reach invokable methods of a target, and that arguments
 * passed by reference carry an answer from one handler to the next and back to the source. The
 * source publishes its events as properties, and the tests give the binder a property name and a
 * method name as strings. The handlers for these event types are registered once before the tests
 * run. Targets log the value they receive before changing it, which makes the order of the
 * handlers visible.
 */
#include "ui/TEventSourceInfos.h"

#include <QTest>

using namespace Tallowin;

namespace WindowEventFixtures {

/// A window-like source with the four events, raised as a window would raise them.
class TSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TCloseEvent OnClose READ OnClose WRITE SetOnClose)
    Q_PROPERTY(Tallowin::TCloseQueryEvent OnCloseQuery READ OnCloseQuery WRITE SetOnCloseQuery)
    Q_PROPERTY(Tallowin::TFileEvent OnFile READ OnFile WRITE SetOnFile)
    Q_PROPERTY(Tallowin::TCopyObjectsEvent OnCopyObjects READ OnCopyObjects WRITE SetOnCopyObjects)
public:
    // The binder is given the property name "OnClose" as a string, so renaming the property would
    // break the binding at run time and not at compile time.
    TCloseEvent OnClose() const { return FOnClose; }
    void SetOnClose(const TCloseEvent &value) { FOnClose = value; }
    TCloseQueryEvent OnCloseQuery() const { return FOnCloseQuery; }
    void SetOnCloseQuery(const TCloseQueryEvent &value) { FOnCloseQuery = value; }
    TFileEvent OnFile() const { return FOnFile; }
    void SetOnFile(const TFileEvent &value) { FOnFile = value; }
    TCopyObjectsEvent OnCopyObjects() const { return FOnCopyObjects; }
    void SetOnCopyObjects(const TCopyObjectsEvent &value) { FOnCopyObjects = value; }

    /// What closing does: asks, then tells the close handlers.
    bool Close(TCloseAction &action)
    {
        // Starts as true, so a window with no query handler bound closes without being asked.
        bool canClose = true;
        // The handlers share this variable by reference, so the last one to write it decides.
        FOnCloseQuery(this, canClose);
        if (canClose)
            FOnClose(this, action);
        // When closing is refused the close handlers are not called, so the action keeps the value
        // the caller gave it.
        return canClose;
    }

    // The events are public members so that a test can raise one directly, without going through
    // Close.
    TCloseEvent FOnClose;
    TCloseQueryEvent FOnCloseQuery;
    TFileEvent FOnFile;
    TCopyObjectsEvent FOnCopyObjects;
};

class TTarget : public QObject
{
    Q_OBJECT
public:
    QStringList Calls;

    // Q_INVOKABLE puts the method in the meta object, where it can be found by name.
    Q_INVOKABLE void Forbid(QObject *, bool &canClose)
    {
        // Logged before the assignment, so the entry shows what the previous handler left. A bool
        // prints as 1 or 0.
        Calls << QStringLiteral("Forbid:%1").arg(canClose);
        canClose = false;
    }
    Q_INVOKABLE void Allow(QObject *, bool &canClose)
    {
        Calls << QStringLiteral("Allow:%1").arg(canClose);
        canClose = true;
    }
    // The type is written with its namespace because moc records parameter types as they are
    // spelled.
    Q_INVOKABLE void Hide(QObject *, Tallowin::TCloseAction &action)
    {
        Calls << QStringLiteral("Hide:%1").arg(int(action));
        action = TCloseAction::caHide;
    }
    Q_INVOKABLE void Free(QObject *, Tallowin::TCloseAction &action)
    {
        Calls << QStringLiteral("Free:%1").arg(int(action));
        action = TCloseAction::caFree;
    }
    Q_INVOKABLE void Open(QObject *sender, const QString &fileName)
    {
        Calls << QStringLiteral("Open:%1:%2").arg(sender->objectName(), fileName);
    }
    Q_INVOKABLE void Copy(QObject *, const QList<QObject *> &selection, QObject *source, QObject *target)
    {
        QStringList names;
        for (const QObject *object : selection)
            names << object->objectName();
        // Objects a and b copied from "main" to "other" give "Copy:a,b:main>other".
        Calls << QStringLiteral("Copy:%1:%2>%3").arg(names.join(','), source->objectName(), target->objectName());
    }
};

} // namespace WindowEventFixtures

using namespace WindowEventFixtures;

class TWindowEventsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test, so the event types are registered before any
    // binding is made.
    void initTestCase() { RegisterWindowEventHandlers(); }

    void PassesCanCloseFromTargetToTarget()
    {
        TSource form;
        TTarget first;
        TTarget second;
        ActionBinder().Add(&form, QStringLiteral("OnCloseQuery"), &first, QStringLiteral("Forbid"));
        // Added second, so it runs second: Forbid receives true and sets false, then Allow
        // receives that false and sets true, and the window closes.
        ActionBinder().Add(&form, QStringLiteral("OnCloseQuery"), &second, QStringLiteral("Allow"));
        TCloseAction action = TCloseAction::caFree;
        QVERIFY(form.Close(action));
        QCOMPARE(first.Calls, QStringList{QStringLiteral("Forbid:1")});
        QCOMPARE(second.Calls, QStringList{QStringLiteral("Allow:0")});

        ActionBinder().Remove(&form, QStringLiteral("OnCloseQuery"), &second, QStringLiteral("Allow"));
        // With only Forbid left its answer stands, and closing is refused.
        QVERIFY(!form.Close(action));
    }

    void PassesTheCloseActionFromTargetToTarget()
    {
        TSource form;
        TTarget target;
        ActionBinder().Add(&form, QStringLiteral("OnClose"), &target, QStringLiteral("Hide"));
        // The same target is bound twice to one event with different methods, and both must run in
        // the order they were added.
        ActionBinder().Add(&form, QStringLiteral("OnClose"), &target, QStringLiteral("Free"));
        TCloseAction action = TCloseAction::caNone;
        // No query handler is bound here, so closing is allowed and the close handlers run.
        QVERIFY(form.Close(action));
        QCOMPARE(action, TCloseAction::caFree);
        // The action starts as caNone, logged as 0. Hide sets caHide, which Free logs as 1 before
        // setting caFree, the value the caller ends up with.
        QCOMPARE(target.Calls, (QStringList{QStringLiteral("Hide:0"), QStringLiteral("Free:1")}));
    }

    void DeliversTheFileNameAndTheCopiedObjects()
    {
        TSource view;
        view.setObjectName(QStringLiteral("view"));
        TTarget target;
        ActionBinder().Add(&view, QStringLiteral("OnFile"), &target, QStringLiteral("Open"));
        ActionBinder().Add(&view, QStringLiteral("OnCopyObjects"), &target, QStringLiteral("Copy"));
        QObject a, b, from, to;
        a.setObjectName(QStringLiteral("a"));
        b.setObjectName(QStringLiteral("b"));
        from.setObjectName(QStringLiteral("main"));
        to.setObjectName(QStringLiteral("other"));
        // Raised directly with the view as sender; the handler logs the sender's name, which shows
        // that it arrives along with the file name.
        view.FOnFile(&view, QStringLiteral("/tmp/x.db"));
        // Passes a list and two separate objects, which must arrive in this order: the log would
        // read "other>main" if source and target were swapped.
        view.FOnCopyObjects(&view, QList<QObject *>{&a, &b}, &from, &to);
        QCOMPARE(target.Calls,
                 (QStringList{QStringLiteral("Open:view:/tmp/x.db"), QStringLiteral("Copy:a,b:main>other")}));
    }
};

QTEST_GUILESS_MAIN(TWindowEventsTest)
#include "TWindowEventsTest.moc"
