// The schema model of one open SQLite database: every schema's tables, views and virtual tables
// as schema items, reloaded incrementally from the DDL cache's differences, with references, the
// database's DDL text, update mode and the change announcement.
#pragma once

#include "schema/TAttachedDatabase.h"
#include "schema/TBaseMetadata.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"

#include <functional>

namespace Tallowin {

class TDDLCache;
class TDDLItem;
class TSQLiteForeignKeyInfo;
class TDLSQLiteDatabase;
class TSQLiteViewInfo;
class TSQLiteIndexInfo;
class TSQLiteTriggerInfo;

/// A model event: the model as Sender.
using TMetadataEvent = std::function<void(QObject *sender)>;

class TDLSQLiteMetadata : public TBaseMetadata, public ISQLiteDB
{
    Q_OBJECT
public:
    using TBaseMetadata::GetViewNames;

    Q_INVOKABLE explicit TDLSQLiteMetadata(QObject *parent = nullptr);
    ~TDLSQLiteMetadata() override;

    TDLSQLiteDatabase *Database() const { return FDatabase; }
    /// Clears the model when the connection changes; does not refresh.
    void SetDatabase(TDLSQLiteDatabase *value);
    QString AliasName() const;
    TSQLiteVirtualTableInfoList *VirtualTables() const { return FVirtualTables.get(); }
    /// The shadow tables among Tables (not owned).
    TSQLiteTableInfoList *ShadowTables() const { return FShadowTables.get(); }
    const QString &DDL() const { return FDDL; }
    /// The last refresh found a difference.
    bool Modified() const { return FModified; }
    TDDLCache &DDLCache() const { return *FDDLCache; }
    /// One entry per schema the connection lists, rebuilt after every RefreshAll.
    TAttachedDatabases *AttachedDatabases() const { return FAttachedDatabases.get(); }

    TBaseTableInfoList *GetTables() const override { return Tables(); }
    TBaseTableInfoList *GetUserTables() const override { return UserTables(); }
    TSystemTableInfoList *GetSystemTables() const override { return SystemTables(); }
    TBaseViewInfoList *GetViews() const override { return Views(); }
    TSQLiteVirtualTableInfoList *GetVirtualTables() const override { return VirtualTables(); }
    TSQLiteTableInfoList *GetShadowTables() const override { return ShadowTables(); }

    TMetadataEvent AfterRefresh;
    TMetadataEvent BeforeRefresh;
    TMetadataEvent OnRenameAlias;
    TMetadataEvent OnChange;

    // --- the connection's event handlers ---
    Q_INVOKABLE void DatabaseAfterConnect(QObject *sender);
    Q_INVOKABLE void DatabaseBeforeDisconnect(QObject *sender);
    Q_INVOKABLE void DatabaseRenameAlias(QObject *sender);
    Q_INVOKABLE void DatabaseChange(QObject *sender);

    void SplitTables() override;
    void RefreshTables(QStringList &errors) override;
    void RefreshViews(QStringList &errors) override;
    void RefreshVirtualTables(QStringList &errors);
    /// Not supported by this model: raises an assertion error. Use the per-schema lists.
    void GetTableNames(QStringList &names, bool systemTables) const override;
    QString GetTableDDL(const QString &fullName) const override;
    QString GetViewDDL(const QString &fullName) const override;
    void RefreshAll(QStringList &errors) override;
    void Clear() override;
    /// Reads the DDL cache and reloads what changed; needs a connection.
    void Refresh() override;
    /// A table, else a view, else a virtual table.
    TMetadataBaseItem *FindObject(const QString &objectName) const override;

    void BeginUpdate() { ++FLockCount; }
    /// The outermost end refreshes when the schema version moved, and announces the change.
    void EndUpdate();
    int LockCount() const { return FLockCount; }

    /// The foreign keys of other tables that reference the table (and the column, when given):
    /// each entry the referencing table's name with its key.
    void GetReferences(const QString &tableName, const QString &fieldName,
                       QList<QPair<QString, TSQLiteForeignKeyInfo *>> &list) const;
    void GetReferences(const TBaseTableInfo &table, const QString &fieldName,
                       QList<QPair<QString, TSQLiteForeignKeyInfo *>> &list) const;
    int GetReferenceCount(const QString &tableName, const QString &fieldName) const;
    void GetTableNames(const QString &databaseName, QStringList &tableNames, bool includeSystemTables,
                       bool includeShadowTables) const;
    void GetViewNames(const QString &databaseName, QStringList &viewNames) const;
    void GetVirtualTableNames(const QString &databaseName, QStringList &names) const;

    std::unique_ptr<TBaseTableInfo> CreateTableInfo() const override;
    std::unique_ptr<TBaseViewInfo> CreateViewInfo() const override;
    std::unique_ptr<TBaseFieldInfo> CreateFieldInfo() const override;
    /// The name's schema part is temp (case and quotes ignored).
    bool IsTemporaryView(const QString &viewName) const override;

    // --- loaders (each raises one message naming its object) ---
    /// Names, text and flags from the row, then the parsed text, indexes and triggers; when the
    /// text does not parse, the engine's columns, and the error raised anew.
    void LoadTable(TSQLiteTableInfo &table, const TDDLItem &row);
    /// Columns and constraints from the table's SQL.
    void ParseTableSQL(TSQLiteTableInfo &table);
    void LoadIndexes(TSQLiteTableInfo &table, const TDDLItem &row);
    void LoadTableTriggers(TSQLiteTableInfo &table, const TDDLItem &row);
    void LoadViewTriggers(TSQLiteViewInfo &view, const TDDLItem &row);
    void LoadView(TSQLiteViewInfo &view, const TDDLItem &row);
    void LoadVirtualTable(TSQLiteVirtualTableInfo &table, const TDDLItem &row);
    /// The engine's columns of the object (table_info), replacing the list's items.
    void LoadFieldsFromConnection(const QString &objectName, TBaseFieldInfoList &columns);

protected:
    virtual void DoAfterRefresh();
    virtual void DoBeforeRefresh();
    virtual void DoRenameAlias();

private:
    void LoadIndex(TSQLiteIndexInfo &index, const TDDLItem &row);
    void LoadTrigger(TSQLiteTriggerInfo &trigger, const TDDLItem &row);
    void ApplyVersionRule();
    void CompleteForeignKeys();
    void RefreshReferences();
    void RefreshDatabaseDDL();
    void RebuildAttachedDatabases();
    void Announce(const TMetadataEvent &event);
    void ConnectionDestroyed();
    void VirtualTablesChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    TDLSQLiteDatabase *FDatabase = nullptr;
    QMetaObject::Connection FDestroyedConnection;
    std::unique_ptr<TSQLiteVirtualTableInfoList> FVirtualTables;
    std::unique_ptr<TSQLiteTableInfoList> FShadowTables;
    QString FDDL;
    int FLockCount = 0;
    std::unique_ptr<TDDLCache> FDDLCache;
    bool FModified = false;
    QString FSchemaVersion;
    QString FDataVersion;
    std::unique_ptr<TAttachedDatabases> FAttachedDatabases;
};

} // namespace Tallowin
