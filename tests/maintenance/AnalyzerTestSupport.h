// What the analyzer tests share: the tool the analyzer finds while a scope lives (Debian's, or
// the stub of tests/maintenance/stub in one of its modes) and a database file of several tables.
#pragma once

#include "maintenance/TAnalyzerRun.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/TTestDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Tallowin::Test {

/// Loads Debian's library into the process's driver, which the analyzer's private database
/// opens with; true when it is loaded.
inline bool LoadProcessDriver()
{
    TSQLite3Driver *driver = TSQLite3DriverList::Instance().SQLite3Driver();
    if (!driver->DriverLoaded())
        driver->sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0"));
    return driver->DriverLoaded();
}

inline const QString RealAnalyzer = QStringLiteral("/usr/bin/sqlite3_analyzer");

/// The analyzer finds list's tools while the object lives; mode chooses what the stub prints.
class TAnalyzerToolScope
{
public:
    explicit TAnalyzerToolScope(const QStringList &list, const QByteArray &mode = QByteArray())
        : FSaved(TAnalyzerRun::ToolSearchList())
    {
        TAnalyzerRun::ToolSearchList() = list;
        qputenv("TALLOWIN_STUB_ANALYZER", mode);
    }
    ~TAnalyzerToolScope()
    {
        TAnalyzerRun::ToolSearchList() = FSaved;
        qunsetenv("TALLOWIN_STUB_ANALYZER");
    }

private:
    QStringList FSaved;
};

/// A file of three tables and an index with some rows.
inline QString MakeMeasuredFile(const QString &fileName)
{
    OpenDatabase(fileName,
                 QStringLiteral("create table a(x integer primary key, y text);"
                                "create table b(k text, v blob);"
                                "create table c(z);"
                                "create index b_k on b(k);"
                                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                "insert into a(y) select hex(randomblob(200)) from n;"
                                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20) "
                                "insert into b select 'key' || i, randomblob(3000) from n;"));
    return fileName;
}

} // namespace Tallowin::Test
