/*
 * Turns transaction control nodes into SQL text, each GetText appending the clauses that are set
 * to a new TSQLBuilder. BEGIN, COMMIT or END, and ROLLBACK share AppendTransactionWord for the
 * optional TRANSACTION word and its name. Blanks between clauses are written by hand, so an
 * optional clause has to bring its own.
 */
#include "sql/TBeginStmt.h"

#include "sql/TSQLBuilder.h"

namespace Tallowin {

namespace {

// TRANSACTION with the name written after it, if any.
void AppendTransactionWord(TSQLBuilder &builder, const QString &transactionName)
{
    builder.AppendKeyword(QStringLiteral("TRANSACTION"));
    if (!transactionName.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        builder.AppendIdentifier(transactionName);
    }
}

} // namespace

QString TBeginStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("BEGIN"));
    if (!FTransactionKind.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        builder.AppendKeyword(FTransactionKind);
    }
    // A stored name is left out without the full form, since it can only follow the word
    // TRANSACTION. Kind IMMEDIATE, full form and name t1 give BEGIN IMMEDIATE TRANSACTION t1.
    if (FFullForm) {
        builder.Append(QStringLiteral(" "));
        AppendTransactionWord(builder, FTransactionName);
    }
    return builder.ToString();
}

QString TCommitStmt::GetText() const
{
    TSQLBuilder builder;
    // One class serves both spellings; only the command kind tells them apart.
    builder.AppendKeyword(SQLCommand() == TSQLCommand::scEnd ? QStringLiteral("END") : QStringLiteral("COMMIT"));
    if (FFullForm) {
        builder.Append(QStringLiteral(" "));
        AppendTransactionWord(builder, FTransactionName);
    }
    return builder.ToString();
}

QString TRollbackStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("ROLLBACK "));
    if (FFullForm) {
        // ROLLBACK already ends in a blank, so here the blank follows the word, ready for TO.
        AppendTransactionWord(builder, FTransactionName);
        builder.Append(QStringLiteral(" "));
    }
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
