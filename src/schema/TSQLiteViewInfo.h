// A SQLite view with its header columns, query text and INSTEAD OF triggers, and its own
// creation script kept current while edited.
#pragma once

#include "schema/TBaseViewInfo.h"
#include "schema/TGeneratedScript_p.h"
#include "schema/TSQLiteTriggerInfo.h"

#include <QStringList>

#include <memory>

namespace Tallowin {

/// A SQLite view. Columns are the names given in the view's header (unquoted), AsClause the
/// query after AS. GeneratedSQL follows every announcement outside an update, as for tables; a
/// view's update opens no lists. Owned by the schema model's view list; main thread only.
class TSQLiteViewInfo : public TBaseViewInfo
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TBaseFieldInfoList *Fields READ Fields WRITE SetFields)
    Q_PROPERTY(QStringList Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(QString ColumnsDisplay READ ColumnsDisplay)
    Q_PROPERTY(QString AsClause READ AsClause WRITE SetAsClause)
    Q_PROPERTY(Tallowin::TSQLiteTriggerInfoList *Triggers READ Triggers WRITE SetTriggers)
    Q_PROPERTY(QString GeneratedSQL READ GeneratedSQL)
    Q_PROPERTY(QString ChangeScript READ ChangeScript WRITE SetChangeScript)
    Q_PROPERTY(QString LastChangeScript READ LastChangeScript WRITE SetLastChangeScript)
public:
    Q_INVOKABLE explicit TSQLiteViewInfo(QObject *parent = nullptr);
    ~TSQLiteViewInfo() override;

    QStringList Columns() const { return FColumns; }
    /// A change announces "Columns" then "ColumnsDisplay".
    void SetColumns(const QStringList &value);
    /// The columns quoted only where needed, joined by ", ".
    QString ColumnsDisplay() const;
    QString AsClause() const { return FAsClause; }
    void SetAsClause(const QString &value) { SetAndAnnounce(FAsClause, value, QStringLiteral("AsClause")); }
    TSQLiteTriggerInfoList *Triggers() const { return FTriggers.get(); }
    void SetTriggers(TSQLiteTriggerInfoList *value);
    QString GeneratedSQL() const { return FGeneratedSQL.Text(); }
    QString ChangeScript() const { return FChangeScript; }
    void SetChangeScript(const QString &value) { SetAndAnnounce(FChangeScript, value, QStringLiteral("ChangeScript")); }
    QString LastChangeScript() const { return FLastChangeScript; }
    void SetLastChangeScript(const QString &value)
    {
        SetAndAnnounce(FLastChangeScript, value, QStringLiteral("LastChangeScript"));
    }

    void BeginUpdate();
    void EndUpdate();

    using TBaseViewInfo::NotifyPropertyChanged;
    void NotifyPropertyChanged(const QString &propertyName) override;
    /// SQL, then each trigger's SQL after an empty line, each ended by ";".
    QString GetDDL() const override;
    /// The inherited reset; AsClause and the triggers emptied.
    void Clear() override;
    std::unique_ptr<TBaseFieldInfo> CreateFieldInfo() const override;

private:
    void TriggersChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    QStringList FColumns;
    QString FAsClause;
    // Owned, with the triggers it holds.
    std::unique_ptr<TSQLiteTriggerInfoList> FTriggers;
    TGeneratedScript FGeneratedSQL;
    QString FChangeScript;
    QString FLastChangeScript;
    bool FDestroying = false;
};

} // namespace Tallowin
