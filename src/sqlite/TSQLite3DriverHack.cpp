/*
 * Obtains the engine's extension API table by making the engine hand it over: a capture routine is
 * registered as an auto-extension, and opening a scratch connection makes the engine call it with
 * the table. This runs after the base class has loaded the library, and the pointer is dropped
 * before the library goes.
 */
#include "TSQLite3DriverHack.h"

#include "foundation/TLogging.h"

#include <cstring>
#include <mutex>

#include <sqlite3.h>

namespace Tallowin {

namespace {

std::recursive_mutex &DriverLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Written only inside CaptureApiRoutines, under the driver lock.
const sqlite3_api_routines *GCapturedApi = nullptr;

int CaptureEntryPoint(sqlite3 *, char **, const sqlite3_api_routines *api)
{
    GCapturedApi = api;
    return SQLITE_OK;
}

} // namespace

TSQLite3DriverHack::~TSQLite3DriverHack()
{
    TSQLite3DriverHack::sqlite3drv_unload_library();
}

void TSQLite3DriverHack::Lock()
{
    DriverLock().lock();
}

void TSQLite3DriverHack::Unlock()
{
    DriverLock().unlock();
}

void TSQLite3DriverHack::AfterLoadLibrary()
{
    TSQLite3Driver::AfterLoadLibrary();
    Lock();
    CaptureApiRoutines();
    Unlock();
}

void TSQLite3DriverHack::BeforeUnloadLibrary()
{
    // The table lives in the library's own memory, so the pointer must not outlast it.
    FApiRoutines = nullptr;
    TSQLite3Driver::BeforeUnloadLibrary();
}

void TSQLite3DriverHack::CaptureApiRoutines()
{
    FApiRoutines = nullptr;
    int (*capture)(sqlite3 *, char **, const sqlite3_api_routines *) = &CaptureEntryPoint;
    void (*entry)(void) = nullptr;
    std::memcpy(&entry, &capture, sizeof(entry));
    sqlite3_auto_extension(entry);
    // Cleared before the open, so that a pointer left by an earlier library cannot pass for this
    // one's.
    GCapturedApi = nullptr;

    sqlite3 *db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    FApiRoutines = GCapturedApi;
    if (db != nullptr)
        sqlite3_close(db);
    if (FApiRoutines == nullptr)
        TLogging::Log(QStringLiteral("Assertion failure"),
                      QStringLiteral("the SQLite extension API table was not captured"));
    // Right after a load no other auto-extension is registered: this removes only the capture.
    sqlite3_reset_auto_extension();
}

} // namespace Tallowin
