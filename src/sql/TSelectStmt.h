// Node classes of queries: SELECT with its cores, compound parts, result columns, FROM sources
// and joins, ordering terms, common table expressions and WITH, and RAISE of trigger bodies.
#pragma once

#include "sql/TExpr.h"
#include "sql/TSQLBase.h"

#include <QStringList>

namespace Tallowin {

// Ownership in this file: every object field and list is owned by its node and freed with it.
// The object setters only store the new node: the one held before is handed back to the
// caller (who may drop it), never freed by the setter itself.

class TSelectCore;
class TCompoundSelectCore;
class TResultColumn;
class TJoinSource;
class TJoinItem;
class TJoinConstraint;
class TSingleSource;
class TOrderingTerm;
class TCte;
class TCteTableName;

/// A SELECT statement: the first core, the compound cores, ORDER BY and LIMIT/OFFSET.
class TSelectStmt : public TSQLStmt
{
public:
    TSelectStmt();
    ~TSelectStmt() override;

    TSelectCore *SelectCore() const { return FSelectCore.get(); }
    std::unique_ptr<TSelectCore> SetSelectCore(std::unique_ptr<TSelectCore> value);
    TSQLNodeList<TCompoundSelectCore> &CompoundSelectCores() { return FCompoundSelectCores; }
    const TSQLNodeList<TCompoundSelectCore> &CompoundSelectCores() const { return FCompoundSelectCores; }
    TSQLNodeList<TOrderingTerm> &OrderingTerms() { return FOrderingTerms; }
    const TSQLNodeList<TOrderingTerm> &OrderingTerms() const { return FOrderingTerms; }
    TExpr *LimitExpr() const { return FLimitExpr.get(); }
    std::unique_ptr<TExpr> SetLimitExpr(std::unique_ptr<TExpr> value)
    {
        return ExchangeNode(FLimitExpr, std::move(value));
    }
    /// The word that introduces the limit, as written ("LIMIT"); empty when there is none.
    const QString &Limit() const { return FLimit; }
    void SetLimit(const QString &value) { FLimit = value; }
    /// The word that introduces the offset, as written ("OFFSET" or ",").
    const QString &Offset() const { return FOffset; }
    void SetOffset(const QString &value) { FOffset = value; }
    TExpr *OffsetExpr() const { return FOffsetExpr.get(); }
    std::unique_ptr<TExpr> SetOffsetExpr(std::unique_ptr<TExpr> value)
    {
        return ExchangeNode(FOffsetExpr, std::move(value));
    }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TSelectCore> FSelectCore;
    TSQLNodeList<TCompoundSelectCore> FCompoundSelectCores;
    TSQLNodeList<TOrderingTerm> FOrderingTerms;
    std::unique_ptr<TExpr> FLimitExpr;
    QString FLimit;
    QString FOffset;
    std::unique_ptr<TExpr> FOffsetExpr;
};

/// One SELECT ... FROM ... WHERE ... GROUP BY ... WINDOW core, or a VALUES clause when it holds rows.
class TSelectCore : public TSQLBase
{
public:
    TSelectCore();
    ~TSelectCore() override;

    bool Distinct() const { return FDistinct; }
    void SetDistinct(bool value) { FDistinct = value; }
    bool All() const { return FAll; }
    void SetAll(bool value) { FAll = value; }
    TSQLNodeList<TResultColumn> &Columns() { return FColumns; }
    const TSQLNodeList<TResultColumn> &Columns() const { return FColumns; }
    /// The FROM clause; null when there is none.
    TJoinSource *JoinSource() const { return FJoinSource.get(); }
    std::unique_ptr<TJoinSource> SetJoinSource(std::unique_ptr<TJoinSource> value);
    TExpr *Where() const { return FWhere.get(); }
    std::unique_ptr<TExpr> SetWhere(std::unique_ptr<TExpr> value) { return ExchangeNode(FWhere, std::move(value)); }
    TExprList &GroupByTerms() { return FGroupByTerms; }
    const TExprList &GroupByTerms() const { return FGroupByTerms; }
    /// Written only when there are GROUP BY terms.
    TExpr *Having() const { return FHaving.get(); }
    std::unique_ptr<TExpr> SetHaving(std::unique_ptr<TExpr> value) { return ExchangeNode(FHaving, std::move(value)); }
    /// Rows of a VALUES clause, each an owned list of expressions.
    std::vector<TExprList> &Values() { return FValues; }
    const std::vector<TExprList> &Values() const { return FValues; }
    TSQLNodeList<TWindowDefn> &WindowDefns() { return FWindowDefns; }
    const TSQLNodeList<TWindowDefn> &WindowDefns() const { return FWindowDefns; }

protected:
    QString GetText() const override;

private:
    bool FDistinct = false;
    bool FAll = false;
    TSQLNodeList<TResultColumn> FColumns;
    std::unique_ptr<TJoinSource> FJoinSource;
    std::unique_ptr<TExpr> FWhere;
    TExprList FGroupByTerms;
    std::unique_ptr<TExpr> FHaving;
    std::vector<TExprList> FValues;
    TSQLNodeList<TWindowDefn> FWindowDefns;
};

/// A core joined to the previous one by UNION, UNION ALL, INTERSECT or EXCEPT.
class TCompoundSelectCore : public TSQLBase
{
public:
    TCompoundSelectCore(const QString &compoundOperator, std::unique_ptr<TSelectCore> selectCore);
    ~TCompoundSelectCore() override;

    const QString &CompoundOperator() const { return FCompoundOperator; }
    void SetCompoundOperator(const QString &value) { FCompoundOperator = value; }
    TSelectCore *SelectCore() const { return FSelectCore.get(); }
    std::unique_ptr<TSelectCore> SetSelectCore(std::unique_ptr<TSelectCore> value);

protected:
    QString GetText() const override;

private:
    QString FCompoundOperator;
    std::unique_ptr<TSelectCore> FSelectCore;
};

/// One result column: an expression, a (qualified) column, or a (qualified) star.
class TResultColumn : public TSQLBase
{
public:
    bool All() const { return FAll; }
    void SetAll(bool value) { FAll = value; }
    TExpr *Expr() const { return FExpr.get(); }
    std::unique_ptr<TExpr> SetExpr(std::unique_ptr<TExpr> value) { return ExchangeNode(FExpr, std::move(value)); }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QString &ColumnName() const { return FColumnName; }
    void SetColumnName(const QString &value) { FColumnName = value; }
    const QString &ColumnAlias() const { return FColumnAlias; }
    void SetColumnAlias(const QString &value) { FColumnAlias = value; }
    bool UseAs() const { return FUseAs; }
    void SetUseAs(bool value) { FUseAs = value; }

protected:
    QString GetText() const override;

private:
    bool FAll = false;
    std::unique_ptr<TExpr> FExpr;
    QString FDatabaseName;
    QString FTableName;
    QString FColumnName;
    QString FColumnAlias;
    bool FUseAs = false;
};

/// A FROM clause: the first source followed by join items.
class TJoinSource : public TSQLBase
{
public:
    TJoinSource();
    ~TJoinSource() override;

    TSQLNodeList<TJoinItem> &Joins() { return FJoins; }
    const TSQLNodeList<TJoinItem> &Joins() const { return FJoins; }
    TSingleSource *SingleSource() const { return FSingleSource.get(); }
    std::unique_ptr<TSingleSource> SetSingleSource(std::unique_ptr<TSingleSource> value);

protected:
    QString GetText() const override;

private:
    TSQLNodeList<TJoinItem> FJoins;
    std::unique_ptr<TSingleSource> FSingleSource;
};

/// One join: operator as written (",", "JOIN", "LEFT JOIN", ...), source and optional constraint.
class TJoinItem : public TSQLBase
{
public:
    TJoinItem(const QString &joinOp, std::unique_ptr<TJoinConstraint> joinConstraint,
              std::unique_ptr<TSingleSource> singleSource);
    ~TJoinItem() override;

    const QString &JoinOp() const { return FJoinOp; }
    void SetJoinOp(const QString &value) { FJoinOp = value; }
    TJoinConstraint *JoinConstraint() const { return FJoinConstraint.get(); }
    std::unique_ptr<TJoinConstraint> SetJoinConstraint(std::unique_ptr<TJoinConstraint> value);
    TSingleSource *SingleSource() const { return FSingleSource.get(); }
    std::unique_ptr<TSingleSource> SetSingleSource(std::unique_ptr<TSingleSource> value);

protected:
    QString GetText() const override;

private:
    QString FJoinOp;
    std::unique_ptr<TJoinConstraint> FJoinConstraint;
    std::unique_ptr<TSingleSource> FSingleSource;
};

/// ON expression or USING column list of a join.
class TJoinConstraint : public TSQLBase
{
public:
    const QStringList &Columns() const { return FColumns; }
    void SetColumns(const QStringList &value) { FColumns = value; }
    TExpr *Expr() const { return FExpr.get(); }
    std::unique_ptr<TExpr> SetExpr(std::unique_ptr<TExpr> value) { return ExchangeNode(FExpr, std::move(value)); }
    /// "ON" or "USING" as written.
    const QString &Kind() const { return FKind; }
    void SetKind(const QString &value) { FKind = value; }

protected:
    QString GetText() const override;

private:
    QStringList FColumns;
    std::unique_ptr<TExpr> FExpr;
    QString FKind;
};

/// Base of the four kinds of FROM source.
class TSingleSource : public TSQLBase
{};

/// A table source with alias and index hint.
class TSingleSourceTable : public TSingleSource
{
public:
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &TableAlias() const { return FTableAlias; }
    void SetTableAlias(const QString &value) { FTableAlias = value; }
    const QString &IndexedBy() const { return FIndexedBy; }
    void SetIndexedBy(const QString &value) { FIndexedBy = value; }
    bool NotIndexed() const { return FNotIndexed; }
    void SetNotIndexed(bool value) { FNotIndexed = value; }
    bool UseAs() const { return FUseAs; }
    void SetUseAs(bool value) { FUseAs = value; }

protected:
    QString GetText() const override;

private:
    QString FTableName;
    QString FDatabaseName;
    QString FTableAlias;
    QString FIndexedBy;
    bool FNotIndexed = false;
    bool FUseAs = false;
};

/// A parenthesised subquery (or join source) with an optional alias.
class TSingleSourceSelect : public TSingleSource
{
public:
    TSingleSourceSelect();
    ~TSingleSourceSelect() override;

    TJoinSource *JoinSource() const { return FJoinSource.get(); }
    std::unique_ptr<TJoinSource> SetJoinSource(std::unique_ptr<TJoinSource> value);
    TSQLStmt *SelectStmt() const { return FSelectStmt.get(); }
    std::unique_ptr<TSQLStmt> SetSelectStmt(std::unique_ptr<TSQLStmt> value)
    {
        return ExchangeNode(FSelectStmt, std::move(value));
    }
    const QString &SelectAlias() const { return FSelectAlias; }
    void SetSelectAlias(const QString &value) { FSelectAlias = value; }
    bool UseAs() const { return FUseAs; }
    void SetUseAs(bool value) { FUseAs = value; }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TJoinSource> FJoinSource;
    std::unique_ptr<TSQLStmt> FSelectStmt;
    QString FSelectAlias;
    bool FUseAs = false;
};

/// A parenthesised join.
class TSingleSourceJoin : public TSingleSource
{
public:
    TSingleSourceJoin();
    ~TSingleSourceJoin() override;

    TJoinSource *JoinSource() const { return FJoinSource.get(); }
    std::unique_ptr<TJoinSource> SetJoinSource(std::unique_ptr<TJoinSource> value);

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TJoinSource> FJoinSource;
};

/// A table-valued function call with an optional alias.
class TSingleSourceFunction : public TSingleSource
{
public:
    TExpr *Expr() const { return FExpr.get(); }
    std::unique_ptr<TExpr> SetExpr(std::unique_ptr<TExpr> value) { return ExchangeNode(FExpr, std::move(value)); }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &FunctionAlias() const { return FFunctionAlias; }
    void SetFunctionAlias(const QString &value) { FFunctionAlias = value; }
    bool UseAs() const { return FUseAs; }
    void SetUseAs(bool value) { FUseAs = value; }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TExpr> FExpr;
    QString FDatabaseName;
    QString FFunctionAlias;
    bool FUseAs = false;
};

/// An ORDER BY term: expression, collation, direction (ASC/DESC) and nulls order (FIRST/LAST).
class TOrderingTerm : public TSQLBase
{
public:
    TExpr *Expr() const { return FExpr.get(); }
    std::unique_ptr<TExpr> SetExpr(std::unique_ptr<TExpr> value) { return ExchangeNode(FExpr, std::move(value)); }
    const QString &Collate() const { return FCollate; }
    void SetCollate(const QString &value) { FCollate = value; }
    const QString &OrderDir() const { return FOrderDir; }
    void SetOrderDir(const QString &value) { FOrderDir = value; }
    const QString &NullsOrder() const { return FNullsOrder; }
    void SetNullsOrder(const QString &value) { FNullsOrder = value; }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TExpr> FExpr;
    QString FCollate;
    QString FOrderDir;
    QString FNullsOrder;
};

/// The name and column list of a common table expression.
class TCteTableName : public TSQLBase
{
public:
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QStringList &Columns() const { return FColumns; }
    void SetColumns(const QStringList &value) { FColumns = value; }

protected:
    QString GetText() const override;

private:
    QString FTableName;
    QStringList FColumns;
};

/// One common table expression of a WITH clause.
class TCte : public TSQLBase
{
public:
    TCte();
    ~TCte() override;

    TSQLStmt *SelectStmt() const { return FSelectStmt.get(); }
    std::unique_ptr<TSQLStmt> SetSelectStmt(std::unique_ptr<TSQLStmt> value)
    {
        return ExchangeNode(FSelectStmt, std::move(value));
    }
    TCteTableName *CteTableName() const { return FCteTableName.get(); }
    std::unique_ptr<TCteTableName> SetCteTableName(std::unique_ptr<TCteTableName> value);
    bool Materialized() const { return FMaterialized; }
    void SetMaterialized(bool value) { FMaterialized = value; }
    bool NotMaterialized() const { return FNotMaterialized; }
    void SetNotMaterialized(bool value) { FNotMaterialized = value; }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TSQLStmt> FSelectStmt;
    std::unique_ptr<TCteTableName> FCteTableName;
    bool FMaterialized = false;
    bool FNotMaterialized = false;
};

/// A WITH clause and the statement it belongs to.
class TWithStmt : public TSQLStmt
{
public:
    TWithStmt();
    ~TWithStmt() override;

    bool Recursive() const { return FRecursive; }
    void SetRecursive(bool value) { FRecursive = value; }
    TSQLNodeList<TCte> &Ctes() { return FCtes; }
    const TSQLNodeList<TCte> &Ctes() const { return FCtes; }
    TSQLStmt *MainStmt() const { return FMainStmt.get(); }
    std::unique_ptr<TSQLStmt> SetMainStmt(std::unique_ptr<TSQLStmt> value)
    {
        return ExchangeNode(FMainStmt, std::move(value));
    }

protected:
    QString GetText() const override;

private:
    bool FRecursive = false;
    TSQLNodeList<TCte> FCtes;
    std::unique_ptr<TSQLStmt> FMainStmt;
};

/// RAISE(kind[, message]) of a trigger body; the message is the literal as written, quotes included.
class TRaise : public TSQLBase
{
public:
    const QString &RaiseKind() const { return FRaiseKind; }
    void SetRaiseKind(const QString &value) { FRaiseKind = value; }
    const QString &ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(const QString &value) { FErrorMessage = value; }

protected:
    QString GetText() const override;

private:
    QString FRaiseKind;
    QString FErrorMessage;
};

} // namespace Tallowin
