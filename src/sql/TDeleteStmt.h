// Node class of DELETE.
#pragma once

#include "sql/TInsertStmt.h"
#include "sql/TSelectStmt.h"

namespace Tallowin {

/// DELETE FROM table [WHERE ...] [RETURNING ...] [ORDER BY ...] [LIMIT ... [OFFSET ...]].
/// Owns all its parts; SetQualifiedTableName and SetWhereExpression replace, the other object
/// setters hand the node held before back.
class TDeleteStmt : public TSQLStmt
{
public:
    TDeleteStmt();
    ~TDeleteStmt() override;

    TQualifiedTableName *QualifiedTableName() const { return FQualifiedTableName.get(); }
    void SetQualifiedTableName(std::unique_ptr<TQualifiedTableName> value) { FQualifiedTableName = std::move(value); }
    TExpr *WhereExpression() const { return FWhereExpression.get(); }
    void SetWhereExpression(std::unique_ptr<TExpr> value) { FWhereExpression = std::move(value); }
    // Terms are added and removed through this reference; while the list is empty no ORDER BY is
    // written.
    TSQLNodeList<TOrderingTerm> &OrderingTerms() { return FOrderingTerms; }
    const TSQLNodeList<TOrderingTerm> &OrderingTerms() const { return FOrderingTerms; }
    TExpr *OffsetExpr() const { return FOffsetExpr.get(); }
    // The caller owns the returned expression; ignoring the result frees it. Setting an expression
    // alone does not write it, as GetText also needs a non-empty Offset.
    std::unique_ptr<TExpr> SetOffsetExpr(std::unique_ptr<TExpr> value)
    {
        return ExchangeNode(FOffsetExpr, std::move(value));
    }
    // The keyword written before LimitExpr, not the number. While it is empty, LimitExpr stays out
    // of the text.
    const QString &Limit() const { return FLimit; }
    void SetLimit(const QString &value) { FLimit = value; }
    TExpr *LimitExpr() const { return FLimitExpr.get(); }
    std::unique_ptr<TExpr> SetLimitExpr(std::unique_ptr<TExpr> value)
    {
        return ExchangeNode(FLimitExpr, std::move(value));
    }
    // The keyword written before OffsetExpr. It is tested separately from Limit, so either can be
    // written without the other.
    const QString &Offset() const { return FOffset; }
    void SetOffset(const QString &value) { FOffset = value; }
    // Null while the statement has no RETURNING clause.
    TReturningClause *ReturningClause() const { return FReturningClause.get(); }
    std::unique_ptr<TReturningClause> SetReturningClause(std::unique_ptr<TReturningClause> value)
    {
        return ExchangeNode(FReturningClause, std::move(value));
    }

protected:
    QString GetText() const override;

private:
    std::unique_ptr<TQualifiedTableName> FQualifiedTableName;
    // Null until set, unlike the WHEN expression of a trigger, which exists from creation; check
    // WhereExpression before using it.
    std::unique_ptr<TExpr> FWhereExpression;
    TSQLNodeList<TOrderingTerm> FOrderingTerms;
    std::unique_ptr<TExpr> FOffsetExpr;
    QString FLimit;
    std::unique_ptr<TExpr> FLimitExpr;
    QString FOffset;
    std::unique_ptr<TReturningClause> FReturningClause;
};

} // namespace Tallowin
