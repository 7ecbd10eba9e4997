/*
 * Builds the text of INSERT and of the clauses it shares with other statements: SET items,
 * upserts, qualified table names and RETURNING. Each node writes only its own part without a
 * leading line break; the statement that holds it adds the break and decides the order. Flags such
 * as FNothing, FAll and FDefaultValues take precedence over the parts they make pointless.
 */
#include "sql/TInsertStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

// --- TUpdateItem ---

QString TUpdateItem::GetText() const
{
    TSQLBuilder builder;
    if (FUseColumnList) {
        // Only the columns get parentheses here; any around the right side come from the value
        // texts themselves.
        builder.Append(u'(' + JoinNames(FColumns) + QStringLiteral(") = "));
        builder.Append(JoinTexts(FValues, QStringLiteral(", ")));
    } else {
        // Only the first column and the first value are written in this form. value(0) yields an
        // empty name, not a failed access, when no column is set.
        builder.AppendIdentifier(FColumns.value(0));
        builder.Append(QStringLiteral(" = "));
        builder.Append(TextOf(FValues.First()));
    }
    return builder.ToString();
}

// --- TUpsertClause ---

TUpsertClause::TUpsertClause() = default;

TUpsertClause::~TUpsertClause() = default;

QString TUpsertClause::GetText() const
{
    const QString indentBreak = CRLF + Indent();
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("ON CONFLICT"));
    if (!FIndexedColumns.IsEmpty()) {
        builder.Append(indentBreak + u'(');
        builder.Append(JoinTexts(FIndexedColumns, QStringLiteral(", ") + indentBreak));
        builder.Append(QStringLiteral(")"));
    }
    const QString conflictWhere = TextOf(FConflictWhereExpr.get());
    // this WHERE keeps a trailing blank before its line break
    if (!conflictWhere.isEmpty())
        AppendReindentedClause(builder, QStringLiteral("WHERE "), conflictWhere);
    builder.Append(CRLF);
    builder.AppendKeyword(QStringLiteral("DO"));
    // DO NOTHING ends the clause, so an update list and its WHERE stay in the node but out of the
    // text. With the single target column id the result is three lines: ON CONFLICT, the indented
    // (id) and DO NOTHING.
    if (FNothing) {
        builder.AppendKeyword(QStringLiteral(" NOTHING"));
        return builder.ToString();
    }
    builder.Append(CRLF);
    builder.AppendKeyword(QStringLiteral("UPDATE SET"));
    AppendLines(builder, TextsOf(FUpdateList), QStringLiteral(", "), indentBreak);
    const QString updateWhere = TextOf(FUpdateWhereExpr.get());
    if (!updateWhere.isEmpty())
        AppendReindentedClause(builder, QStringLiteral("WHERE"), updateWhere);
    return builder.ToString();
}

// --- TQualifiedTableName ---

QString TQualifiedTableName::GetText() const
{
    TSQLBuilder builder;
    AppendQualified(builder, FDatabaseName, FTableName);
    if (!FAlias.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" AS "));
        builder.AppendIdentifier(FAlias);
    }
    AppendIndexHints(builder, FIndexedBy, FNotIndexed);
    return builder.ToString();
}

// --- RETURNING ---

QString TReturningTerm::GetText() const
{
    // The star wins: an expression or alias set as well is not written.
    if (FAll)
        return QStringLiteral("*");
    TSQLBuilder builder;
    if (FExpr)
        AppendReindented(builder, FExpr->Text());
    AppendAlias(builder, FColumnAlias, FUseAs);
    return builder.ToString();
}

QString TReturningClause::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("RETURNING "));
    builder.Append(JoinTexts(FReturningTerms, QStringLiteral(", ") + CRLF));
    return builder.ToString();
}

// --- TInsertStmt ---

TInsertStmt::TInsertStmt() : TSQLStmt(TSQLCommand::scInsert) {}

TInsertStmt::~TInsertStmt() = default;

QString TInsertStmt::GetText() const
{
    const QString indentBreak = CRLF + Indent();
    TSQLBuilder builder;
    // The kind holds only the verb, as INTO is added here: "INSERT OR IGNORE" becomes INSERT OR
    // IGNORE INTO.
    builder.AppendKeyword(FInsertKind);
    builder.Append(QStringLiteral(" "));
    builder.AppendKeyword(QStringLiteral("INTO "));
    AppendQualified(builder, FDatabaseName, FTableName);
    if (!FAlias.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" AS "));
        builder.AppendIdentifier(FAlias);
    }
    // Columns and source are left out when this flag is set, even if they are filled; upserts and
    // RETURNING below still follow.
    if (FDefaultValues) {
        builder.Append(indentBreak);
        builder.AppendKeyword(QStringLiteral("DEFAULT VALUES"));
    } else {
        if (!FColumns.isEmpty()) {
            builder.Append(indentBreak + u'(');
            AppendOneOrLines(builder, QuoteNames(FColumns), indentBreak);
            builder.Append(QStringLiteral(")"));
        }
        if (FSelectStmt) {
            builder.Append(indentBreak);
            builder.Append(FSelectStmt->Text());
        }
    }
    // Upserts keep their list order, each on a new line, and must come before RETURNING as
    // SQLite's grammar demands.
    for (const auto &upsert : FUpsertClauses)
        builder.Append(CRLF + upsert->Text());
    if (FReturningClause)
        builder.Append(CRLF + FReturningClause->Text());
    return builder.ToString();
}

} // namespace Tallowin
