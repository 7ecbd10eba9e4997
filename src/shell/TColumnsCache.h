// The column layouts the user chose for the data grids of tables, remembered per database alias.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"

#include <QStringList>

namespace Tallowin {

/// The chosen columns of one table of one database alias. Registered for creation by name.
/// Owned by its TColumnsCache; main thread.
class TColumnsCacheItem : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString AliasName READ AliasName WRITE SetAliasName)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QStringList Columns READ Columns WRITE SetColumns)
public:
    Q_INVOKABLE explicit TColumnsCacheItem(QObject *parent = nullptr);

    QString AliasName() const { return FAliasName; }
    void SetAliasName(const QString &value);
    QString TableName() const { return FTableName; }
    void SetTableName(const QString &value);
    /// One entry per line, in the form the Data tab writes.
    QStringList Columns() const { return FColumns; }
    void SetColumns(const QStringList &value);

private:
    QString FAliasName;
    QString FTableName;
    QStringList FColumns;
};

/// The remembered column layouts; names compare exactly, with case. Owned by the settings.
class TColumnsCache : public TQeltObjectList<TColumnsCacheItem>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TColumnsCache(QObject *parent = nullptr);

    /// The first entry with both names equal; null when none.
    TColumnsCacheItem *Find(const QString &aliasName, const QString &tableName) const;
    /// Finds the entry or appends one; a list with at least one line is copied into it, an
    /// empty list removes the entry (the table is forgotten).
    void SetColumns(const QString &aliasName, const QString &tableName, const QStringList &columns);
    /// Removes every entry of the alias.
    void ClearAlias(const QString &aliasName);
    /// Gives every entry of the old alias the new one.
    void RenameAlias(const QString &oldAliasName, const QString &newAliasName);
    /// Renames the table of the entry Find returns, if any.
    void RenameTable(const QString &aliasName, const QString &oldTableName, const QString &newTableName);
};

} // namespace Tallowin
