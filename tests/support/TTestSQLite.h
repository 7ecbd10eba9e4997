// SQLite for tests, loaded at run time from "libsqlite3.so.0" (never linked), with the few entry
// points tests need and a small owning connection.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace Tallowin::Test {

/// The system's SQLite library, loaded once per process with RTLD_NOW | RTLD_LOCAL and kept
/// loaded until the process ends. The entry points are plain C function pointers, null while the
/// library is missing. Read-only after loading; usable from any thread.
class TTestSQLiteLibrary
{
public:
    /// The process-wide instance; the library is loaded on first use.
    static const TTestSQLiteLibrary &Instance();

    bool IsLoaded() const { return FLoaded; }
    /// Why loading failed (empty when loaded).
    const QString &LoadError() const { return FLoadError; }
    /// The library's version text (sqlite3_libversion), empty when not loaded.
    QString Version() const;

    /// sqlite3_complete of UTF-8 text (which must end in a NUL byte, as QByteArray's data does).
    bool IsComplete(const QByteArray &utf8) const { return FComplete(utf8.constData()) != 0; }

    /// The statements SQLite sees in a script: at each ";", the text from the current statement's
    /// start is one statement when sqlite3_complete accepts it; the rest after the last one is added
    /// when not empty. Linear in the script's length (each statement is looked at from its start).
    QStringList SplitByComplete(const QString &script) const;

    int (*FOpenV2)(const char *, sqlite3 **, int, const char *) = nullptr;
    int (*FCloseV2)(sqlite3 *) = nullptr;
    int (*FPrepareV2)(sqlite3 *, const char *, int, sqlite3_stmt **, const char **) = nullptr;
    int (*FStep)(sqlite3_stmt *) = nullptr;
    int (*FReset)(sqlite3_stmt *) = nullptr;
    int (*FFinalize)(sqlite3_stmt *) = nullptr;
    const char *(*FErrmsg)(sqlite3 *) = nullptr;
    int (*FErrcode)(sqlite3 *) = nullptr;
    int (*FExtendedErrcode)(sqlite3 *) = nullptr;
    int (*FExec)(sqlite3 *, const char *, int (*)(void *, int, char **, char **), void *, char **) = nullptr;
    int (*FComplete)(const char *) = nullptr;
    int (*FChanges)(sqlite3 *) = nullptr;
    int (*FColumnCount)(sqlite3_stmt *) = nullptr;
    int (*FColumnType)(sqlite3_stmt *, int) = nullptr;
    const char *(*FColumnName)(sqlite3_stmt *, int) = nullptr;
    const unsigned char *(*FColumnText)(sqlite3_stmt *, int) = nullptr;
    std::int64_t (*FColumnInt64)(sqlite3_stmt *, int) = nullptr;
    double (*FColumnDouble)(sqlite3_stmt *, int) = nullptr;
    const void *(*FColumnBlob)(sqlite3_stmt *, int) = nullptr;
    int (*FColumnBytes)(sqlite3_stmt *, int) = nullptr;
    int (*FBindParameterCount)(sqlite3_stmt *) = nullptr;
    int (*FBindText)(sqlite3_stmt *, int, const char *, int, void (*)(void *)) = nullptr;
    int (*FBindInt64)(sqlite3_stmt *, int, std::int64_t) = nullptr;
    int (*FBindDouble)(sqlite3_stmt *, int, double) = nullptr;
    int (*FBindBlob)(sqlite3_stmt *, int, const void *, int, void (*)(void *)) = nullptr;
    int (*FBindNull)(sqlite3_stmt *, int) = nullptr;
    void (*FFree)(void *) = nullptr;
    const char *(*FLibversion)() = nullptr;

private:
    TTestSQLiteLibrary();

    bool FLoaded = false;
    QString FLoadError;
};

/// One connection of the test library; closed by the destructor. Used on the creating thread.
class TTestSQLiteConnection
{
public:
    /// Opens (and creates) the file, or an in-memory database for ":memory:".
    explicit TTestSQLiteConnection(const QString &fileName = QStringLiteral(":memory:"));
    ~TTestSQLiteConnection();
    TTestSQLiteConnection(const TTestSQLiteConnection &) = delete;
    TTestSQLiteConnection &operator=(const TTestSQLiteConnection &) = delete;

    bool IsOpen() const { return FDb != nullptr; }
    sqlite3 *Handle() const { return FDb; }

    /// Runs the SQL text (one or more statements); the engine's message, or empty on success.
    QString Exec(const QString &sql) const;

    /// Prepares the first statement of the text and finalizes it; the engine's message, or empty.
    QString PrepareError(const QString &sql) const;

private:
    sqlite3 *FDb = nullptr;
};

} // namespace Tallowin::Test
