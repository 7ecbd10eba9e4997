/*
 * Holds a file database in a temporary folder with a keyset-paged table and a data source on top.
 * The constructor builds these from the bottom up, and the destructor detaches the source before
 * it closes the table.
 */
#include "GridGalleryData.h"

#include "datasets/TDLTable.h"
#include "platform/dataaccess/TDataSource.h"
#include "support/TTestDatabase.h"

namespace Tallowin::Gallery {

struct TGalleryTable::TData
{
    // Members are destroyed from the last up, so the folder goes only after the connection to the
    // file inside it.
    QTemporaryDir Folder;
    std::unique_ptr<TDLSQLiteDatabase> Database;
    TDLTable Table;
    TDataSource Source;
};

TGalleryTable::TGalleryTable(QObject *parent, const QString &setupSQL, const QString &tableName,
                             const QString &insertSQL, const QVariantList &values)
    : QObject(parent), FData(std::make_unique<TData>())
{
    FData->Database = Test::OpenDatabase(FData->Folder.filePath(QStringLiteral("gallery.db")), setupSQL);
    if (!insertSQL.isEmpty())
        FData->Database->Execute(insertSQL, values);
    // Connection, name and paging mode are all set before Open.
    FData->Table.SetDatabase(FData->Database.get());
    FData->Table.SetTableName(tableName);
    FData->Table.SetKeysetPaging(true);
    FData->Table.Open();
    FData->Source.SetDataSet(&FData->Table);
}

TGalleryTable::~TGalleryTable()
{
    FData->Source.SetDataSet(nullptr);
    FData->Table.Close();
}

TDLTable &TGalleryTable::Table()
{
    return FData->Table;
}

TDataSource &TGalleryTable::Source()
{
    return FData->Source;
}

} // namespace Tallowin::Gallery
