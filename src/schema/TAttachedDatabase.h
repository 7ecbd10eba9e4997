// One schema of an open database (main, temp or an attached file) with the model's items of it,
// and the view of a database or of one schema that the schema tree reads for both alike.
#pragma once

#include "schema/TBaseTableInfo.h"
#include "schema/TBaseViewInfo.h"
#include "schema/TCloneableItem.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"

#include <memory>

namespace Tallowin {

class ISQLiteDB
{
public:
    virtual ~ISQLiteDB() = default;
    virtual TBaseTableInfoList *GetTables() const = 0;
    virtual TBaseTableInfoList *GetUserTables() const = 0;
    virtual TSystemTableInfoList *GetSystemTables() const = 0;
    virtual TBaseViewInfoList *GetViews() const = 0;
    virtual TSQLiteVirtualTableInfoList *GetVirtualTables() const = 0;
    virtual TSQLiteTableInfoList *GetShadowTables() const = 0;
};

/// The items of one schema; the six lists refer to the model's items and own none of them.
class TAttachedDatabase : public TCloneableItem, public ISQLiteDB
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAttachedDatabase(QObject *parent = nullptr);
    ~TAttachedDatabase() override;

    /// The schema name as the connection lists it.
    QString DatabaseName;

    TBaseTableInfoList *Tables() const { return FTables.get(); }
    TBaseTableInfoList *UserTables() const { return FUserTables.get(); }
    TSystemTableInfoList *SystemTables() const { return FSystemTables.get(); }
    TBaseViewInfoList *Views() const { return FViews.get(); }
    TSQLiteVirtualTableInfoList *VirtualTables() const { return FVirtualTables.get(); }
    TSQLiteTableInfoList *ShadowTables() const { return FShadowTables.get(); }

    TBaseTableInfoList *GetTables() const override { return Tables(); }
    TBaseTableInfoList *GetUserTables() const override { return UserTables(); }
    TSystemTableInfoList *GetSystemTables() const override { return SystemTables(); }
    TBaseViewInfoList *GetViews() const override { return Views(); }
    TSQLiteVirtualTableInfoList *GetVirtualTables() const override { return VirtualTables(); }
    TSQLiteTableInfoList *GetShadowTables() const override { return ShadowTables(); }

private:
    std::unique_ptr<TBaseTableInfoList> FTables;
    std::unique_ptr<TBaseTableInfoList> FUserTables;
    std::unique_ptr<TSystemTableInfoList> FSystemTables;
    std::unique_ptr<TBaseViewInfoList> FViews;
    std::unique_ptr<TSQLiteVirtualTableInfoList> FVirtualTables;
    std::unique_ptr<TSQLiteTableInfoList> FShadowTables;
};

/// The owning list of a model's schema entries.
class TAttachedDatabases : public TQeltObjectList<TAttachedDatabase>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAttachedDatabases(QObject *parent = nullptr) : TQeltObjectList<TAttachedDatabase>(parent) {}
};

} // namespace Tallowin
