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
    bool first = true;
    for (const auto &item : FUpdateList) {
        if (!first)
            builder.Append(QStringLiteral(", "));
        builder.Append(indentBreak);
        builder.Append(item->Text());
        first = false;
    }
    if (FJoinSource) {
        builder.Append(CRLF);
        builder.AppendKeyword(QStringLiteral("FROM"));
        builder.Append(indentBreak);
        builder.Append(FJoinSource->Text());
    }
    const QString whereText = TextOf(FWhereExpression.get());
    if (!whereText.isEmpty()) {
        builder.Append(CRLF);
        builder.AppendKeyword(QStringLiteral("WHERE"));
        builder.Append(indentBreak);
        builder.Append(whereText);
    }
    if (FReturningClause)
        builder.Append(CRLF + FReturningClause->Text());
    if (!FOrderingTerms.IsEmpty()) {
        builder.Append(CRLF);
        builder.AppendKeyword(QStringLiteral("ORDER BY"));
        if (FOrderingTerms.Count() == 1) {
            builder.Append(u' ' + FOrderingTerms.First()->Text());
        } else {
            bool firstTerm = true;
            for (const auto &term : FOrderingTerms) {
                if (!firstTerm)
                    builder.Append(QStringLiteral(", "));
                builder.Append(indentBreak);
                builder.Append(term->Text());
                firstTerm = false;
            }
        }
    }
    AppendLimitLines(builder, FLimit, TextOf(FLimitExpr.get()), FOffset, TextOf(FOffsetExpr.get()));
    return builder.ToString();
}

} // namespace Tallowin
