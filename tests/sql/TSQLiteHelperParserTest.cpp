/*
 * Checks the parser helpers around single statements, error listings and text fragments. One group
 * of tests calls the free functions and a local TSQLiteHelperParser directly. The other first
 * registers a fragment parser and then sets text on statement-model objects such as TExpr, which
 * are expected to turn it into nodes or keep it raw. That registration is shared state: a test
 * that needs it has to call RegisterSQLiteFragmentParser itself, because it is taken away again
 * after each test.
 */
#include "sql/TSQLiteHelperParser.h"

#include "ParserTestSupport.h"
#include "StatementTestSupport.h"
#include "sql/ISQLFragmentParser.h"
#include "sql/TCreateTableStmt.h"
#include "sql/TCreateTriggerStmt.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// A text of the given number of lines: "SELECT" and then one column per line.
QString LinesOfColumns(int lines)
{
    QString text = u"SELECT a0"_qs;
    // Counting starts at 1 because the first line already holds a0: 39 lines end with a38, and
    // line n holds column a(n-1).
    for (int i = 1; i < lines; ++i)
        text += u",\r\na"_qs + QString::number(i);
    return text;
}

} // namespace

class TSQLiteHelperParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ResetStyle(); }
    // Runs after each test function and data row, so no test can lean on a parser registered by an
    // earlier one.
    void cleanup() { SetSQLFragmentParser(nullptr); }

    void ParsesASingleStatement_data();
    void ParsesASingleStatement();
    void CutsTheListingDownToTheFirstMarker_data();
    void CutsTheListingDownToTheFirstMarker();
    void ShowsAtMostFourteenSourceLinesBeforeTheMarker();
    void ParsesTheSameTextOnlyOnce();
    void ParsesExpressionTextForTheStatementModel();
    void ParsesTriggerBodiesForTheStatementModel();
    void ParsesIndexedColumnExpressions();
    void ParsesOnEveryThreadOnItsOwn();
};

void TSQLiteHelperParserTest::ParsesASingleStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("statement");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("one statement") << u"SELECT a FROM t"_qs << true << QString();
    QTest::newRow("one statement with a final semicolon") << u"SELECT 1;"_qs << true << QString();
    // A null node with an empty error text is a valid outcome: the text parses, but it is not a
    // single statement. An empty error therefore does not prove that a node was returned.
    QTest::newRow("two statements") << u"SELECT 1; SELECT 2"_qs << false << QString();
    // The number column takes seven characters, so FROM fills columns 7 to 10 and the caret at
    // column 11 stands just behind it, where the table name is expected.
    QTest::newRow("error on the third line")
        << u"SELECT a,\r\n  b\r\nFROM"_qs << false
        << u"    1  SELECT a,\r\n    2    b\r\n    3  FROM\r\n*****      ^ ident expected\r\n"_qs;
}

void TSQLiteHelperParserTest::ParsesASingleStatement()
{
    QFETCH(QString, sql);
    QFETCH(bool, statement);
    QFETCH(QString, errorText);

    // Seeded with text so that the rows expecting an empty error prove that it is cleared.
    QString error = u"not cleared"_qs;
    const std::unique_ptr<TSQLStmt> node = ParseSingleStatement(sql, error);
    QCOMPARE(bool(node), statement);
    QCOMPARE(error, errorText);
    if (node)
        QCOMPARE(node->SQLCommand(), TSQLCommand::scSelect);
}

void TSQLiteHelperParserTest::CutsTheListingDownToTheFirstMarker_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("friendly");

    QTest::newRow("no marker") << u"    1  SELECT 1\r\n\r\n    0 errors\r\n"_qs << QString();
    QTest::newRow("empty listing") << QString() << QString();
    QTest::newRow("lines after the first marker are dropped")
        << u"    1  a\r\n*****  ^ x\r\n    2  b\r\n*****  ^ y\r\n\r\n    2 errors\r\n"_qs
        << u"    1  a\r\n*****  ^ x\r\n"_qs;
    // Four asterisks are enough for a marker line, and the missing line break is added.
    QTest::newRow("a marker at the end without line break") << u"    1  a\r\n**** ^"_qs << u"    1  a\r\n**** ^\r\n"_qs;
}

void TSQLiteHelperParserTest::CutsTheListingDownToTheFirstMarker()
{
    QFETCH(QString, listing);
    QFETCH(QString, friendly);
    QCOMPARE(FriendlyErrorMessage(listing), friendly);
}

void TSQLiteHelperParserTest::ShowsAtMostFourteenSourceLinesBeforeTheMarker()
{
    TSQLiteHelperParser parser;
    // 40 listing lines before the marker: 39 of columns and the FROM without a table name.
    parser.SetSQL(LinesOfColumns(39) + u",\r\nFROM"_qs);
    QVERIFY(!parser.Successful());
    const QStringList lines = parser.FriendlyErrorMessage().split(u"\r\n"_qs);
    QCOMPARE(lines.size(), 16); // 15 lines, each ended by a line break
    QCOMPARE(lines.first(), u"   27  a26,"_qs);
    QCOMPARE(lines.at(13), u"   40  FROM"_qs);
    QVERIFY(lines.at(14).startsWith(u"*****"_qs));
    QVERIFY(lines.last().isEmpty());
    QVERIFY(parser.ErrorMessage().startsWith(u"    1  SELECT a0,\r\n"_qs));
}

void TSQLiteHelperParserTest::ParsesTheSameTextOnlyOnce()
{
    TSQLiteHelperParser parser;
    int runs = 0;
    parser.SetBeforeParse([&](TCocoRGrammar &) { ++runs; });
    parser.SetSQL(u"SELECT 1"_qs);
    parser.SetSQL(u"SELECT 1"_qs);
    QCOMPARE(runs, 1);
    QCOMPARE(parser.SQL(), u"SELECT 1"_qs);
    // The comparison is exact: one trailing blank makes it a new text and costs another run.
    parser.SetSQL(u"SELECT 1 "_qs);
    QCOMPARE(runs, 2);
    // A null text is parsed too, which empties the statement list left by the previous text.
    parser.SetSQL(QString());
    QCOMPARE(runs, 3);
    QCOMPARE(parser.SQLList().Count(), 0);
}

void TSQLiteHelperParserTest::ParsesExpressionTextForTheStatementModel()
{
    RegisterSQLiteFragmentParser();
    TExpr expr;
    expr.SetText(u"a + f(b) * 2"_qs);
    QVERIFY(expr.RawText().isEmpty());
    QCOMPARE(DescribeItems(expr), u"Id:a Op:+ {Function:f Open:( {Id:b} Close:) Op:* {Int:2}}"_qs);
    QCOMPARE(expr.Text(), u"[a] + F ([b]) * 2"_qs);

    // Text that is incomplete, or that goes on after one expression, is kept unparsed in RawText,
    // which is empty after a successful parse.
    expr.SetText(u"a +"_qs);
    QCOMPARE(expr.RawText(), u"a +"_qs);
    expr.SetText(u"a, b"_qs);
    QCOMPARE(expr.RawText(), u"a, b"_qs);
}

void TSQLiteHelperParserTest::ParsesTriggerBodiesForTheStatementModel()
{
    RegisterSQLiteFragmentParser();
    TCreateTriggerStmt trigger;
    trigger.SetTriggerBody(u"SELECT 1; SELECT a FROM t;"_qs);
    QCOMPARE(trigger.Statements().Count(), 2);
    QCOMPARE(trigger.TriggerBody(), Crlf(u"SELECT 1;\nSELECT [a]\nFROM   [t];\n"_qs));

    // A body that does not parse drops the two statements from before and is given back as
    // written, with a line break added.
    trigger.SetTriggerBody(u"SELECT (1"_qs);
    QCOMPARE(trigger.Statements().Count(), 0);
    QCOMPARE(trigger.TriggerBody(), Crlf(u"SELECT (1\n"_qs));
}

void TSQLiteHelperParserTest::ParsesIndexedColumnExpressions()
{
    RegisterSQLiteFragmentParser();
    TIndexColumn column;
    column.SetExprText(u"lower(b)"_qs);
    QVERIFY(column.Expr());
    QVERIFY(column.Expr()->RawText().isEmpty());
    QCOMPARE(column.ExprText(), u"LOWER ([b])"_qs);
}

void TSQLiteHelperParserTest::ParsesOnEveryThreadOnItsOwn()
{
    RegisterSQLiteFragmentParser();
    const std::shared_ptr<const ISQLFragmentParser> parser = SQLFragmentParser();
    QVERIFY(parser);
    std::vector<std::thread> threads;
    std::atomic<int> parsed{0};
    for (int t = 0; t < 4; ++t) {
        // The threads share one parser object, and t is captured by value because the loop goes on
        // changing it. Numbers from t * 1000 + i never repeat between threads, and failures show
        // as a sum below 4 * 200 = 800.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                TSQLStmtList statements;
                if (parser->ParseStatements(u"SELECT a + "_qs + QString::number(t * 1000 + i) + u" FROM t"_qs,
                                            statements) &&
                    statements.Count() == 1)
                    ++parsed;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(parsed.load(), 800);
}

QTEST_GUILESS_MAIN(TSQLiteHelperParserTest)
#include "TSQLiteHelperParserTest.moc"
