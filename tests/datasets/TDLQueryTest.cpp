// The query dataset: parameters bound before opening, the check before ExecSQL runs a statement,
// values taken from a master row, and a detail query that follows its master.
#include "datasets/TDLQuery.h"

#include "PagerTestSupport.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Ann has two orders, Bo has one and Cy has none, so each master row gives a different detail
// result. The customers table repeats its id as customer_id so that the parameter :customer_id
// finds a master field of the same name.
const char *const CustomersAndOrders = "create table customers(id integer primary key, customer_id int, name text);"
                                       "insert into customers values(1, 1, 'Ann'), (2, 2, 'Bo'), (3, 3, 'Cy');"
                                       "create table orders(id integer primary key, customer_id int, item text);"
                                       "insert into orders values(10, 1, 'a1'), (11, 1, 'a2'), (12, 2, 'b1');";

// The row without a name serves the NULL filter, and the dates lie on both sides of the limits
// used in the filters. The single row in secrets must neither appear in a result nor be deleted,
// whatever the filter says.
const char *const Visits = "create table visits(id integer primary key, who text, day date);"
                           "insert into visits values(1, 'Ann', '2024-01-05'), (2, 'Bo', '1999-12-31'),"
                           "  (3, null, '2024-03-01');"
                           "create table secrets(id int, who text);"
                           "insert into secrets values(100, 'secret');";

/// A query over visits filtered with dates read as ISO text.
void SetUpVisits(TDLQuery &query, TDLSQLiteDatabase &db, const QStringList &sql, const QString &filter)
{
    query.SetDatabase(&db);
    query.SetSQL(sql);
    query.SetFilterDateFormat(QStringLiteral("yyyy-mm-dd"));
    query.SetFilterText(filter);
    // The query is left closed, so a caller can still add fields before opening it.
    query.SetFiltered(true);
}

/// A master table over customers with its data source.
struct TMaster
{
    explicit TMaster(TDLSQLiteDatabase &db)
    {
        Table.SetDatabase(&db);
        Table.SetTableName(QStringLiteral("customers"));
        // The table is open and on its first row, Ann, before the source is connected, so a detail
        // query finds a current row from the start.
        Table.Open();
        Source.SetDataSet(&Table);
    }

    // Members are destroyed in reverse order, so the source goes first, while the table it refers
    // to still exists.
    TDLTable Table;
    TDataSource Source;
};

} // namespace

// Each test opens its own in-memory database and checks the result through the rows of the query
// or by asking the database directly. RaisedMessage gives the text of the error, or an empty
// string when nothing was raised. In the filter tests SQLText is the statement as written, SQLStr
// the one really opened, and ServerFilter tells whether the filter became part of it.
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
    void PutsTheFilterIntoTheStatementWhenItTakesAWhere_data();
    void PutsTheFilterIntoTheStatementWhenItTakesAWhere();
    void KeepsAFilterOnAnAliasedFieldInMemory();
    void AsksAgainWhetherAWhereFitsWhenTheSQLChanges();
    void FollowsFilterChangesWhileOpen();
};

void TDLQueryTest::BindsAParameterSetBeforeOpening()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetSQL({QStringLiteral("select item from orders"), QStringLiteral("where customer_id = :id")});
    QCOMPARE(query.ParamCount(), 1);
    // The parameter exists as soon as the SQL is set, though it stands on the second line. Its
    // name is read back from the list, so the lookup uses the form in which it was stored.
    query.ParamByName(query.Params()[0].Name()).SetValue(1);
    query.Open();
    QCOMPARE(Items(query, "item"), (QStringList{"a1", "a2"}));
}

void TDLQueryTest::RefusesToRunAStatementWithAnUnsetParameter_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("update") << "update orders set item = :item where id = 10";
    // Here the first statement is complete and only the second lacks a value, so the check has to
    // cover the whole script.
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
    const QString message = RaisedMessage([&] { query.ExecSQL(); });
    QVERIFY2(message.startsWith(QLatin1String("Required param not set: ")), qPrintable(message));
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from orders")), QStringLiteral("3"));
    // SQLite treats an unbound parameter as null, so the update would have cleared this item.
    // Finding a1 shows that it did not run.
    QCOMPARE(db->GetStringValue(QStringLiteral("select item from orders where id = 10")), QStringLiteral("a1"));
}

// An explain only describes how the statement would run and touches no rows, so the unset :id is
// let through. The empty message means that nothing was raised.
void TDLQueryTest::RunsAnExplainWithoutTheCheck()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetSQL({QStringLiteral("explain select * from orders where id = :id")});
    QCOMPARE(RaisedMessage([&] { query.ExecSQL(); }), QString());
}

void TDLQueryTest::TakesExecSQLParametersFromTheMasterRow()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TMaster master(*db);
    // The master now stands on Bo, customer 2, so the delete removes order 12 and leaves 10 and
    // 11.
    master.Table.Next();
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetDataSource(&master.Source);
    query.SetSQL({QStringLiteral("delete from orders where customer_id = :customer_id")});
    query.ExecSQL();
    QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(id) from orders")), QStringLiteral("10,11"));
    // The value taken from the master is used for the run but not kept as bound. It is therefore
    // read afresh: with the master back on Ann, the second run deletes orders 10 and 11 and none
    // are left.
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
    // Only the master is moved. The detail query fetches its rows again by itself and is still
    // active afterwards.
    master.Table.Next();
    QVERIFY(query.Active());
    QCOMPARE(Items(query, "item"), QStringList{"b1"});
    // Cy has no orders, which gives an empty result and not an error.
    master.Table.Next();
    QCOMPARE(Items(query, "item"), QStringList());
}

// Unlike ExecSQL, Open accepts a parameter without a value. It counts as null, and a comparison
// with null is not true for any row, so the result is empty.
void TDLQueryTest::OpensWithoutValuesAndWithoutMaster()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(CustomersAndOrders));
    TDLQuery query;
    query.SetDatabase(db.get());
    query.SetSQL({QStringLiteral("select item from orders where customer_id = :customer_id")});
    QCOMPARE(RaisedMessage([&] { query.Open(); }), QString());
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
    // Assigning new SQL closes the query, since the rows it holds belong to the old statement. The
    // caller has to open it again.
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
    // The source already shows this query, so taking it as master would make the query wait on its
    // own row. The assignment itself is refused, before anything is opened.
    QCOMPARE(RaisedMessage([&] { query.SetDataSource(&own); }), QStringLiteral("Circular reference"));
}

// The rows with an opened text are those where a WHERE can simply be added at the end. The others
// must give the filtered rows as well, but by testing each fetched row.
void TDLQueryTest::PutsTheFilterIntoTheStatementWhenItTakesAWhere_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("opened"); // empty: the SQL as written, filtered in memory
    QTest::addColumn<QStringList>("ids");
    const QStringList visits{QStringLiteral("select * from visits")};
    QTest::newRow("single SELECT") << visits << "who = 'Bo'"
                                   << "select * from visits\r\n WHERE who = 'Bo'" << QStringList{"2"};
    QTest::newRow("on two lines") << QStringList{"select *", "from visits"} << "id > 1"
                                  << "select *\r\nfrom visits\r\n WHERE id > 1" << QStringList{"2", "3"};
    // The semicolon and the blanks around it are dropped first, because a WHERE after the
    // semicolon would no longer belong to the statement.
    QTest::newRow("semicolon at the end") << QStringList{"select * from visits ; "} << "id = 1"
                                          << "select * from visits\r\n WHERE id = 1" << QStringList{"1"};
    // In SQL a comparison with = NULL is not true for any row, so the condition is rewritten to IS
    // NULL and finds row 3.
    QTest::newRow("= NULL") << visits << "who = NULL"
                            << "select * from visits\r\n WHERE who IS NULL" << QStringList{"3"};
    // A second WHERE would not be valid SQL. The statement gives rows 1 and 2, and the filter in
    // memory keeps Ann.
    QTest::newRow("a WHERE of its own") << QStringList{"select * from visits where id < 3"} << "who = 'Ann'"
                                        << QString() << QStringList{"1"};
    QTest::newRow("a WHERE of its own before a semicolon")
        << QStringList{"select * from visits where id < 3;"} << "who = 'Ann'" << QString() << QStringList{"1"};
    // A WHERE may not follow an ORDER BY. Filtering in memory also keeps the descending order, so
    // 3 comes before 2.
    QTest::newRow("an ORDER BY of its own")
        << QStringList{"select * from visits order by id desc"} << "id > 1" << QString() << QStringList{"3", "2"};
    // Appended, the WHERE would filter only the last part and let row 1 through.
    QTest::newRow("compound SELECT") << QStringList{"select * from visits where id = 1 union all select * from visits"}
                                     << "id > 1" << QString() << QStringList{"2", "3"};
    // The comment would swallow an appended WHERE.
    QTest::newRow("an open comment at the end")
        << QStringList{"select * from visits /* all of them"} << "id = 2" << QString() << QStringList{"2"};
    QTest::newRow("two statements") << QStringList{"select 1;", "select * from visits"} << "id = 2" << QString()
                                    << QStringList{"2"};
    // The condition compares dates, so it is tested in memory, where the filter's date format
    // applies. Rows 1 and 3 lie after the first of January 2024.
    QTest::newRow("date") << visits << "day > '2024-01-01'" << QString() << QStringList{"1", "3"};
    // Added to the statement, this text would bring in row 100 from the other table. Only the
    // leading condition takes effect, so row 2 is all that comes back.
    QTest::newRow("compound part in the filter")
        << visits << "id = 2 union select * from secrets" << QString() << QStringList{"2"};
    QTest::newRow("breaking out in the filter") << visits << "id = 2) or (1=1" << QString() << QStringList{"2"};
    QTest::newRow("another statement in the filter")
        << visits << "id = 2; delete from secrets" << QString() << QStringList{"2"};
    // As part of the statement the LIMIT would cut the result to one row. Getting both 2 and 3
    // shows that it has no effect.
    QTest::newRow("LIMIT in the filter") << visits << "id > 1 limit 1" << QString() << QStringList{"2", "3"};
}

void TDLQueryTest::PutsTheFilterIntoTheStatementWhenItTakesAWhere()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, filter);
    QFETCH(QString, opened);
    QFETCH(QStringList, ids);
    auto db = OpenMemoryDatabase(QString::fromLatin1(Visits));
    TDLQuery query;
    SetUpVisits(query, *db, sql, filter);
    query.Open();
    // The added text is compared exactly, with its line break and leading blank. Without it the
    // opened statement must equal the written one.
    QCOMPARE(query.SQLStr(), opened.isEmpty() ? query.SQLText() : opened);
    QCOMPARE(query.ServerFilter(), !opened.isEmpty());
    QCOMPARE(Items(query, "id"), ids);
    // The lines set by the caller stay as they were; the added WHERE shows only in SQLStr.
    QCOMPARE(query.SQL(), sql);
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from secrets")), QStringLiteral("1"));
}

void TDLQueryTest::KeepsAFilterOnAnAliasedFieldInMemory()
{
    // Each alias is the name of the other column, so in SQL the filter would read the wrong one.
    auto db = OpenMemoryDatabase(QString::fromLatin1(Visits));
    TDLQuery query;
    SetUpVisits(query, *db, {QStringLiteral("select who as day, id from visits")}, QStringLiteral("day = 'Bo'"));
    // The origin names the real column behind the alias, so the difference between the two can be
    // seen before opening. The field is text, so 'Bo' is compared as text and matches row 2,
    // whereas the column named day holds dates.
    query.AddField(QStringLiteral("day"), TFieldType::ftWideString, 20)->SetOrigin(QStringLiteral("who"));
    query.AddField(QStringLiteral("id"), TFieldType::ftLargeint);
    query.Open();
    QVERIFY(!query.ServerFilter());
    QCOMPARE(query.SQLStr(), query.SQLText());
    QCOMPARE(Items(query, "id"), QStringList{"2"});
}

// The SQL goes from one that has a WHERE to one without and back again, so an answer kept from an
// earlier statement would show up as a wrong ServerFilter value.
void TDLQueryTest::AsksAgainWhetherAWhereFitsWhenTheSQLChanges()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(Visits));
    TDLQuery query;
    SetUpVisits(query, *db, {QStringLiteral("select * from visits where id < 3")}, QStringLiteral("id > 1"));
    query.Open();
    QVERIFY(!query.ServerFilter());
    QCOMPARE(Items(query, "id"), QStringList{"2"});

    // Only the SQL is replaced. The filter id > 1 stays set and applies to the next statement as
    // well.
    query.SetSQL({QStringLiteral("select * from visits")});
    query.Open();
    QVERIFY(query.ServerFilter());
    QCOMPARE(query.SQLStr(), QStringLiteral("select * from visits\r\n WHERE id > 1"));
    QCOMPARE(Items(query, "id"), (QStringList{"2", "3"}));

    query.SetSQL({QStringLiteral("select * from visits where id <> 2")});
    query.Open();
    QVERIFY(!query.ServerFilter());
    QCOMPARE(query.SQLStr(), query.SQLText());
    // The statement leaves rows 1 and 3, and the filter in memory then removes row 1.
    QCOMPARE(Items(query, "id"), QStringList{"3"});
}

void TDLQueryTest::FollowsFilterChangesWhileOpen()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(Visits));
    TDLQuery query;
    SetUpVisits(query, *db, {QStringLiteral("select * from visits")}, QStringLiteral("id = 1"));
    query.Open();
    QCOMPARE(Items(query, "id"), QStringList{"1"});

    // The query stays open, and the new text takes effect without a call to Open. A date
    // comparison cannot stay in the statement, so the SQL returns to its written form and rows 1
    // and 2 pass in memory.
    query.SetFilterText(QStringLiteral("day < '2024-02-01'"));
    QVERIFY(!query.ServerFilter());
    QCOMPARE(query.SQLStr(), query.SQLText());
    QCOMPARE(Items(query, "id"), (QStringList{"1", "2"}));

    // A plain number comparison fits again, so the filter moves back into the statement.
    query.SetFilterText(QStringLiteral("id >= 2"));
    QCOMPARE(query.SQLStr(), QStringLiteral("select * from visits\r\n WHERE id >= 2"));
    QCOMPARE(Items(query, "id"), (QStringList{"2", "3"}));

    // Switching the filter off removes the WHERE from the opened statement and brings back all
    // three rows.
    query.SetFiltered(false);
    QCOMPARE(query.SQLStr(), query.SQLText());
    QCOMPARE(Items(query, "id"), (QStringList{"1", "2", "3"}));
}

QTEST_GUILESS_MAIN(TDLQueryTest)
#include "TDLQueryTest.moc"
