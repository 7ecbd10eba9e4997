/*
 * Builds INSERT statements by hand and pairs each with the two texts it must give: upper case with
 * bracketed names, and lower case with double-quoted names. Small helpers assemble the parts, and
 * ownership moves from the source, upsert and RETURNING objects into the statement through unique
 * pointers. Rows() hands each builder lambda to AddGoldenRow along with both texts and a schema
 * script. One separate slot checks a newly constructed statement.
 */
#include "sql/TInsertStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The unique indexes back the ON CONFLICT targets below, because SQLite rejects a target that
// matches no unique index: tb must keep its NOCASE collation and tbc its WHERE c > 0. The table
// needs exactly three columns, since one row inserts three values without a column list.
const char *const Schema = "CREATE TABLE t(a PRIMARY KEY, b, c); CREATE UNIQUE INDEX tb ON t(b COLLATE NOCASE);"
                           "CREATE UNIQUE INDEX tbc ON t(b, c) WHERE c > 0;";

// Makes a source with a single row. Each string is taken as expression text, so 1, 2, 3 comes out
// as VALUES (1, 2, 3) and a text value would have to bring its own quotes.
std::unique_ptr<TSelectStmt> ValuesOf(const QStringList &values)
{
    auto core = std::make_unique<TSelectCore>();
    TExprList row;
    for (const QString &value : values)
        row.Add(Raw(value));
    core->Values().push_back(std::move(row));
    auto select = std::make_unique<TSelectStmt>();
    select->SetSelectCore(std::move(core));
    return select;
}

// Takes over the source, which is null only for DEFAULT VALUES. With no columns the parenthesised
// list is left out altogether.
std::unique_ptr<TInsertStmt> InsertOf(const QStringList &columns, std::unique_ptr<TSQLStmt> source)
{
    auto insert = std::make_unique<TInsertStmt>();
    insert->SetTableName(u"t"_qs);
    insert->SetColumns(columns);
    insert->SetSelectStmt(std::move(source));
    return insert;
}

std::unique_ptr<TUpdateItem> Set(const QStringList &columns, const QString &value)
{
    auto item = std::make_unique<TUpdateItem>();
    item->SetColumns(columns);
    // Several columns need parentheses around them: {a} is written [a] = excluded.a, but {b, c} is
    // written ([b], [c]) = (excluded.b, excluded.c). Even then there is one value, so the caller
    // supplies the parentheses on the right side.
    item->SetUseColumnList(columns.size() > 1);
    item->Values().Add(Raw(value));
    return item;
}

// A star is a flag on the term rather than an expression. AS follows the alias: "a + 1" with "n"
// gives a + 1 AS [n], and without an alias the keyword stays off.
std::unique_ptr<TReturningTerm> Returning(const QString &expr, const QString &alias = QString())
{
    auto term = std::make_unique<TReturningTerm>();
    if (expr == u"*")
        term->SetAll(true);
    else
        term->SetExpr(Raw(expr));
    term->SetColumnAlias(alias);
    term->SetUseAs(!alias.isEmpty());
    return term;
}

} // namespace

class TInsertStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // InsertOf() never sets the kind, so the rows that expect a plain INSERT depend on this
    // default.
    void StartsAsPlainInsert()
    {
        const TInsertStmt insert;
        QCOMPARE(insert.InsertKind(), u"INSERT"_qs);
        QCOMPARE(insert.SQLCommand(), TSQLCommand::scInsert);
        QVERIFY(insert.ReturningClause() == nullptr);
    }

private:
    // Declared outside the slots section so that Qt Test does not run it as a test of its own.
    void Rows() const override
    {
        AddGoldenRow(
            "DEFAULT VALUES on the second line",
            [] {
                auto insert = InsertOf({}, nullptr);
                insert->SetDefaultValues(true);
                // Set after the flag to show that DEFAULT VALUES suppresses the column list; t has
                // no such column.
                insert->SetColumns({u"ignored"_qs});
                return insert;
            },
            "INSERT INTO [t]\n  DEFAULT VALUES", "insert into \"t\"\n  default values", Schema);
        AddGoldenRow(
            "three columns and VALUES",
            [] {
                // Two or more columns go on lines of their own, with a blank kept after each
                // comma; a single column stays inline as ([a]).
                return InsertOf({u"a"_qs, u"b"_qs, u"c"_qs}, ValuesOf({u"1"_qs, u"2"_qs, u"3"_qs}));
            },
            "INSERT INTO [t]\n  (\n  [a], \n  [b], \n  [c])\n  VALUES (1, 2, 3)",
            "insert into \"t\"\n  (\n  \"a\", \n  \"b\", \n  \"c\")\n  values (1, 2, 3)", Schema);
        AddGoldenRow(
            "REPLACE with schema, alias and a query source",
            [] {
                // Only the first line of the source query is indented; its FROM line starts at
                // column 0.
                auto insert = InsertOf({u"a"_qs}, SimpleSelect({u"a"_qs}, u"t"_qs));
                insert->SetInsertKind(u"REPLACE"_qs);
                insert->SetDatabaseName(u"main"_qs);
                insert->SetAlias(u"x"_qs);
                return insert;
            },
            "REPLACE INTO [main].[t] AS [x]\n  ([a])\n  SELECT [a]\nFROM   [t]",
            "replace into \"main\".\"t\" as \"x\"\n  (\"a\")\n  select \"a\"\nfrom   \"t\"", Schema);
        AddGoldenRow(
            "INSERT OR IGNORE without columns",
            [] {
                auto insert = InsertOf({}, ValuesOf({u"1"_qs, u"2"_qs, u"3"_qs}));
                // Given in lower case on purpose: the first expected text has it in upper case, so
                // the kind follows the keyword case.
                insert->SetInsertKind(u"insert or ignore"_qs);
                return insert;
            },
            "INSERT OR IGNORE INTO [t]\n  VALUES (1, 2, 3)", "insert or ignore into \"t\"\n  values (1, 2, 3)", Schema);
        AddGoldenRow(
            "upsert target with a collation, DO NOTHING",
            [] {
                auto insert = InsertOf({u"a"_qs, u"b"_qs}, ValuesOf({u"1"_qs, u"2"_qs}));
                auto upsert = std::make_unique<TUpsertClause>();
                // The third argument is the collation and the fourth the column name, giving [b]
                // COLLATE [NOCASE], which matches index tb.
                upsert->IndexedColumns().Add(std::make_unique<TIndexColumn>(nullptr, QString(), u"NOCASE"_qs, u"b"_qs));
                upsert->SetNothing(true);
                insert->UpsertClauses().Add(std::move(upsert));
                return insert;
            },
            "INSERT INTO [t]\n  (\n  [a], \n  [b])\n  VALUES (1, 2)\nON CONFLICT\n  ([b] COLLATE [NOCASE])\nDO NOTHING",
            "insert into \"t\"\n  (\n  \"a\", \n  \"b\")\n  values (1, 2)\non conflict\n  (\"b\" collate \"NOCASE\")\n"
            "do nothing",
            Schema);
        AddGoldenRow(
            "two upserts and RETURNING",
            [] {
                auto insert = InsertOf({u"a"_qs, u"b"_qs, u"c"_qs}, ValuesOf({u"1"_qs, u"2"_qs, u"3"_qs}));
                auto upsert = std::make_unique<TUpsertClause>();
                upsert->IndexedColumns().Add(std::make_unique<TIndexColumn>(nullptr, QString(), QString(), u"b"_qs));
                upsert->IndexedColumns().Add(std::make_unique<TIndexColumn>(nullptr, QString(), QString(), u"c"_qs));
                // Repeats the condition of the partial index tbc; without it SQLite would not
                // match the target (b, c) to that index.
                upsert->SetConflictWhereExpr(Raw(u"c > 0"_qs));
                upsert->UpdateList().Add(Set({u"a"_qs}, u"excluded.a"_qs));
                upsert->UpdateList().Add(Set({u"b"_qs, u"c"_qs}, u"(excluded.b, excluded.c)"_qs));
                upsert->SetUpdateWhereExpr(Raw(u"a <> 0"_qs));
                insert->UpsertClauses().Add(std::move(upsert));
                // Add() gives access to the clause it has just taken, so the flag can be set in
                // place. SQLite lets only the last ON CONFLICT clause omit its target, so this one
                // has to come second.
                insert->UpsertClauses().Add(std::make_unique<TUpsertClause>())->SetNothing(true);
                auto returning = std::make_unique<TReturningClause>();
                returning->ReturningTerms().Add(Returning(u"*"_qs));
                returning->ReturningTerms().Add(Returning(u"a + 1"_qs, u"n"_qs));
                insert->SetReturningClause(std::move(returning));
                return insert;
            },
            "INSERT INTO [t]\n  (\n  [a], \n  [b], \n  [c])\n  VALUES (1, 2, 3)\nON CONFLICT\n  ([b], \n  [c])\n"
            "WHERE \n  c > 0\nDO\nUPDATE SET\n  [a] = excluded.a, \n  ([b], [c]) = (excluded.b, excluded.c)\nWHERE\n"
            "  a <> 0\nON CONFLICT\nDO NOTHING\nRETURNING *, \na + 1 AS [n]",
            "insert into \"t\"\n  (\n  \"a\", \n  \"b\", \n  \"c\")\n  values (1, 2, 3)\non conflict\n  (\"b\", \n  "
            "\"c\")\n"
            "where \n  c > 0\ndo\nupdate set\n  \"a\" = excluded.a, \n  (\"b\", \"c\") = (excluded.b, "
            "excluded.c)\nwhere\n"
            "  a <> 0\non conflict\ndo nothing\nreturning *, \na + 1 as \"n\"",
            Schema);
    }
};

// Supplies a main() that needs no window system. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TInsertStmtTest)
#include "TInsertStmtTest.moc"
