// The schema model of an ADO data source: its tables (optionally with the system tables) with
// their columns and indexes, refreshed from the source's schema rowsets.
#pragma once

#include "schema/TBaseMetadata.h"

#include <QPointer>

#include <vector>

namespace Tallowin {

class TADOConnection;
class TADODatabase;
class TADOTableInfo;
class TAdoRecordset;
class TDLTypeMappings;

/// A table as the source lists it: schema (owner) and name.
struct TADOItem
{
    QString Schema;
    QString Name;
};

/// The tables a source lists, in its order.
class TADOList
{
public:
    void Add(const QString &schema, const QString &name) { FItems.push_back({schema, name}); }
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const TADOItem &Items(int index) const { return FItems.at(size_t(index)); }
    /// The first item whose schema and name both equal these, ignoring case; null when none.
    const TADOItem *FindItem(const QString &schema, const QString &name) const;

private:
    std::vector<TADOItem> FItems;
};

/// The model. Database and TypeMappings are not owned; Views stays empty. Main thread only.
class TADOMetadata : public TBaseMetadata
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TADOMetadata(QObject *parent = nullptr) : TBaseMetadata(parent) {}

    TADODatabase *Database() const { return FDatabase; }
    /// Another database first empties the model and disconnects the old database.
    void SetDatabase(TADODatabase *value);
    /// The declared types of loaded columns come from these; required whenever columns load.
    const TDLTypeMappings *TypeMappings() const { return FTypeMappings; }
    void SetTypeMappings(const TDLTypeMappings *value) { FTypeMappings = value; }

    /// The source's tables: those gone removed (last to first), the others refreshed, new ones
    /// appended and loaded. Errors are collected, one per table.
    void RefreshTables(QStringList &errors) override;
    using TBaseMetadata::FindTable;
    std::unique_ptr<TBaseTableInfo> CreateTableInfo() const override;
    /// The table of that schema and name, both compared ignoring case; null when none.
    TADOTableInfo *FindTable(const QString &schema, const QString &name) const;
    /// A new table of the name and schema, appended to Tables.
    TADOTableInfo *AddTable(const QString &schema, const QString &name);

    /// The TABLES rowset of the connection: "TABLE" rows always, "SYSTEM TABLE" rows with
    /// includeSystemTables (the type compared exactly); the list is emptied first.
    static void ListADOTables(TADOConnection &connection, TADOList &list, bool includeSystemTables);
    /// The same from a TABLES rowset read from its current row to its end.
    static void ListADOTables(TAdoRecordset &tables, TADOList &list, bool includeSystemTables);

private:
    QPointer<TADODatabase> FDatabase;
    const TDLTypeMappings *FTypeMappings = nullptr;
};

} // namespace Tallowin
