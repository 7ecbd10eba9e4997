// A view in the engine-neutral schema model.
#pragma once

#include "schema/TBaseFieldInfo.h"
#include "schema/TMetadataBaseItem.h"

#include <memory>

namespace Tallowin {

/// A view with its result columns. Owned by the schema model's view list; main thread only.
class TBaseViewInfo : public TMetadataBaseItem
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString ViewName READ ViewName WRITE SetViewName)
    Q_PROPERTY(bool IsTemporary READ IsTemporary WRITE SetIsTemporary)
public:
    Q_INVOKABLE explicit TBaseViewInfo(QObject *parent = nullptr);
    ~TBaseViewInfo() override;

    TIdentString ViewName() const { return FViewName; }
    void SetViewName(const TIdentString &value) { SetAndAnnounce(FViewName, value, QStringLiteral("ViewName")); }
    bool IsTemporary() const { return FIsTemporary; }
    void SetIsTemporary(bool value) { SetAndAnnounce(FIsTemporary, value, QStringLiteral("IsTemporary")); }
    /// The CREATE VIEW text as read from the database.
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &value) { SetAndAnnounce(FSQL, value, QStringLiteral("SQL")); }
    TBaseFieldInfoList *Fields() const { return FFields.get(); }
    void SetFields(TBaseFieldInfoList *value);
    virtual QString FullViewName() const { return FViewName; }
    virtual QString NativeFullViewName() const { return FViewName; }

    QString Name() const override { return FViewName; }
    int SortOrder() const override { return 2; }
    /// The inherited reset; SQL and name emptied, columns emptied, IsTemporary false.
    void Clear() override;
    /// A new column of the engine's class; not added anywhere.
    virtual std::unique_ptr<TBaseFieldInfo> CreateFieldInfo() const;
    /// Empties names, then adds each column's name in order.
    void GetFieldNames(QStringList &names) const;

private:
    void FieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    QString FSQL;
    TIdentString FViewName;
    // Owned, with the columns it holds.
    std::unique_ptr<TBaseFieldInfoList> FFields;
    bool FIsTemporary = false;
};

/// The views of a schema.
class TBaseViewInfoList : public TQeltObjectList<TBaseViewInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBaseViewInfoList(QObject *parent = nullptr) : TQeltObjectList<TBaseViewInfo>(parent) {}
};

} // namespace Tallowin
