// The table the STRICT conversion benchmarks read: a million rows of eight columns, one per kind
// of declared type, with NULLs, mixed classes and blobs where the census has something to count.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <memory>

namespace Tallowin::Bench {

constexpr int StrictBenchRows = 1000000;

/// Creates fileName with the table t (and, when asked, an index and a trigger on it).
inline void BuildStrictBenchDatabase(TSQLite3Driver &driver, const QString &fileName, bool withIndexAndTrigger)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(fileName);
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), {});
    db.Execute(
        QStringLiteral(
            "CREATE TABLE t(id INTEGER PRIMARY KEY, i INTEGER, r REAL, s TEXT, v VARCHAR(20), b BLOB, n NUMERIC, u);"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
            "INSERT INTO t SELECT x, x * 7, x * 0.5, 'text ' || x, CASE WHEN x % 10 = 0 THEN NULL ELSE 'v' || x END, "
            "cast(printf('%08d', x) AS blob), "
            "CASE x % 3 WHEN 0 THEN x WHEN 1 THEN x + 0.25 ELSE 'n' || x END, "
            "CASE x % 4 WHEN 0 THEN NULL WHEN 1 THEN x WHEN 2 THEN cast(x AS text) ELSE cast(x AS blob) END FROM c;")
            .arg(StrictBenchRows));
    if (withIndexAndTrigger)
        db.Execute(QStringLiteral("CREATE INDEX t_v ON t(v); CREATE TABLE log(id INTEGER PRIMARY KEY, t_id);"
                                  "CREATE TRIGGER t_log AFTER INSERT ON t BEGIN INSERT INTO log(t_id) VALUES "
                                  "(new.id); END;"));
    db.Close();
}

/// The 1-minute load average, for the printed figures.
inline QByteArray LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("?");
}

} // namespace Tallowin::Bench
