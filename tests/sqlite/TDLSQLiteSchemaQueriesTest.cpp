/*
 * Checks the schema queries of a connection against small in-memory databases: name lists, kinds
 * of tables, stored DDL, columns, keys, indexes and the writing of single rows. Most slots pass a
 * few lines of SQL to the fixture, call the queries through it and compare the result with a
 * literal list or text. Where the answer depends on the library, a switch on the catalog makes the
 * same library act as one with or without table_list, so both ways can be compared. The row-write
 * tests also record the SQL that runs, since the exact text matters there as much as the stored
 * rows.
 */
#include "sqlite/TDLSQLiteSchemaQueries.h"

#include "TDLSQLiteDatabaseFixture.h"
#include "foundation/ECustomException.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TSQLiteLibraryCatalog.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// An open connection over inline SQL with its schema queries.
struct TSchemaFixture
{
    // Db must be set up before Queries, because the reference is taken from the open connection.
    // C++ initialises members in the order of their declaration, so swapping the two fields would
    // break this.
    explicit TSchemaFixture(const QString &setupSQL, const QString &fileName = QStringLiteral(":memory:"),
                            TSQLite3Driver &driver = Driver())
        : Db(OpenDatabase(fileName, setupSQL, driver)), Queries(Db->SchemaQueries())
    {}

    // Owns the connection. An in-memory database lives exactly as long as it does.
    std::unique_ptr<TDLSQLiteDatabase> Db;
    // Obtained from the connection, so it must not be used once Db is gone.
    TDLSQLiteSchemaQueries &Queries;
};

// Built to exercise the name lists: b and A show whether sorting ignores case, autoincrement makes
// the engine add sqlite_sequence, and the fts5 table brings five shadow tables. The view, the
// index and the trigger must not turn up among tables.
const char *const MixedSchema = "create table b(x);"
                                "create table A(x);"
                                "create table counter(id integer primary key autoincrement, n);"
                                "create virtual table docs using fts5(body);"
                                "create view v as select * from b;"
                                "create index ix_b on b(x);"
                                "create trigger tr_b after insert on b begin select 1; end;";

// Builds one field of a row to write. The two flags are independent: inserts look at HasData and
// updates at Modified, so the defaults describe a field with a value that the user did not change.
TRowWriteField Column(const QString &name, const QVariant &value, bool modified = false, bool hasData = true)
{
    TRowWriteField field;
    field.ColumnName = name;
    field.Value.SetValue(value);
    field.Modified = modified;
    field.HasData = hasData;
    return field;
}

// Builds the part of a row that identifies it. The old values carry no names and belong to the key
// columns by position, so both must be given in the same order.
TRowWrite RowWithKey(const QString &keyColumns, const QVariantList &oldKeyValues)
{
    TRowWrite row;
    row.OriginKeyFieldNames = keyColumns;
    for (const QVariant &value : oldKeyValues)
        row.OldKeyValues.Add(QString(), value);
    return row;
}

// Turns each record into one text with bars between the columns. A null comes out as empty text,
// so a row of 1, null, 3 reads 1||3.
QStringList Rows(TDLSQLiteDatabase &db, const QString &sql)
{
    const std::shared_ptr<IRecordSet> rows = db.GetRecordSet(sql);
    QStringList result;
    for (const QStringList &record : rows->GetRecords())
        result.append(record.join(QLatin1Char('|')));
    return result;
}

} // namespace

// A new fixture in each slot keeps the tests apart. Slots ending in _data supply the rows for the
// slot of the same name without that ending.
class TDLSQLiteSchemaQueriesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void ListsTables_data();
    void ListsTables();
    void QualifiesTheNamesOfAttachedDatabases();
    void ListsTablesOfEveryDatabase();
    void ListsViewsIndexesAndTriggers();
    void ListsTheIndexesAndTriggersOfOneTable();
    void ListsTemporaryTriggersOfATable();
    void ListsNothingForADatabaseThatIsNotAttached();
    void HidesShadowTablesOnALibraryWithoutTableList();

    void TellsWhetherObjectsExist_data();
    void TellsWhetherObjectsExist();
    void TellsTheKindOfATable_data();
    void TellsTheKindOfATable();
    void TellsShadowTables_data();
    void TellsShadowTables();
    void ListsShadowTablesOnlyWithTableList();

    void AnswersObjectDDLFromItsCacheUntilTheSchemaMoves();
    void ReadsTriggerDDL();
    void ReadsColumnNames();
    void RaisesWhenColumnsCannotBeRead();
    void DescribesTableColumns();

    void FindsRowIDAliases_data();
    void FindsRowIDAliases();
    void FindsKeyFields_data();
    void FindsKeyFields();
    void FindsTheColumnThatHoldsTheRowID_data();
    void FindsTheColumnThatHoldsTheRowID();

    void ListsIndexRecords_data();
    void ListsIndexRecords();
    void ListsIndexFields();
    void DefinesIndexes();

    void FindsAUniqueTableName();
    void BuildsSelectStatements_data();
    void BuildsSelectStatements();
    void FormatsFieldLists_data();
    void FormatsFieldLists();
    void DropsTablesAndViews();

    void WritesKeyConditions_data();
    void WritesKeyConditions();
    void UpdatesOnlyModifiedColumnsByTheOldKey();
    void UpdatesARowWhoseKeyWasNull();
    void InsertsColumnsThatHoldValues_data();
    void InsertsColumnsThatHoldValues();
    void InsertsRowsThatNameOtherColumnsInTurn_data();
    void InsertsRowsThatNameOtherColumnsInTurn();
    void BindsValuesInsteadOfWritingThem();
    void RefusesRowsItCannotWrite_data();
    void RefusesRowsItCannotWrite();
    void ReportsARowThatVanished_data();
    void ReportsARowThatVanished();
    void WritesThroughAViewWithoutMissingRowErrors();

private:
    // Needed by the test of the vanished row, where two connections must see the same file. The
    // others work in memory.
    QTemporaryDir FDir;
};

void TDLSQLiteSchemaQueriesTest::initTestCase()
{
    // Qt Test skips the remaining slots if this fails, so a missing library is reported once.
    QVERIFY(Driver().DriverLoaded());
    QVERIFY(FDir.isValid());
}

// --- name lists ------------------------------------------------------------------------------

void TDLSQLiteSchemaQueriesTest::ListsTables_data()
{
    QTest::addColumn<bool>("systemTables");
    QTest::addColumn<bool>("shadowTables");
    // Tells whether the library is treated as having table_list. Without it shadow tables have to
    // be recognised by their names.
    QTest::addColumn<bool>("tableList");
    QTest::addColumn<QStringList>("expected");

    // The order ignores case: A, b, counter. A comparison by character code would put b after
    // every capital letter, so mixed names are needed to see the difference.
    const QStringList plain{"A", "b", "counter", "docs"};
    // The two master tables come first. The place of docs after sqlite_sequence shows that virtual
    // tables follow the ordinary ones and are not sorted in among them.
    const QStringList system{"sqlite_master", "sqlite_temp_master", "A", "b", "counter", "sqlite_sequence", "docs"};
    // The shadow tables stand right after the virtual table they belong to.
    const QStringList shadow{
        "A", "b", "counter", "docs", "docs_config", "docs_content", "docs_data", "docs_docsize", "docs_idx"};
    QTest::newRow("hidden system and shadow tables") << false << false << true << plain;
    // Expects the same list as the row above: guessing by suffix must give the same answer as
    // asking the engine.
    QTest::newRow("hidden by suffix without table_list") << false << false << false << plain;
    QTest::newRow("system tables") << true << false << true << system;
    QTest::newRow("shadow tables after ordinary tables") << false << true << true << shadow;
    QTest::newRow("shadow tables by suffix") << false << true << false << shadow;
}

void TDLSQLiteSchemaQueriesTest::ListsTables()
{
    QFETCH(bool, systemTables);
    QFETCH(bool, shadowTables);
    QFETCH(bool, tableList);
    QFETCH(QStringList, expected);
    // Braces are needed here. With parentheses the line would declare a function with a parameter
    // called MixedSchema.
    TSchemaFixture fixture{QLatin1String(MixedSchema)};
    // Switches the way of finding shadow tables on the same library, so both ways run over
    // identical data.
    fixture.Db->LibraryCatalog().SetSupportsTableList(tableList);
    QStringList names;
    // The empty database name stands for main, whose tables are listed without a prefix even
    // though qualified names are asked for.
    fixture.Queries.GetTableNames(QString(), names, systemTables, shadowTables, true);
    QCOMPARE(names, expected);
}

void TDLSQLiteSchemaQueriesTest::QualifiesTheNamesOfAttachedDatabases()
{
    TSchemaFixture fixture(QStringLiteral("create table t(a); create view v as select 1;"));
    // The blank in the alias forces quoting, so a missing bracket in the prefix would show.
    fixture.Db->Attach(QStringLiteral(":memory:"), QStringLiteral("my aux"));
    fixture.Db->Execute(QStringLiteral("create table [my aux].[other t](a); create view [my aux].w as select 1"));
    QStringList names;
    fixture.Queries.GetTableNames(QStringLiteral("my aux"), names, false, false, true);
    // Alias and table are quoted one by one, which keeps the dot between them a separator.
    QCOMPARE(names, QStringList{"[my aux].[other t]"});
    names.clear();
    fixture.Queries.GetTableNames(QStringLiteral("my aux"), names, false, false, false);
    // Without qualification the prefix goes, but a name with a blank is still bracketed.
    QCOMPARE(names, QStringList{"[other t]"});
    names.clear();
    fixture.Queries.GetTableNames(QStringLiteral("main"), names, false, false, true);
    // Names in main stay bare even when qualified names are wanted and main is given by name.
    QCOMPARE(names, QStringList{"t"});
    names.clear();
    fixture.Queries.GetViewNames(QStringLiteral("my aux"), names, true);
    // Only the part that needs brackets gets them: w is a plain name and stays as it is.
    QCOMPARE(names, QStringList{"[my aux].w"});
}

void TDLSQLiteSchemaQueriesTest::ListsTablesOfEveryDatabase()
{
    TSchemaFixture fixture(QStringLiteral("create table t(a); create temp table tt(a);"));
    fixture.Db->Attach(QStringLiteral(":memory:"), QStringLiteral("aux"));
    fixture.Db->Execute(QStringLiteral("create table aux.u(a)"));
    QStringList names;
    // This overload takes no database name and walks through main, temp and the attached databases
    // in turn.
    fixture.Queries.GetTableNames(names, false);
    // The prefix is what tells equal names of different databases apart. Tables of main go without
    // it.
    QCOMPARE(names, (QStringList{"t", "temp.tt", "aux.u"}));
}

void TDLSQLiteSchemaQueriesTest::ListsViewsIndexesAndTriggers()
{
    // The capitals in Ix2 and T1 make a sort by character code differ from one that ignores case.
    // The unique column makes the engine create an index of its own.
    TSchemaFixture fixture(QStringLiteral("create table t(a unique, b);"
                                          "create view [z view] as select 1; create view a_view as select 2;"
                                          "create index Ix2 on t(b); create index ix1 on t(a, b);"
                                          "create trigger t2 after insert on t begin select 1; end;"
                                          "create trigger T1 after delete on t begin select 1; end;"));
    QStringList names;
    fixture.Queries.GetViewNames(names);
    // The bracket added to z view plays no part in the order, since a_view comes first by the
    // plain names.
    QCOMPARE(names, (QStringList{"a_view", "[z view]"}));
    names.clear();
    fixture.Queries.GetIndexNames(names, false);
    // With false the index the engine made for the unique column is left out.
    QCOMPARE(names, (QStringList{"ix1", "Ix2"}));
    names.clear();
    fixture.Queries.GetIndexNames(names, true);
    // With true it is listed under the name the engine gave it.
    QCOMPARE(names, (QStringList{"ix1", "Ix2", "sqlite_autoindex_t_1"}));
    names.clear();
    fixture.Queries.GetTriggerNames(names);
    QCOMPARE(names, (QStringList{"T1", "t2"}));
}

void TDLSQLiteSchemaQueriesTest::ListsTheIndexesAndTriggersOfOneTable()
{
    TSchemaFixture fixture(QStringLiteral("create table t(a, b); create table u(a);"
                                          "create index ix_t on t(a); create index ix_u on u(a);"
                                          "create trigger tr_t after insert on t begin select 1; end;"
                                          "create trigger tr_u after insert on u begin select 1; end;"));
    QStringList names;
    // The table is given in capitals and still found, and the index of u stays out.
    fixture.Queries.GetIndexNames(QStringLiteral("T"), names);
    QCOMPARE(names, QStringList{"ix_t"});
    names.clear();
    // A qualified name is split into database and table before the lookup.
    fixture.Queries.GetTriggerNames(QStringLiteral("main.u"), names);
    QCOMPARE(names, QStringList{"tr_u"});
    names.clear();
    // Table u exists in main but not in temp. A qualified name must not fall back to another
    // database, so the list stays empty.
    fixture.Queries.GetTriggerNames(QStringLiteral("temp.u"), names);
    QVERIFY(names.isEmpty());
}

// A temporary trigger is stored in the temp database whatever database its table is in. Finding
// those of one table therefore takes the database of the table as well as its name.
void TDLSQLiteSchemaQueriesTest::ListsTemporaryTriggersOfATable()
{
    TSchemaFixture fixture(QStringLiteral("create table t(a); create temp table tt(a);"
                                          "create temp trigger on_main after insert on main.t begin select 1; end;"
                                          "create temp trigger on_temp after insert on tt begin select 1; end;"));
    fixture.Db->Attach(QStringLiteral(":memory:"), QStringLiteral("aux"));
    // Gives aux a table with the same name as one in main, so a lookup by table name alone would
    // mix up the two triggers.
    fixture.Db->Execute(QStringLiteral("create table aux.t(a);"
                                       "create temp trigger on_aux after insert on aux.t begin select 1; end;"));
    QStringList names;
    fixture.Queries.GetTemporaryTriggerNames(QStringLiteral("main.t"), names);
    // The trigger on_aux also belongs to a table called t, but to the one in aux, and must not
    // appear.
    QCOMPARE(names, QStringList{"on_main"});
    names.clear();
    fixture.Queries.GetTemporaryTriggerNames(QStringLiteral("aux.t"), names);
    QCOMPARE(names, QStringList{"on_aux"});
    names.clear();
    fixture.Queries.GetTemporaryTriggerNames(QStringLiteral("temp.tt"), names);
    // For a table of temp itself, trigger and table are in the same database.
    QCOMPARE(names, QStringList{"on_temp"});
    QVERIFY(fixture.Queries.IsTempTrigger(QStringLiteral("on_aux")));
    // An unknown name gives false and no error.
    QVERIFY(!fixture.Queries.IsTempTrigger(QStringLiteral("nothing")));
}

void TDLSQLiteSchemaQueriesTest::ListsNothingForADatabaseThatIsNotAttached()
{
    TSchemaFixture fixture(QStringLiteral("create table t(a)"));
    // The list is passed through the six calls below without being cleared, so a single name added
    // by one of them makes the check fail.
    QStringList names;
    fixture.Queries.GetTableNames(QStringLiteral("nope"), names, true, true, true);
    fixture.Queries.GetViewNames(QStringLiteral("nope"), names, true);
    fixture.Queries.GetIndexNames(QStringLiteral("nope"), names, true, true);
    fixture.Queries.GetTriggerNames(QStringLiteral("nope"), names, true);
    fixture.Queries.GetIndexNames(QStringLiteral("nope.t"), names);
    fixture.Queries.GetTriggerNames(QStringLiteral("nope.t"), names);
    QVERIFY(names.isEmpty());
    // The existence checks answer false for an unknown database as well. They do not raise, so
    // callers can ask without checking the database first.
    QVERIFY(!fixture.Queries.TableExists(QStringLiteral("nope.t")));
    QVERIFY(!fixture.Queries.ViewExists(QStringLiteral("nope.t")));
    QVERIFY(!fixture.Queries.ObjectExists(QStringLiteral("nope.t")));
}

void TDLSQLiteSchemaQueriesTest::HidesShadowTablesOnALibraryWithoutTableList()
{
    // SQLCipher is optional on a test machine, so its absence skips the test instead of failing
    // it.
    if (!CipherDriver().DriverLoaded())
        QSKIP("SQLCipher not installed");
    // Uses fts4 and rtree as modules whose shadow tables have to be recognised from names.
    TSchemaFixture fixture(QStringLiteral("create table t(a); create virtual table old using fts4(a);"
                                          "create virtual table r using rtree(id, x0, x1);"),
                           QStringLiteral(":memory:"), CipherDriver());
    // Makes sure of the premise: if this library had table_list, the checks below would no longer
    // cover the lookup by suffix.
    QVERIFY(!fixture.Db->GetSupportsTableList());
    QStringList names;
    // False means that the library cannot tell, which callers have to keep apart from a database
    // without shadow tables.
    QVERIFY(!fixture.Queries.GetShadowTableNames(QString(), names));
    fixture.Queries.GetTableNames(QString(), names, false, false, false);
    // The ordinary table comes first, then the virtual ones in order of name.
    QCOMPARE(names, (QStringList{"t", "old", "r"}));
    names.clear();
    fixture.Queries.GetTableNames(QString(), names, false, true, false);
    // Each group of shadow tables follows its own virtual table, so r comes after the tables of
    // old.
    QCOMPARE(names, (QStringList{"t", "old", "old_content", "old_docsize", "old_segdir", "old_segments", "old_stat",
                                 "r", "r_node", "r_parent", "r_rowid"}));
    QVERIFY(fixture.Queries.IsShadowTable(QStringLiteral("old_segdir")));
    QVERIFY(fixture.Queries.IsShadowTable(QStringLiteral("r_rowid")));
    // An ordinary table without a matching suffix is not taken for a shadow table.
    QVERIFY(!fixture.Queries.IsShadowTable(QStringLiteral("t")));
}

// --- existence and kind ----------------------------------------------------------------------

void TDLSQLiteSchemaQueriesTest::TellsWhetherObjectsExist_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("view");
    // Covers whatever is recorded in a schema: tables, views, indexes. It is therefore true in
    // rows where both other columns are false.
    QTest::addColumn<bool>("object");

    QTest::newRow("table") << "t" << true << false << true;
    // The engine compares names without regard to case, and the lookup has to do the same.
    QTest::newRow("table in other case") << "T" << true << false << true;
    QTest::newRow("qualified table") << "main.t" << true << false << true;
    // The brackets belong to the notation and are taken off before the name is compared.
    QTest::newRow("quoted table") << "[my table]" << true << false << true;
    QTest::newRow("view") << "v" << false << true << true;
    QTest::newRow("index") << "ix" << false << false << true;
    // A bare name means main for the table check, so a temp table is not found that way. The
    // object check also looks into temp.
    QTest::newRow("temp table by its bare name") << "tt" << false << false << true;
    QTest::newRow("temp table") << "temp.tt" << true << false << true;
    // The master table exists but has no entry in itself. The table check knows it by name, while
    // the object check, which looks for an entry, does not find it.
    QTest::newRow("master table") << "sqlite_master" << true << false << false;
    QTest::newRow("temp master table") << "sqlite_temp_master" << true << false << false;
    QTest::newRow("missing") << "nothing" << false << false << false;
    // An empty name matches nothing, in particular not the first object at hand.
    QTest::newRow("empty") << "" << false << false << false;
}

void TDLSQLiteSchemaQueriesTest::TellsWhetherObjectsExist()
{
    QFETCH(QString, name);
    QFETCH(bool, table);
    QFETCH(bool, view);
    QFETCH(bool, object);
    TSchemaFixture fixture(QStringLiteral("create table t(a); create table [my table](a); create view v as select 1;"
                                          "create index ix on t(a); create temp table tt(a);"));
    QCOMPARE(fixture.Queries.TableExists(name), table);
    // A view and a table are told apart here, although SQLite keeps both under the same set of
    // names.
    QCOMPARE(fixture.Queries.ViewExists(name), view);
    QCOMPARE(fixture.Queries.ObjectExists(name), object);
}

void TDLSQLiteSchemaQueriesTest::TellsTheKindOfATable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tableObject");
    // Holds the module of a virtual table and stays empty otherwise. The expected answer to
    // whether the table is virtual is derived from it.
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("fts");
    QTest::addColumn<bool>("withoutRowID");
    QTest::addColumn<bool>("strict");

    QTest::newRow("ordinary") << "t" << true << "" << false << false << false;
    // A table without rowid is still an ordinary table object. The two answers do not exclude each
    // other.
    QTest::newRow("without rowid") << "w" << true << "" << false << true << false;
    QTest::newRow("strict") << "s" << true << "" << false << false << true;
    // Virtual tables do not count as table objects here, so the column is false for them.
    QTest::newRow("fts5") << "docs" << false << "fts5" << true << false << false;
    // The kind has to be looked up in the database named by the prefix, since main has no table
    // called old.
    QTest::newRow("fts4 in an attached database") << "aux.old" << false << "fts4" << true << false << false;
    // Virtual, but not full text: the check for fts goes by the module and not by the table being
    // virtual.
    QTest::newRow("rtree") << "r" << false << "rtree" << false << false << false;
    QTest::newRow("view") << "v" << false << "" << false << false << false;
    // For a missing table each answer is negative and nothing is raised.
    QTest::newRow("missing") << "nothing" << false << "" << false << false << false;
}

void TDLSQLiteSchemaQueriesTest::TellsTheKindOfATable()
{
    QFETCH(QString, name);
    QFETCH(bool, tableObject);
    QFETCH(QString, module);
    QFETCH(bool, fts);
    QFETCH(bool, withoutRowID);
    QFETCH(bool, strict);
    TSchemaFixture fixture(
        QStringLiteral("create table t(a); create table w(a primary key) without rowid;"
                       "create table s(a int) strict; create virtual table docs using fts5(a);"
                       "create virtual table r using rtree(id, x0, x1); create view v as select 1;"));
    fixture.Db->Attach(QStringLiteral(":memory:"), QStringLiteral("aux"));
    fixture.Db->Execute(QStringLiteral("create virtual table aux.old using fts4(a)"));
    // Starts with a leftover value on purpose. For a table that is not virtual the method must
    // empty the text, or a caller would read the module of an earlier call.
    QString moduleName = QStringLiteral("stale");
    QCOMPARE(fixture.Queries.IsVirtualTable(name, moduleName), !module.isEmpty());
    QCOMPARE(moduleName, module);
    QCOMPARE(fixture.Queries.IsFtsVirtualTable(name), fts);
    QCOMPARE(fixture.Queries.IsTableObject(name), tableObject);
    QCOMPARE(fixture.Queries.IsWithoutRowID(name), withoutRowID);
    QCOMPARE(fixture.Queries.IsStrict(name), strict);
}

void TDLSQLiteSchemaQueriesTest::TellsShadowTables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<bool>("fts");
    QTest::addColumn<bool>("rtree");
    // Tells whether a user may write to the table: false for shadow and system tables, whose
    // contents belong to a module or to the engine.
    QTest::addColumn<bool>("modifiable");

    QTest::newRow("fts5 content") << "docs_content" << true << true << false << false;
    // Written in capitals, so both the table part and the suffix must be compared ignoring case.
    QTest::newRow("fts5 data") << "DOCS_DATA" << true << true << false << false;
    QTest::newRow("fts5 idx") << "docs_idx" << true << true << false << false;
    QTest::newRow("fts5 config") << "docs_config" << true << true << false << false;
    QTest::newRow("fts5 docsize") << "docs_docsize" << true << true << false << false;
    QTest::newRow("fts4 segdir") << "old_segdir" << true << true << false << false;
    QTest::newRow("fts4 stat") << "old_stat" << true << true << false << false;
    QTest::newRow("rtree node") << "r_node" << true << false << true << false;
    QTest::newRow("rtree parent") << "r_parent" << true << false << true << false;
    QTest::newRow("the fts table itself") << "docs" << false << false << false << true;
    // The suffix alone does not decide. There is no virtual table called t, so t_content is an
    // ordinary table and can be modified.
    QTest::newRow("an ordinary table with a shadow suffix") << "t_content" << false << false << false << true;
    // The suffix segdir belongs to fts4 and docs is an fts5 table, so the list of suffixes has to
    // depend on the module of the owner.
    QTest::newRow("fts5 has no segdir") << "docs_segdir" << false << false << false << true;
    // A system table is no shadow table, yet it is closed to changes as well.
    QTest::newRow("system table") << "sqlite_sequence" << false << false << false << false;
}

void TDLSQLiteSchemaQueriesTest::TellsShadowTables()
{
    QFETCH(QString, name);
    QFETCH(bool, shadow);
    QFETCH(bool, fts);
    QFETCH(bool, rtree);
    QFETCH(bool, modifiable);
    TSchemaFixture fixture(QStringLiteral("create virtual table docs using fts5(a); create virtual table old using "
                                          "fts4(a); create virtual table r using rtree(id, x0, x1);"
                                          "create table t_content(a); create table c(id integer primary key "
                                          "autoincrement); insert into c default values;"));
    // The answers must not depend on the library, so the same name is checked with table_list and
    // then by suffix.
    for (const bool tableList : {true, false}) {
        fixture.Db->LibraryCatalog().SetSupportsTableList(tableList);
        QCOMPARE(fixture.Queries.IsShadowTable(name), shadow);
        QCOMPARE(fixture.Queries.CanModifyTable(name), modifiable);
    }
    // The loop ended with table_list switched off, so these two checks run in that state.
    QCOMPARE(fixture.Queries.IsFtsShadowTable(name), fts);
    QCOMPARE(fixture.Queries.IsRtreeShadowTable(name), rtree);
    // A static method that needs no connection: the prefix of the name is enough to decide.
    QCOMPARE(TDLSQLiteSchemaQueries::IsSystemTable(name), name.startsWith(QLatin1String("sqlite_")));
}

void TDLSQLiteSchemaQueriesTest::ListsShadowTablesOnlyWithTableList()
{
    TSchemaFixture fixture(QStringLiteral("create virtual table docs using fts5(a)"));
    QStringList names;
    QVERIFY(fixture.Queries.GetShadowTableNames(QString(), names));
    // Sorted here because this test is about which names are found and not about their order.
    names.sort();
    QCOMPARE(names, (QStringList{"docs_config", "docs_content", "docs_data", "docs_docsize", "docs_idx"}));
    fixture.Db->LibraryCatalog().SetSupportsTableList(false);
    QStringList none;
    // A fresh list is used to show that a false result also leaves the list untouched.
    QVERIFY(!fixture.Queries.GetShadowTableNames(QString(), none));
    QVERIFY(none.isEmpty());
}

// --- DDL and columns -------------------------------------------------------------------------

void TDLSQLiteSchemaQueriesTest::AnswersObjectDDLFromItsCacheUntilTheSchemaMoves()
{
    // The cache under test belongs to the connection's schema queries, so the same fixture is used
    // from start to end.
    TSchemaFixture fixture(QStringLiteral("create table t(a)"));
    // SQLite stores the statement with its first words in capitals and keeps the rest as typed,
    // hence CREATE TABLE followed by the small t. The name is looked up ignoring case.
    QCOMPARE(fixture.Queries.GetObjectDDL(QString(), QStringLiteral("T")), QStringLiteral("CREATE TABLE t(a)"));
    // The same table named with its database gives the same text as the empty database name.
    QCOMPARE(fixture.Queries.GetObjectDDL(QStringLiteral("main"), QStringLiteral("t")),
             QStringLiteral("CREATE TABLE t(a)"));
    // Asked before the table exists, so that the cache also gets to hold a miss.
    QCOMPARE(fixture.Queries.GetObjectDDL(QString(), QStringLiteral("later")), QString());

    // While change notifications are held back the schema version is not looked at: the cache answers.
    fixture.Db->DisableChangeNotifications();
    // Replaces t and creates the table that was missing a moment ago, which puts both kinds of
    // cached answer out of date.
    fixture.Db->Execute(QStringLiteral("drop table t; create table t(b); create table later(c)"));
    QCOMPARE(fixture.Queries.GetObjectDDL(QString(), QStringLiteral("T")), QStringLiteral("CREATE TABLE t(a)"));
    // A remembered miss is kept like a remembered text, so the new table is still reported as
    // missing.
    QCOMPARE(fixture.Queries.GetObjectDDL(QString(), QStringLiteral("later")), QString());
    // The check at the end of the suspension sees the schema version moved and drops the cache.
    fixture.Db->EnableChangeNotifications();
    QCOMPARE(fixture.Queries.GetObjectDDL(QString(), QStringLiteral("T")), QStringLiteral("CREATE TABLE t(b)"));
    // The miss was dropped together with the texts. A cache that cleared only found objects would
    // fail here.
    QCOMPARE(fixture.Queries.GetObjectDDL(QString(), QStringLiteral("later")), QStringLiteral("CREATE TABLE later(c)"));

    // Without a suspension the check after the statement drops the cache at once.
    fixture.Db->Execute(QStringLiteral("drop table later; create table later(d)"));
    QCOMPARE(fixture.Queries.GetObjectDDL(QString(), QStringLiteral("later")), QStringLiteral("CREATE TABLE later(d)"));
}

// The last argument chooses the temporary triggers. A name with the prefix temp reaches them
// without it.
void TDLSQLiteSchemaQueriesTest::ReadsTriggerDDL()
{
    TSchemaFixture fixture(QStringLiteral("create table t(a);"
                                          "create trigger tr after insert on t begin select 1; end;"
                                          "create temp trigger tmp after delete on main.t begin select 2; end;"));
    // The name in capitals finds the trigger, and the text returned has the spelling used when it
    // was created.
    QVERIFY(fixture.Queries.GetTriggerDDL(QString(), QStringLiteral("TR"), false)
                .startsWith(QLatin1String("CREATE TRIGGER tr")));
    QVERIFY(fixture.Queries.GetTriggerDDL(QString(), QStringLiteral("tmp"), true).contains(QLatin1String("select 2")));
    // The prefix in the name decides the database, although the flag says that the trigger is not
    // temporary.
    QVERIFY(fixture.Queries.GetTriggerDDL(QString(), QStringLiteral("temp.tmp"), false)
                .contains(QLatin1String("select 2")));
    // A bare name without the flag is looked up in main alone, so the temporary trigger is not
    // found and the result is empty.
    QCOMPARE(fixture.Queries.GetTriggerDDL(QString(), QStringLiteral("tmp"), false), QString());
    // There is an object called t, but it is a table. The lookup goes by kind as well as by name.
    QCOMPARE(fixture.Queries.GetTriggerDDL(QString(), QStringLiteral("t"), false), QString());
}

void TDLSQLiteSchemaQueriesTest::ReadsColumnNames()
{
    // One column is really called rowid. It must be listed like the others and not be mistaken for
    // the hidden row id.
    TSchemaFixture fixture(QStringLiteral("create table [my t](a, [b c], rowid); insert into [my t] values(1, 2, 3)"));
    QStringList names{QStringLiteral("stale")};
    fixture.Queries.GetFieldNamesFromSQL(QStringLiteral("select 1 as x, 2 as [y z]"), names);
    // The leftover entry is gone, so this method replaces the list instead of adding to it. The
    // names come without quotes.
    QCOMPARE(names, (QStringList{"x", "y z"}));
    fixture.Queries.GetFieldNamesFromTable(QStringLiteral("main.[my t]"), names);
    // The list still held x and y z when the call was made, so here too the old entries are
    // replaced.
    QCOMPARE(names, (QStringList{"a", "b c", "rowid"}));
    names.clear();
    fixture.Queries.GetDataFieldNamesFromTable(QStringLiteral("main.[my t]"), names);
    QCOMPARE(names, (QStringList{"a", "b c", "rowid"}));
    names.clear();
    // The overload with two names takes the table name bare and unquoted, and an empty database
    // name for main.
    fixture.Queries.GetDataFieldNamesFromTable(QString(), QStringLiteral("my t"), names);
    QCOMPARE(names, (QStringList{"a", "b c", "rowid"}));
}

void TDLSQLiteSchemaQueriesTest::RaisesWhenColumnsCannotBeRead()
{
    TSchemaFixture fixture(QStringLiteral("create table t(a)"));
    QStringList names;
    // Reading columns prepares a statement, so an unknown table reaches the caller as an SQLite
    // error and not as an empty list.
    CatchSQLiteError([&] { fixture.Queries.GetFieldNamesFromSQL(QStringLiteral("select * from nothing"), names); });
    CatchSQLiteError([&] { fixture.Queries.GetFieldNamesFromTable(QStringLiteral("nope.t"), names); });
    // A connection that was made but never opened.
    auto closed = MakeDatabase(QStringLiteral(":memory:"));
    TDLSQLiteSchemaQueries &queries = closed->SchemaQueries();
    // Reading DDL without a connection raises, since an empty result would read as a missing
    // object.
    QCOMPARE(CatchSQLiteError([&] { queries.GetObjectDDL(QString(), QStringLiteral("t")); }).Message(),
             QStringLiteral("Database not connected."));
    // The existence checks do not raise on the same closed connection. They just answer false.
    QVERIFY(!queries.TableExists(QStringLiteral("t")));
    QVERIFY(!queries.ViewExists(QStringLiteral("t")));
}

void TDLSQLiteSchemaQueriesTest::DescribesTableColumns()
{
    TSchemaFixture fixture(
        QStringLiteral("create table t(id integer primary key, name varchar(30) not null default 'x', price "
                       "numeric(10, 2), data)"));
    // Three blank records are put in beforehand. The size of 4 afterwards shows that they are
    // replaced, as adding would give 7.
    TFieldRecordArray fields(3);
    fixture.Queries.GetFields(QStringLiteral("t"), fields);
    QCOMPARE(fields.size(), std::size_t(4));
    QCOMPARE(fields[0].FieldName, QStringLiteral("id"));
    QCOMPARE(fields[0].FullSQLType.toLower(), QStringLiteral("integer"));
    // The primary key column was declared without not null, so it is not required: the engine
    // fills in a value when none is given.
    QVERIFY(!fields[0].Required);
    QCOMPARE(fields[1].FieldName, QStringLiteral("name"));
    // The declared type is kept whole here, while the next two checks take it apart into varchar
    // and the size 30.
    QCOMPARE(fields[1].FullSQLType, QStringLiteral("varchar(30)"));
    QCOMPARE(fields[1].SQLType, QStringLiteral("varchar"));
    QCOMPARE(fields[1].Size, 30);
    QVERIFY(fields[1].Required);
    // The default is the SQL text with its quotes, not the value. Without them a text could not be
    // told from an expression.
    QCOMPARE(fields[1].DefaultValue, QStringLiteral("'x'"));
    QCOMPARE(fields[2].SQLType, QStringLiteral("numeric"));
    // For numeric(10, 2) the first number becomes the size and the second the scale.
    QCOMPARE(fields[2].Size, 10);
    QCOMPARE(fields[2].Scale, 2);
    // A column may be declared without a type or a default in SQLite. Both texts are then empty.
    QCOMPARE(fields[3].FullSQLType, QString());
    QCOMPARE(fields[3].DefaultValue, QString());
    TDLTypeMappings &mappings = fixture.Db->TypeMappings();
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;
    int scale = 0;
    // Works out the type through the connection's own mapping, so the test follows the mapping
    // table instead of repeating it.
    mappings.SQLStrToDataType(QStringLiteral("varchar(30)"), type, size, scale);
    QCOMPARE(fields[1].DataType, type);
}

// --- row ids and keys ------------------------------------------------------------------------

void TDLSQLiteSchemaQueriesTest::FindsRowIDAliases_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QStringList>("aliases");
    // The order is the order of preference, because the first free alias is the one used for
    // reading and writing rows.
    QTest::newRow("ordinary table") << "create table t(a)" << QStringList{"rowid", "_rowid_", "oid"};
    // A real column hides the alias of the same name, in any case, so RowID as a text column takes
    // rowid out of the list.
    QTest::newRow("a column named rowid") << "create table t(RowID text, a)" << QStringList{"_rowid_", "oid"};
    QTest::newRow("columns named after two aliases") << "create table t(oid, rowid)" << QStringList{"_rowid_"};
    // The table still has a row id, but no name is left to reach it by, so the list is empty.
    QTest::newRow("every alias taken") << "create table t(oid, _rowid_, rowid)" << QStringList();
    // These tables have no row id at all, so no alias would work in a query.
    QTest::newRow("without rowid") << "create table t(a primary key) without rowid" << QStringList();
    QTest::newRow("view") << "create view t as select 1 as a" << QStringList();
    // Virtual tables are left out as well, as the expected list for this fts5 table is empty.
    QTest::newRow("virtual table") << "create virtual table t using fts5(a)" << QStringList();
}

void TDLSQLiteSchemaQueriesTest::FindsRowIDAliases()
{
    QFETCH(QString, ddl);
    QFETCH(QStringList, aliases);
    TSchemaFixture fixture(ddl);
    QStringList found;
    fixture.Queries.GetRowIDFields(QStringLiteral("t"), found);
    QCOMPARE(found, aliases);
    // The value call on the list gives an empty text when there is no alias, which matches what
    // the method returns then.
    QCOMPARE(fixture.Queries.GetRowIDFieldName(QStringLiteral("t")), aliases.value(0));
    // Each alias is asked for in capitals, and the answer must agree with the list found above.
    for (const char *alias : {"rowid", "_rowid_", "oid"}) {
        QCOMPARE(fixture.Queries.IsRowIDField(QStringLiteral("t"), QString::fromLatin1(alias).toUpper()),
                 aliases.contains(QLatin1String(alias)));
    }
}

void TDLSQLiteSchemaQueriesTest::FindsKeyFields_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("keys");
    // The alias is preferred although the table declares a key, so the name of that key column
    // does not appear.
    QTest::newRow("row id") << "create table t(id integer primary key, a)"
                            << "rowid";
    // The columns come in the order of the key and not of the table, joined with semicolons.
    QTest::newRow("without rowid") << "create table t(a, b, primary key (b, a)) without rowid"
                                   << "b;a";
    // Every alias is hidden by a column, so the declared key is the fallback. The rowid in the
    // result is that ordinary column and not the hidden row id.
    QTest::newRow("aliases taken, key left") << "create table t(oid, _rowid_, rowid primary key)"
                                             << "rowid";
    // Neither an alias nor a key is left. The empty result means that a single row cannot be
    // addressed.
    QTest::newRow("aliases taken, no key") << "create table t(oid, _rowid_, rowid)"
                                           << "";
    QTest::newRow("view") << "create view t as select 1 as a"
                          << "";
}

void TDLSQLiteSchemaQueriesTest::FindsKeyFields()
{
    QFETCH(QString, ddl);
    QFETCH(QString, keys);
    TSchemaFixture fixture(ddl);
    QCOMPARE(fixture.Queries.GetKeyFieldNames(QStringLiteral("t")), keys);
}

void TDLSQLiteSchemaQueriesTest::FindsTheColumnThatHoldsTheRowID_data()
{
    QTest::addColumn<QString>("ddl");
    // The column as written in the test's insert statement. It can carry quotes, while the
    // expected name comes without them.
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("column");
    // In SQLite a single key column of the exact type integer is another name for the row id and
    // not a value of its own.
    QTest::newRow("integer primary key") << "create table t(id integer primary key, a)"
                                         << "id"
                                         << "id";
    // The type is compared in any case, and the name is returned in the spelling of the table.
    QTest::newRow("any case, autoincrement") << "create table t(Id INTEGER PRIMARY KEY AUTOINCREMENT, a)"
                                             << "id"
                                             << "Id";
    QTest::newRow("named constraint, ascending") << "create table t(id integer constraint pk primary key asc, a)"
                                                 << "id"
                                                 << "id";
    QTest::newRow("quoted name, not null first") << "create table t(\"my id\" integer not null primary key, a)"
                                                 << "\"my id\""
                                                 << "my id";
    // Written as a table constraint, desc makes no difference and the column still stands for the
    // row id.
    QTest::newRow("table constraint, descending") << "create table t(id integer, a, primary key(id desc))"
                                                  << "id"
                                                  << "id";
    // Written at the column, desc does make a difference: SQLite keeps such a column apart from
    // the row id. The direction alone is thus not enough, the place where it stands counts too.
    QTest::newRow("column constraint, descending") << "create table t(id integer primary key desc, a)"
                                                   << "id" << QString();
    // Only the word integer has this effect. An int column has the same affinity but stays an
    // ordinary column with an index.
    QTest::newRow("int is not integer") << "create table t(id int primary key, a)"
                                        << "id" << QString();
    // A size after the type makes it a different type name, so the column is no alias.
    QTest::newRow("integer with a size") << "create table t(id integer(10) primary key, a)"
                                         << "id" << QString();
    QTest::newRow("two-word type") << "create table t(id unsigned integer primary key, a)"
                                   << "id" << QString();
    // Two columns cannot both stand for one row id, whatever their types.
    QTest::newRow("two key columns") << "create table t(a integer, b integer, primary key(a, b))"
                                     << "a" << QString();
    QTest::newRow("no key") << "create table t(id integer, a)"
                            << "id" << QString();
    // No column to probe with, because the table has no row id that could be compared.
    QTest::newRow("without rowid") << "create table t(id integer primary key, a) without rowid" << QString()
                                   << QString();
}

void TDLSQLiteSchemaQueriesTest::FindsTheColumnThatHoldsTheRowID()
{
    QFETCH(QString, ddl);
    QFETCH(QString, probe);
    QFETCH(QString, column);
    TSchemaFixture fixture(ddl);
    QCOMPARE(fixture.Db->SchemaQueries().GetRowIDAliasColumn(QStringLiteral("t")), column);
    if (probe.isEmpty())
        return;
    // The engine's own verdict: a value stored into the row-id column is the row id.
    fixture.Db->Execute(QStringLiteral("insert into t(%1) values(42)").arg(probe));
    // If the column stands for the row id, the stored 42 is the row id. If not, the first row of
    // the new table gets 1. The engine itself thus confirms the expected column.
    const bool engineAlias = fixture.Db->GetStringValue(QStringLiteral("select rowid from t")) == QLatin1String("42");
    QCOMPARE(engineAlias, !column.isEmpty());
}

// --- indexes ---------------------------------------------------------------------------------

void TDLSQLiteSchemaQueriesTest::ListsIndexRecords_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QStringList>("names");
    // Holds the words primary and unique in that order for each index, in step with the names.
    QTest::addColumn<QStringList>("options");

    // The engine creates no index for an integer primary key, so the key is reported as a record
    // without a name, ahead of the real index.
    QTest::newRow("integer primary key and an index")
        << "create table t(id integer primary key, name); create index ix_name on t(name)" << QStringList{"", "ix_name"}
        << QStringList{"primary unique", ""};
    // The primary key comes first although its name sorts between aaa and zzz. The others follow
    // by name.
    QTest::newRow("composite primary key first")
        << "create table t(a, b, c, primary key (a, b)); create index aaa on t(c); create unique index zzz on t(c)"
        << QStringList{"sqlite_autoindex_t_1", "aaa", "zzz"} << QStringList{"primary unique", "", "unique"};
    // Without a primary key the order is by name alone, so the engine's index for the unique
    // column comes after b_ix.
    QTest::newRow("no primary key") << "create table t(a unique, b); create index b_ix on t(b)"
                                    << QStringList{"b_ix", "sqlite_autoindex_t_1"} << QStringList{"", "unique"};
    // The key of such a table is the table's own storage, and it is still reported as an index
    // under the engine's name.
    QTest::newRow("without rowid") << "create table t(k text primary key, v) without rowid"
                                   << QStringList{"sqlite_autoindex_t_1"} << QStringList{"primary unique"};
    QTest::newRow("no index at all") << "create table t(a)" << QStringList() << QStringList();
}

void TDLSQLiteSchemaQueriesTest::ListsIndexRecords()
{
    QFETCH(QString, ddl);
    QFETCH(QStringList, names);
    QFETCH(QStringList, options);
    TSchemaFixture fixture(ddl);
    // Two blank records to start with. They must be gone afterwards, which the row without any
    // index shows best.
    TIndexRecordArray records(2);
    fixture.Queries.GetIndexes(QStringLiteral("t"), records);
    QStringList foundNames;
    QStringList foundOptions;
    for (const TIndexRecord &record : records) {
        foundNames.append(record.IndexName);
        // Puts the flags into words, so a failed comparison shows readable text.
        QStringList words;
        if (record.Options.testFlag(TIndexOption::ixPrimary))
            words.append(QStringLiteral("primary"));
        if (record.Options.testFlag(TIndexOption::ixUnique))
            words.append(QStringLiteral("unique"));
        foundOptions.append(words.join(QLatin1Char(' ')));
    }
    // Names and options are compared as whole lists, which checks the order of the records as
    // well.
    QCOMPARE(foundNames, names);
    QCOMPARE(foundOptions, options);
}

void TDLSQLiteSchemaQueriesTest::ListsIndexFields()
{
    TSchemaFixture fixture(QStringLiteral("create table t(a, b, c, primary key (c, a)); create index ix on t(b, a);"
                                          "create table u(a, b)"));
    QStringList names;
    // The overload that fills a list of names leaves out the index the engine made for the primary
    // key.
    fixture.Queries.GetIndexes(QStringLiteral("t"), names);
    QCOMPARE(names, QStringList{"ix"});
    names.clear();
    // An empty index name asks for the primary key. The fields follow the key declaration, so c
    // stands before a.
    fixture.Queries.GetIndexFields(QStringLiteral("t"), QString(), names);
    QCOMPARE(names, (QStringList{"c", "a"}));
    names.clear();
    // The table can be qualified, while the index is given by its bare name.
    fixture.Queries.GetIndexFields(QStringLiteral("main.t"), QStringLiteral("ix"), names);
    QCOMPARE(names, (QStringList{"b", "a"}));
    names.clear();
    // A table without a key gives no fields and no error.
    fixture.Queries.GetIndexFields(QStringLiteral("u"), QString(), names);
    QVERIFY(names.isEmpty());
}

void TDLSQLiteSchemaQueriesTest::DefinesIndexes()
{
    TSchemaFixture fixture(QStringLiteral("create table t(id integer primary key, a, b); create unique index ix on "
                                          "t(a, b); create table p(a, b, primary key (a, b))"));
    // Used for both tables without being cleared, see the size check after the second call.
    TIndexDefinitions definitions;
    fixture.Queries.UpdateIndexDefs(QStringLiteral("t"), definitions);
    QCOMPARE(definitions.size(), std::size_t(2));
    // The row-id key has no index in the engine, so its definition has an empty name and the
    // fields are found from the table.
    QCOMPARE(definitions[0].Name, QString());
    QCOMPARE(definitions[0].Fields, QStringLiteral("id"));
    QCOMPARE(definitions[0].Options, TIndexOption::ixPrimary | TIndexOption::ixUnique);
    QCOMPARE(definitions[1].Name, QStringLiteral("ix"));
    // Several fields are joined with semicolons, the same form the key columns of a row write use.
    QCOMPARE(definitions[1].Fields, QStringLiteral("a;b"));
    QCOMPARE(definitions[1].Options, TIndexOptions(TIndexOption::ixUnique));

    fixture.Queries.UpdateIndexDefs(QStringLiteral("p"), definitions);
    // One definition and not three: the entries of table t were replaced.
    QCOMPARE(definitions.size(), std::size_t(1));
    // A key of two columns is backed by an index of the engine, so here the definition does have a
    // name.
    QCOMPARE(definitions[0].Name, QStringLiteral("sqlite_autoindex_p_1"));
    QCOMPARE(definitions[0].Fields, QStringLiteral("a;b"));
    QCOMPARE(definitions[0].Options, TIndexOption::ixPrimary | TIndexOption::ixUnique);
}

// --- other -----------------------------------------------------------------------------------

void TDLSQLiteSchemaQueriesTest::FindsAUniqueTableName()
{
    TSchemaFixture fixture(QStringLiteral("create table tmp1(a); create table TMP2(a); create view tmp4 as select 1"));
    // Numbers are tried from 1 upwards: tmp1 is taken, TMP2 blocks tmp2 because case does not
    // count, and tmp3 is free. The view tmp4 is never reached.
    QCOMPARE(fixture.Queries.GetUniqueTableName(QString(), QStringLiteral("tmp")), QStringLiteral("tmp3"));
    fixture.Db->Attach(QStringLiteral(":memory:"), QStringLiteral("aux"));
    // Only names in the given database count, and aux is empty, so the first number is free.
    QCOMPARE(fixture.Queries.GetUniqueTableName(QStringLiteral("aux"), QStringLiteral("tmp")), QStringLiteral("tmp1"));
    // The quote in the base name must get through the lookup as plain text. The result carries it
    // unchanged.
    QCOMPARE(fixture.Queries.GetUniqueTableName(QString(), QStringLiteral("t'")), QStringLiteral("t'1"));
}

void TDLSQLiteSchemaQueriesTest::BuildsSelectStatements_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("sql");
    // The explicit alias fixes the name of the first column, as SQLite does not promise one for a
    // column without it. The fields are bracketed even where they need not be.
    QTest::newRow("fields with the row id")
        << "t" << QStringList{"a", "b c"} << "select rowid as rowid, [a], [b c] from [t]";
    // With an empty field list a star takes its place, and database and table are bracketed
    // separately.
    QTest::newRow("every column") << "main.t" << QStringList() << "select rowid as rowid, * from [main].[t]";
    // Selecting rowid here would read the user's column, so the next free alias is used.
    QTest::newRow("a column named rowid") << "r" << QStringList() << "select _rowid_ as _rowid_, * from [r]";
    // With no row id to select, the statement starts directly with the fields.
    QTest::newRow("without rowid") << "w" << QStringList{"k"} << "select [k] from [w]";
    QTest::newRow("view") << "v" << QStringList() << "select * from [v]";
}

void TDLSQLiteSchemaQueriesTest::BuildsSelectStatements()
{
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QString, sql);
    TSchemaFixture fixture(QStringLiteral("create table t(a, [b c]); create table r(rowid, a);"
                                          "create table w(k primary key) without rowid; create view v as select 1"));
    // Only the text is built and compared. The statement itself is not run.
    QCOMPARE(fixture.Queries.GetSelectSQL(table, fields), sql);
}

void TDLSQLiteSchemaQueriesTest::FormatsFieldLists_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("two names") << "a;b"
                               << "[a], [b]";
    // Blanks around a name are dropped and either kind of quote is replaced by brackets. The
    // semicolon inside [b;c] belongs to the name, so three names come out and not four.
    QTest::newRow("blanks and quotes") << " a ; [b;c] ;\"d\""
                                       << "[a], [b;c], [d]";
    QTest::newRow("one name") << "id"
                              << "[id]";
    // An empty list gives an empty text and not a pair of empty brackets.
    QTest::newRow("empty") << ""
                           << "";
}

void TDLSQLiteSchemaQueriesTest::FormatsFieldLists()
{
    // No fixture is needed, since the method is static and works on the text alone.
    QFETCH(QString, value);
    QFETCH(QString, formatted);
    QCOMPARE(TDLSQLiteSchemaQueries::FormatFieldsList(value), formatted);
}

void TDLSQLiteSchemaQueriesTest::DropsTablesAndViews()
{
    TSchemaFixture fixture(QStringLiteral("create table [my t](a); create view v as select 1"));
    // The table operations every connection offers reach the schema queries.
    TBaseDatabase &connection = *fixture.Db;
    // The qualified and bracketed name goes through the base class in the same form as through the
    // schema queries.
    QVERIFY(connection.TableExists(QStringLiteral("main.[my t]")));
    connection.DropTable(QStringLiteral("main.[my t]"));
    connection.DropView(QStringLiteral("v"));
    QVERIFY(!connection.TableExists(QStringLiteral("main.[my t]")));
    // The count of 0 covers the view too, for which there is no separate check.
    QCOMPARE(fixture.Db->GetStringValue(QStringLiteral("select count(*) from sqlite_master")), QStringLiteral("0"));
}

// --- row writes ------------------------------------------------------------------------------

void TDLSQLiteSchemaQueriesTest::WritesKeyConditions_data()
{
    QTest::addColumn<QString>("keyColumns");
    QTest::addColumn<QVariantList>("oldValues");
    QTest::addColumn<QString>("where");
    QTest::newRow("one key") << "id" << QVariantList{1} << "where [id] = ?";
    // The old values follow the order of the key columns: 1 belongs to a and x to [b c].
    QTest::newRow("two keys") << "a;[b c]" << QVariantList{1, QStringLiteral("x")} << "where [a] = ? and [b c] = ?";
    // In SQL nothing equals null, so an equals sign would never find this row. The null is still
    // bound through a placeholder, which keeps the count of parameters equal to the count of keys.
    QTest::newRow("a null key") << "a;b" << QVariantList{1, QVariant()} << "where [a] = ? and [b] is ?";
    // Without key columns there is no condition at all, not even the word where. Writers must
    // check for this case before running anything.
    QTest::newRow("no key") << "" << QVariantList{} << "";
}

void TDLSQLiteSchemaQueriesTest::WritesKeyConditions()
{
    QFETCH(QString, keyColumns);
    QFETCH(QVariantList, oldValues);
    QFETCH(QString, where);
    // Braces again, because parentheses would make this the declaration of a function.
    TSchemaFixture fixture{QString()};
    const TRowWrite row = RowWithKey(keyColumns, oldValues);
    TParams params;
    // Stands for a value bound earlier, such as one from the set part of an update. The key values
    // have to be added behind it.
    params.Add(QStringLiteral("first"), 0);
    QCOMPARE(fixture.Queries.GetKeyWhereClause(row, params), where);
    // Two key values give 3 parameters: the earlier one and the two added.
    QCOMPARE(params.Count(), 1 + static_cast<int>(oldValues.size()));
    for (int i = 0; i < oldValues.size(); ++i) {
        QCOMPARE(params[i + 1].Value(), oldValues.at(i));
        // The parameters have no names, since the placeholders are matched by position.
        QCOMPARE(params[i + 1].Name(), QString());
    }
    // The overload without parameters must build the same text, so it can be used for display or
    // comparison.
    QCOMPARE(fixture.Queries.GetKeyWhereClause(row), where);
}

void TDLSQLiteSchemaQueriesTest::UpdatesOnlyModifiedColumnsByTheOldKey()
{
    TSchemaFixture fixture(QStringLiteral("create table t(id integer primary key, a, b);"
                                          "insert into t values(1, 'a1', 'b1'); insert into t values(2, 'a2', 'b2');"));
    QStringList executed;
    // Records each statement before it runs, which lets the test compare the exact text and notice
    // when nothing was executed.
    fixture.Db->BeforeExecute = [&](TDLSQLiteDatabase *, const QString &sql) { executed.append(sql); };

    TRowWrite row = RowWithKey(QStringLiteral("id"), {1});
    // Only b is marked as modified. The fields id and a hold values too, but these must not be
    // written.
    row.Fields = {Column(QStringLiteral("id"), 1), Column(QStringLiteral("a"), QStringLiteral("a1")),
                  Column(QStringLiteral("b"), QStringLiteral("new b"), true)};
    fixture.Queries.PerformUpdate(row, QStringLiteral("t"));
    // The value comes first and the key second, the same order in which the parameters are bound.
    QCOMPARE(executed, QStringList{"update [t] set [b] = ? where [id] = ?"});
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select * from t order by id")), (QStringList{"1|a1|new b", "2|a2|b2"}));

    // The key itself changed: the row is found by its old key.
    row.Fields = {Column(QStringLiteral("id"), 5, true), Column(QStringLiteral("a"), QStringLiteral("a5"), true)};
    // The set part writes 5 into the key while the condition still looks for 1, the old value. Row
    // 1 becomes row 5, with new b left from the first update.
    fixture.Queries.PerformUpdate(row, QStringLiteral("main.t"));
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select * from t order by id")), (QStringList{"2|a2|b2", "5|a5|new b"}));

    // Nothing modified: nothing runs.
    executed.clear();
    row.Fields = {Column(QStringLiteral("a"), QStringLiteral("x"))};
    // An update without modified fields returns quietly. A statement with an empty set part would
    // be a syntax error.
    fixture.Queries.PerformUpdate(row, QStringLiteral("t"));
    QVERIFY(executed.isEmpty());

    executed.clear();
    // A delete needs only the key, so the row is built without any fields.
    fixture.Queries.PerformDelete(RowWithKey(QStringLiteral("id"), {2}), QStringLiteral("t"));
    QCOMPARE(executed, QStringList{"delete from [t] where [id] = ?"});
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select id from t")), QStringList{"5"});
}

void TDLSQLiteSchemaQueriesTest::UpdatesARowWhoseKeyWasNull()
{
    TSchemaFixture fixture(QStringLiteral("create table t(k, part, v); insert into t values(null, 1, 'old');"
                                          "insert into t values(2, 1, 'other');"));
    // Both rows have 1 in part, so only the null in k tells them apart. This is where the
    // comparison with is matters.
    TRowWrite row = RowWithKey(QStringLiteral("k;part"), {QVariant(), 1});
    row.Fields = {Column(QStringLiteral("v"), QStringLiteral("new"), true)};
    fixture.Queries.PerformUpdate(row, QStringLiteral("t"));
    // The null key reads as empty text before the bar. The second row shows that the update did
    // not touch more than it should.
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select k, v from t order by v")), (QStringList{"|new", "2|other"}));
    // The same row can be used again, because the update left the key columns alone and the old
    // values still fit.
    fixture.Queries.PerformDelete(row, QStringLiteral("t"));
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select k, v from t")), QStringList{"2|other"});
}

void TDLSQLiteSchemaQueriesTest::InsertsColumnsThatHoldValues_data()
{
    QTest::addColumn<bool>("insertNulls");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("stored");
    // Column b is left out of the statement, and that is what lets the engine put in dflt. Binding
    // a null there would store the null.
    QTest::newRow("unassigned columns get their defaults") << false << "insert into [main].[t]([a], [c]) values(?, ?)"
                                                           << "1|dflt|3";
    // Now b is named and bound to null, which overrides the default. The stored row reads 1||3.
    QTest::newRow("with insertNulls every column") << true << "insert into [main].[t]([a], [b], [c]) values(?, ?, ?)"
                                                   << "1||3";
}

void TDLSQLiteSchemaQueriesTest::InsertsColumnsThatHoldValues()
{
    QFETCH(bool, insertNulls);
    QFETCH(QString, sql);
    QFETCH(QString, stored);
    TSchemaFixture fixture(QStringLiteral("create table t(a, b default 'dflt', c)"));
    QStringList executed;
    fixture.Db->BeforeExecute = [&](TDLSQLiteDatabase *, const QString &text) { executed.append(text); };
    TRowWrite row;
    // Field b has no data, which is something else than a field that holds a null on purpose.
    row.Fields = {Column(QStringLiteral("a"), 1), Column(QStringLiteral("b"), QVariant(), false, false),
                  Column(QStringLiteral("c"), 3)};
    fixture.Queries.InsertRow(row, QStringLiteral("main.t"), insertNulls);
    // One statement must do the whole insert, with the table name bracketed part by part.
    QCOMPARE(executed, QStringList{sql});
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select * from t")), QStringList{stored});
}

void TDLSQLiteSchemaQueriesTest::InsertsRowsThatNameOtherColumnsInTurn_data()
{
    // Each step names a table and the columns that hold a value; the insert texts are kept for
    // the last few such lists, and every row must still get the text of its own list.
    QTest::addColumn<QStringList>("steps");
    // Goes back and forth between a list of three columns and one of two, so a text reused for the
    // wrong list would have the wrong number of placeholders.
    QTest::newRow("one column left out now and then") << QStringList{"t:a,b,c", "t:a,b,c", "t:a,c", "t:a,b,c", "t:a,c"};
    // The column lists are the same here, so the table has to be part of what a kept text is found
    // by.
    QTest::newRow("two tables of the same columns") << QStringList{"t:a,b", "u:a,b", "t:a,b", "u:a,b"};
    // Seven different lists, some of which come back after others were used in between. A list
    // whose text was pushed out has to be built again correctly.
    QTest::newRow("more lists than are kept")
        << QStringList{"t:a", "t:b", "t:c", "t:a,b", "t:a,c", "t:b,c", "t:a", "t:b,c", "t:b", "t:a,b,c", "t:c"};
    // The same names in another order need another text. Reusing the first one would put the value
    // of b into a.
    QTest::newRow("the same columns in another order") << QStringList{"t:a,b", "t:b,a", "t:a,b"};
}

void TDLSQLiteSchemaQueriesTest::InsertsRowsThatNameOtherColumnsInTurn()
{
    QFETCH(QStringList, steps);
    TSchemaFixture fixture(QStringLiteral("create table t(a, b, c); create table u(a, b, c);"));
    QStringList executed;
    fixture.Db->BeforeExecute = [&](TDLSQLiteDatabase *, const QString &text) { executed.append(text); };
    QStringList expected;
    QStringList stored;
    int value = 0;
    for (const QString &step : steps) {
        // A step such as t:a,c splits at the colon into the table t and the columns a and c.
        const QString table = step.section(u':', 0, 0);
        const QStringList columns = step.section(u':', 1).split(u',');
        TRowWrite row;
        QStringList quoted;
        QStringList marks;
        for (const QString &column : columns) {
            // The numbers run on across rows and are never repeated, so a value in the wrong
            // column or table can be spotted later.
            row.Fields.push_back(Column(column, ++value));
            quoted.push_back(u'[' + column + u']');
            marks.push_back(QStringLiteral("?"));
        }
        fixture.Queries.InsertRow(row, table, false);
        // Builds the text each step should give from its own list, without regard to the steps
        // before it.
        expected.push_back(QStringLiteral("insert into [%1](%2) values(%3)")
                               .arg(table, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    }
    // Compared with the hook's record, so the texts are right even when they come from those kept
    // earlier.
    QCOMPARE(executed, expected);
    // Every value went into the column its row named.
    value = 0;
    // Goes through the steps again with the same numbering. For t:a,b and then u:a,b it expects
    // t.a=1, t.b=2, u.a=3 and u.b=4.
    for (const QString &step : steps) {
        for (const QString &column : step.section(u':', 1).split(u','))
            stored.push_back(QStringLiteral("%1.%2=%3").arg(step.section(u':', 0, 0), column).arg(++value));
    }
    QStringList found;
    // Reads the tables column by column and skips the nulls of columns a row did not name.
    for (const QString &table : {QStringLiteral("t"), QStringLiteral("u")}) {
        for (const QString &column : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            for (const QString &v :
                 Rows(*fixture.Db, QStringLiteral("select %1 from %2 where %1 is not null").arg(column, table)))
                found.push_back(QStringLiteral("%1.%2=%3").arg(table, column, v));
    }
    // The expected entries are in the order of writing, the found ones in the order of tables and
    // columns. Sorting makes the two comparable.
    stored.sort();
    found.sort();
    QCOMPARE(found, stored);
}

void TDLSQLiteSchemaQueriesTest::BindsValuesInsteadOfWritingThem()
{
    TSchemaFixture fixture(QStringLiteral("create table t(id integer primary key, a)"));
    // Contains a quote, a bracket and a second statement. Written into the SQL text it would end
    // the literal early, whereas a bound value is stored as it stands.
    const QString hostile = QStringLiteral("x'); drop table t; --");
    TRowWrite row = RowWithKey(QStringLiteral("id"), {1});
    // Neither field is marked as modified. The insert writes them all the same, because it goes by
    // whether a field holds data.
    row.Fields = {Column(QStringLiteral("id"), 1), Column(QStringLiteral("a"), hostile)};
    fixture.Queries.InsertRow(row, QStringLiteral("t"), false);
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select a from t")), QStringList{hostile});
    // For the update the flag does count, so it is set. The doubled text differs from the stored
    // one and proves that the row was written.
    row.Fields = {Column(QStringLiteral("a"), hostile + hostile, true)};
    fixture.Queries.PerformUpdate(row, QStringLiteral("t"));
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select a from t")), QStringList{hostile + hostile});
    QVERIFY(fixture.Queries.TableExists(QStringLiteral("t")));
    // The name is compared as data in the lookup. If it became part of the condition, the test for
    // 1=1 would match some row and the answer would be true.
    QVERIFY(!fixture.Queries.TableExists(QStringLiteral("t' or 1=1 --")));
}

void TDLSQLiteSchemaQueriesTest::RefusesRowsItCannotWrite_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    // The one field of the row holds no data and nulls are not asked for, so no column is left to
    // insert.
    QTest::newRow("insert without columns") << "insert"
                                            << "Could not insert empty record";
    // The row names no key columns. Without this refusal the condition would be empty and the
    // statement would hit the whole table.
    QTest::newRow("update without key") << "update"
                                        << "Cannot update a read-only dataset";
    QTest::newRow("delete without key") << "delete"
                                        << "Cannot update a read-only dataset";
}

void TDLSQLiteSchemaQueriesTest::RefusesRowsItCannotWrite()
{
    QFETCH(QString, operation);
    QFETCH(QString, message);
    TSchemaFixture fixture(QStringLiteral("create table t(a); insert into t values(1)"));
    TRowWrite row;
    // Marked as modified but without data, and the row has no key: one row that each of the three
    // operations has to refuse for its own reason.
    row.Fields = {Column(QStringLiteral("a"), 2, true, false)};
    bool sqliteError = false;
    QString raised;
    try {
        if (operation == QLatin1String("insert"))
            fixture.Queries.InsertRow(row, QStringLiteral("t"), false);
        else if (operation == QLatin1String("update"))
            fixture.Queries.PerformUpdate(row, QStringLiteral("t"));
        else
            fixture.Queries.PerformDelete(row, QStringLiteral("t"));
    } catch (const ESQLiteException &error) {
        // The handler for engine errors stands first, so a refusal by the class can be told from
        // an error that SQLite reported.
        sqliteError = true;
        raised = error.Message();
    } catch (const ECustomException &error) {
        raised = error.Message();
    }
    QCOMPARE(raised, message);
    // The refusal must come before the engine is asked, with a message of the application and not
    // an SQLite error.
    QVERIFY(!sqliteError);
    // The value 1 is still there, so neither the update nor the delete reached the table.
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select a from t")), QStringList{"1"});
}

void TDLSQLiteSchemaQueriesTest::ReportsARowThatVanished_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("update") << false;
    QTest::newRow("delete") << true;
}

void TDLSQLiteSchemaQueriesTest::ReportsARowThatVanished()
{
    QFETCH(bool, deleting);
    // The flag is part of the file name, so the two runs do not find each other's table when they
    // create their own.
    const QString file = FDir.filePath(QStringLiteral("vanished-%1.db").arg(deleting));
    TSchemaFixture fixture(QStringLiteral("create table t(id integer primary key, a); insert into t values(1, 'x')"),
                           file);
    // Someone else deletes the row the grid still shows.
    {
        // In a block of its own, so the other connection is closed and its deletion committed
        // before the write is tried.
        auto other = OpenDatabase(file);
        other->Execute(QStringLiteral("delete from t where id = 1; insert into t values(2, 'y')"));
    }
    // Key 1 no longer exists. The statement succeeds in the engine's eyes but changes no row, and
    // it is the missing change that has to be reported.
    TRowWrite row = RowWithKey(QStringLiteral("id"), {1});
    row.Fields = {Column(QStringLiteral("a"), QStringLiteral("edited"), true)};
    const QString message = RaisedMessage([&] {
        if (deleting)
            fixture.Queries.PerformDelete(row, QStringLiteral("t"));
        else
            fixture.Queries.PerformUpdate(row, QStringLiteral("t"));
    });
    // Both operations give the same message. An update that hits nothing would otherwise pass for
    // a saved edit.
    QCOMPARE(message, QStringLiteral("The row was not found. It may have been changed or deleted by someone else."));
    // The row the other connection added is untouched, so the failed write changed nothing else.
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select * from t")), QStringList{"2|y"});
}

// SQLite does not count rows changed through an instead-of trigger as changes of the statement
// itself. The check for a vanished row would therefore fail on every write to a view, so it must
// not be applied there.
void TDLSQLiteSchemaQueriesTest::WritesThroughAViewWithoutMissingRowErrors()
{
    TSchemaFixture fixture(QStringLiteral(
        "create table t(id integer primary key, a); insert into t values(1, 'x');"
        "create view v as select id, a from t;"
        "create trigger v_update instead of update on v begin update t set a = new.a where id = old.id; end;"
        "create trigger v_delete instead of delete on v begin delete from t where id = old.id; end;"));
    // The key is a column of the view. The triggers receive it as old.id and use it to find the
    // row in t.
    TRowWrite row = RowWithKey(QStringLiteral("id"), {1});
    row.Fields = {Column(QStringLiteral("a"), QStringLiteral("via view"), true)};
    fixture.Queries.PerformUpdate(row, QStringLiteral("v"));
    // Read from the table below the view, which proves that the trigger did the work and not just
    // that no error came.
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select a from t")), QStringList{"via view"});
    fixture.Queries.PerformDelete(row, QStringLiteral("v"));
    // The delete goes through the other trigger and raises nothing either, though its own count of
    // changes is zero as well.
    QVERIFY(Rows(*fixture.Db, QStringLiteral("select a from t")).isEmpty());
}

// Runs without a window system. The moc include has to follow, since the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TDLSQLiteSchemaQueriesTest)
#include "TDLSQLiteSchemaQueriesTest.moc"
