// The source of the transfer and script benchmarks: a file with a 1,000,000-row table of an
// integer key, a text, a real, an integer, a text and a blob (notes and blobs NULL in part) and
// one index, built through the driver with the journal and synchronous writes off.
#pragma once

#include "schema/SchemaRegistration.h"
#include "schema/TDLSQLiteMetadata.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QString>

namespace Tallowin::Bench {

inline constexpr int RowCount = 1000000;

inline const char *const TableSQL =
    "create table t(id INTEGER PRIMARY KEY, name TEXT, amount REAL, qty INTEGER, note TEXT,"
    " data BLOB);"
    "create index t_name on t(name);";

/// rows defaults to RowCount.
inline void BuildTransferSource(TSQLite3Driver &driver, const QString &path, int rows = RowCount)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(path);
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    db.Execute(QStringLiteral("pragma journal_mode=off; pragma synchronous=off;") + QLatin1String(TableSQL) +
               QStringLiteral("begin;"
                              "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                              " insert into t select i, 'name ' || (i % 5000), i * 1.25, i % 97,"
                              " case when i % 3 = 0 then null else 'note ' || i end,"
                              " case when i % 4 = 0 then null else randomblob(16) end from n;"
                              "commit;")
                   .arg(rows));
}

/// An open connection to the source file and its refreshed schema model.
struct TSourceModel
{
    TSourceModel(TSQLite3Driver &driver, const QString &fileName) : Database(nullptr, &driver)
    {
        RegisterSchemaClasses();
        Database.SetFileName(fileName);
        Database.SetConnected(true);
        Model.SetDatabase(&Database);
        Model.Refresh();
    }
    TDLSQLiteDatabase Database;
    TDLSQLiteMetadata Model;
};

/// Whether table t of the copy holds exactly the rows of the source's (EXCEPT both ways, and all
/// rows of them, RowCount unless given), compared on a third connection with both files attached.
inline bool SameTransferTable(TSQLite3Driver &driver, const QString &source, const QString &copy, int rows = RowCount)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(QStringLiteral(":memory:"));
    db.SetConnected(true);
    db.Attach(source, QStringLiteral("s"));
    db.Attach(copy, QStringLiteral("c"));
    return db.GetStringValue(QStringLiteral("select count(*) from (select * from s.t except select * from c.t)")) ==
               u"0" &&
           db.GetStringValue(QStringLiteral("select count(*) from (select * from c.t except select * from s.t)")) ==
               u"0" &&
           db.GetStringValue(QStringLiteral("select count(*) from c.t")) == QString::number(rows);
}

} // namespace Tallowin::Bench
