// The grid's sort order: the header gestures, and the ORDER BY clause that the engine parses
// for any column name and that orders a query's rows.
#include "ui/TGridSortOrder.h"

#include "datasets/TDLQuery.h"
#include "platform/dataaccess/TField.h"
#include "support/TTestDatabase.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

using TColumns = std::vector<TGridSortOrder::TSortColumn>;
// The alias lets the data table name the column type; the declaration has to stand at global
// scope.
Q_DECLARE_METATYPE(TColumns)

class TGridSortOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void WritesTheOrderClause_data()
    {
        QTest::addColumn<TColumns>("columns");
        QTest::addColumn<QString>("clause");
        QTest::newRow("none") << TColumns{} << QString();
        // The flag of a column means descending. An ascending column gets no keyword, and the
        // order of the list is the order of the clause.
        QTest::newRow("Name descending, then Id")
            << TColumns{{"Name", true}, {"Id", false}} << "order by \"Name\" DESC, \"Id\"";
        // Inside a quoted SQL name a double quote is written twice, so a"b becomes "a""b".
        QTest::newRow("a double quote is doubled") << TColumns{{"a\"b", false}} << "order by \"a\"\"b\"";
        // Names are quoted with double quotes and not with brackets, so a closing bracket needs no
        // escape.
        QTest::newRow("a closing bracket stays") << TColumns{{"x]", true}} << "order by \"x]\" DESC";
        QTest::newRow("keyword") << TColumns{{"order", false}} << "order by \"order\"";
    }

    void WritesTheOrderClause()
    {
        QFETCH(TColumns, columns);
        QFETCH(QString, clause);
        TGridSortOrder order;
        order.SetColumns(columns);
        QCOMPARE(order.OrderClause(), clause);
    }

    // One sort order goes through all gestures in turn, so each expectation builds on the state
    // the steps before it left behind.
    void FollowsTheHeaderGestures()
    {
        TGridSortOrder order;
        using G = TGridSortOrder::TGesture;
        QVERIFY(order.Apply(QStringLiteral("a"), G::Click));
        QCOMPARE(order.OrderClause(), QStringLiteral("order by \"a\""));
        // A second plain click on the only sort column turns its direction instead of adding it
        // again.
        order.Apply(QStringLiteral("a"), G::Click);
        QCOMPARE(order.OrderClause(), QStringLiteral("order by \"a\" DESC"));
        // With shift a new column joins at the end, ascending; repeated, the gesture turns that
        // column's direction and leaves the others alone.
        order.Apply(QStringLiteral("b"), G::ShiftClick);
        QCOMPARE(order.OrderClause(), QStringLiteral("order by \"a\" DESC, \"b\""));
        order.Apply(QStringLiteral("b"), G::ShiftClick);
        QCOMPARE(order.OrderClause(), QStringLiteral("order by \"a\" DESC, \"b\" DESC"));
        QVERIFY(order.Apply(QStringLiteral("a"), G::CtrlClick));
        QCOMPARE(order.OrderClause(), QStringLiteral("order by \"b\" DESC"));
        // Taking away a column that is not in the order changes nothing, and Apply says so by
        // returning false.
        QVERIFY(!order.Apply(QStringLiteral("zz"), G::CtrlClick));
        order.Apply(QStringLiteral("a"), G::ShiftClick);
        // A plain click drops the two columns collected so far and starts anew, ascending.
        order.Apply(QStringLiteral("c"), G::Click);
        QCOMPARE(order.OrderClause(), QStringLiteral("order by \"c\""));
        order.Apply(QStringLiteral("d"), G::ShiftClick);
        // Retain keeps just the listed columns: c goes, d stays, and the result is true because
        // something was dropped.
        QVERIFY(order.Retain({QStringLiteral("d")}));
        QCOMPARE(order.OrderClause(), QStringLiteral("order by \"d\""));
    }

    void TheEngineOrdersByAnyColumnName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("double quote") << "a\"b";
        QTest::newRow("closing bracket") << "x]";
        QTest::newRow("keyword") << "order";
    }

    void TheEngineOrdersByAnyColumnName()
    {
        QFETCH(QString, name);
        QString quoted = name;
        // The test quotes the name by itself for the table definition, so the clause from
        // OrderClause is checked against a column made without its help.
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        // The values are picked so that one ordering alone gives 3, 1, 2: the named column holds
        // 20, 10, 30, which descending is 30, 20, 10. Ordering by id or by the other column,
        // either way round, gives 1, 2, 3 or 3, 2, 1.
        auto db = OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, \"%1\" int, other int);"
                                                    "insert into t values (1, 20, 3), (2, 10, 2), (3, 30, 1);")
                                         .arg(quoted));
        // The database is declared before the query, so it is destroyed after it.
        TGridSortOrder order;
        order.SetColumns({{name, true}});
        TDLQuery query;
        query.SetDatabase(db.get());
        query.SetSQL(QStringList{QStringLiteral("select * from t")});
        query.Open();
        // The clause is set on a query that is already open, and the rows read from First() on
        // must follow it.
        query.SetOrderClause(order.OrderClause());
        QStringList ids;
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("id"))->AsString();
        QCOMPARE(ids, (QStringList{"3", "1", "2"}));
    }
};

QTEST_GUILESS_MAIN(TGridSortOrderTest)
#include "TGridSortOrderTest.moc"
