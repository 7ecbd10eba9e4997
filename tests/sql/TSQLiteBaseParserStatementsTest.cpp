/*
 * Checks the SQLite grammar on whole statements, in three ways. Parsed text is compared as a
 * one-line description of the statement objects; objects are rendered back to text, which must
 * parse again and give the same text; and the parser's verdict on syntax is compared with that of
 * a real SQLite library, on fixed rows and on a generated corpus. ParsedText and RenderAll carry
 * the statements through these steps. Rendering depends on a style shared by all tests, so it is
 * reset before each of them.
 */
#include "StatementCorpusGenerator.h"
#include "StatementDescriptions.h"
#include "StatementTestSupport.h"
#include "TCorpusAgreement.h"
#include "sql/TSQLiteBaseParser.h"
#include "sql/TSQLiteHelperParser.h"
#include "support/SQLiteSyntaxErrors.h"
#include "support/TTestSQLite.h"

#include <QTest>

#include <map>
#include <set>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A parser that has parsed the text.
std::unique_ptr<TSQLiteHelperParser> ParsedText(const QString &sql, bool listing = true)
{
    // The statement objects are held in the parser's list, so a caller has to keep the returned
    // parser for as long as it reads them.
    auto parser = std::make_unique<TSQLiteHelperParser>();
    // Has to be set before SetSQL, which does the parsing: callers ask for the result right after
    // it.
    if (!listing)
        parser->SetGenListWhen(TGenListType::glNever);
    parser->SetSQL(sql);
    return parser;
}

/// The statement texts of a parse, each rendered.
QString RenderAll(const TSQLiteHelperParser &parser)
{
    // Joins the statements by a semicolon and a line break, without one after the last. A single
    // statement therefore gives just its own text, and the joined text can be parsed again.
    QStringList texts;
    for (const auto &statement : parser.SQLList())
        texts.append(statement->Text());
    return texts.join(u";\n"_qs);
}

/// The stretch around the first character where two texts differ, from each.
QString Difference(const QString &first, const QString &second)
{
    // Runs to the first place where the texts differ, or to the end of the shorter one if it is
    // the beginning of the other.
    qsizetype at = 0;
    while (at < first.size() && at < second.size() && first.at(at) == second.at(at))
        ++at;
    // Starts 60 characters before the difference, but not before the text: a difference at 75
    // shows the characters 15 to 114, one at 20 shows 0 to 99.
    const qsizetype from = std::max<qsizetype>(0, at - 60);
    const auto shown = [from](const QString &text) {
        // CR LF is replaced before the lone LF. The other way round the LF of each pair would be
        // gone first and a bare CR would stay in the message.
        return text.mid(from, 100).replace(u"\r\n"_qs, u"\\r\\n"_qs).replace(u'\n', u"\\n"_qs);
    };
    return u"..."_qs + shown(first) + u" <> ..."_qs + shown(second);
}

} // namespace

class TSQLiteBaseParserStatementsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so the fragment parser is registered for all of them.
    void initTestCase() { RegisterSQLiteFragmentParser(); }
    // Qt Test calls this before each row, so a style set by a row does not leak into the next one,
    // even if the row failed halfway.
    void init() { ResetStyle(); }
    void cleanupTestCase() { ResetStyle(); }

    void BuildsDataChangingAndEngineStatementObjects_data();
    void BuildsDataChangingAndEngineStatementObjects();
    void BuildsSchemaStatementObjects_data();
    void BuildsSchemaStatementObjects();
    void LeadsDataChangingStatementsWithCommonTableExpressions_data();
    void LeadsDataChangingStatementsWithCommonTableExpressions();
    void RendersParsedStatementsBackAsSQLiteAcceptsThem_data();
    void RendersParsedStatementsBackAsSQLiteAcceptsThem();
    void RendersWhatTheEngineReadsWithTheSameMeaning_data();
    void RendersWhatTheEngineReadsWithTheSameMeaning();
    void NamesTheInvalidProduction_data();
    void NamesTheInvalidProduction();
    void KeepsStatementObjectsBuiltBeforeAnError();
    void RecordsAnUnreadableAttachKeyInsteadOfRaising();
    void SeparatesEveryStatementKindBySemicolons();
    void AgreesWithSQLiteOnSyntaxErrorsOfStatementCorpus_data();
    void AgreesWithSQLiteOnSyntaxErrorsOfStatementCorpus();
    void RendersEveryParsedCorpusStatementStably();
};

// The row names are the start of each statement and only label failures. In the descriptions
// braces hold rendered SQL with bracketed names, and words such as "full" stand for optional
// keywords that were written.
void TSQLiteBaseParserStatementsTest::BuildsDataChangingAndEngineStatementObjects_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("objects");
    // Each clause has its place in the description: the conflict action in the kind, then schema,
    // table, alias, columns, source, and the upsert with its target, assignments and condition.
    QTest::newRow("INSERT OR REPLACE INTO main.t AS x (a, b) SELECT 1, 2 ON CON")
        << u"INSERT OR REPLACE INTO main.t AS x (a, b) SELECT 1, 2 ON CONFLICT (a) DO UPDATE SET b = excluded.b WHERE b < 3 RETURNING *"_qs
        << u"INSERT kind=INSERT OR REPLACE db=main table=t alias=x cols(a,b) select={SELECT 1, 2} upsert=[target(a) set(b=[excluded].[b]) where{[b] < 3}] returning=*"_qs;
    QTest::newRow("INSERT INTO t DEFAULT VALUES")
        << u"INSERT INTO t DEFAULT VALUES"_qs << u"INSERT kind=INSERT table=t default-values"_qs;
    // The kind keeps the spelling "replace" of the source, and the VALUES rows are stored as a
    // select. An alias written without AS is marked by "~", so c differs from k and can be
    // rendered the way it was written.
    QTest::newRow("replace into t values (1), (2) returning a AS k, b + 1 c")
        << u"replace into t values (1), (2) returning a AS k, b + 1 c"_qs
        << u"INSERT kind=replace table=t select={VALUES (1), (2)} returning=[a] AS k,[b] + 1 ~c"_qs;
    // Several ON CONFLICT clauses are kept in their order; the second has an empty target. One SET
    // can mix a column list, shown as "list:b+c", with a single column.
    QTest::newRow("INSERT INTO t VALUES (1) ON CONFLICT (a COLLATE nocase, lowe")
        << u"INSERT INTO t VALUES (1) ON CONFLICT (a COLLATE nocase, lower(b)) WHERE a > 0 DO NOTHING ON CONFLICT DO UPDATE SET (b, c) = (1, 2), d = 3"_qs
        << u"INSERT kind=INSERT table=t select={VALUES (1)} upsert=[target(a collate nocase,{LOWER ([b])}) where{[a] > 0} nothing] upsert=[target() set(list:b+c=(1, 2),d=3)]"_qs;
    QTest::newRow("UPDATE t SET (a, b) = (1, 2)")
        << u"UPDATE t SET (a, b) = (1, 2)"_qs << u"UPDATE kind=UPDATE table=t set=list:a+b=(1, 2)"_qs;
    // ORDER BY and LIMIT are written after RETURNING here, and each part is still stored on its
    // own.
    QTest::newRow("UPDATE OR IGNORE main.t AS q INDEXED BY i SET a = 1 FROM u J")
        << u"UPDATE OR IGNORE main.t AS q INDEXED BY i SET a = 1 FROM u JOIN v USING (id) WHERE q.id = u.id RETURNING * ORDER BY a DESC LIMIT 5 OFFSET 2"_qs
        << u"UPDATE kind=UPDATE OR IGNORE table=main.t AS q indexed i set=a=1 from={[u] JOIN [v] USING([id])} where={[q].[id] = [u].[id]} returning=* order([a] DESC) limit=LIMIT limitExpr={5} offset=OFFSET offsetExpr={2}"_qs;
    // The numbers are stored in the order written, with the comma as the offset word. In SQLite
    // "LIMIT 3, 4" skips 3 rows and returns 4, so code that reads these two values has to look at
    // the word between them first.
    QTest::newRow("UPDATE t NOT INDEXED SET a = a + 1 LIMIT 3, 4")
        << u"UPDATE t NOT INDEXED SET a = a + 1 LIMIT 3, 4"_qs
        << u"UPDATE kind=UPDATE table=t not-indexed set=a=[a] + 1 limit=LIMIT limitExpr={3} offset=, offsetExpr={4}"_qs;
    QTest::newRow("DELETE FROM t LIMIT 10 OFFSET 5")
        << u"DELETE FROM t LIMIT 10 OFFSET 5"_qs
        << u"DELETE table=t limit=LIMIT limitExpr={10} offset=OFFSET offsetExpr={5}"_qs;
    QTest::newRow("DELETE FROM main.t AS d WHERE a IN (SELECT a FROM u) RETURNI")
        << u"DELETE FROM main.t AS d WHERE a IN (SELECT a FROM u) RETURNING a x"_qs
        << u"DELETE table=main.t AS d where={[a] IN (SELECT [a] FROM [u])} returning=[a] ~x"_qs;
    // The explained statement is a full object inside the EXPLAIN object and is described between
    // the angle brackets.
    QTest::newRow("EXPLAIN QUERY PLAN DELETE FROM t")
        << u"EXPLAIN QUERY PLAN DELETE FROM t"_qs << u"EXPLAIN query-plan of=<DELETE table=t>"_qs;
    QTest::newRow("EXPLAIN UPDATE t SET a = 1")
        << u"EXPLAIN UPDATE t SET a = 1"_qs << u"EXPLAIN of=<UPDATE kind=UPDATE table=t set=a=1>"_qs;
    // A text key is stored as its bytes, shown in hex: s is 73, e is 65, c is 63.
    QTest::newRow("ATTACH DATABASE 'other.db' AS o KEY 'secret'")
        << u"ATTACH DATABASE 'other.db' AS o KEY 'secret'"_qs
        << u"ATTACH full file='other.db' db=o key=736563726574"_qs;
    // A blob key gives the bytes its digits stand for, not the characters of the literal.
    QTest::newRow("ATTACH ':memory:' AS m KEY x'0A0B'")
        << u"ATTACH ':memory:' AS m KEY x'0A0B'"_qs << u"ATTACH file=':memory:' db=m key=0a0b"_qs;
    QTest::newRow("ATTACH 'a' || '.db' AS x") << u"ATTACH 'a' || '.db' AS x"_qs << u"ATTACH file='a' || '.db' db=x"_qs;
    // DATABASE is optional; "full" records that it was written, so the rendered text can keep it.
    QTest::newRow("DETACH DATABASE o") << u"DETACH DATABASE o"_qs << u"DETACH full db=o"_qs;
    QTest::newRow("DETACH o") << u"DETACH o"_qs << u"DETACH db=o"_qs;
    QTest::newRow("BEGIN IMMEDIATE TRANSACTION")
        << u"BEGIN IMMEDIATE TRANSACTION"_qs << u"BEGIN kind=IMMEDIATE full"_qs;
    QTest::newRow("BEGIN") << u"BEGIN"_qs << u"BEGIN"_qs;
    QTest::newRow("COMMIT") << u"COMMIT"_qs << u"COMMIT"_qs;
    // END does the same as COMMIT in SQLite but keeps a kind of its own, so the text is not
    // changed on the way back.
    QTest::newRow("END TRANSACTION") << u"END TRANSACTION"_qs << u"END full"_qs;
    // TRANSACTION and SAVEPOINT are both optional here and need a flag each.
    QTest::newRow("ROLLBACK TRANSACTION TO SAVEPOINT sp")
        << u"ROLLBACK TRANSACTION TO SAVEPOINT sp"_qs << u"ROLLBACK full full-savepoint savepoint=sp"_qs;
    QTest::newRow("ROLLBACK TO sp") << u"ROLLBACK TO sp"_qs << u"ROLLBACK savepoint=sp"_qs;
    QTest::newRow("ROLLBACK") << u"ROLLBACK"_qs << u"ROLLBACK"_qs;
    QTest::newRow("SAVEPOINT \"my point\"") << u"SAVEPOINT \"my point\""_qs << u"SAVEPOINT name=\"my point\""_qs;
    // What the engine reads beyond the single name or literal
    QTest::newRow("ATTACH 'f.db' AS x KEY :key")
        << u"ATTACH 'f.db' AS x KEY :key"_qs << u"ATTACH file='f.db' db=x key-expr=:key"_qs;
    QTest::newRow("ATTACH 'f.db' AS x KEY lower('K')")
        << u"ATTACH 'f.db' AS x KEY lower('K')"_qs << u"ATTACH file='f.db' db=x key-expr=LOWER ('K')"_qs;
    // An empty key has to be told apart from a missing KEY, since no bytes are stored in either
    // case. The flag does that.
    QTest::newRow("ATTACH 'f.db' AS x KEY ''")
        << u"ATTACH 'f.db' AS x KEY ''"_qs << u"ATTACH file='f.db' db=x empty-key"_qs;
    // An expression takes the place of the database name and is held separately from it.
    QTest::newRow("DETACH 'x' || 'y'") << u"DETACH 'x' || 'y'"_qs << u"DETACH db-expr='x' || 'y'"_qs;
    QTest::newRow("BEGIN TRANSACTION tx") << u"BEGIN TRANSACTION tx"_qs << u"BEGIN full name=tx"_qs;
    QTest::newRow("END TRANSACTION tx") << u"END TRANSACTION tx"_qs << u"END full name=tx"_qs;
    QTest::newRow("ROLLBACK TRANSACTION tx TO sp")
        << u"ROLLBACK TRANSACTION tx TO sp"_qs << u"ROLLBACK full name=tx savepoint=sp"_qs;
    QTest::newRow("RELEASE SAVEPOINT sp") << u"RELEASE SAVEPOINT sp"_qs << u"RELEASE full name=sp"_qs;
    QTest::newRow("RELEASE sp") << u"RELEASE sp"_qs << u"RELEASE name=sp"_qs;
    QTest::newRow("PRAGMA cache_size = -2000")
        << u"PRAGMA cache_size = -2000"_qs << u"PRAGMA name=cache_size value=-2000"_qs;
    // The flag "paren" keeps the call form apart from the form with "=", as the value alone would
    // look the same in both.
    QTest::newRow("PRAGMA main.table_info(t)")
        << u"PRAGMA main.table_info(t)"_qs << u"PRAGMA db=main name=table_info value=t paren"_qs;
    QTest::newRow("PRAGMA foreign_keys") << u"PRAGMA foreign_keys"_qs << u"PRAGMA name=foreign_keys"_qs;
    QTest::newRow("PRAGMA journal_mode = 'wal'")
        << u"PRAGMA journal_mode = 'wal'"_qs << u"PRAGMA name=journal_mode value='wal'"_qs;
    // EXPRESSIONS is read as a keyword, in either case, and not as the name of an object.
    QTest::newRow("REINDEX EXPRESSIONS") << u"REINDEX EXPRESSIONS"_qs << u"REINDEX expressions"_qs;
    QTest::newRow("reindex expressions") << u"reindex expressions"_qs << u"REINDEX expressions"_qs;
    QTest::newRow("REINDEX main.t") << u"REINDEX main.t"_qs << u"REINDEX db=main object=t"_qs;
    // A single name may mean a collation, a table or an index. The parser cannot know which, so it
    // is stored as a plain object name.
    QTest::newRow("REINDEX nocase") << u"REINDEX nocase"_qs << u"REINDEX object=nocase"_qs;
    QTest::newRow("REINDEX") << u"REINDEX"_qs << u"REINDEX"_qs;
    QTest::newRow("ANALYZE main.t") << u"ANALYZE main.t"_qs << u"ANALYZE db=main table=t"_qs;
    // A single name after ANALYZE goes into the schema field; the table field is filled when a
    // dotted name is given, as in the row before.
    QTest::newRow("ANALYZE main") << u"ANALYZE main"_qs << u"ANALYZE db=main"_qs;
    QTest::newRow("ANALYZE") << u"ANALYZE"_qs << u"ANALYZE"_qs;
    QTest::newRow("VACUUM") << u"VACUUM"_qs << u"VACUUM"_qs;
    QTest::newRow("VACUUM temp INTO 'copy.db'")
        << u"VACUUM temp INTO 'copy.db'"_qs << u"VACUUM schema=temp into='copy.db'"_qs;
    QTest::newRow("VACUUM INTO 'a' || '.db'") << u"VACUUM INTO 'a' || '.db'"_qs << u"VACUUM into='a' || '.db'"_qs;
}

void TSQLiteBaseParserStatementsTest::BuildsDataChangingAndEngineStatementObjects()
{
    QFETCH(QString, sql);
    QFETCH(QString, objects);
    const auto parser = ParsedText(sql);
    // On failure this prints the parser's own message, and it ends the row before the list is
    // read.
    QVERIFY2(parser->Successful(), qPrintable(parser->ErrorMessage()));
    // First() below would not notice a second statement, so the count is checked on its own.
    QCOMPARE(parser->SQLList().Count(), 1);
    QCOMPARE(DescribeStatement(parser->SQLList().First()), objects);
}

// The column names must stay the same as in the data-changing rows, because the test body is
// shared and fetches them by name.
void TSQLiteBaseParserStatementsTest::BuildsSchemaStatementObjects_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("objects");
    // A column's primary key is described as name, direction and conflict action, all empty here.
    // Table constraints have the columns in the middle instead, so the UNIQUE reads
    // "[|b|REPLACE]".
    QTest::newRow("CREATE TABLE t (a INTEGER PRIMARY KEY AUTOINCREMENT, b TEXT ")
        << u"CREATE TABLE t (a INTEGER PRIMARY KEY AUTOINCREMENT, b TEXT NOT NULL DEFAULT 'x', UNIQUE (b) ON CONFLICT REPLACE) STRICT, WITHOUT ROWID"_qs
        << u"CREATE-TABLE table=t col=<a type=INTEGER pk=[||] autoincrement> col=<b type=TEXT notnull default='x'> unique=[|b|REPLACE] strict without-rowid"_qs;
    // The comma between two table constraints may be missing. The second must still become a
    // constraint of its own.
    QTest::newRow("CREATE TABLE t (a, b, PRIMARY KEY (a, b) FOREIGN KEY (b) REF")
        << u"CREATE TABLE t (a, b, PRIMARY KEY (a, b) FOREIGN KEY (b) REFERENCES u(id))"_qs
        << u"CREATE-TABLE table=t col=<a> col=<b> pk=[|a,b|] fk=[|b|refs parent=u cols(id)]"_qs;
    // The first number is found as size and as precision, the second as scale. A type with one
    // number, such as VARCHAR(+5) below, has no scale.
    QTest::newRow("CREATE TABLE t (a DECIMAL(10, 2))")
        << u"CREATE TABLE t (a DECIMAL(10, 2))"_qs
        << u"CREATE-TABLE table=t col=<a type=DECIMAL size=10 precision=10 scale=2>"_qs;
    // The parentheses belong to the default value; without them the rendered text would not be a
    // valid default.
    QTest::newRow("CREATE TABLE t (a DEFAULT (1 + 2))")
        << u"CREATE TABLE t (a DEFAULT (1 + 2))"_qs << u"CREATE-TABLE table=t col=<a default=(1 + 2)>"_qs;
    // Short form without GENERATED ALWAYS, which gives the same kind of object as the long one
    // below.
    QTest::newRow("CREATE TABLE t (x TEXT AS (upper(y)) STORED)")
        << u"CREATE TABLE t (x TEXT AS (upper(y)) STORED)"_qs
        << u"CREATE-TABLE table=t col=<x type=TEXT generated=UPPER ([y]) storage=STORED>"_qs;
    // A type name can have several words, joined by "+" here. A constraint name belongs to the
    // constraint right after it: nn goes to NOT NULL and not to the UNIQUE that follows.
    QTest::newRow("CREATE TABLE IF NOT EXISTS main.t (a UNSIGNED BIG INT CONSTR")
        << u"CREATE TABLE IF NOT EXISTS main.t (a UNSIGNED BIG INT CONSTRAINT pk PRIMARY KEY DESC ON CONFLICT ABORT, b VARCHAR(+5) CONSTRAINT nn NOT NULL ON CONFLICT FAIL UNIQUE COLLATE nocase)"_qs
        << u"CREATE-TABLE if-not-exists db=main table=t col=<a type=UNSIGNED+BIG+INT pk=[pk|DESC|ABORT]> col=<b type=VARCHAR size=+5 precision=+5 notnull notnullName=nn notnullConflict=FAIL unique collate=nocase>"_qs;
    // TRUE is turned into a boolean, whereas numbers, blobs, the time keyword and a bare word keep
    // their text. DEFAULT NULL is a value of its own and not the same as no default.
    QTest::newRow("CREATE TABLE t (a NULL, b DEFAULT TRUE, c DEFAULT -1.5, d DE")
        << u"CREATE TABLE t (a NULL, b DEFAULT TRUE, c DEFAULT -1.5, d DEFAULT CURRENT_TIMESTAMP, e DEFAULT x'00', f DEFAULT word, g DEFAULT NULL)"_qs
        << u"CREATE-TABLE table=t col=<a null> col=<b default=bool:true> col=<c default=-1.5> col=<d default=CURRENT_TIMESTAMP> col=<e default=x'00'> col=<f default=word> col=<g default=NULL>"_qs;
    // The description has a fixed order: for b the generated expression comes first although CHECK
    // was written before it.
    QTest::newRow("CREATE TABLE t (a GENERATED ALWAYS AS (b * 2) VIRTUAL, b CON")
        << u"CREATE TABLE t (a GENERATED ALWAYS AS (b * 2) VIRTUAL, b CONSTRAINT ck CHECK (b > 0) CONSTRAINT g AS (1))"_qs
        << u"CREATE-TABLE table=t col=<a generated=[b] * 2 storage=VIRTUAL> col=<b generated=1 generatedName=g check=ck{[b] > 0}>"_qs;
    // Each rule is stored in its own field, so the order in which ON DELETE and ON UPDATE are
    // written does not matter. "NOT DEFERRABLE" is kept as written and not treated as if it were
    // left out.
    QTest::newRow("CREATE TABLE t (a REFERENCES u (id, k) ON DELETE CASCADE ON ")
        << u"CREATE TABLE t (a REFERENCES u (id, k) ON DELETE CASCADE ON UPDATE SET NULL MATCH SIMPLE NOT DEFERRABLE INITIALLY IMMEDIATE, b CONSTRAINT f REFERENCES v ON DELETE SET DEFAULT ON UPDATE NO ACTION DEFERRABLE INITIALLY DEFERRED)"_qs
        << u"CREATE-TABLE table=t col=<a fk=<refs parent=u cols(id,k) delete=CASCADE update=SET NULL match=SIMPLE deferrable=NOT DEFERRABLE initially=IMMEDIATE>> col=<b fk=f<refs parent=v delete=SET DEFAULT update=NO ACTION deferrable=DEFERRABLE initially=DEFERRED>>"_qs;
    // AUTOINCREMENT inside the column list applies to the key as a whole, so it is described
    // outside its brackets. An expression in a column list is shown in braces, a column by its
    // name.
    QTest::newRow("CREATE TABLE t (a, b, CONSTRAINT pk PRIMARY KEY (a DESC, b C")
        << u"CREATE TABLE t (a, b, CONSTRAINT pk PRIMARY KEY (a DESC, b COLLATE nocase AUTOINCREMENT) ON CONFLICT IGNORE, CONSTRAINT uq UNIQUE (lower(b)), CHECK (a <> b) ON CONFLICT ROLLBACK, CONSTRAINT fk FOREIGN KEY (a, b) REFERENCES u ON DELETE RESTRICT)"_qs
        << u"CREATE-TABLE table=t col=<a> col=<b> pk=[pk|a DESC,b collate nocase|IGNORE] pk-autoincrement unique=[uq|{LOWER ([b])}|] check=[|[a] <> [b]|ROLLBACK] fk=[fk|a+b|refs parent=u delete=RESTRICT]"_qs;
    QTest::newRow("CREATE TEMP TABLE t AS SELECT 1 AS a")
        << u"CREATE TEMP TABLE t AS SELECT 1 AS a"_qs << u"CREATE-TABLE temp table=t as={SELECT 1 AS [a]}"_qs;
    // TEMP and TEMPORARY mean the same but are kept apart, so that each is rendered as it was
    // written.
    QTest::newRow("CREATE TEMPORARY TABLE t (a)")
        << u"CREATE TEMPORARY TABLE t (a)"_qs << u"CREATE-TABLE temporary table=t col=<a>"_qs;
    // Here the grammar accepts more than SQLite, which wants all columns before the constraints.
    // The corpus test lists this form among its known differences.
    QTest::newRow("CREATE TABLE t (a, PRIMARY KEY (a), b TEXT)")
        << u"CREATE TABLE t (a, PRIMARY KEY (a), b TEXT)"_qs
        << u"CREATE-TABLE table=t col=<a> col=<b type=TEXT> pk=[|a|]"_qs;
    QTest::newRow("CREATE TEMP VIEW v AS SELECT 1")
        << u"CREATE TEMP VIEW v AS SELECT 1"_qs << u"CREATE-VIEW temp view=v as={SELECT 1}"_qs;
    QTest::newRow("CREATE VIEW IF NOT EXISTS main.v (a, b) AS WITH c AS (SELECT")
        << u"CREATE VIEW IF NOT EXISTS main.v (a, b) AS WITH c AS (SELECT 1, 2) SELECT * FROM c"_qs
        << u"CREATE-VIEW if-not-exists db=main view=v cols(a,b) as={WITH [c] AS( SELECT 1, 2 ) SELECT * FROM [c]}"_qs;
    QTest::newRow("CREATE UNIQUE INDEX IF NOT EXISTS main.i ON t (a COLLATE noc")
        << u"CREATE UNIQUE INDEX IF NOT EXISTS main.i ON t (a COLLATE nocase DESC, lower(b)) WHERE a > 0"_qs
        << u"CREATE-INDEX unique if-not-exists db=main index=i table=t cols=a collate nocase DESC,{LOWER ([b])} where={[a] > 0}"_qs;
    QTest::newRow("CREATE INDEX i ON t (a COLLATE nocase DESC, lower(b))")
        << u"CREATE INDEX i ON t (a COLLATE nocase DESC, lower(b))"_qs
        << u"CREATE-INDEX index=i table=t cols=a collate nocase DESC,{LOWER ([b])}"_qs;
    // A module reads its arguments itself, so the grammar stores them as raw text, cut at the
    // commas.
    QTest::newRow("CREATE VIRTUAL TABLE v USING fts5(a, b, tokenize = 'porter a")
        << u"CREATE VIRTUAL TABLE v USING fts5(a, b, tokenize = 'porter ascii')"_qs
        << u"CREATE-VIRTUAL-TABLE table=v module=fts5 args=[a|b|tokenize = 'porter ascii']"_qs;
    // Only commas outside inner parentheses separate arguments, so f(1, 2) stays one. Its text is
    // put together again from symbols, which is why the blanks differ from the source.
    QTest::newRow("CREATE VIRTUAL TABLE IF NOT EXISTS main.v USING generic(f(1,")
        << u"CREATE VIRTUAL TABLE IF NOT EXISTS main.v USING generic(f(1, 2), x)"_qs
        << u"CREATE-VIRTUAL-TABLE if-not-exists db=main table=v module=generic args=[f (1 , 2)|x]"_qs;
    QTest::newRow("CREATE VIRTUAL TABLE v USING dbstat")
        << u"CREATE VIRTUAL TABLE v USING dbstat"_qs << u"CREATE-VIRTUAL-TABLE table=v module=dbstat"_qs;
    // Empty parentheses give an empty argument list, which differs from having none, as in the row
    // before.
    QTest::newRow("CREATE VIRTUAL TABLE v USING generic()")
        << u"CREATE VIRTUAL TABLE v USING generic()"_qs << u"CREATE-VIRTUAL-TABLE table=v module=generic args=[]"_qs;
    // The body holds all six statement forms in their order. The semicolons inside it separate
    // body statements and do not end the CREATE TRIGGER; queries, also those with WITH, appear as
    // QUERY.
    QTest::newRow("CREATE TEMPORARY TRIGGER IF NOT EXISTS main.tr INSTEAD OF UP")
        << u"CREATE TEMPORARY TRIGGER IF NOT EXISTS main.tr INSTEAD OF UPDATE OF a, b ON v FOR EACH ROW WHEN new.a > 1 BEGIN INSERT INTO log VALUES (new.a); UPDATE t SET a = 1; DELETE FROM t; SELECT RAISE(IGNORE); VALUES (1); WITH c AS (SELECT 1) SELECT * FROM c; END"_qs
        << u"CREATE-TRIGGER temporary if-not-exists db=main trigger=tr when=INSTEAD OF event=UPDATE OF cols(a,b) table=v action=FOR EACH ROW whenExpr={[new].[a] > 1} body=[INSERT kind=INSERT table=log select={VALUES ([new].[a])}; UPDATE kind=UPDATE table=t set=a=1; DELETE table=t; QUERY{SELECT RAISE(IGNORE)}; QUERY{VALUES (1)}; QUERY{WITH [c] AS( SELECT 1 ) SELECT * FROM [c]}]"_qs;
    QTest::newRow("CREATE TRIGGER tr BEFORE DELETE ON t BEGIN REPLACE INTO log ")
        << u"CREATE TRIGGER tr BEFORE DELETE ON t BEGIN REPLACE INTO log VALUES (old.a); END"_qs
        << u"CREATE-TRIGGER trigger=tr when=BEFORE event=DELETE table=t body=[INSERT kind=REPLACE table=log select={VALUES ([old].[a])}]"_qs;
    QTest::newRow("CREATE TRIGGER tr AFTER INSERT ON t FOR EACH STATEMENT BEGIN")
        << u"CREATE TRIGGER tr AFTER INSERT ON t FOR EACH STATEMENT BEGIN SELECT 1; END"_qs
        << u"CREATE-TRIGGER trigger=tr when=AFTER event=INSERT table=t action=FOR EACH STATEMENT body=[QUERY{SELECT 1}]"_qs;
    QTest::newRow("ALTER TABLE main.t RENAME TO u")
        << u"ALTER TABLE main.t RENAME TO u"_qs << u"ALTER db=main table=t rename newTable=u"_qs;
    // "use-column" records the optional word COLUMN; the next row has the same meaning without it.
    QTest::newRow("ALTER TABLE t RENAME COLUMN a TO b")
        << u"ALTER TABLE t RENAME COLUMN a TO b"_qs << u"ALTER table=t rename oldColumn=a newColumn=b use-column"_qs;
    QTest::newRow("ALTER TABLE t RENAME a TO b")
        << u"ALTER TABLE t RENAME a TO b"_qs << u"ALTER table=t rename oldColumn=a newColumn=b"_qs;
    // The new column is described in the same form as a column of CREATE TABLE.
    QTest::newRow("ALTER TABLE t ADD COLUMN c TEXT NOT NULL DEFAULT ''")
        << u"ALTER TABLE t ADD COLUMN c TEXT NOT NULL DEFAULT ''"_qs
        << u"ALTER table=t add-column use-column def=<c type=TEXT notnull default=''>"_qs;
    QTest::newRow("ALTER TABLE t ADD c") << u"ALTER TABLE t ADD c"_qs << u"ALTER table=t add-column def=<c>"_qs;
    // ADD leads to a column or to a constraint, and the two are kept as different actions of the
    // ALTER object.
    QTest::newRow("ALTER TABLE t ADD CONSTRAINT ck CHECK (a > 0) ON CONFLICT FA")
        << u"ALTER TABLE t ADD CONSTRAINT ck CHECK (a > 0) ON CONFLICT FAIL"_qs
        << u"ALTER table=t add-constraint check=[ck|[a] > 0|FAIL]"_qs;
    QTest::newRow("ALTER TABLE t ADD CHECK (a > 0)")
        << u"ALTER TABLE t ADD CHECK (a > 0)"_qs << u"ALTER table=t add-constraint check=[|[a] > 0|]"_qs;
    QTest::newRow("ALTER TABLE t DROP COLUMN c")
        << u"ALTER TABLE t DROP COLUMN c"_qs << u"ALTER table=t drop-column column=c use-column"_qs;
    QTest::newRow("ALTER TABLE t DROP c") << u"ALTER TABLE t DROP c"_qs << u"ALTER table=t drop-column column=c"_qs;
    QTest::newRow("ALTER TABLE t DROP CONSTRAINT ck")
        << u"ALTER TABLE t DROP CONSTRAINT ck"_qs << u"ALTER table=t drop-constraint constraint=ck"_qs;
    // The conflict action belongs to the NOT NULL that is set, so it stands beside it and not
    // beside the column.
    QTest::newRow("ALTER TABLE t ALTER COLUMN c SET NOT NULL ON CONFLICT ABORT")
        << u"ALTER TABLE t ALTER COLUMN c SET NOT NULL ON CONFLICT ABORT"_qs
        << u"ALTER table=t set-not-null notnullConflict=ABORT column=c use-column"_qs;
    QTest::newRow("ALTER TABLE t ALTER COLUMN c DROP NOT NULL")
        << u"ALTER TABLE t ALTER COLUMN c DROP NOT NULL"_qs << u"ALTER table=t drop-not-null column=c use-column"_qs;
    QTest::newRow("ALTER TABLE t ALTER c DROP NOT NULL")
        << u"ALTER TABLE t ALTER c DROP NOT NULL"_qs << u"ALTER table=t drop-not-null column=c"_qs;
    QTest::newRow("DROP TABLE IF EXISTS main.t")
        << u"DROP TABLE IF EXISTS main.t"_qs << u"DROP-TABLE if-exists db=main name=t"_qs;
    QTest::newRow("DROP INDEX i") << u"DROP INDEX i"_qs << u"DROP-INDEX name=i"_qs;
    QTest::newRow("DROP VIEW IF EXISTS v") << u"DROP VIEW IF EXISTS v"_qs << u"DROP-VIEW if-exists name=v"_qs;
    QTest::newRow("DROP TRIGGER main.tr") << u"DROP TRIGGER main.tr"_qs << u"DROP-TRIGGER db=main name=tr"_qs;
}

void TSQLiteBaseParserStatementsTest::BuildsSchemaStatementObjects()
{
    // Works because QFETCH reads the row of the test that is running, which is the schema row
    // here, and not one of the called function.
    BuildsDataChangingAndEngineStatementObjects();
}

// The second column describes the statement behind the common table expressions, not the WITH
// object around it.
void TSQLiteBaseParserStatementsTest::LeadsDataChangingStatementsWithCommonTableExpressions_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("main");
    QTest::newRow("insert") << u"WITH c AS (SELECT 1) INSERT INTO t SELECT * FROM c"_qs
                            << u"INSERT kind=INSERT table=t select={SELECT * FROM [c]}"_qs;
    QTest::newRow("replace") << u"WITH c AS (SELECT 1) REPLACE INTO t VALUES (2)"_qs
                             << u"INSERT kind=REPLACE table=t select={VALUES (2)}"_qs;
    QTest::newRow("update") << u"WITH c AS (SELECT 1) UPDATE t SET a = (SELECT 1 FROM c)"_qs
                            << u"UPDATE kind=UPDATE table=t set=a=(SELECT 1 FROM [c])"_qs;
    // "IN c" names a table without parentheses; the name of the expression is rendered in brackets
    // like any other table.
    QTest::newRow("delete") << u"WITH c AS (SELECT 1) DELETE FROM t WHERE a IN c"_qs
                            << u"DELETE table=t where={[a] IN [c]}"_qs;
}

void TSQLiteBaseParserStatementsTest::LeadsDataChangingStatementsWithCommonTableExpressions()
{
    QFETCH(QString, sql);
    QFETCH(QString, main);
    const auto parser = ParsedText(sql);
    QVERIFY2(parser->Successful(), qPrintable(parser->ErrorMessage()));
    // The cast gives null for any other class of statement, so the check below must come before
    // the first use.
    const auto *with = dynamic_cast<const TWithStmt *>(parser->SQLList().First());
    QVERIFY(with);
    QCOMPARE(with->Ctes().Count(), 1);
    // The main statement is a full object of its own, described in the same way as when it stands
    // alone.
    QCOMPARE(DescribeStatement(with->MainStmt()), main);
}

void TSQLiteBaseParserStatementsTest::RendersParsedStatementsBackAsSQLiteAcceptsThem_data()
{
    QTest::addColumn<QString>("sql");
    // False marks the forms that this grammar reads but SQLite reports as a syntax error. For them
    // only the way through the own parser can be tested.
    QTest::addColumn<bool>("sqliteKnowsTheForm");
    // The statement itself is the name of the row, and most forms are known to SQLite, hence the
    // default.
    const auto add = [](const QString &sql, bool known = true) { QTest::newRow(qPrintable(sql)) << sql << known; };
    add(u"INSERT OR REPLACE INTO main.t AS x (a, b) SELECT 1, 2 WHERE 1 ON CONFLICT (a) DO UPDATE SET b = excluded.b WHERE b < 3 RETURNING *"_qs);
    add(u"INSERT INTO t DEFAULT VALUES RETURNING a AS k, b c"_qs);
    add(u"REPLACE INTO t (a) VALUES (1), (2)"_qs);
    add(u"INSERT INTO t VALUES (1, 2) ON CONFLICT (a COLLATE nocase) WHERE a > 0 DO NOTHING ON CONFLICT DO UPDATE SET (b, c) = (1, 2)"_qs);
    add(u"UPDATE OR IGNORE main.t AS q INDEXED BY i SET a = 1, (b, c) = (2, 3) FROM u JOIN v USING (id) WHERE q.id = u.id RETURNING *"_qs);
    add(u"UPDATE t NOT INDEXED SET a = a + 1 ORDER BY a DESC LIMIT 3 OFFSET 4"_qs);
    add(u"UPDATE t SET a = 1 LIMIT 3, 4"_qs);
    add(u"DELETE FROM main.t AS d WHERE a IN (SELECT a FROM u) RETURNING a x ORDER BY a LIMIT 10 OFFSET 5"_qs);
    add(u"EXPLAIN QUERY PLAN DELETE FROM t"_qs);
    add(u"EXPLAIN CREATE TABLE t (a)"_qs);
    add(u"ATTACH DATABASE 'other.db' AS o KEY 'secret'"_qs);
    add(u"ATTACH 'a' || '.db' AS x"_qs);
    add(u"DETACH DATABASE o"_qs);
    add(u"BEGIN EXCLUSIVE TRANSACTION"_qs);
    add(u"END TRANSACTION"_qs);
    add(u"COMMIT"_qs);
    add(u"ROLLBACK TRANSACTION TO SAVEPOINT sp"_qs);
    add(u"ROLLBACK TRANSACTION tx TO SAVEPOINT sp"_qs);
    add(u"BEGIN TRANSACTION tx"_qs);
    add(u"COMMIT TRANSACTION tx"_qs);
    add(u"ATTACH 'other.db' AS o KEY :key"_qs);
    add(u"ATTACH 'other.db' AS o KEY ''"_qs);
    add(u"DETACH 'o' || ''"_qs);
    // The table is called nt because t already exists on the connection the test body prepares.
    // The ON INSERT rule is read but missing from the rendered text, which must still be accepted.
    add(u"CREATE TABLE nt (a REFERENCES u ON INSERT CASCADE ON DELETE SET NULL)"_qs);
    add(u"CREATE TRIGGER tr AFTER INSERT ON main.t BEGIN SELECT 1; END"_qs);
    add(u"CREATE TEMP TRIGGER tr AFTER INSERT ON main.t BEGIN SELECT 1; END"_qs);
    add(u"SAVEPOINT \"my point\""_qs);
    add(u"RELEASE SAVEPOINT sp"_qs);
    add(u"PRAGMA cache_size = -2000"_qs);
    add(u"PRAGMA main.table_info(t)"_qs);
    add(u"PRAGMA journal_mode = 'wal'"_qs);
    add(u"REINDEX main.t"_qs);
    add(u"REINDEX EXPRESSIONS"_qs);
    add(u"ANALYZE main.t"_qs);
    add(u"VACUUM temp INTO 'copy.db'"_qs);
    add(u"CREATE TABLE t (a INTEGER PRIMARY KEY AUTOINCREMENT, b TEXT NOT NULL DEFAULT 'x', UNIQUE (b) ON CONFLICT REPLACE) STRICT, WITHOUT ROWID"_qs);
    add(u"CREATE TABLE t (a, b, PRIMARY KEY (a, b) FOREIGN KEY (b) REFERENCES u(id))"_qs);
    add(u"CREATE TABLE IF NOT EXISTS main.t (a DECIMAL(10, 2) CONSTRAINT pk PRIMARY KEY DESC ON CONFLICT ABORT, b VARCHAR(+5) CONSTRAINT nn NOT NULL ON CONFLICT FAIL UNIQUE COLLATE nocase)"_qs);
    add(u"CREATE TABLE t (a NULL, b DEFAULT TRUE, c DEFAULT -1.5, d DEFAULT CURRENT_TIMESTAMP, e DEFAULT x'00', f DEFAULT word, g DEFAULT (1 + 2))"_qs);
    add(u"CREATE TABLE t (a GENERATED ALWAYS AS (b * 2) VIRTUAL, b CONSTRAINT ck CHECK (b > 0), x TEXT AS (upper(y)) STORED)"_qs);
    add(u"CREATE TABLE t (a REFERENCES u (id, k) ON DELETE CASCADE ON UPDATE SET NULL MATCH SIMPLE NOT DEFERRABLE INITIALLY IMMEDIATE)"_qs);
    add(u"CREATE TABLE t (a, b, CONSTRAINT pk PRIMARY KEY (a DESC, b COLLATE nocase) ON CONFLICT IGNORE, CONSTRAINT uq UNIQUE (lower(b)), CHECK (a <> b), CONSTRAINT fk FOREIGN KEY (a, b) REFERENCES u ON DELETE RESTRICT DEFERRABLE INITIALLY DEFERRED)"_qs);
    add(u"CREATE TEMP TABLE t AS SELECT 1 AS a"_qs);
    add(u"CREATE TEMPORARY VIEW IF NOT EXISTS v (a, b) AS WITH c AS (SELECT 1, 2) SELECT * FROM c"_qs);
    add(u"CREATE UNIQUE INDEX IF NOT EXISTS main.i ON t (a COLLATE nocase DESC, lower(b)) WHERE a > 0"_qs);
    add(u"CREATE VIRTUAL TABLE v USING fts5(a, b, tokenize = 'porter ascii')"_qs);
    add(u"CREATE VIRTUAL TABLE IF NOT EXISTS main.v USING generic(f(1, 2), x)"_qs);
    add(u"CREATE TEMP TRIGGER IF NOT EXISTS tr INSTEAD OF UPDATE OF a, b ON v FOR EACH ROW WHEN new.a > 1 BEGIN INSERT INTO log VALUES (new.a); UPDATE t SET a = 1; DELETE FROM t; SELECT RAISE(IGNORE); END"_qs);
    add(u"CREATE TRIGGER tr BEFORE DELETE ON t BEGIN REPLACE INTO log VALUES (old.a); END"_qs);
    add(u"ALTER TABLE main.t RENAME TO u"_qs);
    add(u"ALTER TABLE t RENAME COLUMN a TO b"_qs);
    add(u"ALTER TABLE t ADD COLUMN c TEXT NOT NULL DEFAULT ''"_qs);
    add(u"ALTER TABLE t DROP c"_qs);
    // From here four ALTER TABLE forms follow that SQLite is expected to reject.
    add(u"ALTER TABLE t ADD CONSTRAINT ck CHECK (a > 0) ON CONFLICT FAIL"_qs, false);
    add(u"ALTER TABLE t DROP CONSTRAINT ck"_qs, false);
    add(u"ALTER TABLE t ALTER COLUMN c SET NOT NULL ON CONFLICT ABORT"_qs, false);
    add(u"ALTER TABLE t ALTER c DROP NOT NULL"_qs, false);
    add(u"DROP TABLE IF EXISTS main.t"_qs);
    add(u"DROP TRIGGER main.tr"_qs);
    add(u"WITH c AS (SELECT 1) DELETE FROM t WHERE a IN c"_qs);
}

void TSQLiteBaseParserStatementsTest::RendersParsedStatementsBackAsSQLiteAcceptsThem()
{
    QFETCH(QString, sql);
    QFETCH(bool, sqliteKnowsTheForm);
    const TTestSQLiteLibrary &library = TTestSQLiteLibrary::Instance();
    // Without the library there is no verdict to compare with, so the row is skipped rather than
    // failed.
    if (!library.IsLoaded())
        QSKIP(qPrintable(library.LoadError()));
    // Made anew for each row. The plain CREATE statements below would fail if their tables were
    // still there from the row before.
    const TTestSQLiteConnection connection;
    // With the tables in place SQLite gets past the names to the syntax.
    for (const char *table : {"CREATE TABLE t(a, b, c, d, id)", "CREATE TABLE u(id, a, b)", "CREATE TABLE log(a)",
                              "CREATE VIEW v AS SELECT a, b FROM t"})
        QCOMPARE(connection.Exec(QString::fromLatin1(table)), QString());
    // First checks the row itself: the source text must be a syntax error for SQLite exactly when
    // the flag is false. Other errors, such as an unknown name, do not count.
    QCOMPARE(IsSQLiteSyntaxError(connection.PrepareError(sql)), !sqliteKnowsTheForm);
    // Both styles are tried, since brackets and double quotes, or upper and lower case, could each
    // give a text that does not parse.
    for (const TStyle style : {TStyle::UpperBrackets, TStyle::LowerDoubleQuotes}) {
        // Has to come before the text is rendered, as rendering reads the current style.
        ApplyStyle(style);
        const auto parser = ParsedText(sql);
        QVERIFY2(parser->Successful(), qPrintable(parser->ErrorMessage()));
        QCOMPARE(parser->SQLList().Count(), 1);
        const QString rendered = parser->SQLList().First()->Text();
        // SQLite can only judge the rendered text of a form it knows; the others go straight to
        // the second parse.
        if (sqliteKnowsTheForm) {
            // Prepares the rendered text without running it. Errors about names are let through,
            // only syntax errors fail the row.
            const QString message = connection.PrepareError(rendered);
            QVERIFY2(!IsSQLiteSyntaxError(message), qPrintable(rendered + u"\n"_qs + message));
        }
        // Parsing the rendered text and rendering it again under the same style must change
        // nothing. A part that was lost or added on the way would show as a difference here.
        const auto again = ParsedText(rendered);
        QVERIFY2(again->Successful(), qPrintable(again->ErrorMessage()));
        QCOMPARE(RenderAll(*again), rendered);
    }
}

// The round trip above cannot see a part that is dropped in the first rendering, because the
// second one then lacks it too. These rows give the exact text instead.
void TSQLiteBaseParserStatementsTest::RendersWhatTheEngineReadsWithTheSameMeaning_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("rendered");
    const auto add = [](const char *sql, const char *rendered) {
        QTest::newRow(sql) << QString::fromUtf8(sql) << QString::fromUtf8(rendered);
    };
    // The table keeps its schema, also beside a schema of the trigger's own.
    add("CREATE TRIGGER tr AFTER INSERT ON main.t BEGIN SELECT 1; END",
        "CREATE TRIGGER [tr] AFTER INSERT ON [main].[t]\r\nBEGIN\r\n  SELECT 1;\r\nEND");
    add("CREATE TRIGGER aux.tr AFTER INSERT ON main.t BEGIN SELECT 1; END",
        "CREATE TRIGGER [aux].[tr] AFTER INSERT ON [main].[t]\r\nBEGIN\r\n  SELECT 1;\r\nEND");
    add("CREATE TEMP TRIGGER tr AFTER INSERT ON main.t BEGIN SELECT 1; END",
        "CREATE TEMP TRIGGER [tr] AFTER INSERT ON [main].[t]\r\nBEGIN\r\n  SELECT 1;\r\nEND");
    // KEY '' attaches a file without encryption; without KEY the main database's key applies.
    add("ATTACH 'f.db' AS x KEY ''", "ATTACH 'f.db' AS [x] KEY ''");
    add("ATTACH 'f.db' AS x", "ATTACH 'f.db' AS [x]");
    add("ATTACH 'f.db' AS x KEY :key", "ATTACH 'f.db' AS [x] KEY :key");
    // An expression is rendered as it is, while the plain name in the next row gets brackets.
    // Brackets around the expression would turn it into a name.
    add("DETACH 'x' || 'y'", "DETACH 'x' || 'y'");
    add("DETACH x", "DETACH [x]");
    add("BEGIN TRANSACTION tx", "BEGIN TRANSACTION [tx]");
    // The transaction name and the savepoint name stand side by side and must not change places.
    add("ROLLBACK TRANSACTION tx TO SAVEPOINT sp", "ROLLBACK TRANSACTION [tx] TO SAVEPOINT [sp]");
    // The engine reads an ON INSERT rule and ignores it.
    add("CREATE TABLE t (a REFERENCES u ON INSERT CASCADE ON DELETE SET NULL)",
        "CREATE TABLE [t]([a] REFERENCES [u] ON DELETE SET NULL)");
}

void TSQLiteBaseParserStatementsTest::RendersWhatTheEngineReadsWithTheSameMeaning()
{
    QFETCH(QString, sql);
    QFETCH(QString, rendered);
    // The expected texts are written in upper case with brackets, so the style is set here and not
    // left to the default.
    ApplyStyle(TStyle::UpperBrackets);
    const auto parser = ParsedText(sql);
    QVERIFY2(parser->Successful(), qPrintable(parser->ErrorMessage()));
    QCOMPARE(RenderAll(*parser), rendered);
}

// Lists texts with one fault each and the message of the first error, which names the grammar rule
// that could not go on. Renaming a rule in the grammar changes these texts.
void TSQLiteBaseParserStatementsTest::NamesTheInvalidProduction_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    const auto add = [](const char *sql, const char *error) {
        QTest::newRow(sql) << QString::fromUtf8(sql) << QString::fromUtf8(error);
    };
    // The message comes from the innermost rule that fails: LATER is neither DEFERRED nor
    // IMMEDIATE, so the deferrable clause is named and not the table statement.
    add("CREATE TABLE t (a REFERENCES u NOT DEFERRABLE INITIALLY LATER)", "invalid deferrable_clause");
    add("CREATE TABLE t (a REFERENCES u ON SELECT CASCADE)", "invalid foreign_key_rule");
    add("CREATE TABLE t (a REFERENCES u ON DELETE SET ALL)", "invalid foreign_key_rule");
    add("CREATE TABLE t (a REFERENCES u ON DELETE DROP)", "invalid foreign_key_rule");
    add("INSERT INTO t VALUES (1) ON CONFLICT DO REPLACE", "invalid upsert_clause");
    // DEFAULT can follow a constraint name in a column but not in the table's own list, so the
    // table constraint is reported.
    add("CREATE TABLE t (a, CONSTRAINT c DEFAULT 1)", "invalid table_constraint");
    add("CREATE TRIGGER tr AFTER INSERT ON t FOR EACH COLUMN BEGIN SELECT 1; END", "invalid create_trigger_stmt");
    add("CREATE TABLE t (a) STRICT, TEMP", "invalid create_table_stmt");
    add("CREATE TABLE t SELECT 1", "invalid create_table_stmt");
    add("CREATE TABLE t (a DEFAULT *)", "invalid column_constraint");
    add("CREATE TABLE t (a CONSTRAINT c)", "invalid column_constraint");
    add("CREATE TABLE t (a PRIMARY KEY ON CONFLICT NOTHING)", "invalid conflict_clause");
    add("CREATE TABLE t (a DECIMAL(x))", "invalid signed_number");
    add("UPDATE OR KEEP t SET a = 1", "invalid update_stmt");
    add("INSERT OR KEEP INTO t VALUES (1)", "invalid insert_stmt");
    // EXPLAIN takes a statement but not another EXPLAIN.
    add("EXPLAIN EXPLAIN SELECT 1", "invalid explain_stmt");
    add("EXPLAIN QUERY PLAN FOO", "invalid explain_stmt");
    add("DROP COLUMN c", "invalid drop_stmt");
    // TEMP goes with tables, views and triggers, so the failure is found before the rule for an
    // index is entered.
    add("CREATE TEMP INDEX i ON t (a)", "invalid create_stmt");
    add("CREATE FOO", "invalid create_stmt");
    // KEY needs an expression, and the message comes from the expression rule that found nothing
    // to read, not from ATTACH.
    add("ATTACH 'f' AS x KEY", "invalid operand_inner");
    add("ALTER TABLE t MODIFY a", "invalid alter_table_stmt");
    add("FOO", "invalid sql_stmt");
    // Where exactly one symbol could follow, the message names that symbol in quotes instead of a
    // rule.
    add("CREATE INDEX i ON t (a", "\")\" expected");
    add("UPDATE t SET a", "\"=\" expected");
    add("INSERT INTO t (a VALUES (1)", "\")\" expected");
}

void TSQLiteBaseParserStatementsTest::NamesTheInvalidProduction()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    const auto parser = ParsedText(sql);
    // Ends the row if the text was accepted, so front() below is not called on an empty error
    // list.
    QVERIFY(!parser->Successful());
    const TCocoError &first = parser->ErrorList().front();
    // ErrorStr builds the message from code and data alone, without the position, so the rows need
    // not give one.
    QCOMPARE(parser->ErrorStr(first.ErrorCode(), first.Data()), error);
}

// Objects enter the list while the text is read, not at its end, so what was complete before the
// error can still be used. Code that walks the list must not take an entry as proof of a
// successful parse.
void TSQLiteBaseParserStatementsTest::KeepsStatementObjectsBuiltBeforeAnError()
{
    const auto parser = ParsedText(u"CREATE TABLE t (a INTEGER, b TEXT"_qs);
    QVERIFY(!parser->Successful());
    QCOMPARE(parser->SQLList().Count(), 1);
    QCOMPARE(DescribeStatement(parser->SQLList().First()),
             u"CREATE-TABLE table=t col=<a type=INTEGER> col=<b type=TEXT>"_qs);

    // The text ends after DO, so the upsert exists with an empty target and no assignments. It is
    // not marked as DO NOTHING, because that word was never read.
    const auto insert = ParsedText(u"INSERT INTO t (a, b) VALUES (1, 2) ON CONFLICT DO"_qs);
    QVERIFY(!insert->Successful());
    QCOMPARE(DescribeStatement(insert->SQLList().First()),
             u"INSERT kind=INSERT table=t cols(a,b) select={VALUES (1, 2)} upsert=[target() set()]"_qs);
}

void TSQLiteBaseParserStatementsTest::RecordsAnUnreadableAttachKeyInsteadOfRaising()
{
    // A blob literal with an odd number of digits scans, but gives no key bytes.
    const auto parser = ParsedText(u"ATTACH 'f.db' AS x KEY x'0A1'"_qs);
    QVERIFY(!parser->Successful());
    // The bad key adds one entry to the error list and nothing else; the parse goes on to the end
    // of the statement.
    QCOMPARE(parser->ErrorList().size(), std::size_t(1));
    QCOMPARE(parser->ErrorList().front().ErrorType(), 1);
    QCOMPARE(parser->SQLList().Count(), 1);
    const auto *attach = dynamic_cast<const TAttachStmt *>(parser->SQLList().First());
    QVERIFY(attach);
    // The name was read before the key and is kept.
    QCOMPARE(attach->DatabaseName(), u"x"_qs);
    // The key stays empty and does not hold part of the bytes. An empty key alone therefore does
    // not say whether one was written.
    QVERIFY(attach->EncryptionKey().isEmpty());
}

// Nine statements must come out. The semicolons between BEGIN and END belong to the trigger, and
// the one at the end of the text adds no empty statement.
void TSQLiteBaseParserStatementsTest::SeparatesEveryStatementKindBySemicolons()
{
    const auto parser =
        ParsedText(u"BEGIN; CREATE TABLE t (a); INSERT INTO t VALUES (1); UPDATE t SET a = 2; DELETE FROM t; "
                   "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; SELECT 2; END; DROP TRIGGER tr; "
                   "PRAGMA user_version = 3; COMMIT;"_qs);
    QVERIFY2(parser->Successful(), qPrintable(parser->ErrorMessage()));
    QStringList kinds;
    // The kind is the first word of the description, the part before the first blank.
    for (const auto &statement : parser->SQLList())
        kinds.append(DescribeStatement(statement.get()).section(u' ', 0, 0));
    // The extra parentheses keep the commas of the brace list from being taken for further macro
    // arguments.
    QCOMPARE(kinds, (QStringList{u"BEGIN"_qs, u"CREATE-TABLE"_qs, u"INSERT"_qs, u"UPDATE"_qs, u"DELETE"_qs,
                                 u"CREATE-TRIGGER"_qs, u"DROP-TRIGGER"_qs, u"PRAGMA"_qs, u"COMMIT"_qs}));
}

void TSQLiteBaseParserStatementsTest::AgreesWithSQLiteOnSyntaxErrorsOfStatementCorpus_data()
{
    // The column is unsigned, so the seeds below need their u suffix: Qt Test wants the type of
    // the value to match that of the column.
    QTest::addColumn<unsigned>("seed");

    QTest::newRow("the corpus seed") << 20241216u;
    // A corpus the grammar was never tuned on.
    QTest::newRow("a fresh seed") << 20261217u;
}

// Gives each generated statement to both parsers and compares only whether it is a syntax error. A
// difference has to belong to a listed group and go in the listed direction.
void TSQLiteBaseParserStatementsTest::AgreesWithSQLiteOnSyntaxErrorsOfStatementCorpus()
{
    QFETCH(unsigned, seed);

    const TTestSQLiteLibrary &library = TTestSQLiteLibrary::Instance();
    if (!library.IsLoaded())
        QSKIP(qPrintable(library.LoadError()));
    TTestSQLiteConnection connection;
    // The generated statements use the names of this schema. It must be complete before the first
    // comparison.
    for (const QString &sql : StatementCorpusSchema())
        QCOMPARE(connection.Exec(sql), QString());

    // Where the grammar differs from SQLite by its own rules, the direction it differs in:
    // true when the grammar parser rejects what SQLite accepts. Every group must show its difference.
    const std::map<QString, bool> differences = {
        {u"ALTER TABLE forms of other engines"_qs, false},
        {u"column definition after a table constraint"_qs, false},
        {u"trigger without an event"_qs, false},
        {u"empty trigger body"_qs, false},
        {u"upsert after a FROM source"_qs, false},
        {u"upsert after DEFAULT VALUES"_qs, false},
        {u"conflict target left out before another upsert"_qs, false},
    };

    // Holds the list of allowed differences and gathers verdicts and failures over the whole
    // corpus, so one bad statement does not stop the run.
    TCorpusAgreement agreement(differences);
    std::set<QString> kindsSeen;
    for (const TCorpusStatement &statement : GenerateStatementCorpus(5200, seed)) {
        // The listing is switched off for these thousands of parses, as nothing here reads it.
        const auto parser = ParsedText(statement.SQL, false);
        const QString message = connection.PrepareError(statement.SQL);
        // The first flag is the parser's verdict, the second that of SQLite, and both are true for
        // a rejected text. Swapped, they would turn the direction of every listed difference.
        agreement.Check(statement, !parser->Successful(), IsSQLiteSyntaxError(message), message);
        // Only valid statements count as proof that a kind was covered. For a query that starts
        // with WITH the first word of the description is "QUERY{WITH", which is why the list below
        // has that entry.
        if (statement.Group == u"valid" && !parser->SQLList().IsEmpty())
            kindsSeen.insert(DescribeStatement(parser->SQLList().First()).section(u' ', 0, 0));
    }
    // A copy that the coverage check below adds to, so missing kinds and wrong verdicts are
    // reported together.
    QStringList failures = agreement.Failures();
    // Guards against a generator that makes too few valid statements, with which the comparison
    // would prove little.
    QVERIFY(agreement.ValidCount() >= 5000);
    // The listed differences stay rare: the grammar and SQLite agree on at least 99.5 % of the corpus.
    qInfo("same verdict as SQLite on %d of %d statements", agreement.AgreedCount(), agreement.CheckedCount());
    // Whole-number form of 99.5 %: with 5200 checked statements at least 5174 must agree, since
    // 5174 * 1000 equals 5200 * 995, and so at most 26 may differ.
    QVERIFY(agreement.AgreedCount() * 1000 >= agreement.CheckedCount() * 995);
    // Every statement class of the grammar shows up among the valid statements.
    for (const char *kind : {"INSERT",      "UPDATE",         "DELETE",
                             "EXPLAIN",     "ATTACH",         "DETACH",
                             "BEGIN",       "COMMIT",         "END",
                             "ROLLBACK",    "SAVEPOINT",      "RELEASE",
                             "PRAGMA",      "REINDEX",        "ANALYZE",
                             "VACUUM",      "CREATE-TABLE",   "CREATE-INDEX",
                             "CREATE-VIEW", "CREATE-TRIGGER", "CREATE-VIRTUAL-TABLE",
                             "ALTER",       "DROP-TABLE",     "DROP-INDEX",
                             "DROP-VIEW",   "DROP-TRIGGER",   "QUERY{WITH"})
        if (!kindsSeen.count(QString::fromLatin1(kind)))
            failures.append(u"no valid statement of the kind "_qs + QString::fromLatin1(kind));
    // Comes last so that the message can hold all failures of the run.
    QVERIFY2(failures.isEmpty(), qPrintable(TCorpusAgreement::Summary(failures)));
}

// Repeats the round trip on the corpus without SQLite, so it also runs where the library cannot be
// loaded. No seed is given, so the generator uses its default.
void TSQLiteBaseParserStatementsTest::RendersEveryParsedCorpusStatementStably()
{
    QStringList failures;
    int parsed = 0;
    for (const TCorpusStatement &statement : GenerateStatementCorpus(5200)) {
        const auto parser = ParsedText(statement.SQL, false);
        // Statements the parser rejects have no text to compare and are left out; the count below
        // makes sure that they stay few.
        if (!parser->Successful())
            continue;
        ++parsed;
        const QString rendered = RenderAll(*parser);
        // The second parse reads the rendered text, not the source, because the question is
        // whether the rendered form is stable.
        const auto again = ParsedText(rendered, false);
        if (!again->Successful())
            failures.append(u"rendered text does not parse: "_qs + FriendlyErrorMessage(again->ErrorMessage()));
        else if (const QString second = RenderAll(*again); second != rendered)
            failures.append(u"renders differently the second time: "_qs + Difference(rendered, second));
    }
    // With every parse failing the list of failures would be empty as well, so a minimum of 5000
    // parsed statements is required.
    QVERIFY(parsed >= 5000);
    // Only the first ten are logged. A shorter list is no problem, since mid stops at its end.
    for (const QString &failure : failures.mid(0, 10))
        qWarning("%s", qPrintable(failure));
    // The message shows up to twenty failures and then their full number, so a cut list is not
    // taken for the whole.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 20).join(u'\n') + u"\n("_qs +
                                            QString::number(failures.size()) + u" in all)"_qs));
}

// Needs no GUI. The moc code is included below the class because the class is declared in this
// source file.
QTEST_GUILESS_MAIN(TSQLiteBaseParserStatementsTest)
#include "TSQLiteBaseParserStatementsTest.moc"
