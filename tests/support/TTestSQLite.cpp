/*
 * Loads the system's SQLite library at run time and lets tests run SQL through it directly. The
 * library object resolves its entry points once per process, and each connection makes its calls
 * through that shared instance. Errors come back as text, with an empty string for success; a
 * connection that did not open answers with a fixed message instead of calling SQLite.
 */
#include "TTestSQLite.h"

#include <dlfcn.h>
#include <sqlite3.h>

namespace Tallowin::Test {

namespace {

// F is deduced from the pointer passed in, so one template serves every signature. The cast is
// unchecked: the name and the type of the pointer must belong together. The error keeps the first
// missing name only.
template <typename F> bool Bind(void *handle, const char *name, F &target, QString &error)
{
    target = reinterpret_cast<F>(dlsym(handle, name));
    if (!target && error.isEmpty())
        error = QStringLiteral("libsqlite3.so.0 has no entry point %1").arg(QLatin1String(name));
    return target != nullptr;
}

} // namespace

TTestSQLiteLibrary::TTestSQLiteLibrary()
{
    // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps these
    // symbols out of the lookups of libraries loaded afterwards.
    void *handle = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror describes the latest failure and clears it, so it is read before any other dl
        // call.
        FLoadError = QString::fromLocal8Bit(dlerror());
        return;
    }
    // The handle is never closed: the pointers stay valid for the whole test process.
    bool ok = true;
    // "&=" does not short-circuit, so each lookup is made even after one has failed. A single
    // missing entry point leaves the whole library marked as not loaded.
    ok &= Bind(handle, "sqlite3_open_v2", FOpenV2, FLoadError);
    ok &= Bind(handle, "sqlite3_close_v2", FCloseV2, FLoadError);
    ok &= Bind(handle, "sqlite3_prepare_v2", FPrepareV2, FLoadError);
    ok &= Bind(handle, "sqlite3_step", FStep, FLoadError);
    ok &= Bind(handle, "sqlite3_reset", FReset, FLoadError);
    ok &= Bind(handle, "sqlite3_finalize", FFinalize, FLoadError);
    ok &= Bind(handle, "sqlite3_errmsg", FErrmsg, FLoadError);
    ok &= Bind(handle, "sqlite3_errcode", FErrcode, FLoadError);
    ok &= Bind(handle, "sqlite3_extended_errcode", FExtendedErrcode, FLoadError);
    ok &= Bind(handle, "sqlite3_exec", FExec, FLoadError);
    ok &= Bind(handle, "sqlite3_complete", FComplete, FLoadError);
    ok &= Bind(handle, "sqlite3_changes", FChanges, FLoadError);
    ok &= Bind(handle, "sqlite3_column_count", FColumnCount, FLoadError);
    ok &= Bind(handle, "sqlite3_column_type", FColumnType, FLoadError);
    ok &= Bind(handle, "sqlite3_column_name", FColumnName, FLoadError);
    ok &= Bind(handle, "sqlite3_column_text", FColumnText, FLoadError);
    ok &= Bind(handle, "sqlite3_column_int64", FColumnInt64, FLoadError);
    ok &= Bind(handle, "sqlite3_column_double", FColumnDouble, FLoadError);
    ok &= Bind(handle, "sqlite3_column_blob", FColumnBlob, FLoadError);
    ok &= Bind(handle, "sqlite3_column_bytes", FColumnBytes, FLoadError);
    ok &= Bind(handle, "sqlite3_bind_parameter_count", FBindParameterCount, FLoadError);
    ok &= Bind(handle, "sqlite3_bind_text", FBindText, FLoadError);
    ok &= Bind(handle, "sqlite3_bind_int64", FBindInt64, FLoadError);
    ok &= Bind(handle, "sqlite3_bind_double", FBindDouble, FLoadError);
    ok &= Bind(handle, "sqlite3_bind_blob", FBindBlob, FLoadError);
    ok &= Bind(handle, "sqlite3_bind_null", FBindNull, FLoadError);
    ok &= Bind(handle, "sqlite3_free", FFree, FLoadError);
    ok &= Bind(handle, "sqlite3_libversion", FLibversion, FLoadError);
    FLoaded = ok;
}

const TTestSQLiteLibrary &TTestSQLiteLibrary::Instance()
{
    // Built on the first call; C++ makes this initialisation safe when threads race for it.
    static const TTestSQLiteLibrary library;
    return library;
}

QString TTestSQLiteLibrary::Version() const
{
    return FLoaded ? QString::fromUtf8(FLibversion()) : QString();
}

// Cuts a script where sqlite3_complete accepts the text so far, so semicolons in literals or
// trigger bodies do not split it. "SELECT ';'; SELECT 2" is tried at the first ";" as "SELECT ';",
// which is incomplete, and at the second as "SELECT ';';", which is cut off; " SELECT 2" remains.
// The library must be loaded, since FComplete is called unchecked.
QStringList TTestSQLiteLibrary::SplitByComplete(const QString &script) const
{
    QStringList statements;
    QByteArray utf8 = script.toUtf8();
    char *text = utf8.data(); // detached: the byte after each ";" is cut off for a moment
    const qsizetype length = utf8.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        // Scanning bytes is enough: in UTF-8 the value of ";" never occurs inside a longer
        // character.
        if (text[i] != ';')
            continue;
        const char saved = text[i + 1]; // text[length] is the terminating NUL
        text[i + 1] = 0;
        const bool complete = FComplete(text + start) != 0;
        text[i + 1] = saved;
        if (complete) {
            statements.append(QString::fromUtf8(text + start, i + 1 - start));
            start = i + 1;
        }
    }
    // What follows the last complete statement is kept as it is, even a lone line break, so the
    // pieces joined give the script again.
    if (start < length)
        statements.append(QString::fromUtf8(text + start, length - start));
    return statements;
}

TTestSQLiteConnection::TTestSQLiteConnection(const QString &fileName)
{
    const TTestSQLiteLibrary &lib = TTestSQLiteLibrary::Instance();
    if (!lib.IsLoaded())
        return;
    sqlite3 *db = nullptr;
    // The UTF-8 temporary lives until the end of this full expression, long enough for the call.
    const int rc = lib.FOpenV2(fileName.toUtf8().constData(), &db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails, and that handle has to be closed
    // too.
    if (rc == SQLITE_OK)
        FDb = db;
    else if (db)
        lib.FCloseV2(db);
}

TTestSQLiteConnection::~TTestSQLiteConnection()
{
    if (FDb)
        TTestSQLiteLibrary::Instance().FCloseV2(FDb);
}

QString TTestSQLiteConnection::Exec(const QString &sql) const
{
    if (!FDb)
        return QStringLiteral("The test database is not open");
    const TTestSQLiteLibrary &lib = TTestSQLiteLibrary::Instance();
    char *message = nullptr;
    // Runs the statements in turn and stops at the first error; what earlier ones did is not
    // undone here. Without a callback, result rows are dropped.
    const int rc = lib.FExec(FDb, sql.toUtf8().constData(), nullptr, nullptr, &message);
    QString result;
    if (rc != SQLITE_OK)
        result = message ? QString::fromUtf8(message) : QString::fromUtf8(lib.FErrmsg(FDb));
    // The message was allocated by SQLite, so it goes back through SQLite's own free, after the
    // text has been copied.
    if (message)
        lib.FFree(message);
    return result;
}

QString TTestSQLiteConnection::PrepareError(const QString &sql) const
{
    if (!FDb)
        return QStringLiteral("The test database is not open");
    const TTestSQLiteLibrary &lib = TTestSQLiteLibrary::Instance();
    sqlite3_stmt *stmt = nullptr;
    // Only compiles the first statement and never steps it, so the database is not changed. The -1
    // means the text is read up to its NUL.
    const int rc = lib.FPrepareV2(FDb, sql.toUtf8().constData(), -1, &stmt, nullptr);
    // The message is copied before the finalize below, because later calls on the connection may
    // replace it.
    const QString result = rc == SQLITE_OK ? QString() : QString::fromUtf8(lib.FErrmsg(FDb));
    // The statement is null after an error, and also for SQL that holds only blanks or comments.
    if (stmt)
        lib.FFinalize(stmt);
    return result;
}

} // namespace Tallowin::Test
