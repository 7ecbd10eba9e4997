/*
 * Checks what TSQLiteParser answers about an SQL text and how its shared cache hands out parsers.
 * Most tests build a private parser through Analysed and compare its answers with table rows in
 * which lists are flattened to short strings. The last tests go through the static GetParser
 * instead, where parsers are shared, looked up by trimmed text and re-targeted once 64 of them
 * exist. Because that cache outlives a single test, it is emptied before each one, which the
 * checks on slot numbers rely on.
 */
#include "sql/TSQLiteParser.h"

#include "StatementTestSupport.h"
#include "foundation/ECustomException.h"
#include "sql/ISQLiteExtensionCollector.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/SplitSQLScript.h"
#include "sql/TSQLiteHelperParser.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Builds a parser outside the cache, so the text is not trimmed and nobody else shares the object.
// When the result is used as a temporary, it lives until the end of that statement, so only values
// copied out of it may be kept.
std::unique_ptr<TSQLiteParser> Analysed(const QString &sql)
{
    auto parser = std::make_unique<TSQLiteParser>();
    parser->SetSQL(sql);
    return parser;
}

QString TableNames(const ISQLiteParser &parser)
{
    QStringList names;
    parser.GetTableNames(names);
    return names.join(u',');
}

/// Extensions as "file|entry" items joined by ",".
class TCollectedExtensions : public ISQLiteExtensionCollector
{
public:
    // A missing entry point leaves the bar at the end, as in "a|". An extension reported with
    // autoLoad set would gain "|auto"; the expected rows contain none, so extensions found in SQL
    // text have to come with autoLoad false.
    void AddExtension(const QString &fileName, const QString &entryPoint, bool autoLoad) override
    {
        Items.append(fileName + u'|' + entryPoint + (autoLoad ? u"|auto"_qs : QString()));
    }
    QStringList Items;
};

} // namespace

class TSQLiteParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Registered once for the whole run, as nothing in this class takes the fragment parser away
    // between tests.
    void initTestCase() { RegisterSQLiteFragmentParser(); }
    void init()
    {
        ResetStyle();
        // The cache is static, so parsers left by one test would shift the slot numbers and counts
        // that the cache tests expect.
        TSQLiteParser::ClearParserCache();
    }
    void cleanupTestCase() { TSQLiteParser::ClearParserCache(); }

    void ParsesOnlyWhenTheTextChanges();
    void RecordsEveryTokenOnceInTextOrder();
    void TellsStatementKinds_data();
    void TellsStatementKinds();
    void ListsTheTablesQueriesRead_data();
    void ListsTheTablesQueriesRead();
    void GivesTheNamesAndKeysAStatementCarries_data();
    void GivesTheNamesAndKeysAStatementCarries();
    void ListsParametersInTextOrder();
    void FindsLoadedExtensions_data();
    void FindsLoadedExtensions();
    void GivesTheOrderingTerms_data();
    void GivesTheOrderingTerms();
    void SplitsASelectAtItsFirstFrom_data();
    void SplitsASelectAtItsFirstFrom();
    void DropsSchemasOfStarColumnsFromBuilderOutput();
    void RaisesFromBuilderOutputOfABlankText();
    void DescribesResultFieldsAndTables_data();
    void DescribesResultFieldsAndTables();
    void ReparsesReflowedTextAfterASyntaxError();
    void AnswersNothingForABlankText();
    void CachesOneParserPerTrimmedText();
    void RetargetsCachedParsersRoundTheList();
    void NeverRetargetsAParserStillHeld();
    void AnswersFromManyThreadsThroughTheCache();
};

void TSQLiteParserTest::ParsesOnlyWhenTheTextChanges()
{
    TSQLiteParser parser;
    int runs = 0;
    parser.SetAfterParse([&runs](TCocoRGrammar &) { ++runs; });
    parser.SetSQL(u"SELECT a FROM t"_qs);
    parser.SetSQL(u"SELECT a FROM t"_qs);
    QCOMPARE(runs, 1);
    // Letter case counts as a change, although the statement means the same.
    parser.SetSQL(u"select a from t"_qs);
    QCOMPARE(runs, 2);
    // A text that does not parse runs a second time in its re-flowed form.
    parser.SetSQL(u"SELEC a"_qs);
    QCOMPARE(runs, 4);
    // The text that failed is remembered as well, so setting it again causes neither the first run
    // nor the re-flowed one.
    parser.SetSQL(u"SELEC a"_qs);
    QCOMPARE(runs, 4);
    TSQLiteParser empty;
    int emptyRuns = 0;
    empty.SetAfterParse([&emptyRuns](TCocoRGrammar &) { ++emptyRuns; });
    // A new parser has to run even for a null text; how often it runs is left open.
    empty.SetSQL(QString());
    QVERIFY(emptyRuns > 0);
}

void TSQLiteParserTest::RecordsEveryTokenOnceInTextOrder()
{
    // Names are peeked at (function calls, indexed columns), yet every token is recorded once.
    const auto parser = Analysed(u"CREATE INDEX i ON t (a, lower(b)) WHERE c"_qs);
    QStringList tokens;
    // Writes each token as symbol:name@position+length. Positions count from 0: in this text
    // "lower" starts at 24 and is 5 long, so the parenthesis behind it is at 29. A token recorded
    // again while peeking would appear twice in the joined string.
    for (const TTokenInfo &token : parser->GetTokens())
        tokens.append(QString::number(token.InputSymbol) + u':' + token.CurrentName + u'@' +
                      QString::number(token.Position) + u'+' + QString::number(token.Len));
    QCOMPARE(tokens.join(u' '), u"60:CREATE@0+6 63:INDEX@7+5 1:I@13+1 49:ON@15+2 1:T@18+1 18:(@20+1 1:A@21+1 66:,@22+1 "
                                "1:LOWER@24+5 18:(@29+1 1:B@30+1 19:)@31+1 19:)@32+1 67:WHERE@34+5 1:C@40+1"_qs);
    // Index 8 is the function name. CurrentName gives it in upper case, while CurrentString keeps
    // the spelling of the text.
    QCOMPARE(parser->GetTokens().at(8).CurrentString, u"lower"_qs);
}

void TSQLiteParserTest::TellsStatementKinds_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("mainCommand");
    QTest::addColumn<QString>("flags");
    // The SQL text doubles as the row name, so a failure shows the statement itself. The flags
    // must be listed in the order in which the test collects them: select, simple, expr, rollback,
    // alter, explain.
    const auto add = [](const QString &sql, TSQLCommand command, TSQLCommand mainCommand, const char *flags) {
        QTest::newRow(qPrintable(sql)) << sql << int(command) << int(mainCommand) << QString::fromLatin1(flags);
    };
    using C = TSQLCommand;
    // For WITH the two commands differ: GetSQLCommand names the outer statement and
    // GetMainSQLCommand the one behind the common table expressions. Such a query still counts as
    // a select, but not as a simple one.
    add(u"WITH c AS (SELECT 1) SELECT * FROM c"_qs, C::scWith, C::scSelect, "select");
    // A join keeps a select simple. The rows below show what ends that: DISTINCT, GROUP BY,
    // expression columns, a sub-query in WHERE, and compound selects.
    add(u"SELECT a, b FROM t JOIN u ON t.id = u.id"_qs, C::scSelect, C::scSelect, "select simple");
    add(u"SELECT t.*, u.b FROM t, u"_qs, C::scSelect, C::scSelect, "select simple");
    add(u"SELECT DISTINCT a FROM t"_qs, C::scSelect, C::scSelect, "select");
    add(u"SELECT a FROM t GROUP BY a"_qs, C::scSelect, C::scSelect, "select");
    add(u"SELECT a + 1 FROM t"_qs, C::scSelect, C::scSelect, "select expr");
    add(u"SELECT (SELECT 1) FROM t"_qs, C::scSelect, C::scSelect, "select expr");
    add(u"SELECT a FROM t WHERE a IN (SELECT a FROM u)"_qs, C::scSelect, C::scSelect, "select");
    add(u"SELECT a FROM t UNION SELECT b FROM u"_qs, C::scSelect, C::scSelect, "select");
    add(u"SELECT a FROM t EXCEPT SELECT b FROM u"_qs, C::scSelect, C::scSelect, "select");
    add(u"VALUES (1)"_qs, C::scSelect, C::scSelect, "select simple");
    add(u"WITH c AS (SELECT 1) DELETE FROM t"_qs, C::scWith, C::scDelete, "");
    add(u"ROLLBACK TO sp"_qs, C::scRollback, C::scRollback, "rollback");
    add(u"ALTER TABLE t ADD c"_qs, C::scAlterTable, C::scAlterTable, "alter");
    // EXPLAIN is not looked through as WITH is: the main command stays scExplain, and the select
    // flag is off although a SELECT follows.
    add(u"EXPLAIN QUERY PLAN SELECT 1"_qs, C::scExplain, C::scExplain, "explain");
    add(u"END"_qs, C::scEnd, C::scEnd, "");
    // With several statements the command comes from the first one. The expr flag can still be set
    // without select, so HasExpressionColumns alone does not tell that the text is a query.
    add(u"INSERT INTO t VALUES (1); SELECT 1"_qs, C::scInsert, C::scInsert, "expr");
    add(u"SELECT 1 + 1; SELECT a FROM t"_qs, C::scSelect, C::scSelect, "select expr");
    add(u"  \r\n "_qs, C::scUnknown, C::scUnknown, "");
    add(u"nonsense words"_qs, C::scUnknown, C::scUnknown, "");
}

void TSQLiteParserTest::TellsStatementKinds()
{
    QFETCH(QString, sql);
    QFETCH(int, command);
    QFETCH(int, mainCommand);
    QFETCH(QString, flags);
    const auto parser = Analysed(sql);
    QCOMPARE(int(parser->GetSQLCommand()), command);
    QCOMPARE(int(parser->GetMainSQLCommand()), mainCommand);
    QStringList actual;
    if (parser->IsSelectSQL())
        actual.append(u"select"_qs);
    if (parser->IsSimpleSelect())
        actual.append(u"simple"_qs);
    if (parser->HasExpressionColumns())
        actual.append(u"expr"_qs);
    if (parser->IsRollbackSQL())
        actual.append(u"rollback"_qs);
    if (parser->IsAlterSQL())
        actual.append(u"alter"_qs);
    if (parser->IsExplainSQL())
        actual.append(u"explain"_qs);
    QCOMPARE(actual.join(u' '), flags);
    const TSQLStmt *main = parser->GetMainStmt();
    // GetMainStmt may return null, for a blank text for example. That has to go together with
    // scUnknown, so both ways of asking agree.
    QCOMPARE(main ? int(main->SQLCommand()) : int(TSQLCommand::scUnknown), mainCommand);
}

void TSQLiteParserTest::ListsTheTablesQueriesRead_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("tables");
    QTest::newRow("join") << u"SELECT a, b FROM t JOIN u ON t.id = u.id"_qs << u"t,u"_qs;
    // The schema stays part of the name, while the alias x is left out.
    QTest::newRow("schema") << u"SELECT * FROM main.t, temp.u x"_qs << u"main.t,temp.u"_qs;
    QTest::newRow("quoted name") << u"SELECT * FROM [my table]"_qs << u"[my table]"_qs;
    QTest::newRow("sub-query and parenthesised join")
        << u"SELECT * FROM (SELECT * FROM a) s, (b JOIN c USING (k))"_qs << u"a,b,c"_qs;
    QTest::newRow("direct sub-query of WHERE") << u"SELECT * FROM t WHERE a IN (SELECT a FROM u)"_qs << u"t,u"_qs;
    // Together with the row above, this fixes how deep WHERE is searched: the sub-query directly
    // under IN is listed, but one that is an operand of a comparison is not.
    QTest::newRow("deeper sub-query of WHERE") << u"SELECT * FROM t WHERE a = (SELECT a FROM u)"_qs << u"t"_qs;
    QTest::newRow("compound") << u"SELECT 1 FROM t UNION SELECT 2 FROM u"_qs << u"t,u"_qs;
    // Duplicates are kept, so the table count is the number of references and not of distinct
    // tables.
    QTest::newRow("duplicates") << u"SELECT * FROM t, t AS t2"_qs << u"t,t"_qs;
    QTest::newRow("every statement") << u"SELECT 1; SELECT * FROM t"_qs << u"t"_qs;
    // A WITH statement lists nothing, not even the name behind its main FROM.
    QTest::newRow("with") << u"WITH c AS (SELECT 1) SELECT * FROM c"_qs << QString();
    QTest::newRow("function") << u"SELECT * FROM json_each('[1]')"_qs << QString();
    QTest::newRow("no query") << u"DELETE FROM t"_qs << QString();
}

void TSQLiteParserTest::ListsTheTablesQueriesRead()
{
    QFETCH(QString, sql);
    QFETCH(QString, tables);
    const auto parser = Analysed(sql);
    QCOMPARE(TableNames(*parser), tables);
    QCOMPARE(parser->GetFirstTableName(), tables.section(u',', 0, 0));
    // The count is derived from the commas, so "a,b,c" gives 2 + 1 = 3. An empty string has no
    // comma either and would give 1, hence the separate case. No expected table name may contain a
    // comma.
    QCOMPARE(parser->GetTableCount(), tables.isEmpty() ? 0 : int(tables.count(u',')) + 1);
}

void TSQLiteParserTest::GivesTheNamesAndKeysAStatementCarries_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("savepoint");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("primaryKey");
    QTest::addColumn<QString>("tableOptions");
    // Names are expected with their quotes or brackets, just as the text has them.
    QTest::newRow("savepoint") << u"SAVEPOINT \"my sp\""_qs << u"\"my sp\""_qs << QString() << QByteArray() << QString()
                               << QString();
    QTest::newRow("release") << u"RELEASE SAVEPOINT sp"_qs << u"sp"_qs << QString() << QByteArray() << QString()
                             << QString();
    QTest::newRow("rollback to") << u"ROLLBACK TO sp"_qs << u"sp"_qs << QString() << QByteArray() << QString()
                                 << QString();
    QTest::newRow("rollback") << u"ROLLBACK"_qs << QString() << QString() << QByteArray() << QString() << QString();
    QTest::newRow("attach with key") << u"ATTACH 'f.db' AS other KEY 'secret'"_qs << QString() << u"other"_qs
                                     << QByteArray("secret") << QString() << QString();
    // The blob literal is decoded into its bytes, here two of them, and not returned as hex text.
    // The expected value is built from a C string, which ends at the first zero byte, so a key
    // containing 00 would need an explicit length here.
    QTest::newRow("attach with blob key") << u"ATTACH 'f.db' AS other KEY x'0A0B'"_qs << QString() << u"other"_qs
                                          << QByteArray("\x0A\x0B") << QString() << QString();
    QTest::newRow("attach") << u"ATTACH DATABASE 'f.db' AS [my db]"_qs << QString() << u"[my db]"_qs << QByteArray()
                            << QString() << QString();
    QTest::newRow("detach") << u"DETACH other"_qs << QString() << u"other"_qs << QByteArray() << QString() << QString();
    QTest::newRow("column key") << u"CREATE TABLE t (a, \"B\" INTEGER PRIMARY KEY) STRICT"_qs << QString() << QString()
                                << QByteArray() << u"\"B\""_qs << u"strict"_qs;
    // Key columns are joined by semicolons in key order and keep their own quoting.
    QTest::newRow("table key") << u"CREATE TABLE t (a, [b c], PRIMARY KEY (a, [b c])) WITHOUT ROWID"_qs << QString()
                               << QString() << QByteArray() << u"a;[b c]"_qs << u"without-rowid"_qs;
    QTest::newRow("no key") << u"CREATE TABLE t (a) STRICT, WITHOUT ROWID"_qs << QString() << QString() << QByteArray()
                            << QString() << u"strict without-rowid"_qs;
    QTest::newRow("other statement") << u"SELECT 1"_qs << QString() << QString() << QByteArray() << QString()
                                     << QString();
}

void TSQLiteParserTest::GivesTheNamesAndKeysAStatementCarries()
{
    QFETCH(QString, sql);
    QFETCH(QString, savepoint);
    QFETCH(QString, database);
    QFETCH(QByteArray, key);
    QFETCH(QString, primaryKey);
    QFETCH(QString, tableOptions);
    const auto parser = Analysed(sql);
    // Checked first because many rows expect empty answers, which a text that failed to parse
    // could give as well.
    QVERIFY2(parser->GetSuccessful(), qPrintable(parser->GetErrorMessage()));
    QCOMPARE(parser->GetSavepointName(), savepoint);
    QCOMPARE(parser->GetDatabaseName(), database);
    QCOMPARE(parser->GetEncryptionKey(), key);
    QCOMPARE(parser->GetPrimaryKeyColumns(), primaryKey);
    QStringList options;
    if (parser->IsStrict())
        options.append(u"strict"_qs);
    if (parser->IsWithoutRowID())
        options.append(u"without-rowid"_qs);
    QCOMPARE(options.join(u' '), tableOptions);
}

void TSQLiteParserTest::ListsParametersInTextOrder()
{
    const auto parser = Analysed(u"SELECT * FROM t WHERE a = :p AND b = ? AND c = :p OR d = @q AND e = $v::w(x)"_qs);
    // GetParams appends to the list: the item already there has to stay in front. Callers that
    // want only the parameters of one text must pass an empty list.
    QStringList params{u"kept"_qs};
    parser->GetParams(params);
    // The repeated :p is listed twice, and names keep their prefix character. The last one is a
    // single parameter, including its double colon and the part in parentheses.
    QCOMPARE(params, (QStringList{u"kept"_qs, u":p"_qs, u"?"_qs, u":p"_qs, u"@q"_qs, u"$v::w(x)"_qs}));
    QStringList none;
    Analysed(u"UPDATE t SET a = ?1 WHERE b = ?2"_qs)->GetParams(none);
    QCOMPARE(none, (QStringList{u"?1"_qs, u"?2"_qs}));
}

void TSQLiteParserTest::FindsLoadedExtensions_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QStringList>("extensions");
    QTest::newRow("file and entry point")
        << u"SELECT load_extension('mod', 'init')"_qs << true << QStringList{u"mod|init"_qs};
    // The literal is unquoted and its doubled quote becomes one, so 'my''mod' is reported as
    // my'mod.
    QTest::newRow("file only, quote doubled")
        << u"SELECT load_extension('my''mod')"_qs << true << QStringList{u"my'mod|"_qs};
    QTest::newRow("several, any case") << u"SELECT LOAD_EXTENSION('a'), load_extension('b', 'e')"_qs << true
                                       << QStringList{u"a|"_qs, u"b|e"_qs};
    // An entry point that is not a literal is left empty, and the file is still reported.
    QTest::newRow("entry point not a literal") << u"SELECT load_extension('a', x)"_qs << true << QStringList{u"a|"_qs};
    // The call is recognised even though the text ends inside it. IsLoadExtension can therefore be
    // true while no extension is reported, as in the next row, where the file is a column name.
    QTest::newRow("cut short") << u"SELECT load_extension("_qs << true << QStringList();
    QTest::newRow("file not a literal") << u"SELECT load_extension(x)"_qs << true << QStringList();
    // The same words inside a string literal are not a call.
    QTest::newRow("only a text") << u"SELECT 'load_extension(''a'')'"_qs << false << QStringList();
}

void TSQLiteParserTest::FindsLoadedExtensions()
{
    QFETCH(QString, sql);
    QFETCH(bool, loads);
    QFETCH(QStringList, extensions);
    const auto parser = Analysed(sql);
    QCOMPARE(parser->IsLoadExtension(), loads);
    TCollectedExtensions collected;
    parser->GetExtensionInfo(collected);
    QCOMPARE(collected.Items, extensions);
}

void TSQLiteParserTest::GivesTheOrderingTerms_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<bool>("hasOrderBy");
    // The terms are written anew rather than cut from the text, which is why the names come back
    // in brackets.
    QTest::newRow("two terms") << u"SELECT * FROM t ORDER BY a DESC, b COLLATE nocase"_qs
                               << u"[a] DESC, [b] COLLATE [nocase]"_qs << true;
    QTest::newRow("none") << u"SELECT * FROM t"_qs << QString() << false;
    // The two methods look at different ranges: HasOrderBy also sees the second statement, while
    // GetOrderBy answers for the first. An empty string therefore does not mean that no ordering
    // exists.
    QTest::newRow("second statement") << u"SELECT 1; SELECT a FROM t ORDER BY a"_qs << QString() << true;
    // The ORDER BY of a DELETE counts for neither method.
    QTest::newRow("no query") << u"DELETE FROM t ORDER BY a LIMIT 1"_qs << QString() << false;
}

void TSQLiteParserTest::GivesTheOrderingTerms()
{
    QFETCH(QString, sql);
    QFETCH(QString, orderBy);
    QFETCH(bool, hasOrderBy);
    const auto parser = Analysed(sql);
    QCOMPARE(parser->GetOrderBy(), orderBy);
    QCOMPARE(parser->HasOrderBy(), hasOrderBy);
}

void TSQLiteParserTest::SplitsASelectAtItsFirstFrom_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("selectClause");
    QTest::addColumn<QString>("tail");
    QTest::newRow("plain") << u"SELECT a, b FROM t WHERE 1"_qs << u"SELECT a, b "_qs << u"FROM t WHERE 1"_qs;
    // The split is at the first FROM in the text, whatever its nesting, so here it falls inside
    // the sub-query and neither half is valid SQL. Put together, the two halves give the original
    // text again.
    QTest::newRow("sub-query first") << u"SELECT (SELECT 1 FROM u) FROM t"_qs << u"SELECT (SELECT 1 "_qs
                                     << u"FROM u) FROM t"_qs;
    // Without a FROM the whole text is the select clause; for statements that do not begin with
    // SELECT, such as the two below, both parts are empty.
    QTest::newRow("no FROM") << u"SELECT 1"_qs << u"SELECT 1"_qs << QString();
    QTest::newRow("no query") << u"DELETE FROM t"_qs << QString() << QString();
    QTest::newRow("with") << u"WITH c AS (SELECT 1) SELECT * FROM c"_qs << QString() << QString();
}

void TSQLiteParserTest::SplitsASelectAtItsFirstFrom()
{
    QFETCH(QString, sql);
    QFETCH(QString, selectClause);
    QFETCH(QString, tail);
    // Both outputs start with old content, so the rows expecting empty strings prove that they are
    // overwritten even when there is nothing to split.
    QString clause = u"stale"_qs;
    QString rest = u"stale"_qs;
    Analysed(sql)->SplitSelectStatement(clause, rest);
    QCOMPARE(clause, selectClause);
    QCOMPARE(rest, tail);
}

void TSQLiteParserTest::DropsSchemasOfStarColumnsFromBuilderOutput()
{
    const auto parser = Analysed(u"SELECT main.t.* FROM main.t"_qs);
    const QString output = parser->PostProcessBuilderOutput();
    // The schema goes from the star column only; the table behind FROM keeps its own. The result
    // is also reformatted, so it is compared with the reformatted form of the expected text.
    QCOMPARE(output, ReformatSQL(u"SELECT t.* FROM main.t"_qs));
    QVERIFY2(output.startsWith(u"SELECT [t].*"_qs), qPrintable(output));
    // The grammar reads no schema.table.*: the text is worked on in its re-flowed form.
    const auto twice = Analysed(u"SELECT s.t.*, s.u.* FROM s.t, s.u"_qs);
    twice->PostProcessBuilderOutput();
    // The call also changes the text held by the parser: GetSQL now returns the rewritten one. The
    // blanks before the commas come from re-flowing, as the input has none there.
    QCOMPARE(twice->GetSQL(), u"SELECT t.* , u.* FROM s.t , s.u"_qs);
    // TEMP is a keyword, not an identifier token: nothing is dropped, and the text does not parse.
    const auto keyword = Analysed(u"SELECT temp.u.* FROM temp.u"_qs);
    QVERIFY_THROWS_EXCEPTION(ECustomException, keyword->PostProcessBuilderOutput());
    const auto other = Analysed(u"DELETE FROM t"_qs);
    // A statement without star columns is merely reformatted.
    QCOMPARE(other->PostProcessBuilderOutput(), ReformatSQL(u"DELETE FROM t"_qs));
}

void TSQLiteParserTest::RaisesFromBuilderOutputOfABlankText()
{
    TSQLiteParser parser;
    parser.SetSQL(u"  "_qs);
    // A blank text raises an exception here, unlike the query methods, which answer it with empty
    // results.
    QVERIFY_THROWS_EXCEPTION(ECustomException, parser.PostProcessBuilderOutput());
}

void TSQLiteParserTest::DescribesResultFieldsAndTables_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("tables");
    // A field reads name~alias@table, where the table is an index into the second list. The
    // literal 5 produces no record, so b is the second record although it is the third column:
    // records must not be matched to result columns by position.
    QTest::newRow("alias, literal, plain column")
        << u"SELECT x.a AS k, 5, b FROM main.t x"_qs << u"a~k@0 b@0"_qs << u"main.t~x"_qs;
    // An index of -1 means that no single table can be named. A bare star over two tables gets it,
    // while t.* and u.b resolve to 0 and 1.
    QTest::newRow("stars") << u"SELECT *, t.*, u.b FROM t, u"_qs << u"*@-1 *@0 b@1"_qs << u"t u"_qs;
    QTest::newRow("unqualified among two tables") << u"SELECT a FROM t, u"_qs << u"a@-1"_qs << u"t u"_qs;
    // The qualifier u is both the name of table 0 and the alias of table 1. The alias wins, so the
    // index is 1.
    QTest::newRow("alias before table name") << u"SELECT u.a FROM u AS t, t AS u"_qs << u"a@1"_qs << u"u~t t~u"_qs;
    QTest::newRow("schema qualified") << u"SELECT main.u.a, temp.u.b FROM temp.u, main.u"_qs << u"a@1 b@0"_qs
                                      << u"temp.u main.u"_qs;
    // Field names and aliases lose their quotes, but table names keep them.
    QTest::newRow("quoted names") << u"SELECT [my t].\"my col\" \"the alias\" FROM [my t], v"_qs
                                  << u"my col~the alias@0"_qs << u"[my t] v"_qs;
    // Three expression columns give only two records, both without a name or a table.
    QTest::newRow("expressions") << u"SELECT a + 1, count(*), -a FROM t, u"_qs << u"@-1 @-1"_qs << u"t u"_qs;
    // Tables inside sub-queries and parenthesised joins are flattened into one list, in text
    // order.
    QTest::newRow("sub-query and join sources")
        << u"SELECT * FROM (SELECT * FROM a) s JOIN (b, c) ON 1"_qs << u"*@-1"_qs << u"a b c"_qs;
    // Neither the table function nor the WITH sub-query adds a table. That leaves t as the only
    // one, so the bare star resolves to index 0.
    QTest::newRow("function and with sources")
        << u"SELECT * FROM json_each('[1]') j, (WITH c AS (SELECT 1) SELECT * FROM c) w, t"_qs << u"*@0"_qs << u"t"_qs;
    // More than one statement gives empty lists, even though the first one alone could be
    // described.
    QTest::newRow("two statements") << u"SELECT a FROM t; SELECT b FROM u"_qs << QString() << QString();
    QTest::newRow("no query") << u"DELETE FROM t"_qs << QString() << QString();
}

void TSQLiteParserTest::DescribesResultFieldsAndTables()
{
    QFETCH(QString, sql);
    QFETCH(QString, fields);
    QFETCH(QString, tables);
    // Both lists start with a default record, which GetFieldInfo has to remove. A field record
    // left over would show up as an extra item containing "@".
    TFieldInfoRecs fieldRecs{TFieldInfoRec()};
    TTableInfoRecs tableRecs{TTableInfoRec()};
    Analysed(sql)->GetFieldInfo(fieldRecs, tableRecs);
    QStringList fieldTexts;
    for (const TFieldInfoRec &field : std::as_const(fieldRecs))
        fieldTexts.append(field.FieldName + (field.FieldAlias.isEmpty() ? QString() : u'~' + field.FieldAlias) + u'@' +
                          QString::number(field.TableIndex));
    QStringList tableTexts;
    for (const TTableInfoRec &table : std::as_const(tableRecs))
        tableTexts.append((table.DatabaseName.isEmpty() ? QString() : table.DatabaseName + u'.') + table.TableName +
                          (table.TableAlias.isEmpty() ? QString() : u'~' + table.TableAlias));
    QCOMPARE(fieldTexts.join(u' '), fields);
    QCOMPARE(tableTexts.join(u' '), tables);
}

void TSQLiteParserTest::ReparsesReflowedTextAfterASyntaxError()
{
    QString sql;
    // Twenty comment lines put the error far enough down for the friendly message to have
    // something to cut off.
    for (int line = 1; line <= 20; ++line)
        sql += u"-- line "_qs + QString::number(line) + u"\r\n"_qs;
    sql += u"SELECT a\r\nFRM t"_qs;
    const auto parser = Analysed(sql);
    QVERIFY(!parser->GetSuccessful());
    // After the failed parse, GetSQL still returns the text as it was set, while
    // GetPreprocessedSQL returns the re-flowed one that was parsed in the second run.
    QCOMPARE(parser->GetSQL(), sql);
    QCOMPARE(parser->GetPreprocessedSQL(), ReflowSQLText(sql));
    const QString listing = parser->GetErrorMessage();
    QVERIFY(listing.contains(u"*****"_qs));
    const QString friendly = parser->GetFriendlyErrorMessage();
    QCOMPARE(friendly, FriendlyErrorMessage(listing));
    QVERIFY(friendly.endsWith(u"\r\n"_qs));
    // Trimming removes the final line break, which would otherwise add an empty item. At most 14
    // source lines and the marker remain, hence the limit of 15.
    const QStringList lines = friendly.trimmed().split(u"\r\n"_qs);
    QVERIFY(lines.size() <= 15);
    QVERIFY(lines.last().startsWith(u"*****"_qs));
    // Token positions refer to the re-flowed text.
    const TTokenInfo &last = parser->GetTokens().back();
    QCOMPARE(parser->GetPreprocessedSQL().mid(last.Position, last.Len), u"t"_qs);

    const auto good = Analysed(u"SELECT 1"_qs);
    QVERIFY(good->GetSuccessful());
    QVERIFY(good->GetErrorMessage().isEmpty());
    QVERIFY(good->GetFriendlyErrorMessage().isEmpty());
    // A text that parses at once is not re-flowed, so both forms are the same.
    QCOMPARE(good->GetPreprocessedSQL(), u"SELECT 1"_qs);
}

void TSQLiteParserTest::AnswersNothingForABlankText()
{
    const auto parser = Analysed(u" \t\r\n"_qs);
    // With no main statement to look at, the methods below must still answer with false, zero or
    // empty lists.
    QVERIFY(!parser->GetMainStmt());
    QCOMPARE(parser->GetSQLCommand(), TSQLCommand::scUnknown);
    QVERIFY(!parser->IsSelectSQL());
    QVERIFY(!parser->IsSimpleSelect());
    QVERIFY(!parser->HasOrderBy());
    QCOMPARE(parser->GetTableCount(), 0);
    QStringList params;
    parser->GetParams(params);
    QVERIFY(params.isEmpty());
    TFieldInfoRecs fields;
    TTableInfoRecs tables;
    parser->GetFieldInfo(fields, tables);
    QVERIFY(fields.isEmpty() && tables.isEmpty());
    // SetSQL keeps the blanks as given; trimming belongs to GetParser.
    QCOMPARE(parser->GetSQL(), u" \t\r\n"_qs);
}

void TSQLiteParserTest::CachesOneParserPerTrimmedText()
{
    const std::shared_ptr<ISQLiteParser> first = TSQLiteParser::GetParser(u"  SELECT a FROM t \r\n"_qs);
    QCOMPARE(first->GetSQL(), u"SELECT a FROM t"_qs);
    // Equality of the pointers is the point: blanks around the text do not lead to a second
    // parser. The lower-case text on the next line does, which makes the count 2.
    QCOMPARE(TSQLiteParser::GetParser(u"SELECT a FROM t"_qs), first);
    QVERIFY(TSQLiteParser::GetParser(u"select a from t"_qs) != first);
    QCOMPARE(TSQLiteParser::ParserCacheCount(), 2);
    QVERIFY(first->IsSimpleSelect());
}

void TSQLiteParserTest::RetargetsCachedParsersRoundTheList()
{
    // Fills the cache to its limit of 64, so that "SELECT i" sits in slot i. The returned pointers
    // are dropped at once, which leaves the parsers free to be re-targeted.
    for (int i = 0; i < 64; ++i)
        TSQLiteParser::GetParser(u"SELECT "_qs + QString::number(i));
    QCOMPARE(TSQLiteParser::ParserCacheCount(), 64);
    TSQLiteParser::GetParser(u"SELECT 64"_qs);
    QCOMPARE(TSQLiteParser::ParserCacheCount(), 64);
    QCOMPARE(TSQLiteParser::CachedParserSQL(0), u"SELECT 0"_qs);
    // The first text beyond the limit goes to slot 1 and not to slot 0, and the next one to slot
    // 2.
    QCOMPARE(TSQLiteParser::CachedParserSQL(1), u"SELECT 64"_qs);
    TSQLiteParser::GetParser(u"SELECT 65"_qs);
    QCOMPARE(TSQLiteParser::CachedParserSQL(2), u"SELECT 65"_qs);
    // A text still cached is found without re-targeting anything.
    TSQLiteParser::GetParser(u"SELECT 0"_qs);
    // Slot 3 would have been next in turn. That it still holds its first text shows that the hit
    // on slot 0 changed nothing.
    QCOMPARE(TSQLiteParser::CachedParserSQL(3), u"SELECT 3"_qs);
}

void TSQLiteParserTest::NeverRetargetsAParserStillHeld()
{
    for (int i = 0; i < 64; ++i)
        TSQLiteParser::GetParser(u"SELECT "_qs + QString::number(i));
    // Holds the parser in slot 1, the very one whose turn comes with the next new text.
    const std::shared_ptr<ISQLiteParser> held = TSQLiteParser::GetParser(u"SELECT 1"_qs);
    const std::shared_ptr<ISQLiteParser> next = TSQLiteParser::GetParser(u"DELETE FROM t"_qs);
    QVERIFY(next != held);
    QCOMPARE(held->GetSQL(), u"SELECT 1"_qs);
    QCOMPARE(held->GetSQLCommand(), TSQLCommand::scSelect);
    // The slot is not skipped: it receives a different parser for the new text, while the held one
    // leaves the cache and goes on answering for "SELECT 1". A caller may therefore keep its
    // pointer as long as it likes.
    QCOMPARE(TSQLiteParser::CachedParserSQL(1), u"DELETE FROM t"_qs);
    QCOMPARE(next->GetSQLCommand(), TSQLCommand::scDelete);
}

void TSQLiteParserTest::AnswersFromManyThreadsThroughTheCache()
{
    // More distinct texts than the cache holds, so that threads re-target parsers all the time.
    constexpr int TextCount = 100;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 400; ++i) {
                // Since 7 and 100 share no factor, 100 steps of i visit every text once, and 400
                // steps do so four times. The offset makes the threads start at 0, 13, 26 and 39,
                // so they mostly ask for different texts at the same time.
                const int n = (i * 7 + t * 13) % TextCount;
                const QString table = u"tab"_qs + QString::number(n);
                const std::shared_ptr<ISQLiteParser> parser =
                    TSQLiteParser::GetParser(u"SELECT a, b FROM "_qs + table + u" WHERE a = :p"_qs);
                QStringList params;
                parser->GetParams(params);
                // The expected answers follow from the text just asked for. A parser re-targeted
                // while this thread still holds it would give the table name of another text.
                // Mismatches are counted in an atomic and compared after the joins, on the test's
                // own thread.
                if (parser->GetFirstTableName() != table || !parser->IsSimpleSelect() ||
                    params != QStringList{u":p"_qs} || parser->GetOrderBy() != QString())
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
    // However the threads interleave, the cache must end up exactly full and not beyond its limit.
    QCOMPARE(TSQLiteParser::ParserCacheCount(), 64);
}

// Runs the tests without a GUI application. The moc output is included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TSQLiteParserTest)
#include "TSQLiteParserTest.moc"
