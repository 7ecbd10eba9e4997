// Node classes of INSERT with its upsert clauses, and the parts INSERT, UPDATE and DELETE share:
// the qualified table name, the RETURNING clause and the update items.
#pragma once

#include "sql/TCreateTableStmt.h"
#include "sql/TExpr.h"
#include "sql/TSQLBase.h"

#include <QStringList>

namespace Tallowin {

// Ownership in this file: every object field and list is owned by its node. Setters described
// as replacing free the node held before; the others hand it back to the caller.

/// One item of a SET list: column = value, or (columns) = values.
class TUpdateItem : public TSQLBase
{
public:
    const QStringList &Columns() const { return FColumns; }
    void SetColumns(const QStringList &value) { FColumns = value; }
    TExprList &Values() { return FValues; }
    const TExprList &Values() const { return FValues; }
    /// The columns stand in parentheses; without it the item holds one column and one value.
    bool UseColumnList() const { return FUseColumnList; }
    void SetUseColumnList(bool value) { FUseColumnList = value; }

protected:
    QString GetText() const override;

private:
    QStringList FColumns;
    TExprList FValues;
    bool FUseColumnList = false;
};

/// ON CONFLICT [(target) [WHERE ...]] DO NOTHING | DO UPDATE SET ... [WHERE ...].
/// Both expression setters replace.
class TUpsertClause : public TSQLBase
{
public:
    TUpsertClause();
    ~TUpsertClause() override;

    /// The conflict target.
    TSQLNodeList<TIndexColumn> &IndexedColumns() { return FIndexedColumns; }
    const TSQLNodeList<TIndexColumn> &IndexedColumns() const { return FIndexedColumns; }
    TExpr *ConflictWhereExpr() const { return FConflictWhereExpr.get(); }
    void SetConflictWhereExpr(std::unique_ptr<TExpr> value) { FConflictWhereExpr = std::move(value); }
    bool Nothing() const { return FNothing; }
    void SetNothing(bool value) { FNothing = value; }
    TSQLNodeList<TUpdateItem> &UpdateList() { return FUpdateList; }
    const TSQLNodeList<TUpdateItem> &UpdateList() const { return FUpdateList; }
    TExpr *UpdateWhereExpr() const { return FUpdateWhereExpr.get(); }
    void SetUpdateWhereExpr(std::unique_ptr<TExpr> value) { FUpdateWhereExpr = std::move(value); }

protected:
    QString GetText() const override;

private:
    TSQLNodeList<TIndexColumn> FIndexedColumns;
    std::unique_ptr<TExpr> FConflictWhereExpr;
    bool FNothing = false;
    TSQLNodeList<TUpdateItem> FUpdateList;
    std::unique_ptr<TExpr> FUpdateWhereExpr;
};

/// The target table of UPDATE and DELETE, with alias and index hint.
class TQualifiedTableName : public TSQLBase
{
public:
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &IndexedBy() const { return FIndexedBy; }
    void SetIndexedBy(const QString &value) { FIndexedBy = value; }
    bool NotIndexed() const { return FNotIndexed; }
    void SetNotIndexed(bool value) { FNotIndexed = value; }
    const QString &Alias() const { return FAlias; }
    void SetAlias(const QString &value) { FAlias = value; }

protected:
    QString GetText() const override;

private:
    QString FTableName;
    QString FDatabaseName;
    QString FIndexedBy;
    bool FNotIndexed = false;
    QString FAlias;
};

/// One term of a RETURNING clause: a star or an expression with an optional alias.
class TReturningTerm : public TSQLBase
{
public:
    TExpr *Expr() const { return FExpr.get(); }
    std::unique_ptr<TExpr> SetExpr(std::unique_ptr<TExpr> value) { return ExchangeNode(FExpr, std::move(value)); }
    bool All() const { return FAll; }
    void SetAll(bool value) { FAll = value; }
    bool UseAs() const { return FUseAs; }
    void SetUseAs(bool value) { FUseAs = value; }
    const QString &ColumnAlias() const { return FColumnAlias; }
    void SetColumnAlias(const QString &value) { FColumnAlias = value; }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TExpr> FExpr;
    bool FAll = false;
    bool FUseAs = false;
    QString FColumnAlias;
};

/// RETURNING and its terms.
class TReturningClause : public TSQLBase
{
public:
    TSQLNodeList<TReturningTerm> &ReturningTerms() { return FReturningTerms; }
    const TSQLNodeList<TReturningTerm> &ReturningTerms() const { return FReturningTerms; }

protected:
    QString GetText() const override;

private:
    TSQLNodeList<TReturningTerm> FReturningTerms;
};

/// INSERT (or REPLACE, INSERT OR ...) with a column list, a VALUES or SELECT source or DEFAULT
/// VALUES, upsert clauses and RETURNING. SetSelectStmt replaces; SetReturningClause hands the
/// clause held before back.
class TInsertStmt : public TSQLStmt
{
public:
    TInsertStmt();
    ~TInsertStmt() override;

    const QStringList &Columns() const { return FColumns; }
    void SetColumns(const QStringList &value) { FColumns = value; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    /// "INSERT" at creation, otherwise the verb as written ("REPLACE", "INSERT OR IGNORE", ...).
    const QString &InsertKind() const { return FInsertKind; }
    void SetInsertKind(const QString &value) { FInsertKind = value; }
    bool DefaultValues() const { return FDefaultValues; }
    void SetDefaultValues(bool value) { FDefaultValues = value; }
    /// The VALUES or SELECT source.
    TSQLStmt *SelectStmt() const { return FSelectStmt.get(); }
    void SetSelectStmt(std::unique_ptr<TSQLStmt> value) { FSelectStmt = std::move(value); }
    const QString &Alias() const { return FAlias; }
    void SetAlias(const QString &value) { FAlias = value; }
    TReturningClause *ReturningClause() const { return FReturningClause.get(); }
    std::unique_ptr<TReturningClause> SetReturningClause(std::unique_ptr<TReturningClause> value)
    {
        return ExchangeNode(FReturningClause, std::move(value));
    }
    TSQLNodeList<TUpsertClause> &UpsertClauses() { return FUpsertClauses; }
    const TSQLNodeList<TUpsertClause> &UpsertClauses() const { return FUpsertClauses; }

protected:
    QString GetText() const override;

private:
    QStringList FColumns;
    QString FDatabaseName;
    QString FTableName;
    QString FInsertKind = QStringLiteral("INSERT");
    bool FDefaultValues = false;
    std::unique_ptr<TSQLStmt> FSelectStmt;
    QString FAlias;
    std::unique_ptr<TReturningClause> FReturningClause;
    TSQLNodeList<TUpsertClause> FUpsertClauses;
};

} // namespace Tallowin
