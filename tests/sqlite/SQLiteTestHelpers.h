// Small helpers for tests that talk to the engine through a driver's entry points.
#pragma once

#include "foundation/ECustomException.h"
#include "sqlite/TSQLite3Driver.h"

#include <QSignalSpy>
#include <QString>
#include <QTest>

namespace Tallowin::Test {

/// An in-memory connection opened through the driver, closed on destruction.
class TScratchDatabase
{
public:
    explicit TScratchDatabase(const TSQLite3Driver &driver) : FDriver(driver)
    {
        FDriver.sqlite3_open_v2(":memory:", &FDb, 6, nullptr);
    }
    ~TScratchDatabase()
    {
        if (FDb != nullptr)
            FDriver.sqlite3_close(FDb);
    }
    TScratchDatabase(const TScratchDatabase &) = delete;
    TScratchDatabase &operator=(const TScratchDatabase &) = delete;

    sqlite3 *Handle() const { return FDb; }

    /// Runs sql; returns the result code.
    int Exec(const char *sql) const { return FDriver.sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr); }

    /// The first column of the first row as text; "<error N>" when a step fails.
    QString Value(const char *sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        int rc = FDriver.sqlite3_prepare_v2(FDb, sql, -1, &stmt, nullptr);
        if (rc != 0)
            return QStringLiteral("<error %1>").arg(rc);
        QString result;
        rc = FDriver.sqlite3_step(stmt);
        if (rc == 100)
            result = QString::fromUtf8(reinterpret_cast<const char *>(FDriver.sqlite3_column_text(stmt, 0)));
        else if (rc != 101)
            result = QStringLiteral("<error %1>").arg(rc);
        FDriver.sqlite3_finalize(stmt);
        return result;
    }

private:
    const TSQLite3Driver &FDriver;
    sqlite3 *FDb = nullptr;
};

/// Checks that auto-loading the extension through the driver raises ECustomException with a
/// message that starts with messageStart, and that the driver announces no change.
inline void VerifyAutoLoadFails(TSQLite3Driver &driver, const QString &fileName, const QString &entryPoint,
                                const QString &messageStart)
{
    QSignalSpy changed(&driver, &TSQLite3Driver::AutoExtensionsChanged);
    try {
        driver.sqlite3drv_auto_load_extension(fileName, entryPoint);
        QFAIL("no exception");
    } catch (const ECustomException &error) {
        QVERIFY2(error.Message().startsWith(messageStart), qPrintable(error.Message()));
    }
    QCOMPARE(changed.count(), 0);
}

} // namespace Tallowin::Test
