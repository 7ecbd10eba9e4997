// Sums one column of a 1,000,000-row table from a Lua script through the scripting classes
// (sqlitedatabase.new, sqlitequery.new, a field table, eof / asfloat / next per row) and, in the
// same run, with the same loop text in a fresh state of the same Lua library over plain Lua
// tables holding the same amounts. Also times the same walk in C++ on TDLQuery and prints the
// share the Lua layer adds (Lua time / C++ time). Last line: the speed ratio (reference / ours).
#include "BenchDatabase.h"
#include "datasets/TDLQuery.h"
#include "platform/dataaccess/TField.h"
#include "scripting/TLuaScriptEngineExt.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <lua.hpp>
#include <sqlite3.h>

using namespace Tallowin;

namespace {

// 1,000,000 unless the first argument gives another count (a smaller one for profiling; the three
// runs are kept out of line so that a profiler can count each on its own).
int RowCount = 1000000;

QString TableSQL()
{
    return QStringLiteral("create table t(id integer primary key, name text, amount real);"
                          "with recursive s(n) as (select 1 union all select n + 1 from s where n < %1) "
                          "insert into t select n, 'name ' || n, (n % 1000) * 0.25 from s;")
        .arg(RowCount);
}

const QString SelectSQL = QStringLiteral("select id, name, amount from t");

// The loop both runs share.
const char Loop[] = "while not q:eof() do s = s + f:asfloat() q:next() end\n";

Q_NEVER_INLINE double RunOurs(const QString &fileName, double &sum)
{
    TLuaScriptEngineExt engine;
    QString output;
    engine.SetOnPrint([&output](IScriptEngine *, const QString &value) { output += value; });
    engine.SetScript(QStringLiteral("local d = sqlitedatabase.new(\"%1\")\n"
                                    "d:open()\n"
                                    "local q = sqlitequery.new()\n"
                                    "q:database(d)\n"
                                    "q:sql(\"%2\")\n"
                                    "q:open()\n"
                                    "local f = q:getfield(\"amount\")\n"
                                    "local s = 0\n")
                         .arg(fileName, SelectSQL) +
                     QString::fromLatin1(Loop) + QStringLiteral("print(string.format(\"%.17g\", s))\n"));
    QString messages;
    QElapsedTimer timer;
    timer.start();
    const bool ran = engine.Run(messages);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ran)
        std::fprintf(stderr, "script failed: %s\n", qPrintable(messages));
    sum = output.trimmed().toDouble();
    return seconds;
}

// The reference: a state of its own, the amounts in a plain table built before the timing, q and
// f plain tables of Lua functions over it; only the chunk of the loop is timed.
Q_NEVER_INLINE double RunReference(TSQLite3Driver &d, sqlite3 *handle, double &sum)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    lua_createtable(L, RowCount, 0);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = SelectSQL.toUtf8();
    d.sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr);
    int row = 0;
    while (d.sqlite3_step(stmt) == SQLITE_ROW) {
        lua_pushnumber(L, d.sqlite3_column_double(stmt, 2));
        lua_rawseti(L, -2, ++row);
    }
    d.sqlite3_finalize(stmt);
    lua_setglobal(L, "amounts");
    const char *build = "local rows, i = amounts, 1\n"
                        "local n = #rows\n"
                        "Q = { eof = function(self) return i > n end, next = function(self) i = i + 1 end }\n"
                        "F = { asfloat = function(self) return rows[i] end }\n";
    if (luaL_dostring(L, build) != 0)
        std::fprintf(stderr, "reference setup failed: %s\n", lua_tostring(L, -1));
    const QByteArray timed = QByteArray("local q, f = Q, F\nlocal s = 0\n") + Loop + "result = s\n";
    QElapsedTimer timer;
    timer.start();
    if (luaL_loadstring(L, timed.constData()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        std::fprintf(stderr, "reference loop failed: %s\n", lua_tostring(L, -1));
    const double seconds = timer.nsecsElapsed() / 1e9;
    lua_getglobal(L, "result");
    sum = lua_tonumber(L, -1);
    lua_close(L);
    return seconds;
}

// The same walk in C++ on TDLQuery, from opening the connection on.
Q_NEVER_INLINE double RunCpp(const QString &fileName, double &sum)
{
    QElapsedTimer timer;
    timer.start();
    TDLSQLiteDatabase database(nullptr, TSQLite3DriverList::Instance().SQLite3Driver());
    database.SetFileName(fileName);
    database.Open();
    TDLQuery query;
    query.SetDatabase(&database);
    query.SetSQL({SelectSQL});
    query.Open();
    TField *amount = query.FieldByName(QStringLiteral("amount"));
    sum = 0;
    while (!query.Eof()) {
        sum += amount->AsFloat();
        query.Next();
    }
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0)
        RowCount = std::atoi(argv[1]);
    TSQLite3Driver &driver = *TSQLite3DriverList::Instance().SQLite3Driver();
    if (!Bench::LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("lua_rows.db"));
    TDLSQLiteDatabase builder(nullptr, &driver);
    builder.SetFileName(fileName);
    builder.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), {});
    builder.Execute(TableSQL());
    // Warm the page cache for every reader.
    builder.GetStringValue(QStringLiteral("select sum(amount) from t"));

    double oursSum = 0;
    double referenceSum = 0;
    double cppSum = 0;
    const double reference = RunReference(driver, builder.Handle(), referenceSum);
    const double ours = RunOurs(fileName, oursSum);
    const double cpp = RunCpp(fileName, cppSum);
    std::printf("rows: %d, sums: %.17g (ours) %.17g (reference) %.17g (C++)\n", RowCount, oursSum, referenceSum,
                cppSum);
    std::printf("ours, the whole Lua run: %.3f s\n", ours);
    std::printf("reference, the loop over plain Lua tables: %.3f s\n", reference);
    std::printf("C++ walk on TDLQuery: %.3f s\n", cpp);
    std::printf("share the Lua layer adds (Lua / C++): %.3f (goal <= 1.15)\n", cpp > 0 ? ours / cpp : 0.0);
    if (oursSum != referenceSum || oursSum != cppSum) {
        std::fprintf(stderr, "the sums differ\n");
        return 1;
    }
    std::printf("speed ratio: %.4f\n", ours > 0 ? reference / ours : 0.0);
    return 0;
}
