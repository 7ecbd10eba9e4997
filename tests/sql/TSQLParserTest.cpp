/*
 * Checks how the SQL tokeniser labels a statement: SetText takes the text, SQLCommand then gives
 * the kind of the whole statement, and the tokens carry their own kind and the section they stand
 * in. Whole token lists are compared as strings built by the two Describe overloads, single tokens
 * through KindOf. Each test function makes its own parser, so no state passes between tests; one
 * of them reuses its parser on purpose to show that a new text replaces the old result. The last
 * test calls a single context rule directly, with its conditions taken from a table.
 */
#include "sql/TSQLParser.h"

#include <QTest>

using namespace Tallowin;

namespace {

using T = TSQLTokenType;

// The tests fill this by brace lists, so the order of the fields matters: text, kind, section. The
// last two have the same type, so swapping them would still compile and only show up as failing
// comparisons.
struct TExpectedToken
{
    QString Value;
    TSQLTokenType Kind;
    TSQLTokenType Section;
};

// Gives the enum value as a decimal number, so stSelect reads 195 in a failure message and has to
// be looked up by its place in the enum.
QString KindName(TSQLTokenType kind)
{
    return QString::number(int(kind));
}

// Flattens the parser's tokens into one string, so that a single comparison covers text, kind,
// section, order and number of tokens. The first token of a SELECT reads "SELECT/195/195".
QString Describe(TSQLParser &parser)
{
    QStringList parts;
    for (int i = 0; i < parser.TokenCount(); ++i) {
        const TSQLToken *t = parser.GetTokens(i);
        // The three-argument form of arg replaces the markers in one pass, so a token text that
        // itself holds "%1" is not filled in a second time.
        parts.append(QStringLiteral("%1/%2/%3").arg(t->FValue, KindName(t->FSQLToken), KindName(t->FSection)));
    }
    return parts.join(QLatin1Char(' '));
}

// Builds the same format for the expected tokens. Marker layout and separator must stay equal to
// those of the parser overload, or no comparison can match any more.
QString Describe(const QList<TExpectedToken> &tokens)
{
    QStringList parts;
    for (const TExpectedToken &t : tokens)
        parts.append(QStringLiteral("%1/%2/%3").arg(t.Value, KindName(t.Kind), KindName(t.Section)));
    return parts.join(QLatin1Char(' '));
}

// The kind of the first token whose text is the value (for checks of single tokens).
TSQLTokenType KindOf(TSQLParser &parser, const QString &value)
{
    // The first match wins, so a value that occurs twice in a statement is only checked at its
    // first place. Rows of the data table have to be worded with that in mind.
    for (int i = 0; i < parser.TokenCount(); ++i) {
        // The whole token text is compared with its case. A merged phrase is found as "QUERY
        // PLAN", not by one of its words.
        if (parser.GetTokens(i)->FValue == value)
            return parser.GetTokens(i)->FSQLToken;
    }
    // A value that is not among the tokens looks the same as an unknown token. No row of
    // ClassifiesTokens_data expects stUnknown, so a missing token makes its row fail.
    return T::stUnknown;
}

} // namespace

// Lets the enum travel through the columns and fetches of the data-driven tests as a Qt meta type.
// The macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(Tallowin::TSQLTokenType)

class TSQLParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pins the numbers of four enumerators. A value inserted between stCloseParen and stSelect
    // leaves 27 alone but turns 195 into 196; two values swapped between the pins would go
    // unnoticed.
    void KeepsTheSharedOrderOfKinds()
    {
        QCOMPARE(int(T::stUnknown), 0);
        QCOMPARE(int(T::stCloseParen), 27);
        QCOMPARE(int(T::stSelect), 195);
        QCOMPARE(int(T::stStored), 236); // 237 values
    }

    // Covers a statement with one section only. Keyword phrases come back as one token each, and
    // the kind of a plain word depends on its place: the word after a column name is its type.
    void ClassifiesCreateTable()
    {
        TSQLParser parser;
        // Column b has no type, so the closing parenthesis follows its name directly. The missing
        // blank in "t(a" shows that a parenthesis ends a name.
        parser.SetText(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS t(a INTEGER, b)"));
        QCOMPARE(parser.SQLCommand(), T::stCreateTable);
        // All nine tokens share this section, since nothing in the statement opens another one.
        const auto s = T::stCreateTable;
        QCOMPARE(Describe(parser), Describe({{"CREATE TEMP TABLE", T::stCreateTable, s},
                                             {"IF NOT EXISTS", T::stIfNotExists, s},
                                             {"t", T::stTableName, s},
                                             {"(", T::stOpenParen, s},
                                             {"a", T::stFieldName, s},
                                             {"INTEGER", T::stFieldType, s},
                                             {",", T::stComma, s},
                                             {"b", T::stFieldName, s},
                                             {")", T::stCloseParen, s}}));
    }

    // FROM and WHERE belong to the section they open, not to the one they end, and every token
    // after them takes that section until the next such keyword.
    void ClassifiesSelectSections()
    {
        TSQLParser parser;
        parser.SetText(QStringLiteral("SELECT a, b FROM main.t x WHERE a = 1"));
        QCOMPARE(parser.SQLCommand(), T::stSelect);
        // The same word a is a field name in the select list but stays stUnknown in the WHERE
        // part. In the FROM part the dot decides: main before it is the database, t after it the
        // table, and the next word the alias.
        QCOMPARE(Describe(parser), Describe({{"SELECT", T::stSelect, T::stSelect},
                                             {"a", T::stFieldName, T::stSelect},
                                             {",", T::stComma, T::stSelect},
                                             {"b", T::stFieldName, T::stSelect},
                                             {"FROM", T::stFrom, T::stFrom},
                                             {"main", T::stDatabaseName, T::stFrom},
                                             {".", T::stDot, T::stFrom},
                                             {"t", T::stTableName, T::stFrom},
                                             {"x", T::stTableAlias, T::stFrom},
                                             {"WHERE", T::stWhere, T::stWhere},
                                             {"a", T::stUnknown, T::stWhere},
                                             {"=", T::stPredicate, T::stWhere},
                                             {"1", T::stNumber, T::stWhere}}));
    }

    // A phrase of several words becomes one token whose words are joined by single blanks, with
    // the letters left in the case they were written in.
    void MergesPhrasesKeepingTheirSpelling()
    {
        TSQLParser parser;
        parser.SetText(QStringLiteral("create  temp\ttable t (a)"));
        QCOMPARE(parser.SQLCommand(), T::stCreateTable);
        const TSQLToken *first = parser.GetTokens(0);
        QCOMPARE(first->FValue, QStringLiteral("create temp table"));
        // Start positions count from 1, so the first character of the text is at 1, not 0.
        QCOMPARE(first->FStartPos, 1);
        // The size is measured in the source: 6 + 2 blanks + 4 + 1 tab + 5 = 18, while the joined
        // value has only 17 characters. The length of FValue can therefore not stand in for FSize.
        QCOMPARE(first->FSize, 18);
        QCOMPARE(parser.GetTokens(1)->FSQLToken, T::stTableName);
    }

    // Each row names a statement, the token to look up, the kind expected for it and the kind of
    // the whole statement. The streamed values must follow the order of the columns.
    void ClassifiesTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<TSQLTokenType>("kind");
        QTest::addColumn<TSQLTokenType>("command");
        // The operator after it makes a an expression; without one, as in
        // ClassifiesSelectSections, it would be a field name.
        QTest::newRow("operator turns a column into an expression") << "SELECT a + 1 FROM t"
                                                                    << "a" << T::stExpression << T::stSelect;
        QTest::newRow("the operator itself") << "SELECT a + 1 FROM t"
                                             << "+" << T::stOperator << T::stSelect;
        QTest::newRow("LIKE after a column") << "SELECT a LIKE 'x' FROM t"
                                             << "a" << T::stExpression << T::stSelect;
        // The brackets stay part of the token text, so the value to look for has them too. They
        // also keep the word from being read as a keyword.
        QTest::newRow("bracketed keyword after FROM") << "SELECT * FROM [select]"
                                                      << "[select]" << T::stTableName << T::stSelect;
        QTest::newRow("double-quoted name after FROM") << "SELECT * FROM \"order\""
                                                       << "\"order\"" << T::stTableName << T::stSelect;
        QTest::newRow("star") << "SELECT * FROM t"
                              << "*" << T::stAllFields << T::stSelect;
        QTest::newRow("lower case") << "select a from t"
                                    << "t" << T::stTableName << T::stSelect;
        QTest::newRow("column alias") << "SELECT a AS b FROM t"
                                      << "b" << T::stFieldAlias << T::stSelect;
        QTest::newRow("table alias after AS") << "SELECT * FROM t AS u"
                                              << "u" << T::stTableAlias << T::stSelect;
        QTest::newRow("joined table") << "SELECT * FROM t JOIN u ON t.a = u.a"
                                      << "u" << T::stTableName << T::stSelect;
        // EXPLAIN sets the statement kind itself, although a SELECT follows it.
        QTest::newRow("explain query plan") << "EXPLAIN QUERY PLAN SELECT 1"
                                            << "QUERY PLAN" << T::stQueryPlan << T::stExplain;
        // WITH works the other way round from EXPLAIN: the statement kind is that of the main
        // statement after the common table expressions.
        QTest::newRow("common table expression") << "WITH c AS (SELECT 1) SELECT * FROM c"
                                                 << "WITH" << T::stWith << T::stSelect;
        QTest::newRow("insert target") << "INSERT INTO main.t (a) VALUES (1)"
                                       << "t" << T::stTableName << T::stInsert;
        QTest::newRow("insert schema") << "INSERT INTO main.t (a) VALUES (1)"
                                       << "main" << T::stDatabaseName << T::stInsert;
        QTest::newRow("insert column") << "INSERT INTO t (a) VALUES (1)"
                                       << "a" << T::stFieldName << T::stInsert;
        QTest::newRow("update table") << "UPDATE t SET a = 1"
                                      << "t" << T::stTableName << T::stUpdate;
        QTest::newRow("delete table") << "DELETE FROM t WHERE a = 1"
                                      << "t" << T::stTableName << T::stDelete;
        QTest::newRow("pragma name") << "PRAGMA journal_mode"
                                     << "journal_mode" << T::stPragmaName << T::stPragma;
        QTest::newRow("attach file") << "ATTACH 'x.db' AS aux"
                                     << "'x.db'" << T::stFileName << T::stAttach;
        QTest::newRow("attach name") << "ATTACH 'x.db' AS aux"
                                     << "aux" << T::stDatabaseName << T::stAttach;
        QTest::newRow("detach name") << "DETACH DATABASE aux"
                                     << "aux" << T::stDatabaseName << T::stDetach;
        QTest::newRow("savepoint name") << "SAVEPOINT s1"
                                        << "s1" << T::stSavepointName << T::stSavepoint;
        QTest::newRow("release name") << "RELEASE s1"
                                      << "s1" << T::stSavepointName << T::stRelease;
        QTest::newRow("rollback to savepoint") << "ROLLBACK TO s1"
                                               << "s1" << T::stSavepointName << T::stRollback;
        QTest::newRow("drop table") << "DROP TABLE IF EXISTS t"
                                    << "t" << T::stTableName << T::stDropTable;
        QTest::newRow("drop view in schema") << "DROP VIEW aux.v"
                                             << "v" << T::stViewName << T::stDropView;
        QTest::newRow("create index name") << "CREATE UNIQUE INDEX i ON t(a)"
                                           << "i" << T::stIndexName << T::stCreateIndex;
        QTest::newRow("create index table") << "CREATE INDEX i ON t(a)"
                                            << "t" << T::stTableName << T::stCreateIndex;
        // The SELECT and the semicolon in the trigger body must not change the statement kind,
        // which stays that of CREATE TRIGGER.
        QTest::newRow("create trigger name") << "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"
                                             << "tr" << T::stTriggerName << T::stCreateTrigger;
        QTest::newRow("virtual table module") << "CREATE VIRTUAL TABLE v USING fts5(a)"
                                              << "fts5" << T::stModuleName << T::stCreateVirtualTable;
        QTest::newRow("alter table name") << "ALTER TABLE t RENAME TO u"
                                          << "t" << T::stTableName << T::stAlterTable;
        QTest::newRow("foreign key parent") << "CREATE TABLE c(a, FOREIGN KEY (a) REFERENCES p(b))"
                                            << "p" << T::stParentTableName << T::stCreateTable;
        QTest::newRow("foreign key parent column") << "CREATE TABLE c(a, FOREIGN KEY (a) REFERENCES p(b))"
                                                   << "b" << T::stParentFieldName << T::stCreateTable;
        // The column in front is named x because KindOf takes the first match: with a column a,
        // the lookup would find the definition instead of the key column. The primary key row
        // below does the same.
        QTest::newRow("foreign key child column") << "CREATE TABLE c(x, FOREIGN KEY (a) REFERENCES p(b))"
                                                  << "a" << T::stChildFieldName << T::stCreateTable;
        QTest::newRow("table constraint is not a column") << "CREATE TABLE c(a, PRIMARY KEY (a))"
                                                          << "PRIMARY KEY" << T::stPrimaryKey << T::stCreateTable;
        QTest::newRow("primary key column") << "CREATE TABLE c(x, PRIMARY KEY (a))"
                                            << "a" << T::stPrimaryKeyFieldName << T::stCreateTable;
        QTest::newRow("default value") << "CREATE TABLE c(a DEFAULT x)"
                                       << "x" << T::stDefaultValue << T::stCreateTable;
        QTest::newRow("collation") << "SELECT a COLLATE nocase FROM t"
                                   << "nocase" << T::stCollateOption << T::stSelect;
        QTest::newRow("three-part column name") << "SELECT main.t.a FROM t"
                                                << "main" << T::stDatabaseName << T::stSelect;
        QTest::newRow("indexed by") << "SELECT * FROM t INDEXED BY i"
                                    << "i" << T::stIndexName << T::stSelect;
        QTest::newRow("returning column") << "DELETE FROM t RETURNING a"
                                          << "a" << T::stFieldName << T::stDelete;
        QTest::newRow("parameter") << "SELECT :p"
                                   << ":p" << T::stParam << T::stSelect;
        QTest::newRow("is not null") << "SELECT a IS NOT NULL FROM t"
                                     << "IS NOT NULL" << T::stIsNotNull << T::stSelect;
        QTest::newRow("ascending abbreviation") << "SELECT a FROM t ORDER BY a ASC"
                                                << "ASC" << T::stAscending << T::stSelect;
        // The token looked up is the phrase itself. The sorted column a could not be checked this
        // way, as the a of the select list comes first.
        QTest::newRow("order by column") << "SELECT a FROM t ORDER BY a"
                                         << "ORDER BY" << T::stOrderBy << T::stSelect;
    }
    void ClassifiesTokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(TSQLTokenType, kind);
        QFETCH(TSQLTokenType, command);
        TSQLParser parser;
        parser.SetText(text);
        QCOMPARE(parser.SQLCommand(), command);
        // Compared as int so that a failing row prints plain enum numbers. A wrong statement kind
        // has already ended the row before this check.
        QCOMPARE(int(KindOf(parser, value)), int(kind));
    }

    // A subquery in parentheses opens no sections, so the outer statement goes on in its own
    // section after the closing parenthesis.
    void ParenthesesKeepTheSection()
    {
        TSQLParser parser;
        parser.SetText(QStringLiteral("SELECT (SELECT x FROM y) FROM t"));
        QCOMPARE(parser.SQLCommand(), T::stSelect);
        // The tokens count 0 SELECT, 1 (, 2 SELECT, 3 x, 4 FROM. Checking the text first makes
        // sure that the section below is that of the inner FROM.
        QCOMPARE(parser.GetTokens(4)->FValue, QStringLiteral("FROM"));
        QCOMPARE(parser.GetTokens(4)->FSection, T::stSelect); // the inner FROM is no section
        const TSQLToken *last = parser.GetTokens(parser.TokenCount() - 1);
        QCOMPARE(last->FValue, QStringLiteral("t"));
        QCOMPARE(last->FSection, T::stFrom);
        QCOMPARE(last->FSQLToken, T::stTableName);
    }

    // Queries a parser that never got a text; both calls must work without SetText before them.
    void EmptyTextHasNoTokens()
    {
        TSQLParser parser;
        QCOMPARE(parser.SQLCommand(), T::stUnknown);
        QCOMPARE(parser.TokenCount(), 0);
    }

    // Uses one parser for three texts. The last one has no statement keyword, so a kind left over
    // from VACUUM would show here.
    void NewTextResetsTheStatementKind()
    {
        TSQLParser parser;
        parser.SetText(QStringLiteral("SELECT 1"));
        QCOMPARE(parser.SQLCommand(), T::stSelect);
        parser.SetText(QStringLiteral("VACUUM"));
        QCOMPARE(parser.SQLCommand(), T::stVacuum);
        parser.SetText(QStringLiteral("x"));
        QCOMPARE(parser.SQLCommand(), T::stUnknown);
    }

    // Each row gives a token index and the conditions of one rule. For the two kinds stUnknown
    // means that nothing is asked, so the first row applies at index 0 although no token stands
    // before it.
    void AppliesContextRulesByTheirConditions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<TSQLTokenType>("previous");
        QTest::addColumn<TSQLTokenType>("beforePrevious");
        QTest::addColumn<bool>("nextIsDot");
        QTest::addColumn<bool>("applies");
        // Tokens of "a , b . c": a (unknown) , (comma) b (unknown) . (dot) c (unknown)
        QTest::newRow("no conditions") << 0 << T::stUnknown << T::stUnknown << false << true;
        QTest::newRow("previous required but missing") << 0 << T::stComma << T::stUnknown << false << false;
        QTest::newRow("previous matches") << 2 << T::stComma << T::stUnknown << false << true;
        QTest::newRow("previous differs") << 2 << T::stDot << T::stUnknown << false << false;
        // Index 1 has one token before it but not two, so a condition on the second one back fails
        // instead of reading before the start.
        QTest::newRow("two before required but missing") << 1 << T::stUnknown << T::stDot << false << false;
        QTest::newRow("next is a dot") << 2 << T::stComma << T::stUnknown << true << true;
        QTest::newRow("next is not a dot") << 0 << T::stUnknown << T::stUnknown << true << false;
        QTest::newRow("last token has no next") << 4 << T::stUnknown << T::stUnknown << true << false;
    }
    void AppliesContextRulesByTheirConditions()
    {
        QFETCH(int, index);
        QFETCH(TSQLTokenType, previous);
        QFETCH(TSQLTokenType, beforePrevious);
        QFETCH(bool, nextIsDot);
        QFETCH(bool, applies);
        TSQLParser parser;
        parser.SetText(QStringLiteral("a , b . c"));
        // The indexes 0 to 4 of the rows are only valid with exactly five tokens.
        QCOMPARE(parser.TokenCount(), 5);
        // The conditions are passed in another order than the columns have: the dot first, then
        // the previous kind, then the one before it. Two of them share a type, so a mix-up would
        // compile.
        QCOMPARE(
            parser.ApplyContextRule(index, T::stUnknown, T::stUnknown, T::stValue, nextIsDot, previous, beforePrevious),
            applies);
        // Result and effect must agree: the token turns into stValue exactly when the call
        // returned true, and a rule that fails leaves it as it was.
        QCOMPARE(parser.GetTokens(index)->FSQLToken == T::stValue, applies);
        // A command condition fails: no statement kind was found in this text.
        QVERIFY(
            !parser.ApplyContextRule(index, T::stSelect, T::stUnknown, T::stValue, false, T::stUnknown, T::stUnknown));
    }
};

// Runs the tests with a QCoreApplication, without a GUI. The class is defined in a source file, so
// the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TSQLParserTest)
#include "TSQLParserTest.moc"
