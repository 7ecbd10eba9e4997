/*
 * Checks the SQL that a view editor derives from a source view and an edited destination view, and
 * runs the result on a file database. The fixture loads a table, a view and two triggers into a
 * schema model and clones the view. A test edits the clone, hands both views to the editor and
 * compares the statements it gets. The model holds the source while the fixture owns the clone, so
 * the two have different lifetimes. The editor's modified flag is polled for before the script
 * kept on the destination is read.
 */
#include "schema/TSQLiteViewEditor.h"

#include "schema/TSQLiteViewInfo.h"
#include "schema/TableEditorTestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// SQLite drops a view's triggers together with the view. A script that drops v therefore has to
// create both triggers again, even when just one of them was edited.
const char *const ViewSetup =
    "CREATE TABLE t(a, b);\n"
    "CREATE VIEW v AS SELECT a, b FROM t;\n"
    "CREATE TRIGGER v_ins INSTEAD OF INSERT ON v BEGIN INSERT INTO t(a) VALUES (new.a); END;\n"
    "CREATE TRIGGER v_del INSTEAD OF DELETE ON v BEGIN DELETE FROM t WHERE a = old.a; END;\n";

/// A schema model over a file database, its view v as source and a clone as destination.
struct TViewFixture
{
    // The model gets its database before DatabaseAfterConnect, and v is looked up after both
    // calls. If the lookup or the cast fails, Source and Dest both stay null.
    explicit TViewFixture(const QString &fileName) : Database(OpenFileDatabase(fileName, QString::fromUtf8(ViewSetup)))
    {
        Model.SetDatabase(Database.get());
        Model.DatabaseAfterConnect(Database.get());
        Source = qobject_cast<TSQLiteViewInfo *>(Model.FindView(QStringLiteral("v")));
        if (Source)
            Dest = CloneObject(*Source);
    }

    /// "type name" of every object of the main schema but the table, in name order.
    QStringList Objects() const
    {
        QStringList objects;
        // Sorting is by name alone, not by type: the untouched setup gives "view v", "trigger
        // v_del", "trigger v_ins".
        Database->GetColumnValues(
            QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE name <> 't' ORDER BY name"), objects,
            0);
        return objects;
    }

    // Members are destroyed in reverse order, so the clone goes first, then the model, and the
    // database they work on goes last. Keep this declaration order.
    std::unique_ptr<TDLSQLiteDatabase> Database;
    TDLSQLiteMetadata Model;
    // Borrowed from Model and not deleted here. Do not use it after a schema change has been
    // executed through Database.
    TSQLiteViewInfo *Source = nullptr;
    std::unique_ptr<TSQLiteViewInfo> Dest;
};

/// The first words of every entry, so that a script's shape reads at a glance.
QString Shape(const QStringList &script)
{
    QStringList shape;
    // Trimming matters because leading white space would count as an empty first field. "CREATE
    // VIEW [v] AS ..." becomes "CREATE VIEW", while a SAVEPOINT entry has just two words and stays
    // whole, semicolon included.
    for (const QString &entry : script)
        shape << entry.trimmed().section(u' ', 0, 1);
    return shape.join(QStringLiteral(" | "));
}

} // namespace

class TSQLiteViewEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ApplyDefaultStyle(); }

    // The first column picks the edit made to the clone, the second lists the objects expected
    // afterwards. In the rename row the triggers keep their names and just the view's name
    // changes.
    void EveryChangeDropsAndRecreatesWithAllTriggers_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("objects");
        QTest::newRow("one trigger") << "trigger"
                                     << "trigger v_del,trigger v_ins,view v";
        QTest::newRow("definition") << "definition"
                                    << "trigger v_del,trigger v_ins,view v";
        QTest::newRow("rename") << "rename"
                                << "view v2,trigger v_del,trigger v_ins";
    }

    void EveryChangeDropsAndRecreatesWithAllTriggers()
    {
        QFETCH(QString, change);
        QFETCH(QString, objects);
        TDatabaseFiles files;
        TViewFixture fixture(files.NewFile());
        QVERIFY(fixture.Source);
        // The new body reads old.b, a row that a DELETE trigger has and an INSERT trigger lacks,
        // so it suits v_del but not v_ins.
        if (change == QLatin1String("trigger"))
            qobject_cast<TSQLiteTriggerInfo *>(fixture.Dest->Triggers()->Items(1))
                ->SetTriggerBody(QStringLiteral("DELETE FROM t WHERE b = old.b;"));
        else if (change == QLatin1String("definition"))
            fixture.Dest->SetAsClause(QStringLiteral("SELECT a, b FROM t WHERE a > 0"));
        else
            fixture.Dest->SetViewName(QStringLiteral("v2"));

        TSQLiteViewEditor editor;
        editor.SetSourceViewInfo(fixture.Source);
        editor.SetDestViewInfo(fixture.Dest.get());
        QStringList sql;
        editor.GetSQL(sql);
        // The shape is the same for all three edits. The savepoint holds the drop and the
        // creations together, so a failure halfway can be rolled back instead of leaving the
        // database without the view.
        QCOMPARE(Shape(sql), QStringLiteral("SAVEPOINT [tallowin_apply_design_transaction]; | DROP VIEW | CREATE "
                                            "VIEW | CREATE TRIGGER | CREATE TRIGGER | RELEASE "
                                            "[tallowin_apply_design_transaction];"));
        QVERIFY(EntriesAreStatements(sql));
        // GetSQL answers at once, but the flag is waited for while events are processed. Reading
        // ChangeScript before this wait could see an old state.
        QTRY_VERIFY(editor.Modified());
        QCOMPARE(fixture.Dest->ChangeScript(), sql.join(QString()));

        // Executing the script reloads the model, which takes the source away.
        fixture.Database->Execute(sql.join(QString()));
        QStringList actual = fixture.Objects();
        // Objects() orders by name and the data rows by the whole text, so both lists are sorted
        // before they are compared.
        actual.sort();
        QStringList expected = objects.split(u',');
        expected.sort();
        QCOMPARE(actual, expected);
    }

    // No source is set, which makes the editor treat the destination as a new view: the single
    // change is vcCreate and the script has no DROP.
    void NewViewIsCreatedWithoutDrop()
    {
        TDatabaseFiles files;
        TViewFixture fixture(files.NewFile());
        TSQLiteViewInfo view;
        view.SetViewName(QStringLiteral("w"));
        view.SetAsClause(QStringLiteral("SELECT b FROM t"));
        TSQLiteViewEditor editor;
        editor.SetDestViewInfo(&view);
        QCOMPARE(editor.GetChanges(), QList<TViewChange>{TViewChange::vcCreate});
        QStringList sql;
        editor.GetSQL(sql);
        QCOMPARE(Shape(sql), QStringLiteral("SAVEPOINT [tallowin_apply_design_transaction]; | CREATE VIEW | RELEASE "
                                            "[tallowin_apply_design_transaction];"));
        QTRY_VERIFY(editor.Modified());
        fixture.Database->Execute(sql.join(QString()));
        QVERIFY(fixture.Objects().contains(QStringLiteral("view w")));
    }

    void UnchangedViewHasNoScript()
    {
        TDatabaseFiles files;
        TViewFixture fixture(files.NewFile());
        TSQLiteViewEditor editor;
        editor.SetSourceViewInfo(fixture.Source);
        editor.SetDestViewInfo(fixture.Dest.get());
        QVERIFY(editor.GetChanges().isEmpty());
        QStringList sql;
        editor.GetSQL(sql);
        QVERIFY(sql.isEmpty());
        // The flag is raised by hand although clone and source are equal. It has to end up false,
        // with an empty script on the destination.
        editor.SetModified(true);
        QTRY_VERIFY(!editor.Modified());
        QCOMPARE(fixture.Dest->ChangeScript(), QString());
    }

    // The editor does not own its destination. Once that is deleted, the getter has to return
    // null, and the source left without a partner must not be taken for a change.
    void DestroyedDestinationIsForgotten()
    {
        TDatabaseFiles files;
        TViewFixture fixture(files.NewFile());
        TSQLiteViewEditor editor;
        editor.SetSourceViewInfo(fixture.Source);
        editor.SetDestViewInfo(fixture.Dest.get());
        fixture.Dest.reset();
        QCOMPARE(editor.DestViewInfo(), nullptr);
        QStringList sql;
        editor.GetSQL(sql);
        QVERIFY(sql.isEmpty());
        // Runs whatever is still queued from the setters while the destination is already gone.
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TSQLiteViewEditorTest)
#include "TSQLiteViewEditorTest.moc"
