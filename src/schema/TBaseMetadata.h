// The engine-neutral schema model of one database: its tables (split into user and system
// tables) and views, lookups by name, and a refresh that reports every object's error at once.
#pragma once

#include "schema/TBaseTableInfo.h"
#include "schema/TBaseViewInfo.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace Tallowin {

/// The schema of one database. Tables and Views own their items (and make the model their
/// Owner); UserTables and SystemTables refer to the same tables, split by IsSystemTable, and are
/// rebuilt by SplitTables. An engine's model derives from it and supplies the virtual loaders.
/// Owned by its creator or QObject parent; main thread only.
class TBaseMetadata : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TBaseTableInfoList *Tables READ Tables)
    Q_PROPERTY(Tallowin::TBaseTableInfoList *UserTables READ UserTables)
    Q_PROPERTY(Tallowin::TSystemTableInfoList *SystemTables READ SystemTables)
    Q_PROPERTY(Tallowin::TBaseViewInfoList *Views READ Views)
    Q_PROPERTY(bool IncludeSystemTables READ IncludeSystemTables WRITE SetIncludeSystemTables)
    Q_PROPERTY(bool IgnoreRefreshErrors READ IgnoreRefreshErrors WRITE SetIgnoreRefreshErrors)
public:
    Q_INVOKABLE explicit TBaseMetadata(QObject *parent = nullptr);
    ~TBaseMetadata() override;

    TBaseTableInfoList *Tables() const { return FTables.get(); }
    TBaseTableInfoList *UserTables() const { return FUserTables.get(); }
    TSystemTableInfoList *SystemTables() const { return FSystemTables.get(); }
    TBaseViewInfoList *Views() const { return FViews.get(); }
    /// For engine models that read the table list themselves; false at start and after Clear.
    bool IncludeSystemTables() const { return FIncludeSystemTables; }
    void SetIncludeSystemTables(bool value) { FIncludeSystemTables = value; }
    /// While true, refresh errors are only collected; true at start and after Clear.
    bool IgnoreRefreshErrors() const { return FIgnoreRefreshErrors; }
    void SetIgnoreRefreshErrors(bool value) { FIgnoreRefreshErrors = value; }

    /// The index counts of all tables added up.
    int IndexCount() const;
    /// The trigger counts of all tables added up (a view's triggers are not counted).
    int TriggerCount() const;

    /// The first table whose name, completed with "main" when it has no schema and each part
    /// quoted only where needed, is the same object name as tableName's (case and quotes ignored).
    TBaseTableInfo *FindTable(const QString &tableName) const;
    TBaseViewInfo *FindView(const QString &viewName) const;
    /// A table, else a view.
    virtual TMetadataBaseItem *FindObject(const QString &objectName) const;
    /// Removes the table from Tables and frees it.
    void RemoveTable(TBaseTableInfo *table);

    /// Empties UserTables and SystemTables, then sorts every table of Tables into one of them.
    virtual void SplitTables();
    virtual void RefreshTables(QStringList &errors);
    virtual void RefreshViews(QStringList &errors);
    virtual void GetTableNames(QStringList &names, bool systemTables) const;
    virtual void GetViewNames(QStringList &names) const;
    virtual std::unique_ptr<TBaseTableInfo> CreateTableInfo() const { return nullptr; }
    virtual std::unique_ptr<TBaseViewInfo> CreateViewInfo() const { return nullptr; }
    virtual QString GetTableDDL(const QString &fullName) const;
    virtual QString GetViewDDL(const QString &fullName) const;
    virtual QString GetObjectDDL(const QString &ownerName, const QString &objectName) const;
    virtual QString GetTriggerDDL(const QString &ownerName, const QString &objectName, bool isTemporary) const;
    virtual void GetTriggerNames(const QString &tableName, QStringList &triggerNames) const;
    virtual void GetTemporaryTriggerNames(const QString &tableName, QStringList &triggerNames) const;
    virtual bool IsSystemTable(const QString &tableName) const;
    virtual bool IsTemporaryTable(const QString &tableName) const;
    virtual bool IsTemporaryView(const QString &viewName) const;
    virtual std::unique_ptr<TBaseFieldInfo> CreateFieldInfo() const;
    /// RefreshTables, SplitTables, RefreshViews, in this order.
    virtual void RefreshAll(QStringList &errors);
    /// Empties UserTables, SystemTables, Tables and Views (freeing the items); restores the flags.
    virtual void Clear();
    /// RefreshSchema.
    virtual void Refresh();
    /// Runs RefreshAll; when errors were collected, throws one ECustomException "The following
    /// errors were encountered while refreshing schema: " CRLF CRLF, then each error and CRLF.
    /// The objects that loaded stay.
    void RefreshSchema();

private:
    void ItemsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    bool FIncludeSystemTables = false;
    bool FIgnoreRefreshErrors = true;
    // Owned, with the tables it holds.
    std::unique_ptr<TBaseTableInfoList> FTables;
    // Owned; the tables are not.
    std::unique_ptr<TBaseTableInfoList> FUserTables;
    std::unique_ptr<TSystemTableInfoList> FSystemTables;
    // Owned, with the views it holds.
    std::unique_ptr<TBaseViewInfoList> FViews;
};

} // namespace Tallowin
