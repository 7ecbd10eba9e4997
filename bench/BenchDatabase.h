// A file database for the benchmarks, in a temporary folder, on the system's SQLite library.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace Tallowin::Bench {

/// Loads the system's libsqlite3.so.0 into driver; says on stderr when it cannot.
inline bool LoadSystemSQLite(TSQLite3Driver &driver)
{
    if (driver.sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0")))
        return true;
    std::fprintf(stderr, "cannot load libsqlite3.so.0\n");
    return false;
}

/// Open loads libsqlite3.so.0 and creates an empty UTF-8 database file; it says on stderr why
/// it could not. The folder and its file go with the object.
struct TBenchDatabase
{
    TSQLite3Driver Driver;
    QTemporaryDir Folder;
    std::unique_ptr<TDLSQLiteDatabase> Database;

    bool Open()
    {
        if (!LoadSystemSQLite(Driver))
            return false;
        Database = std::make_unique<TDLSQLiteDatabase>(nullptr, &Driver);
        Database->SetFileName(Folder.filePath(QStringLiteral("bench.db")));
        Database->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), {});
        return true;
    }
};

} // namespace Tallowin::Bench
