// Helpers of the pager and dataset tests over the shared connection fixture: numbered tables,
// quoted names and the texts of a field.
#pragma once

#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"

#include <QTest>

namespace Tallowin::Test {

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
