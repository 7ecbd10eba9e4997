// Node class of ALTER TABLE.
#pragma once

#include "sql/TCreateTableStmt.h"

namespace Tallowin {

/// ALTER TABLE: rename of the table or a column, ADD or DROP COLUMN, and the constraint and
/// NOT NULL forms other engines know. The first flag that is set decides what is written.
/// Owns its column definition and CHECK constraint; their setters hand the old node back.
class TAlterTableStmt : public TSQLStmt
{
public:
    TAlterTableStmt();
    ~TAlterTableStmt() override;

    TColumnDef *ColumnDef() const { return FColumnDef.get(); }
    std::unique_ptr<TColumnDef> SetColumnDef(std::unique_ptr<TColumnDef> value)
    {
        return ExchangeNode(FColumnDef, std::move(value));
    }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &NewTableName() const { return FNewTableName; }
    void SetNewTableName(const QString &value) { FNewTableName = value; }
    const QString &OldColumnName() const { return FOldColumnName; }
    void SetOldColumnName(const QString &value) { FOldColumnName = value; }
    const QString &NewColumnName() const { return FNewColumnName; }
    void SetNewColumnName(const QString &value) { FNewColumnName = value; }
    bool UseColumn() const { return FUseColumn; }
    void SetUseColumn(bool value) { FUseColumn = value; }
    bool IsRename() const { return FIsRename; }
    void SetIsRename(bool value) { FIsRename = value; }
    bool IsDropColumn() const { return FIsDropColumn; }
    void SetIsDropColumn(bool value) { FIsDropColumn = value; }
    bool IsAddColumn() const { return FIsAddColumn; }
    void SetIsAddColumn(bool value) { FIsAddColumn = value; }
    bool IsAddConstraint() const { return FIsAddConstraint; }
    void SetIsAddConstraint(bool value) { FIsAddConstraint = value; }
    TCheckConstraint *AddCheckConstraint() const { return FAddCheckConstraint.get(); }
    std::unique_ptr<TCheckConstraint> SetAddCheckConstraint(std::unique_ptr<TCheckConstraint> value)
    {
        return ExchangeNode(FAddCheckConstraint, std::move(value));
    }
    /// The column of DROP COLUMN (written as is) and of the NOT NULL forms.
    const QString &ColumnName() const { return FColumnName; }
    void SetColumnName(const QString &value) { FColumnName = value; }
    bool IsDropConstraint() const { return FIsDropConstraint; }
    void SetIsDropConstraint(bool value) { FIsDropConstraint = value; }
    const QString &ConstraintName() const { return FConstraintName; }
    void SetConstraintName(const QString &value) { FConstraintName = value; }
    bool IsSetNotNull() const { return FIsSetNotNull; }
    void SetIsSetNotNull(bool value) { FIsSetNotNull = value; }
    bool IsDropNotNull() const { return FIsDropNotNull; }
    void SetIsDropNotNull(bool value) { FIsDropNotNull = value; }
    const QString &NotNullConflictClause() const { return FNotNullConflictClause; }
    void SetNotNullConflictClause(const QString &value) { FNotNullConflictClause = value; }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TColumnDef> FColumnDef;
    QString FTableName;
    QString FDatabaseName;
    QString FNewTableName;
    QString FOldColumnName;
    QString FNewColumnName;
    bool FUseColumn = false;
    bool FIsRename = false;
    bool FIsDropColumn = false;
    bool FIsAddColumn = false;
    bool FIsAddConstraint = false;
    std::unique_ptr<TCheckConstraint> FAddCheckConstraint;
    QString FColumnName;
    bool FIsDropConstraint = false;
    QString FConstraintName;
    bool FIsSetNotNull = false;
    bool FIsDropNotNull = false;
    QString FNotNullConflictClause;
};

} // namespace Tallowin
