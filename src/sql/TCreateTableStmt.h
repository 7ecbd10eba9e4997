// Node classes of CREATE TABLE: the statement, column definitions, type names, column and
// table constraints, foreign-key clauses and indexed columns (also used by indexes and upserts).
#pragma once

#include "sql/TExpr.h"
#include "sql/TSQLBase.h"

#include <QStringList>
#include <QVariant>

namespace Tallowin {

// Ownership in this file: every object field and list is owned by its node and freed with it.
// AsSelectStmt replaces (frees the statement held before); every other object setter only
// stores the new node and hands the one held before back to the caller.

/// A declared type: its words, an optional size and scale.
class TTypeName : public TSQLBase
{
public:
    QStringList &Names() { return FNames; }
    const QStringList &Names() const { return FNames; }
    /// Kept for the parser; never written.
    const QString &Precision() const { return FPrecision; }
    void SetPrecision(const QString &value) { FPrecision = value; }
    const QString &Size() const { return FSize; }
    void SetSize(const QString &value) { FSize = value; }
    const QString &Scale() const { return FScale; }
    void SetScale(const QString &value) { FScale = value; }
    /// The words joined by single blanks, trimmed.
    QString Name() const;

protected:
    QString GetText() const override;

private:
    QStringList FNames;
    QString FPrecision;
    QString FSize;
    QString FScale;
};

/// Base of named constraints; its own text is "CONSTRAINT name" when named.
class TConstraint : public TSQLBase
{
public:
    explicit TConstraint(const QString &constraintName = QString()) : FConstraintName(constraintName) {}

    const QString &ConstraintName() const { return FConstraintName; }
    void SetConstraintName(const QString &value) { FConstraintName = value; }

protected:
    QString GetText() const override;

private:
    QString FConstraintName;
};

/// A CHECK constraint: an expression node, or its text when there is no node.
class TCheckConstraint : public TConstraint
{
public:
    using TConstraint::TConstraint;

    TExpr *Expr() const { return FExpr.get(); }
    std::unique_ptr<TExpr> SetExpr(std::unique_ptr<TExpr> value) { return ExchangeNode(FExpr, std::move(value)); }
    const QString &ExprText() const { return FExprText; }
    void SetExprText(const QString &value) { FExprText = value; }
    const QString &ConflictClause() const { return FConflictClause; }
    void SetConflictClause(const QString &value) { FConflictClause = value; }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TExpr> FExpr;
    QString FExprText;
    QString FConflictClause;
};

/// Which rule of a foreign-key clause the parser read.
enum class TForeignKeyWhen { fkwUnknown, fkwOnDelete, fkwOnUpdate, fkwOnInsert };

/// One ON DELETE, ON UPDATE, ON INSERT or MATCH rule as the parser reads it.
struct TForeignKeyRule
{
    TForeignKeyWhen When = TForeignKeyWhen::fkwUnknown;
    QString Action;
    QString MatchIdentifier;
};

/// REFERENCES parent(columns) with its actions, MATCH and deferral.
class TForeignKeyClause : public TSQLBase
{
public:
    QStringList &ParentColumns() { return FParentColumns; }
    const QStringList &ParentColumns() const { return FParentColumns; }
    const QString &ParentTable() const { return FParentTable; }
    void SetParentTable(const QString &value) { FParentTable = value; }
    /// "DEFERRABLE" or "NOT DEFERRABLE" as written.
    const QString &Deferrable() const { return FDeferrable; }
    void SetDeferrable(const QString &value) { FDeferrable = value; }
    /// "DEFERRED" or "IMMEDIATE".
    const QString &Initially() const { return FInitially; }
    void SetInitially(const QString &value) { FInitially = value; }
    const QString &MatchIdentifier() const { return FMatchIdentifier; }
    void SetMatchIdentifier(const QString &value) { FMatchIdentifier = value; }
    const QString &OnUpdateAction() const { return FOnUpdateAction; }
    void SetOnUpdateAction(const QString &value) { FOnUpdateAction = value; }
    const QString &OnDeleteAction() const { return FOnDeleteAction; }
    void SetOnDeleteAction(const QString &value) { FOnDeleteAction = value; }

    /// Stores the action of an ON DELETE or ON UPDATE rule, then a non-empty match identifier.
    void ProcessRule(const TForeignKeyRule &rule);

protected:
    QString GetText() const override;

private:
    QStringList FParentColumns;
    QString FParentTable;
    QString FDeferrable;
    QString FInitially;
    QString FMatchIdentifier;
    QString FOnUpdateAction;
    QString FOnDeleteAction;
};

/// Base of the foreign-key constraints; owns its clause.
class TForeignKeyConstraint : public TConstraint
{
public:
    using TConstraint::TConstraint;

    TForeignKeyClause *ForeignKeyClause() const { return FForeignKeyClause.get(); }
    std::unique_ptr<TForeignKeyClause> SetForeignKeyClause(std::unique_ptr<TForeignKeyClause> value)
    {
        return ExchangeNode(FForeignKeyClause, std::move(value));
    }

protected:
    QString ClauseText() const { return FForeignKeyClause ? FForeignKeyClause->Text() : QString(); }

private:
    std::unique_ptr<TForeignKeyClause> FForeignKeyClause;
};

/// A REFERENCES constraint of one column.
class TForeignKeyColumnConstraint : public TForeignKeyConstraint
{
public:
    using TForeignKeyConstraint::TForeignKeyConstraint;

protected:
    QString GetText() const override;
};

/// A FOREIGN KEY(columns) REFERENCES ... table constraint.
class TForeignKeyTableConstraint : public TForeignKeyConstraint
{
public:
    using TForeignKeyConstraint::TForeignKeyConstraint;

    /// The child columns.
    const QStringList &Columns() const { return FColumns; }
    void SetColumns(const QStringList &value) { FColumns = value; }

protected:
    QString GetText() const override;

private:
    QStringList FColumns;
};

/// A column of an index, a table key, a UNIQUE constraint or an upsert target: a column
/// name or an indexed expression, with collation and direction.
class TIndexColumn : public TSQLBase
{
public:
    /// Takes ownership of the expression.
    explicit TIndexColumn(std::unique_ptr<TExpr> expr = nullptr, const QString &orderDir = QString(),
                          const QString &collation = QString(), const QString &columnName = QString());
    /// Copies another indexed column; its expression is rebuilt from its text.
    explicit TIndexColumn(const TIndexColumn &source);
    ~TIndexColumn() override;

    const QString &Collation() const { return FCollation; }
    void SetCollation(const QString &value) { FCollation = value; }
    const QString &OrderDir() const { return FOrderDir; }
    void SetOrderDir(const QString &value) { FOrderDir = value; }
    const QString &ColumnName() const { return FColumnName; }
    void SetColumnName(const QString &value) { FColumnName = value; }
    /// The indexed expression; null for a plain column.
    TExpr *Expr() const { return FExpr.get(); }
    /// The expression's text, empty when there is none.
    QString ExprText() const;
    /// A different text frees the expression and, when not empty, parses a new one from it.
    void SetExprText(const QString &value);

protected:
    QString GetText() const override;

private:
    QString FCollation;
    QString FOrderDir;
    QString FColumnName;
    std::unique_ptr<TExpr> FExpr;
};

/// A UNIQUE table constraint (a table PRIMARY KEY lives in TCreateTableStmt).
class TUniqueTableConstraint : public TConstraint
{
public:
    using TConstraint::TConstraint;

    TSQLNodeList<TIndexColumn> &Columns() { return FColumns; }
    const TSQLNodeList<TIndexColumn> &Columns() const { return FColumns; }
    const QString &ConflictClause() const { return FConflictClause; }
    void SetConflictClause(const QString &value) { FConflictClause = value; }

protected:
    QString GetText() const override;

private:
    TSQLNodeList<TIndexColumn> FColumns;
    QString FConflictClause;
};

/// One column definition with its column constraints.
class TColumnDef : public TSQLBase
{
public:
    TColumnDef();
    ~TColumnDef() override;

    const QString &ColumnName() const { return FColumnName; }
    void SetColumnName(const QString &value) { FColumnName = value; }
    /// Created with the node.
    TTypeName &TypeName() { return *FTypeName; }
    const TTypeName &TypeName() const { return *FTypeName; }

    bool PrimaryKey() const { return FPrimaryKey; }
    void SetPrimaryKey(bool value) { FPrimaryKey = value; }
    const QString &PrimaryKeyConflictClause() const { return FPrimaryKeyConflictClause; }
    void SetPrimaryKeyConflictClause(const QString &value) { FPrimaryKeyConflictClause = value; }
    const QString &PrimaryKeyConstraintName() const { return FPrimaryKeyConstraintName; }
    void SetPrimaryKeyConstraintName(const QString &value) { FPrimaryKeyConstraintName = value; }
    bool PrimaryKeyAutoincrement() const { return FPrimaryKeyAutoincrement; }
    void SetPrimaryKeyAutoincrement(bool value) { FPrimaryKeyAutoincrement = value; }
    const QString &PrimaryKeyOrderDir() const { return FPrimaryKeyOrderDir; }
    void SetPrimaryKeyOrderDir(const QString &value) { FPrimaryKeyOrderDir = value; }

    bool Null() const { return FNull; }
    void SetNull(bool value) { FNull = value; }
    bool NotNull() const { return FNotNull; }
    void SetNotNull(bool value) { FNotNull = value; }
    /// Also the conflict clause and name of a NULL constraint.
    const QString &NotNullConflictClause() const { return FNotNullConflictClause; }
    void SetNotNullConflictClause(const QString &value) { FNotNullConflictClause = value; }
    const QString &NotNullConstraintName() const { return FNotNullConstraintName; }
    void SetNotNullConstraintName(const QString &value) { FNotNullConstraintName = value; }

    bool Unique() const { return FUnique; }
    void SetUnique(bool value) { FUnique = value; }
    const QString &UniqueConflictClause() const { return FUniqueConflictClause; }
    void SetUniqueConflictClause(const QString &value) { FUniqueConflictClause = value; }
    const QString &UniqueConstraintName() const { return FUniqueConstraintName; }
    void SetUniqueConstraintName(const QString &value) { FUniqueConstraintName = value; }

    const QString &CollateValue() const { return FCollateValue; }
    void SetCollateValue(const QString &value) { FCollateValue = value; }
    const QString &CollateConstraintName() const { return FCollateConstraintName; }
    void SetCollateConstraintName(const QString &value) { FCollateConstraintName = value; }

    /// Invalid when the column has no default; a bool, or a value whose text is the default expression.
    const QVariant &DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QVariant &value) { FDefaultValue = value; }
    const QString &DefaultConstraintName() const { return FDefaultConstraintName; }
    void SetDefaultConstraintName(const QString &value) { FDefaultConstraintName = value; }

    TSQLNodeList<TForeignKeyColumnConstraint> &ForeignKeys() { return FForeignKeys; }
    const TSQLNodeList<TForeignKeyColumnConstraint> &ForeignKeys() const { return FForeignKeys; }
    TSQLNodeList<TCheckConstraint> &CheckConstraints() { return FCheckConstraints; }
    const TSQLNodeList<TCheckConstraint> &CheckConstraints() const { return FCheckConstraints; }

    const QString &GeneratedConstraintName() const { return FGeneratedConstraintName; }
    void SetGeneratedConstraintName(const QString &value) { FGeneratedConstraintName = value; }
    /// "STORED" or "VIRTUAL" as written.
    const QString &GeneratedStorage() const { return FGeneratedStorage; }
    void SetGeneratedStorage(const QString &value) { FGeneratedStorage = value; }
    /// The expression text of GENERATED ALWAYS AS.
    const QString &GeneratedExpr() const { return FGeneratedExpr; }
    void SetGeneratedExpr(const QString &value) { FGeneratedExpr = value; }

protected:
    QString GetText() const override;

private:
    QString FColumnName;
    std::unique_ptr<TTypeName> FTypeName;
    bool FPrimaryKey = false;
    QString FPrimaryKeyConflictClause;
    QString FPrimaryKeyConstraintName;
    bool FPrimaryKeyAutoincrement = false;
    QString FPrimaryKeyOrderDir;
    bool FNull = false;
    bool FNotNull = false;
    QString FNotNullConflictClause;
    QString FNotNullConstraintName;
    bool FUnique = false;
    QString FUniqueConflictClause;
    QString FUniqueConstraintName;
    QString FCollateValue;
    QString FCollateConstraintName;
    QVariant FDefaultValue;
    QString FDefaultConstraintName;
    TSQLNodeList<TForeignKeyColumnConstraint> FForeignKeys;
    TSQLNodeList<TCheckConstraint> FCheckConstraints;
    QString FGeneratedConstraintName;
    QString FGeneratedStorage;
    QString FGeneratedExpr;
};

/// CREATE [TEMP] TABLE with columns and table constraints, or CREATE TABLE ... AS a query.
class TCreateTableStmt : public TSQLStmt
{
public:
    TCreateTableStmt();
    ~TCreateTableStmt() override;

    bool Temp() const { return FTemp; }
    void SetTemp(bool value) { FTemp = value; }
    bool Temporary() const { return FTemporary; }
    void SetTemporary(bool value) { FTemporary = value; }
    bool IfNotExists() const { return FIfNotExists; }
    void SetIfNotExists(bool value) { FIfNotExists = value; }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    /// The query of CREATE TABLE ... AS; the setter frees the statement held before.
    TSQLStmt *AsSelectStmt() const { return FAsSelectStmt.get(); }
    void SetAsSelectStmt(std::unique_ptr<TSQLStmt> value) { FAsSelectStmt = std::move(value); }
    TSQLNodeList<TColumnDef> &ColumnDefs() { return FColumnDefs; }
    const TSQLNodeList<TColumnDef> &ColumnDefs() const { return FColumnDefs; }
    TSQLNodeList<TCheckConstraint> &CheckConstraints() { return FCheckConstraints; }
    const TSQLNodeList<TCheckConstraint> &CheckConstraints() const { return FCheckConstraints; }
    TSQLNodeList<TUniqueTableConstraint> &UniqueConstraints() { return FUniqueConstraints; }
    const TSQLNodeList<TUniqueTableConstraint> &UniqueConstraints() const { return FUniqueConstraints; }
    TSQLNodeList<TForeignKeyTableConstraint> &ForeignKeys() { return FForeignKeys; }
    const TSQLNodeList<TForeignKeyTableConstraint> &ForeignKeys() const { return FForeignKeys; }
    const QString &PrimaryKeyConflictClause() const { return FPrimaryKeyConflictClause; }
    void SetPrimaryKeyConflictClause(const QString &value) { FPrimaryKeyConflictClause = value; }
    const QString &PrimaryKeyConstraintName() const { return FPrimaryKeyConstraintName; }
    void SetPrimaryKeyConstraintName(const QString &value) { FPrimaryKeyConstraintName = value; }
    /// The table PRIMARY KEY columns; empty when the table has no such constraint.
    TSQLNodeList<TIndexColumn> &PrimaryKeyColumns() { return FPrimaryKeyColumns; }
    const TSQLNodeList<TIndexColumn> &PrimaryKeyColumns() const { return FPrimaryKeyColumns; }
    bool PrimaryKeyAutoincrement() const { return FPrimaryKeyAutoincrement; }
    void SetPrimaryKeyAutoincrement(bool value) { FPrimaryKeyAutoincrement = value; }
    bool WithoutRowid() const { return FWithoutRowid; }
    void SetWithoutRowid(bool value) { FWithoutRowid = value; }
    bool Strict() const { return FStrict; }
    void SetStrict(bool value) { FStrict = value; }

protected:
    QString GetText() const override;

private:
    bool FTemp = false;
    bool FTemporary = false;
    bool FIfNotExists = false;
    QString FTableName;
    QString FDatabaseName;
    std::unique_ptr<TSQLStmt> FAsSelectStmt;
    TSQLNodeList<TColumnDef> FColumnDefs;
    TSQLNodeList<TCheckConstraint> FCheckConstraints;
    TSQLNodeList<TUniqueTableConstraint> FUniqueConstraints;
    TSQLNodeList<TForeignKeyTableConstraint> FForeignKeys;
    QString FPrimaryKeyConflictClause;
    QString FPrimaryKeyConstraintName;
    TSQLNodeList<TIndexColumn> FPrimaryKeyColumns;
    bool FPrimaryKeyAutoincrement = false;
    bool FWithoutRowid = false;
    bool FStrict = false;
};

} // namespace Tallowin
