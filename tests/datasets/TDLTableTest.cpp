// The table dataset: the SELECT it builds (order, descending fields, range, master rows), master
// rows it follows, the row-id column, and emptying and dropping its table.
#include "datasets/TDLTable.h"

#include "PagerTestSupport.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"

#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const char *const CustomersAndOrders =
    "create table customers(id integer primary key, name text);"
    "insert into customers values(1, 'Ann'), (2, 'O''Brien'), (3, 'Cy');"
    "create table orders(id integer primary key, customer_id int, item text);"
    "insert into orders values(10, 1, 'a1'), (11, 1, 'a2'), (12, 2, 'b1'), (13, null, 'none');";

QString Q(const char *name)
{
    return QuoteIdentifier(QString::fromLatin1(name));
}

QStringList Items(TDLTable &table, const char *field)
{
    QStringList items;
    for (table.First(); !table.Eof(); table.Next())
        items.append(table.FieldByName(QString::fromLatin1(field))->AsString());
    return items;
}

} // namespace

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
    void EmptiesAnOpenTableAndOpensItAgain();
    void DropsAClosedTable();
    void RefusesANewTableNameWhileOpen();
    void ReportsAMissingIndexField();
    void CreatesTheTableWithItsIndexes();
};

void TDLTableTest::BuildsTheTablesSelect_data()
{
    QTest::addColumn<QString>("indexFieldNames");
    QTest::addColumn<QString>("descFields");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("tail");
    QTest::newRow("all rows") << QString() << QString() << 0 << -1 << QString();
    QTest::newRow("first hundred") << QString() << QString() << 0 << 100 << "\r\n LIMIT 0, 100 ";
    QTest::newRow("from row fifty") << QString() << QString() << 50 << -1 << "\r\n LIMIT 50, -1 ";
    QTest::newRow("sorted with a descending field")
        << "b;a"
        << "a" << 0 << -1 << QStringLiteral("\r\n ORDER BY %1, %2 DESC").arg(Q("b"), Q("a"));
    QTest::newRow("sorted and ranged") << "a" << QString() << 5 << 10
                                       << QStringLiteral("\r\n ORDER BY %1\r\n LIMIT 5, 10 ").arg(Q("a"));
}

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
    QCOMPARE(Items(table, "id"), (QStringList{"28", "27", "26"}));
    QVERIFY(table.CanModify());
    table.SetLimit(1);
    QCOMPARE(Items(table, "id"), QStringList{"28"});
}

void TDLTableTest::FollowsTheMasterRow()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLTable customers;
    customers.SetDatabase(db.get());
    customers.SetTableName(QStringLiteral("customers"));
    customers.Open();
    TDataSource source;
    source.SetDataSet(&customers);
    TDLTable orders;
    orders.SetDatabase(db.get());
    orders.SetTableName(QStringLiteral("orders"));
    orders.SetIndexFieldNames(QStringLiteral("customer_id"));
    orders.SetMasterFields(QStringLiteral("id"));
    orders.SetMasterSource(&source);
    orders.Open();
    QCOMPARE(Items(orders, "item"), (QStringList{"a1", "a2"}));
    // The master value is bound, so a quote in it needs no care in the statement.
    QVERIFY(!orders.SQLStr().contains(QLatin1String("'")));
    customers.Next();
    QCOMPARE(Items(orders, "item"), QStringList{"b1"});
    customers.Next();
    QCOMPARE(Items(orders, "item"), QStringList());
    QCOMPARE(orders.RecordCount(), 0);
}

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
    QCOMPARE(FailureMessage([&] { a.SetMasterSource(&sourceA); }), QStringLiteral("Circular reference"));
    QCOMPARE(FailureMessage([&] { a.SetMasterSource(&sourceB); }), QStringLiteral("Circular reference"));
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
    QVERIFY(rowID->ReadOnly());
    QCOMPARE(table.FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("x"));
    table.SetShowRowID(!showRowID);
    QCOMPARE(table.FieldByName(QStringLiteral("rowid"))->Visible(), !showRowID);
}

void TDLTableTest::EmptiesAnOpenTableAndOpensItAgain()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    table.Open();
    table.EmptyTable();
    QVERIFY(table.Active());
    QVERIFY(table.IsEmpty());
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
}

void TDLTableTest::DropsAClosedTable()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("main.t"));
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
    QVERIFY(!FailureMessage([&] { table.SetTableName(QStringLiteral("u")); }).isEmpty());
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
    QCOMPARE(FailureMessage([&] { table.IndexFields(1); }), QStringLiteral("Index field missing"));
}

void TDLTableTest::CreatesTheTableWithItsIndexes()
{
    auto db = OpenMemoryDatabase();
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("people"));
    table.FieldDefs().Add(QStringLiteral("id"), TFieldType::ftInteger);
    table.FieldDefs().Add(QStringLiteral("name"), TFieldType::ftWideString, 20, true);
    table.FieldDefs().Add(QStringLiteral("rowid"), TFieldType::ftLargeint);
    table.IndexDefs().push_back({QStringLiteral("pk"), QStringLiteral("id"), TIndexOption::ixPrimary});
    table.IndexDefs().push_back(
        {QStringLiteral("ix_name"), QStringLiteral("name"), TIndexOption::ixUnique | TIndexOption::ixCaseInsensitive});
    table.CreateTable();
    const QString tableSQL = db->GetStringValue(QStringLiteral("select sql from sqlite_master where name = 'people'"));
    QVERIFY2(tableSQL.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive), qPrintable(tableSQL));
    QVERIFY2(tableSQL.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive), qPrintable(tableSQL));
    QVERIFY2(!tableSQL.contains(QLatin1String("rowid"), Qt::CaseInsensitive), qPrintable(tableSQL));
    const QString indexSQL = db->GetStringValue(QStringLiteral("select sql from sqlite_master where name = 'ix_name'"));
    QVERIFY2(indexSQL.startsWith(QLatin1String("CREATE UNIQUE INDEX"), Qt::CaseInsensitive), qPrintable(indexSQL));
    QVERIFY2(indexSQL.contains(QLatin1String("NOCASE"), Qt::CaseInsensitive), qPrintable(indexSQL));
    table.Open();
    QVERIFY(table.IsEmpty());
    QVERIFY(table.FindField(QStringLiteral("name")) != nullptr);
}

QTEST_GUILESS_MAIN(TDLTableTest)
#include "TDLTableTest.moc"
