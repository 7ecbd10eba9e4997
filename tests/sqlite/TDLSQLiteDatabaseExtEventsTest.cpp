// The extended connection's published events as the action binder reaches them: by name.
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "support/TTestDatabase.h"
#include "ui/TActionBinding.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Records each call as "<method>" or "<method>:<sql>", with the sender checked.
class TConnectionWatcher : public QObject
{
    Q_OBJECT
public:
    // The expected sender is only compared by address in Record, so the watcher takes no ownership
    // of it.
    explicit TConnectionWatcher(const QObject *expectedSender) : FExpected(expectedSender) {}

    // Q_INVOKABLE enters these methods in the meta-object, so that they can be found at run time
    // from the plain strings given to the binder.
    Q_INVOKABLE void Connected(QObject *sender) { Record(sender, QStringLiteral("Connected")); }
    Q_INVOKABLE void Disconnecting(QObject *sender) { Record(sender, QStringLiteral("Disconnecting")); }
    Q_INVOKABLE void Changed(QObject *sender) { Record(sender, QStringLiteral("Changed")); }
    Q_INVOKABLE void Renamed(QObject *sender) { Record(sender, QStringLiteral("Renamed")); }
    Q_INVOKABLE void Executed(QObject *sender, const QString &sql)
    {
        Record(sender, QStringLiteral("Executed:") + sql);
    }

    QStringList Calls;

private:
    void Record(QObject *sender, const QString &call)
    {
        // A call from another object is still listed, but with a suffix, so an exact comparison of
        // the list fails and shows the stray sender.
        Calls.append(sender == FExpected ? call : call + QStringLiteral(" (other sender)"));
    }

    const QObject *FExpected;
};

} // namespace

class TDLSQLiteDatabaseExtEventsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TheActionBinderBindsTheFiveEventsByName()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("data.db"));
        // The result is not kept; the call is made for the file and the table t it leaves on disk,
        // which the insert further down needs.
        OpenDatabase(file, QStringLiteral("create table t(a)"));
        TDLSQLiteDatabaseExt db(nullptr, &Driver());
        db.SetFileName(file);
        TConnectionWatcher watcher(&db);
        TActionBinding &binder = ActionBinder();
        binder.Add(&db, QStringLiteral("AfterConnect"), &watcher, QStringLiteral("Connected"));
        binder.Add(&db, QStringLiteral("BeforeDisconnect"), &watcher, QStringLiteral("Disconnecting"));
        binder.Add(&db, QStringLiteral("OnChange"), &watcher, QStringLiteral("Changed"));
        binder.Add(&db, QStringLiteral("OnRenameAlias"), &watcher, QStringLiteral("Renamed"));
        binder.Add(&db, QStringLiteral("AfterExecute"), &watcher, QStringLiteral("Executed"));
        // The function-valued events of the base still fire beside them.
        int baseChanges = 0;
        // This callback is set on the same object as the OnChange binding above, so one insert has
        // to reach both the watcher and this counter.
        db.OnChange = [&baseChanges](TDLSQLiteDatabase *) { ++baseChanges; };

        db.Open();
        // Opening runs statements of its own, each announced, before the connect.
        QVERIFY2(watcher.Calls.count(QStringLiteral("Connected")) == 1 && watcher.Calls.last() == u"Connected",
                 qPrintable(watcher.Calls.join(u'|')));
        // Only one of the opening statements is checked by its text, so the test does not depend
        // on the full list that opening runs.
        QVERIFY(watcher.Calls.contains(QStringLiteral("Executed:pragma foreign_keys = ON")));
        watcher.Calls.clear();
        baseChanges = 0;
        db.Execute(QStringLiteral("insert into t values (1)"));
        // The order matters here: the statement is announced first, the change it caused second,
        // and each of them once.
        QCOMPARE(watcher.Calls, (QStringList{"Executed:insert into t values (1)", "Changed"}));
        QCOMPARE(baseChanges, 1);
        watcher.Calls.clear();
        db.SetAliasName(QStringLiteral("Sales"));
        // Setting the alias it already has is not a rename, so two calls give a single entry.
        db.SetAliasName(QStringLiteral("Sales"));
        QCOMPARE(watcher.Calls, QStringList{"Renamed"});
        watcher.Calls.clear();
        db.Close();
        QCOMPARE(watcher.Calls, QStringList{"Disconnecting"});

        // Opening the connection earlier filled the list with several calls. The same step after
        // the bindings are removed must leave it empty, which covers AfterConnect and AfterExecute
        // together.
        binder.RemoveBindingsForObject(&watcher);
        watcher.Calls.clear();
        db.Open();
        QVERIFY(watcher.Calls.isEmpty());
    }

    void AnUnknownEventNameIsRefusedWhenBinding()
    {
        TDLSQLiteDatabaseExt db(nullptr, &Driver());
        TConnectionWatcher watcher(&db);
        // The receiver and its method are the same valid pair as in the test above, so the event
        // name is the only part that can cause the refusal, and it comes at Add rather than when
        // an event fires.
        QVERIFY_THROWS_EXCEPTION(std::exception, ActionBinder().Add(&db, QStringLiteral("AfterOpen"), &watcher,
                                                                    QStringLiteral("Connected")));
    }
};

QTEST_GUILESS_MAIN(TDLSQLiteDatabaseExtEventsTest)
#include "TDLSQLiteDatabaseExtEventsTest.moc"
