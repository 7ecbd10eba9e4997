/*
 * Checks the helpers that parse SQL text into a single statement, reformat whole scripts, adapt
 * filter expressions to SQLite and append field records. Parsed statements are compared through a
 * short text description instead of node by node, with "-" standing for no statement. Failures are
 * recognised by the ***** marker in the error listing. The fragment parser is registered once
 * before the first test, and the style is reset before each test and data row.
 */
#include "sql/SQLiteParseHelpers.h"

#include "StatementDescriptions.h"
#include "StatementTestSupport.h"
#include "foundation/ECustomException.h"
#include "sql/TSQLiteHelperParser.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class SQLiteParseHelpersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterSQLiteFragmentParser(); }
    void init() { ResetStyle(); }

    void ParsesExactlyOneStatement_data();
    void ParsesExactlyOneStatement();
    void RaisesWithTheListingWhenNoStatementParses();
    void EndsTextWithOneSemicolon_data();
    void EndsTextWithOneSemicolon();
    void ReformatsEveryStatementOfAScript();
    void RaisesWithTheListingWhenAScriptToReformatDoesNotParse();
    void TurnsFiltersIntoSQLiteConditions_data();
    void TurnsFiltersIntoSQLiteConditions();
    void AppendsEmptyFieldInfoRecords();
};

// The rows separate three outcomes: a statement without error text, no statement with error text,
// and no statement without error text.
void SQLiteParseHelpersTest::ParsesExactlyOneStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("hasErrorText");
    QTest::newRow("one table") << u"CREATE TABLE t (a)"_qs << u"CREATE-TABLE table=t col=<a>"_qs << false;
    // The semicolon inside the trigger body does not end the statement, so this still counts as
    // exactly one.
    QTest::newRow("one trigger")
        << u"CREATE TRIGGER tr AFTER INSERT ON t BEGIN DELETE FROM u; END"_qs
        << u"CREATE-TRIGGER trigger=tr when=AFTER event=INSERT table=t body=[DELETE table=u]"_qs << false;
    QTest::newRow("with a final semicolon") << u"DROP VIEW v;"_qs << u"DROP-VIEW name=v"_qs << false;
    // Two valid statements yield none, and the error text is empty because nothing failed to
    // parse. Callers must therefore test the returned pointer, not the text, to know whether they
    // have a statement.
    QTest::newRow("two statements") << u"SELECT 1; SELECT 2"_qs << u"-"_qs << false;
    QTest::newRow("no statement") << u""_qs << u"-"_qs << true;
    QTest::newRow("misspelt keyword") << u"CREATE TABL t"_qs << u"-"_qs << true;
}

void SQLiteParseHelpersTest::ParsesExactlyOneStatement()
{
    QFETCH(QString, sql);
    QFETCH(QString, statement);
    QFETCH(bool, hasErrorText);
    // The old content proves that ParseStatement overwrites the text even on success; otherwise
    // the rows expecting no error text would fail.
    QString errorText = u"stale"_qs;
    const std::unique_ptr<TSQLStmt> parsed = ParseStatement(sql, errorText);
    QCOMPARE(DescribeStatement(parsed.get()), statement);
    QCOMPARE(!errorText.isEmpty(), hasErrorText);
    if (hasErrorText)
        QVERIFY2(errorText.contains(u"*****"_qs), qPrintable(errorText));
    QCOMPARE(DescribeStatement(TryParseStatement(sql).get()), statement);
}

void SQLiteParseHelpersTest::RaisesWithTheListingWhenNoStatementParses()
{
    QString listing;
    // The listing obtained here is reused below, so the exception is held to the same text that
    // ParseStatement reports for the same input.
    QVERIFY(!ParseStatement(u"CREATE TABL t"_qs, listing));
    try {
        ParseStatementOrRaise(u"CREATE TABL t"_qs);
        QFAIL("no exception");
    } catch (const ECustomException &error) {
        QCOMPARE(error.Message(), u"Parsing unsuccessful: "_qs + listing);
        // The listing starts with the line number, right-aligned to five characters and followed
        // by two blanks.
        QVERIFY(listing.startsWith(u"    1  "_qs));
    }
    QCOMPARE(DescribeStatement(ParseStatementOrRaise(u"VACUUM"_qs).get()), u"VACUUM"_qs);
    // Two statements raise as well, although ParseStatement leaves its error text empty for them.
    // The missing statement decides, not the presence of an error.
    QVERIFY_THROWS_EXCEPTION(ECustomException, ParseStatementOrRaise(u"SELECT 1; SELECT 2"_qs));
}

void SQLiteParseHelpersTest::EndsTextWithOneSemicolon_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("without") << u"SELECT 1"_qs << u"SELECT 1;"_qs;
    QTest::newRow("with") << u"SELECT 1;"_qs << u"SELECT 1;"_qs;
    // Only the very last character is examined. A blank after the semicolon hides it, so another
    // one is appended.
    QTest::newRow("blank after it") << u"SELECT 1; "_qs << u"SELECT 1; ;"_qs;
    QTest::newRow("empty") << u""_qs << u";"_qs;
}

void SQLiteParseHelpersTest::EndsTextWithOneSemicolon()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(EnsureTrailingSemicolon(sql), expected);
}

void SQLiteParseHelpersTest::ReformatsEveryStatementOfAScript()
{
    // Every statement, including the last, ends with a semicolon and two CR LF line ends, whatever
    // separated them in the input.
    QCOMPARE(ReformatSQL(u"select 1;select 2"_qs), u"SELECT 1;\r\n\r\nSELECT 2;\r\n\r\n"_qs);
    QCOMPARE(ReformatSQL(u"pragma main.user_version=3; detach x"_qs),
             u"PRAGMA [main].user_version = 3;\r\n\r\nDETACH [x];\r\n\r\n"_qs);
}

void SQLiteParseHelpersTest::RaisesWithTheListingWhenAScriptToReformatDoesNotParse()
{
    // A script fails as a whole: the valid first statement does not lead to a partial result.
    // Empty text raises too, since it holds no statement.
    for (const QString &sql : {u"SELECT 1; SELEC 2"_qs, u""_qs}) {
        try {
            ReformatSQL(sql);
            QFAIL("no exception");
        } catch (const ECustomException &error) {
            QVERIFY2(error.Message().contains(u"*****"_qs), qPrintable(error.Message()));
        }
    }
}

// In SQL a comparison with NULL by = or <> is never true, so these become IS and IS NOT. The !=
// form is left as written, and null keeps its case.
void SQLiteParseHelpersTest::TurnsFiltersIntoSQLiteConditions_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("fieldNames");
    QTest::addColumn<QString>("condition");
    QTest::newRow("null comparisons") << u"a = NULL and b <> NULL"_qs << QStringList()
                                      << u"a IS NULL and b IS NOT NULL"_qs;
    QTest::newRow("lower-case null") << u"x = null"_qs << QStringList() << u"x IS null"_qs;
    QTest::newRow("other comparisons stay") << u"a != NULL or b = 1"_qs << QStringList() << u"a != NULL or b = 1"_qs;
    // One field from the list empties the entire condition, not just its own term. The next row
    // shows that names are matched regardless of quotes and case.
    QTest::newRow("field that cannot be filtered") << u"a = NULL and b <> NULL"_qs << QStringList{u"b"_qs} << QString();
    QTest::newRow("quoted field that cannot be filtered") << u"[b] = 1"_qs << QStringList{u"B"_qs} << QString();
    QTest::newRow("other fields") << u"a = 1"_qs << QStringList{u"b"_qs} << u"a = 1"_qs;
}

void SQLiteParseHelpersTest::TurnsFiltersIntoSQLiteConditions()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, fieldNames);
    QFETCH(QString, condition);
    // Rows expecting an empty condition would pass without any assignment if this started empty;
    // the old content shows that the result is really cleared.
    QString result = u"stale"_qs;
    FilterToSQLCondition(filter, fieldNames, result);
    QCOMPARE(result, condition);
}

// The return value is the zero-based index of the new record, ready for subscripting. A new record
// has an empty name and -1 as its table index, and appending leaves earlier records intact.
void SQLiteParseHelpersTest::AppendsEmptyFieldInfoRecords()
{
    TFieldInfoRecs records;
    QCOMPARE(AddFieldInfoRec(records), 0);
    records[0].FieldName = u"a"_qs;
    QCOMPARE(AddFieldInfoRec(records), 1);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].FieldName, QString());
    QCOMPARE(records[1].TableIndex, -1);
    QCOMPARE(records[0].FieldName, u"a"_qs);
}

QTEST_GUILESS_MAIN(SQLiteParseHelpersTest)
#include "SQLiteParseHelpersTest.moc"
