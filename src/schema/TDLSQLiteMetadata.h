// The schema model of one open SQLite database. This part holds the loaders that turn the DDL
// cache's rows into schema items: tables with every constraint, indexes, triggers, views and
// virtual tables, falling back to the engine's column list where a text does not parse.
#pragma once

#include "schema/TBaseMetadata.h"

namespace Tallowin {

class TDDLItem;
class TDLSQLiteDatabase;
class TSQLiteTableInfo;
class TSQLiteViewInfo;
class TSQLiteVirtualTableInfo;
class TSQLiteIndexInfo;
class TSQLiteTriggerInfo;

class TDLSQLiteMetadata : public TBaseMetadata
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDLSQLiteMetadata(QObject *parent = nullptr);
    ~TDLSQLiteMetadata() override;

    TDLSQLiteDatabase *Database() const { return FDatabase; }
    void SetDatabase(TDLSQLiteDatabase *value) { FDatabase = value; }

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

private:
    void LoadIndex(TSQLiteIndexInfo &index, const TDDLItem &row);
    void LoadTrigger(TSQLiteTriggerInfo &trigger, const TDDLItem &row);

    TDLSQLiteDatabase *FDatabase = nullptr;
};

} // namespace Tallowin
