/*
 * Finds out which SQL functions and collations an extension registers by running its entry point
 * on a scratch connection with a doctored copy of the engine's API table. Seven registration
 * members of the copy lead to wrappers that call the engine's own routine and then note the call
 * in the inventory being taken. The wrappers reach that inventory and the saved members through
 * one global recorder, so an inventory runs under the driver lock. The copy itself is built on
 * first use after a load and kept until the library is unloaded.
 */
#include "TSQLite3DriverHackExtensionDetail.h"

#include "foundation/TLogging.h"
#include "sqlite/SQLiteApiRoutineExports_p.h"
#include "sqlite/SQLiteText.h"
#include "sqlite/TSQLite3DriverList.h"
#include "sqlite/TSQLiteExtensionInfo.h"

#include <cstddef>
#include <cstring>
#include <iterator>

// The structure of the extension API table only; no macro redirects engine calls here.
#define SQLITE_CORE 1
#include <sqlite3ext.h>

namespace Tallowin {

namespace {

// The table is treated as a plain array of pointers. The export names are looked up by the same
// index, so the assertion stops the build when the header and the name list differ in length.
constexpr int GTableMembers = int(sizeof(sqlite3_api_routines) / sizeof(void *));
static_assert(std::size(SQLiteApiRoutineExports) == size_t(GTableMembers));

using TCreateCollation = decltype(sqlite3_api_routines::create_collation);
using TCreateCollationV2 = decltype(sqlite3_api_routines::create_collation_v2);
using TCreateCollation16 = decltype(sqlite3_api_routines::create_collation16);
using TCreateFunction = decltype(sqlite3_api_routines::create_function);
using TCreateFunction16 = decltype(sqlite3_api_routines::create_function16);
using TCreateFunctionV2 = decltype(sqlite3_api_routines::create_function_v2);
using TCreateWindowFunction = decltype(sqlite3_api_routines::create_window_function);

/// The recording state of the one inventory that may run (under the driver lock): the engine's
/// own members and the inventory that receives the records. Valid between patching and restoring.
struct TRecorder
{
    // Null outside an inventory; the record functions then drop the call.
    TExtensionInventory *Target = nullptr;
    TCreateCollation CreateCollation = nullptr;
    TCreateCollationV2 CreateCollationV2 = nullptr;
    TCreateCollation16 CreateCollation16 = nullptr;
    TCreateFunction CreateFunction = nullptr;
    TCreateFunction16 CreateFunction16 = nullptr;
    TCreateFunctionV2 CreateFunctionV2 = nullptr;
    TCreateWindowFunction CreateWindowFunction = nullptr;
};

// Global because the wrappers must have exactly the engine's signatures, which leave no room for a
// pointer to the inventory.
TRecorder GRecorder;

QString Utf8Name(const char *name)
{
    return name != nullptr ? QString::fromUtf8(name) : QString();
}

// Recording never lets an exception reach the engine's or the extension's frames.
void RecordFunction(const QString &name, const char *installFunction, int args, int textRep) noexcept
{
    try {
        if (GRecorder.Target != nullptr)
            GRecorder.Target->Functions.push_back({name, QString::fromLatin1(installFunction), args, textRep});
    } catch (...) {
        TLogging::Log(QStringLiteral("extension inventory: a function could not be recorded"));
    }
}

void RecordCollation(const QString &name, const char *installFunction, int textRep) noexcept
{
    try {
        if (GRecorder.Target != nullptr)
            GRecorder.Target->Collations.push_back({name, QString::fromLatin1(installFunction), textRep});
    } catch (...) {
        TLogging::Log(QStringLiteral("extension inventory: a collation could not be recorded"));
    }
}

// Reached when a wrapper is called while its saved member is empty, for instance through a pointer
// the extension kept after the recorder was reset. The extension gets an error code instead of a
// call through a null pointer.
int ReportMissingMember() noexcept
{
    TLogging::Log(QStringLiteral("Assertion failure"), QStringLiteral("extension inventory wrapper without member"));
    return SQLITE_MISUSE;
}

// The engine's routine runs first and its result goes back unchanged, so the extension behaves as
// it would without the wrapper. The record is made whatever the result is, and a name registered
// twice gives two records. The other wrappers follow the same pattern.
int WrapCreateCollation(sqlite3 *db, const char *name, int textRep, void *arg,
                        int (*compare)(void *, int, const void *, int, const void *))
{
    if (GRecorder.CreateCollation == nullptr)
        return ReportMissingMember();
    const int rc = GRecorder.CreateCollation(db, name, textRep, arg, compare);
    RecordCollation(Utf8Name(name), "sqlite3_create_collation", textRep);
    return rc;
}

int WrapCreateCollationV2(sqlite3 *db, const char *name, int textRep, void *arg,
                          int (*compare)(void *, int, const void *, int, const void *), void (*destroy)(void *))
{
    if (GRecorder.CreateCollationV2 == nullptr)
        return ReportMissingMember();
    const int rc = GRecorder.CreateCollationV2(db, name, textRep, arg, compare, destroy);
    RecordCollation(Utf8Name(name), "sqlite3_create_collation_v2", textRep);
    return rc;
}

int WrapCreateCollation16(sqlite3 *db, const void *name, int textRep, void *arg,
                          int (*compare)(void *, int, const void *, int, const void *))
{
    if (GRecorder.CreateCollation16 == nullptr)
        return ReportMissingMember();
    const int rc = GRecorder.CreateCollation16(db, name, textRep, arg, compare);
    // This variant receives its name as UTF-16, hence the other conversion; the record holds a
    // QString either way.
    RecordCollation(Utf16Text(name), "sqlite3_create_collation16", textRep);
    return rc;
}

int WrapCreateFunction(sqlite3 *db, const char *name, int args, int textRep, void *arg,
                       void (*func)(sqlite3_context *, int, sqlite3_value **),
                       void (*step)(sqlite3_context *, int, sqlite3_value **), void (*final)(sqlite3_context *))
{
    if (GRecorder.CreateFunction == nullptr)
        return ReportMissingMember();
    const int rc = GRecorder.CreateFunction(db, name, args, textRep, arg, func, step, final);
    // Only name, argument count and text representation are kept, so a record does not tell a
    // scalar function from an aggregate. An argument count of -1 is SQLite's mark for any number
    // of arguments.
    RecordFunction(Utf8Name(name), "sqlite3_create_function", args, textRep);
    return rc;
}

int WrapCreateFunction16(sqlite3 *db, const void *name, int args, int textRep, void *arg,
                         void (*func)(sqlite3_context *, int, sqlite3_value **),
                         void (*step)(sqlite3_context *, int, sqlite3_value **), void (*final)(sqlite3_context *))
{
    if (GRecorder.CreateFunction16 == nullptr)
        return ReportMissingMember();
    const int rc = GRecorder.CreateFunction16(db, name, args, textRep, arg, func, step, final);
    RecordFunction(Utf16Text(name), "sqlite3_create_function16", args, textRep);
    return rc;
}

int WrapCreateFunctionV2(sqlite3 *db, const char *name, int args, int textRep, void *arg,
                         void (*func)(sqlite3_context *, int, sqlite3_value **),
                         void (*step)(sqlite3_context *, int, sqlite3_value **), void (*final)(sqlite3_context *),
                         void (*destroy)(void *))
{
    if (GRecorder.CreateFunctionV2 == nullptr)
        return ReportMissingMember();
    // The destroy callback is passed on untouched: the engine alone decides when the extension's
    // data is released.
    const int rc = GRecorder.CreateFunctionV2(db, name, args, textRep, arg, func, step, final, destroy);
    RecordFunction(Utf8Name(name), "sqlite3_create_function_v2", args, textRep);
    return rc;
}

int WrapCreateWindowFunction(sqlite3 *db, const char *name, int args, int textRep, void *arg,
                             void (*step)(sqlite3_context *, int, sqlite3_value **), void (*final)(sqlite3_context *),
                             void (*value)(sqlite3_context *),
                             void (*inverse)(sqlite3_context *, int, sqlite3_value **), void (*destroy)(void *))
{
    if (GRecorder.CreateWindowFunction == nullptr)
        return ReportMissingMember();
    const int rc = GRecorder.CreateWindowFunction(db, name, args, textRep, arg, step, final, value, inverse, destroy);
    RecordFunction(Utf8Name(name), "sqlite3_create_window_function", args, textRep);
    return rc;
}

using TExtensionEntry = int (*)(sqlite3 *, char **, const sqlite3_api_routines *);

/// Patches the seven wrappers into the copy and puts the engine's members back when it goes,
/// whatever the extension did meanwhile.
class TPatchedCopy
{
public:
    TPatchedCopy(sqlite3_api_routines &copy, int members, TExtensionInventory &target) : FCopy(copy)
    {
        // Reset first, so that no member saved from an earlier library stays behind for a slot
        // that is not patched this time.
        GRecorder = TRecorder();
        GRecorder.Target = &target;
        Patch(&sqlite3_api_routines::create_collation, &WrapCreateCollation, GRecorder.CreateCollation, members);
        Patch(&sqlite3_api_routines::create_collation_v2, &WrapCreateCollationV2, GRecorder.CreateCollationV2, members);
        Patch(&sqlite3_api_routines::create_collation16, &WrapCreateCollation16, GRecorder.CreateCollation16, members);
        Patch(&sqlite3_api_routines::create_function, &WrapCreateFunction, GRecorder.CreateFunction, members);
        Patch(&sqlite3_api_routines::create_function16, &WrapCreateFunction16, GRecorder.CreateFunction16, members);
        Patch(&sqlite3_api_routines::create_function_v2, &WrapCreateFunctionV2, GRecorder.CreateFunctionV2, members);
        Patch(&sqlite3_api_routines::create_window_function, &WrapCreateWindowFunction, GRecorder.CreateWindowFunction,
              members);
    }
    // The members must go back before the recorder is cleared, because the recorder holds the only
    // saved pointers used here. Afterwards the copy calls the engine directly again, which matters
    // to an extension that stays loaded and keeps using it.
    ~TPatchedCopy()
    {
        Restore(&sqlite3_api_routines::create_collation, GRecorder.CreateCollation);
        Restore(&sqlite3_api_routines::create_collation_v2, GRecorder.CreateCollationV2);
        Restore(&sqlite3_api_routines::create_collation16, GRecorder.CreateCollation16);
        Restore(&sqlite3_api_routines::create_function, GRecorder.CreateFunction);
        Restore(&sqlite3_api_routines::create_function16, GRecorder.CreateFunction16);
        Restore(&sqlite3_api_routines::create_function_v2, GRecorder.CreateFunctionV2);
        Restore(&sqlite3_api_routines::create_window_function, GRecorder.CreateWindowFunction);
        GRecorder = TRecorder();
    }
    TPatchedCopy(const TPatchedCopy &) = delete;
    TPatchedCopy &operator=(const TPatchedCopy &) = delete;

private:
    template <typename TMember>
    void Patch(TMember sqlite3_api_routines::*member, TMember wrapper, TMember &saved, int members)
    {
        // A member the library's table does not have stays empty: nothing to wrap.
        const auto offset = reinterpret_cast<const char *>(&(FCopy.*member)) - reinterpret_cast<const char *>(&FCopy);
        // The byte offset divided by the pointer size gives the slot index. With 8-byte pointers a
        // member at offset 48 is slot 6: it is skipped when the library's table has 6 members and
        // considered when it has 7. A slot that is null within the table is left alone too.
        if (offset / std::ptrdiff_t(sizeof(void *)) >= members || FCopy.*member == nullptr)
            return;
        saved = FCopy.*member;
        FCopy.*member = wrapper;
    }
    template <typename TMember> void Restore(TMember sqlite3_api_routines::*member, TMember saved)
    {
        // An empty saved pointer means that the slot was never patched, so its null stays.
        if (saved != nullptr)
            FCopy.*member = saved;
    }

    sqlite3_api_routines &FCopy;
};

} // namespace

TSQLite3DriverHackExtensionDetail::~TSQLite3DriverHackExtensionDetail()
{
    // Listeners must not receive signals from an object that is already being destroyed.
    blockSignals(true);
    TSQLite3DriverHackExtensionDetail::sqlite3drv_unload_library();
}

void TSQLite3DriverHackExtensionDetail::sqlite3drv_unload_library()
{
    TSQLite3DriverHackExtensions::sqlite3drv_unload_library();
    // No extension can reach the copy once the engine and the retired libraries are gone.
    FApiCopy.clear();
    // Together with the emptied buffer this makes the next inventory build a new copy from the
    // table of the library loaded then.
    FApiCopyMembers = 0;
}

void TSQLite3DriverHackExtensionDetail::PrepareApiCopy()
{
    // Built once per loaded library. Extensions commonly store the table pointer they are given,
    // so the buffer must keep its address until the unload and is not filled anew for each
    // inventory.
    if (!FApiCopy.empty() || ApiRoutines() == nullptr)
        return;
    // The table of an older library ends earlier than the structure of our header; its length
    // is that of the last member whose routine the library exports, so nothing beyond the
    // library's own table is read.
    int members = 0;
    // Searches from the end, so gaps further down do not matter: if slot 7 is the highest one
    // exported, the length is 8. If no name is found the length stays 0 and the copy holds only
    // nulls.
    for (int i = GTableMembers - 1; i >= 0 && members == 0; --i) {
        if (Library().Symbol(SQLiteApiRoutineExports[i]) != nullptr)
            members = i + 1;
    }
    // Allocated at the full length of our header's structure, with nulls past the library's own
    // members. Reading a later member therefore yields null and stays inside the buffer.
    FApiCopy.assign(size_t(GTableMembers), nullptr);
    std::memcpy(FApiCopy.data(), ApiRoutines(), size_t(members) * sizeof(void *));
    FApiCopyMembers = members;
}

// The result is empty when no table was captured, the file does not open, the entry point is
// missing or no connection is created; the caller cannot tell these from an extension that
// registers nothing.
TExtensionInventory TSQLite3DriverHackExtensionDetail::TakeInventory(const QString &fileName, const QString &entryPoint)
{
    TExtensionInventory inventory;
    if (!DriverLoaded() || ApiRoutines() == nullptr)
        return inventory;

    // Taken after the early return above, so each path that locks also reaches the unlock at the
    // end.
    Lock();
    // Only the extension under study runs on the scratch connection.
    sqlite3_reset_auto_extension();
    PrepareApiCopy();
    {
        auto *copy = reinterpret_cast<sqlite3_api_routines *>(FApiCopy.data());
        // Declared before the library and therefore destroyed after it: the wrappers stay in place
        // for as long as the local library object exists.
        TPatchedCopy patched(*copy, FApiCopyMembers, inventory);
        TDynamicLibrary library;
        if (library.Open(fileName)) {
            void *address = library.Symbol(entryPoint.toUtf8().constData());
            if (address != nullptr) {
                TExtensionEntry entry = nullptr;
                // Copies the bits of the address, since C++ does not guarantee a direct cast from
                // an object pointer to a function pointer.
                std::memcpy(&entry, &address, sizeof(entry));
                sqlite3 *db = nullptr;
                sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
                if (db != nullptr) {
                    char *errorMessage = nullptr;
                    // The extension receives the copy instead of the engine's table, so its
                    // registrations through the table arrive at the wrappers. The result code is
                    // not used: whatever was recorded before a failure stays in the inventory.
                    entry(db, &errorMessage, copy);
                    if (errorMessage != nullptr)
                        sqlite3_free(errorMessage);
                    // The connection is closed while the library object is still in scope, because
                    // closing can run destroy callbacks that lie in the extension's code. The
                    // newer call accepts a connection with unfinished statements; libraries
                    // without it get the older one.
                    if (sqlite3_close_v2 != nullptr)
                        sqlite3_close_v2(db);
                    else
                        sqlite3_close(db);
                }
            }
        }
    }
    // The auto-extensions are put back as they were found: none while suspended.
    sqlite3_reset_auto_extension();
    // The engine's auto-extension list is process-wide and was emptied above; without this step,
    // connections opened later would lack the listed extensions.
    if (!Suspended())
        RegisterListedExtensions();
    Unlock();
    return inventory;
}

// Both lists are cleared before the inventory is taken, so a failed one leaves them empty and not
// with old entries. Records are added in the order in which the extension registered them.
void TSQLite3DriverHackExtensionDetail::UpdateExtensionInfo(TSQLiteExtensionInfo &extensionInfo)
{
    extensionInfo.Functions()->Clear();
    extensionInfo.Collations()->Clear();
    const TExtensionInventory inventory = TakeInventory(extensionInfo.FileName(), extensionInfo.EntryPoint());
    for (const TRecordedFunction &recorded : inventory.Functions) {
        auto function = std::make_unique<TSQLiteFunction>();
        function->SetName(recorded.Name);
        function->SetInstallFunction(recorded.InstallFunction);
        function->SetArgs(recorded.Args);
        function->SetTextRep(recorded.TextRep);
        // Ownership of the new object passes to the list.
        extensionInfo.Functions()->Add(std::move(function));
    }
    for (const TRecordedCollation &recorded : inventory.Collations) {
        auto collation = std::make_unique<TSQLiteCollation>();
        collation->SetName(recorded.Name);
        collation->SetInstallFunction(recorded.InstallFunction);
        collation->SetTextRep(recorded.TextRep);
        extensionInfo.Collations()->Add(std::move(collation));
    }
}

// The classes are handed over as meta objects, not instances, and the one that takes inventories
// comes last.
void RegisterSQLiteDriverClasses(TSQLite3DriverList &list)
{
    list.SetDriverClass(&TSQLite3DriverHack::staticMetaObject);
    list.SetDriverClass(&TSQLite3DriverHackExtensions::staticMetaObject);
    list.SetDriverClass(&TSQLite3DriverHackExtensionDetail::staticMetaObject);
}

} // namespace Tallowin
