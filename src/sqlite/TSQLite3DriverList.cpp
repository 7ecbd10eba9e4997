/*
 * Owns the one driver of the process and finds SQLite libraries for it to load. The driver class
 * can be changed until SQLite3Driver first creates the instance; from then on it is fixed. Listing
 * tries each distinct candidate file on a temporary driver, except the library already in use,
 * which is described by the real driver. At start, LoadConfiguredLibrary fills an empty setting
 * from that listing, creates the driver and lets it load the chosen library.
 */
#include "TSQLite3DriverList.h"

#include "foundation/TLogging.h"
#include "sqlite/IBaseSettings.h"
#include "sqlite/TSQLite3Driver.h"

#include <QDir>
#include <QFileInfo>

#include <fenv.h>
#include <vector>

namespace Tallowin {

namespace {

// Where the dynamic loader of this platform finds the system's libraries.
const char *const GSystemLibraryFolders[] = {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/local/lib",
                                             "/usr/lib", "/lib"};

} // namespace

QStringList SystemSQLiteLibraries()
{
    return {QStringLiteral("libsqlite3.so.0"), QStringLiteral("libsqlcipher.so.0")};
}

// Tests only that a file is there, not that it loads or is SQLite. A relative value such as
// "lib/x.so" contains a slash, so it is looked up from the current directory and not from the
// program folder.
bool SQLiteLibraryExists(const QString &name)
{
    if (name.isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')))
        return QFileInfo(name).isFile();
    if (QFileInfo(QDir(TDynamicLibrary::ProgramFolder()).filePath(name)).isFile())
        return true;
    for (const char *folder : GSystemLibraryFolders) {
        if (QFileInfo(QDir(QString::fromLatin1(folder)).filePath(name)).isFile())
            return true;
    }
    return false;
}

TSQLite3DriverList::TSQLite3DriverList()
{
    // The engine and extension libraries run with all floating-point exceptions masked; threads
    // created from here on inherit the masked state.
    fedisableexcept(FE_ALL_EXCEPT);
    FDriverClass = &TSQLite3Driver::staticMetaObject;
}

// Defaulted here and not in the header, because the unique_ptr needs the complete TSQLite3Driver
// type to delete it.
TSQLite3DriverList::~TSQLite3DriverList() = default;

TSQLite3DriverList &TSQLite3DriverList::Instance()
{
    static TSQLite3DriverList instance;
    return instance;
}

void TSQLite3DriverList::SetDriverClass(const QMetaObject *value)
{
    if (FInstance != nullptr) {
        TLogging::Log(QStringLiteral("Assertion failure"),
                      QStringLiteral("Cannot change driver class: at least one driver is already loaded"));
        return;
    }
    // A null or unrelated class is ignored without a log entry, and the earlier choice stays.
    if (value != nullptr && value->inherits(&TSQLite3Driver::staticMetaObject))
        FDriverClass = value;
}

TSQLite3Driver *TSQLite3DriverList::SQLite3Driver()
{
    if (FInstance == nullptr) {
        QObject *created = FDriverClass->newInstance();
        auto *driver = qobject_cast<TSQLite3Driver *>(created);
        // newInstance gives null when the class has no invokable constructor. The plain driver
        // then takes its place, which is how the result is never null.
        if (driver == nullptr) {
            delete created;
            driver = new TSQLite3Driver();
        }
        FInstance.reset(driver);
        FInstance->SetFeedsKeywordList(true);
    }
    return FInstance.get();
}

void TSQLite3DriverList::ListSQLiteLibraries(const QString &folder, QStringList &names, QStringList *descriptions)
{
    names.clear();
    if (descriptions != nullptr)
        descriptions->clear();
    const QString dir = folder.isEmpty() ? TDynamicLibrary::ProgramFolder() : folder;

    struct TCandidate
    {
        QString LoaderName;
        QString ListedName;
    };
    std::vector<TCandidate> candidates;
    // The entries come unsorted, so when two names lead to one file, the directory order decides
    // which name is listed. It also decides which library counts as the first.
    const QStringList files =
        QDir(dir).entryList({QStringLiteral("*.so*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &file : files)
        candidates.push_back({QDir(dir).filePath(file), file});
    for (const QString &system : SystemSQLiteLibraries())
        candidates.push_back({system, system});

    // A reference to every candidate stays open until the listing ends: the loader hands out one
    // handle per file, so two names of one file show as the same handle, and no handle can be
    // reused by another file meanwhile.
    std::vector<TDynamicLibrary> seen;
    // Null while no driver exists or its library is not loaded; the comparison below then never
    // matches.
    const void *inUse = FInstance != nullptr ? FInstance->Library().Handle() : nullptr;
    for (const TCandidate &candidate : candidates) {
        TDynamicLibrary probe;
        if (!probe.Open(candidate.LoaderName))
            continue;
        bool duplicate = false;
        for (const TDynamicLibrary &earlier : seen)
            duplicate = duplicate || earlier.Handle() == probe.Handle();
        if (duplicate)
            continue;
        const void *handle = probe.Handle();
        // Kept even if the file turns out not to be SQLite, so a second name of it is skipped
        // without another trial load.
        seen.push_back(std::move(probe));

        if (inUse != nullptr && handle == inUse) {
            // The library in use is never loaded a second time: its shutdown would stop the engine.
            names.append(FInstance->DLLFileName());
            if (descriptions != nullptr)
                descriptions->append(FInstance->GetDescription());
            continue;
        }
        TSQLite3Driver throwAway;
        if (!throwAway.sqlite3drv_load_library(candidate.LoaderName))
            continue;
        names.append(candidate.ListedName);
        if (descriptions != nullptr)
            descriptions->append(throwAway.GetDescription());
    }
}

bool TSQLite3DriverList::LoadConfiguredLibrary(IBaseSettings &settings)
{
    // The listing also holds the system's libraries after those of the folder, so one of them is
    // chosen when the program folder has none that loads. With no candidate at all the setting
    // stays empty and the result is false.
    if (settings.SQLiteLibrary().isEmpty()) {
        QStringList candidates;
        ListSQLiteLibraries(TDynamicLibrary::ProgramFolder(), candidates);
        if (!candidates.isEmpty())
            settings.SetSQLiteLibrary(candidates.first());
    }
    // Created even when no library is configured, so SetDriverClass has no effect after this call.
    TSQLite3Driver *driver = SQLite3Driver();
    const QString library = settings.SQLiteLibrary();
    if (library.isEmpty())
        return false;
    return driver->sqlite3drv_load_library(library) && driver->DriverLoaded();
}

} // namespace Tallowin
