/*
 * Builds the text of CREATE VIEW from a query held as a node or as raw text. The two setters keep
 * these forms exclusive by emptying the other one, and GetText asks the node first.
 */
#include "sql/TCreateViewStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"
#include "sql/TSelectStmt.h"

namespace Tallowin {

using namespace SQLWriter;

TCreateViewStmt::TCreateViewStmt() : TSQLStmt(TSQLCommand::scCreateView), FSelectStmt(std::make_unique<TSelectStmt>())
{}

TCreateViewStmt::~TCreateViewStmt() = default;

void TCreateViewStmt::SetSelectStmt(std::unique_ptr<TSQLStmt> value)
{
    FSelectStmt = std::move(value);
    FSelectSQL.clear();
}

void TCreateViewStmt::SetSelectSQL(const QString &value)
{
    // The raw text is stored before the node is dropped; from here on SelectStmt returns null and
    // GetText writes this string.
    FSelectSQL = value;
    FSelectStmt.reset();
}

QString TCreateViewStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(CreateHead(FTemporary, FTemp, QLatin1StringView("VIEW"), FIfNotExists));
    AppendQualified(builder, FDatabaseName, FViewName);
    // Without columns the parentheses are left out too.
    if (!FColumns.isEmpty()) {
        builder.Append(QStringLiteral("("));
        AppendOneOrLines(builder, QuoteNames(FColumns), CRLF + Indent());
        builder.Append(QStringLiteral(")"));
    }
    builder.Append(CRLF);
    builder.AppendKeyword(QStringLiteral("AS"));
    builder.Append(CRLF);
    if (FSelectStmt)
        builder.Append(FSelectStmt->Text());
    else
        builder.Append(FSelectSQL + CRLF + Indent());
    return builder.ToString();
}

} // namespace Tallowin
