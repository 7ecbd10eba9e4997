/*
 * Checks the text of CREATE VIRTUAL TABLE for no, one and several module arguments. The helper
 * sets the table name, module and arguments, and each golden row compares the result with an
 * upper-case bracketed and a lower-case double-quoted text.
 */
#include "sql/TCreateVirtualTableStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The module name is quoted like any identifier, while the arguments are written exactly as given,
// because their syntax belongs to the module.
std::unique_ptr<TCreateVirtualTableStmt> VirtualOf(const QString &module, const QStringList &arguments)
{
    auto table = std::make_unique<TCreateVirtualTableStmt>();
    table->SetTableName(u"v"_qs);
    table->SetModuleName(module);
    // Arguments() hands out the list itself, so assigning to it replaces all arguments at once.
    table->Arguments() = arguments;
    return table;
}

} // namespace

class TCreateVirtualTableStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private:
    void Rows() const override
    {
        AddGoldenRow(
            "one argument on the same line", [] { return VirtualOf(u"fts5"_qs, {u"body"_qs}); },
            "CREATE VIRTUAL TABLE [v] USING [fts5](body)", "create virtual table \"v\" using \"fts5\"(body)", "");
        AddGoldenRow(
            "several arguments on lines of their own",
            [] {
                // Three arguments go on lines of their own, indented by two. The third holds a
                // whole option with its quotes, which shows that an argument is not split or
                // quoted.
                auto table = VirtualOf(u"fts5"_qs, {u"title"_qs, u"body"_qs, u"tokenize = 'porter'"_qs});
                table->SetIfNotExists(true);
                table->SetDatabaseName(u"main"_qs);
                return table;
            },
            "CREATE VIRTUAL TABLE IF NOT EXISTS [main].[v] USING [fts5](\n  title, \n  body, \n  tokenize = 'porter')",
            "create virtual table if not exists \"main\".\"v\" using \"fts5\"(\n  title, \n  body, \n  tokenize = "
            "'porter')",
            "");
        // An empty list drops the parentheses too, so the statement ends at the module name.
        AddGoldenRow(
            "no arguments", [] { return VirtualOf(u"dbstat"_qs, {}); }, "CREATE VIRTUAL TABLE [v] USING [dbstat]",
            "create virtual table \"v\" using \"dbstat\"", "");
    }
};

QTEST_GUILESS_MAIN(TCreateVirtualTableStmtTest)
#include "TCreateVirtualTableStmtTest.moc"
