/*
 * Builds the text of CREATE TRIGGER and keeps the trigger's body either as parsed statements or as
 * a raw string. Setting the body tries the registered parser first and falls back to the raw
 * string. GetText writes head, timing, event, table and WHEN in that order, then puts what
 * TriggerBody returns, indented, between BEGIN and END.
 */
#include "sql/TCreateTriggerStmt.h"

#include "sql/ISQLFragmentParser.h"
#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

TCreateTriggerStmt::TCreateTriggerStmt()
    : TSQLStmt(TSQLCommand::scCreateTrigger), FWhenExpression(std::make_unique<TExpr>())
{}

TCreateTriggerStmt::~TCreateTriggerStmt() = default;

TSQLStmt *TCreateTriggerStmt::AddStatement(std::unique_ptr<TSQLStmt> statement)
{
    // A raw body left here would come back once the last statement is taken out, since TriggerBody
    // falls back to it when the list is empty.
    FTriggerBody.clear();
    return FStatements.Add(std::move(statement));
}

std::unique_ptr<TSQLStmt> TCreateTriggerStmt::TakeStatement(qsizetype index)
{
    FTriggerBody.clear();
    return FStatements.Take(index);
}

void TCreateTriggerStmt::ClearStatements()
{
    FTriggerBody.clear();
    FStatements.Clear();
}

QString TCreateTriggerStmt::TriggerBody() const
{
    if (!FStatements.IsEmpty())
        return FStatements.Text();
    return FTriggerBody + CRLF;
}

void TCreateTriggerStmt::SetTriggerBody(const QString &value)
{
    FStatements.Clear();
    TSQLStmtList parsed;
    const std::shared_ptr<const ISQLFragmentParser> parser = SQLFragmentParser();
    if (parser && parser->ParseStatements(value, parsed)) {
        // Taking index 0 each time keeps the written order; a successful parse without statements
        // leaves both forms of the body empty.
        while (!parsed.IsEmpty())
            FStatements.Add(parsed.Take(0));
        FTriggerBody.clear();
    } else {
        FTriggerBody = value;
    }
}

QString TCreateTriggerStmt::GetText() const
{
    // SQLite refuses a schema-qualified trigger name for temporary triggers whichever of
    // TEMP and TEMPORARY was written, so for both the schema goes before the table instead.
    const bool temporary = FTemporary || FTemp;
    TSQLBuilder builder;
    builder.AppendKeyword(CreateHead(FTemporary, FTemp, QLatin1StringView("TRIGGER"), FIfNotExists));
    AppendQualified(builder, temporary ? QString() : FDatabaseName, FTriggerName);
    builder.Append(QStringLiteral(" "));
    if (!FWhenClause.isEmpty()) {
        builder.AppendKeyword(FWhenClause);
        builder.Append(QStringLiteral(" "));
    }
    builder.AppendKeyword(FDatabaseEvent);
    // Columns are written for this event only; those set along with another event stay out of the
    // text.
    if (SameAsciiText(FDatabaseEvent, QLatin1StringView("UPDATE OF")))
        builder.Append(u' ' + JoinNames(FColumns));
    builder.AppendKeyword(QStringLiteral(" ON "));
    // A temporary trigger with DatabaseName main on table t gets main before t. A
    // TableDatabaseName, when set, wins, and the temporary trigger's DatabaseName is then not
    // written at all.
    const QString tableSchema = !FTableDatabaseName.isEmpty() ? FTableDatabaseName
                                : temporary                   ? FDatabaseName
                                                              : QString();
    AppendQualified(builder, tableSchema, FTableName);
    if (!FTriggerAction.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        builder.AppendKeyword(FTriggerAction);
    }
    const QString whenText = FWhenExpression ? FWhenExpression->Text() : QString();
    if (!whenText.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" WHEN "));
        AppendReindented(builder, whenText);
    }
    builder.AppendKeyword(CRLF + QStringLiteral("BEGIN") + CRLF);
    builder.Append(IndentLines(TriggerBody(), TSQLBuilder::IndentWidth(), true));
    builder.Append(CRLF);
    builder.AppendKeyword(QStringLiteral("END"));
    return builder.ToString();
}

} // namespace Tallowin
