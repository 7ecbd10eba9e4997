// Shared helpers of the database check tests: a connection built from inline SQL and a record of
// the statements it compiles.
#pragma once

#include "sqlite/TDLSQLiteDatabaseFixture.h"
#include "support/TTestSQLite.h"

#include <QFile>
#include <QStringList>

namespace Tallowin::Test {

/// Every statement the connection compiles while it lives, in order, and every statement the
/// engine finished (also those of the schema queries, which compile on the handle directly).
class TPreparedLog
{
public:
    explicit TPreparedLog(TDLSQLiteDatabase &db)
    {
        db.AfterPrepare = [this](TDLSQLiteDatabase *, const QString &sql, int) { Statements.append(sql); };
        db.OnProfile = [this](TDLSQLiteDatabase *, const QString &sql, quint64) { Finished.append(sql); };
    }

    /// The finished statements that contain the text (case ignored).
    QStringList FinishedContaining(const QString &text) const { return Finished.filter(text, Qt::CaseInsensitive); }

    /// The statements that contain the text (case ignored).
    QStringList Containing(const QString &text) const
    {
        QStringList found;
        for (const QString &sql : Statements)
            if (sql.contains(text, Qt::CaseInsensitive))
                found.append(sql);
        return found;
    }

    QStringList Statements;
    QStringList Finished;
};

/// Runs sql on its own raw connection of the test library (no defensive mode), failing the test
/// on an error; each call sees the schema afresh.
inline void RawExec(const QString &fileName, const QString &sql)
{
    TTestSQLiteConnection connection(fileName);
    const QString error = connection.Exec(sql);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

/// Leaves the index's entries stale: its row of sqlite_master is taken out while changeSQL runs,
/// so the index keeps what it held, and then put back as it was.
inline void ChangeBehindIndex(const QString &fileName, const QString &index, const QString &changeSQL)
{
    RawExec(fileName, QStringLiteral("create table hidden_index as select * from sqlite_master where name = '%1';"
                                     "pragma writable_schema = on; delete from sqlite_master where name = '%1';")
                          .arg(index));
    RawExec(fileName, changeSQL);
    RawExec(fileName, QStringLiteral("pragma writable_schema = on;"
                                     "insert into sqlite_master select * from hidden_index;"));
    RawExec(fileName, QStringLiteral("drop table hidden_index;"));
}

/// The pages of an object, from the dbstat table.
inline QList<int> ObjectPages(const QString &fileName, const QString &name)
{
    auto db = OpenDatabase(fileName);
    QStringList pages;
    db->GetValues(QStringLiteral("select pageno from dbstat where name = '%1' order by pageno").arg(name), pages);
    QList<int> numbers;
    for (const QString &page : pages)
        numbers.append(page.toInt());
    return numbers;
}

/// Overwrites one page of the file with zeros.
inline void ZeroPage(const QString &fileName, int page, int pageSize = 4096)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(qint64(page - 1) * pageSize));
    QVERIFY(file.write(QByteArray(pageSize, '\0')) == pageSize);
}

} // namespace Tallowin::Test
