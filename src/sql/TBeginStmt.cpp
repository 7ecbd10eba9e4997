#include "sql/TBeginStmt.h"

#include "sql/TSQLBuilder.h"

namespace Tallowin {

QString TBeginStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("BEGIN"));
    if (!FTransactionKind.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        builder.AppendKeyword(FTransactionKind);
    }
    if (FFullForm)
        builder.AppendKeyword(QStringLiteral(" TRANSACTION"));
    return builder.ToString();
}

QString TCommitStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(SQLCommand() == TSQLCommand::scEnd ? QStringLiteral("END") : QStringLiteral("COMMIT"));
    if (FFullForm)
        builder.AppendKeyword(QStringLiteral(" TRANSACTION"));
    return builder.ToString();
}

QString TRollbackStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("ROLLBACK "));
    if (FFullForm)
        builder.AppendKeyword(QStringLiteral("TRANSACTION "));
    if (!FSavepointName.isEmpty()) {
        builder.AppendKeyword(QStringLiteral("TO "));
        if (FFullSavepoint)
            builder.AppendKeyword(QStringLiteral("SAVEPOINT "));
        builder.AppendIdentifier(FSavepointName);
    }
    return builder.ToString();
}

QString TSavepointStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("SAVEPOINT "));
    builder.AppendIdentifier(FSavepointName);
    return builder.ToString();
}

QString TReleaseStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("RELEASE "));
    if (FFullForm)
        builder.AppendKeyword(QStringLiteral("SAVEPOINT "));
    builder.AppendIdentifier(FSavepointName);
    return builder.ToString();
}

} // namespace Tallowin
