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
    if (!FArguments.isEmpty()) {
        builder.Append(QStringLiteral("("));
        if (FArguments.size() == 1) {
            builder.Append(FArguments.first());
        } else {
            const QString indent = Indent();
            QStringList lines;
            for (const QString &argument : FArguments)
                lines.append(indent + argument);
            builder.Append(CRLF + lines.join(QStringLiteral(", ") + CRLF));
        }
        builder.Append(QStringLiteral(")"));
    }
    return builder.ToString();
}

} // namespace Tallowin
