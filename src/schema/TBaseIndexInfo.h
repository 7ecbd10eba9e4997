// An index and its columns in the engine-neutral schema model.
#pragma once

#include "platform/dataaccess/TIndexDefs.h"
#include "schema/TMetadataBaseItem.h"

#include <memory>

namespace Tallowin {

/// One column of an index: its name as written and the sort direction as written ("ASC",
/// "DESC" or empty). Owned by its index's column list; main thread only.
class TBaseIndexFieldInfo : public TCloneableItem
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString SortOrder READ SortOrder WRITE SetSortOrder)
public:
    Q_INVOKABLE explicit TBaseIndexFieldInfo(QObject *parent = nullptr) : TCloneableItem(parent) {}

    QString FieldName() const { return FFieldName; }
    virtual void SetFieldName(const QString &value) { SetAndAnnounce(FFieldName, value, QStringLiteral("FieldName")); }
    QString SortOrder() const { return FSortOrder; }
    void SetSortOrder(const QString &value) { SetAndAnnounce(FSortOrder, value, QStringLiteral("SortOrder")); }

private:
    QString FFieldName;
    QString FSortOrder;
};

/// The columns of an index.
class TBaseIndexFieldInfoList : public TQeltObjectList<TBaseIndexFieldInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBaseIndexFieldInfoList(QObject *parent = nullptr)
        : TQeltObjectList<TBaseIndexFieldInfo>(parent)
    {}
};

/// An index. A change inside the column list is announced as "IndexFields" then
/// "IndexFieldsDisplay". Owned by its table's index list; main thread only.
class TBaseIndexInfo : public TMetadataBaseItem
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(Tallowin::TBaseIndexFieldInfoList *IndexFields READ IndexFields WRITE SetIndexFields)
    Q_PROPERTY(QString IndexFieldsDisplay READ IndexFieldsDisplay)
public:
    Q_INVOKABLE explicit TBaseIndexInfo(QObject *parent = nullptr);
    ~TBaseIndexInfo() override;

    TIdentString IndexName() const { return FIndexName; }
    void SetIndexName(const TIdentString &value) { SetAndAnnounce(FIndexName, value, QStringLiteral("IndexName")); }
    TBaseIndexFieldInfoList *IndexFields() const { return FIndexFields.get(); }
    void SetIndexFields(TBaseIndexFieldInfoList *value);
    /// Each column's name quoted only where needed, joined by ", ".
    virtual QString IndexFieldsDisplay() const;

    /// The CREATE INDEX text as read from the database.
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &value) { SetAndAnnounce(FSQL, value, QStringLiteral("SQL")); }
    TIndexOptions Options() const { return FOptions; }
    void SetOptions(TIndexOptions value) { SetAndAnnounce(FOptions, value, QStringLiteral("Options")); }
    /// "PRIMARY KEY" when the options hold primary, else "UNIQUE" when they hold unique, else empty.
    QString OptionsStr() const;

    QString Name() const override { return FIndexName; }
    int SortOrder() const override { return 3; }
    /// The inherited copy, then Options through its setter.
    void CopyProperties(const QObject &source) override;
    /// The inherited reset; columns, name, options and SQL emptied.
    void Clear() override;
    /// A new column of the engine's class; not added anywhere.
    virtual std::unique_ptr<TBaseIndexFieldInfo> CreateIndexFieldInfo() const;

private:
    void IndexFieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    // Owned, with the columns it holds.
    std::unique_ptr<TBaseIndexFieldInfoList> FIndexFields;
    TIdentString FIndexName;
    TIndexOptions FOptions;
    QString FSQL;
};

/// The indexes of a table.
class TBaseIndexInfoList : public TQeltObjectList<TBaseIndexInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBaseIndexInfoList(QObject *parent = nullptr) : TQeltObjectList<TBaseIndexInfo>(parent) {}
};

/// Whether two column names are the same, ignoring the case of A-Z only and without unquoting.
bool SameColumnText(const QString &a, const QString &b);

} // namespace Tallowin
