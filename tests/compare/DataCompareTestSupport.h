// Two database files built from inline SQL for the data comparison tests, the process driver
// they run on, and sqldiff as the oracle.
#pragma once

#include "compare/TDataComparer.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/TTestSQLite.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace Tallowin::Test {

/// The comparer opens its connection with the process's driver; a test executable loads it once.
inline void UseProcessDriver(const QString &library = QStringLiteral("libsqlite3.so.0"))
{
    TSQLite3Driver *driver = TSQLite3DriverList::Instance().SQLite3Driver();
    if (!driver->DriverLoaded() && !driver->sqlite3drv_load_library(library))
        qFatal("cannot load %s", qPrintable(library));
}

/// Builds a database file from SQL with the test library (not our connection).
inline void BuildDatabaseFile(const QString &fileName, const QString &sql)
{
    TTestSQLiteConnection setup(fileName);
    const QString error = setup.Exec(sql);
    if (!error.isEmpty())
        qFatal("setup of %s failed: %s", qPrintable(fileName), qPrintable(error));
}

/// A left and a right database file in a folder of their own (gone with the object).
struct TComparePair
{
    TComparePair(const QString &leftSQL, const QString &rightSQL, const QString &leftName = QStringLiteral("left.db"),
                 const QString &rightName = QStringLiteral("right.db"))
        : Left(Folder.filePath(leftName)), Right(Folder.filePath(rightName))
    {
        BuildDatabaseFile(Left, leftSQL);
        BuildDatabaseFile(Right, rightSQL);
    }

    QTemporaryDir Folder;
    QString Left;
    QString Right;
};

/// The comparison of one table, found by name; null when the comparer has none.
inline const TTableComparison *FindTable(const TDataComparer &comparer, const QString &name)
{
    for (const auto &table : comparer.Tables())
        if (table->TableName == name)
            return table.get();
    return nullptr;
}

/// What "sqldiff --primarykey left right" prints (the differences as SQL), or the reason it failed.
inline QString SQLDiff(const QString &left, const QString &right)
{
    QProcess process;
    process.start(QStringLiteral("sqldiff"), {QStringLiteral("--primarykey"), left, right});
    if (!process.waitForFinished(60000))
        return QStringLiteral("sqldiff did not finish");
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitCode() != 0)
        return QStringLiteral("sqldiff failed: ") + QString::fromUtf8(process.readAllStandardError()) + output;
    return output;
}

/// Runs the script on a copy of the right file (after the setup, such as ADD COLUMN, that the
/// schema part of a migration would do) and returns what sqldiff still finds; empty when the
/// copy now holds the left's rows.
inline QString DifferencesAfterScript(const QString &left, const QString &right, const QString &setupSQL,
                                      const QString &script, const QString &copyName)
{
    QFile::remove(copyName);
    if (!QFile::copy(right, copyName))
        return QStringLiteral("cannot copy the right file");
    {
        TTestSQLiteConnection copy(copyName);
        const QString error = copy.Exec(setupSQL + script);
        if (!error.isEmpty())
            return QStringLiteral("the script failed: ") + error;
    }
    return SQLDiff(left, copyName);
}

} // namespace Tallowin::Test
