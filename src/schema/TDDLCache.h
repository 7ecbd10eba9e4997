// A snapshot of the master-table rows of every schema of one connection, and what changed since
// the previous snapshot: the schema model reloads only the tables and views reported here.
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

class TDLSQLiteDatabase;
class TDatabaseDDL;
class TDDLInternalCache;

/// One master-table row. Names are kept in the form quoted if needed (plain names bare).
class TDDLItem
{
public:
    explicit TDDLItem(TDatabaseDDL *databaseDDL = nullptr) : FDatabaseDDL(databaseDDL) {}
    ~TDDLItem() = default;
    TDDLItem(const TDDLItem &) = delete;
    TDDLItem &operator=(const TDDLItem &) = delete;

    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value) { FDatabaseName = value; }
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    /// "table", "view", "index" or "trigger", as read.
    const QString &ItemType() const { return FItemType; }
    void SetItemType(const QString &value) { FItemType = value; }
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &value) { FSQL = value; }
    bool IsVirtual() const { return FIsVirtual; }
    void SetIsVirtual(bool value) { FIsVirtual = value; }
    /// Module of a virtual table, unquoted.
    const QString &ModuleName() const { return FModuleName; }
    void SetModuleName(const QString &value) { FModuleName = value; }
    bool IsFtsShadow() const { return FIsFtsShadow; }
    void SetIsFtsShadow(bool value) { FIsFtsShadow = value; }
    bool IsRtreeShadow() const { return FIsRtreeShadow; }
    void SetIsRtreeShadow(bool value) { FIsRtreeShadow = value; }
    bool IsShadow() const { return FIsShadow; }
    void SetIsShadow(bool value) { FIsShadow = value; }
    bool IsSystem() const { return FIsSystem; }
    void SetIsSystem(bool value) { FIsSystem = value; }
    /// schema.name for tables and views, the name for indexes and triggers.
    const QString &FullName() const { return FFullName; }
    void SetFullName(const QString &value) { FFullName = value; }
    /// Unqualified in main, qualified elsewhere.
    const QString &ShortName() const { return FShortName; }
    void SetShortName(const QString &value) { FShortName = value; }
    /// The USING arguments of a virtual table, one per line (CRLF), trimmed.
    const QString &ModuleArguments() const { return FModuleArguments; }
    void SetModuleArguments(const QString &value) { FModuleArguments = value; }
    /// The indexes of this table, ordered by name (not owned).
    const QList<TDDLItem *> &Indexes() const { return FIndexes; }
    /// The triggers on this table or view, ordered by name (not owned).
    const QList<TDDLItem *> &Triggers() const { return FTriggers; }
    TDatabaseDDL *DatabaseDDL() const { return FDatabaseDDL; }

    bool IsTable() const;
    bool IsView() const;

    /// The same object, or equal SQL, DatabaseName and IsShadow with equal indexes and triggers
    /// position by position.
    bool Equals(const TDDLItem &source) const;

    /// Fills the derived names and flags and attaches indexes and triggers to their owners;
    /// snapshot is the one being built.
    void Analyze(const TDDLInternalCache &snapshot);
    /// Shadow flags from the name rules (used when the engine has no table list).
    void ClassifyShadowByName();

private:
    friend class TDDLInternalCache;

    QString FDatabaseName;
    QString FName;
    QString FItemType;
    QString FTableName;
    QString FSQL;
    bool FIsVirtual = false;
    QString FModuleName;
    bool FIsFtsShadow = false;
    bool FIsRtreeShadow = false;
    bool FIsShadow = false;
    bool FIsSystem = false;
    QString FFullName;
    QString FShortName;
    QString FModuleArguments;
    QList<TDDLItem *> FIndexes;
    QList<TDDLItem *> FTriggers;
    TDatabaseDDL *FDatabaseDDL = nullptr;
};

/// The rows of one schema, keyed by lower-case "type|name"; owns its items, kept in read order.
class TDatabaseDDL
{
public:
    explicit TDatabaseDDL(TDDLInternalCache *cache = nullptr) : FDDLCache(cache) {}
    ~TDatabaseDDL();
    TDatabaseDDL(const TDatabaseDDL &) = delete;
    TDatabaseDDL &operator=(const TDatabaseDDL &) = delete;

    /// Stores the item under its type and itemName; a duplicate key raises ECustomException.
    void Add(const QString &itemName, std::unique_ptr<TDDLItem> item);
    bool TryGetValue(const QString &itemType, const QString &itemName, TDDLItem *&item) const;
    /// The item of that type and name (stored form); null when missing.
    TDDLItem *Find(const QString &itemType, const QString &itemName) const;
    /// Raises ECustomException when the item is missing.
    TDDLItem *Items(const QString &itemType, const QString &itemName) const;
    /// The items in the order they were read.
    const std::vector<std::unique_ptr<TDDLItem>> &AllItems() const { return FItems; }
    TDDLInternalCache *DDLCache() const { return FDDLCache; }

    static QString Key(const QString &itemType, const QString &itemName);

private:
    QHash<QString, TDDLItem *> FDDLItemCache;
    std::vector<std::unique_ptr<TDDLItem>> FItems;
    TDDLInternalCache *FDDLCache = nullptr;
};

/// One name of a name list with the item it names.
struct TDDLName
{
    QString Name;
    TDDLItem *Item = nullptr;
};
using TDDLNameList = QList<TDDLName>;

/// One snapshot: the schemas by lower-case name, in the order the connection lists them.
class TDDLInternalCache
{
public:
    TDDLInternalCache();
    ~TDDLInternalCache();
    TDDLInternalCache(const TDDLInternalCache &) = delete;
    TDDLInternalCache &operator=(const TDDLInternalCache &) = delete;

    void Clear();
    /// Reads every schema, analyses every item and classifies shadow tables. Raises on the first
    /// analysis error, or at the end with every schema whose master table could not be read.
    void Refresh(TDLSQLiteDatabase *database);

    /// The schema (unquoted; empty means main), or null.
    TDatabaseDDL *FindSchema(const QString &databaseName) const;
    /// The item of that type, schema and name (name quoted or not), or null.
    TDDLItem *FindItem(const QString &databaseName, const QString &itemType, const QString &itemName) const;
    /// As FindItem, the name possibly qualified with its schema.
    TDDLItem *FindItemByFullName(const QString &itemType, const QString &fullName) const;

    /// The schemas in the order the connection listed them.
    const std::vector<std::unique_ptr<TDatabaseDDL>> &Schemas() const { return FSchemas; }
    const QStringList &SchemaNames() const { return FSchemaNames; }
    int TotalObjectCount() const { return FTotalObjectCount; }

private:
    void ReadSchema(TDLSQLiteDatabase &database, const QString &schema, TDatabaseDDL &ddl, QStringList &errors);
    void ClassifyShadowTables(TDLSQLiteDatabase &database);

    std::vector<std::unique_ptr<TDatabaseDDL>> FSchemas;
    QStringList FSchemaNames;
    QHash<QString, TDatabaseDDL *> FByName;
    int FTotalObjectCount = 0;
};

/// The schema model's cache: the previous and the current snapshot and their differences, keyed
/// by lower-case ShortName. A failed refresh keeps the current snapshot whole and reports nothing.
class TDDLCache
{
public:
    TDDLCache();
    ~TDDLCache();
    TDDLCache(const TDDLCache &) = delete;
    TDDLCache &operator=(const TDDLCache &) = delete;

    void Clear();
    void Refresh(TDLSQLiteDatabase *database);

    /// Items of the current snapshot.
    const QMap<QString, TDDLItem *> &Added() const { return FAdded; }
    const QMap<QString, TDDLItem *> &Modified() const { return FModified; }
    /// Items of the previous snapshot, valid until the next Refresh or Clear.
    const QMap<QString, TDDLItem *> &Deleted() const { return FDeleted; }

    void GetTableNames(const QString &databaseName, TDDLNameList &list, bool includeSystemTables,
                       bool includeShadowTables) const;
    void GetTableNames(TDDLNameList &list, bool includeSystemTables) const;
    void GetViewNames(const QString &databaseName, TDDLNameList &list) const;
    void GetViewNames(TDDLNameList &list) const;
    void GetVirtualTableNames(const QString &databaseName, TDDLNameList &list) const;
    void GetVirtualTableNames(TDDLNameList &list) const;
    TDDLItem *GetTableDDL(const QString &databaseName, const QString &tableName) const;
    TDDLItem *GetTableDDL(const QString &fullName) const;
    TDDLItem *GetViewDDL(const QString &fullName) const;
    TDDLItem *GetViewDDL(const QString &databaseName, const QString &viewName) const;

    const TDDLInternalCache &Current() const { return *FCurrent; }

private:
    void ComputeDifferences();

    std::unique_ptr<TDDLInternalCache> FOld;
    std::unique_ptr<TDDLInternalCache> FCurrent;
    QMap<QString, TDDLItem *> FModified;
    QMap<QString, TDDLItem *> FDeleted;
    QMap<QString, TDDLItem *> FAdded;
};

} // namespace Tallowin
