// What the maintenance benchmarks share: Debian's SQLite library loaded into a driver, and the
// file database they work on, built in the benchmark itself: one table of integer key, text,
// real and blob columns with an index on the text.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace Tallowin::Bench {

/// Loads libsqlite3.so.0 into driver; false (with a message) when it does not load.
inline bool LoadBenchDriver(TSQLite3Driver &driver)
{
    if (driver.sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0")))
        return true;
    std::fprintf(stderr, "libsqlite3.so.0 could not be loaded\n");
    return false;
}

/// The rows that make a file of about targetBytes with blobs of blobBytes (the text, its index
/// entry, the real and the record overhead add some 100 bytes a row).
inline qint64 BenchRowsForSize(qint64 targetBytes, int blobBytes)
{
    return std::max<qint64>(1, targetBytes / (blobBytes + 100));
}

/// Creates path (removing what was there) as a database of 4096-byte pages and runs sql on it
/// without a journal or syncs.
inline void CreateBenchFile(TSQLite3Driver &driver, const QString &path, const QString &sql)
{
    QFile::remove(path);
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(path);
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    db.Execute(QStringLiteral("pragma journal_mode = off; pragma synchronous = off;") + sql);
}

/// Creates path (removing what was there) as a database whose table "t" holds rows 1 to rows:
/// id, 'name of row ' || id (indexed as t_name), id * 1.25 and a random blob of blobBytes.
inline void BuildBenchDatabase(TSQLite3Driver &driver, const QString &path, qint64 rows, int blobBytes)
{
    CreateBenchFile(driver, path,
                    QStringLiteral("create table t(id integer primary key, name text, amount real, data blob);"
                                   "begin;"
                                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                                   " insert into t select i, 'name of row ' || i, i * 1.25, randomblob(%2) from n;"
                                   "create index t_name on t(name);"
                                   "commit;")
                        .arg(rows)
                        .arg(blobBytes));
}

} // namespace Tallowin::Bench
