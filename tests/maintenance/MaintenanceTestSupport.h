// Shared helpers of the database check tests: a connection built from inline SQL and a record of
// the statements it compiles.
#pragma once

#include "sqlite/TDLSQLiteDatabaseFixture.h"
#include "support/DamagedDatabases.h"
#include "support/TTestSQLite.h"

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

/// ChangeBehindIndex, failing the test on an error.
inline void HideIndexWhile(const QString &fileName, const QString &index, const QString &changeSQL)
{
    const QString error = ChangeBehindIndex(fileName, index, changeSQL);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

} // namespace Tallowin::Test
