// The SQLite schema model against real database files: the first load, incremental refreshes
// that keep unchanged items, update mode and the change announcement, foreign-key completion,
// references, attached schemas, the database DDL and collected errors.
#include "schema/TDLSQLiteMetadata.h"

#include "schema/LiveSchemaTestSupport.h"
#include "schema/TDDLCache.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteViewInfo.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A model on a file database with counters for its events.
struct TModelFixture
{
    // The handlers are set before the model gets its database, so the first load is already
    // counted: after construction BeforeRefreshCount and AfterRefreshCount are both 1. The
    // connection is opened, with the setup applied, before the model knows it, so the connect
    // event is delivered by hand in the last line.
    TModelFixture(const QString &fileName, const QString &setup) : Database(OpenFileDatabase(fileName, setup))
    {
        Model.AfterRefresh = [this](QObject *) { ++AfterRefreshCount; };
        Model.BeforeRefresh = [this](QObject *) { ++BeforeRefreshCount; };
        Model.OnChange = [this](QObject *) { ++ChangeCount; };
        Model.SetDatabase(Database.get());
        Model.DatabaseAfterConnect(Database.get());
    }

    // Returns nullptr both for an unknown name and for a table that is not a TSQLiteTableInfo. The
    // tests dereference most results directly, so the name must exist in the schema they opened.
    TSQLiteTableInfo *Table(const QString &name) const
    {
        return dynamic_cast<TSQLiteTableInfo *>(Model.FindTable(name));
    }

    // Declared before Model, so the model is destroyed first and its connection outlives it.
    // Reversing the two members would change what the model sees at teardown.
    std::unique_ptr<TDLSQLiteDatabase> Database;
    TDLSQLiteMetadata Model;
    // The initialisers of the three counters run before the constructor body, so counting starts
    // from zero even though the first refresh happens inside the constructor.
    int AfterRefreshCount = 0;
    int BeforeRefreshCount = 0;
    int ChangeCount = 0;
};

// Works for any list with Count() and Items(i) whose items have a TableName(). The order of the
// list is kept, so comparing the result also checks the sorting.
template <class TList> QStringList TableNames(const TList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Items(i)->TableName();
    return names;
}

// Each object serves a check. The key of child names no parent column, so the model has to
// complete it; other has no relations and can be changed alone; v depends on parent; and the fts5
// table makes SQLite create five shadow tables next to it.
const QString Schema = QStringLiteral("CREATE TABLE parent(id INTEGER PRIMARY KEY, name TEXT);"
                                      "CREATE TABLE child(id INTEGER PRIMARY KEY, p_id INTEGER REFERENCES parent);"
                                      "CREATE TABLE other(x);"
                                      "CREATE VIEW v AS SELECT id FROM parent;"
                                      "CREATE VIRTUAL TABLE docs USING fts5(body);");

} // namespace

class TDLSQLiteMetadataTest : public QObject
{
    Q_OBJECT

private:
    TDatabaseFiles FFiles;

    QString NewFile() { return FFiles.NewFile(); }

private Q_SLOTS:
    // QtTest runs this after each test function, also after a failed one. It removes the sink that
    // progressOfOneRefresh installs, which would otherwise go on receiving the reports of later
    // tests.
    void cleanup() { SetProgress(nullptr); }

    void openingLoadsEverything()
    {
        TModelFixture fixture(NewFile(), Schema);
        TDLSQLiteMetadata &model = fixture.Model;
        QVERIFY(model.Modified());
        // The names come sorted and not in creation order: parent is created first but listed
        // last. The virtual table docs and its shadow tables must not show up among the user
        // tables.
        QCOMPARE(TableNames(*model.UserTables()), (QStringList{"child", "other", "parent"}));
        QCOMPARE(TableNames(*model.SystemTables()), QStringList{"sqlite_master"});
        // No statement in the schema names these five tables; the fts5 module creates them for
        // docs. The model has to tell them apart from tables the user made.
        QCOMPARE(TableNames(*model.ShadowTables()),
                 (QStringList{"docs_config", "docs_content", "docs_data", "docs_docsize", "docs_idx"}));
        QCOMPARE(model.Views()->Count(), 1);
        QCOMPARE(model.VirtualTables()->Count(), 1);
        // Lookup accepts a name qualified with its schema and a name in square brackets, and it
        // finds views and virtual tables as well as plain tables.
        QVERIFY(model.FindObject(QStringLiteral("main.docs")));
        QCOMPARE(model.FindObject(QStringLiteral("[v]")), model.Views()->Items(0));
        QCOMPARE(fixture.BeforeRefreshCount, 1);
        QCOMPARE(fixture.AfterRefreshCount, 1);
    }

    void secondRefreshWithoutChangeTouchesNothing()
    {
        TModelFixture fixture(NewFile(), Schema);
        TDLSQLiteMetadata &model = fixture.Model;
        TSQLiteTableInfo *parent = fixture.Table(QStringLiteral("parent"));
        const QString ddl = model.DDL();
        // Nothing was executed since the first load, so this refresh has to find the schema equal
        // and leave Modified() false, although it was true after opening.
        model.Refresh();
        QVERIFY(!model.Modified());
        // Compares pointers, not contents. Code that holds a table object across a refresh relies
        // on getting the same object back when its table did not change.
        QCOMPARE(fixture.Table(QStringLiteral("parent")), parent);
        QCOMPARE(model.DDL(), ddl);
        // The events come in pairs for each refresh, even for one that finds nothing new: one pair
        // from the fixture's constructor and one from the call above.
        QCOMPARE(fixture.BeforeRefreshCount, 2);
        QCOMPARE(fixture.AfterRefreshCount, 2);
    }

    void schemaChangeInsideAnUpdate()
    {
        TModelFixture fixture(NewFile(), Schema);
        TDLSQLiteMetadata &model = fixture.Model;
        TSQLiteTableInfo *parent = fixture.Table(QStringLiteral("parent"));
        TSQLiteTableInfo *other = fixture.Table(QStringLiteral("other"));
        // Updates nest. With two levels open, the first EndUpdate only goes down to one, and the
        // pending refresh and change event wait for the second.
        model.BeginUpdate();
        model.BeginUpdate();
        // The index changes the schema of other but not that of parent, so the checks below can
        // tell an item updated in place from one that was left alone.
        fixture.Database->Execute(QStringLiteral("CREATE INDEX ix_other ON other(x)"));
        model.DatabaseChange(fixture.Database.get());
        model.EndUpdate();
        // The 1 is the load done by the fixture. The inner EndUpdate has neither refreshed nor
        // announced anything, so the index is not visible in the model yet.
        QCOMPARE(fixture.AfterRefreshCount, 1);
        QCOMPARE(fixture.ChangeCount, 0);
        QCOMPARE(other->Indexes()->Count(), 0);
        model.EndUpdate();
        QCOMPARE(fixture.AfterRefreshCount, 2);
        QCOMPARE(fixture.ChangeCount, 1);
        QVERIFY(model.Modified());
        // The table whose schema changed also keeps its object. The new index is added to the
        // existing item, so the pointer taken before the update stays usable and now shows one
        // index.
        QCOMPARE(fixture.Table(QStringLiteral("other")), other);
        QCOMPARE(fixture.Table(QStringLiteral("parent")), parent);
        QCOMPARE(other->Indexes()->Count(), 1);
        // One EndUpdate more than there were BeginUpdate calls. The surplus call must not announce
        // the change a second time.
        model.EndUpdate();
        QCOMPARE(fixture.ChangeCount, 1);
    }

    void dataChangeInsideAnUpdateOnlyAnnounces()
    {
        TModelFixture fixture(NewFile(), Schema);
        TDLSQLiteMetadata &model = fixture.Model;
        model.BeginUpdate();
        // An insert leaves the schema as it was. Ending the update therefore announces one change
        // but does not refresh, and AfterRefreshCount stays at the 1 from opening.
        fixture.Database->Execute(QStringLiteral("INSERT INTO other VALUES (1)"));
        model.EndUpdate();
        QCOMPARE(fixture.AfterRefreshCount, 1);
        QCOMPARE(fixture.ChangeCount, 1);
    }

    void foreignKeysAndReferences()
    {
        // Two more cases are added to the common schema: a table that refers to itself, and a key
        // that points at a column of parent other than its primary key.
        TModelFixture fixture(NewFile(),
                              Schema + QStringLiteral("CREATE TABLE self(id INTEGER PRIMARY KEY, "
                                                      "up INTEGER REFERENCES self(id));"
                                                      "CREATE TABLE named(n INTEGER REFERENCES parent(name));"));
        TDLSQLiteMetadata &model = fixture.Model;
        const TSQLiteForeignKeyInfo *key = fixture.Table(QStringLiteral("child"))->ForeignKeys()->Items(0);
        // The declaration says only REFERENCES parent, without a column. The model fills in the
        // primary key of parent, so callers see id as if it had been written out.
        QCOMPARE(key->ParentKey(), QStringList{QStringLiteral("id")});
        QList<QPair<QString, TSQLiteForeignKeyInfo *>> references;
        // Asking for a column narrows the result: child refers to parent.id and is found, while
        // named refers to parent.name and is not.
        model.GetReferences(QStringLiteral("parent"), QStringLiteral("id"), references);
        QCOMPARE(references.size(), 1);
        QCOMPARE(references.at(0).first, QStringLiteral("child"));
        QCOMPARE(references.at(0).second, key);
        // An empty column name counts the references to the whole table: child through id and
        // named through name make 2.
        QCOMPARE(model.GetReferenceCount(QStringLiteral("parent"), QString()), 2);
        // The key of self points at its own table and is left out of the count, so the result is 0
        // and not 1. An unknown table also gives 0 and raises nothing.
        QCOMPARE(model.GetReferenceCount(QStringLiteral("self"), QString()), 0);
        QCOMPARE(model.GetReferenceCount(QStringLiteral("missing"), QString()), 0);
        const TCloneableItemList &childReferences = *fixture.Table(QStringLiteral("child"))->References();
        QCOMPARE(childReferences.Count(), 1);
        // The reference list of a table holds the very object that the model lists for the parent,
        // not a copy, so it can be compared by pointer.
        QCOMPARE(childReferences.Items(0), fixture.Table(QStringLiteral("parent")));
        QCOMPARE(model.Views()->Items(0)->References()->Count(), 1);
    }

    void attachedSchema()
    {
        const QString auxFile = NewFile();
        // The returned connection is dropped at once, which closes it again. Just the file with
        // its table is needed for the ATTACH below.
        OpenFileDatabase(auxFile, QStringLiteral("CREATE TABLE t(x)"));
        TModelFixture fixture(NewFile(), QStringLiteral("CREATE TABLE t(a);"));
        fixture.Database->Execute(QStringLiteral("ATTACH '%1' AS aux").arg(auxFile));
        // Tells the model that its connection changed, so that it looks again and picks up the
        // newly attached schema.
        fixture.Model.DatabaseChange(fixture.Database.get());
        // Both schemas have a table t. The one in main keeps its plain name and the attached one
        // is prefixed with its schema, so the two can stand in one list without a clash.
        QCOMPARE(TableNames(*fixture.Model.UserTables()), (QStringList{"aux.t", "t"}));
        QVERIFY(fixture.Table(QStringLiteral("aux.t")));
        QStringList names;
        // With the schema given as an argument the names come back without the prefix: t and not
        // aux.t.
        fixture.Model.GetTableNames(QStringLiteral("aux"), names, false, false);
        QCOMPARE(names, QStringList{QStringLiteral("t")});
        // There is one entry per schema, main first, each with its own lists. The objects keep
        // their qualified names there, and GetTables also contains the master table that
        // UserTables leaves out.
        const TAttachedDatabases &schemas = *fixture.Model.AttachedDatabases();
        QCOMPARE(schemas.Count(), 2);
        QCOMPARE(schemas.Items(0)->DatabaseName, QStringLiteral("main"));
        QCOMPARE(TableNames(*schemas.Items(0)->UserTables()), QStringList{"t"});
        QCOMPARE(schemas.Items(1)->DatabaseName, QStringLiteral("aux"));
        QCOMPARE(TableNames(*schemas.Items(1)->GetTables()), (QStringList{"aux.sqlite_master", "aux.t"}));
        QCOMPARE(TableNames(*schemas.Items(1)->SystemTables()), QStringList{"aux.sqlite_master"});
    }

    void lineCommentGetsItsSemicolonOnANewLine_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("expected");

        // A semicolon put directly behind a line comment would become part of the comment and
        // leave the statement open. Here it has to go on a new line, and the line breaks inside
        // the view text stay as they were written.
        QTest::newRow("comment after the query") << "CREATE VIEW v AS SELECT a FROM t -- the rows\n;"
                                                 << "CREATE VIEW v AS SELECT a FROM t -- the rows\r\n;\r\n\r\n";
        QTest::newRow("comment on a line of its own") << "CREATE VIEW v AS SELECT a FROM t\n-- the rows\n;"
                                                      << "CREATE VIEW v AS SELECT a FROM t\n-- the rows\r\n;\r\n\r\n";
        // In this row and the next the two dashes do not start a line comment, as they stand in a
        // string or in a block comment. The semicolon then stays on the same line, so a plain
        // search for dashes would not be enough.
        QTest::newRow("dashes inside a string") << "CREATE VIEW v AS SELECT '--' AS a FROM t;"
                                                << "CREATE VIEW v AS SELECT '--' AS a FROM t;\r\n\r\n";
        QTest::newRow("dashes inside a block comment") << "CREATE VIEW v AS SELECT a /* -- */ FROM t;"
                                                       << "CREATE VIEW v AS SELECT a /* -- */ FROM t;\r\n\r\n";
    }

    void lineCommentGetsItsSemicolonOnANewLine()
    {
        QFETCH(QString, view);
        QFETCH(QString, expected);
        TModelFixture fixture(NewFile(), QStringLiteral("CREATE TABLE t(a);") + view);
        const QString ddl = fixture.Model.DDL();
        // The table comes first in the DDL, followed by its semicolon and two line breaks. The
        // expected text of each row therefore covers only the part for the view.
        QCOMPARE(ddl, QStringLiteral("CREATE TABLE t(a);\r\n\r\n") + expected);
    }

    void failingObjectsAreReportedTogether()
    {
        // Such texts reach the master table only by writing it; the writing connection keeps
        // reading its schema under writable_schema.
        auto db = OpenFileDatabase(NewFile(),
                                   QStringLiteral("CREATE TABLE ok(a); CREATE TABLE bad1(a); CREATE TABLE bad2(b);"));
        db->Execute(QStringLiteral("PRAGMA writable_schema = ON"));
        // Rewrites the stored texts of bad1 and bad2 and leaves ok alone. For bad1 the result is
        // CREATE TABLE bad1 AS SELECT 1 AS a, which has no column list to read columns from.
        db->Execute(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE ' || name || ' AS SELECT 1 AS a' "
                                   "WHERE name LIKE 'bad%'"));
        db->Execute(QStringLiteral("PRAGMA schema_version = 50"));
        TDLSQLiteMetadata model;
        model.SetDatabase(db.get());
        // The model was only given its database, without the connect event, so the load happens
        // here, where the raised message can be caught.
        const QString message = RaisedMessage([&] { model.Refresh(); });
        QVERIFY2(message.startsWith(QStringLiteral("The following errors were encountered while refreshing schema: ")),
                 qPrintable(message));
        // Both tables appear in the one message, so an error in bad1 does not stop the refresh
        // from going on to bad2.
        QVERIFY(message.contains(
            QStringLiteral("Error refreshing schema for table \"bad1\": Could not extract column information")));
        QVERIFY(message.contains(
            QStringLiteral("Error refreshing schema for table \"bad2\": Could not extract column information")));
        // The failing tables stay in the list beside the good one. An error while reading details
        // does not remove the object itself.
        QCOMPARE(TableNames(*model.Tables()), (QStringList{"bad1", "bad2", "ok", "sqlite_master"}));
    }

    void progressOfOneRefresh()
    {
        auto db = OpenFileDatabase(NewFile(), QStringLiteral("CREATE TABLE t(a);"));
        auto sink = std::make_shared<TRecordingProgress>();
        TDLSQLiteMetadata model;
        model.SetDatabase(db.get());
        // Installed after the database was opened and handed over, so the list below holds the
        // reports of a single refresh and nothing from the setup.
        SetProgress(sink);
        model.Refresh();
        // Each entry is the text followed by position and total. The file holds t and
        // sqlite_master, which gives the 2 in the counted steps, as in "Adding new tables 1/2" and
        // "2/2". The exact order is part of the check.
        QCOMPARE(sink->Reports,
                 (QStringList{"Refreshing metadata... 0/0", "Reading metadata... 0/0", "Reading metadata objects 0/0",
                              "Reading metadata objects 2/0", "Ready! 0/0", "Refreshing schema... 0/0",
                              "Adding new tables 1/2", "Adding new tables 2/2", "Refreshing references... 0/0",
                              "Refreshing DDL... 0/0", "Refreshing table DDL 2/2", "Finished refreshing DDL 0/0"}));
    }

    void clearKeepsDDLAndModified()
    {
        TModelFixture fixture(NewFile(), QStringLiteral("CREATE TABLE t(a);"));
        const QString ddl = fixture.Model.DDL();
        // Calls the handler directly, while the connection itself stays open. The model drops its
        // objects but keeps the DDL text and the modified flag of the last load.
        fixture.Model.DatabaseBeforeDisconnect(fixture.Database.get());
        QCOMPARE(fixture.Model.Tables()->Count(), 0);
        QCOMPARE(fixture.Model.DDL(), ddl);
        QVERIFY(fixture.Model.Modified());
        // After the clear, asking for table names raises an error. Callers cannot mistake a
        // cleared model for a database without tables.
        QVERIFY(!RaisedMessage([&] {
                     QStringList names;
                     fixture.Model.GetTableNames(names, false);
                 }).isEmpty());
    }

    void connectionEventsDriveTheModel()
    {
        auto db = OpenFileDatabase(NewFile(), QStringLiteral("CREATE TABLE t(a);"));
        // The model is attached while the connection is closed, so the table count further down
        // can only come from the connect event and not from a load at attachment.
        db->SetConnected(false);
        TDLSQLiteMetadata model;
        int changes = 0;
        model.OnChange = [&changes](QObject *) { ++changes; };
        model.SetDatabase(db.get());
        db->SetConnected(true);
        QCOMPARE(model.Tables()->Count(), 2);
        // A second connection to the same file creates u, so the model's own connection did not
        // make this schema change itself.
        auto other = OpenFileDatabase(db->FileName());
        other->Execute(QStringLiteral("CREATE TABLE u(b)"));
        // A mere insert on the model's own connection is enough for it to notice the table made by
        // the other one: u is found without any explicit refresh.
        db->Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        QVERIFY(model.FindTable(QStringLiteral("u")));
        QVERIFY(changes >= 1);
        db->SetConnected(false);
        QCOMPARE(model.Tables()->Count(), 0);
    }

    void connectionDestroyedClearsTheModel()
    {
        auto db = OpenFileDatabase(NewFile(), QStringLiteral("CREATE TABLE t(a);"));
        TDLSQLiteMetadata model;
        model.SetDatabase(db.get());
        model.Refresh();
        // Destroys the connection while the model still refers to it. The model has to let go of
        // its pointer as well as its objects, or later calls would reach a deleted database.
        db.reset();
        QCOMPARE(model.Database(), nullptr);
        QCOMPARE(model.Tables()->Count(), 0);
    }
};

QTEST_GUILESS_MAIN(TDLSQLiteMetadataTest)
#include "TDLSQLiteMetadataTest.moc"
