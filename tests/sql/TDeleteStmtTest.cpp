/*
 * Checks the text of DELETE with its optional clauses. The helper creates a statement for one
 * table, rows add WHERE, RETURNING, ordering terms and limits to it, and each result is compared
 * with an upper-case bracketed and a lower-case double-quoted text. The layout depends on the
 * clause and, for ORDER BY, on the number of terms.
 */
#include "sql/TDeleteStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const char *const Schema = "CREATE TABLE t(a, b);";

// The table is a node of its own, not a plain name, so a row can still add a schema to it later.
std::unique_ptr<TDeleteStmt> DeleteOf(const QString &table)
{
    auto del = std::make_unique<TDeleteStmt>();
    del->SetQualifiedTableName(QualifiedTable(table));
    return del;
}

} // namespace

class TDeleteStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private:
    void Rows() const override
    {
        AddGoldenRow(
            "table on the second line", [] { return DeleteOf(u"t"_qs); }, "DELETE FROM\n  [t]", "delete from\n  \"t\"",
            Schema);
        AddGoldenRow(
            "WHERE and RETURNING",
            [] {
                auto del = DeleteOf(u"t"_qs);
                // Changes the node the statement already owns, which turns [t] into [main].[t].
                del->QualifiedTableName()->SetDatabaseName(u"main"_qs);
                del->SetWhereExpression(Raw(u"a > 1"_qs));
                auto returning = std::make_unique<TReturningClause>();
                auto term = std::make_unique<TReturningTerm>();
                term->SetExpr(Raw(u"a"_qs));
                term->SetColumnAlias(u"x"_qs);
                // The alias and the word AS are set separately. Both are needed for a AS [x].
                term->SetUseAs(true);
                returning->ReturningTerms().Add(std::move(term));
                del->SetReturningClause(std::move(returning));
                return del;
            },
            "DELETE FROM\n  [main].[t]\nWHERE\n  a > 1\nRETURNING a AS [x]",
            "delete from\n  \"main\".\"t\"\nwhere\n  a > 1\nreturning a as \"x\"", Schema);
        AddGoldenRow(
            "several ordering terms, LIMIT and OFFSET on one line",
            [] {
                auto del = DeleteOf(u"t"_qs);
                // Two terms put each term on an indented line below ORDER BY. A single term, as in
                // the last row, stays on the same line.
                del->OrderingTerms().Add(OrderingTerm(u"a"_qs));
                del->OrderingTerms().Add(OrderingTerm(u"b"_qs));
                // The words LIMIT and OFFSET are stored as text and written as given. They stay
                // upper-case in the lower-case output, unlike order by next to them.
                del->SetLimit(u"LIMIT"_qs);
                del->SetLimitExpr(Raw(u"3"_qs));
                del->SetOffset(u"OFFSET"_qs);
                del->SetOffsetExpr(Raw(u"1"_qs));
                return del;
            },
            "DELETE FROM\n  [t]\nORDER BY\n  a, \n  b\nLIMIT 3 OFFSET 1",
            "delete from\n  \"t\"\norder by\n  a, \n  b\nLIMIT 3 OFFSET 1", Schema);
        AddGoldenRow(
            "one ordering term and a limit",
            [] {
                auto del = DeleteOf(u"t"_qs);
                del->OrderingTerms().Add(OrderingTerm(u"a"_qs));
                del->SetLimit(u"LIMIT"_qs);
                // Without an offset word and expression the line ends after the limit, as LIMIT 2.
                del->SetLimitExpr(Raw(u"2"_qs));
                return del;
            },
            "DELETE FROM\n  [t]\nORDER BY a\nLIMIT 2", "delete from\n  \"t\"\norder by a\nLIMIT 2", Schema);
    }
};

QTEST_GUILESS_MAIN(TDeleteStmtTest)
#include "TDeleteStmtTest.moc"
