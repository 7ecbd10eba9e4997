/*
 * Builds UPDATE statements as object trees and pins the text they render to. UpdateOf makes the
 * common part, the table t with its SET items; the rows then add further clauses through setters
 * and hand the finished tree over as the result of a lambda. Each row states the expected text
 * twice, first with upper-case keywords and bracketed names, then with lower-case keywords and
 * double-quoted names. A fresh object's defaults are checked separately, without any rendering.
 */
#include "sql/TUpdateStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Declares the names the rows refer to, such as t.c in a WHERE, u.d as a new value and ta for
// INDEXED BY. A row that uses another table, column or index needs it added here.
const char *const Schema = "CREATE TABLE t(a, b, c); CREATE TABLE u(a, d); CREATE INDEX ta ON t(a);";

// Turns each pair into one SET item with a single column and a single value, keeping the order
// given. The column is a bare name that comes out quoted, the value is raw SQL that comes out
// unchanged: {a, 1} renders as [a] = 1.
std::unique_ptr<TUpdateStmt> UpdateOf(std::initializer_list<std::pair<QString, QString>> items)
{
    auto update = std::make_unique<TUpdateStmt>();
    update->SetQualifiedTableName(QualifiedTable(u"t"_qs));
    for (const auto &[column, value] : items) {
        auto item = std::make_unique<TUpdateItem>();
        item->SetColumns({column});
        item->Values().Add(Raw(value));
        update->UpdateList().Add(std::move(item));
    }
    return update;
}

} // namespace

class TUpdateStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void StartsAsPlainUpdate()
    {
        const TUpdateStmt update;
        QCOMPARE(update.UpdateKind(), u"UPDATE"_qs);
        QCOMPARE(update.SQLCommand(), TSQLCommand::scUpdate);
    }

private:
    // Stands outside the private slots, so Qt Test does not run it as a test of its own.
    void Rows() const override
    {
        AddGoldenRow(
            "two SET items and WHERE",
            [] {
                auto update = UpdateOf({{u"a"_qs, u"1"_qs}, {u"b"_qs, u"2"_qs}});
                update->SetWhereExpression(Raw(u"c > 0"_qs));
                return update;
            },
            "UPDATE\n  [t]\nSET\n  [a] = 1, \n  [b] = 2\nWHERE\n  c > 0",
            "update\n  \"t\"\nset\n  \"a\" = 1, \n  \"b\" = 2\nwhere\n  c > 0", Schema);
        // Database, table and alias are quoted in the style of the rendering, but the index name
        // ta is printed bare in both. The alias of a RETURNING term follows its expression without
        // AS.
        AddGoldenRow(
            "UPDATE OR REPLACE with alias, index, FROM and RETURNING",
            [] {
                auto update = UpdateOf({{u"b"_qs, u"u.d"_qs}});
                update->SetUpdateKind(u"UPDATE OR REPLACE"_qs);
                update->QualifiedTableName()->SetDatabaseName(u"main"_qs);
                update->QualifiedTableName()->SetAlias(u"x"_qs);
                update->QualifiedTableName()->SetIndexedBy(u"ta"_qs);
                update->SetJoinSource(From(u"u"_qs));
                update->SetWhereExpression(Raw(u"u.a = x.a"_qs));
                auto returning = std::make_unique<TReturningClause>();
                auto term = std::make_unique<TReturningTerm>();
                term->SetExpr(Raw(u"b"_qs));
                term->SetColumnAlias(u"nb"_qs);
                returning->ReturningTerms().Add(std::move(term));
                update->SetReturningClause(std::move(returning));
                return update;
            },
            "UPDATE OR REPLACE\n  [main].[t] AS [x] INDEXED BY ta\nSET\n  [b] = u.d\nFROM\n  [u]\nWHERE\n  u.a = x.a\n"
            "RETURNING b [nb]",
            "update or replace\n  \"main\".\"t\" as \"x\" indexed by ta\nset\n  \"b\" = u.d\nfrom\n  \"u\"\nwhere\n"
            "  u.a = x.a\nreturning b \"nb\"",
            Schema);
        // DESC, LIMIT and OFFSET are stored as text and keep their case even in the lower-case
        // rendering, whereas ORDER BY follows the keyword style.
        AddGoldenRow(
            "ORDER BY terms on lines of their own, LIMIT and OFFSET",
            [] {
                auto update = UpdateOf({{u"a"_qs, u"0"_qs}});
                update->OrderingTerms().Add(OrderingTerm(u"a"_qs));
                update->OrderingTerms().Add(OrderingTerm(u"b"_qs, u"DESC"_qs));
                update->SetLimit(u"LIMIT"_qs);
                update->SetLimitExpr(Raw(u"5"_qs));
                update->SetOffset(u"OFFSET"_qs);
                update->SetOffsetExpr(Raw(u"2"_qs));
                return update;
            },
            "UPDATE\n  [t]\nSET\n  [a] = 0\nORDER BY\n  a, \n  b DESC\nLIMIT 5\nOFFSET 2",
            "update\n  \"t\"\nset\n  \"a\" = 0\norder by\n  a, \n  b DESC\nLIMIT 5\nOFFSET 2", Schema);
        // A single term stays on the ORDER BY line. The blank after NOT INDEXED belongs to the
        // expected text.
        AddGoldenRow(
            "one ordering term and NOT INDEXED",
            [] {
                auto update = UpdateOf({{u"a"_qs, u"0"_qs}});
                update->QualifiedTableName()->SetNotIndexed(true);
                update->OrderingTerms().Add(OrderingTerm(u"a"_qs));
                update->SetLimit(u"limit"_qs);
                update->SetLimitExpr(Raw(u"1"_qs));
                return update;
            },
            "UPDATE\n  [t] NOT INDEXED \nSET\n  [a] = 0\nORDER BY a\nlimit 1",
            "update\n  \"t\" not indexed \nset\n  \"a\" = 0\norder by a\nlimit 1", Schema);
    }
};

QTEST_GUILESS_MAIN(TUpdateStmtTest)
#include "TUpdateStmtTest.moc"
