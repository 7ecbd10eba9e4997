// The large file database the maintenance benchmarks share: rows of an integer key, a text and a
// 100-byte blob with two indexes, inserted through the driver in one transaction with the journal
// and synchronous writes off.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QString>

namespace Tallowin::Bench {

/// Creates path with rowCount rows (4,000,000 make about 1 GB).
inline void BuildLargeDatabase(TSQLite3Driver &driver, const QString &path, int rowCount)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(path);
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    db.Execute(QStringLiteral("pragma journal_mode=off; pragma synchronous=off;"
                              "create table t(id integer primary key, name text, data blob);"
                              "begin;"
                              "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                              " insert into t select i, 'row ' || i, randomblob(100) from n;"
                              "create index t_name on t(name);"
                              "create index t_data on t(data);"
                              "commit;")
                   .arg(rowCount));
}

} // namespace Tallowin::Bench
