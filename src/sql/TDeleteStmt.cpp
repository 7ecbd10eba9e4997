/*
 * Builds the text of DELETE by appending its parts in a fixed order, with RETURNING ahead of ORDER
 * BY and LIMIT. Optional parts that are not set leave neither a keyword nor a line break behind.
 */
#include "sql/TDeleteStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

TDeleteStmt::TDeleteStmt() : TSQLStmt(TSQLCommand::scDelete) {}

TDeleteStmt::~TDeleteStmt() = default;

QString TDeleteStmt::GetText() const
{
    const QString indentBreak = CRLF + Indent();
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("DELETE FROM") + indentBreak);
    builder.Append(TextOf(FQualifiedTableName.get()));
    // The text is tested, not the pointer, so an expression with empty text writes no WHERE
    // either.
    const QString whereText = TextOf(FWhereExpression.get());
    if (!whereText.isEmpty())
        AppendIndentedClause(builder, QStringLiteral("WHERE"), whereText);
    if (FReturningClause)
        builder.Append(CRLF + FReturningClause->Text());
    if (!FOrderingTerms.IsEmpty())
        AppendTermClause(builder, QStringLiteral("ORDER BY"), TextsOf(FOrderingTerms), QStringLiteral(", "),
                         indentBreak);
    // unlike SELECT, DELETE keeps LIMIT and OFFSET on one line
    if (!FLimit.isEmpty() || !FOffset.isEmpty()) {
        // The keywords come from the strings: Limit "LIMIT" with 10 and Offset "OFFSET" with 5
        // give LIMIT 10 OFFSET 5.
        builder.Append(CRLF);
        if (!FLimit.isEmpty()) {
            builder.Append(FLimit + u' ');
            AppendReindented(builder, TextOf(FLimitExpr.get()));
        }
        if (!FOffset.isEmpty()) {
            builder.Append(u' ' + FOffset + u' ');
            AppendReindented(builder, TextOf(FOffsetExpr.get()));
        }
    }
    return builder.ToString();
}

} // namespace Tallowin
