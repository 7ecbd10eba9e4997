// The query dataset: parameters bound before opening, the check before ExecSQL runs a statement,
// values taken from a master row, and a detail query that follows its master.
#include "datasets/TDLQuery.h"

#include "PagerTestSupport.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"

#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const char *const CustomersAndOrders = "create table customers(id integer primary key, customer_id int, name text);"
                                       "insert into customers values(1, 1, 'Ann'), (2, 2, 'Bo'), (3, 3, 'Cy');"
                                       "create table orders(id integer primary key, customer_id int, item text);"
                                       "insert into orders values(10, 1, 'a1'), (11, 1, 'a2'), (12, 2, 'b1');";

QStringList Items(TDLQuery &query, const char *field)
{
    QStringList items;
    for (query.First(); !query.Eof(); query.Next())
        items.append(query.FieldByName(QString::fromLatin1(field))->AsString());
    return items;
}

/// A master table over customers with its data source.
struct TMaster
{
    explicit TMaster(TDLSQLiteDatabase &db)
    {
        Table.SetDatabase(&db);
        Table.SetTableName(QStringLiteral("customers"));
        Table.Open();
        Source.SetDataSet(&Table);
    }

    TDLTable Table;
    TDataSource Source;
};

} // namespace

class TDLQueryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void BindsAParameterSetBeforeOpening();
    void RefusesToRunAStatementWithAnUnsetParameter_data();
    void RefusesToRunAStatementWithAnUnsetParameter();
    void RunsAnExplainWithoutTheCheck();
    void TakesExecSQLParametersFromTheMasterRow();
    void FollowsTheMasterRowFromTheFirstOpen();
    void OpensWithoutValuesAndWithoutMaster();
    void ClosesWhenTheSQLChanges();
    void RefusesACircularDataSource();
};

void TDLQueryTest::BindsAParameterSetBeforeOpening()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetSQL({QStringLiteral("select item from orders"), QStringLiteral("where customer_id = :id")});
    QCOMPARE(query.ParamCount(), 1);
    query.ParamByName(query.Params()[0].Name()).SetValue(1);
    query.Open();
    QCOMPARE(Items(query, "item"), (QStringList{"a1", "a2"}));
}

void TDLQueryTest::RefusesToRunAStatementWithAnUnsetParameter_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("update") << "update orders set item = :item where id = 10";
    QTest::newRow("second statement of a script")
        << "update orders set item = 'x' where id = 11; delete from orders where id = :gone";
}

void TDLQueryTest::RefusesToRunAStatementWithAnUnsetParameter()
{
    QFETCH(QString, sql);
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetSQL({sql});
    const QString message = FailureMessage([&] { query.ExecSQL(); });
    QVERIFY2(message.startsWith(QLatin1String("Required param not set: ")), qPrintable(message));
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from orders")), QStringLiteral("3"));
    QCOMPARE(db->GetStringValue(QStringLiteral("select item from orders where id = 10")), QStringLiteral("a1"));
}

void TDLQueryTest::RunsAnExplainWithoutTheCheck()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetSQL({QStringLiteral("explain select * from orders where id = :id")});
    QCOMPARE(FailureMessage([&] { query.ExecSQL(); }), QString());
}

void TDLQueryTest::TakesExecSQLParametersFromTheMasterRow()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TMaster master(*db);
    master.Table.Next();
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetDataSource(&master.Source);
    query.SetSQL({QStringLiteral("delete from orders where customer_id = :customer_id")});
    query.ExecSQL();
    QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(id) from orders")), QStringLiteral("10,11"));
    QVERIFY(!query.Params()[0].Bound());
    master.Table.First();
    query.ExecSQL();
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from orders")), QStringLiteral("0"));
}

void TDLQueryTest::FollowsTheMasterRowFromTheFirstOpen()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TMaster master(*db);
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetDataSource(&master.Source);
    query.SetSQL({QStringLiteral("select item from orders where customer_id = :customer_id")});
    query.Open();
    QCOMPARE(Items(query, "item"), (QStringList{"a1", "a2"}));
    master.Table.Next();
    QVERIFY(query.Active());
    QCOMPARE(Items(query, "item"), QStringList{"b1"});
    master.Table.Next();
    QCOMPARE(Items(query, "item"), QStringList());
}

void TDLQueryTest::OpensWithoutValuesAndWithoutMaster()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetSQL({QStringLiteral("select item from orders where customer_id = :customer_id")});
    QCOMPARE(FailureMessage([&] { query.Open(); }), QString());
    QVERIFY(query.IsEmpty());
}

void TDLQueryTest::ClosesWhenTheSQLChanges()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetSQL({QStringLiteral("select * from orders")});
    query.Open();
    QCOMPARE(query.RecordCount(), 3);
    query.SetSQL({QStringLiteral("select * from customers where id < 3")});
    QVERIFY(!query.Active());
    query.Open();
    QCOMPARE(query.RecordCount(), 2);
}

void TDLQueryTest::RefusesACircularDataSource()
{
    TDLQuery query;
    TDataSource own;
    own.SetDataSet(&query);
    QCOMPARE(FailureMessage([&] { query.SetDataSource(&own); }), QStringLiteral("Circular reference"));
}

QTEST_GUILESS_MAIN(TDLQueryTest)
#include "TDLQueryTest.moc"
