// Shared helpers of the connection tests: a loaded driver per library, temporary folders and
// databases built from inline SQL, and a cursor holder that records what it was asked.
#pragma once

#include "SQLiteTestLibraries.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/IDLCursorHolder.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace Tallowin::Test {

/// A driver of its own per library, loaded once per test process.
inline TSQLite3Driver &Driver(const QString &library = DebianSQLite())
{
    static std::map<QString, std::unique_ptr<TSQLite3Driver>> drivers;
    auto &slot = drivers[library];
    if (!slot) {
        slot = std::make_unique<TSQLite3Driver>();
        slot->sqlite3drv_load_library(library);
    }
    return *slot;
}

inline TSQLite3Driver &CipherDriver()
{
    return Driver(DebianSQLCipher());
}

/// A closed connection over fileName.
inline std::unique_ptr<TDLSQLiteDatabase> MakeDatabase(const QString &fileName, TSQLite3Driver &driver = Driver())
{
    auto db = std::make_unique<TDLSQLiteDatabase>(nullptr, &driver);
    db->SetFileName(fileName);
    return db;
}

/// An open connection over fileName (created when missing) after running setupSQL.
inline std::unique_ptr<TDLSQLiteDatabase> OpenDatabase(const QString &fileName, const QString &setupSQL = QString(),
                                                       TSQLite3Driver &driver = Driver())
{
    auto db = MakeDatabase(fileName, driver);
    if (fileName.compare(QStringLiteral(":memory:"), Qt::CaseInsensitive) == 0 || QFileInfo::exists(fileName))
        db->SetConnected(true);
    else
        db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    if (!setupSQL.isEmpty())
        db->Execute(setupSQL);
    return db;
}

/// Runs action and returns the ESQLiteException it raised; fails the test when none was raised.
inline ESQLiteException CatchSQLiteError(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ESQLiteException &error) {
        return error;
    }
    [] { QFAIL("no ESQLiteException was raised"); }();
    return ESQLiteException(QString());
}

/// Message of any ECustomException action raised; empty when none.
inline QString ErrorMessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ECustomException &error) {
        return error.Message();
    }
    return {};
}

/// A reader that records its release calls, optionally running something while it releases.
class TRecordingHolder : public IDLCursorHolder
{
public:
    explicit TRecordingHolder(QStringList *log = nullptr, QString name = QString()) : FLog(log), FName(std::move(name))
    {}

    void ReleaseCursor() override
    {
        ++ReleaseCount;
        if (FLog != nullptr)
            FLog->append(FName);
        if (OnRelease)
            OnRelease();
        if (Statement != nullptr && Driver != nullptr) {
            Driver->sqlite3_finalize(Statement);
            Statement = nullptr;
        }
    }
    bool IsLoading() const override { return Loading; }
    sqlite3_stmt *CursorStatement() const override { return Statement; }

    int ReleaseCount = 0;
    bool Loading = false;
    sqlite3_stmt *Statement = nullptr;
    const TSQLite3Driver *Driver = nullptr;
    std::function<void()> OnRelease;

private:
    QStringList *FLog = nullptr;
    QString FName;
};

/// A reading statement of db's own engine handle that has stepped once (so it holds a read lock).
inline sqlite3_stmt *SteppedStatement(TDLSQLiteDatabase &db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    db.SQLite3Driver()->sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt, nullptr);
    db.SQLite3Driver()->sqlite3_step(stmt);
    return stmt;
}

} // namespace Tallowin::Test
