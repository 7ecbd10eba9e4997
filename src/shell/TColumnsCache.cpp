/*
 * Keeps a flat list of column layouts, each found by its pair of alias and table name through a
 * linear search. SetColumns creates, fills or drops an entry, while the rename and clear methods
 * keep the names in step with the databases. Entries notify on real changes of value.
 */
#include "shell/TColumnsCache.h"

#include <memory>

namespace Tallowin {

TColumnsCacheItem::TColumnsCacheItem(QObject *parent) : TNotifyPropertyChanged(parent) {}

void TColumnsCacheItem::SetAliasName(const QString &value)
{
    if (value == FAliasName)
        return;
    FAliasName = value;
    NotifyPropertyChanged(QStringLiteral("AliasName"));
}

void TColumnsCacheItem::SetTableName(const QString &value)
{
    if (value == FTableName)
        return;
    FTableName = value;
    NotifyPropertyChanged(QStringLiteral("TableName"));
}

void TColumnsCacheItem::SetColumns(const QStringList &value)
{
    if (value == FColumns)
        return;
    FColumns = value;
    NotifyPropertyChanged(QStringLiteral("Columns"));
}

TColumnsCache::TColumnsCache(QObject *parent) : TQeltObjectList<TColumnsCacheItem>(parent) {}

TColumnsCacheItem *TColumnsCache::Find(const QString &aliasName, const QString &tableName) const
{
    for (TColumnsCacheItem *item : *this)
        if (item->AliasName() == aliasName && item->TableName() == tableName)
            return item;
    return nullptr;
}

void TColumnsCache::SetColumns(const QString &aliasName, const QString &tableName, const QStringList &columns)
{
    TColumnsCacheItem *item = Find(aliasName, tableName);
    if (!item) {
        // Both names are set before the entry joins the list, and the plain pointer is taken
        // before Add receives ownership.
        auto created = std::make_unique<TColumnsCacheItem>();
        created->SetAliasName(aliasName);
        created->SetTableName(tableName);
        item = created.get();
        Add(std::move(created));
    }
    // For an unknown table and an empty list, the entry just appended is removed again, so the
    // list ends as it began.
    if (!columns.isEmpty())
        item->SetColumns(columns);
    else
        Remove(item);
}

void TColumnsCache::ClearAlias(const QString &aliasName)
{
    // Runs backwards because Delete shifts later entries down: with matches at 1 and 2, deleting 2
    // first leaves 1 in place.
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->AliasName() == aliasName)
            Delete(i);
}

void TColumnsCache::RenameAlias(const QString &oldAliasName, const QString &newAliasName)
{
    for (TColumnsCacheItem *item : *this)
        if (item->AliasName() == oldAliasName)
            item->SetAliasName(newAliasName);
}

void TColumnsCache::RenameTable(const QString &aliasName, const QString &oldTableName, const QString &newTableName)
{
    if (TColumnsCacheItem *item = Find(aliasName, oldTableName))
        item->SetTableName(newTableName);
}

} // namespace Tallowin
