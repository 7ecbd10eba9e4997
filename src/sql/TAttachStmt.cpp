/*
 * Renders ATTACH and DETACH nodes back to SQL text and takes in the encryption key of an ATTACH.
 * Each GetText fills a fresh TSQLBuilder from the stored fields in the order of the SQL clauses.
 * The key state is spread over three fields, from which at most one KEY clause is written.
 */
#include "sql/TAttachStmt.h"

#include "sql/TSQLBuilder.h"
#include "values/SQLBlobLiterals.h"

namespace Tallowin {

void TAttachStmt::SetEncryptionKey(const QString &literalText)
{
    // The conversion can throw; running it first leaves the flag and the expression unchanged in
    // that case.
    FEncryptionKey = SQLLiteralToBytes(literalText);
    // An empty text is no key at all; a written literal, even '', is a key.
    FHasKeyLiteral = !literalText.isEmpty();
    FKeyExpression.clear();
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
    // An expression wins over key bytes. The flag counts only when both are empty, which keeps a
    // written KEY '' in the text.
    if (!FKeyExpression.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" KEY "));
        builder.Append(FKeyExpression);
    } else if (!FEncryptionKey.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" KEY "));
        builder.Append(BytesToSQLLiteral(FEncryptionKey));
    } else if (FHasKeyLiteral) {
        builder.AppendKeyword(QStringLiteral(" KEY "));
        builder.Append(QStringLiteral("''"));
    }
    return builder.ToString();
}

QString TDetachStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("DETACH "));
    if (FFullForm)
        builder.AppendKeyword(QStringLiteral("DATABASE "));
    if (!FDatabaseExpression.isEmpty())
        builder.Append(FDatabaseExpression);
    else
        builder.AppendIdentifier(FDatabaseName);
    return builder.ToString();
}

} // namespace Tallowin
