// A table in the engine-neutral schema model: its columns, indexes and triggers, with a column
// rename or removal carried into the indexes.
#pragma once

#include "schema/TBaseFieldInfo.h"
#include "schema/TBaseIndexInfo.h"
#include "schema/TBaseTriggerInfo.h"
#include "schema/TMetadataBaseItem.h"

#include <memory>

namespace Tallowin {

/// A table. It owns its columns, indexes and triggers; a change inside any of them is announced
/// on the table under the list's name ("Fields", "Indexes", "Triggers"). Each column's OnRename
/// is the table's HandleFieldRename while the column is in the list; a column leaving the list
/// runs HandleFieldDelete. Owned by the schema model's table list; main thread only.
class TBaseTableInfo : public TMetadataBaseItem
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TBaseFieldInfoList *Fields READ Fields WRITE SetFields)
    Q_PROPERTY(Tallowin::TBaseIndexInfoList *Indexes READ Indexes WRITE SetIndexes)
    Q_PROPERTY(Tallowin::TIdentString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(Tallowin::TBaseTriggerInfoList *Triggers READ Triggers WRITE SetTriggers)
    Q_PROPERTY(bool IsTemporary READ IsTemporary WRITE SetIsTemporary)
public:
    Q_INVOKABLE explicit TBaseTableInfo(QObject *parent = nullptr);
    ~TBaseTableInfo() override;

    TBaseFieldInfoList *Fields() const { return FFields.get(); }
    void SetFields(TBaseFieldInfoList *value);
    TBaseIndexInfoList *Indexes() const { return FIndexes.get(); }
    void SetIndexes(TBaseIndexInfoList *value);
    TIdentString TableName() const { return FTableName; }
    void SetTableName(const TIdentString &value) { SetAndAnnounce(FTableName, value, QStringLiteral("TableName")); }
    TBaseTriggerInfoList *Triggers() const { return FTriggers.get(); }
    void SetTriggers(TBaseTriggerInfoList *value);
    bool IsTemporary() const { return FIsTemporary; }
    void SetIsTemporary(bool value) { SetAndAnnounce(FIsTemporary, value, QStringLiteral("IsTemporary")); }

    /// The possibly schema-qualified name; the table name here.
    virtual QString FullTableName() const { return FTableName; }
    virtual QString NativeFullTableName() const { return FTableName; }
    /// The CREATE TABLE text as read from the database.
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &value) { SetAndAnnounce(FSQL, value, QStringLiteral("SQL")); }
    bool IsSystemTable() const { return FIsSystemTable; }
    void SetIsSystemTable(bool value) { SetAndAnnounce(FIsSystemTable, value, QStringLiteral("IsSystemTable")); }
    const TRenameEvent &OnFieldRename() const { return FOnFieldRename; }
    void SetOnFieldRename(const TRenameEvent &value) { FOnFieldRename = value; }
    const TDeleteEvent &OnFieldDelete() const { return FOnFieldDelete; }
    void SetOnFieldDelete(const TDeleteEvent &value) { FOnFieldDelete = value; }

    QString Name() const override { return FTableName; }
    int SortOrder() const override { return 1; }
    /// The inherited reset; name emptied; columns, indexes and triggers emptied; not a system
    /// table, not temporary.
    void Clear() override;

    /// The first column whose name equals fieldName ignoring case and quotes, or null.
    TBaseFieldInfo *FieldByName(const QString &fieldName) const;
    /// Empties names, then adds each column's name in order.
    void GetFieldNames(QStringList &names) const;

    /// New items of the engine's classes; not added anywhere. CreateIndexInfo has no
    /// engine-neutral form and throws here.
    virtual std::unique_ptr<TBaseIndexInfo> CreateIndexInfo() const;
    virtual std::unique_ptr<TBaseFieldInfo> CreateFieldInfo() const;
    virtual std::unique_ptr<TBaseTriggerInfo> CreateTriggerInfo() const;

    /// The handler of every column's OnRename: OnFieldRename first, then the index columns of
    /// that name (A-Z case ignored, no unquoting) get the new name.
    virtual void HandleFieldRename(QObject *sender, const QString &oldName, const QString &newName);
    /// Run when a column leaves the table: OnFieldDelete first, then the index columns of that
    /// name are removed (last to first) and an index left without columns is removed.
    virtual void HandleFieldDelete(const QString &fieldName);

protected:
    void DoFieldRename(const QString &oldName, const QString &newName);
    void DoFieldDelete(const QString &fieldName);

    QString FSQL;

private:
    void FieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);
    void IndexesChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);
    void TriggersChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    TIdentString FTableName;
    // The three lists are owned, with the items they hold.
    std::unique_ptr<TBaseFieldInfoList> FFields;
    std::unique_ptr<TBaseIndexInfoList> FIndexes;
    std::unique_ptr<TBaseTriggerInfoList> FTriggers;
    bool FIsSystemTable = false;
    bool FIsTemporary = false;
    TRenameEvent FOnFieldRename;
    TDeleteEvent FOnFieldDelete;
};

/// The tables of a schema.
class TBaseTableInfoList : public TQeltObjectList<TBaseTableInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBaseTableInfoList(QObject *parent = nullptr) : TQeltObjectList<TBaseTableInfo>(parent) {}
    explicit TBaseTableInfoList(bool ownsObjects) : TQeltObjectList<TBaseTableInfo>(ownsObjects) {}
};

/// The system tables of a schema: a class of its own, by which views tell the list apart.
class TSystemTableInfoList : public TBaseTableInfoList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSystemTableInfoList(QObject *parent = nullptr) : TBaseTableInfoList(parent) {}
    explicit TSystemTableInfoList(bool ownsObjects) : TBaseTableInfoList(ownsObjects) {}
};

} // namespace Tallowin
