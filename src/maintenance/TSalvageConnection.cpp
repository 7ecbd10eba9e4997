/*
 * Opens an existing database file with the engine's own calls and runs SQL on it, turning each
 * failing result code that passes through Check into an ESQLiteException. The constructor opens,
 * applies the key and only then touches the schema setting, and the destructor closes the handle.
 * The three value readers share Prepare, which compiles one statement into a guard, and they pass
 * the last step result through Check, so a read error is not mistaken for the end of the rows.
 */
#include "maintenance/TSalvageConnection.h"

#include "foundation/TUpdateScope.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TSQLite3Driver.h"

#include <sqlite3.h>

namespace Tallowin {

TSalvageConnection::TSalvageConnection(TSQLite3Driver &driver, const QString &fileName, const QByteArray &encryptionKey)
    : FDriver(driver), FFileName(fileName)
{
    if (!driver.sqlite3drv_driver_present())
        throw ESQLiteException(QStringLiteral("SQLite Library not loaded"));
    // Read-write like any connection, but never created: a missing file must not turn into an
    // empty database that then "repairs" successfully.
    const int rc = driver.sqlite3_open_v2(fileName.toUtf8().constData(), &FHandle,
                                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // A handle that cannot be used is closed again before the failure reaches the caller.
    TClosingScope closeOnFailure([this, &driver] {
        // The destructor does not run when a constructor throws, so this scope is what closes the
        // handle on a failed open or a rejected key.
        driver.sqlite3_close(FHandle);
        FHandle = nullptr;
    });
    // Checked only now, with the closing scope already in place, because sqlite3_open_v2 usually
    // hands back a handle even when it fails.
    Check(rc);
    if (!encryptionKey.isEmpty()) {
        const int size = static_cast<int>(encryptionKey.size());
        if (driver.sqlite3_key != nullptr)
            Check(driver.sqlite3_key(FHandle, encryptionKey.constData(), size));
        else if (driver.sqlite3_key_v2 != nullptr)
            Check(driver.sqlite3_key_v2(FHandle, "main", encryptionKey.constData(), size));
        else
            throw ESQLiteException(QStringLiteral("SQLite library does not support encryption."));
    }
    closeOnFailure.Dismiss();
    // A damaged schema that the engine would refuse to parse still reads with this on.
    driver.sqlite3_exec(FHandle, "PRAGMA writable_schema = on", nullptr, nullptr, nullptr);
}

TSalvageConnection::~TSalvageConnection()
{
    if (FHandle == nullptr)
        return;
    // sqlite3_close_v2 accepts a handle that still has unfinalized statements and frees it after
    // the last one; plain sqlite3_close refuses such a handle.
    if (FDriver.sqlite3_close_v2 != nullptr)
        FDriver.sqlite3_close_v2(FHandle);
    else
        FDriver.sqlite3_close(FHandle);
}

TStatementGuard TSalvageConnection::Prepare(const QString &sql) const
{
    TStatementGuard statement(FDriver);
    Check(FDriver.sqlite3_prepare_v2(FHandle, sql.toUtf8().constData(), -1, statement.Receive(), nullptr));
    // Empty or comment-only SQL compiles with SQLITE_OK but yields no statement, so the result
    // code alone does not catch it.
    if (!statement)
        throw ESQLiteException(QStringLiteral("Not a statement: ") + sql);
    return statement;
}

QString TSalvageConnection::StringValue(const QString &sql) const
{
    const TStatementGuard statement = Prepare(sql);
    const int rc = FDriver.sqlite3_step(statement.Get());
    Check(rc);
    if (rc != SQLITE_ROW)
        return {};
    // The engine's text is valid only until the statement is stepped or finalized, so it is copied
    // into a QString at once.
    const auto *text = FDriver.sqlite3_column_text(statement.Get(), 0);
    return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char *>(text));
}

QStringList TSalvageConnection::StringValues(const QString &sql) const
{
    const TStatementGuard statement = Prepare(sql);
    QStringList values;
    int rc = SQLITE_ROW;
    while ((rc = FDriver.sqlite3_step(statement.Get())) == SQLITE_ROW) {
        const auto *text = FDriver.sqlite3_column_text(statement.Get(), 0);
        values.append(text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char *>(text)));
    }
    // The loop ends on SQLITE_DONE and on errors alike. An error raises here, and the values
    // gathered so far are lost to the caller.
    Check(rc);
    return values;
}

qint64 TSalvageConnection::IntegerValue(const QString &sql) const
{
    const TStatementGuard statement = Prepare(sql);
    const int rc = FDriver.sqlite3_step(statement.Get());
    Check(rc);
    return rc == SQLITE_ROW ? FDriver.sqlite3_column_int64(statement.Get(), 0) : 0;
}

void TSalvageConnection::Execute(const QString &sql) const
{
    char *message = nullptr;
    // Statements run in order and stop at the first failure; the earlier ones keep their effect
    // unless a transaction is rolled back.
    const int rc = FDriver.sqlite3_exec(FHandle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    FDriver.sqlite3drv_check_error_msg(FHandle, rc, message);
}

void TSalvageConnection::Check(int resultCode) const
{
    if (resultCode == SQLITE_OK || resultCode == SQLITE_ROW || resultCode == SQLITE_DONE)
        return;
    FDriver.sqlite3drv_check_error_msg(FHandle, resultCode);
    // The engine had no text for the code; the code still fails.
    throw ESQLiteException(ErrorMessage(resultCode));
}

QString TSalvageConnection::ErrorMessage(int resultCode) const
{
    return FDriver.sqlite3drv_get_error_msg(FHandle, resultCode);
}

} // namespace Tallowin
