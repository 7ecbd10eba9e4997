// Node classes of transaction control: BEGIN, COMMIT/END, ROLLBACK, SAVEPOINT and RELEASE.
#pragma once

#include "sql/TSQLBase.h"

namespace Tallowin {

/// BEGIN [DEFERRED | IMMEDIATE | EXCLUSIVE] [TRANSACTION [name]].
class TBeginStmt : public TSQLStmt
{
public:
    TBeginStmt() : TSQLStmt(TSQLCommand::scBegin) {}

    const QString &TransactionKind() const { return FTransactionKind; }
    void SetTransactionKind(const QString &value) { FTransactionKind = value; }
    /// TRANSACTION written.
    bool FullForm() const { return FFullForm; }
    void SetFullForm(bool value) { FFullForm = value; }
    /// The name written after TRANSACTION, which the engine ignores; kept so the text renders as written.
    const QString &TransactionName() const { return FTransactionName; }
    void SetTransactionName(const QString &value) { FTransactionName = value; }

protected:
    QString GetText() const override;

private:
    QString FTransactionKind;
    bool FFullForm = false;
    QString FTransactionName;
};

/// COMMIT [TRANSACTION [name]], or END [TRANSACTION [name]] when the kind is scEnd.
class TCommitStmt : public TSQLStmt
{
public:
    TCommitStmt() : TSQLStmt(TSQLCommand::scCommit) {}

    bool FullForm() const { return FFullForm; }
    void SetFullForm(bool value) { FFullForm = value; }
    /// The name written after TRANSACTION, which the engine ignores; kept so the text renders as written.
    const QString &TransactionName() const { return FTransactionName; }
    void SetTransactionName(const QString &value) { FTransactionName = value; }

protected:
    QString GetText() const override;

private:
    bool FFullForm = false;
    QString FTransactionName;
};

/// ROLLBACK [TRANSACTION [name]] [TO [SAVEPOINT] name].
class TRollbackStmt : public TSQLStmt
{
public:
    TRollbackStmt() : TSQLStmt(TSQLCommand::scRollback) {}

    const QString &SavepointName() const { return FSavepointName; }
    void SetSavepointName(const QString &value) { FSavepointName = value; }
    /// SAVEPOINT written after TO.
    bool FullSavepoint() const { return FFullSavepoint; }
    void SetFullSavepoint(bool value) { FFullSavepoint = value; }
    /// TRANSACTION written.
    bool FullForm() const { return FFullForm; }
    void SetFullForm(bool value) { FFullForm = value; }
    /// The name written after TRANSACTION, which the engine ignores; kept so the text renders as written.
    const QString &TransactionName() const { return FTransactionName; }
    void SetTransactionName(const QString &value) { FTransactionName = value; }

protected:
    QString GetText() const override;

private:
    QString FSavepointName;
    bool FFullSavepoint = false;
    bool FFullForm = false;
    QString FTransactionName;
};

/// SAVEPOINT name.
class TSavepointStmt : public TSQLStmt
{
public:
    TSavepointStmt() : TSQLStmt(TSQLCommand::scSavepoint) {}

    const QString &SavepointName() const { return FSavepointName; }
    void SetSavepointName(const QString &value) { FSavepointName = value; }

protected:
    QString GetText() const override;

private:
    QString FSavepointName;
};

/// RELEASE [SAVEPOINT] name.
class TReleaseStmt : public TSQLStmt
{
public:
    TReleaseStmt() : TSQLStmt(TSQLCommand::scRelease) {}

    const QString &SavepointName() const { return FSavepointName; }
    void SetSavepointName(const QString &value) { FSavepointName = value; }
    /// SAVEPOINT written.
    bool FullForm() const { return FFullForm; }
    void SetFullForm(bool value) { FFullForm = value; }

protected:
    QString GetText() const override;

private:
    QString FSavepointName;
    bool FFullForm = false;
};

} // namespace Tallowin
