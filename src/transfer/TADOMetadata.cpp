/*
 * Brings the table model in line with what the data source lists. RefreshTables first reads the
 * complete listing into a TADOList, then removes the tables no longer in it, and last adds the new
 * ones and reloads the schema of each listed table. Tables are matched by schema and name
 * together, ignoring case, so equal names in two schemas stay separate. Failures end up as texts
 * in the caller's error list.
 */
#include "transfer/TADOMetadata.h"

#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "transfer/TADOConnection.h"
#include "transfer/TADODatabase.h"
#include "transfer/TADOTableInfo.h"
#include "transfer/TAdoRecordset.h"

namespace Tallowin {

const TADOItem *TADOList::FindItem(const QString &schema, const QString &name) const
{
    for (const TADOItem &item : FItems)
        if (item.Schema.compare(schema, Qt::CaseInsensitive) == 0 && item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

void TADOMetadata::SetDatabase(TADODatabase *value)
{
    if (value == FDatabase)
        return;
    // The tables describe the old database, and their schema loads reach the connection through
    // this model, so they go before the database changes.
    UserTables()->Clear();
    SystemTables()->Clear();
    Tables()->Clear();
    Views()->Clear();
    // FDatabase is a QPointer and turns null by itself when the database is destroyed elsewhere.
    if (FDatabase)
        FDatabase->SetConnected(false);
    FDatabase = value;
}

std::unique_ptr<TBaseTableInfo> TADOMetadata::CreateTableInfo() const
{
    return std::make_unique<TADOTableInfo>();
}

TADOTableInfo *TADOMetadata::FindTable(const QString &schema, const QString &name) const
{
    for (TBaseTableInfo *table : *Tables()) {
        auto *adoTable = qobject_cast<TADOTableInfo *>(table);
        if (adoTable != nullptr && adoTable->TableSchema().compare(schema, Qt::CaseInsensitive) == 0 &&
            QString(adoTable->TableName()).compare(name, Qt::CaseInsensitive) == 0)
            return adoTable;
    }
    return nullptr;
}

TADOTableInfo *TADOMetadata::AddTable(const QString &schema, const QString &name)
{
    std::unique_ptr<TBaseTableInfo> created = CreateTableInfo();
    // The cast relies on CreateTableInfo making a TADOTableInfo.
    auto *table = static_cast<TADOTableInfo *>(created.get());
    table->SetTableName(name);
    table->SetTableSchema(schema);
    // Loading needs this link: the table finds both its connection and the type mappings through
    // it.
    table->SetMetadata(this);
    Tables()->Add(created.release());
    return table;
}

void TADOMetadata::ListADOTables(TADOConnection &connection, TADOList &list, bool includeSystemTables)
{
    // The rowset is opened before the list is emptied, so an error here leaves the list as it was.
    const std::unique_ptr<TAdoRowset> tables = connection.OpenSchemaTables();
    ListADOTables(*tables, list, includeSystemTables);
}

void TADOMetadata::ListADOTables(TAdoRecordset &tables, TADOList &list, bool includeSystemTables)
{
    list.Clear();
    for (; !tables.Eof(); tables.MoveNext()) {
        const QString type = tables.Value(QStringLiteral("TABLE_TYPE")).toString();
        if (type == QLatin1String("TABLE") || (includeSystemTables && type == QLatin1String("SYSTEM TABLE")))
            list.Add(tables.Value(QStringLiteral("TABLE_SCHEMA")).toString(),
                     tables.Value(QStringLiteral("TABLE_NAME")).toString());
    }
}

void TADOMetadata::RefreshTables(QStringList &errors)
{
    TADOList listed;
    try {
        if (!FDatabase)
            throw ECustomException(QStringLiteral("Operation is not allowed when the object is closed."));
        ListADOTables(*FDatabase->Connection(), listed, IncludeSystemTables());
    } catch (const std::exception &) {
        errors.append(ExceptionMessage(std::current_exception()));
        // Without a complete listing every table would look gone, so the model is left untouched.
        return;
    }
    // Going from last to first, a removal does not shift the positions still to be visited.
    for (int i = Tables()->Count() - 1; i >= 0; --i) {
        auto *table = static_cast<TADOTableInfo *>(Tables()->Items(i));
        if (listed.FindItem(table->TableSchema(), table->TableName()) == nullptr)
            RemoveTable(table);
    }
    for (int i = 0; i < listed.Count(); ++i) {
        const TADOItem &item = listed.Items(i);
        TADOTableInfo *table = FindTable(item.Schema, item.Name);
        if (table == nullptr)
            table = AddTable(item.Schema, item.Name);
        try {
            table->RefreshSchema();
        } catch (const std::exception &) {
            // A table that fails to load stays in the model, and the loop goes on with the next
            // one.
            errors.append(ExceptionMessage(std::current_exception()));
        }
    }
}

} // namespace Tallowin
