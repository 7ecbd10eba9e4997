/*
 * Renders a CREATE INDEX node as SQL text, trying the one-line form first and keeping it only when
 * the index is simple and short enough.
 */
#include "sql/TCreateIndexStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

TCreateIndexStmt::TCreateIndexStmt() : TSQLStmt(TSQLCommand::scCreateIndex), FWhere(std::make_unique<TExpr>()) {}

TCreateIndexStmt::~TCreateIndexStmt() = default;

QString TCreateIndexStmt::GetText() const
{
    const QString whereText = FWhere ? FWhere->Text() : QString();
    // Only an index with exactly one column and a blank WHERE is considered for one line.
    if (FColumns.Count() != 1 || !whereText.trimmed().isEmpty())
        return Layout(true);
    const QString oneLine = Layout(false);
    // A one-line text of exactly 80 characters is kept; 81 switches to the multi-line layout.
    return oneLine.size() > 80 ? Layout(true) : oneLine;
}

QString TCreateIndexStmt::Layout(bool multiLine) const
{
    TSQLBuilder builder;
    QString head = QStringLiteral("CREATE ");
    if (FUnique)
        head += QStringLiteral("UNIQUE ");
    head += QStringLiteral("INDEX ");
    if (FIfNotExists)
        head += QStringLiteral("IF NOT EXISTS ");
    builder.AppendKeyword(head);
    AppendQualified(builder, FDatabaseName, FIndexName);
    // The flag decides only this break before ON; the columns and WHERE are appended the same way
    // in both layouts.
    builder.Append(multiLine ? CRLF : QStringLiteral(" "));
    builder.AppendKeyword(QStringLiteral("ON "));
    builder.AppendIdentifier(FTableName);
    builder.Append(QStringLiteral("("));
    AppendOneOrLines(builder, TextsOf(FColumns), CRLF + Indent());
    builder.Append(QStringLiteral(")"));
    const QString whereText = FWhere ? FWhere->Text() : QString();
    if (!whereText.isEmpty())
        AppendReindentedClause(builder, QStringLiteral("WHERE"), whereText);
    return builder.ToString();
}

} // namespace Tallowin
