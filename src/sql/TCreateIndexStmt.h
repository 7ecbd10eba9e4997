// Node class of CREATE INDEX.
#pragma once

#include "sql/TCreateTableStmt.h"

namespace Tallowin {

/// CREATE [UNIQUE] INDEX on indexed columns with an optional partial-index WHERE. Owns its
/// columns and WHERE expression (an empty expression at creation; the setter frees the old one).
class TCreateIndexStmt : public TSQLStmt
{
public:
    TCreateIndexStmt();
    ~TCreateIndexStmt() override;

    TSQLNodeList<TIndexColumn> &Columns() { return FColumns; }
    const TSQLNodeList<TIndexColumn> &Columns() const { return FColumns; }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QString &IndexName() const { return FIndexName; }
    void SetIndexName(const QString &value) { FIndexName = value; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    bool IfNotExists() const { return FIfNotExists; }
    void SetIfNotExists(bool value) { FIfNotExists = value; }
    bool Unique() const { return FUnique; }
    void SetUnique(bool value) { FUnique = value; }
    TExpr *Where() const { return FWhere.get(); }
    void SetWhere(std::unique_ptr<TExpr> value) { FWhere = std::move(value); }

protected:
    /// One line when the index has one column, no WHERE and fits in 80 characters; else
    /// ON, the columns and WHERE on lines of their own.
    QString GetText() const override;

private:
    QString Layout(bool multiLine) const;

    TSQLNodeList<TIndexColumn> FColumns;
    QString FTableName;
    QString FIndexName;
    QString FDatabaseName;
    bool FIfNotExists = false;
    bool FUnique = false;
    std::unique_ptr<TExpr> FWhere;
};

} // namespace Tallowin
