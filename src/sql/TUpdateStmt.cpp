/*
 * Writes an UPDATE statement back as SQL text from its owned parts. GetText appends the clauses in
 * a fixed order, leaving out the optional ones that are absent.
 */
#include "sql/TUpdateStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

TUpdateStmt::TUpdateStmt() : TSQLStmt(TSQLCommand::scUpdate) {}

TUpdateStmt::~TUpdateStmt() = default;

QString TUpdateStmt::GetText() const
{
    const QString indentBreak = CRLF + Indent();
    TSQLBuilder builder;
    builder.AppendKeyword(FUpdateKind);
    builder.Append(indentBreak);
    builder.Append(TextOf(FQualifiedTableName.get()));
    builder.Append(CRLF);
    builder.AppendKeyword(QStringLiteral("SET"));
    AppendLines(builder, TextsOf(FUpdateList), QStringLiteral(", "), indentBreak);
    if (FJoinSource)
        AppendIndentedClause(builder, QStringLiteral("FROM"), FJoinSource->Text());
    // The WHERE test looks at the written text, not the pointer, so an expression that yields no
    // text leaves no bare keyword behind.
    const QString whereText = TextOf(FWhereExpression.get());
    if (!whereText.isEmpty())
        AppendIndentedClause(builder, QStringLiteral("WHERE"), whereText);
    // RETURNING comes after WHERE but ahead of ORDER BY and the limit; moving this step changes
    // the order of the clauses in the SQL.
    if (FReturningClause)
        builder.Append(CRLF + FReturningClause->Text());
    if (!FOrderingTerms.IsEmpty())
        AppendTermClause(builder, QStringLiteral("ORDER BY"), TextsOf(FOrderingTerms), QStringLiteral(", "),
                         indentBreak);
    AppendLimitLines(builder, FLimit, TextOf(FLimitExpr.get()), FOffset, TextOf(FOffsetExpr.get()));
    return builder.ToString();
}

} // namespace Tallowin
