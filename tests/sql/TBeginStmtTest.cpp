/*
 * Checks the SQL text of the statements that control transactions and savepoints: BEGIN, COMMIT or
 * END, ROLLBACK, SAVEPOINT and RELEASE. Rows() pairs a lambda that builds a fresh statement with
 * its two expected spellings, capital keywords with bracketed names and small-letter keywords with
 * double-quoted names. The optional words of a statement come from flags, so rows for the short
 * and the long form stand side by side. The schema argument is empty throughout, as these
 * statements name no table.
 */
#include "sql/TBeginStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TBeginStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private:
    void Rows() const override
    {
        AddGoldenRow(
            "BEGIN", [] { return std::make_unique<TBeginStmt>(); }, "BEGIN", "begin", "");
        AddGoldenRow(
            "BEGIN IMMEDIATE TRANSACTION",
            [] {
                auto begin = std::make_unique<TBeginStmt>();
                // The kind is given in mixed case to show that it is written as a keyword:
                // IMMEDIATE in one spelling, immediate in the other.
                begin->SetTransactionKind(u"Immediate"_qs);
                begin->SetFullForm(true);
                return begin;
            },
            "BEGIN IMMEDIATE TRANSACTION", "begin immediate transaction", "");
        AddGoldenRow(
            "a transaction name after TRANSACTION",
            [] {
                auto commit = std::make_unique<TCommitStmt>();
                // The full form supplies the word TRANSACTION, which the transaction name then
                // follows.
                commit->SetFullForm(true);
                commit->SetTransactionName(u"tx"_qs);
                return commit;
            },
            "COMMIT TRANSACTION [tx]", "commit transaction \"tx\"", "");
        AddGoldenRow(
            "ROLLBACK of a named transaction to a savepoint",
            [] {
                // Covers the order of the parts when all are present: TRANSACTION, the transaction
                // name, then TO and the savepoint name.
                auto rollback = std::make_unique<TRollbackStmt>();
                rollback->SetFullForm(true);
                rollback->SetTransactionName(u"tx"_qs);
                rollback->SetSavepointName(u"sp"_qs);
                return rollback;
            },
            "ROLLBACK TRANSACTION [tx] TO [sp]", "rollback transaction \"tx\" to \"sp\"", "");
        AddGoldenRow(
            "COMMIT", [] { return std::make_unique<TCommitStmt>(); }, "COMMIT", "commit", "");
        AddGoldenRow(
            "END TRANSACTION",
            [] {
                auto commit = std::make_unique<TCommitStmt>();
                // COMMIT and END share one class. The command chooses the leading word, and
                // without this call it is COMMIT.
                commit->SetSQLCommand(TSQLCommand::scEnd);
                commit->SetFullForm(true);
                return commit;
            },
            "END TRANSACTION", "end transaction", "");
        // The blank after a bare ROLLBACK is part of the expected text in both spellings, so
        // trimming either the output or these strings alone makes the row fail.
        AddGoldenRow(
            "ROLLBACK keeps its trailing blank", [] { return std::make_unique<TRollbackStmt>(); }, "ROLLBACK ",
            "rollback ", "");
        AddGoldenRow(
            "ROLLBACK TRANSACTION TO SAVEPOINT",
            [] {
                auto rollback = std::make_unique<TRollbackStmt>();
                rollback->SetFullForm(true);
                // Two separate flags are at work: the full form adds TRANSACTION, and this one
                // adds SAVEPOINT after TO. The next row sets neither and gets plain ROLLBACK TO.
                rollback->SetFullSavepoint(true);
                rollback->SetSavepointName(u"tallowin_migration"_qs);
                return rollback;
            },
            "ROLLBACK TRANSACTION TO SAVEPOINT [tallowin_migration]",
            "rollback transaction to savepoint \"tallowin_migration\"", "");
        AddGoldenRow(
            "ROLLBACK TO",
            [] {
                auto rollback = std::make_unique<TRollbackStmt>();
                // A name with a blank inside needs no extra step from the caller, since savepoint
                // names are quoted in both spellings.
                rollback->SetSavepointName(u"sp 1"_qs);
                return rollback;
            },
            "ROLLBACK TO [sp 1]", "rollback to \"sp 1\"", "");
        AddGoldenRow(
            "SAVEPOINT",
            [] {
                auto savepoint = std::make_unique<TSavepointStmt>();
                savepoint->SetSavepointName(u"sp"_qs);
                return savepoint;
            },
            "SAVEPOINT [sp]", "savepoint \"sp\"", "");
        AddGoldenRow(
            "RELEASE SAVEPOINT",
            [] {
                auto release = std::make_unique<TReleaseStmt>();
                release->SetSavepointName(u"sp"_qs);
                // For RELEASE the full form adds the word SAVEPOINT, not TRANSACTION as in the
                // statements above.
                release->SetFullForm(true);
                return release;
            },
            "RELEASE SAVEPOINT [sp]", "release savepoint \"sp\"", "");
        AddGoldenRow(
            "RELEASE",
            [] {
                auto release = std::make_unique<TReleaseStmt>();
                release->SetSavepointName(u"sp"_qs);
                return release;
            },
            "RELEASE [sp]", "release \"sp\"", "");
    }
};

QTEST_GUILESS_MAIN(TBeginStmtTest)
#include "TBeginStmtTest.moc"
