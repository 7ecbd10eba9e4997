/*
 * Edits a copy of a database view, lets it produce a change script, applies that through the
 * design page and checks both the database and the logged text. Each test builds a new database
 * file and a fixture whose Page shows the source object, whose Target is the edited copy and whose
 * Model holds the loaded schema. The script has to be read from Target before the apply, since the
 * expected log text is built from it. Afterwards the view and trigger names come from the master
 * tables, and the log is looked up by alias and object name.
 */
#include "schema/views/TTallowinViewDesignViewModel.h"

#include "schema/TSQLiteTriggerInfo.h"
#include "schema/TSQLiteViewEditor.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/views/DesignTestSupport.h"

#include <QPointer>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// SQLite drops a view's triggers together with the view, so a change that drops v has to create
// both again. The order matters too: the trigger edit below picks its trigger by position.
const QString ViewSetup =
    QStringLiteral("CREATE TABLE t(a, b);"
                   "CREATE VIEW v AS SELECT a, b FROM t;"
                   "CREATE TRIGGER v_ins INSTEAD OF INSERT ON v BEGIN INSERT INTO t(a) VALUES (new.a); END;"
                   "CREATE TRIGGER v_del INSTEAD OF DELETE ON v BEGIN DELETE FROM t WHERE a = old.a; END;");

/// The view page showing v.
struct TViewPageFixture : TPageFixture<TTallowinViewDesignViewModel, TSQLiteViewInfo>
{
    explicit TViewPageFixture(const QString &fileName, const QString &setup = ViewSetup)
        : TPageFixture(fileName, setup, QStringLiteral("v"))
    {}

    /// "type name" of every trigger and view, in name order, from both master tables.
    QStringList Objects(const QString &master = QStringLiteral("sqlite_master")) const
    {
        // Each row is one string such as "trigger v_del", so one comparison covers both type and
        // name. The master table is put into the text with arg because SQL cannot bind a table
        // name as a parameter.
        QStringList objects;
        Database->GetColumnValues(QStringLiteral("SELECT type || ' ' || name FROM %1 WHERE type IN ('view', "
                                                 "'trigger') ORDER BY name")
                                      .arg(master),
                                  objects, 0);
        return objects;
    }
};

} // namespace

class TTallowinViewDesignViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ApplyDefaultStyle(); }

    void AppliedViewComesBackWithEveryTrigger_data()
    {
        QTest::addColumn<QString>("change");
        // The name the view has after the apply, used to find its log entry and the reloaded
        // object. It differs from v just in the rename row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("objects");
        QTest::newRow("one trigger") << "trigger"
                                     << "v"
                                     << "view v,trigger v_del,trigger v_ins";
        QTest::newRow("definition") << "definition"
                                    << "v"
                                    << "view v,trigger v_del,trigger v_ins";
        // The triggers keep their own names although the view they belong to becomes v2.
        QTest::newRow("rename") << "rename"
                                << "v2"
                                << "view v2,trigger v_del,trigger v_ins";
    }

    void AppliedViewComesBackWithEveryTrigger()
    {
        QFETCH(QString, change);
        QFETCH(QString, name);
        QFETCH(QString, objects);

        TDatabaseFiles files;
        TViewPageFixture fixture(files.NewFile());
        QVERIFY(fixture.Page.Source());
        QVERIFY(fixture.Edit([&](TSQLiteViewInfo &view) {
            // The new body reads old.b. SQLite offers old to DELETE and UPDATE triggers but not to
            // INSERT ones, so item 1 has to be v_del, the second trigger created in ViewSetup.
            if (change == QLatin1String("trigger"))
                qobject_cast<TSQLiteTriggerInfo *>(view.Triggers()->Items(1))
                    ->SetTriggerBody(QStringLiteral("DELETE FROM t WHERE b = old.b;"));
            else if (change == QLatin1String("definition"))
                view.SetAsClause(QStringLiteral("SELECT a, b FROM t WHERE a > 0"));
            else
                view.SetViewName(name);
        }));
        // Polls while events are processed, because the modified state need not be set yet when
        // Edit returns.
        QTRY_VERIFY(fixture.Page.Modified());
        const QString script = fixture.Target->ChangeScript();
        // The refresh after the apply may free the source: it is read only while it lives.
        const QPointer<TSQLiteViewInfo> source = fixture.Page.Source();
        fixture.Apply();

        QStringList actual = fixture.Objects();
        QStringList expected = objects.split(u',');
        // Both lists are sorted as whole strings, which puts the trigger entries before "view v".
        // The name order of the query and the order written in the data rows therefore do not
        // matter.
        actual.sort();
        expected.sort();
        QCOMPARE(actual, expected);
        // A successful apply logs the script unchanged plus one closing comment line. The same
        // text is expected from the source, from the log lookup and from the reloaded object.
        const QString logged = script + QStringLiteral("-- This executed with no errors.\r\n");
        if (source)
            QCOMPARE(source->LastChangeScript(), logged);
        // The lookup uses the new name: after the rename row the entry must be found under v2.
        QCOMPARE(FindLastScript(fixture.Model.AliasName(), name), logged);
        auto *reloaded = qobject_cast<TSQLiteViewInfo *>(fixture.Model.FindView(name));
        QVERIFY(reloaded);
        // The reloaded object is selected on the page before its last script is read, as selecting
        // it is what brings the logged text back.
        fixture.Page.SetCurrentObject(reloaded);
        QCOMPARE(reloaded->LastChangeScript(), logged);
    }

    void NewViewIsCreated()
    {
        TDatabaseFiles files;
        TViewPageFixture fixture(files.NewFile());
        // A new view has no source object, so the page is emptied first and then given the
        // metadata and the target directly instead of through Edit.
        fixture.Page.SetCurrentObject(nullptr);
        auto view = std::make_unique<TSQLiteViewInfo>();
        view->SetViewName(QStringLiteral("w"));
        view->SetAsClause(QStringLiteral("SELECT b FROM t"));
        fixture.Page.SetCurrentMetadata(&fixture.Model);
        fixture.Page.SetTarget(view.get());
        // The script has to be there before it is inspected and applied; an empty script would
        // pass the DROP check without proving anything.
        QVERIFY(WaitForScript(*view));
        // Nothing exists under the name w yet, so a DROP in the script would fail or hit something
        // else.
        QVERIFY(!view->ChangeScript().contains(QLatin1String("DROP")));
        // The view belongs to this test and not to fixture.Target, so it is handed to EditorApply
        // itself.
        fixture.Page.EditorApply(nullptr, nullptr, view.get());
        QVERIFY(fixture.Objects().contains(QStringLiteral("view w")));
        QVERIFY(FindLastScript(fixture.Model.AliasName(), QStringLiteral("w"))
                    .endsWith(QLatin1String("-- This executed with no errors.\r\n")));
    }

    void FailingViewScriptIsRolledBackAndRaisedUnchanged()
    {
        TDatabaseFiles files;
        TViewPageFixture fixture(files.NewFile());
        // The view is dropped first; creating it under the table's name fails.
        QVERIFY(fixture.Edit([](TSQLiteViewInfo &view) { view.SetViewName(QStringLiteral("t")); }));
        const QString script = fixture.Target->ChangeScript();
        // A failed apply refreshes nothing: the source lives on.
        const QPointer<TSQLiteViewInfo> source = fixture.Page.Source();
        // The engine's own error, not a new one with its text.
        const QString message = RaisedEngineError([&] { fixture.Apply(); });
        // By now the DROP has run inside the transaction, so this error comes from the CREATE, and
        // the checks below prove that the DROP was undone.
        QVERIFY2(message.contains(QLatin1String("already exists")), qPrintable(message));
        // This is the opening of the message used when another object stops working, as the
        // virtual table tests expect it. A plain name clash must not be reported that way.
        QVERIFY(!message.startsWith(QLatin1String("This change was not applied")));

        QStringList objects = fixture.Objects();
        objects.sort();
        QCOMPARE(objects, QStringList({"trigger v_del", "trigger v_ins", "view v"}));
        // An open transaction would hold the lock and take in whatever statement comes next.
        QVERIFY(!fixture.Database->GetInTransaction());
        QVERIFY(source);
        const QString logged = source->LastChangeScript();
        // The failure log has three parts: the complete script, then "-- Error: " with the reason,
        // then a line break. The script is kept whole even though it stopped part of the way.
        QVERIFY(logged.startsWith(script));
        QVERIFY(logged.mid(script.size()).startsWith(QStringLiteral("-- Error: ")));
        QVERIFY(logged.endsWith(QLatin1String("\r\n")));
        // The rename did not happen, so the entry is filed under the old name v and not under t.
        QCOMPARE(FindLastScript(fixture.Model.AliasName(), QStringLiteral("v")), logged);
    }

    void ViewPageWritesNoClosingPragmas()
    {
        TDatabaseFiles files;
        TViewPageFixture fixture(files.NewFile());
        fixture.Database->Execute(QStringLiteral("PRAGMA writable_schema = on"));
        QVERIFY(fixture.Edit([](TSQLiteViewInfo &view) { view.SetAsClause(QStringLiteral("SELECT a FROM t")); }));
        fixture.Apply();
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA writable_schema")), QStringLiteral("1"));
    }

    void TemporaryTriggerComesBackInTheTemporarySchema()
    {
        TDatabaseFiles files;
        // The trigger is missing from this setup because it is to live in the temporary schema,
        // which belongs to the open connection and not to the file.
        TViewPageFixture fixture(files.NewFile(), QStringLiteral("CREATE TABLE t(a, b);"
                                                                 "CREATE VIEW v AS SELECT a, b FROM t;"));
        fixture.Database->Execute(QStringLiteral("CREATE TEMP TRIGGER tv INSTEAD OF INSERT ON main.v BEGIN "
                                                 "INSERT INTO t(a) VALUES (new.a); END;"));
        // The model was loaded before the trigger existed. It is refreshed, and the page is
        // emptied and given the view again, so that the source knows its trigger.
        fixture.Model.Refresh();
        fixture.Page.SetCurrentObject(nullptr);
        fixture.Page.SetCurrentObject(fixture.Model.FindView(QStringLiteral("v")));
        QVERIFY(fixture.Page.Source());
        QCOMPARE(fixture.Page.Source()->Triggers()->Count(), 1);
        // The copy is made anew from the current source; one taken before the refresh would lack
        // tv, and its script could not bring the trigger back.
        fixture.Target = CloneObject(*fixture.Page.Source());
        QVERIFY(fixture.Edit([](TSQLiteViewInfo &view) { view.SetAsClause(QStringLiteral("SELECT b, a FROM t")); }));
        fixture.Apply();

        // The trigger must be absent from the main schema and present in the temporary one.
        // Created again without TEMP it would turn up in the first list and be stored in the file.
        QCOMPARE(fixture.Objects(), QStringList{QStringLiteral("view v")});
        QCOMPARE(fixture.Objects(QStringLiteral("sqlite_temp_master")), QStringList{QStringLiteral("trigger tv")});
        // An insert into a view fails without an INSTEAD OF trigger, so this proves that tv works
        // again. The columns are named in the order b, a, so new.a is 2 and t.a becomes 2.
        fixture.Database->Execute(QStringLiteral("INSERT INTO v(b, a) VALUES (1, 2)"));
        QCOMPARE(fixture.Value(QStringLiteral("SELECT a FROM t")), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TTallowinViewDesignViewModelTest)
#include "TTallowinViewDesignViewModelTest.moc"
