// The constraint and key-column items of the SQLite schema model: CHECK, foreign keys, UNIQUE,
// and the columns of indexes, unique constraints and primary keys.
#pragma once

#include "schema/TBaseIndexInfo.h"
#include "schema/TCloneableItem.h"

#include <QStringList>

#include <memory>

namespace Tallowin {

/// A CHECK constraint of a column or of a table. Expression is the condition without its
/// surrounding parentheses; ConflictClause "ROLLBACK", "ABORT", "FAIL", "IGNORE", "REPLACE" or
/// empty. Owned by its column's or table's check list; main thread only.
class TSQLiteCheckConstraintInfo : public TBaseConstraintInfo
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(QString ConflictClause READ ConflictClause WRITE SetConflictClause)
public:
    Q_INVOKABLE explicit TSQLiteCheckConstraintInfo(QObject *parent = nullptr) : TBaseConstraintInfo(parent) {}

    QString Expression() const { return FExpression; }
    void SetExpression(const QString &value) { SetAndAnnounce(FExpression, value, QStringLiteral("Expression")); }
    QString ConflictClause() const { return FConflictClause; }
    void SetConflictClause(const QString &value)
    {
        SetAndAnnounce(FConflictClause, value, QStringLiteral("ConflictClause"));
    }

private:
    QString FExpression;
    QString FConflictClause;
};

class TSQLiteCheckConstraintInfoList : public TQeltObjectList<TSQLiteCheckConstraintInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteCheckConstraintInfoList(QObject *parent = nullptr)
        : TQeltObjectList<TSQLiteCheckConstraintInfo>(parent)
    {}
};

/// A foreign key, written on a column or as a table constraint. ChildKey holds the referencing
/// columns of this table and ParentKey the referenced ones (both unquoted; ParentKey empty when
/// the key names none). A new ParentTableName empties ParentKey. Owned by its table's foreign-key
/// list; main thread only.
class TSQLiteForeignKeyInfo : public TBaseConstraintInfo
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString ParentTableName READ ParentTableName WRITE SetParentTableName)
    Q_PROPERTY(QStringList ChildKey READ ChildKey WRITE SetChildKey)
    Q_PROPERTY(QStringList ParentKey READ ParentKey WRITE SetParentKey)
    Q_PROPERTY(QString ChildKeyDisplay READ ChildKeyDisplay)
    Q_PROPERTY(QString ParentKeyDisplay READ ParentKeyDisplay)
    Q_PROPERTY(QString OnDeleteAction READ OnDeleteAction WRITE SetOnDeleteAction)
    Q_PROPERTY(QString OnUpdateAction READ OnUpdateAction WRITE SetOnUpdateAction)
    Q_PROPERTY(QString MatchIdentifier READ MatchIdentifier WRITE SetMatchIdentifier)
    Q_PROPERTY(QString Deferrable READ Deferrable WRITE SetDeferrable)
    Q_PROPERTY(QString Initially READ Initially WRITE SetInitially)
public:
    Q_INVOKABLE explicit TSQLiteForeignKeyInfo(QObject *parent = nullptr) : TBaseConstraintInfo(parent) {}

    TIdentString ParentTableName() const { return FParentTableName; }
    /// On a change: announces "ParentTableName", then empties ParentKey.
    void SetParentTableName(const TIdentString &value);
    QStringList ChildKey() const { return FChildKey; }
    /// A change announces "ChildKey" then "ChildKeyDisplay".
    void SetChildKey(const QStringList &value);
    QStringList ParentKey() const { return FParentKey; }
    /// A change announces "ParentKey" then "ParentKeyDisplay".
    void SetParentKey(const QStringList &value);
    /// The names quoted only where needed, joined by ", ".
    QString ChildKeyDisplay() const;
    QString ParentKeyDisplay() const;
    /// "SET NULL", "SET DEFAULT", "CASCADE", "RESTRICT", "NO ACTION" or empty.
    QString OnDeleteAction() const { return FOnDeleteAction; }
    void SetOnDeleteAction(const QString &value)
    {
        SetAndAnnounce(FOnDeleteAction, value, QStringLiteral("OnDeleteAction"));
    }
    QString OnUpdateAction() const { return FOnUpdateAction; }
    void SetOnUpdateAction(const QString &value)
    {
        SetAndAnnounce(FOnUpdateAction, value, QStringLiteral("OnUpdateAction"));
    }
    QString MatchIdentifier() const { return FMatchIdentifier; }
    void SetMatchIdentifier(const QString &value)
    {
        SetAndAnnounce(FMatchIdentifier, value, QStringLiteral("MatchIdentifier"));
    }
    /// "DEFERRABLE", "NOT DEFERRABLE" or empty.
    QString Deferrable() const { return FDeferrable; }
    void SetDeferrable(const QString &value) { SetAndAnnounce(FDeferrable, value, QStringLiteral("Deferrable")); }
    /// "DEFERRED", "IMMEDIATE" or empty.
    QString Initially() const { return FInitially; }
    void SetInitially(const QString &value) { SetAndAnnounce(FInitially, value, QStringLiteral("Initially")); }

    /// The key was written as a table constraint; a plain field.
    bool OnTable() const { return FOnTable; }
    void SetOnTable(bool value) { FOnTable = value; }
    /// OnTable, or a child key of other than exactly one column.
    bool IsTableConstraint() const { return FOnTable || FChildKey.size() != 1; }

    /// The inherited copy, then OnTable, announcing "OnTable" whether or not it changed.
    void CopyProperties(const QObject &source) override;

private:
    QStringList FChildKey;
    QString FDeferrable;
    QString FOnDeleteAction;
    QString FOnUpdateAction;
    TIdentString FParentTableName;
    QString FInitially;
    QStringList FParentKey;
    QString FMatchIdentifier;
    bool FOnTable = false;
};

class TSQLiteForeignKeyInfoList : public TQeltObjectList<TSQLiteForeignKeyInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteForeignKeyInfoList(QObject *parent = nullptr)
        : TQeltObjectList<TSQLiteForeignKeyInfo>(parent)
    {}
};

/// A column of an index, a unique constraint or (as its descendant) a primary key: a named
/// column or an expression, never both. A non-empty FieldName empties Expression and a
/// non-empty Expression empties FieldName (both changes announced). Collate is unquoted.
class TSQLiteIndexFieldInfo : public TBaseIndexFieldInfo
{
    Q_OBJECT
    Q_PROPERTY(QString Collate READ Collate WRITE SetCollate)
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
public:
    Q_INVOKABLE explicit TSQLiteIndexFieldInfo(QObject *parent = nullptr) : TBaseIndexFieldInfo(parent) {}

    void SetFieldName(const QString &value) override;
    QString Collate() const { return FCollate; }
    void SetCollate(const QString &value) { SetAndAnnounce(FCollate, value, QStringLiteral("Collate")); }
    QString Expression() const { return FExpression; }
    void SetExpression(const QString &value);

private:
    QString FCollate;
    QString FExpression;
};

class TSQLiteIndexFieldInfoList : public TQeltObjectList<TSQLiteIndexFieldInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteIndexFieldInfoList(QObject *parent = nullptr)
        : TQeltObjectList<TSQLiteIndexFieldInfo>(parent)
    {}
};

/// A column of the primary key.
class TSQLitePrimaryKeyFieldInfo : public TSQLiteIndexFieldInfo
{
    Q_OBJECT
    Q_PROPERTY(bool Autoincrement READ Autoincrement WRITE SetAutoincrement)
public:
    Q_INVOKABLE explicit TSQLitePrimaryKeyFieldInfo(QObject *parent = nullptr) : TSQLiteIndexFieldInfo(parent) {}

    bool Autoincrement() const { return FAutoincrement; }
    void SetAutoincrement(bool value) { SetAndAnnounce(FAutoincrement, value, QStringLiteral("Autoincrement")); }

private:
    bool FAutoincrement = false;
};

class TSQLitePrimaryKeyFieldInfoList : public TQeltObjectList<TSQLitePrimaryKeyFieldInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLitePrimaryKeyFieldInfoList(QObject *parent = nullptr)
        : TQeltObjectList<TSQLitePrimaryKeyFieldInfo>(parent)
    {}
};

/// A table-level UNIQUE constraint with its columns. A change inside the column list is
/// announced as "Fields" then "FieldsDisplay". Owned by its table's list; main thread only.
class TSQLiteUniqueConstraintInfo : public TBaseConstraintInfo
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSQLiteIndexFieldInfoList *Fields READ Fields WRITE SetFields)
    Q_PROPERTY(QString FieldsDisplay READ FieldsDisplay)
    Q_PROPERTY(QString ConflictClause READ ConflictClause WRITE SetConflictClause)
public:
    Q_INVOKABLE explicit TSQLiteUniqueConstraintInfo(QObject *parent = nullptr);
    ~TSQLiteUniqueConstraintInfo() override;

    TSQLiteIndexFieldInfoList *Fields() const { return FFields.get(); }
    void SetFields(TSQLiteIndexFieldInfoList *value);
    /// Each column's name quoted only where needed, joined by ", ".
    QString FieldsDisplay() const;
    QString ConflictClause() const { return FConflictClause; }
    void SetConflictClause(const QString &value)
    {
        SetAndAnnounce(FConflictClause, value, QStringLiteral("ConflictClause"));
    }

private:
    void FieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    // Owned, with the columns it holds.
    std::unique_ptr<TSQLiteIndexFieldInfoList> FFields;
    QString FConflictClause;
};

class TSQLiteUniqueConstraintInfoList : public TQeltObjectList<TSQLiteUniqueConstraintInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteUniqueConstraintInfoList(QObject *parent = nullptr)
        : TQeltObjectList<TSQLiteUniqueConstraintInfo>(parent)
    {}
};

/// The names quoted only where needed, joined by ", ".
QString JoinNamesIfNeeded(const QStringList &names);
/// Whether an action other than the bracketing of an update was reported.
bool IsItemAction(TQeltCollectionNotification action);

} // namespace Tallowin
