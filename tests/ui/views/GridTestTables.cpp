/*
 * Opens a TDLTable over a database file built from setup SQL, and runs extra statements or
 * single-value queries on the same connection, which lives as long as the object.
 */
#include "GridTestTables.h"

#include "datasets/TDLTable.h"
#include "support/TTestDatabase.h"

namespace Tallowin::Test {

struct TGridTestTable::TData
{
    explicit TData(const QString &setupSQL) : File(setupSQL) {}
    TTestDatabaseFile File;
    // Declared after File, so it is destroyed first, while the database it points to still exists.
    TDLTable Table;
};

TGridTestTable::TGridTestTable(const QString &setupSQL, const QString &tableName)
    : FData(std::make_unique<TData>(setupSQL))
{
    FData->Table.SetDatabase(FData->File.Database.get());
    FData->Table.SetTableName(tableName);
    FData->Table.SetKeysetPaging(true);
    FData->Table.Open();
}

TGridTestTable::~TGridTestTable() = default;

TDLTable &TGridTestTable::Table()
{
    return FData->Table;
}

void TGridTestTable::Execute(const QString &sql, const QVariantList &values)
{
    if (values.isEmpty())
        FData->File.Database->Execute(sql);
    else
        FData->File.Database->Execute(sql, values);
}

QString TGridTestTable::Value(const QString &sql)
{
    return FData->File.Database->GetStringValue(sql);
}

} // namespace Tallowin::Test
