/*
 * Renames and redefines FTS5 virtual tables through the design page and checks that their rows
 * survive. When the module arguments change, the old table is moved aside under a temporary name,
 * a new one is created, and the rows are copied or the index is rebuilt between the two script
 * parts. A mere rename runs as one script. The tests read the scripts from Target before the
 * apply, then compare query results, leftover tables, the transaction state and the logged text,
 * for successful and for failed changes.
 */
#include "schema/views/TTallowinVirtualTableDesignViewModel.h"

#include "schema/TSQLiteVirtualTableEditor.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "schema/views/DesignTestSupport.h"

#include <QPointer>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// This table stores its own text, so the rows are lost unless they are copied into the recreated
// table.
const QString PlainSetup = QStringLiteral("CREATE VIRTUAL TABLE f USING fts5(a, b);"
                                          "INSERT INTO f VALUES ('one', 'two'), ('three', 'four');");
// With content=docs the text stays in docs and f holds just the index. Inserting into docs does
// not fill that index, hence the final rebuild command, which FTS5 takes as an insert into the
// column named like the table.
const QString ContentSetup = QStringLiteral("CREATE TABLE docs(id INTEGER PRIMARY KEY, a, b);"
                                            "INSERT INTO docs VALUES (1, 'one', 'two'), (2, 'three', 'four');"
                                            "CREATE VIRTUAL TABLE f USING fts5(a, b, content=docs, "
                                            "content_rowid=id);"
                                            "INSERT INTO f(f) VALUES('rebuild');");

/// The virtual-table page showing f; Recreate renames and redefines the copy.
struct TVirtualPageFixture : TPageFixture<TTallowinVirtualTableDesignViewModel, TSQLiteVirtualTableInfo>
{
    TVirtualPageFixture(const QString &fileName, const QString &setup)
        : TPageFixture(fileName, setup, QStringLiteral("f"))
    {}

    // Both properties are set each time. To change one alone, pass the present value of the other,
    // as the rename test does with the module arguments.
    bool Recreate(const QString &name, const QString &arguments)
    {
        return Edit([&](TSQLiteVirtualTableInfo &table) {
            table.SetTableName(name);
            table.SetModuleArguments(arguments);
        });
    }
};

} // namespace

class TTallowinVirtualTableDesignViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ApplyDefaultStyle(); }

    void RecreateCarriesTheRowsOver_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("arguments");
        // The statement expected between the two script parts, empty when nothing can be copied.
        QTest::addColumn<QString>("carryOver");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rows");

        // The placeholder takes the column list. For "[b]" the whole statement reads INSERT INTO
        // [f]([b]), a line break, then SELECT [b] FROM the table that was moved aside.
        const QString fromOld = QStringLiteral("\r\nSELECT %1 FROM [main].[_tallowin_temp_table_1];");
        // The index has to be rebuilt from docs here, not copied. The prefix query th* matches
        // "three", which is in the row with id 2.
        QTest::newRow("content table: rebuild command") << ContentSetup << "f"
                                                        << "a, b, content=docs, content_rowid=id, prefix=2"
                                                        << "INSERT INTO [f]([f]) VALUES('rebuild');"
                                                        << "SELECT rowid FROM f WHERE f MATCH 'th*'"
                                                        << "2";
        QTest::newRow("one column dropped")
            << PlainSetup << "f"
            << "b"
            << "INSERT INTO [f]([b])" + fromOld.arg(QStringLiteral("[b]")) << "SELECT group_concat(b) FROM f"
            << "two,four";
        // The copied columns are listed in the old order a, b although the new table has c, b, a.
        // Naming them on both sides keeps the values from being swapped. The added c is null, and
        // quote turns it into the text NULL; without that the whole concatenation would be null
        // and group_concat would skip the row.
        QTest::newRow("columns reordered and one added")
            << PlainSetup << "f"
            << "c, b, a"
            << "INSERT INTO [f]([a], [b])" + fromOld.arg(QStringLiteral("[a], [b]"))
            << "SELECT group_concat(a || b || quote(c)) FROM f"
            << "onetwoNULL,threefourNULL";
        QTest::newRow("renamed and recreated")
            << PlainSetup << "g"
            << "a"
            << "INSERT INTO [g]([a])" + fromOld.arg(QStringLiteral("[a]")) << "SELECT group_concat(a) FROM g"
            << "one,three";
        // Old and new table share no column name, so no INSERT is expected and the new table stays
        // empty.
        QTest::newRow("no common column") << PlainSetup << "f"
                                          << "x, y"
                                          << ""
                                          << "SELECT count(*) FROM f"
                                          << "0";
    }

    void RecreateCarriesTheRowsOver()
    {
        QFETCH(QString, setup);
        QFETCH(QString, name);
        QFETCH(QString, arguments);
        QFETCH(QString, carryOver);
        QFETCH(QString, query);
        QFETCH(QString, rows);

        TDatabaseFiles files;
        TVirtualPageFixture fixture(files.NewFile(), setup);
        QVERIFY(fixture.Page.Source());
        QVERIFY(fixture.Recreate(name, arguments));
        // A filled old name marks the two-part change: the first script runs before the rows are
        // carried over, the second after. Compare the rename test, where it is empty.
        QCOMPARE(fixture.Target->OldTableName(), QStringLiteral("[main].[_tallowin_temp_table_1]"));
        const QString first = fixture.Target->ChangeScript1();
        const QString second = fixture.Target->ChangeScript2();
        // The refresh after the apply may free the source: it is read only while it lives.
        const QPointer<TSQLiteVirtualTableInfo> source = fixture.Page.Source();
        fixture.Apply();

        QCOMPARE(fixture.Value(query), rows);
        // The table moved aside must be gone once its rows are in the new one.
        QVERIFY(!fixture.Database->TableExists(QStringLiteral("_tallowin_temp_table_1")));
        QVERIFY(!fixture.Database->GetInTransaction());
        // The logged text shows both parts, with the copy (or nothing) between them.
        const QString logged = first + carryOver + QStringLiteral("\r\n") + second +
                               QStringLiteral("-- This executed with no errors.\r\n");
        if (source)
            QCOMPARE(source->LastChangeScript(), logged);
        // Filed under the new name, which is g in the renamed row.
        QCOMPARE(FindLastScript(fixture.Model.AliasName(), name), logged);
    }

    void RenameAloneRunsTheWholeScript()
    {
        TDatabaseFiles files;
        TVirtualPageFixture fixture(files.NewFile(), PlainSetup);
        // The arguments are passed back unchanged, so the name is the sole difference and no
        // recreation is needed.
        QVERIFY(fixture.Recreate(QStringLiteral("g"), fixture.Target->ModuleArguments()));
        QCOMPARE(fixture.Target->OldTableName(), QString());
        const QString script = fixture.Target->ChangeScript();
        fixture.Apply();
        // The rows are still there without any copy, because the table itself was renamed.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(a) FROM g")), QStringLiteral("one,three"));
        QCOMPARE(FindLastScript(fixture.Model.AliasName(), QStringLiteral("g")),
                 script + QStringLiteral("-- This executed with no errors.\r\n"));
        // A new item after the refresh, which gets the script back when selected.
        fixture.Page.SetCurrentObject(fixture.Model.FindObject(QStringLiteral("g")));
        QVERIFY(fixture.Page.Source());
        QCOMPARE(fixture.Page.Source()->LastChangeScript(),
                 script + QStringLiteral("-- This executed with no errors.\r\n"));
    }

    void FailedRecreateIsRolledBack_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("arguments");
        // The text the raised message must begin with. An empty value matches every message, so
        // that row just demands that some error is raised.
        QTest::addColumn<QString>("raisedStart");
        // An unknown fts5 option fails in the first part.
        QTest::newRow("bad module argument") << PlainSetup << "f"
                                             << "a, b, nosuchoption=1"
                                             << "";
        // SQLite goes through the whole schema when it renames a table. The view w selects from a
        // table that does not exist, so the rename fails although w has nothing to do with f.
        QTest::newRow("rename blocked by a broken view")
            << PlainSetup + "CREATE VIEW w AS SELECT * FROM missing;"
            << "g"
            << "a, b"
            << "This change was not applied, because another object in the database no longer works:";
    }

    void FailedRecreateIsRolledBack()
    {
        QFETCH(QString, setup);
        QFETCH(QString, name);
        QFETCH(QString, arguments);
        QFETCH(QString, raisedStart);

        TDatabaseFiles files;
        TVirtualPageFixture fixture(files.NewFile(), setup);
        QVERIFY(fixture.Recreate(name, arguments));
        // A failed apply refreshes nothing: the source lives on.
        const QPointer<TSQLiteVirtualTableInfo> source = fixture.Page.Source();
        const QString raised = RaisedMessage([&] { fixture.Apply(); });
        QVERIFY(!raised.isEmpty());
        QVERIFY2(raised.startsWith(raisedStart), qPrintable(raised));
        QVERIFY(!fixture.Database->GetInTransaction());
        // The old table must answer under its old name with both rows, whichever step failed.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(a) FROM f")), QStringLiteral("one,three"));
        QVERIFY(!fixture.Database->TableExists(QStringLiteral("_tallowin_temp_table_1")));
        QVERIFY(source);
        QVERIFY(source->LastChangeScript().contains(QLatin1String("\r\n-- Error: ")));
        // The failed change is logged under f even when g was the wanted name, since f is what the
        // database still holds.
        QCOMPARE(FindLastScript(fixture.Model.AliasName(), QStringLiteral("f")), source->LastChangeScript());
    }
};

QTEST_GUILESS_MAIN(TTallowinVirtualTableDesignViewModelTest)
#include "TTallowinVirtualTableDesignViewModelTest.moc"
