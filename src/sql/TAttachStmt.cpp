#include "sql/TAttachStmt.h"

#include "sql/TSQLBuilder.h"
#include "values/SQLBlobLiterals.h"

namespace Tallowin {

void TAttachStmt::SetEncryptionKey(const QString &literalText)
{
    FEncryptionKey = SQLLiteralToBytes(literalText);
}

QString TAttachStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("ATTACH "));
    if (FFullForm)
        builder.AppendKeyword(QStringLiteral("DATABASE "));
    builder.Append(FFileName);
    builder.AppendKeyword(QStringLiteral(" AS "));
    builder.AppendIdentifier(FDatabaseName);
    if (!FEncryptionKey.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" KEY "));
        builder.Append(BytesToSQLLiteral(FEncryptionKey));
    }
    return builder.ToString();
}

QString TDetachStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("DETACH "));
    if (FFullForm)
        builder.AppendKeyword(QStringLiteral("DATABASE "));
    builder.AppendIdentifier(FDatabaseName);
    return builder.ToString();
}

} // namespace Tallowin
