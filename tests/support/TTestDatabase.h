// Connections for the tests of the connection and the datasets: our driver over a real SQLite
// library (loaded at run time, never linked) and databases built from inline SQL, in a file or in
// memory.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "support/TTestSQLite.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace Tallowin::Test {

/// A driver of its own per library (Debian's "libsqlite3.so.0" unless named), each loaded once
/// per test process and kept until it ends.
inline TSQLite3Driver &Driver(const QString &library = QStringLiteral("libsqlite3.so.0"))
{
    static std::map<QString, std::unique_ptr<TSQLite3Driver>> drivers;
    std::unique_ptr<TSQLite3Driver> &driver = drivers[library];
    if (!driver) {
        driver = std::make_unique<TSQLite3Driver>();
        driver->sqlite3drv_load_library(library);
    }
    return *driver;
}

/// A closed connection over fileName.
inline std::unique_ptr<TDLSQLiteDatabase> MakeDatabase(const QString &fileName, TSQLite3Driver &driver = Driver())
{
    auto db = std::make_unique<TDLSQLiteDatabase>(nullptr, &driver);
    db->SetFileName(fileName);
    return db;
}

/// An open connection over fileName (":memory:", or a file created when missing) after running
/// setupSQL through it.
inline std::unique_ptr<TDLSQLiteDatabase> OpenDatabase(const QString &fileName, const QString &setupSQL = QString(),
                                                       TSQLite3Driver &driver = Driver())
{
    auto db = MakeDatabase(fileName, driver);
    if (fileName.compare(QStringLiteral(":memory:"), Qt::CaseInsensitive) == 0 || QFileInfo::exists(fileName))
        db->SetConnected(true);
    else
        db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    if (!setupSQL.isEmpty())
        db->Execute(setupSQL);
    return db;
}

/// An open in-memory connection after running setupSQL.
inline std::unique_ptr<TDLSQLiteDatabase> OpenMemoryDatabase(const QString &setupSQL = QString(),
                                                             TSQLite3Driver &driver = Driver())
{
    return OpenDatabase(QStringLiteral(":memory:"), setupSQL, driver);
}

/// A database file in a temporary folder, built from setupSQL by a plain SQLite connection (not
/// ours), and an open connection of ours to it. The folder goes with the object.
struct TTestDatabaseFile
{
    explicit TTestDatabaseFile(const QString &setupSQL, const QString &name = QStringLiteral("data.db"))
    {
        FileName = Folder.filePath(name);
        {
            TTestSQLiteConnection setup(FileName);
            const QString error = setup.Exec(setupSQL);
            if (!error.isEmpty())
                qFatal("setup failed: %s", qPrintable(error));
        }
        Database = OpenDatabase(FileName);
    }

    QTemporaryDir Folder;
    QString FileName;
    std::unique_ptr<TDLSQLiteDatabase> Database;
};

} // namespace Tallowin::Test
