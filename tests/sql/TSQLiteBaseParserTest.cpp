/*
 * Runs SQL text through the SQLite grammar parser and compares what comes out: the statement
 * objects, the recorded errors, the error listing and the SQL written back from the objects. Most
 * tests are driven by tables: a slot ending in _data fills named columns, and the slot of the same
 * name fetches one row, parses it and compares. Object trees are compared as short strings from
 * the Describe helpers, so an expected value shows nesting as braces. Further tests push nesting
 * depth, chain length and stack use to their limits. The last two compare acceptance with a real
 * SQLite library and are skipped when it cannot be loaded.
 */
#include "sql/TSQLiteBaseParser.h"

#include "ParserTestSupport.h"
#include "SelectCorpusGenerator.h"
#include "StatementTestSupport.h"
#include "TCorpusAgreement.h"
#include "foundation/WorkerStack.h"
#include "support/SQLiteSyntaxErrors.h"
#include "support/StackHighWater.h"
#include "support/TTestSQLite.h"

#include <QTest>

#include <map>

using namespace Tallowin;
using namespace Tallowin::Test;

// Qt Test finds the private slots through the meta-object and pairs a test with its data function
// by name alone, so renaming one of a pair without the other cuts the test off from its rows.
class TSQLiteBaseParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row, while
    // cleanupTestCase() runs once after the last test. A row therefore starts from a reset style
    // whatever ran before it.
    void init() { ResetStyle(); }
    void cleanupTestCase() { ResetStyle(); }

    void SeparatesStatementsBySemicolons_data();
    void SeparatesStatementsBySemicolons();
    void BuildsExpressionItems_data();
    void BuildsExpressionItems();
    void BuildsQueryObjects_data();
    void BuildsQueryObjects();
    void RendersParsedQueriesBack_data();
    void RendersParsedQueriesBack();
    void WritesExactErrorListings_data();
    void WritesExactErrorListings();
    void KeepsObjectsBuiltBeforeAnError();
    void RendersStatementsBuiltAroundErrors_data();
    void RendersStatementsBuiltAroundErrors();
    void GivesUpOnNestingDeeperThanTheLimit_data();
    void GivesUpOnNestingDeeperThanTheLimit();
    void GivesUpOnAnOpenBetweenChain();
    // Takes over the columns and rows of the nesting test, so a construct added there is also
    // measured for stack use. Both tests must keep fetching the same four columns.
    void FitsTheNestingLimitIntoAWorkerStack_data() { GivesUpOnNestingDeeperThanTheLimit_data(); }
    void FitsTheNestingLimitIntoAWorkerStack();
    void ReadsLongOperatorChainsFlat_data();
    void ReadsLongOperatorChainsFlat();
    void RefusesWhatSQLiteRefuses_data();
    void RefusesWhatSQLiteRefuses();
    void KeepsEveryCharacterOfAQuotedToken_data();
    void KeepsEveryCharacterOfAQuotedToken();
    void NamesErrorsBySymbolAndProduction_data();
    void NamesErrorsBySymbolAndProduction();
    void AsksTheCustomHandlerForUnknownErrorNumbers();
    void RunsAgainFromAnEmptyStatementList();
    void AgreesWithSQLiteOnSyntaxErrorsOfGeneratedCorpus();
    void AgreesWithSQLiteOnOperatorExpressions();
};

// Each row gives the number of statements kept and the error texts joined by a vertical bar. An
// empty error string means the text must parse without any error.
void TSQLiteBaseParserTest::SeparatesStatementsBySemicolons_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("statements");
    QTest::addColumn<QString>("errors");

    QTest::newRow("two with a final semicolon") << u"SELECT 1; SELECT 2;"_qs << 2 << QString();
    // A semicolon may end the text or be followed by another statement, but the second one here
    // starts no statement. The parser stops there and asks for the end of the text, with the first
    // SELECT already in the list.
    QTest::newRow("empty statement between semicolons") << u"SELECT 1;;"_qs << 1 << u"EOF expected"_qs;
    // At least one statement is required. Text that is empty, or holds just blanks and a comment,
    // fails in the statement production itself and not with a complaint about the end.
    QTest::newRow("empty text") << QString() << 0 << u"invalid sql_stmt"_qs;
    QTest::newRow("blanks and a comment only") << u"  -- nothing\r\n"_qs << 0 << u"invalid sql_stmt"_qs;
    QTest::newRow("VALUES and WITH start statements")
        << u"VALUES (1); WITH c AS (SELECT 1) SELECT * FROM c"_qs << 2 << QString();
    // The word garbage is taken as an alias of the column 1 without AS, so junk is the first
    // symbol that fits nowhere.
    QTest::newRow("trailing text") << u"SELECT 1 garbage junk"_qs << 1 << u"EOF expected"_qs;
    // After a semicolon, a word that cannot start a statement ends the list and gives "EOF
    // expected". The same word at the very start of the text gives "invalid sql_stmt", as the
    // first listing row further down shows.
    QTest::newRow("a statement the grammar does not start") << u"SELECT 1; FROM"_qs << 1 << u"EOF expected"_qs;
}

// Compares the count and the errors separately, because a failed parse still keeps the statements
// it had finished: "SELECT 1;;" yields one statement and one error.
void TSQLiteBaseParserTest::SeparatesStatementsBySemicolons()
{
    QFETCH(QString, sql);
    QFETCH(int, statements);
    QFETCH(QString, errors);

    const auto parser = Parsed(sql);
    QCOMPARE(int(parser->SQLList().Count()), statements);
    QStringList texts;
    for (const TCocoError &error : parser->ErrorList())
        texts.append(parser->ErrorStr(error.ErrorCode(), error.Data()));
    QCOMPARE(texts.join(u'|'), errors);
}

// In the expected strings each item is written as kind, colon and text, and braces enclose a
// nested expression. A parameter keeps its own prefix, so :n reads "Param::n" with two colons.
void TSQLiteBaseParserTest::BuildsExpressionItems_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("items");

    // A single-quoted token counts as an identifier as long as it passes the identifier test; the
    // doubled quote in the next row makes it a string literal. This is why values such as 'x%'
    // show up as Id in later rows.
    QTest::newRow("string passing the identifier test is an identifier") << u"'a'"_qs << u"Id:'a'"_qs;
    QTest::newRow("string with a doubled quote is a literal") << u"'it''s'"_qs << u"String:'it''s'"_qs;
    QTest::newRow("every literal form")
        << u"1 + 0x1F + 1.5e-3 + .5 + x'0A' + NULL + CURRENT_DATE + ?1 + :n + TRUE"_qs
        << u"Int:1 Op:+ {Int:0x1F} Op:+ {Float:1.5e-3} Op:+ {Float:.5} Op:+ {Blob:x'0A'} Op:+ {Kw:NULL} Op:+ "
           "{Kw:CURRENT_DATE} Op:+ {Param:?1} Op:+ {Param::n} Op:+ {Kw:TRUE}"_qs;
    // While operators get looser from left to right, each one is appended to the same list with
    // its right operand in braces. Here *, + and AND all stay at the top level, and the grouping
    // follows from their order.
    QTest::newRow("operators of falling precedence stay in one list")
        << u"a * b + c AND d"_qs << u"Id:a Op:* {Id:b} Op:+ {Id:c} Kw:AND {Id:d}"_qs;
    // When the operator after an operand binds tighter than the one before it, the right-hand side
    // opens a nested expression. From OR down to || every step is tighter, so each operator adds
    // one more pair of braces.
    QTest::newRow("a tighter right-hand side nests")
        << u"a OR b AND c = d + e * f || g"_qs
        << u"Id:a Kw:OR {Id:b Kw:AND {Id:c Op:= {Id:d Op:+ {Id:e Op:* {Id:f Op:|| {Id:g}}}}}}"_qs;
    // Shows both rules at once: the two minus signs and the looser < extend the outer list, while
    // << binds tighter than < and so nests with d inside its right operand.
    QTest::newRow("left associative within a level")
        << u"a - b - c < d << e"_qs << u"Id:a Op:- {Id:b} Op:- {Id:c} Op:< {Id:d Op:<< {Id:e}}"_qs;
    // The signs - and ~ are plain items in front of the operand and open no nested expression,
    // whereas NOT does, because its operand may contain further operators.
    QTest::newRow("prefixes") << u"- ~ NOT a"_qs << u"Op:- Op:~ Kw:NOT {Id:a}"_qs;
    // The operand of NOT reaches across = but stops before AND, so the result groups as (NOT a =
    // b) AND c.
    QTest::newRow("prefix NOT takes a comparison, not an AND")
        << u"NOT a = b AND c"_qs << u"Kw:NOT {Id:a Op:= {Id:b}} Kw:AND {Id:c}"_qs;
    QTest::newRow("unary minus binds tighter than COLLATE")
        << u"-2 COLLATE NOCASE IS 1"_qs << u"Op:- Int:2 Kw:COLLATE Collate:NOCASE Kw:IS {Int:1}"_qs;
    QTest::newRow("operator after IN list")
        << u"1 IN (1, 2) = 1"_qs << u"Int:1 Kw:IN Open:( {Int:1} Comma:, {Int:2} Close:) Op:= {Int:1}"_qs;
    // NOT NULL is a complete postfix test, so the expression may go on with another operator. The
    // parser must not treat the NOT as the start of NOT IN.
    QTest::newRow("operator after NOT NULL")
        << u"b NOT NULL IN (SELECT a FROM t)"_qs
        << u"Id:b Kw:NOT Kw:NULL Kw:IN Open:( <select cols {Id:a} from table t> Close:)"_qs;
    // The lower bound may hold operators of its own, but the AND after it belongs to BETWEEN and
    // is not read as a logical AND.
    QTest::newRow("operator in a BETWEEN lower bound")
        << u"a BETWEEN 1 * 2 AND 3"_qs << u"Id:a Kw:BETWEEN {Int:1 Op:* {Int:2}} Kw:AND {Int:3}"_qs;
    QTest::newRow("qualified column") << u"main.t.a"_qs << u"Id:main Dot:. Id:t Dot:. Id:a"_qs;
    // The first AND closes the BETWEEN and the second is the logical one. The upper bound
    // therefore ends at 2, and y = 3 becomes the right operand of the second AND.
    QTest::newRow("BETWEEN takes an operand as lower bound")
        << u"x BETWEEN 1 AND 2 AND y = 3"_qs << u"Id:x Kw:BETWEEN {Int:1} Kw:AND {Int:2} Kw:AND {Id:y Op:= {Int:3}}"_qs;
    QTest::newRow("NOT LIKE with ESCAPE")
        << u"a NOT LIKE 'x%' ESCAPE '!'"_qs << u"Id:a Kw:NOT Kw:LIKE {Id:'x%'} Kw:ESCAPE {Id:'!'}"_qs;
    QTest::newRow("IS NOT DISTINCT FROM")
        << u"a IS NOT DISTINCT FROM b"_qs << u"Id:a Kw:IS Kw:NOT Kw:DISTINCT Kw:FROM {Id:b}"_qs;
    QTest::newRow("postfix null tests") << u"a ISNULL OR b NOT NULL"_qs
                                        << u"Id:a Kw:ISNULL Kw:OR {Id:b Kw:NOT Kw:NULL}"_qs;
    // The type name may be left out before the closing parenthesis. At the end of the text the
    // same gap is an error, which the listing row for "SELECT CAST(1 AS" covers.
    QTest::newRow("CAST without a type") << u"CAST(x AS)"_qs << u"Kw:CAST Open:( {Id:x} Kw:AS Close:)"_qs;
    QTest::newRow("parameter name beginning with a digit") << u":1 + @2x"_qs << u"Param::1 Op:+ {Param:@2x}"_qs;
    QTest::newRow("IN list") << u"a IN (1, 2)"_qs << u"Id:a Kw:IN Open:( {Int:1} Comma:, {Int:2} Close:)"_qs;
    QTest::newRow("IN empty list") << u"a IN ()"_qs << u"Id:a Kw:IN Open:( Close:)"_qs;
    QTest::newRow("IN table") << u"a IN main.t"_qs << u"Id:a Kw:IN Id:main Dot:. Id:t"_qs;
    // A name after IN may be a table or a function, and what follows the name decides: with an
    // opening parenthesis it becomes a Function item with arguments, otherwise it stays an Id.
    QTest::newRow("IN table-valued function") << u"a IN f(1)"_qs << u"Id:a Kw:IN Function:f Open:( {Int:1} Close:)"_qs;
    QTest::newRow("IN sub-query") << u"a IN (SELECT 1)"_qs << u"Id:a Kw:IN Open:( <select cols {Int:1}> Close:)"_qs;
    QTest::newRow("COLLATE after the operand") << u"a COLLATE nocase"_qs << u"Id:a Kw:COLLATE Collate:nocase"_qs;
    QTest::newRow("FILTER and a named window")
        << u"count(*) FILTER (WHERE x > 1) OVER w"_qs
        << u"Function:count Open:( All:* Close:) Kw:FILTER Open:( Kw:WHERE {Id:x Op:> {Int:1}} Close:) Kw:OVER "
           "Id:w"_qs;
    // An ordering term is written as its expression followed by collation, direction and NULLS
    // order with bars between them. An absent part leaves its place empty, so "|DESC|" has neither
    // a collation nor a NULLS order.
    QTest::newRow("DISTINCT argument and ordered arguments")
        << u"group_concat(DISTINCT a, ',' ORDER BY b DESC)"_qs
        << u"Function:group_concat Open:( Kw:DISTINCT {Id:a} Comma:, {Id:','} Kw:ORDER Kw:BY <term {Id:b} |DESC|> "
           "Close:)"_qs;
    QTest::newRow("window definition")
        << u"sum(x) OVER (base PARTITION BY a, b ORDER BY c NULLS LAST ROWS BETWEEN 1 PRECEDING AND UNBOUNDED "
           "FOLLOWING EXCLUDE NO OTHERS)"_qs
        << u"Function:sum Open:( {Id:x} Close:) Kw:OVER <window Open:( Id:base Kw:PARTITION Kw:BY {Id:a} Comma:, "
           "{Id:b} Kw:ORDER Kw:BY <term {Id:c} ||LAST> Kw:ROWS Kw:BETWEEN {Int:1} Kw:PRECEDING Kw:AND Kw:UNBOUNDED "
           "Kw:FOLLOWING Kw:EXCLUDE Kw:NO Kw:OTHERS Close:)>"_qs;
    // The numbers of a type size are items of kind Number, not the Int used for literals in
    // expressions. In the next row the several words of a type are joined into a single Id item.
    QTest::newRow("CAST with a sized type")
        << u"CAST(x AS DECIMAL(10,2))"_qs
        << u"Kw:CAST Open:( {Id:x} Kw:AS Id:DECIMAL Open:( Number:10 Comma:, Number:2 Close:) Close:)"_qs;
    QTest::newRow("CAST with several type words")
        << u"CAST(x AS UNSIGNED BIG INT)"_qs << u"Kw:CAST Open:( {Id:x} Kw:AS Id:UNSIGNED BIG INT Close:)"_qs;
    QTest::newRow("CASE with operand") << u"CASE a WHEN 1 THEN 'x' WHEN 2 THEN 'y' ELSE 'z' END"_qs
                                       << u"Kw:CASE {Id:a} Kw:WHEN {Int:1} Kw:THEN {Id:'x'} Kw:WHEN {Int:2} Kw:THEN "
                                          "{Id:'y'} Kw:ELSE {Id:'z'} Kw:END"_qs;
    QTest::newRow("EXISTS") << u"NOT EXISTS (VALUES (1))"_qs
                            << u"Kw:NOT {Kw:EXISTS Open:( <select VALUES row({Int:1})> Close:)}"_qs;
    QTest::newRow("row value")
        << u"(a, b) = (1, 2)"_qs
        << u"Open:( {Id:a} Comma:, {Id:b} Close:) Op:= {Open:( {Int:1} Comma:, {Int:2} Close:)}"_qs;
    QTest::newRow("RAISE keeps the rendered message")
        << u"RAISE(ABORT, 'it''s bad')"_qs << u"<raise ABORT 'it''s bad'>"_qs;
    QTest::newRow("RAISE IGNORE") << u"RAISE(IGNORE)"_qs << u"<raise IGNORE >"_qs;
    QTest::newRow("current time words") << u"CURRENT_TIMESTAMP"_qs << u"Kw:CURRENT_TIMESTAMP"_qs;
    QTest::newRow("non-reserved keywords are names")
        << u"key + action + temp"_qs << u"Id:key Op:+ {Id:action} Op:+ {Id:temp}"_qs;
    // The two arrows share one precedence level, so the chain stays flat and is read from left to
    // right.
    QTest::newRow("JSON arrows") << u"j -> '$.a' ->> '$.b'"_qs << u"Id:j Op:-> {Id:'$.a'} Op:->> {Id:'$.b'}"_qs;
}

// Puts SELECT in front of the expression and describes the expression of the first result column.
// A comma outside parentheses would start a second column that is not looked at, so rows must keep
// their commas inside brackets.
void TSQLiteBaseParserTest::BuildsExpressionItems()
{
    QFETCH(QString, expression);
    QFETCH(QString, items);

    const auto parser = Parsed(u"SELECT "_qs + expression);
    // QVERIFY2 leaves the test function on failure, so the pointers below are followed only after
    // a clean parse.
    QVERIFY2(parser->Successful(), qPrintable(parser->ErrorMessage()));
    const auto *select = dynamic_cast<const TSelectStmt *>(parser->SQLList().First());
    QVERIFY(select);
    const TResultColumn *column = select->SelectCore()->Columns().First();
    QVERIFY(column->Expr());
    QCOMPARE(DescribeItems(*column->Expr()), items);
}

// A bare alias is written with a tilde and one with the AS keyword as "AS name", because the
// objects remember which form was used. Join operators and the separator of LIMIT stand in square
// brackets.
void TSQLiteBaseParserTest::BuildsQueryObjects_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("objects");

    QTest::newRow("bare alias") << u"SELECT a b FROM t"_qs << u"cols {Id:a} ~b from table t"_qs;
    // LEFT directly after a table name could pass for a bare alias. It has to be read as the start
    // of the join, which leaves t without an alias and gives one join operator, LEFT JOIN.
    QTest::newRow("join words are no aliases")
        << u"SELECT a FROM t LEFT JOIN u ON t.id = u.id"_qs
        << u"cols {Id:a} from table t [LEFT JOIN] table u ON{Id:t Dot:. Id:id Op:= {Id:u Dot:. Id:id}}"_qs;
    // The words of the join operator keep their spelling and case, including the optional OUTER,
    // so the text can be written back unchanged.
    QTest::newRow("join keywords as written") << u"select * from a natural left outer join b"_qs
                                              << u"cols * from table a [natural left outer join] table b"_qs;
    QTest::newRow("comma, cross and using joins")
        << u"SELECT * FROM a, b CROSS JOIN c JOIN d USING (x, y)"_qs
        << u"cols * from table a [,] table b [CROSS JOIN] table c [JOIN] table d USING(x,y)"_qs;
    QTest::newRow("parenthesised join") << u"SELECT * FROM (a JOIN b USING (id))"_qs
                                        << u"cols * from (join table a [JOIN] table b USING(id))"_qs;
    QTest::newRow("sub-query with alias")
        << u"SELECT * FROM (SELECT 1) AS s"_qs << u"cols * from (select cols {Int:1}) AS s"_qs;
    QTest::newRow("table-valued function with alias") << u"SELECT * FROM json_each(x) j"_qs
                                                      << u"cols * from function {Function:json_each Open:( {Id:x} "
                                                         "Close:)} ~j"_qs;
    QTest::newRow("schema-qualified function") << u"SELECT * FROM main.json_each(x)"_qs
                                               << u"cols * from function main.{Function:json_each Open:( {Id:x} "
                                                  "Close:)}"_qs;
    QTest::newRow("table with schema, alias and index hint")
        << u"SELECT * FROM main.t AS x INDEXED BY i, u NOT INDEXED"_qs
        << u"cols * from table main.t AS x indexed i [,] table u not-indexed"_qs;
    // t.* and t.a differ only after the dot. The first becomes a star column that carries a table
    // name, the second an ordinary expression column with three items.
    QTest::newRow("table star") << u"SELECT t.* FROM t"_qs << u"cols t.* from table t"_qs;
    QTest::newRow("table column is an expression")
        << u"SELECT t.a FROM t"_qs << u"cols {Id:t Dot:. Id:a} from table t"_qs;
    QTest::newRow("alias with AS, quoted")
        << u"SELECT a AS \"x y\", b 'z'"_qs << u"cols {Id:a} AS \"x y\",{Id:b} ~'z'"_qs;
    QTest::newRow("VALUES rows") << u"VALUES (1,2),(3,4)"_qs << u"VALUES row({Int:1},{Int:2}) row({Int:3},{Int:4})"_qs;
    // The separator has to be recorded because it changes the meaning: with a comma the first
    // number is the offset, so LIMIT 5, 10 skips 5 rows and returns 10, while OFFSET puts the
    // count first.
    QTest::newRow("compound with ORDER BY and comma LIMIT")
        << u"SELECT 1 UNION ALL SELECT 2 ORDER BY 1 LIMIT 5, 10"_qs
        << u"cols {Int:1} |UNION ALL| cols {Int:2} order {Int:1} || LIMIT {Int:5} [,] {Int:10}"_qs;
    QTest::newRow("INTERSECT and EXCEPT") << u"SELECT 1 INTERSECT SELECT 2 EXCEPT VALUES (3)"_qs
                                          << u"cols {Int:1} |INTERSECT| cols {Int:2} |EXCEPT| VALUES row({Int:3})"_qs;
    QTest::newRow("LIMIT OFFSET") << u"SELECT a FROM t LIMIT 10 OFFSET 5"_qs
                                  << u"cols {Id:a} from table t LIMIT {Int:10} [OFFSET] {Int:5}"_qs;
    // A COLLATE at the end of an ordering term is taken out of the expression and kept as the
    // collation of the term. The expression is then just a, followed by nocase, DESC and FIRST in
    // their own places.
    QTest::newRow("ordering term keeps its COLLATE")
        << u"SELECT * FROM t ORDER BY a COLLATE nocase DESC NULLS FIRST, b"_qs
        << u"cols * from table t order {Id:a} nocase|DESC|FIRST,{Id:b} ||"_qs;
    // Only the outermost COLLATE moves to the term. The one inside the parentheses of lower()
    // remains an item of that argument, so two collations of one term do not get mixed up.
    QTest::newRow("COLLATE inside an ordering term stays in the expression")
        << u"SELECT * FROM t ORDER BY lower(a COLLATE nocase) COLLATE binary"_qs
        << u"cols * from table t order {Function:lower Open:( {Id:a Kw:COLLATE Collate:nocase} Close:)} binary||"_qs;
    QTest::newRow("HAVING without GROUP BY")
        << u"SELECT count(*) FROM t HAVING count(*) > 2"_qs
        << u"cols {Function:count Open:( All:* Close:)} from table t having {Function:count Open:( All:* Close:) Op:> "
           "{Int:2}}"_qs;
    QTest::newRow("alias of a string with a doubled quote")
        << u"SELECT a 'it''s', b AS 'x y' FROM t"_qs << u"cols {Id:a} ~'it''s',{Id:b} AS 'x y' from table t"_qs;
    // TRUE is not reserved, so after a finished operand it serves as an alias. NULL in the same
    // place is refused, as a later table checks.
    QTest::newRow("TRUE after an operand is an alias") << u"SELECT 1 TRUE"_qs << u"cols {Int:1} ~TRUE"_qs;
    QTest::newRow("DISTINCT, WHERE, GROUP BY and HAVING")
        << u"SELECT DISTINCT a FROM t WHERE b > 1 GROUP BY a, c HAVING count(*) > 2"_qs
        << u"DISTINCT cols {Id:a} from table t where {Id:b Op:> {Int:1}} group {Id:a},{Id:c} having "
           "{Function:count Open:( All:* Close:) Op:> {Int:2}}"_qs;
    QTest::newRow("named windows") << u"SELECT ALL 1 FROM t WINDOW w AS (ORDER BY a), v AS (w ROWS 1 PRECEDING)"_qs
                                   << u"ALL cols {Int:1} from table t window w <Open:( Kw:ORDER Kw:BY <term {Id:a} "
                                      "||> Close:)> window v <Open:( Id:w Kw:ROWS {Int:1} Kw:PRECEDING Close:)>"_qs;
    QTest::newRow("NOT MATERIALIZED common table expression")
        << u"WITH x AS NOT MATERIALIZED (SELECT 1) SELECT * FROM x"_qs
        << u"WITH x NOT MATERIALIZED [cols {Int:1}] main[cols * from table x]"_qs;
    QTest::newRow("recursive CTE with columns")
        << u"WITH RECURSIVE c(n, m) AS MATERIALIZED (VALUES (1, 2)), d AS (SELECT 3) SELECT n FROM c"_qs
        << u"WITH RECURSIVE c(n,m) MATERIALIZED [VALUES row({Int:1},{Int:2})], d [cols {Int:3}] main[cols {Id:n} "
           "from table c]"_qs;
    // A WITH statement is also valid as a parenthesised source, so the sub-query is described with
    // its own list of common tables and its main query.
    QTest::newRow("nested WITH as a sub-query")
        << u"SELECT * FROM (WITH c AS (SELECT 1) SELECT * FROM c)"_qs
        << u"cols * from (select WITH c [cols {Int:1}] main[cols * from table c])"_qs;
}

void TSQLiteBaseParserTest::BuildsQueryObjects()
{
    QFETCH(QString, sql);
    QFETCH(QString, objects);

    const auto parser = Parsed(sql);
    QVERIFY2(parser->Successful(), qPrintable(parser->ErrorMessage()));
    QCOMPARE(parser->SQLList().Count(), 1);
    QCOMPARE(DescribeSelect(parser->SQLList().First()), objects);
}

// The expected text is the parser's objects written out in the default style: keywords in
// capitals, names in square brackets, clauses on lines of their own.
void TSQLiteBaseParserTest::RendersParsedQueriesBack_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");

    QTest::newRow("where with BETWEEN") << u"select a from t where x between 1 and 2 and y = 3"_qs
                                        << Crlf(u"SELECT [a]\nFROM   [t]\nWHERE  [x] BETWEEN 1 AND 2 AND [y] = 3"_qs);
    QTest::newRow("left join") << u"SELECT a FROM t LEFT JOIN u ON t.id = u.id"_qs
                               << Crlf(u"SELECT [a]\nFROM   [t]\n       LEFT JOIN [u] ON [t].[id] = [u].[id]"_qs);
    QTest::newRow("ordering with collation") << u"SELECT * FROM t ORDER BY a COLLATE nocase"_qs
                                             << Crlf(u"SELECT *\nFROM   [t]\nORDER  BY [a] COLLATE [nocase]"_qs);
    QTest::newRow("cast with size") << u"SELECT CAST(x AS DECIMAL(10,2))"_qs
                                    << u"SELECT CAST ([x] AS [DECIMAL] (10, 2))"_qs;
    QTest::newRow("window function") << u"SELECT sum(x) OVER (PARTITION BY a ORDER BY b) FROM t"_qs
                                     << Crlf(u"SELECT SUM ([x]) OVER (PARTITION BY [a] ORDER BY [b])\nFROM   [t]"_qs);
    QTest::newRow("common table expression")
        << u"WITH x AS NOT MATERIALIZED (SELECT 1) SELECT * FROM x"_qs
        << Crlf(u"WITH\n  [x] AS NOT MATERIALIZED(\n    SELECT 1\n  )\nSELECT *\nFROM   [x]"_qs);
}

// Checks the writer twice. The text must match exactly, and it must also be a fixed point: parsing
// it and writing it again may change nothing.
void TSQLiteBaseParserTest::RendersParsedQueriesBack()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);

    const auto parser = Parsed(sql);
    QVERIFY2(parser->Successful(), qPrintable(parser->ErrorMessage()));
    QCOMPARE(parser->SQLList().First()->Text(), text);
    // The rendered text parses again into the same text.
    const auto again = Parsed(text);
    QVERIFY2(again->Successful(), qPrintable(again->ErrorMessage()));
    QCOMPARE(again->SQLList().First()->Text(), text);
}

// Each listing repeats the source with a seven-character margin of line number and blanks, then a
// marker line of five stars with a caret and the message. Blanks in these strings are significant,
// since the caret column is part of what is compared.
void TSQLiteBaseParserTest::WritesExactErrorListings_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("listing");

    QTest::newRow("one line, error at the first symbol")
        << u"FROM t"_qs << u"    1  FROM t\r\n*****   ^ invalid sql_stmt\r\n\r\n    1 error"_qs;
    // FROM starts at index 7 of the line, which is column 14 behind the margin. The marker has
    // five stars and ten blanks, so the caret is at column 15, one to the right of the symbol.
    QTest::newRow("one line: the caret stands one further right")
        << u"SELECT FROM t"_qs << u"    1  SELECT FROM t\r\n*****          ^ ident expected\r\n\r\n    1 error"_qs;
    QTest::newRow("CRLF lines: caret below the symbol, tabs kept")
        << u"SELECT a,\r\n\t\tb +\r\nFROM t"_qs
        << u"    1  SELECT a,\r\n    2  \t\tb +\r\n    3  FROM t\r\n*****  ^ invalid operand_inner\r\n\r\n    1 error"_qs;
    // The marker line repeats the tab of the source line and then adds 13 blanks for "FROM t WHERE
    // ". The caret thus lines up with the parenthesis at any tab width.
    QTest::newRow("CRLF: error in the second line")
        << u"SELECT *\r\n\tFROM t WHERE )"_qs
        << u"    1  SELECT *\r\n    2  \tFROM t WHERE )\r\n*****  \t             ^ invalid operand_inner\r\n\r\n    1 error"_qs;
    QTest::newRow("lone LF: first line one further right, later lines below")
        << u"SELECT (1\nFROM t"_qs
        << u"    1  SELECT (1\r\n    2  FROM t\r\n*****  ^ \")\" expected\r\n\r\n    1 error"_qs;
    // The text ends right after a line break, so the error lies at the start of a second line that
    // holds nothing. The listing prints no source line for it, just the marker.
    QTest::newRow("error at the end after the last line break")
        << u"SELECT a FROM\r\n"_qs << u"    1  SELECT a FROM\r\n*****  ^ ident expected\r\n\r\n    1 error"_qs;
    // Both errors belong to the same source line, so it is printed once with two markers below it.
    // With more than one error the summary ends in a line break, which the form for a single error
    // does not have.
    QTest::newRow("two errors far apart") << u"SELECT (1 FROM t WHERE a = )"_qs
                                          << u"    1  SELECT (1 FROM t WHERE a = )\r\n"
                                             "*****             ^ \")\" expected\r\n"
                                             "*****                              ^ invalid operand_inner\r\n"
                                             "\r\n    2 errors\r\n"_qs;
    // The type name and the closing parenthesis are both missing at the end of the text, but no
    // symbol has been consumed between the two failures. Only the first one is listed.
    QTest::newRow("an error right after another is not recorded")
        << u"SELECT CAST(1 AS"_qs
        << u"    1  SELECT CAST(1 AS\r\n*****                   ^ ident expected\r\n\r\n    1 error"_qs;
    QTest::newRow("unrecognised text")
        << u"SELECT a ] b"_qs << u"    1  SELECT a ] b\r\n*****            ^ EOF expected\r\n\r\n    1 error"_qs;
    QTest::newRow("reserved word as a name") << u"SELECT a FROM t AS select"_qs
                                             << u"    1  SELECT a FROM t AS select\r\n"
                                                "*****                      ^ ident expected\r\n\r\n    1 error"_qs;
    QTest::newRow("invalid join after NATURAL") << u"SELECT * FROM a NATURAL b"_qs
                                                << u"    1  SELECT * FROM a NATURAL b\r\n"
                                                   "*****                           ^ invalid join_op\r\n\r\n"
                                                   "    1 error"_qs;
    QTest::newRow("invalid frame") << u"SELECT sum(a) OVER (ROWS x) FROM t"_qs
                                   << u"    1  SELECT sum(a) OVER (ROWS x) FROM t\r\n"
                                      "*****                             ^ invalid frame_limit_expr\r\n\r\n"
                                      "    1 error"_qs;
    QTest::newRow("invalid NULLS order") << u"SELECT a FROM t ORDER BY a NULLS NONE"_qs
                                         << u"    1  SELECT a FROM t ORDER BY a NULLS NONE\r\n"
                                            "*****                                    ^ invalid ordering_term\r\n\r\n"
                                            "    1 error"_qs;
    QTest::newRow("WITH without a main statement") << u"WITH c AS (SELECT 1)"_qs
                                                   << u"    1  WITH c AS (SELECT 1)\r\n"
                                                      "*****                       ^ invalid with_stmt\r\n\r\n"
                                                      "    1 error"_qs;
}

// Checks that the parse failed before comparing, because a successful parse leaves the listing
// empty.
void TSQLiteBaseParserTest::WritesExactErrorListings()
{
    QFETCH(QString, sql);
    QFETCH(QString, listing);

    const auto parser = Parsed(sql);
    QVERIFY(!parser->Successful());
    QCOMPARE(parser->ListText(), listing);
}

// The WHERE keyword has no expression after it, yet the statement is in the list with both
// columns, its source and a WHERE object. Code that walks a failed parse must expect such objects
// to be incomplete.
void TSQLiteBaseParserTest::KeepsObjectsBuiltBeforeAnError()
{
    const auto parser = Parsed(u"SELECT a, b FROM t WHERE"_qs);
    QVERIFY(!parser->Successful());
    QCOMPARE(parser->SQLList().Count(), 1);
    const auto *select = dynamic_cast<const TSelectStmt *>(parser->SQLList().First());
    QVERIFY(select);
    QCOMPARE(select->SelectCore()->Columns().Count(), 2);
    QVERIFY(select->SelectCore()->JoinSource());
    QVERIFY(select->SelectCore()->Where());
}

void TSQLiteBaseParserTest::RendersStatementsBuiltAroundErrors_data()
{
    QTest::addColumn<QString>("sql");

    // Parts missing after an error stay empty (no source, no expression); rendering must cope.
    QTest::newRow("source that is no source") << u"SELECT * FROM (1)"_qs;
    QTest::newRow("number as source") << u"SELECT * FROM 5"_qs;
    QTest::newRow("join without source") << u"SELECT * FROM t JOIN"_qs;
    QTest::newRow("join constraint without expression") << u"SELECT * FROM t JOIN u ON"_qs;
    QTest::newRow("compound without core") << u"SELECT a FROM t UNION"_qs;
    QTest::newRow("alias at the end") << u"SELECT a AS"_qs;
    QTest::newRow("WITH without main statement") << u"WITH c AS (SELECT 1)"_qs;
    QTest::newRow("open CAST") << u"SELECT CAST("_qs;
    QTest::newRow("open VALUES row") << u"VALUES ("_qs;
    QTest::newRow("open window") << u"SELECT sum(a) OVER ("_qs;
    QTest::newRow("ORDER BY without term") << u"SELECT a FROM t ORDER BY"_qs;
    QTest::newRow("LIMIT without expression") << u"SELECT 1 LIMIT"_qs;
}

// One statement must be kept despite the error, and the list must be able to write it out. None of
// the inputs contains U+0000, so one in the result would have been produced by the parser or the
// writer.
void TSQLiteBaseParserTest::RendersStatementsBuiltAroundErrors()
{
    QFETCH(QString, sql);

    const auto parser = Parsed(sql);
    QVERIFY(!parser->Successful());
    QCOMPARE(parser->SQLList().Count(), 1);
    const QString text = parser->SQLList().Text();
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.contains(QChar(0)));
}

// A text is built as prefix, the opening part repeated, the inner part, then the closing part
// repeated as often. Two levels of the BETWEEN row give "SELECT 1 BETWEEN 1 BETWEEN 1 AND 1 AND
// 1". NOT has nothing to close, so its last column is empty.
void TSQLiteBaseParserTest::GivesUpOnNestingDeeperThanTheLimit_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QString>("close");

    QTest::newRow("parentheses") << u"SELECT "_qs << u"("_qs << u"1"_qs << u")"_qs;
    QTest::newRow("BETWEEN in BETWEEN lower bounds") << u"SELECT "_qs << u"1 BETWEEN "_qs << u"1"_qs << u" AND 1"_qs;
    QTest::newRow("prefix NOT") << u"SELECT "_qs << u"NOT "_qs << u"1"_qs << QString();
    QTest::newRow("function arguments") << u"SELECT "_qs << u"abs("_qs << u"1"_qs << u")"_qs;
    QTest::newRow("CASE operands") << u"SELECT "_qs << u"CASE WHEN 1 THEN "_qs << u"1"_qs << u" END"_qs;
    QTest::newRow("sub-queries") << u"SELECT "_qs << u"(SELECT "_qs << u"1"_qs << u")"_qs;
    QTest::newRow("parenthesised sources") << u"SELECT * FROM "_qs << u"("_qs << u"t"_qs << u")"_qs;
}

// Checks both sides of the limit: ten levels below it the text must parse, and far above it the
// parser must stop with an error instead of running out of stack. The exact level at which it
// stops is left open.
void TSQLiteBaseParserTest::GivesUpOnNestingDeeperThanTheLimit()
{
    QFETCH(QString, prefix);
    QFETCH(QString, open);
    QFETCH(QString, inner);
    QFETCH(QString, close);

    const auto nested = [&](int levels) { return prefix + open.repeated(levels) + inner + close.repeated(levels); };
    const auto within = Parsed(nested(TSQLiteBaseParser::MaxNesting - 10));
    QVERIFY2(within->Successful(), qPrintable(within->FriendlyErrorMessage()));

    // Far deeper than the stack would bear: one error, and the parse ends.
    const auto deep = Parsed(nested(200000));
    QCOMPARE(int(deep->ErrorList().size()), 1);
    const TCocoError &error = deep->ErrorList().front();
    // The nesting error has no built-in name, so its text takes the general form of number plus
    // data, here with the limit written out in the data.
    QCOMPARE(deep->ErrorStr(error.ErrorCode(), error.Data()), u"Error: 233 (nested more than 2000 levels deep)"_qs);
}

void TSQLiteBaseParserTest::FitsTheNestingLimitIntoAWorkerStack()
{
    QFETCH(QString, prefix);
    QFETCH(QString, open);
    QFETCH(QString, inner);
    QFETCH(QString, close);

    // The worker threads that parse get WorkerStackSize; parsing and writing back the deepest
    // text the parser takes must leave a good part of it free, in every build.
    const auto stackUsed = [&](int levels) {
        const QString sql = prefix + open.repeated(levels) + inner + close.repeated(levels);
        bool successful = false;
        const std::size_t used = StackBytesUsed(WorkerStackSize, [&] {
            // The QVERIFY macros return from the enclosing function, which would be the lambda and
            // not the test. The outcome is passed out through a captured flag instead.
            const auto parser = Parsed(sql);
            successful = parser->Successful() && !parser->SQLList().Text().isEmpty();
        });
        return successful ? used : std::size_t(0);
    };
    const int deepest = TSQLiteBaseParser::MaxNesting - 10;
    const std::size_t shallow = stackUsed(100);
    const std::size_t deep = stackUsed(deepest);
    QVERIFY(shallow > 0);
    QVERIFY(deep > 0);
    // Taking the difference of two depths removes the fixed cost of a parse, so the quotient is
    // the cost of one level. With a limit of 2000 the difference is divided by 1990 - 100 = 1890
    // levels.
    qInfo("%zu bytes of stack a level, %zu bytes at %d levels", (deep - shallow) / std::size_t(deepest - 100), deep,
          deepest);
    // Half of the worker's stack has to stay free. Raising the nesting limit, or adding large
    // locals to the recursive productions, can break this check even when all texts still parse.
    QVERIFY2(deep < WorkerStackSize / 2, qPrintable(QString::number(deep)));
}

// There is no AND anywhere in the text, but the limit is reached long before the parser could miss
// the first one. The single error must be the nesting error, with no further errors added as the
// open levels unwind.
void TSQLiteBaseParserTest::GivesUpOnAnOpenBetweenChain()
{
    // Every BETWEEN waits for its AND: the chain nests as deep as it is long.
    const auto deep = Parsed(u"SELECT "_qs + u"1 BETWEEN "_qs.repeated(50000) + u"1"_qs);
    QCOMPARE(int(deep->ErrorList().size()), 1);
    const TCocoError &error = deep->ErrorList().front();
    QCOMPARE(error.ErrorCode(), TSQLiteBaseParser::NestingError);
}

void TSQLiteBaseParserTest::ReadsLongOperatorChainsFlat_data()
{
    QTest::addColumn<QString>("link");

    QTest::newRow("AND") << u" AND 1"_qs;
    QTest::newRow("OR") << u" OR 1"_qs;
    QTest::newRow("+") << u" + 1"_qs;
    QTest::newRow("*") << u" * 1"_qs;
    QTest::newRow("||") << u" || 1"_qs;
    QTest::newRow("=") << u" = 1"_qs;
    QTest::newRow("IS") << u" IS 1"_qs;
    // Each link goes from loose to tight and back to AND. The tighter operators nest a few levels
    // inside one link, and the next AND returns to the outer list, so the depth does not grow with
    // the number of links.
    QTest::newRow("mixed levels") << u" AND 1 = 1 + 1 * 1"_qs;
}

void TSQLiteBaseParserTest::ReadsLongOperatorChainsFlat()
{
    QFETCH(QString, link);

    // Far longer than the nesting limit: a chain of one level is read in one list, without
    // nesting, and written back in one pass (each item moved once).
    const int links = 20000;
    const auto parser = Parsed(u"SELECT 1"_qs + link.repeated(links));
    QVERIFY2(parser->Successful(), qPrintable(parser->FriendlyErrorMessage()));
    const QString text = parser->SQLList().Text();
    // Counting the digit shows that no operand was lost or doubled. A plain link has one, giving
    // 20000 + 1; the mixed link has four, giving 80000 + 1.
    QCOMPARE(int(text.count(u'1')), links * int(link.count(u'1')) + 1);
    const auto again = Parsed(text);
    QVERIFY2(again->Successful(), qPrintable(again->FriendlyErrorMessage()));
    QCOMPARE(again->SQLList().Text(), text);
}

// These texts sit close to valid ones, so a loosened production shows up here. The test checks
// that the parse fails, not which error is reported.
void TSQLiteBaseParserTest::RefusesWhatSQLiteRefuses_data()
{
    QTest::addColumn<QString>("sql");

    QTest::newRow("bare NULL after an operand") << u"SELECT 1 NULL"_qs;
    // After an operand NOT has to continue as a form such as NOT NULL, NOT LIKE or NOT IN. TRUE
    // does not follow it, although TRUE alone would be accepted as an alias.
    QTest::newRow("NOT TRUE after an operand") << u"SELECT 1 NOT TRUE"_qs;
    QTest::newRow("DISTINCT FROM without IS") << u"SELECT a DISTINCT FROM b"_qs;
    // The semicolon lies inside the open string, so it separates nothing and the text after it is
    // no second statement.
    QTest::newRow("unterminated string after a statement") << u"SELECT 1 'open; SELECT 2"_qs;
    // The first statement is complete, but an error in a later one still makes the parse as a
    // whole unsuccessful.
    QTest::newRow("unterminated name after a statement") << u"SELECT 1; SELECT [open"_qs;
    QTest::newRow("unterminated quoted name as a column") << u"SELECT \"open"_qs;
    QTest::newRow("unterminated parameter parenthesis") << u"SELECT $a(x"_qs;
    QTest::newRow("pragma without a value") << u"PRAGMA foreign_keys ="_qs;
    QTest::newRow("pragma with a semicolon as value") << u"PRAGMA foreign_keys = ;"_qs;
    QTest::newRow("pragma with a sign only") << u"PRAGMA cache_size = -"_qs;
    QTest::newRow("pragma with an operator in parentheses") << u"PRAGMA table_info(*)"_qs;
}

void TSQLiteBaseParserTest::RefusesWhatSQLiteRefuses()
{
    QFETCH(QString, sql);

    const auto parser = Parsed(sql);
    QVERIFY(!parser->Successful());
}

// U+0000 and U+001A can be mistaken for the end of the text by a scanner. Inside quotes they are
// ordinary characters, and what follows them must survive as well.
void TSQLiteBaseParserTest::KeepsEveryCharacterOfAQuotedToken_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");

    const QChar nul(0);
    const QChar sub(0x1A);
    QTest::newRow("U+001A in a string") << u"INSERT INTO t(b) VALUES ('x"_qs + sub + u"y')"_qs
                                        << u"VALUES ('x"_qs + sub + u"y')"_qs;
    QTest::newRow("U+0000 in a quoted name")
        << u"SELECT [a"_qs + nul + u"b] FROM t"_qs << u"SELECT [a"_qs + nul + u"b]\r\nFROM   [t]"_qs;
    // The key is written back as a blob with one byte per character: k is 6B, U+0000 is 00 and z
    // is 7A. A scanner that stopped at the zero would lose the last two bytes.
    QTest::newRow("U+0000 in an ATTACH key") << u"ATTACH 'f.db' AS x KEY 'k"_qs + nul + u"z'"_qs << u"KEY x'6B007A'"_qs;
}

void TSQLiteBaseParserTest::KeepsEveryCharacterOfAQuotedToken()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);

    const auto parser = Parsed(sql);
    QVERIFY2(parser->Successful(), qPrintable(parser->FriendlyErrorMessage()));
    QVERIFY2(parser->SQLList().Text().contains(text), qPrintable(parser->SQLList().Text()));
}

// Error numbers fall into ranges: up to 185 they name an expected symbol, 186 stands for an
// unrecognised one, 187 to 232 name the production that failed, and higher numbers have no name.
// The rows test the edges, so a grammar change that renumbers symbols fails here.
void TSQLiteBaseParserTest::NamesErrorsBySymbolAndProduction_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("text");

    QTest::newRow("EOF") << 0 << QString() << u"EOF expected"_qs;
    QTest::newRow("ident") << 1 << QString() << u"ident expected"_qs;
    QTest::newRow("integer literal") << 2 << QString() << u"integer_literal expected"_qs;
    QTest::newRow("bind parameter") << 6 << QString() << u"bind_param expected"_qs;
    QTest::newRow("semicolon") << 7 << QString() << u"\";\" expected"_qs;
    QTest::newRow("SELECT") << 133 << QString() << u"\"SELECT\" expected"_qs;
    QTest::newRow("vertical bar") << 167 << QString() << u"\"|\" expected"_qs;
    QTest::newRow("TIES") << 185 << QString() << u"\"TIES\" expected"_qs;
    QTest::newRow("unrecognised symbol") << 186 << QString() << u"not expected"_qs;
    QTest::newRow("first production") << 187 << QString() << u"invalid frame_limit_expr"_qs;
    QTest::newRow("operand") << 194 << QString() << u"invalid operand"_qs;
    QTest::newRow("foreign key rule") << 206 << QString() << u"invalid foreign_key_rule"_qs;
    QTest::newRow("last production") << 232 << QString() << u"invalid sql_stmt"_qs;
    // Data made of blanks counts as no data, so the parentheses are left out. The next row shows
    // the form with data.
    QTest::newRow("unknown without data") << 233 << u"  "_qs << u"Error: 233"_qs;
    QTest::newRow("unknown with data") << 500 << u"x"_qs << u"Error: 500 (x)"_qs;
}

void TSQLiteBaseParserTest::NamesErrorsBySymbolAndProduction()
{
    QFETCH(int, code);
    QFETCH(QString, data);
    QFETCH(QString, text);

    TSQLiteBaseParser parser;
    QCOMPARE(parser.ErrorStr(code, data), text);
}

// The handler supplies the text for 300, which has no built-in name, but is passed over for 1,
// which has one. A handler can therefore add messages but not replace those of the grammar.
void TSQLiteBaseParserTest::AsksTheCustomHandlerForUnknownErrorNumbers()
{
    TSQLiteBaseParser parser;
    parser.SetOnCustomError(
        [](TCocoRGrammar &, int code, const QString &data) { return u"custom "_qs + QString::number(code) + data; });
    QCOMPARE(parser.ErrorStr(300, u"!"_qs), u"custom 300!"_qs);
    QCOMPARE(parser.ErrorStr(1, QString()), u"ident expected"_qs);
}

void TSQLiteBaseParserTest::RunsAgainFromAnEmptyStatementList()
{
    TSQLiteBaseParser parser;
    parser.SetSourceStream(u"SELECT 1; SELECT 2"_qs);
    parser.Execute();
    QCOMPARE(parser.SQLList().Count(), 2);
    // Execute() leaves the source empty, so each run needs its own SetSourceStream() call first.
    QVERIFY(parser.SourceStream().isEmpty());
    parser.SetSourceStream(u"SELECT 3 ORDER BY 1 COLLATE x"_qs);
    parser.Execute();
    QVERIFY(parser.Successful());
    // The count is 1 and not 3: the statements of the first run are dropped when the second
    // begins, so nothing taken from the list should be used past the next Execute().
    QCOMPARE(parser.SQLList().Count(), 1);
    QVERIFY(parser.ListText().isEmpty());
}

// Compares the verdicts of the grammar and SQLite on generated statements. Known differences are
// declared by group and direction; every entry is false at present, so in each listed group the
// grammar is the more lenient side.
void TSQLiteBaseParserTest::AgreesWithSQLiteOnSyntaxErrorsOfGeneratedCorpus()
{
    const TTestSQLiteLibrary &library = TTestSQLiteLibrary::Instance();
    // Without the library there is nothing to compare with, so the test is reported as skipped
    // rather than passed.
    if (!library.IsLoaded())
        QSKIP(qPrintable(library.LoadError()));
    // The schema is created before the loop so that the statements are prepared against existing
    // tables. A failure here ends the test at once, before it could distort the comparison.
    TTestSQLiteConnection connection;
    for (const QString &sql : SelectCorpusSchema())
        QCOMPARE(connection.Exec(sql), QString());

    // Where the grammar differs from SQLite by its own rules, the direction it differs in:
    // true when the grammar parser rejects what SQLite accepts. Every group must show its difference.
    const std::map<QString, bool> differences = {
        {u"digit separators"_qs, false},
        {u"blob with an odd digit count"_qs, false},
        {u"alias after a star"_qs, false},
        {u"number run into a name"_qs, false},
        {u"ORDER BY in function arguments"_qs, false},
        {u"unbounded frame bounds"_qs, false},
        {u"ORDER BY or LIMIT after VALUES"_qs, false},
        {u"blank inside a parameter's parenthesis"_qs, false},
    };

    TCorpusAgreement agreement(differences);
    for (const TCorpusStatement &statement : GenerateSelectCorpus(2400)) {
        TSQLiteHelperParser parser;
        parser.SetGenListWhen(TGenListType::glNever);
        parser.SetSQL(statement.SQL);
        const QString message = connection.PrepareError(statement.SQL);
        // The SQLite side counts as a rejection only if the message is a syntax error. Other
        // messages are still passed along for the report.
        agreement.Check(statement, !parser.Successful(), IsSQLiteSyntaxError(message), message);
    }
    const QStringList failures = agreement.Failures();
    // Guards against a corpus that has drifted into mostly invalid text, where both sides could
    // agree by rejecting nearly everything.
    QVERIFY(agreement.ValidCount() >= 2000);
    QVERIFY2(failures.isEmpty(), qPrintable(TCorpusAgreement::Summary(failures)));
}

// Stricter than the corpus test above: there is no list of allowed differences, so a single
// disagreement fails it.
void TSQLiteBaseParserTest::AgreesWithSQLiteOnOperatorExpressions()
{
    const TTestSQLiteLibrary &library = TTestSQLiteLibrary::Instance();
    if (!library.IsLoaded())
        QSKIP(qPrintable(library.LoadError()));
    TTestSQLiteConnection connection;
    QCOMPARE(connection.Exec(u"CREATE TABLE t1(a, b, c)"_qs), QString());

    // Every operator meets every other: the grammar takes exactly what SQLite takes.
    QStringList failures;
    int accepted = 0;
    for (const QString &sql : GenerateOperatorCorpus(3000)) {
        TSQLiteHelperParser parser;
        parser.SetGenListWhen(TGenListType::glNever);
        parser.SetSQL(sql);
        const QString message = connection.PrepareError(sql);
        const bool sqliteRejects = IsSQLiteSyntaxError(message);
        accepted += sqliteRejects ? 0 : 1;
        // One flag means accepted and the other rejected, so equal values are a disagreement: both
        // true when the grammar takes what SQLite refuses, both false in the opposite case.
        if (parser.Successful() == sqliteRejects)
            failures.append(sql + u" -- grammar "_qs + (parser.Successful() ? u"accepts"_qs : u"rejects"_qs) +
                            u", SQLite "_qs + (sqliteRejects ? message : u"accepts"_qs));
    }
    // Counts the statements in which SQLite finds no syntax error. The floor of 2900 keeps the
    // corpus made almost wholly of valid expressions, so agreement is not reached by shared
    // refusals.
    QVERIFY(accepted >= 2900);
    QVERIFY2(failures.isEmpty(), qPrintable(TCorpusAgreement::Summary(failures)));
}

// Creates a main() with a QCoreApplication, so the tests run without a display. The class with
// Q_OBJECT is defined in a source file, which is why the moc output has to be included after it.
QTEST_GUILESS_MAIN(TSQLiteBaseParserTest)
#include "TSQLiteBaseParserTest.moc"
