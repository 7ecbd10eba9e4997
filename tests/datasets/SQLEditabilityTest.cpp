// Whether the result of an SQL dataset can be edited: the decision from the statement analysis
// and the schema's facts, the hidden row-id columns, and the reasons a dataset gives, including
// the tables SQLite maintains under either of their names.
#include "datasets/SQLEditability.h"

#include "SQLDataSetTestSupport.h"
#include "sql/SQLQuoting.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Qt Test calls a slot once for each row that the slot's _data partner adds, and QFETCH looks a
// value up by its column name, so the names in the two must match. The first two tests work on
// hand-built records and names without a database. The last two open a dataset on a fresh
// in-memory database and check that the whole path from the statement to the reason comes to the
// same decisions.
class SQLEditabilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void DecidesFromTheAnalysisAndTheSchemaFacts_data();
    void DecidesFromTheAnalysisAndTheSchemaFacts();
    void NamesHiddenRowIDColumns_data();
    void NamesHiddenRowIDColumns();
    void AddsAHiddenRowIDColumnToASelectOfOneTable_data();
    void AddsAHiddenRowIDColumnToASelectOfOneTable();
    void SaysWhyAResultCannotBeEdited_data();
    void SaysWhyAResultCannotBeEdited();
};

namespace {

/// A result column named name, read from table number table as it is.
TFieldInfoRec Column(const QString &name, int table = 0)
{
    // All three names are equal, so the column counts as read under its own name. A test that
    // needs a renamed column changes OriginalFieldName afterwards.
    TFieldInfoRec record;
    record.TableIndex = table;
    record.FieldName = name;
    record.OriginalFieldName = name;
    record.FinalName = name;
    return record;
}

} // namespace

// The values of a row are matched to the columns by position, so a new column has to be added at
// the same place in every row. The columns up to viewPlain are input, the last four are the
// expected decision.
void SQLEditabilityTest::DecidesFromTheAnalysisAndTheSchemaFacts_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("tableCount");
    QTest::addColumn<bool>("hiddenRowID");
    QTest::addColumn<QString>("tableKey");
    QTest::addColumn<bool>("renamedColumn");
    QTest::addColumn<bool>("isTable");
    QTest::addColumn<bool>("isView");
    QTest::addColumn<bool>("canModify");
    QTest::addColumn<bool>("viewPlain");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyFields");
    QTest::addColumn<QString>("originKeyFields");
    QTest::addColumn<QString>("reason");
    // The body builds the hidden field's name with the same three arguments. If one of the two
    // calls changed alone, the rows that expect this key would fail.
    const QString rowID = RowIDAliasName(QStringLiteral("main"), QStringLiteral("t"), 0);
    // The table also has the key "id", so this row shows that the hidden row id wins: the key is
    // the alias, while the origin key is the plain "rowid".
    QTest::newRow("a table by its hidden row id") << QString() << 1 << true << "id" << false << true << false << true
                                                  << false << "t" << rowID << "rowid" << QString();
    QTest::newRow("a table by its key") << QString() << 1 << false << "id" << false << true << false << true << false
                                        << "t"
                                        << "id"
                                        << "id" << QString();
    // A schema name becomes a prefix of the table name, giving "aux.t". The rows with an empty
    // schema expect the bare "t".
    QTest::newRow("an attached table") << "aux" << 1 << false << "id" << false << true << false << true << false
                                       << "aux.t"
                                       << "id"
                                       << "id" << QString();
    // Without a row id or a key there is nothing to find a record by. The table is still named, so
    // a filled table name does not mean that the result can be edited.
    QTest::newRow("a table without a key") << QString() << 1 << false << QString() << false << true << false << true
                                           << false << "t" << QString() << QString() << CannotModifyNoKey();
    // The key fields are filled even though the result is refused. Callers therefore have to go by
    // the reason or CanModify(), not by the presence of a key.
    QTest::newRow("a table SQLite maintains, row id or not")
        << QString() << 1 << true << QString() << false << true << false << false << false << "t" << rowID << "rowid"
        << CannotModifySystemTable();
    // Both tables have a key, so it is their number alone that refuses the edit. Neither a table
    // nor a key is named in that case.
    QTest::newRow("two tables") << QString() << 2 << false << "id" << false << true << false << true << false
                                << QString() << QString() << QString() << CannotModifyMultipleTables();
    // No table at all gives the same reason as several, as the decision needs exactly one. The
    // hidden row id must stay false here, because the body would otherwise index an empty table
    // list.
    QTest::newRow("no table") << QString() << 0 << false << QString() << false << false << false << false << false
                              << QString() << QString() << QString() << CannotModifyMultipleTables();
    // A view has no row id, so all its columns together form the key, each in brackets and joined
    // by semicolons: columns a and b give "[a];[b]".
    QTest::newRow("a view by all its columns")
        << QString() << 1 << false << QString() << false << false << true << true << true << "t"
        << "[a];[b]"
        << "[a];[b]" << QString();
    QTest::newRow("a view the engine cannot trace")
        << QString() << 1 << false << QString() << false << false << true << true << false << "t" << QString()
        << QString() << CannotModifyNoKey();
    // This differs from the editable view above just in the renamed column: b is read from c, and
    // that one column is enough to leave the view without a key.
    QTest::newRow("a view column read under another name")
        << QString() << 1 << false << QString() << true << false << true << true << true << "t" << QString()
        << QString() << CannotModifyNoKey();
    QTest::newRow("neither table nor view") << QString() << 1 << false << "id" << false << false << false << true
                                            << false << "t" << QString() << QString() << CannotModifyNoKey();
}

void SQLEditabilityTest::DecidesFromTheAnalysisAndTheSchemaFacts()
{
    QFETCH(QString, schema);
    QFETCH(int, tableCount);
    QFETCH(bool, hiddenRowID);
    QFETCH(QString, tableKey);
    QFETCH(bool, renamedColumn);
    QFETCH(QString, table);
    QFETCH(QString, keyFields);
    QFETCH(QString, originKeyFields);
    QFETCH(QString, reason);
    TEditabilityFacts facts;
    QFETCH(bool, isTable);
    QFETCH(bool, isView);
    QFETCH(bool, canModify);
    QFETCH(bool, viewPlain);
    facts.IsTable = isTable;
    facts.IsView = isView;
    facts.CanModifyTable = canModify;
    facts.ViewColumnsArePlain = viewPlain;
    // The first table is "t", the one the expected names refer to. Any further one is "u" and
    // serves to raise the count.
    TTableInfoRecs tables;
    for (int i = 0; i < tableCount; ++i) {
        TTableInfoRec record;
        record.DatabaseName = schema;
        record.TableName = i == 0 ? QStringLiteral("t") : QStringLiteral("u");
        // -1 says that no result column holds the row id. It is replaced below when the hidden
        // column is appended.
        record.RowIDIndex = -1;
        record.KeyFieldNames = tableKey;
        record.OriginKeyFieldNames = tableKey;
        tables.append(record);
    }
    // Both columns point at table 0, even in the rows with two tables or none, so these rows test
    // the length of the table list and not the column references.
    TFieldInfoRecs fields{Column(QStringLiteral("a")), Column(QStringLiteral("b"))};
    if (renamedColumn)
        fields[1].OriginalFieldName = QStringLiteral("c");
    // The hidden column goes in last, after a and b, so its position is 2, which is what
    // RowIDIndex has to hold. Adding another visible column above would require a new index here.
    if (hiddenRowID) {
        TFieldInfoRec record = Column(QStringLiteral("rowid"));
        record.FinalName = RowIDAliasName(QStringLiteral("main"), QStringLiteral("t"), 0);
        record.FieldAlias = record.FinalName;
        record.Hidden = true;
        fields.append(record);
        tables[0].RowIDIndex = 2;
    }
    const TEditability decision = DecideEditability(fields, tables, facts);
    QCOMPARE(decision.InternalTableName, table);
    QCOMPARE(decision.KeyFieldNames, keyFields);
    QCOMPARE(decision.OriginKeyFieldNames, originKeyFields);
    QCOMPARE(decision.CannotModifyReason, reason);
    // The flag must agree with the reason in every row: an empty reason means editable, and any
    // other text means not.
    QCOMPARE(decision.CanModify(), reason.isEmpty());
}

// The expected names follow the pattern "tallowin.", schema, "_", table, "_rowid_", index.
// Characters dropped from the schema or table leave no gap or substitute behind.
void SQLEditabilityTest::NamesHiddenRowIDColumns_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "main"
                           << "orders" << 0 << "tallowin.main_orders_rowid_0";
    QTest::newRow("blank dropped") << "main"
                                   << "order items" << 0 << "tallowin.main_orderitems_rowid_0";
    // Cleaning applies to the schema as well as to the table: "aux-1" becomes "aux1" and "t.$x"
    // becomes "tx", while the underscores that join the parts stay.
    QTest::newRow("punctuation dropped") << "aux-1"
                                         << "t.$x" << 2 << "tallowin.aux1_tx_rowid_2";
    // The umlaut stays and the blank next to it goes, so the cleaning must not be narrowed to
    // ASCII letters and digits.
    QTest::newRow("non-ASCII kept") << "main" << QString::fromUtf8("t\u00e4b le") << 1
                                    << QString::fromUtf8("tallowin.main_t\u00e4ble_rowid_1");
}

void SQLEditabilityTest::NamesHiddenRowIDColumns()
{
    QFETCH(QString, schema);
    QFETCH(QString, table);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(RowIDAliasName(schema, table, index), expected);
}

// Every setup inserts a single row into a new table, since the body expects the hidden field of
// the current record to hold row id 1. An empty hiddenField means that no such column may appear.
void SQLEditabilityTest::AddsAHiddenRowIDColumnToASelectOfOneTable_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("preprocess");
    QTest::addColumn<QString>("hiddenField");
    QTest::addColumn<QString>("keyFields");
    QTest::addColumn<QString>("originKeyFields");
    QTest::newRow("rowid table") << "create table t(a text, b int); insert into t values('x', 1);"
                                 << "select * from t" << true << "tallowin.main_t_rowid_0"
                                 << "tallowin.main_t_rowid_0"
                                 << "rowid";
    QTest::newRow("name with a blank")
        << "create table \"order items\"(a text); insert into \"order items\" values('x');"
        << "select * from \"order items\"" << true << "tallowin.main_orderitems_rowid_0"
        << "tallowin.main_orderitems_rowid_0"
        << "rowid";
    // The statement already delivers the row id, so it serves as the key under its own name and no
    // second column is added.
    QTest::newRow("row id selected") << "create table t(a text); insert into t values('x');"
                                     << "select rowid, a from t" << true << QString() << "rowid"
                                     << "rowid";
    // In SQLite an integer primary key is the row id itself. With id among the selected columns a
    // hidden column would be redundant, and the key is "id".
    QTest::newRow("integer primary key holds the row id")
        << "create table t(id integer primary key, a text); insert into t values(1, 'x');"
        << "select * from t" << true << QString() << "id"
        << "id";
    // The same table as above, but the statement leaves id out. The record can then be found only
    // through an added column, whose origin is "rowid" and not "id".
    QTest::newRow("integer primary key not selected")
        << "create table t(id integer primary key, a text); insert into t values(1, 'x');"
        << "select a from t" << true << "tallowin.main_t_rowid_0"
        << "tallowin.main_t_rowid_0"
        << "rowid";
    // Switching preprocessing off prevents the hidden column, not editing: the selected primary
    // key is still recognised.
    QTest::newRow("not preprocessed, primary key found")
        << "create table t(id integer primary key, a text); insert into t values(1, 'x');"
        << "select * from t" << false << QString() << "id"
        << "id";
}

void SQLEditabilityTest::AddsAHiddenRowIDColumnToASelectOfOneTable()
{
    QFETCH(QString, setup);
    QFETCH(QString, sql);
    QFETCH(bool, preprocess);
    QFETCH(QString, hiddenField);
    QFETCH(QString, keyFields);
    QFETCH(QString, originKeyFields);
    // The dataset holds a pointer to the database, so the database is declared first and thus
    // destroyed last.
    auto db = OpenMemoryDatabase(setup);
    auto ds = OpenDataSet(*db, sql, preprocess);
    // The reason is compared before CanModify() so that a failure prints why the dataset refused
    // instead of a bare false.
    QCOMPARE(ds->CannotModifyReason(), QString());
    QVERIFY(ds->CanModify());
    // The dataset may return its key names quoted, so the quotes are taken off before comparing
    // with the plain names of the rows.
    QCOMPARE(DequoteIdentifier(ds->KeyFieldNames()), keyFields);
    QCOMPARE(DequoteIdentifier(ds->OriginKeyFieldNames()), originKeyFields);
    if (hiddenField.isEmpty()) {
        // The check goes by the common prefix, so it catches a hidden column for any table or
        // index and not just the one a row might name.
        for (const auto &field : ds->Fields())
            QVERIFY2(!field->FieldName().startsWith(QLatin1String("tallowin.")), qPrintable(field->FieldName()));
    } else {
        TField *hidden = ds->FindField(hiddenField);
        QVERIFY(hidden != nullptr);
        // The column must be reachable by name for the key but stay out of the user's sight.
        // Reading 1 from it shows that it carries the real row id of the inserted row.
        QVERIFY(!hidden->Visible());
        QCOMPARE(hidden->AsLargeInt(), qint64(1));
    }
}

void SQLEditabilityTest::SaysWhyAResultCannotBeEdited_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("preprocess");
    QTest::addColumn<QString>("reason");
    // Both tables have a primary key, so a join over them cannot be refused for want of a key.
    const QString two = QStringLiteral("create table a(id integer primary key, x); create table b(id integer "
                                       "primary key, y); insert into a values(1, 1); insert into b values(1, 2);");
    QTest::newRow("join") << two << "select a.x, b.y from a join b on a.id = b.id" << true
                          << CannotModifyMultipleTables();
    QTest::newRow("expression only") << QString() << "select 1 + 1" << true << CannotModifyMultipleTables();
    // SQLite knows the row id by these three names, and a real column of the same name hides it.
    // With all of them taken, no name is left to select it by.
    QTest::newRow("row-id names all taken")
        << "create table t(rowid int, _rowid_ int, oid int); insert into t values(1, 2, 3);"
        << "select * from t" << true << CannotModifyNoKey();
    // This table would be editable with preprocessing, as the row-id test shows. Without the
    // hidden column it has no key.
    QTest::newRow("rowid table not preprocessed") << "create table t(a); insert into t values(1);"
                                                  << "select * from t" << false << CannotModifyNoKey();
    QTest::newRow("schema table") << "create table t(a);"
                                  << "select * from sqlite_master" << true << CannotModifySystemTable();
    QTest::newRow("schema table by its other name")
        << "create table t(a);"
        << "select * from sqlite_schema" << true << CannotModifySystemTable();
    QTest::newRow("columns of the schema table")
        << "create table t(a);"
        << "select type, name from sqlite_schema" << true << CannotModifySystemTable();
    // The refusal must rest on the table that is read, not on the name the statement gives it,
    // since the column is addressed through the alias s.
    QTest::newRow("schema table under an alias")
        << "create table t(a);"
        << "select s.type from sqlite_schema s" << true << CannotModifySystemTable();
    QTest::newRow("temporary schema table") << "create temp table tt(a);"
                                            << "select * from sqlite_temp_schema" << true << CannotModifySystemTable();
    QTest::newRow("temporary schema table by its old name")
        << "create temp table tt(a);"
        << "select name from sqlite_temp_master" << true << CannotModifySystemTable();
    // An empty reason marks the one editable case here: both columns of the view come unchanged
    // from the table.
    QTest::newRow("view of plain columns")
        << "create table t(a, b); insert into t values(1, 2); create view v as select a, b from t;"
        << "select * from v" << true << QString();
    QTest::newRow("view with a computed column")
        << "create table t(a, b); insert into t values(1, 2); create view v as select a, b + 1 as c from t;"
        << "select * from v" << true << CannotModifyNoKey();
    // The renaming sits inside the view's definition while the outer statement is a plain select
    // *, so it has to be found by looking into the view.
    QTest::newRow("view renaming a column")
        << "create table t(a, b); insert into t values(1, 2); create view v as select a, b as c from t;"
        << "select * from v" << true << CannotModifyNoKey();
}

void SQLEditabilityTest::SaysWhyAResultCannotBeEdited()
{
    QFETCH(QString, setup);
    QFETCH(QString, sql);
    QFETCH(bool, preprocess);
    QFETCH(QString, reason);
    auto db = OpenMemoryDatabase(setup);
    auto ds = OpenDataSet(*db, sql, preprocess);
    QCOMPARE(ds->CannotModifyReason(), reason);
    QCOMPARE(ds->CanModify(), reason.isEmpty());
}

// The runner creates a QCoreApplication, which is enough because no test shows a window. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(SQLEditabilityTest)
#include "SQLEditabilityTest.moc"
