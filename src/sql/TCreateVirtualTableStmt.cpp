/*
 * Builds the text of CREATE VIRTUAL TABLE, with the module's arguments in parentheses after its
 * name.
 */
#include "sql/TCreateVirtualTableStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

QString TCreateVirtualTableStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("CREATE VIRTUAL TABLE "));
    if (FIfNotExists)
        builder.AppendKeyword(QStringLiteral("IF NOT EXISTS "));
    AppendQualified(builder, FDatabaseName, FTableName);
    builder.AppendKeyword(QStringLiteral(" USING "));
    builder.AppendIdentifier(FModuleName);
    // Arguments go in as they are, without the quoting that view columns get; an empty list writes
    // no parentheses at all.
    if (!FArguments.isEmpty()) {
        builder.Append(QStringLiteral("("));
        AppendOneOrLines(builder, FArguments, CRLF + Indent());
        builder.Append(QStringLiteral(")"));
    }
    return builder.ToString();
}

} // namespace Tallowin
