#include "scripting/SQLiteAdapter.h"

#include "foundation/ECustomException.h"
#include "sqlite/SQLiteConnectionCount.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"

namespace Tallowin {

namespace {

TSQLite3Driver &ProcessDriver()
{
    return *TSQLite3DriverList::Instance().SQLite3Driver();
}

} // namespace

QString TDLSQLiteDriver::FileName() const
{
    return ProcessDriver().sqlite3drv_filename();
}

void TDLSQLiteDriver::SetFileName(const QString &value)
{
    TSQLite3Driver &driver = ProcessDriver();
    // Unloading the library under an open connection leaves it with entry points into unmapped
    // code: refuse instead, whatever the script or the user has open.
    if (OpenConnectionCount(driver) > 0)
        throw ECustomException(QStringLiteral("The SQLite library cannot be changed while databases are open."));
    if (!driver.sqlite3drv_load_library(value) || !driver.DriverLoaded())
        throw ECustomException(QStringLiteral("Could not load the SQLite library %1").arg(value));
}

namespace SQLiteAdapter {

TDLSQLiteDatabase::TDLSQLiteDatabase(QObject *owner)
    : Tallowin::TDLSQLiteDatabase(owner, TSQLite3DriverList::Instance().SQLite3Driver())
{}

} // namespace SQLiteAdapter

} // namespace Tallowin
