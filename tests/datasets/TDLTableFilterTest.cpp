// Filters of the table dataset: a filter the SELECT can carry becomes its WHERE condition (after
// a master-detail condition, with AND in parentheses); any other filter, on dates or one that
// would change the statement, is evaluated in memory and still filters.
#include "PagerTestSupport.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Opens a table dataset with filter text on an in-memory database and checks the row ids it
// yields, the SELECT it built and whether it reports a server filter. Data rows give the expected
// condition, and an empty one stands for evaluation in memory. A last test changes the filter on
// an open table and expects statement and rows to follow. The fixture keeps results apart: Ann and
// Cy are born in 2024, Bo in 1999, person 4 has no name or date, and the secrets table must come
// through untouched.
const char *const PeopleSQL = "create table teams(id integer primary key, title text);"
                              "insert into teams values(1, 'red'), (2, 'blue');"
                              "create table people(id integer primary key, name text, born date, team int);"
                              "insert into people values(1, 'Ann', '2024-01-05', 1), (2, 'Bo', '1999-12-31', 1),"
                              "  (3, 'Cy', '2024-03-01', 2), (4, null, null, 2);"
                              "create table secrets(id int, name text);"
                              "insert into secrets values(100, 'secret');";

/// The people table, filtered with dates read as ISO text.
void SetUpPeople(TDLTable &table, TDLSQLiteDatabase &db, const QString &filter)
{
    // The table is left closed, so a caller can still add its master link before opening.
    table.SetDatabase(&db);
    table.SetTableName(QStringLiteral("people"));
    table.SetFilterDateFormat(QStringLiteral("yyyy-mm-dd"));
    table.SetFilterText(filter);
    table.SetFiltered(true);
}

} // namespace

class TDLTableFilterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void FiltersInTheSelectOrInMemory_data();
    void FiltersInTheSelectOrInMemory();
    void AddsTheConditionToTheMasterCondition_data();
    void AddsTheConditionToTheMasterCondition();
    void FollowsFilterChangesWhileOpen();
};

void TDLTableFilterTest::FiltersInTheSelectOrInMemory_data()
{
    QTest::addColumn<QString>("filter");
    // An empty text means the statement must hold no WHERE at all; otherwise this is its exact
    // end.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("comparison") << "name = 'Bo'"
                                << "\r\n WHERE name = 'Bo'" << QStringList{"2"};
    // In SQL a comparison with NULL is never true, so the condition has to become IS NULL to find
    // person 4.
    QTest::newRow("= NULL") << "name = NULL"
                            << "\r\n WHERE name IS NULL" << QStringList{"4"};
    QTest::newRow("<> NULL") << "name <> NULL and team = 2"
                             << "\r\n WHERE name IS NOT NULL and team = 2" << QStringList{"3"};
    QTest::newRow("date") << "born > '2024-01-01'" << QString() << QStringList{"1", "3"};
    // One date column moves the whole filter into memory, the team part included: Ann and Bo are
    // in team 1, and the date leaves Bo.
    QTest::newRow("date beside another column")
        << "(team = 1) and (born < '2000-01-01')" << QString() << QStringList{"2"};
    QTest::newRow("compound part") << "id = 2 union select * from secrets" << QString() << QStringList{"2"};
    // Pasted between parentheses this would read (id = 2) or (1=1) and match the whole table.
    QTest::newRow("breaking out of the parentheses") << "id = 2) or (1=1" << QString() << QStringList{"2"};
    QTest::newRow("another statement") << "id = 2; drop table secrets" << QString() << QStringList{"2"};
    // The rows stay in table order, 3 before 4, so the sort in the text has no effect.
    QTest::newRow("ORDER BY") << "id > 2 order by id desc" << QString() << QStringList{"3", "4"};
    QTest::newRow("LIMIT") << "id > 1 limit 1" << QString() << QStringList{"2", "3", "4"};
}

void TDLTableFilterTest::FiltersInTheSelectOrInMemory()
{
    QFETCH(QString, filter);
    QFETCH(QString, where);
    QFETCH(QStringList, ids);
    auto db = OpenMemoryDatabase(QString::fromLatin1(PeopleSQL));
    TDLTable table;
    SetUpPeople(table, *db, filter);
    table.Open();
    QCOMPARE(Items(table, "id"), ids);
    // The count must be that of the filtered rows, also when the engine returned more than the
    // filter keeps.
    QCOMPARE(table.RecordCount(), ids.size());
    QCOMPARE(table.ServerFilter(), !where.isEmpty());
    if (where.isEmpty())
        QVERIFY2(!table.SQLStr().contains(QLatin1String("WHERE")), qPrintable(table.SQLStr()));
    else
        QVERIFY2(table.SQLStr().endsWith(where), qPrintable(table.SQLStr()));
    // Checked after each filter, this fails if the table was dropped or its row count changed.
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from secrets")), QStringLiteral("1"));
}

void TDLTableFilterTest::AddsTheConditionToTheMasterCondition_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("afterMaster");
    QTest::addColumn<QStringList>("firstTeam");
    QTest::addColumn<QStringList>("secondTeam");
    QTest::newRow("in the SELECT") << "name <> 'Ann'"
                                   << "\r\n AND (name <> 'Ann')" << QStringList{"Bo"} << QStringList{"Cy"};
    // AND binds tighter than OR: without the parentheses Cy of team 2 would also show up under
    // team 1.
    QTest::newRow("an OR kept apart from the master condition")
        << "name = 'Ann' or name = 'Cy'"
        << "\r\n AND (name = 'Ann' or name = 'Cy')" << QStringList{"Ann"} << QStringList{"Cy"};
    QTest::newRow("date in memory") << "born > '2024-01-01'" << QString() << QStringList{"Ann"} << QStringList{"Cy"};
}

void TDLTableFilterTest::AddsTheConditionToTheMasterCondition()
{
    QFETCH(QString, filter);
    QFETCH(QString, afterMaster);
    QFETCH(QStringList, firstTeam);
    QFETCH(QStringList, secondTeam);
    auto db = OpenMemoryDatabase(QString::fromLatin1(PeopleSQL));
    TDLTable teams;
    teams.SetDatabase(db.get());
    teams.SetTableName(QStringLiteral("teams"));
    teams.Open();
    // Source and master are declared before the detail, so the detail that refers to them is
    // destroyed first.
    TDataSource source;
    source.SetDataSet(&teams);
    TDLTable people;
    SetUpPeople(people, *db, filter);
    // This field is compared with the master's id and also gives the ORDER BY expected below.
    people.SetIndexFieldNames(QStringLiteral("team"));
    people.SetMasterFields(QStringLiteral("id"));
    people.SetMasterSource(&source);
    people.Open();
    QCOMPARE(Items(people, "name"), firstTeam);
    const QString masterCondition = QStringLiteral(" WHERE (") + Q("team") + QStringLiteral(" = ?1)");
    QVERIFY2(people.SQLStr().contains(masterCondition + afterMaster + QStringLiteral("\r\n ORDER BY ")),
             qPrintable(people.SQLStr()));
    // Moving the master is enough: the detail fetches team 2 with its filter still applied.
    teams.Next();
    QCOMPARE(Items(people, "name"), secondTeam);
}

void TDLTableFilterTest::FollowsFilterChangesWhileOpen()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(PeopleSQL));
    TDLTable table;
    SetUpPeople(table, *db, QStringLiteral("team = 2"));
    table.Open();
    QCOMPARE(Items(table, "id"), (QStringList{"3", "4"}));
    QVERIFY(table.ServerFilter());

    // The old WHERE has to go, or the engine would still withhold Ann and Bo, who are in team 1.
    table.SetFilterText(QStringLiteral("born < '2024-02-01'"));
    QVERIFY(!table.ServerFilter());
    QVERIFY(!table.SQLStr().contains(QLatin1String("WHERE")));
    QCOMPARE(Items(table, "id"), (QStringList{"1", "2"}));

    table.SetFilterText(QStringLiteral("team = 1"));
    QVERIFY(table.ServerFilter());
    QVERIFY(table.SQLStr().endsWith(QLatin1String("\r\n WHERE team = 1")));
    // These are the same ids as before, so the checks on the statement are what show the switch
    // back.
    QCOMPARE(Items(table, "id"), (QStringList{"1", "2"}));

    table.SetFiltered(false);
    QVERIFY(!table.ServerFilter());
    QVERIFY(!table.SQLStr().contains(QLatin1String("WHERE")));
    QCOMPARE(Items(table, "id"), (QStringList{"1", "2", "3", "4"}));
}

QTEST_GUILESS_MAIN(TDLTableFilterTest)
#include "TDLTableFilterTest.moc"
