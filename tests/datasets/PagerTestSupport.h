// Connections for the pager and result-loading tests: the Debian SQLite library through our
// driver (loaded at run time) and in-memory databases filled from inline SQL.
#pragma once

#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QtTest>

#include <map>
#include <memory>

namespace Tallowin::Test {

/// A driver per library (Debian's "libsqlite3.so.0" unless named), each loaded once.
inline TSQLite3Driver &PagerDriver(const QString &library = QStringLiteral("libsqlite3.so.0"))
{
    static std::map<QString, std::unique_ptr<TSQLite3Driver>> drivers;
    std::unique_ptr<TSQLite3Driver> &driver = drivers[library];
    if (!driver) {
        driver = std::make_unique<TSQLite3Driver>();
        driver->sqlite3drv_load_library(library);
    }
    return *driver;
}

/// An open in-memory connection after running setupSQL.
inline std::unique_ptr<TDLSQLiteDatabase> OpenMemoryDatabase(const QString &setupSQL = QString(),
                                                             TSQLite3Driver &driver = PagerDriver())
{
    auto db = std::make_unique<TDLSQLiteDatabase>(nullptr, &driver);
    db->SetFileName(QStringLiteral(":memory:"));
    db->SetConnected(true);
    if (!setupSQL.isEmpty())
        db->Execute(setupSQL);
    return db;
}

/// SQL that creates table t(id INTEGER PRIMARY KEY, name TEXT) with ids first, first + step, ...
/// (count rows) and names "n<id>".
inline QString NumberedTableSQL(int count, qint64 first = 1, qint64 step = 1,
                                const QString &table = QStringLiteral("t"))
{
    if (count <= 0)
        return QStringLiteral("create table %1(id integer primary key, name text);").arg(table);
    return QStringLiteral("create table %1(id integer primary key, name text);"
                          "with recursive r(n) as (select 0 union all select n + 1 from r where n + 1 < %2) "
                          "insert into %1(id, name) select %3 + n * %4, 'n' || (%3 + n * %4) from r;")
        .arg(table)
        .arg(count)
        .arg(first)
        .arg(step);
}

/// Message of the ECustomException action raised; empty when none.
template <typename Action> QString FailureMessage(Action action)
{
    try {
        action();
    } catch (const ECustomException &error) {
        return error.Message();
    }
    return QString();
}

/// A name quoted with the configured quote pair.
inline QString Q(const char *name)
{
    return QuoteIdentifier(QString::fromLatin1(name));
}

/// The texts of one field over every record of the dataset, from the first.
inline QStringList Items(TDataSet &dataSet, const char *field)
{
    QStringList items;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        items.append(dataSet.FieldByName(QString::fromLatin1(field))->AsString());
    return items;
}

} // namespace Tallowin::Test
