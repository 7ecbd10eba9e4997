// Dataset filters as SQL conditions: which filters an SQL dataset turns into a condition, the
// fields that keep a filter in memory, and filters that would change the statement they join.
#include "datasets/ServerFilters.h"

#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLSQLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteDatabaseFixture.h"

#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Table people has the same column names as the fields of PeopleFields, so a filter accepted for
// the fields can also be compiled. Table secrets is the second table that the sub-query and union
// filters refer to.
const char *const PeopleSQL = "create table people(id integer primary key, name text, born date, at time, "
                              "stamp datetime, uid guid, team int);"
                              "create table secrets(id int, name text);";

/// A dataset with one field of each kind a filter may name.
std::unique_ptr<TDLMemDataSet> PeopleFields()
{
    // The field types matter as much as the names: born, at, stamp and uid have the date, time and
    // GUID types that keep a filter in memory, while id, name and team may go into the statement.
    auto dataSet = std::make_unique<TDLMemDataSet>();
    dataSet->AddField(QStringLiteral("id"), TFieldType::ftLargeint);
    dataSet->AddField(QStringLiteral("name"), TFieldType::ftWideString, 20);
    dataSet->AddField(QStringLiteral("born"), TFieldType::ftDate);
    dataSet->AddField(QStringLiteral("at"), TFieldType::ftTime);
    dataSet->AddField(QStringLiteral("stamp"), TFieldType::ftDateTime);
    dataSet->AddField(QStringLiteral("uid"), TFieldType::ftGuid, 38);
    dataSet->AddField(QStringLiteral("team"), TFieldType::ftInteger);
    return dataSet;
}

} // namespace

// The tests turn on one convention of FixFilterExpression: a non-empty result is the SQL condition
// to append, and an empty one means that the filter stays in memory. Accepted conditions are also
// compiled on a real database; refused ones are just compared with the empty string. The last test
// covers IsAliasedField directly, the question behind one of the refusals.
class ServerFiltersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void TurnsAPlainFilterIntoACondition_data();
    void TurnsAPlainFilterIntoACondition();
    void KeepsAFilterOnAStoredFormFieldInMemory_data();
    void KeepsAFilterOnAStoredFormFieldInMemory();
    void KeepsAFilterThatWouldChangeTheStatementInMemory_data();
    void KeepsAFilterThatWouldChangeTheStatementInMemory();
    void KeepsAFilterOnAFieldDefinitionInMemory();
    void KeepsAFilterOnAnAliasedOrCalculatedFieldInMemory();
    void TellsAliasedFieldsOfSQLDataSets_data();
    void TellsAliasedFieldsOfSQLDataSets();
};

void ServerFiltersTest::TurnsAPlainFilterIntoACondition_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("condition");
    QTest::newRow("comparison") << "id = 1"
                                << "id = 1";
    // In SQL a comparison with NULL yields NULL and so selects no record. The rewrite to IS NULL
    // gives the filter the meaning that its writer sees in it.
    QTest::newRow("= NULL becomes IS NULL") << "name = NULL"
                                            << "name IS NULL";
    // The operator and NULL are replaced, and the rest of the text, including its case and
    // spacing, has to come through unchanged.
    QTest::newRow("<> NULL becomes IS NOT NULL") << "team <> NULL and id > 2"
                                                 << "team IS NOT NULL and id > 2";
    // This spelling is passed on as it is, unlike the <> above.
    QTest::newRow("!= NULL stays") << "name != NULL"
                                   << "name != NULL";
    QTest::newRow("parentheses, OR and LIKE") << "(id = 1 or id = 2) and name like 'A%'"
                                              << "(id = 1 or id = 2) and name like 'A%'";
    // The word born occurs only inside a text literal, so it is no reference to the date field and
    // must not keep the filter in memory.
    QTest::newRow("a stored-form field's name inside a text") << "name = 'born'"
                                                              << "name = 'born'";
    QTest::newRow("a sub-query is still a condition") << "id in (select id from secrets)"
                                                      << "id in (select id from secrets)";
    // A block comment that is closed inside the filter cannot reach the text appended after it, so
    // it is allowed. The open ones are among the refused filters.
    QTest::newRow("a comment inside") << "id = 1 /* first */ or id = 2"
                                      << "id = 1 /* first */ or id = 2";
}

void ServerFiltersTest::TurnsAPlainFilterIntoACondition()
{
    QFETCH(QString, filter);
    QFETCH(QString, condition);
    auto db = OpenDatabase(QStringLiteral(":memory:"), QString::fromLatin1(PeopleSQL));
    const auto fields = PeopleFields();
    const QString result = FixFilterExpression(filter, fields.get());
    // The text is compared first, so the compilation below runs on exactly the expected condition.
    QCOMPARE(result, condition);
    // What the datasets append must compile where they append it.
    QVERIFY(db->IsPreparableSQL(QStringLiteral("select * from people\r\n WHERE ") + result));
    // The second form joins the filter to an existing condition. The parentheses keep an OR inside
    // the filter from escaping: without them, "(id = ?1) AND id = 1 or id = 2" would also select
    // record 2 for any parameter.
    QVERIFY(db->IsPreparableSQL(QStringLiteral("select * from people WHERE (id = ?1)\r\n AND (") + result +
                                QStringLiteral(")\r\n ORDER BY id")));
}

// One field of these types is enough to keep the whole filter in memory; it is never split into a
// part for SQL and a part for memory.
void ServerFiltersTest::KeepsAFilterOnAStoredFormFieldInMemory_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("date") << "born > '2024-01-01'";
    QTest::newRow("time") << "at = '12:00:00'";
    QTest::newRow("date-time") << "id = 1 or stamp < '2024-01-01 12:00:00'";
    QTest::newRow("GUID") << "uid = '{00000000-0000-0000-0000-000000000001}'";
    // Field names are matched without regard to case, and even a mere NULL test on such a field is
    // refused.
    QTest::newRow("name in another case") << "BORN is null";
    // Both comparisons could be rewritten to IS NULL, but the date field decides first: the result
    // is empty and not a half-converted filter.
    QTest::newRow("next to a NULL comparison") << "name = NULL and born = NULL";
}

void ServerFiltersTest::KeepsAFilterOnAStoredFormFieldInMemory()
{
    QFETCH(QString, filter);
    const auto fields = PeopleFields();
    QCOMPARE(FixFilterExpression(filter, fields.get()), QString());
}

// Several of these texts compile when simply put after WHERE, so a successful compilation in that
// place alone would not be enough to accept them.
void ServerFiltersTest::KeepsAFilterThatWouldChangeTheStatementInMemory_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("compound part") << "1=1 union select * from secrets";
    QTest::newRow("compound part after a condition") << "id = 1 union all select id, name from secrets";
    // Put between the appended parentheses this gives "(id = ?1) AND (1=1) or (1=1)". It is
    // balanced and compiles, but it is true for every record, whatever the parameter is.
    QTest::newRow("breaking out of the parentheses") << "1=1) or (1=1";
    QTest::newRow("another statement") << "id = 1; drop table people";
    // Nothing follows the semicolon, yet it would end the statement before the closing parenthesis
    // and the ORDER BY that are appended.
    QTest::newRow("a semicolon at the end") << "id = 1;";
    // This and the clauses below are valid after a bare WHERE condition but not inside
    // parentheses, and they would change the order, number or grouping of the records.
    QTest::newRow("ORDER BY") << "1 order by 1";
    QTest::newRow("LIMIT") << "1 limit 1";
    QTest::newRow("LIMIT with OFFSET") << "id > 0 limit 1 offset 2";
    QTest::newRow("GROUP BY") << "1 group by team";
    QTest::newRow("GROUP BY with HAVING") << "1 group by team having count(*) > 1";
    QTest::newRow("WINDOW") << "1 window w as (order by id)";
    // The comment would swallow the closing parenthesis appended on the same line.
    QTest::newRow("a line comment at the end") << "id = 1 -- and more";
    // SQLite lets an unclosed block comment run to the end of the text, so everything appended
    // after the filter would vanish without an error.
    QTest::newRow("an open block comment at the end") << "id = 1 /* and more";
    QTest::newRow("not a condition") << "id = ";
    QTest::newRow("an open text") << "name = 'Ann";
    QTest::newRow("blank") << "   ";
}

void ServerFiltersTest::KeepsAFilterThatWouldChangeTheStatementInMemory()
{
    QFETCH(QString, filter);
    const auto fields = PeopleFields();
    QCOMPARE(FixFilterExpression(filter, fields.get()), QString());
    // Without a dataset there are no fields to check, so the refusal must come from the text
    // itself. The function has to accept a null dataset.
    QCOMPARE(FixFilterExpression(filter, nullptr), QString());
}

void ServerFiltersTest::KeepsAFilterOnAFieldDefinitionInMemory()
{
    // A closed SQL dataset knows its columns by their definitions only.
    TDLSQLDataSet dataSet;
    // Only definitions are added and no fields, so both answers below have to come from the
    // definitions: id is accepted, and born is refused for its date type.
    dataSet.FieldDefs().Add(QStringLiteral("id"), TFieldType::ftLargeint);
    dataSet.FieldDefs().Add(QStringLiteral("born"), TFieldType::ftDate);
    QCOMPARE(FixFilterExpression(QStringLiteral("id = 1"), &dataSet), QStringLiteral("id = 1"));
    QCOMPARE(FixFilterExpression(QStringLiteral("born > 1"), &dataSet), QString());
}

void ServerFiltersTest::KeepsAFilterOnAnAliasedOrCalculatedFieldInMemory()
{
    TDLSQLDataSet dataSet;
    dataSet.AddField(QStringLiteral("id"), TFieldType::ftLargeint);
    // The field is called title but reads the column name, so the filter's word and the column's
    // own name differ.
    dataSet.AddField(QStringLiteral("title"), TFieldType::ftWideString, 20)->SetOrigin(QStringLiteral("name"));
    // A calculated field has its value in the dataset and is no column of the statement.
    dataSet.AddField(QStringLiteral("total"), TFieldType::ftInteger)->SetFieldKind(TFieldKind::fkCalculated);
    QCOMPARE(FixFilterExpression(QStringLiteral("id = 1"), &dataSet), QStringLiteral("id = 1"));
    // The condition on id would be accepted alone, as the line above shows; the aliased field
    // keeps the whole filter in memory.
    QCOMPARE(FixFilterExpression(QStringLiteral("id = 1 and title = 'Ann'"), &dataSet), QString());
    QCOMPARE(FixFilterExpression(QStringLiteral("total > 2"), &dataSet), QString());
}

// The field is called title in every row, and just its origin and the kind of dataset vary.
void ServerFiltersTest::TellsAliasedFieldsOfSQLDataSets_data()
{
    QTest::addColumn<bool>("sqlDataSet");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("aliased");
    QTest::newRow("no origin") << true << QString() << false;
    QTest::newRow("another column") << true << "name" << true;
    QTest::newRow("the same column in another case") << true << "TITLE" << false;
    // Of a qualified and quoted origin the last part counts, without its quotes: "t"."title" names
    // the column title and is no alias.
    QTest::newRow("the same column of a table") << true << "\"t\".\"title\"" << false;
    QTest::newRow("another column of a table") << true << "\"t\".\"name\"" << true;
    // The same origin makes an alias in an SQL dataset. For other datasets the origin is
    // disregarded.
    QTest::newRow("not an SQL dataset") << false << "name" << false;
}

void ServerFiltersTest::TellsAliasedFieldsOfSQLDataSets()
{
    QFETCH(bool, sqlDataSet);
    QFETCH(QString, origin);
    QFETCH(bool, aliased);
    // The base type lets both kinds of dataset go through the same steps, so a different answer
    // can come only from the kind itself.
    std::unique_ptr<TDataSet> dataSet;
    if (sqlDataSet)
        dataSet = std::make_unique<TDLSQLDataSet>();
    else
        dataSet = std::make_unique<TDLMemDataSet>();
    TField *field = dataSet->AddField(QStringLiteral("title"), TFieldType::ftWideString, 20);
    field->SetOrigin(origin);
    QCOMPARE(IsAliasedField(*field), aliased);
}

QTEST_GUILESS_MAIN(ServerFiltersTest)
#include "ServerFiltersTest.moc"
