// The SQLite driver: loads a SQLite library at run time and binds its C interface
// through a table of entry points; capability probes, description and keywords.
#pragma once

#include "sqlite/TDynamicLibrary.h"
#include "sqlite/TSQLite3EntryPoints.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace Tallowin {

/// What the loaded library can do, as GetCapabilities reports it.
struct TSQLiteCapabilities
{
    QString Version;
    bool FTS3 = false;
    bool FTS4 = false;
    bool FTS5 = false;
    bool RTREE = false;
    bool ICU = false;
    bool Encryption = false;
    bool EncryptionV2 = false;
    int ThreadSafe = 0;
};

/// One loaded SQLite library and its entry points. The process driver is owned by
/// TSQLite3DriverList; throw-away drivers (library listing) by their caller. Loaded and
/// unloaded on the main thread while no connection is open; the entry-point pointers are then
/// read without locking by every thread that uses the engine.
class TSQLite3Driver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool DriverLoaded READ DriverLoaded)
    Q_PROPERTY(int LoadGeneration READ LoadGeneration)
    Q_PROPERTY(QString DLLFileName READ DLLFileName)

public:
    Q_INVOKABLE TSQLite3Driver();
    ~TSQLite3Driver() override;

    /// A library is loaded and initialised.
    bool DriverLoaded() const { return FDriverLoaded; }
    /// Raised by every successful load and every unload of a loaded library; never decreases.
    int LoadGeneration() const { return FLoadGeneration; }
    /// The name last passed to a successful load; kept after an unload.
    const QString &DLLFileName() const { return FDLLFileName; }
    /// The loaded library (closed on unload).
    const TDynamicLibrary &Library() const { return FLibrary; }

    /// Whether this driver feeds the process-wide SQL keyword list on load and unload.
    /// Only the process driver does; throw-away drivers leave the list to the library in use.
    bool FeedsKeywordList() const { return FFeedsKeywordList; }
    void SetFeedsKeywordList(bool value) { FFeedsKeywordList = value; }

    /// Loads the named library (path or bare name). A name equal to the loaded one (ignoring
    /// case) returns true at once; an empty name while nothing was ever loaded, too.
    virtual bool sqlite3drv_load_library(const QString &libraryName);
    virtual void sqlite3drv_unload_library();

    QString sqlite3drv_libversion() const;
    QString sqlite3drv_filename() const { return FDLLFileName; }
    bool sqlite3drv_driver_present() const;
    /// Change counts of the last statement and of the connection: 0 for no connection.
    long long sqlite3drv_changes(sqlite3 *db) const;
    long long sqlite3drv_total_changes(sqlite3 *db) const;

    bool sqlite3drv_supports_backup() const;
    bool sqlite3drv_supports_recover() const;
    bool sqlite3drv_supports_column_metadata() const;
    bool sqlite3drv_supports_encryption() const;
    bool sqlite3drv_supports_encryption_v2() const;
    bool sqlite3drv_supports_profile() const;
    bool sqlite3drv_supports_keywords() const;

    /// Runs sql on a fresh ":memory:" database; true when it succeeds.
    bool sqlite3drv_can_execute(const char *sql) const;
    bool sqlite3drv_supports_fts3() const;
    bool sqlite3drv_supports_fts4() const;
    bool sqlite3drv_supports_fts5() const;
    bool sqlite3drv_supports_rtree() const;
    bool sqlite3drv_supports_icu() const;
    bool sqlite3drv_supports_table_list() const;

    /// Requires a loaded library.
    TSQLiteCapabilities GetCapabilities() const;
    /// "<file> <version> [<tags>]"; requires a loaded library (callers show "<none>" otherwise).
    /// Runs five probes, each on its own ":memory:" database: compute it once per library.
    QString GetDescription() const;
    /// The library's keyword list; false (list untouched) when it offers none.
    bool GetKeywords(QStringList &keywords) const;

    /// Auto-extension control; the driver class of the process overrides these.
    virtual void sqlite3drv_auto_load_extension(const QString &fileName, const QString &entryPoint);
    virtual void sqlite3drv_reset_auto_extension();
    virtual void sqlite3drv_suspend_auto_extensions();
    virtual void sqlite3drv_resume_auto_extensions();

    /// The message of a failing result code (engine text, else the built-in table).
    QString sqlite3drv_get_error_msg(sqlite3 *db, int errorCode) const;
    /// Raises ESQLiteException for a failing code; errorMessage (engine-allocated) is freed here.
    void sqlite3drv_check_error_msg(sqlite3 *db, int errorCode, char *errorMessage = nullptr) const;
    int sqlite3drv_get_extended_error_code(sqlite3 *db, int errorCode) const;
    /// The engine's byte offset of the last error, -1 when none is known.
    int sqlite3drv_get_error_byte_offset(sqlite3 *db) const;

    void DoAutoExtensionsChanged();

#define TALLOWIN_SQLITE3_DECLARE_ENTRY_POINT(name, result, params) result(*name) params = nullptr;
    TALLOWIN_SQLITE3_REQUIRED_ENTRY_POINTS(TALLOWIN_SQLITE3_DECLARE_ENTRY_POINT)
    TALLOWIN_SQLITE3_OPTIONAL_FIRST_ENTRY_POINTS(TALLOWIN_SQLITE3_DECLARE_ENTRY_POINT)
    TALLOWIN_SQLITE3_OPTIONAL_ENTRY_POINTS(TALLOWIN_SQLITE3_DECLARE_ENTRY_POINT)
#undef TALLOWIN_SQLITE3_DECLARE_ENTRY_POINT

Q_SIGNALS:
    /// The set of auto-extensions changed.
    void AutoExtensionsChanged(Tallowin::TSQLite3Driver *sender);

protected:
    virtual void AfterLoadLibrary();
    virtual void BeforeUnloadLibrary();

    /// Opens the extension library into library and returns its entry point (never null).
    /// ECustomException "Could not load library: ..." or "Entry point ... not found in library: ...".
    static void *OpenExtensionEntryPoint(TDynamicLibrary &library, const QString &fileName, const QString &entryPoint);

private:
    void ClearEntryPoints();

    bool FDriverLoaded = false;
    int FLoadGeneration = 0;
    bool FFeedsKeywordList = false;
    QString FDLLFileName;
    TDynamicLibrary FLibrary;
};

} // namespace Tallowin
