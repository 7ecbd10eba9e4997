// Node class of UPDATE.
#pragma once

#include "sql/TInsertStmt.h"
#include "sql/TSelectStmt.h"

namespace Tallowin {

/// UPDATE [OR ...] table SET ... [FROM ...] [WHERE ...] [RETURNING ...] [ORDER BY ...] [LIMIT ...].
/// Owns all its parts; SetQualifiedTableName and SetWhereExpression replace, the other object
/// setters hand the node held before back.
class TUpdateStmt : public TSQLStmt
{
public:
    TUpdateStmt();
    ~TUpdateStmt() override;

    // The list is open to direct editing; GetText writes its items after SET in list order,
    // separated by commas.
    TSQLNodeList<TUpdateItem> &UpdateList() { return FUpdateList; }
    const TSQLNodeList<TUpdateItem> &UpdateList() const { return FUpdateList; }
    TQualifiedTableName *QualifiedTableName() const { return FQualifiedTableName.get(); }
    // Frees the table node held before, so a pointer obtained earlier from QualifiedTableName()
    // must not be used afterwards.
    void SetQualifiedTableName(std::unique_ptr<TQualifiedTableName> value) { FQualifiedTableName = std::move(value); }
    TExpr *WhereExpression() const { return FWhereExpression.get(); }
    // The old expression is freed here too; unlike with SetLimitExpr, the caller cannot get it
    // back.
    void SetWhereExpression(std::unique_ptr<TExpr> value) { FWhereExpression = std::move(value); }
    /// "UPDATE" at creation, otherwise the verb as written ("UPDATE OR REPLACE", ...).
    const QString &UpdateKind() const { return FUpdateKind; }
    void SetUpdateKind(const QString &value) { FUpdateKind = value; }
    // An empty list means no ORDER BY clause is written.
    TSQLNodeList<TOrderingTerm> &OrderingTerms() { return FOrderingTerms; }
    const TSQLNodeList<TOrderingTerm> &OrderingTerms() const { return FOrderingTerms; }
    TExpr *OffsetExpr() const { return FOffsetExpr.get(); }
    // The caller owns the returned expression; ignoring the result frees it.
    std::unique_ptr<TExpr> SetOffsetExpr(std::unique_ptr<TExpr> value)
    {
        return ExchangeNode(FOffsetExpr, std::move(value));
    }
    const QString &Limit() const { return FLimit; }
    // Sets only the introducing word; the expression is set separately through SetLimitExpr, and
    // GetText passes both to AppendLimitLines.
    void SetLimit(const QString &value) { FLimit = value; }
    TExpr *LimitExpr() const { return FLimitExpr.get(); }
    std::unique_ptr<TExpr> SetLimitExpr(std::unique_ptr<TExpr> value)
    {
        return ExchangeNode(FLimitExpr, std::move(value));
    }
    const QString &Offset() const { return FOffset; }
    // Independent of SetOffsetExpr in the same way, so changing one leaves the other as it was.
    void SetOffset(const QString &value) { FOffset = value; }
    /// Kept for the parser; not used in writing.
    bool UseColumnList() const { return FUseColumnList; }
    void SetUseColumnList(bool value) { FUseColumnList = value; }
    /// The FROM clause.
    TJoinSource *JoinSource() const { return FJoinSource.get(); }
    // Passing null removes the FROM clause, since GetText writes it only when a node is held.
    std::unique_ptr<TJoinSource> SetJoinSource(std::unique_ptr<TJoinSource> value)
    {
        return ExchangeNode(FJoinSource, std::move(value));
    }
    TReturningClause *ReturningClause() const { return FReturningClause.get(); }
    // Null likewise drops RETURNING from the text.
    std::unique_ptr<TReturningClause> SetReturningClause(std::unique_ptr<TReturningClause> value)
    {
        return ExchangeNode(FReturningClause, std::move(value));
    }

protected:
    QString GetText() const override;

private:
    TSQLNodeList<TUpdateItem> FUpdateList;
    std::unique_ptr<TQualifiedTableName> FQualifiedTableName;
    std::unique_ptr<TExpr> FWhereExpression;
    // Holds the whole verb: a conflict choice such as OR REPLACE has no field of its own, so
    // changing it means replacing this string.
    QString FUpdateKind = QStringLiteral("UPDATE");
    TSQLNodeList<TOrderingTerm> FOrderingTerms;
    std::unique_ptr<TExpr> FOffsetExpr;
    QString FLimit;
    std::unique_ptr<TExpr> FLimitExpr;
    QString FOffset;
    bool FUseColumnList = false;
    std::unique_ptr<TJoinSource> FJoinSource;
    std::unique_ptr<TReturningClause> FReturningClause;
};

} // namespace Tallowin
