// Helpers of the live schema tests: a loaded driver per SQLite library and connections over
// files built from inline SQL in a temporary folder.
#pragma once

#include "foundation/ECustomException.h"
#include "foundation/IProgress.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace Tallowin::Test {

inline QString DebianSQLiteLibrary()
{
    return QStringLiteral("libsqlite3.so.0");
}

inline QString SQLCipherLibrary()
{
    return QStringLiteral("libsqlcipher.so.0");
}

/// A driver of its own per library, loaded once per test process.
inline TSQLite3Driver &LoadedDriver(const QString &library = DebianSQLiteLibrary())
{
    return Driver(library);
}

/// An open connection over fileName (created when missing) after running setupSQL.
inline std::unique_ptr<TDLSQLiteDatabase> OpenFileDatabase(const QString &fileName, const QString &setupSQL = QString(),
                                                           TSQLite3Driver &driver = LoadedDriver())
{
    return OpenDatabase(fileName, setupSQL, driver);
}

/// Fresh database file names in a temporary folder of the test.
class TDatabaseFiles
{
public:
    QString NewFile() { return FFolder.filePath(QStringLiteral("db%1.db").arg(++FCount)); }
    QString FilePath(const QString &name) const { return FFolder.filePath(name); }
    QString Path() const { return FFolder.path(); }

private:
    QTemporaryDir FFolder;
    int FCount = 0;
};

/// Records every progress report as "message value/total".
class TRecordingProgress : public IProgress
{
public:
    void DoProgress(const QString &message, int value, int total) override
    {
        Reports << QStringLiteral("%1 %2/%3").arg(message).arg(value).arg(total);
    }
    QStringList Reports;
};

} // namespace Tallowin::Test
