// Node class of CREATE TRIGGER with its body.
#pragma once

#include "sql/TExpr.h"
#include "sql/TSQLBase.h"

#include <QStringList>

namespace Tallowin {

/// CREATE [TEMP] TRIGGER with timing, event, WHEN expression and a body held as statements or,
/// when it did not parse, as raw text. Owns its WHEN expression (an empty one at creation; the
/// setter frees the old one) and its body statements; every change of the statement list
/// clears the raw body.
class TCreateTriggerStmt : public TSQLStmt
{
public:
    TCreateTriggerStmt();
    ~TCreateTriggerStmt() override;

    bool Temporary() const { return FTemporary; }
    void SetTemporary(bool value) { FTemporary = value; }
    bool Temp() const { return FTemp; }
    void SetTemp(bool value) { FTemp = value; }
    bool IfNotExists() const { return FIfNotExists; }
    void SetIfNotExists(bool value) { FIfNotExists = value; }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    /// The schema written before the table after ON; empty when the table stands alone.
    const QString &TableDatabaseName() const { return FTableDatabaseName; }
    void SetTableDatabaseName(const QString &value) { FTableDatabaseName = value; }
    /// "BEFORE", "AFTER" or "INSTEAD OF" as written.
    const QString &WhenClause() const { return FWhenClause; }
    void SetWhenClause(const QString &value) { FWhenClause = value; }
    /// "DELETE", "INSERT", "UPDATE" or "UPDATE OF" as written.
    const QString &DatabaseEvent() const { return FDatabaseEvent; }
    void SetDatabaseEvent(const QString &value) { FDatabaseEvent = value; }
    const QString &TriggerName() const { return FTriggerName; }
    void SetTriggerName(const QString &value) { FTriggerName = value; }
    TExpr *WhenExpression() const { return FWhenExpression.get(); }
    void SetWhenExpression(std::unique_ptr<TExpr> value) { FWhenExpression = std::move(value); }
    /// The body statements.
    const TSQLStmtList &Statements() const { return FStatements; }
    TSQLStmt *AddStatement(std::unique_ptr<TSQLStmt> statement);
    std::unique_ptr<TSQLStmt> TakeStatement(qsizetype index);
    void ClearStatements();
    /// The UPDATE OF columns.
    const QStringList &Columns() const { return FColumns; }
    void SetColumns(const QStringList &value) { FColumns = value; }
    /// "FOR EACH ROW" as written.
    const QString &TriggerAction() const { return FTriggerAction; }
    void SetTriggerAction(const QString &value) { FTriggerAction = value; }

    /// Each body statement followed by ";" and CRLF, or the raw body followed by CRLF.
    QString TriggerBody() const;
    /// Parses the text into the body statements; a text that does not parse becomes the raw body.
    void SetTriggerBody(const QString &value);
    /// Whether the body holds at least one statement.
    bool HasValidBody() const { return !FStatements.IsEmpty(); }

protected:
    QString GetText() const override;

private:
    bool FTemporary = false;
    bool FTemp = false;
    bool FIfNotExists = false;
    QString FTableName;
    QString FDatabaseName;
    QString FTableDatabaseName;
    QString FWhenClause;
    QString FDatabaseEvent;
    QString FTriggerName;
    std::unique_ptr<TExpr> FWhenExpression;
    TSQLStmtList FStatements;
    QStringList FColumns;
    QString FTriggerAction;
    QString FTriggerBody;
};

} // namespace Tallowin
