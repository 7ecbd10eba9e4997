// Node classes of the short statements around a database: PRAGMA, EXPLAIN, VACUUM, ANALYZE
// and REINDEX.
#pragma once

#include "sql/TSQLBase.h"

namespace Tallowin {

/// PRAGMA [schema.]name [= value | (value)]. The value is written unchanged when it is a complete
/// quoted literal, a blob literal, a 64-bit integer or an identifier word, else as a text literal.
class TPragmaStmt : public TSQLStmt
{
public:
    TPragmaStmt() : TSQLStmt(TSQLCommand::scPragma) {}

    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    /// Written as is.
    const QString &PragmaName() const { return FPragmaName; }
    void SetPragmaName(const QString &value) { FPragmaName = value; }
    const QString &Value() const { return FValue; }
    void SetValue(const QString &value) { FValue = value; }
    /// The value stands in parentheses instead of after " = ".
    bool UseParen() const { return FUseParen; }
    void SetUseParen(bool value) { FUseParen = value; }

protected:
    QString GetText() const override;

private:
    QString FDatabaseName;
    QString FPragmaName;
    QString FValue;
    bool FUseParen = false;
};

/// EXPLAIN [QUERY PLAN] statement; owns the statement (its setter hands the old one back).
class TExplainStmt : public TSQLStmt
{
public:
    TExplainStmt();
    ~TExplainStmt() override;

    TSQLStmt *Statement() const { return FStatement.get(); }
    std::unique_ptr<TSQLStmt> SetStatement(std::unique_ptr<TSQLStmt> value)
    {
        return ExchangeNode(FStatement, std::move(value));
    }
    bool QueryPlan() const { return FQueryPlan; }
    void SetQueryPlan(bool value) { FQueryPlan = value; }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TSQLStmt> FStatement;
    bool FQueryPlan = false;
};

/// VACUUM [schema] [INTO file]; the file is the SQL expression as written (normally a literal).
class TVacuumStmt : public TSQLStmt
{
public:
    TVacuumStmt() : TSQLStmt(TSQLCommand::scVacuum) {}

    const QString &SchemaName() const { return FSchemaName; }
    void SetSchemaName(const QString &value) { FSchemaName = value; }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }

protected:
    QString GetText() const override;

private:
    QString FSchemaName;
    QString FFileName;
};

/// ANALYZE [name[.table]]: the first name of the statement and the name after the dot.
class TAnalyzeStmt : public TSQLStmt
{
public:
    TAnalyzeStmt() : TSQLStmt(TSQLCommand::scAnalyze) {}

    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }

protected:
    QString GetText() const override;

private:
    QString FDatabaseName;
    QString FTableName;
};

/// REINDEX [[schema.]object] or REINDEX EXPRESSIONS.
class TReindexStmt : public TSQLStmt
{
public:
    TReindexStmt() : TSQLStmt(TSQLCommand::scReindex) {}

    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &ObjectName() const { return FObjectName; }
    void SetObjectName(const QString &value) { FObjectName = value; }
    bool Expressions() const { return FExpressions; }
    void SetExpressions(bool value) { FExpressions = value; }

protected:
    QString GetText() const override;

private:
    QString FDatabaseName;
    QString FObjectName;
    bool FExpressions = false;
};

} // namespace Tallowin
