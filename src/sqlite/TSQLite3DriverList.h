// The holder of the process's one SQLite driver, the listing of usable SQLite libraries
// and the choice of the library at start.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct QMetaObject;

namespace Tallowin {

class IBaseSettings;
class TSQLite3Driver;

/// Decides which driver class is instantiated and owns the one driver, created on first use.
/// One process-wide instance (Instance()); tests make their own. Main thread.
class TSQLite3DriverList
{
public:
    TSQLite3DriverList();
    ~TSQLite3DriverList();
    TSQLite3DriverList(const TSQLite3DriverList &) = delete;
    TSQLite3DriverList &operator=(const TSQLite3DriverList &) = delete;

    /// The process-wide holder.
    static TSQLite3DriverList &Instance();

    /// The class of the driver (TSQLite3Driver or a descendant with a Q_INVOKABLE constructor).
    const QMetaObject *DriverClass() const { return FDriverClass; }
    /// Ignored, with a failed assertion logged, once the driver exists.
    void SetDriverClass(const QMetaObject *value);

    /// The driver, created through DriverClass on the first call; never null, starts unloaded.
    TSQLite3Driver *SQLite3Driver();
    /// Whether the driver has been created.
    bool HasDriver() const { return FInstance != nullptr; }

    /// Fills names (and descriptions, when given) with the SQLite libraries of folder (the
    /// program folder when empty) followed by the system's libsqlite3.so.0 and libsqlcipher.so.0,
    /// each file once. The library of this list's driver is never test-loaded: its entry shows
    /// the driver's own name and description.
    void ListSQLiteLibraries(const QString &folder, QStringList &names, QStringList *descriptions = nullptr);

    /// At start: an empty setting becomes the first usable library of the program folder, then
    /// the driver loads the setting's library. True when a library is loaded.
    bool LoadConfiguredLibrary(IBaseSettings &settings);

private:
    const QMetaObject *FDriverClass = nullptr;
    // The driver; owned here, created lazily.
    std::unique_ptr<TSQLite3Driver> FInstance;
};

/// The system's own SQLite libraries that are always candidates, in this order.
QStringList SystemSQLiteLibraries();

/// Whether a library setting names an existing file: a value with a folder must exist at that
/// path; a bare name in the program folder or in the system library folders.
bool SQLiteLibraryExists(const QString &name);

} // namespace Tallowin
