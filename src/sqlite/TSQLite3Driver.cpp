/*
 * Loads an SQLite library at run time and calls it through function pointers that are null while
 * nothing is bound. Loading binds the entry points, initializes the engine and then runs the
 * AfterLoadLibrary hook; unloading goes the opposite way. Features are detected either by testing
 * pointers or by running a small statement in a temporary in-memory database. The remaining
 * methods register automatic extensions and turn engine codes and messages into text or
 * exceptions.
 */
#include "TSQLite3Driver.h"

#include "sql/SQLQuoting.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/SQLiteErrors.h"
#include "sqlite/SQLiteText.h"

#include <QFileInfo>

#include <cstring>
#include <stdexcept>

#include <sqlite3.h>

namespace Tallowin {

namespace {

// Copies a looked-up address into a typed function-pointer field.
template <typename TFunc> bool Bind(const TDynamicLibrary &library, const char *name, TFunc &field)
{
    // The address is copied bytewise because C++ has no portable cast from an object pointer to a
    // function pointer. A missing symbol sets the field to null, which is what the feature tests
    // look for.
    void *address = library.Symbol(name);
    static_assert(sizeof(address) == sizeof(field));
    std::memcpy(&field, &address, sizeof(field));
    return address != nullptr;
}

// Removes every trailing unit up to 0x20, so line ends go as well as blanks: "busy\r\n" has 6
// units and is cut to 4.
QString TrimTrailingBlanksAndControls(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= 0x20)
        --end;
    text.truncate(end);
    return text;
}

} // namespace

TSQLite3Driver::TSQLite3Driver() = default;

TSQLite3Driver::~TSQLite3Driver()
{
    // Virtual dispatch has ended here; subclasses unload in their own destructors first.
    TSQLite3Driver::sqlite3drv_unload_library();
}

bool TSQLite3Driver::sqlite3drv_load_library(const QString &libraryName)
{
    // The short cut holds only while a library is loaded, so that a failed load of another
    // library followed by this one really loads it again. An empty name while nothing was
    // ever loaded matches the empty file name and loads nothing.
    if (libraryName.compare(FDLLFileName, Qt::CaseInsensitive) == 0 && (FDriverLoaded || FDLLFileName.isEmpty()))
        return true;

    // From here on the previous library is gone, even if the new one can't be opened. FDLLFileName
    // keeps the name of the last successful load, which is why the test above also needs
    // FDriverLoaded.
    sqlite3drv_unload_library();

    if (!FLibrary.Open(libraryName))
        return false;

    bool complete = true;
// Once one required symbol is missing, the rest are not looked up and complete stays false.
#define TALLOWIN_SQLITE3_BIND_REQUIRED(name, result, params)                                                           \
    if (complete)                                                                                                      \
        complete = Bind(FLibrary, #name, name);
    TALLOWIN_SQLITE3_REQUIRED_ENTRY_POINTS(TALLOWIN_SQLITE3_BIND_REQUIRED)
#undef TALLOWIN_SQLITE3_BIND_REQUIRED

#define TALLOWIN_SQLITE3_BIND_OPTIONAL(name, result, params) Bind(FLibrary, #name, name);
    TALLOWIN_SQLITE3_OPTIONAL_FIRST_ENTRY_POINTS(TALLOWIN_SQLITE3_BIND_OPTIONAL)
    if (!complete) {
        // FDriverLoaded is still false here, so this closes the library and clears the pointers
        // without calling the hook or sqlite3_shutdown.
        sqlite3drv_unload_library();
        return false;
    }
    TALLOWIN_SQLITE3_OPTIONAL_ENTRY_POINTS(TALLOWIN_SQLITE3_BIND_OPTIONAL)
#undef TALLOWIN_SQLITE3_BIND_OPTIONAL

    FDLLFileName = libraryName;
    sqlite3_initialize();
    FDriverLoaded = true;
    // The counter rises on each successful load and on each unload of a loaded library, so
    // replacing one library by another adds two. A remembered value that differs means that
    // pointers or handles obtained earlier may belong to a library that is gone.
    ++FLoadGeneration;
    // The hook comes last because it calls the engine through the pointers bound above.
    AfterLoadLibrary();
    return true;
}

void TSQLite3Driver::sqlite3drv_unload_library()
{
    const bool wasLoaded = FDriverLoaded;
    // The hook and the shutdown need the library's code, so they must run before it is closed and
    // the pointers are cleared.
    if (FDriverLoaded) {
        BeforeUnloadLibrary();
        sqlite3_shutdown();
    }
    // Closing is not tied to FDriverLoaded, because a load that failed on a missing symbol has
    // opened the library without setting the flag.
    FLibrary.Close();
    ClearEntryPoints();
    if (wasLoaded)
        ++FLoadGeneration;
    FDriverLoaded = false;
}

void TSQLite3Driver::ClearEntryPoints()
{
// Optional pointers must be cleared too: the supports methods and the fallbacks test them against
// null, and an old address would point into a closed library.
#define TALLOWIN_SQLITE3_CLEAR(name, result, params) name = nullptr;
    TALLOWIN_SQLITE3_REQUIRED_ENTRY_POINTS(TALLOWIN_SQLITE3_CLEAR)
    TALLOWIN_SQLITE3_OPTIONAL_FIRST_ENTRY_POINTS(TALLOWIN_SQLITE3_CLEAR)
    TALLOWIN_SQLITE3_OPTIONAL_ENTRY_POINTS(TALLOWIN_SQLITE3_CLEAR)
#undef TALLOWIN_SQLITE3_CLEAR
}

void TSQLite3Driver::AfterLoadLibrary()
{
    if (!FFeedsKeywordList)
        return;
    // The keyword list follows the loaded engine where it can report its keywords; otherwise the
    // defaults are restored, so that no list from an earlier library remains.
    QStringList keywords;
    if (GetKeywords(keywords))
        SetSQLiteKeywords(keywords);
    else
        LoadDefaultKeywords();
}

void TSQLite3Driver::BeforeUnloadLibrary()
{
    if (FFeedsKeywordList)
        LoadDefaultKeywords();
}

QString TSQLite3Driver::sqlite3drv_libversion() const
{
    if (sqlite3_libversion == nullptr)
        return QString();
    return QString::fromUtf8(sqlite3_libversion());
}

bool TSQLite3Driver::sqlite3drv_driver_present() const
{
    if (sqlite3_libversion == nullptr)
        return false;
    const char *version = sqlite3_libversion();
    return version != nullptr && *version != '\0';
}

long long TSQLite3Driver::sqlite3drv_changes(sqlite3 *db) const
{
    if (db == nullptr)
        return 0;
    // The 64-bit counter is preferred where the library exports it. The older function returns an
    // int, which can't represent counts above 2147483647.
    if (sqlite3_changes64 != nullptr)
        return sqlite3_changes64(db);
    return sqlite3_changes(db);
}

long long TSQLite3Driver::sqlite3drv_total_changes(sqlite3 *db) const
{
    if (db == nullptr)
        return 0;
    if (sqlite3_total_changes64 != nullptr)
        return sqlite3_total_changes64(db);
    return sqlite3_total_changes(db);
}

bool TSQLite3Driver::sqlite3drv_supports_backup() const
{
    // The backup functions are usable only as a set, so one missing pointer rules out the feature.
    return sqlite3_backup_init != nullptr && sqlite3_backup_step != nullptr && sqlite3_backup_finish != nullptr &&
           sqlite3_backup_remaining != nullptr && sqlite3_backup_pagecount != nullptr;
}

bool TSQLite3Driver::sqlite3drv_supports_recover() const
{
    return sqlite3_recover_init != nullptr && sqlite3_recover_init_sql != nullptr &&
           sqlite3_recover_config != nullptr && sqlite3_recover_step != nullptr && sqlite3_recover_run != nullptr &&
           sqlite3_recover_errmsg != nullptr && sqlite3_recover_errcode != nullptr && sqlite3_recover_finish != nullptr;
}

bool TSQLite3Driver::sqlite3drv_supports_column_metadata() const
{
    return sqlite3_column_table_name16 != nullptr && sqlite3_column_origin_name16 != nullptr;
}

bool TSQLite3Driver::sqlite3drv_supports_encryption() const
{
    return sqlite3_key != nullptr && sqlite3_rekey != nullptr;
}

bool TSQLite3Driver::sqlite3drv_supports_encryption_v2() const
{
    return sqlite3_key_v2 != nullptr && sqlite3_rekey_v2 != nullptr;
}

bool TSQLite3Driver::sqlite3drv_supports_profile() const
{
    return sqlite3_profile != nullptr;
}

bool TSQLite3Driver::sqlite3drv_supports_keywords() const
{
    return sqlite3_keyword_count != nullptr && sqlite3_keyword_name != nullptr && sqlite3_keyword_check != nullptr;
}

// Tells whether the engine accepts a statement by running it in a new in-memory database. Nothing
// persists between calls, so the probes below can all create a table named test without a clash.
// Any error counts as no support.
bool TSQLite3Driver::sqlite3drv_can_execute(const char *sql) const
{
    if (sqlite3_open == nullptr)
        return false;
    sqlite3 *db = nullptr;
    bool result = false;
    if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
        char *errorMessage = nullptr;
        result = sqlite3_exec(db, sql, nullptr, nullptr, &errorMessage) == SQLITE_OK;
        // The message was allocated by the engine, so it has to be released with the engine's own
        // sqlite3_free.
        if (errorMessage != nullptr)
            sqlite3_free(errorMessage);
    }
    // The engine hands out a handle (to report the failure) even when the open fails.
    if (db != nullptr)
        sqlite3_close(db);
    return result;
}

bool TSQLite3Driver::sqlite3drv_supports_fts3() const
{
    return sqlite3drv_can_execute("create virtual table test using fts3(a, b, c)");
}

bool TSQLite3Driver::sqlite3drv_supports_fts4() const
{
    return sqlite3drv_can_execute("create virtual table test using fts4(a, b, c)");
}

bool TSQLite3Driver::sqlite3drv_supports_fts5() const
{
    return sqlite3drv_can_execute("create virtual table test using fts5(a, b, c)");
}

bool TSQLite3Driver::sqlite3drv_supports_rtree() const
{
    return sqlite3drv_can_execute("create virtual table test using rtree(a, b, c)");
}

bool TSQLite3Driver::sqlite3drv_supports_icu() const
{
    // Compiling this already fails when the function is not registered; when it is, the collation
    // must also load for the probe to succeed.
    return sqlite3drv_can_execute("SELECT icu_load_collation('pl_PL', 'POLISH')");
}

bool TSQLite3Driver::sqlite3drv_supports_table_list() const
{
    return sqlite3drv_can_execute("select 1 from pragma_table_list limit 1");
}

TSQLiteCapabilities TSQLite3Driver::GetCapabilities() const
{
    TSQLiteCapabilities capabilities;
    capabilities.Version = sqlite3drv_libversion();
    capabilities.FTS3 = sqlite3drv_supports_fts3();
    capabilities.FTS4 = sqlite3drv_supports_fts4();
    capabilities.FTS5 = sqlite3drv_supports_fts5();
    capabilities.RTREE = sqlite3drv_supports_rtree();
    capabilities.ICU = sqlite3drv_supports_icu();
    capabilities.Encryption = sqlite3drv_supports_encryption();
    capabilities.EncryptionV2 = sqlite3drv_supports_encryption_v2();
    // Zero is also what the engine reports when built without mutexes, so a missing entry point
    // reads as not thread-safe.
    capabilities.ThreadSafe = sqlite3_threadsafe != nullptr ? sqlite3_threadsafe() : 0;
    return capabilities;
}

QString TSQLite3Driver::GetDescription() const
{
    QString tags;
    if (sqlite3drv_supports_fts3())
        tags += QStringLiteral(" FTS3");
    if (sqlite3drv_supports_fts4())
        tags += QStringLiteral(" FTS4");
    if (sqlite3drv_supports_fts5())
        tags += QStringLiteral(" FTS5");
    if (sqlite3drv_supports_rtree())
        tags += QStringLiteral(" RTREE");
    if (sqlite3drv_supports_icu())
        tags += QStringLiteral(" ICU");
    // Only one encryption tag is shown, and the v2 functions take precedence when both sets are
    // present.
    if (sqlite3drv_supports_encryption_v2())
        tags += QStringLiteral(" ENC2");
    else if (sqlite3drv_supports_encryption())
        tags += QStringLiteral(" ENC");
    // Each tag brings its own leading blank, and trimming drops the first: " FTS5 RTREE" is shown
    // as [FTS5 RTREE]. Without any tags the brackets stay empty.
    const QString result = QFileInfo(FDLLFileName).fileName() + QLatin1Char(' ') + sqlite3drv_libversion() +
                           QStringLiteral(" [") + tags.trimmed() + QLatin1Char(']');
    return result.trimmed();
}

bool TSQLite3Driver::GetKeywords(QStringList &keywords) const
{
    // The caller's list is left untouched when the functions are missing; it is cleared only once
    // it can be refilled.
    if (!sqlite3drv_supports_keywords())
        return false;
    keywords.clear();
    const int count = sqlite3_keyword_count();
    for (int i = 0; i < count; ++i) {
        const char *name = nullptr;
        int length = 0;
        if (sqlite3_keyword_name(i, &name, &length) != SQLITE_OK || name == nullptr || length <= 0)
            continue;
        // The length is required because the engine's keyword names are not zero-terminated.
        keywords.append(QString::fromUtf8(name, length));
    }
    return true;
}

void *TSQLite3Driver::OpenExtensionEntryPoint(TDynamicLibrary &library, const QString &fileName,
                                              const QString &entryPoint)
{
    // The caller supplies the library object, so it controls how long the returned address stays
    // valid. Both failures throw, and the first message includes the loader's own error text.
    if (!library.Open(fileName))
        throw ECustomException(QStringLiteral("Could not load library: ") + fileName + QStringLiteral("\r\n") +
                               library.ErrorText());
    void *address = library.Symbol(entryPoint.toUtf8().constData());
    if (address == nullptr)
        throw ECustomException(QStringLiteral("Entry point ") + entryPoint + QStringLiteral(" not found in library: ") +
                               fileName);
    return address;
}

void TSQLite3Driver::sqlite3drv_auto_load_extension(const QString &fileName, const QString &entryPoint)
{
    TDynamicLibrary library;
    void *address = OpenExtensionEntryPoint(library, fileName, entryPoint);
    void (*entry)(void) = nullptr;
    std::memcpy(&entry, &address, sizeof(entry));
    // The engine keeps this address for the whole process and calls it for each connection opened
    // later, so the extension's code must stay in memory.
    sqlite3_auto_extension(entry);
    // The extension stays loaded for the rest of the process.
    library.Release();
    DoAutoExtensionsChanged();
}

void TSQLite3Driver::sqlite3drv_reset_auto_extension()
{
    sqlite3_reset_auto_extension();
    DoAutoExtensionsChanged();
}

void TSQLite3Driver::sqlite3drv_suspend_auto_extensions() {}

void TSQLite3Driver::sqlite3drv_resume_auto_extensions() {}

void TSQLite3Driver::DoAutoExtensionsChanged()
{
    Q_EMIT AutoExtensionsChanged(this);
}

int TSQLite3Driver::sqlite3drv_get_extended_error_code(sqlite3 *db, int errorCode) const
{
    if (db != nullptr && sqlite3_extended_errcode != nullptr) {
        const int extended = sqlite3_extended_errcode(db);
        // The low byte of an extended code is its primary code. SQLITE_CONSTRAINT_UNIQUE is 2067,
        // or 8 * 256 + 19, so it refines 19. If the connection's last error belongs to another
        // primary code, the given code is returned unchanged.
        if (extended != errorCode && (extended & 0xFF) == errorCode)
            return extended;
    }
    return errorCode;
}

int TSQLite3Driver::sqlite3drv_get_error_byte_offset(sqlite3 *db) const
{
    if (db != nullptr && sqlite3_error_offset != nullptr)
        return sqlite3_error_offset(db);
    // The engine itself uses -1 for an error without a position, so callers need to handle only
    // one such value.
    return -1;
}

QString TSQLite3Driver::sqlite3drv_get_error_msg(sqlite3 *db, int errorCode) const
{
    if (errorCode == SQLITE_ROW || errorCode == SQLITE_DONE)
        return QString();
    QString message;
    if (db != nullptr && sqlite3_errmsg16 != nullptr) {
        message = Utf16Text(sqlite3_errmsg16(db));
    }
    // This is the engine's text for SQLITE_OK: the connection has recorded no error of its own, so
    // the text for the code is used instead.
    if (message.compare(QLatin1String("not an error"), Qt::CaseInsensitive) == 0)
        message.clear();
    message = TrimTrailingBlanksAndControls(message);
    const int extended = sqlite3drv_get_extended_error_code(db, errorCode);
    if (message.isEmpty())
        return SQLiteErrorText(extended);
    // Trailing blanks are already gone, so a message that ends in a colon lacks its detail, and
    // the text for the code completes it.
    if (message.endsWith(QLatin1Char(':')))
        return message + QLatin1Char(' ') + SQLiteErrorText(extended);
    return message;
}

// Takes over errorMessage and releases it on every path, so the caller must not use it afterwards.
// A null pointer means the text is taken from the connection instead.
void TSQLite3Driver::sqlite3drv_check_error_msg(sqlite3 *db, int errorCode, char *errorMessage) const
{
    if (errorCode == SQLITE_OK || errorCode == SQLITE_ROW || errorCode == SQLITE_DONE) {
        // Nothing to report, but the engine's text is still ours to release.
        if (errorMessage != nullptr && sqlite3_free != nullptr)
            sqlite3_free(errorMessage);
        return;
    }
    QString message;
    if (errorMessage != nullptr) {
        // The text is copied into the QString before the engine's buffer is freed.
        message = QString::fromUtf8(errorMessage);
        if (sqlite3_free != nullptr)
            sqlite3_free(errorMessage);
    } else {
        message = sqlite3drv_get_error_msg(db, errorCode);
    }
    if (message.isEmpty())
        return;
    ESQLiteException error(message);
    error.SetParam(QStringLiteral("ErrorCode"), QString::number(errorCode));
    const int extended = sqlite3drv_get_extended_error_code(db, errorCode);
    // The extended code is attached only when it says more than ErrorCode, so a handler can't
    // expect the parameter on every error.
    if (extended != errorCode)
        error.SetParam(QStringLiteral("ExtendedErrorCode"), QString::number(extended));
    throw error;
}

} // namespace Tallowin
