// A SQLite trigger: timing, event, UPDATE OF columns, WHEN condition and body.
#pragma once

#include "schema/TBaseTriggerInfo.h"

#include <QStringList>

namespace Tallowin {

/// A trigger of a SQLite table or view. WhenClause is the timing ("BEFORE", "AFTER",
/// "INSTEAD OF" or empty), DatabaseEvent "DELETE", "INSERT", "UPDATE" or "UPDATE OF", Columns
/// the UPDATE OF columns (emptied when the event becomes anything else), TriggerBody the
/// statements between BEGIN and END. Owned by its container's trigger list; main thread only.
class TSQLiteTriggerInfo : public TBaseTriggerInfo
{
    Q_OBJECT
    Q_PROPERTY(QStringList Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(QString ColumnsDisplay READ ColumnsDisplay)
    Q_PROPERTY(QString TriggerBody READ TriggerBody WRITE SetTriggerBody)
    Q_PROPERTY(QString WhenClause READ WhenClause WRITE SetWhenClause)
    Q_PROPERTY(QString DatabaseEvent READ DatabaseEvent WRITE SetDatabaseEvent)
    Q_PROPERTY(QString TriggerAction READ TriggerAction WRITE SetTriggerAction)
    Q_PROPERTY(QString WhenExpression READ WhenExpression WRITE SetWhenExpression)
public:
    Q_INVOKABLE explicit TSQLiteTriggerInfo(QObject *parent = nullptr) : TBaseTriggerInfo(parent) {}

    QStringList Columns() const { return FColumns; }
    /// A change announces "Columns" then "ColumnsDisplay".
    void SetColumns(const QStringList &value);
    /// The columns quoted only where needed, joined by ", ".
    QString ColumnsDisplay() const;
    QString TriggerBody() const { return FTriggerBody; }
    void SetTriggerBody(const QString &value) { SetAndAnnounce(FTriggerBody, value, QStringLiteral("TriggerBody")); }
    QString WhenClause() const { return FWhenClause; }
    void SetWhenClause(const QString &value) { SetAndAnnounce(FWhenClause, value, QStringLiteral("WhenClause")); }
    QString DatabaseEvent() const { return FDatabaseEvent; }
    /// On a change: announces "DatabaseEvent", then empties Columns unless the event is
    /// "UPDATE OF" (case ignored).
    void SetDatabaseEvent(const QString &value);
    /// "FOR EACH ROW" or empty.
    QString TriggerAction() const { return FTriggerAction; }
    void SetTriggerAction(const QString &value)
    {
        SetAndAnnounce(FTriggerAction, value, QStringLiteral("TriggerAction"));
    }
    QString WhenExpression() const { return FWhenExpression; }
    void SetWhenExpression(const QString &value)
    {
        SetAndAnnounce(FWhenExpression, value, QStringLiteral("WhenExpression"));
    }

private:
    QString FWhenExpression;
    QString FWhenClause;
    QString FTriggerAction;
    QString FDatabaseEvent;
    QStringList FColumns;
    QString FTriggerBody;
};

class TSQLiteTriggerInfoList : public TQeltObjectList<TSQLiteTriggerInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteTriggerInfoList(QObject *parent = nullptr) : TQeltObjectList<TSQLiteTriggerInfo>(parent)
    {}
};

} // namespace Tallowin
