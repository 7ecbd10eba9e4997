// The table dataset: the SELECT it builds (order, descending fields, range, master rows), master
// rows it follows, the row-id column, and emptying and dropping its table.
#include "datasets/TDLTable.h"

#include "PagerTestSupport.h"
#include "datasets/TCursorPager.h"
#include "datasets/TDLBufferedData.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"

#include <QTest>

#include <optional>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Opens table t of db with keyset paging and the given read back after posts.
void OpenKeysetTable(TDLTable &table, TDLSQLiteDatabase *db, bool refreshAfterPost)
{
    // The options are set while the table is closed, so the open itself already works with them.
    table.SetDatabase(db);
    table.SetTableName(QStringLiteral("t"));
    table.SetKeysetPaging(true);
    table.SetRefreshAfterPost(refreshAfterPost);
    table.Open();
}

// Customer 1 has two orders, customer 2 has one and customer 3 none, while order 13 belongs to
// nobody. Stepping through the customers thus gives detail sets of two, one and zero rows, and the
// quote in the second name is there to upset a statement that pasted values into its text.
const char *const CustomersAndOrders =
    "create table customers(id integer primary key, name text);"
    "insert into customers values(1, 'Ann'), (2, 'O''Brien'), (3, 'Cy');"
    "create table orders(id integer primary key, customer_id int, item text);"
    "insert into orders values(10, 1, 'a1'), (11, 1, 'a2'), (12, 2, 'b1'), (13, null, 'none');";

/// The customers, open, and their orders, linked to the customer row by its id and not yet open.
struct TCustomersAndOrders
{
    // The extra SQL runs after the two tables exist, so a test can use it to add indexes on
    // orders.
    explicit TCustomersAndOrders(const QString &extraSQL = QString())
        : Db(OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders) + extraSQL))
    {
        Customers.SetDatabase(Db.get());
        Customers.SetTableName(QStringLiteral("customers"));
        Customers.Open();
        Source.SetDataSet(&Customers);
        Orders.SetDatabase(Db.get());
        Orders.SetTableName(QStringLiteral("orders"));
        // This is the master's half of the link. The test supplies the detail's half, by sort
        // fields or by an index name, before it opens the orders.
        Orders.SetMasterFields(QStringLiteral("id"));
        Orders.SetMasterSource(&Source);
    }

    // Members are destroyed in reverse order, so the orders go first and the database they all use
    // goes last. Keep that order when adding members.
    std::unique_ptr<TDLSQLiteDatabase> Db;
    TDLTable Customers;
    TDataSource Source;
    TDLTable Orders;
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added,
// and once if there is none. The tests share no state, since each run builds its own database and
// tables.
class TDLTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void BuildsTheTablesSelect_data();
    void BuildsTheTablesSelect();
    void OpensTheRowsOfItsRange();
    void FollowsTheMasterRow();
    void ComparesANullMasterValueWithIsNull();
    void RefusesACircularMasterSource();
    void HidesTheRowIDUnlessAsked_data();
    void HidesTheRowIDUnlessAsked();
    void AddsTheRowIDToPersistentFields();
    void GivesANewDetailRecordTheMastersValues();
    void ReadsItsIndexesOnlyWhenTheSchemaChanged();
    void PairsTheMasterFieldsWithADetailIndex_data();
    void PairsTheMasterFieldsWithADetailIndex();
    void EmptiesAnOpenTableAndOpensItAgain();
    void DropsAClosedTable();
    void RefusesANewTableNameWhileOpen();
    void ReportsAMissingIndexField();
    void CreatesTheTableWithItsIndexes();
    void PostsANewRowWhateverTheKey_data();
    void PostsANewRowWhateverTheKey();
    void PostsWithControlsDisabledReadNoWindow_data();
    void PostsWithControlsDisabledReadNoWindow();
    void PostsWithControlsDisabledRaiseTheSameEvents_data();
    void PostsWithControlsDisabledRaiseTheSameEvents();
    void PostsWhileChangeChecksAreHeldBackAskTheSchemaOnce_data();
    void PostsWhileChangeChecksAreHeldBackAskTheSchemaOnce();
};

void TDLTableTest::BuildsTheTablesSelect_data()
{
    QTest::addColumn<QString>("indexFieldNames");
    QTest::addColumn<QString>("descFields");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("limit");
    // The tail is whatever must follow the table name in the statement, compared exactly, line
    // breaks and trailing blank included.
    QTest::addColumn<QString>("tail");
    QTest::newRow("all rows") << QString() << QString() << 0 << -1 << QString();
    QTest::newRow("first hundred") << QString() << QString() << 0 << 100 << "\r\n LIMIT 0, 100 ";
    // SQLite accepts an offset only together with a limit, so an open-ended range is written with
    // -1, which it takes as no limit.
    QTest::newRow("from row fifty") << QString() << QString() << 50 << -1 << "\r\n LIMIT 50, -1 ";
    // The descending list marks single columns of the sort: b stays ascending and a alone gets
    // DESC, while the order of the columns comes from the index field names.
    QTest::newRow("sorted with a descending field")
        << "b;a"
        << "a" << 0 << -1 << QStringLiteral("\r\n ORDER BY %1, %2 DESC").arg(Q("b"), Q("a"));
    QTest::newRow("sorted and ranged") << "a" << QString() << 5 << 10
                                       << QStringLiteral("\r\n ORDER BY %1\r\n LIMIT 5, 10 ").arg(Q("a"));
}

// Initialize is enough to build the statement, so the text is checked without opening the table or
// reading a row.
void TDLTableTest::BuildsTheTablesSelect()
{
    QFETCH(QString, indexFieldNames);
    QFETCH(QString, descFields);
    QFETCH(int, offset);
    QFETCH(int, limit);
    QFETCH(QString, tail);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a int, b text);"));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    table.SetIndexFieldNames(indexFieldNames);
    table.SetDescFields(descFields);
    table.SetOffset(offset);
    table.SetLimit(limit);
    table.Initialize();
    // SQLite leaves the row id out of a star, so it is selected by name in front of the other
    // columns.
    QCOMPARE(table.SQLStr(), QStringLiteral("select rowid as rowid, * from ") + Q("t") + tail);
    QCOMPARE(table.CurrentSQL(), table.SQLStr());
}

void TDLTableTest::OpensTheRowsOfItsRange()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(30));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    table.SetIndexFieldNames(QStringLiteral("id"));
    table.SetDescFields(QStringLiteral("id"));
    table.SetOffset(2);
    table.SetLimit(3);
    table.Open();
    // Counting down from 30, the offset of 2 skips ids 30 and 29, and the limit of 3 then takes
    // 28, 27 and 26.
    QCOMPARE(Items(table, "id"), (QStringList{"28", "27", "26"}));
    // A sort and a range must not make the table read-only.
    QVERIFY(table.CanModify());
    // A new limit on the open table reads the rows again with the offset kept, so the one row left
    // is 28 and not 30.
    table.SetLimit(1);
    QCOMPARE(Items(table, "id"), QStringList{"28"});
}

void TDLTableTest::FollowsTheMasterRow()
{
    TCustomersAndOrders fixture;
    TDLTable &customers = fixture.Customers;
    TDLTable &orders = fixture.Orders;
    // The detail column is paired with the master's id by position: first index field with first
    // master field.
    orders.SetIndexFieldNames(QStringLiteral("customer_id"));
    orders.Open();
    QCOMPARE(Items(orders, "item"), (QStringList{"a1", "a2"}));
    // The master value is bound, so a quote in it needs no care in the statement.
    QVERIFY(!orders.SQLStr().contains(QLatin1String("'")));
    customers.Next();
    QCOMPARE(Items(orders, "item"), QStringList{"b1"});
    customers.Next();
    // Customer 3 has no orders, and order 13 with its null customer must not turn up in their
    // place.
    QCOMPARE(Items(orders, "item"), QStringList());
    QCOMPARE(orders.RecordCount(), 0);
}

// Order 13 can be found from a null master value only with IS NULL, because an equals sign with a
// bound null matches nothing in SQL. The statement therefore changes its form with the master
// value, not just its parameter.
void TDLTableTest::ComparesANullMasterValueWithIsNull()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders) +
                                 QStringLiteral("create table m(k int); insert into m values(null);"));
    TDLTable master;
    master.SetDatabase(db.get());
    master.SetTableName(QStringLiteral("m"));
    master.Open();
    TDataSource source;
    source.SetDataSet(&master);
    TDLTable orders;
    orders.SetDatabase(db.get());
    orders.SetTableName(QStringLiteral("orders"));
    orders.SetIndexFieldNames(QStringLiteral("customer_id"));
    orders.SetMasterFields(QStringLiteral("k"));
    orders.SetMasterSource(&source);
    orders.Open();
    QVERIFY(orders.SQLStr().contains(QStringLiteral(" WHERE (") + Q("customer_id") + QStringLiteral(" IS NULL )")));
    QCOMPARE(Items(orders, "item"), QStringList{"none"});
}

// The check sits in the setter: the tables have no database and are never opened. The first
// refusal is for a table that is its own master, the second for a loop over two tables, where b
// already follows a and a would then follow b.
void TDLTableTest::RefusesACircularMasterSource()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLTable a;
    TDLTable b;
    TDataSource sourceA;
    TDataSource sourceB;
    sourceA.SetDataSet(&a);
    sourceB.SetDataSet(&b);
    b.SetMasterSource(&sourceA);
    QCOMPARE(RaisedMessage([&] { a.SetMasterSource(&sourceA); }), QStringLiteral("Circular reference"));
    QCOMPARE(RaisedMessage([&] { a.SetMasterSource(&sourceB); }), QStringLiteral("Circular reference"));
}

void TDLTableTest::HidesTheRowIDUnlessAsked_data()
{
    QTest::addColumn<bool>("showRowID");
    QTest::newRow("hidden") << false;
    QTest::newRow("shown") << true;
}

void TDLTableTest::HidesTheRowIDUnlessAsked()
{
    QFETCH(bool, showRowID);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a text); insert into t values('x');"));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    table.SetShowRowID(showRowID);
    table.Open();
    TField *rowID = table.FieldByName(QStringLiteral("rowid"));
    QCOMPARE(rowID->Visible(), showRowID);
    // The row id stays read-only whether it is shown or hidden.
    QVERIFY(rowID->ReadOnly());
    QCOMPARE(table.FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("x"));
    // The row id is selected first, so its definition is the one at index 0.
    const TFieldDef &definition = table.FieldDefs()[0];
    QVERIFY(definition.Required);
    QVERIFY(definition.Attributes.count(TFieldAttribute::faRequired));
    // The count is turned into a bool before the comparison; the hidden attribute must be present
    // exactly when the row id is not shown.
    QCOMPARE(definition.Attributes.count(TFieldAttribute::faHiddenCol) != 0, !showRowID);
    // Switching the option on the open table must reach the field at once. The field is looked up
    // again, so the check holds whether or not the field object was kept.
    table.SetShowRowID(!showRowID);
    QCOMPARE(table.FieldByName(QStringLiteral("rowid"))->Visible(), !showRowID);
    // A required but read-only row id never stops an insert, which leaves it to the engine.
    table.Append();
    table.FieldByName(QStringLiteral("a"))->SetAsString(QStringLiteral("y"));
    table.Post();
    // The new row arrived although the test never gave the required row id a value.
    QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(a) from t")), QStringLiteral("x,y"));
}

void TDLTableTest::PostsANewRowWhateverTheKey_data()
{
    QTest::addColumn<QString>("createSQL");
    QTest::addColumn<bool>("keysetPaging");
    // The tables cover the ways a row can be named: the bare row id, an integer key that is the
    // row id, and keys of tables without a row id, with one column, two columns and quoted names.
    const QStringList tables = {
        QStringLiteral("create table t(k text, a text)"),
        QStringLiteral("create table t(k integer primary key, a text)"),
        QStringLiteral("create table t(k text primary key, a text) without rowid"),
        QStringLiteral("create table t(k text, a text, primary key(a, k)) without rowid"),
        QStringLiteral("create table [t]([k] text primary key, \"a\" text) without rowid"),
    };
    // The names go with the tables by position, so a new table needs its name at the same place in
    // this list.
    const QStringList names = {QStringLiteral("row id"), QStringLiteral("integer primary key"),
                               QStringLiteral("without rowid"), QStringLiteral("without rowid, two key columns"),
                               QStringLiteral("without rowid, quoted names")};
    // Five tables in two paging modes make ten runs.
    for (int i = 0; i < tables.size(); ++i)
        for (const bool keyset : {false, true})
            QTest::addRow("%s, %s", qPrintable(names[i]), keyset ? "keyset" : "stepping") << tables[i] << keyset;
}

void TDLTableTest::PostsANewRowWhateverTheKey()
{
    // The post writes the row, keeps the cursor on it and shows it, whatever key names the row.
    QFETCH(QString, createSQL);
    QFETCH(bool, keysetPaging);
    // The columns are named in the insert, and the creation texts end without a semicolon, so it
    // is added here.
    auto db = OpenMemoryDatabase(createSQL + QStringLiteral("; insert into t(k, a) values('1', 'x');"));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetKeysetPaging(keysetPaging);
    table.SetTableName(QStringLiteral("t"));
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("k"))->SetAsString(QStringLiteral("2"));
    table.FieldByName(QStringLiteral("a"))->SetAsString(QStringLiteral("y"));
    // An empty message means that nothing was raised. Comparing it this way prints the error text
    // when a post fails.
    QCOMPARE(RaisedMessage([&] { table.Post(); }), QString());
    QCOMPARE(table.State(), TDataSetState::dsBrowse);
    QCOMPARE(table.FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("y"));
    // The inner select sorts by k, so the result does not depend on how the engine stores the rows
    // of each table.
    QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(k || a, ',') from (select * from t order by k)")),
             QStringLiteral("1x,2y"));
    // The edit starts on the row just posted, with no move between, so it works only if the post
    // left the dataset with the new row's key.
    table.Edit();
    // In the table keyed by a and k this changes the key itself, from y and 2 to z and 2. The
    // update has to find the row by its old key, and the refresh below by its new one.
    table.FieldByName(QStringLiteral("a"))->SetAsString(QStringLiteral("z"));
    QCOMPARE(RaisedMessage([&] { table.Post(); }), QString());
    QCOMPARE(db->GetStringValue(QStringLiteral("select a from t where k = '2'")), QStringLiteral("z"));
    // A refresh finds the row again by its key.
    table.First();
    // After the edit the row with k = 2 is still the second in each of the tables, so one step
    // from the first row reaches it.
    table.Next();
    table.Refresh();
    QCOMPARE(table.FieldByName(QStringLiteral("k"))->AsString(), QStringLiteral("2"));
    QCOMPARE(table.FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("z"));
}

void TDLTableTest::AddsTheRowIDToPersistentFields()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a text); insert into t values('x'), ('y');"));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    // A persistent field is declared for a alone. The row id has none, so the dataset has to add
    // it.
    table.AddField(QStringLiteral("a"), TFieldType::ftWideString, 20);
    // Read as written, the row id comes first and gets a field of its own.
    table.SetAllowPreprocess(false);
    table.Open();
    TField *rowID = table.FindField(QStringLiteral("rowid"));
    QVERIFY(rowID != nullptr);
    QCOMPARE(rowID->Index(), 0);
    QVERIFY(rowID->ReadOnly());
    QVERIFY(!rowID->Visible());
    // The origin must be the engine's row id and not just a field that happens to bear the name.
    QCOMPARE(TDLSQLiteSchemaQueries::GetFieldOrigin(*rowID), QStringLiteral("rowid"));
    table.Next();
    // The rows went into a fresh table one after the other, so the second has row id 2.
    QCOMPARE(rowID->AsLargeInt(), qint64(2));
    QCOMPARE(table.FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("y"));

    // Rewritten, the persistent fields are read with a hidden row-id column and can be edited.
    table.Close();
    // The first half left a row-id field behind. Clearing the fields lets the second half start
    // again from the single declared one.
    table.ClearFields();
    table.AddField(QStringLiteral("a"), TFieldType::ftWideString, 20);
    table.SetAllowPreprocess(true);
    table.Open();
    // An empty reason means the table can be edited, for which the update needs the hidden row id.
    QCOMPARE(table.CannotModifyReason(), QString());
    table.Next();
    table.Edit();
    table.FieldByName(QStringLiteral("a"))->SetAsString(QStringLiteral("z"));
    table.Post();
    // The update must have hit the second row and left the first as it was.
    QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(a) from t")), QStringLiteral("x,z"));
}

void TDLTableTest::GivesANewDetailRecordTheMastersValues()
{
    TCustomersAndOrders fixture;
    TDLTable &orders = fixture.Orders;
    // The customer is chosen before the orders open, so the detail starts out on customer 2.
    fixture.Customers.Next();
    orders.SetIndexFieldNames(QStringLiteral("customer_id"));
    orders.Open();
    orders.Append();
    // The link column is filled by the append itself, from the master's current id; the test sets
    // the item and nothing else.
    QCOMPARE(orders.FieldByName(QStringLiteral("customer_id"))->AsLargeInt(), qint64(2));
    orders.FieldByName(QStringLiteral("item"))->SetAsString(QStringLiteral("b2"));
    orders.Post();
    QCOMPARE(fixture.Db->GetStringValue(QStringLiteral("select group_concat(item) from orders where customer_id = 2")),
             QStringLiteral("b1,b2"));
    // Because the record carries the master's value, it belongs to the filtered set and stays
    // visible after the post.
    QCOMPARE(Items(orders, "item"), (QStringList{"b1", "b2"}));
}

void TDLTableTest::ReadsItsIndexesOnlyWhenTheSchemaChanged()
{
    TCustomersAndOrders fixture(QStringLiteral("create index ix_customer on orders(customer_id);"));
    TDLTable &orders = fixture.Orders;
    // Linking through an index name makes the dataset look up which columns the index covers, and
    // that lookup is what this test counts.
    orders.SetIndexName(QStringLiteral("ix_customer"));
    int indexReads = 0;
    // The hook sees the text of statements before they are compiled. Those that mention index_list
    // are counted as reads of the index definitions.
    fixture.Db->BeforePrepare = [&](TDLSQLiteDatabase *, const QString &sql) {
        if (sql.contains(QLatin1String("index_list"), Qt::CaseInsensitive))
            ++indexReads;
    };
    // This returns the reads caused by a single move of the customer, so the checks compare moves
    // with each other and do not depend on what the opening cost.
    const auto readsOfAMove = [&](bool forward) {
        const int before = indexReads;
        forward ? fixture.Customers.Next() : fixture.Customers.Prior();
        return indexReads - before;
    };
    orders.Open();
    QCOMPARE(Items(orders, "item"), (QStringList{"a1", "a2"}));
    // Each move reopens the detail rows; the index definitions are not read again for it.
    const int plainMove = readsOfAMove(true);
    QCOMPARE(Items(orders, "item"), QStringList{"b1"});
    // This move goes to customer 3, who has no orders, and costs the same as the one before.
    QCOMPARE(readsOfAMove(true), plainMove);
    // Another index is another schema: the next move reads the definitions once more.
    fixture.Db->Execute(QStringLiteral("create index ix_item on orders(item)"));
    // Going back to customer 2 notices the changed schema and reads the definitions one extra
    // time, although the new index has nothing to do with the link.
    QCOMPARE(readsOfAMove(false), plainMove + 1);
    QCOMPARE(Items(orders, "item"), QStringList{"b1"});
    // The fresh definitions are kept in turn, so the move to customer 1 is a plain one again.
    QCOMPARE(readsOfAMove(false), plainMove);
}

void TDLTableTest::PairsTheMasterFieldsWithADetailIndex_data()
{
    QTest::addColumn<QString>("indexName");
    QTest::addColumn<QString>("indexFieldNames");
    QTest::addColumn<QString>("detailFields");
    QTest::newRow("the index named") << "ix_item" << QString() << "item";
    // With no index named, the sort fields are matched with the index that has the same columns,
    // here ix_customer.
    QTest::newRow("the index of the sort fields") << QString() << "customer_id"
                                                  << "customer_id";
    // Both columns are indexed, but no index covers the pair, so the link falls back to the
    // primary key.
    QTest::newRow("the primary index otherwise") << QString() << "item;customer_id"
                                                 << "id";
}

void TDLTableTest::PairsTheMasterFieldsWithADetailIndex()
{
    QFETCH(QString, indexName);
    QFETCH(QString, indexFieldNames);
    QFETCH(QString, detailFields);
    TCustomersAndOrders fixture(QStringLiteral("create index ix_customer on orders(customer_id);"
                                               "create index ix_item on orders(item);"));
    TDLTable &orders = fixture.Orders;
    if (!indexName.isEmpty())
        orders.SetIndexName(indexName);
    else
        orders.SetIndexFieldNames(indexFieldNames);
    orders.Open();
    // The lists start with null entries on purpose, one and two of them. The call must replace the
    // contents: an entry left over would spoil the size or the joined names below.
    std::vector<TField *> masterFields{nullptr};
    std::vector<TField *> detail{nullptr, nullptr};
    orders.GetDetailLinkFields(masterFields, detail);
    QCOMPARE(masterFields.size(), size_t(1));
    // This compares pointers: the link must hand out the master's own field object.
    QCOMPARE(masterFields.front(), fixture.Customers.FieldByName(QStringLiteral("id")));
    QStringList names;
    for (TField *field : detail)
        names.append(field->FieldName());
    QCOMPARE(names.join(QLatin1Char(';')), detailFields);
}

void TDLTableTest::EmptiesAnOpenTableAndOpensItAgain()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    table.Open();
    // The table is open when it is emptied and must be open again afterwards, now without rows.
    table.EmptyTable();
    QVERIFY(table.Active());
    QVERIFY(table.IsEmpty());
    // Asking the engine directly shows that the rows are gone from the table and not just from the
    // dataset.
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
}

void TDLTableTest::DropsAClosedTable()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1));
    TDLTable table;
    table.SetDatabase(db.get());
    // The name carries its schema, so both the lookup and the drop have to split it into main and
    // t.
    table.SetTableName(QStringLiteral("main.t"));
    // Asked before the drop as well, so that the later answer cannot come from a name that was
    // never found.
    QVERIFY(table.Exists());
    table.DeleteTable();
    QVERIFY(!table.Exists());
}

void TDLTableTest::RefusesANewTableNameWhileOpen()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    table.Open();
    // The test asks for some message, not for a certain wording; what counts is that the old name
    // is kept.
    QVERIFY(!RaisedMessage([&] { table.SetTableName(QStringLiteral("u")); }).isEmpty());
    QCOMPARE(table.TableName(), QStringLiteral("t"));
}

void TDLTableTest::ReportsAMissingIndexField()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(2));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    table.SetIndexFieldNames(QStringLiteral("name"));
    table.Open();
    QCOMPARE(table.IndexFieldCount(), 1);
    QCOMPARE(table.IndexFields(0)->FieldName(), QStringLiteral("name"));
    // With one index field the valid positions end at 0. The next one raises an error instead of
    // returning a null field.
    QCOMPARE(RaisedMessage([&] { table.IndexFields(1); }), QStringLiteral("Index field missing"));
}

void TDLTableTest::CreatesTheTableWithItsIndexes()
{
    auto db = OpenMemoryDatabase();
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("people"));
    table.FieldDefs().Add(QStringLiteral("id"), TFieldType::ftInteger);
    // The last argument makes the column required, which is where the NOT NULL looked for below
    // comes from.
    table.FieldDefs().Add(QStringLiteral("name"), TFieldType::ftWideString, 20, true);
    // The definitions of an opened table include the row id, so one may be present here too. It
    // must be left out of the new table, since a real column of that name would hide the engine's
    // own row id.
    table.FieldDefs().Add(QStringLiteral("rowid"), TFieldType::ftLargeint);
    table.IndexDefs().push_back({QStringLiteral("pk"), QStringLiteral("id"), TIndexOption::ixPrimary, {}, {}});
    // After the options come two column lists: the first names columns compared without regard to
    // case, the second those sorted in descending order.
    table.IndexDefs().push_back(
        {QStringLiteral("ix_name"), QStringLiteral("name"), TIndexOption::ixUnique, QStringLiteral("name"), {}});
    // Collation and direction belong to the column named, not to every column of the index.
    table.IndexDefs().push_back({QStringLiteral("ix_name_id"), QStringLiteral("name;id"), TIndexOptions(),
                                 QStringLiteral("name"), QStringLiteral("id")});
    table.CreateTable();
    // SQLite keeps the text of each creation in sqlite_master, so the checks read what the engine
    // accepted.
    const QString tableSQL = db->GetStringValue(QStringLiteral("select sql from sqlite_master where name = 'people'"));
    QVERIFY2(tableSQL.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive), qPrintable(tableSQL));
    QVERIFY2(tableSQL.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive), qPrintable(tableSQL));
    QVERIFY2(!tableSQL.contains(QLatin1String("rowid"), Qt::CaseInsensitive), qPrintable(tableSQL));
    const QString indexSQL = db->GetStringValue(QStringLiteral("select sql from sqlite_master where name = 'ix_name'"));
    QVERIFY2(indexSQL.startsWith(QLatin1String("CREATE UNIQUE INDEX"), Qt::CaseInsensitive), qPrintable(indexSQL));
    QVERIFY2(indexSQL.contains(QLatin1String("NOCASE"), Qt::CaseInsensitive), qPrintable(indexSQL));
    // Nothing may follow the closing parenthesis of the column list.
    QVERIFY2(indexSQL.trimmed().endsWith(QLatin1Char(')')), qPrintable(indexSQL));
    const QString pairSQL =
        db->GetStringValue(QStringLiteral("select sql from sqlite_master where name = 'ix_name_id'"));
    // The row with seqno 0 describes the first index column, name: it has the NOCASE collation and
    // is ascending. The column called desc needs quotes because the word is an SQL keyword.
    QCOMPARE(db->GetStringValue(QStringLiteral("select coll || ' ' || \"desc\" from pragma_index_xinfo('ix_name_id') "
                                               "where seqno = 0")),
             QStringLiteral("NOCASE 0"));
    // The second column, id, is the reverse: the default BINARY collation and descending.
    QCOMPARE(db->GetStringValue(QStringLiteral("select coll || ' ' || \"desc\" from pragma_index_xinfo('ix_name_id') "
                                               "where seqno = 1")),
             QStringLiteral("BINARY 1"));
    // The new table must open with the same dataset object that created it.
    table.Open();
    QVERIFY(table.IsEmpty());
    QVERIFY(table.FindField(QStringLiteral("name")) != nullptr);
}

// The moc output is included because the class with Q_OBJECT is defined in this source file. The
// slots defined further down are declared in the class above, so the test finds them as well.
QTEST_GUILESS_MAIN(TDLTableTest)
#include "TDLTableTest.moc"

void TDLTableTest::PostsWithControlsDisabledReadNoWindow_data()
{
    QTest::addColumn<int>("existingRows");
    QTest::addColumn<bool>("cursorAtEnd");
    QTest::addColumn<bool>("refreshAfterPost");
    // Four starting positions with and without the read back make eight runs.
    for (const bool refresh : {true, false}) {
        const char *suffix = refresh ? "" : ", without read back";
        QTest::addRow("empty table%s", suffix) << 0 << false << refresh;
        QTest::addRow("cursor in the first window%s", suffix) << 20 << false << refresh;
        // With 1500 rows the table does not fit in one window, so the cursor must have left the
        // first one to reach the end.
        QTest::addRow("cursor in the last of several windows%s", suffix) << 1500 << true << refresh;
        // Here the cursor is still on the first row when the first append has to go behind row
        // 1500.
        QTest::addRow("cursor far from the end%s", suffix) << 1500 << false << refresh;
    }
}

void TDLTableTest::PostsWithControlsDisabledReadNoWindow()
{
    QFETCH(int, existingRows);
    QFETCH(bool, cursorAtEnd);
    QFETCH(bool, refreshAfterPost);
    // Behind every insert a trigger renames the row before it: only a window read afresh shows that.
    auto db = OpenMemoryDatabase(NumberedTableSQL(existingRows) +
                                 QStringLiteral("create trigger t_added after insert on t begin "
                                                "update t set name = 'seen ' || new.id where id = new.id - 1; end;"));
    TDLTable table;
    OpenKeysetTable(table, db.get(), refreshAfterPost);
    if (cursorAtEnd)
        table.Last();
    // A pager exists only if keyset paging took effect; without it the statistics below would have
    // nothing to count.
    QVERIFY(table.Pager() != nullptr);
    TPagerStats afterFirst;
    // Every window the store asks for, counted on its way to the dataset.
    auto *store = dynamic_cast<TDLBufferedData *>(table.DataSetData());
    QVERIFY(store != nullptr);
    int windows = 0;
    // The old handler is copied into the new one before it is replaced, so loading still works and
    // is merely counted on the way.
    store->OnLoadRecords = [&windows, load = store->OnLoadRecords](TDLBufferedData *sender, qint64 offset,
                                                                   qint64 limit) {
        ++windows;
        load(sender, offset, limit);
    };
    constexpr int Added = 40;
    // The fields are fetched once and used through all the posts, so the posts must not replace
    // the field objects.
    TField *id = table.FieldByName(QStringLiteral("id"));
    TField *name = table.FieldByName(QStringLiteral("name"));
    TBookmark firstAdded;
    {
        // The guard disables the controls until the end of this block, also when a failed check
        // returns early.
        const TControlsDisabled controlsDisabled(table);
        for (int n = 1; n <= Added; ++n) {
            table.Append();
            name->SetAsString(QStringLiteral("added %1").arg(n));
            table.Post();
            // The cursor stays on the row just written, with the values the engine gave it (or,
            // without the read back, as written, with the row id the engine chose).
            QCOMPARE(name->AsString(), QStringLiteral("added %1").arg(n));
            // The test never sets the id. The engine gives one more than the highest so far, so
            // the first row added to 20 gets 21.
            QCOMPARE(id->AsLargeInt(), qint64(existingRows + n));
            QCOMPARE(table.RecNo(), existingRows + n);
            // The pager's baseline is taken after the first post, because that append may still
            // need a seek to find the end. The other 39 must add nothing to it.
            if (n == 1) {
                firstAdded = table.GetBookmark();
                afterFirst = table.Pager()->Stats();
            }
        }
        // This count has no such allowance: the store must not ask for a window even for the first
        // append.
        QCOMPARE(windows, 0);
        // The pager fills no window and makes no seek per post (the first append may find the end).
        QCOMPARE(table.Pager()->Stats().Windows, afterFirst.Windows);
        QCOMPARE(table.Pager()->Stats().KeysetSeeks, afterFirst.KeysetSeeks);
    }
    // Enabling the controls must leave the cursor on the last row added.
    QCOMPARE(name->AsString(), QStringLiteral("added %1").arg(Added));
    // Enabled again: the next read fills the window afresh, once.
    table.Prior();
    // With 20 rows to begin with, the last row has id 60 and this one 59. Inserting row 60 made
    // the trigger rename it to seen 60, while the dataset last knew it as added 39, so the new
    // name proves a fresh read.
    QCOMPARE(id->AsLargeInt(), qint64(existingRows + Added - 1));
    QCOMPARE(name->AsString(), QStringLiteral("seen %1").arg(existingRows + Added));
    // This has to be checked before the walk through the whole table below, which may load further
    // windows.
    QCOMPARE(windows, 1);
    const QStringList names = Items(table, "name");
    QCOMPARE(names.size(), existingRows + Added);
    // No row was inserted behind the last one, so the trigger has not renamed it.
    QCOMPARE(names.last(), QStringLiteral("added %1").arg(Added));
    // A bookmark taken while the controls were disabled finds its row afterwards.
    QVERIFY(table.BookmarkValid(firstAdded));
    table.GotoBookmark(firstAdded);
    // With 20 rows at the start the bookmark leads to id 21, which the insert of row 22 renamed to
    // seen 22.
    QCOMPARE(id->AsLargeInt(), qint64(existingRows + 1));
    QCOMPARE(name->AsString(), QStringLiteral("seen %1").arg(existingRows + 2));
}

void TDLTableTest::PostsWithControlsDisabledRaiseTheSameEvents_data()
{
    QTest::addColumn<int>("existingRows");
    QTest::addColumn<bool>("refreshAfterPost");
    QTest::newRow("empty table, read back") << 0 << true;
    QTest::newRow("empty table, without read back") << 0 << false;
    QTest::newRow("several windows, read back") << 1500 << true;
    QTest::newRow("several windows, without read back") << 1500 << false;
}

// The run with enabled controls is the reference, so the test needs no list of expected events:
// the order, the number and the record positions must simply be equal.
void TDLTableTest::PostsWithControlsDisabledRaiseTheSameEvents()
{
    QFETCH(int, existingRows);
    QFETCH(bool, refreshAfterPost);
    // The same appends once with the controls enabled and once disabled, each on its own copy.
    const auto eventsOfAppends = [&](bool disabled) {
        auto db = OpenMemoryDatabase(NumberedTableSQL(existingRows));
        TDLTable table;
        OpenKeysetTable(table, db.get(), refreshAfterPost);
        QStringList events;
        // This makes a handler that logs the event name with the record number at that moment, so
        // an event raised with the cursor on another row counts as a difference.
        const auto record = [&events, &table](const char *name) {
            return [&events, &table, name](TDataSet *) {
                events.append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(table.RecNo()));
            };
        };
        // The handlers are attached after the open, which keeps its own scrolling out of the list.
        table.BeforeInsert = record("BeforeInsert");
        table.AfterInsert = record("AfterInsert");
        table.BeforePost = record("BeforePost");
        table.AfterPost = record("AfterPost");
        table.BeforeScroll = record("BeforeScroll");
        table.AfterScroll = record("AfterScroll");
        {
            // An optional lets one block serve both runs: the guard is created only for the
            // disabled one, and it still ends with the block, before the closing entry is written.
            std::optional<TControlsDisabled> controlsDisabled;
            if (disabled)
                controlsDisabled.emplace(table);
            for (int n = 1; n <= 3; ++n) {
                table.Append();
                table.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("added %1").arg(n));
                table.Post();
            }
        }
        // The closing entry records where the cursor rests after the controls are enabled again.
        events.append(
            QStringLiteral("end %1 id %2").arg(table.RecNo()).arg(table.FieldByName(QStringLiteral("id"))->AsString()));
        return events;
    };
    const QStringList enabled = eventsOfAppends(false);
    QCOMPARE(eventsOfAppends(true), enabled);
    // This pins the reference itself, since two equally wrong runs would also be equal. With 1500
    // rows the entry reads end 1503 id 1503, because one argument fills both places marked %1.
    QCOMPARE(enabled.last(), QStringLiteral("end %1 id %1").arg(existingRows + 3));
}

// An import or paste holds the connection's change checks back while it posts row after row,
// also over a table it has just created: each post still reuses what it learnt of the table, so
// the later posts read nothing of the schema again.
void TDLTableTest::PostsWhileChangeChecksAreHeldBackAskTheSchemaOnce_data()
{
    QTest::addColumn<bool>("refreshAfterPost");
    // The two settings differ in what the connection knows when the checks stop: held once
    // connected, or held before there is a connection.
    QTest::addColumn<bool>("heldBeforeConnecting");
    QTest::newRow("read back, held once connected") << true << false;
    QTest::newRow("read back, held before connecting") << true << true;
    QTest::newRow("no read back, held before connecting") << false << true;
}

void TDLTableTest::PostsWhileChangeChecksAreHeldBackAskTheSchemaOnce()
{
    QFETCH(bool, refreshAfterPost);
    QFETCH(bool, heldBeforeConnecting);
    // Held before connecting, the connection has never seen a schema version of its own.
    auto db = MakeDatabase(QStringLiteral(":memory:"));
    if (heldBeforeConnecting)
        db->DisableChangeNotifications();
    db->SetConnected(true);
    if (!heldBeforeConnecting)
        db->DisableChangeNotifications();
    // The table is created while the checks are held back, so the dataset gets to know a table
    // whose creation was not announced to it.
    db->Execute(NumberedTableSQL(3));
    // Statements compiled beside the row's insert and the look at the schema's version: what
    // reads the table's make-up (its columns, its row id, its creation text).
    int schemaReads = 0;
    db->AfterPrepare = [&schemaReads](TDLSQLiteDatabase *, const QString &sql, int) {
        if (!sql.startsWith(QLatin1String("insert into ")) && !sql.contains(QLatin1String("schema_version")))
            ++schemaReads;
    };
    TDLTable table;
    OpenKeysetTable(table, db.get(), refreshAfterPost);
    TField *name = table.FieldByName(QStringLiteral("name"));
    int readsAfterFirstPosts = 0;
    {
        // Disabled controls keep window reads out of the count, which would otherwise be taken for
        // schema reads.
        const TControlsDisabled controlsDisabled(table);
        for (int n = 1; n <= 30; ++n) {
            table.Append();
            name->SetAsString(QStringLiteral("added %1").arg(n));
            table.Post();
            // The open and the first five posts may read what they need. From the sixth to the
            // thirtieth the number must stand still.
            if (n == 5)
                readsAfterFirstPosts = schemaReads;
        }
    }
    QCOMPARE(schemaReads, readsAfterFirstPosts);
    // This ends the hold begun above, whichever of the two places began it.
    db->EnableChangeNotifications();
    // Three rows from the start and thirty posted make 33, so reusing what was learnt has lost no
    // row.
    QCOMPARE(Items(table, "name").size(), 33);
    QCOMPARE(Items(table, "name").last(), QStringLiteral("added 30"));
}
