// The file databases the maintenance benchmarks work on, built in the benchmark itself: one table
// of integer key, text, real and blob columns with an index on the text, filled to a size.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QFile>
#include <QString>

namespace Tallowin::Bench {

/// About 300 bytes of file per row: a 200-byte blob, a text of some 20 characters (also in the
/// index) and a real.
constexpr qint64 BenchBytesPerRow = 300;

/// Creates path (removing what was there) as a database of about targetBytes with
/// targetBytes / BenchBytesPerRow rows in "t"; returns the row count.
inline qint64 BuildBenchDatabase(TSQLite3Driver &driver, const QString &path, qint64 targetBytes)
{
    QFile::remove(path);
    const qint64 rows = std::max<qint64>(1, targetBytes / BenchBytesPerRow);
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(path);
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    db.Execute(QStringLiteral("pragma journal_mode = off; pragma synchronous = off;"
                              "create table t(id integer primary key, name text, amount real, data blob);"
                              "begin;"
                              "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                              " insert into t select i, 'name of row ' || i, i * 1.25, randomblob(200) from n;"
                              "create index t_name on t(name);"
                              "commit;")
                   .arg(rows));
    return rows;
}

} // namespace Tallowin::Bench
