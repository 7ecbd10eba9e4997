// The filter row's criteria: the condition every typed form gives by column type, names quoted
// for the filter language, the joined filter text and caption; and the text run by real
// datasets, where no typed value can end the WHERE clause.
#include "ui/TQeltFilterCriteria.h"

#include "datasets/TDLQuery.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "support/TTestDatabase.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Collects one field of every record as text, in record order, so numbers are compared as strings.
// The loop moves the dataset's own cursor, which stands at the end afterwards.
QStringList Column(TDataSet &dataSet, const QString &field)
{
    QStringList values;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        values << dataSet.FieldByName(field)->AsString();
    return values;
}

} // namespace

class TQeltFilterCriteriaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The column type decides how the typed text is read: text columns search for it anywhere in
    // the value, while numeric and date columns know comparisons and ranges. An empty condition
    // means that the cell filters nothing.
    void GivesTheConditionOfATypedText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("condition");
        const TFieldType text = TFieldType::ftWideString;
        const TFieldType number = TFieldType::ftLargeint;
        QTest::newRow("text contains") << "Name" << text << "ab"
                                       << "Name LIKE '%ab%'";
        QTest::newRow("memo contains") << "Notes" << TFieldType::ftWideMemo << "x"
                                       << "Notes LIKE '%x%'";
        // Typed % and _ go into the pattern as they are, so a_c% also finds "abc". Only the outer
        // percent signs are added.
        QTest::newRow("wildcards typed keep their meaning") << "Name" << text << "a_c%"
                                                            << "Name LIKE '%a_c%%'";
        QTest::newRow("a quote in a text value is doubled") << "Name" << text << "it's"
                                                            << "Name LIKE '%it''s%'";
        QTest::newRow("a text column compares no number") << "Name" << text << "=5"
                                                          << "Name LIKE '%=5%'";
        QTest::newRow("number bare") << "Amount" << number << "5"
                                     << "Amount = 5";
        QTest::newRow("number with =") << "Amount" << number << "= 5"
                                       << "Amount = 5";
        QTest::newRow("less") << "Amount" << number << "<10"
                              << "Amount < 10";
        QTest::newRow("greater, real") << "Amount" << TFieldType::ftFloat << ">2.5"
                                       << "Amount > 2.5";
        // Two dots in a row separate the bounds; a single one, as in 2.5, stays a decimal point.
        QTest::newRow("between") << "Amount" << number << "1..5"
                                 << "Amount BETWEEN 1 AND 5";
        QTest::newRow("negative number") << "Amount" << number << "-3"
                                         << "Amount = -3";
        // The text is read as a number and written out anew, with .0 to keep it a real.
        QTest::newRow("exponent written upper-case") << "Amount" << TFieldType::ftFloat << "1e3"
                                                     << "Amount = 1000.0";
        // The value is above 2147483647, the largest signed 32-bit integer, so it is written with
        // .0 although the column holds integers.
        QTest::newRow("beyond 32 bits as a real") << "Amount" << number << "99999999999"
                                                  << "Amount = 99999999999.0";
        // Text that cannot be read as a number is not rejected. It becomes one quoted literal
        // compared for equality, as in the rows that follow.
        QTest::newRow("a number with a comma is a literal") << "Amount" << number << "2,5"
                                                            << "Amount = '2,5'";
        QTest::newRow("a text that fits no form") << "Amount" << number << "abc"
                                                  << "Amount = 'abc'";
        // With nothing after it to compare with, the sign is taken as the value itself and not as
        // an operator.
        QTest::newRow("a lone < is a literal") << "Amount" << number << "<"
                                               << "Amount = '<'";
        QTest::newRow("injection stays a literal") << "Amount" << number << "1); delete from t; --"
                                                   << "Amount = '1); delete from t; --'";
        QTest::newRow("date equal as a literal") << "Born" << TFieldType::ftDate << "2024-01-05"
                                                 << "Born = '2024-01-05'";
        QTest::newRow("date range") << "Born" << TFieldType::ftDateTime << "2024-01-01..2024-12-31"
                                    << "Born BETWEEN '2024-01-01' AND '2024-12-31'";
        // On a numeric column the same digits would stand without quotes; the date type makes them
        // a literal.
        QTest::newRow("a date does not read as a number") << "Born" << TFieldType::ftDate << "20240105"
                                                          << "Born = '20240105'";
        QTest::newRow("boolean") << "Done" << TFieldType::ftBoolean << "1"
                                 << "Done = 1";
        QTest::newRow("NULL in any case") << "Name" << text << "null"
                                          << "Name IS NULL";
        // NULL and NOT NULL take precedence over the column's own forms, so even a text column
        // does not search for the word. Letter case and extra blanks around or between the words
        // make no difference.
        QTest::newRow("NOT NULL") << "Amount" << number << " Not  Null "
                                  << "Amount IS NOT NULL";
        QTest::newRow("blob takes NULL") << "Data" << TFieldType::ftBlob << "NULL"
                                         << "Data IS NULL";
        // A blob column can be tested for NULL but not compared, so other text gives no condition.
        QTest::newRow("blob takes nothing else") << "Data" << TFieldType::ftGraphic << "abc"
                                                 << "";
        QTest::newRow("empty cell") << "Name" << text << "   "
                                    << "";
        // Brackets are added only where the name needs them, here because it is a keyword and
        // below because of a blank. The last row shows the reverse: brackets that are not needed
        // are taken off.
        QTest::newRow("keyword name quoted") << "order" << number << "3"
                                             << "[order] = 3";
        QTest::newRow("name with a blank quoted") << "Order Date" << TFieldType::ftDate << ">2024-01-01"
                                                  << "[Order Date] > '2024-01-01'";
        QTest::newRow("quoted name stripped") << "[Amount]" << number << "3"
                                              << "Amount = 3";
    }

    void GivesTheConditionOfATypedText()
    {
        QFETCH(QString, name);
        QFETCH(TFieldType, type);
        QFETCH(QString, text);
        QFETCH(QString, condition);
        QCOMPARE(TQeltFilterCriteria::Condition(name, type, text), condition);
    }

    // A blank is no obstacle, since such a name can be put in brackets. A bracket, a quote of
    // either kind or a carriage return within the name rules the column out.
    void OffersNoCellForNamesTheLanguageCannotWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cell");
        QTest::newRow("plain") << "Amount" << true;
        QTest::newRow("blank") << "Order Date" << true;
        QTest::newRow("bracket") << "a]b" << false;
        QTest::newRow("opening bracket") << "a[b" << false;
        QTest::newRow("double quote") << "a\"b" << false;
        QTest::newRow("single quote") << "it's" << false;
        QTest::newRow("carriage return") << "a\rb" << false;
    }

    void OffersNoCellForNamesTheLanguageCannotWrite()
    {
        QFETCH(QString, name);
        QFETCH(bool, cell);
        QCOMPARE(TQeltFilterCriteria::CanFilterFieldName(name), cell);
    }

    void JoinsCriteriaInParentheses()
    {
        TQeltFilterCriteria criteria;
        QVERIFY(criteria.IsEmpty());
        QVERIFY(criteria.SetCriterion(QStringLiteral("order"), TFieldType::ftInteger, QStringLiteral(">1")));
        QVERIFY(criteria.SetCriterion(QStringLiteral("Name"), TFieldType::ftWideString, QStringLiteral("ab")));
        // The result tells whether the stored text changed, not whether it gives a condition: "x"
        // on a blob gives none, so the filter text below has two parts and not three.
        QVERIFY(criteria.SetCriterion(QStringLiteral("Data"), TFieldType::ftBlob, QStringLiteral("x")));
        QVERIFY(!criteria.SetCriterion(QStringLiteral("Name"), TFieldType::ftWideString, QStringLiteral("ab")));
        QCOMPARE(criteria.FilterText(), QStringLiteral("([order] > 1) AND (Name LIKE '%ab%')"));
        // The caption shows the name order without the brackets that the filter text needs, so the
        // two are not interchangeable.
        QCOMPARE(criteria.FilterCaption(), QStringLiteral("(order > 1) AND (Name LIKE '%ab%')"));
        // Setting an empty text removes the criterion, and it counts as a change.
        QVERIFY(criteria.SetCriterion(QStringLiteral("order"), TFieldType::ftInteger, QString()));
        QCOMPARE(criteria.FilterText(), QStringLiteral("(Name LIKE '%ab%')"));
        // Drops the columns that are not listed, here Name. Data stays with its text but gives no
        // condition, so IsEmpty is true while there is still something to clear; that is why the
        // first Clear returns true and the second false.
        criteria.Retain({QStringLiteral("Data")});
        QVERIFY(criteria.IsEmpty());
        QVERIFY(criteria.Clear());
        QVERIFY(!criteria.Clear());
    }

    // The filter has to be combined with the query's own WHERE. Of the four rows, the second fails
    // c = 1, the third b = 2 and the fourth a = 1, so each condition is needed and only id 1 is
    // left.
    void FiltersAQueryWithAWhereOfItsOwn()
    {
        auto db = OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, a int, b int, c int);"
                                                    "insert into t(a, b, c) values (1, 2, 1), (1, 2, 0), (1, 3, 1),"
                                                    " (2, 2, 1);"));
        TQeltFilterCriteria criteria;
        criteria.SetCriterion(QStringLiteral("a"), TFieldType::ftLargeint, QStringLiteral("1"));
        criteria.SetCriterion(QStringLiteral("b"), TFieldType::ftLargeint, QStringLiteral("2"));
        TDLQuery query;
        query.SetDatabase(db.get());
        query.SetSQL(QStringList{QStringLiteral("select * from t where c = 1")});
        query.SetFilterText(criteria.FilterText());
        query.SetFiltered(true);
        query.Open();
        QCOMPARE(Column(query, QStringLiteral("id")), QStringList{QStringLiteral("1")});
    }

    // The two columns take different ways through Condition: the number column compares with a
    // quoted literal, the text column searches with LIKE.
    void ATypedValueCannotEndTheCondition_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<TFieldType>("type");
        QTest::newRow("number column") << "a" << TFieldType::ftLargeint;
        QTest::newRow("text column") << "s" << TFieldType::ftWideString;
    }

    void ATypedValueCannotEndTheCondition()
    {
        QFETCH(QString, field);
        QFETCH(TFieldType, type);
        // The doubled quote in the SQL stores the text a'); delete in the second row. That is just
        // the beginning of the value typed below, so a search for the whole value matches neither
        // row.
        auto db = OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, a int, s text);"
                                                    "insert into t(a, s) values (1, 'x'), (2, 'a''); delete');"));
        TQeltFilterCriteria criteria;
        criteria.SetCriterion(field, type, QStringLiteral("a'); delete from t; --"));
        TDLTable table;
        table.SetDatabase(db.get());
        table.SetTableName(QStringLiteral("t"));
        table.SetFilterText(criteria.FilterText());
        table.SetFiltered(true);
        table.Open();
        // No record matches when the whole typed text is treated as one value.
        QCOMPARE(table.RecordCount(), 0);
        table.Close();
        // The filtered table would be empty whether or not the rows still exist, so they are
        // counted straight from the database: both must be there.
        QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TQeltFilterCriteriaTest)
#include "TQeltFilterCriteriaTest.moc"
