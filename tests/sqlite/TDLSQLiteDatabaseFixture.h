// Shared helpers of the connection tests over the shared connection fixture: the SQLCipher driver,
// the raised engine error, and a cursor holder that records what it was asked.
#pragma once

#include "SQLiteTestLibraries.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/IDLCursorHolder.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"

#include <QTest>

#include <functional>
#include <memory>

namespace Tallowin::Test {

/// Our driver over Debian's SQLCipher library.
inline TSQLite3Driver &CipherDriver()
{
    return Driver(DebianSQLCipher());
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
