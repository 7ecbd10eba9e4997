/*
 * Keeps the driver's own list of auto-extensions beside the engine's, so that they can be
 * withdrawn and registered again. Loading one stores its entry-point address and library handle in
 * FAutoExtensions and, unless suspended, hands the address to the engine. Suspending empties the
 * engine's list while this one stays, and the outermost resume registers it again. Clearing moves
 * the handles to FRetiredHandles instead of closing them, because the engine may still call into
 * those libraries; they are closed after the base class has unloaded the engine.
 */
#include "TSQLite3DriverHackExtensions.h"

#include "foundation/ECustomException.h"
#include "foundation/TLogging.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace Tallowin {

namespace {

using TAutoEntry = void (*)(void);

// C++ does not guarantee a cast from a data pointer to a function pointer, so the bytes are
// copied. This relies on both having the same size, which is 8 bytes on x86-64 Linux.
TAutoEntry AsAutoEntry(void *address)
{
    TAutoEntry entry = nullptr;
    std::memcpy(&entry, &address, sizeof(entry));
    return entry;
}

} // namespace

TSQLite3DriverHackExtensions::~TSQLite3DriverHackExtensions()
{
    // No event is raised while the object goes.
    blockSignals(true);
    TSQLite3DriverHackExtensions::sqlite3drv_unload_library();
    ClearAutoExtensions();
    FreeRetiredHandles();
}

void TSQLite3DriverHackExtensions::sqlite3drv_unload_library()
{
    TSQLite3DriverHack::sqlite3drv_unload_library();
    // The engine that could still call into these libraries is gone now.
    FreeRetiredHandles();
}

void TSQLite3DriverHackExtensions::sqlite3drv_auto_load_extension(const QString &fileName, const QString &entryPoint)
{
    // The test comes before the library is opened, so a repeated call takes no loader reference. A
    // second entry point of the same file is not a repeat and gets its own entry.
    for (int i = 0; i < FAutoExtensions.Count(); ++i) {
        const TSQLiteExtension *entry = FAutoExtensions.Item(i);
        if (entry->FileName().compare(fileName, Qt::CaseInsensitive) == 0 && entry->EntryPoint() == entryPoint)
            return;
    }

    TDynamicLibrary library;
    void *address = OpenExtensionEntryPoint(library, fileName, entryPoint);

    auto entry = std::make_unique<TSQLiteExtension>(fileName, entryPoint, true);
    entry->EntryPointAddr = address;
    // Each listed handle stands for one loader reference: a library that another entry already
    // holds gives its extra reference back, so that retiring the handle once frees it.
    bool held = false;
    for (int i = 0; i < FAutoExtensions.Count(); ++i)
        held = held || FAutoExtensions.Item(i)->ExtensionHandle == library.Handle();
    // The handle is read before Close or Release can detach it. With two entry points in one file,
    // the first entry keeps its reference through Release; the second finds the handle held and
    // closes its own, so one reference serves both.
    entry->ExtensionHandle = library.Handle();
    if (held)
        library.Close();
    else
        library.Release();
    FAutoExtensions.Add(std::move(entry));
    // While suspended the entry is only listed; the outermost resume registers it.
    if (!FSuspended && sqlite3_auto_extension != nullptr)
        sqlite3_auto_extension(AsAutoEntry(address));

    TLogging::Log(QStringLiteral("auto extension registered: ") + QFileInfo(fileName).fileName() +
                  QStringLiteral(" (") + entryPoint + QLatin1Char(')'));
    DoAutoExtensionsChanged();
}

void TSQLite3DriverHackExtensions::sqlite3drv_reset_auto_extension()
{
    TSQLite3DriverHack::sqlite3drv_reset_auto_extension();
    ClearAutoExtensions();
}

void TSQLite3DriverHackExtensions::sqlite3drv_suspend_auto_extensions()
{
    ++FSuspendCount;
    // Suspend, suspend, resume, resume counts 1, 2, 1, 0: the engine is reset at the first call
    // and refilled at the last. FSuspended stays false when no reset function is bound, and the
    // resume then registers nothing.
    if (FSuspendCount == 1 && sqlite3_reset_auto_extension != nullptr) {
        sqlite3_reset_auto_extension();
        FSuspended = true;
        if (!FAutoExtensions.IsEmpty())
            TLogging::Log(QStringLiteral("auto extensions suspended: ") + QString::number(FAutoExtensions.Count()));
    }
}

void TSQLite3DriverHackExtensions::sqlite3drv_resume_auto_extensions()
{
    if (FSuspendCount > 0)
        --FSuspendCount;
    if (FSuspendCount > 0 || !FSuspended)
        return;
    FSuspended = false;
    if (sqlite3_auto_extension != nullptr) {
        RegisterListedExtensions();
        if (!FAutoExtensions.IsEmpty())
            TLogging::Log(QStringLiteral("auto extensions resumed: ") + QString::number(FAutoExtensions.Count()));
    }
}

void TSQLite3DriverHackExtensions::RegisterListedExtensions()
{
    if (sqlite3_auto_extension == nullptr)
        return;
    for (int i = 0; i < FAutoExtensions.Count(); ++i) {
        void *address = FAutoExtensions.Item(i)->EntryPointAddr;
        if (address != nullptr)
            sqlite3_auto_extension(AsAutoEntry(address));
    }
}

void TSQLite3DriverHackExtensions::ClearAutoExtensions()
{
    if (!FAutoExtensions.IsEmpty())
        TLogging::Log(QStringLiteral("auto extensions cleared: ") + QString::number(FAutoExtensions.Count()));
    for (int i = 0; i < FAutoExtensions.Count(); ++i)
        RetireHandle(FAutoExtensions.Item(i)->ExtensionHandle);
    FAutoExtensions.Clear();
    FSuspended = false;
    DoAutoExtensionsChanged();
}

void TSQLite3DriverHackExtensions::RetireHandle(void *handle)
{
    if (handle == nullptr)
        return;
    // Entries of one file share a handle, which must be closed once and not once per entry.
    if (std::find(FRetiredHandles.begin(), FRetiredHandles.end(), handle) == FRetiredHandles.end())
        FRetiredHandles.push_back(handle);
}

void TSQLite3DriverHackExtensions::FreeRetiredHandles()
{
    // The list is moved out first, so the member is already empty while the libraries close and no
    // handle in it can be closed a second time.
    const std::vector<void *> handles = std::move(FRetiredHandles);
    FRetiredHandles.clear();
    for (void *handle : handles)
        TDynamicLibrary::CloseHandle(handle);
}

void TSQLite3DriverHackExtensions::BeforeUnloadLibrary()
{
    ClearAutoExtensions();
    TSQLite3DriverHack::BeforeUnloadLibrary();
}

} // namespace Tallowin
