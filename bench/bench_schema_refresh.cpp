// Builds a file database of 2,000 tables (ten columns, two indexes, one trigger and a foreign key
// to a later-named table each) and times the schema model: the first Refresh, an incremental
// refresh after CREATE INDEX on one table inside BeginUpdate/EndUpdate, and the same after two
// tables were made to reference each other. The reference, in the same run, reads the same
// schema the plain way through the driver: the master table, then table_info, index_list and
// foreign_key_list of every table.

#include "SchemaBenchData.h"
#include "schema/TDLSQLiteMetadata.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace Tallowin;

namespace {

// Not constant, because main replaces it with the first command-line argument. The tables to
// change are chosen as fractions of it, so they move with the size.
int TableCount = 2000;
// The value of SQLITE_ROW, defined here so that the SQLite header is not needed.
constexpr int SQLITE_ROW_CODE = 100;

// Uses the same naming function as the benchmark data, so the statements below hit tables that the
// script created.
QString TableName(int i)
{
    return Bench::SchemaBenchTableName(i);
}

// Runs one statement to its end and returns the number of rows; a statement that cannot be
// prepared counts as 0.
int StepAll(const TSQLite3Driver &driver, sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *statement = nullptr;
    int rows = 0;
    if (driver.sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != 0)
        return 0;
    while (driver.sqlite3_step(statement) == SQLITE_ROW_CODE) {
        // Every column is fetched as text, so the reference also pays for producing the values and
        // not just for stepping.
        for (int c = 0; c < driver.sqlite3_column_count(statement); ++c)
            driver.sqlite3_column_text(statement, c);
        ++rows;
    }
    driver.sqlite3_finalize(statement);
    return rows;
}

// Opens a connection of its own, so nothing cached by the measured database helps it. SQLite loads
// the schema when it first needs it, so that work falls after the timer has started.
double RunReference(const TSQLite3Driver &driver, const QString &path)
{
    sqlite3 *db = nullptr;
    driver.sqlite3_open_v2(path.toUtf8().constData(), &db, 0x00000002, nullptr);
    QElapsedTimer timer;
    timer.start();
    QStringList tables;
    sqlite3_stmt *statement = nullptr;
    driver.sqlite3_prepare_v2(db, "select name, type, tbl_name, sql from sqlite_master", -1, &statement, nullptr);
    while (driver.sqlite3_step(statement) == SQLITE_ROW_CODE) {
        // Column 1 is the type and column 0 the name. The text is copied at once because the next
        // step invalidates the pointer; column 3, the SQL, is fetched only for its cost.
        const QString type =
            QString::fromUtf8(reinterpret_cast<const char *>(driver.sqlite3_column_text(statement, 1)));
        driver.sqlite3_column_text(statement, 3);
        if (type == QLatin1String("table"))
            tables << QString::fromUtf8(reinterpret_cast<const char *>(driver.sqlite3_column_text(statement, 0)));
    }
    driver.sqlite3_finalize(statement);
    int rows = 0;
    for (const QString &table : tables) {
        const QByteArray name = table.toUtf8();
        rows += StepAll(driver, db, "pragma table_info(\"" + name + "\")");
        rows += StepAll(driver, db, "pragma index_list(\"" + name + "\")");
        rows += StepAll(driver, db, "pragma foreign_key_list(\"" + name + "\")");
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    driver.sqlite3_close(db);
    // Zero rows would mean the time measured no real reading, so the figure is flagged.
    if (rows == 0)
        std::fprintf(stderr, "the reference read nothing\n");
    return ms;
}

// The time includes executing the statement itself, not only the update of the model that follows
// in EndUpdate.
double TimedIncrementalRefresh(TDLSQLiteMetadata &model, TDLSQLiteDatabase &db, const QString &sql)
{
    QElapsedTimer timer;
    timer.start();
    model.BeginUpdate();
    db.Execute(sql);
    model.EndUpdate();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        TableCount = QString::fromLocal8Bit(argv[1]).toInt();
    TSQLite3Driver driver;
    driver.sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("schema.db"));

    // Declared after the driver and the folder, so it is destroyed before the library object and
    // the directory it depends on.
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(path);
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    db.Execute(Bench::SchemaBenchScript(TableCount));

    // Keeps a pointer to the database, so it is declared later and destroyed earlier.
    TDLSQLiteMetadata model;
    model.SetDatabase(&db);
    QElapsedTimer timer;
    timer.start();
    model.Refresh();
    const double first = double(timer.nsecsElapsed()) / 1e6;
    // Too few tables would make the first time look better than it is; this only prints a message
    // and goes on.
    if (model.Tables()->Count() < TableCount)
        std::fprintf(stderr, "the model holds %d tables\n", int(model.Tables()->Count()));

    // With 2,000 tables the index goes on table 100.
    const double incremental = TimedIncrementalRefresh(
        model, db, QStringLiteral("CREATE INDEX ix3 ON %1(c4)").arg(TableName(TableCount / 20)));
    // Table 501 gets a column that refers back to table 500, so that the two reference each other.
    db.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN back INTEGER REFERENCES %2(id)")
                   .arg(TableName(TableCount / 4 + 1), TableName(TableCount / 4)));
    // Brings the model up to date without timing it, so the next measurement covers only the new
    // index and not this ALTER TABLE.
    model.Refresh();
    const double withCycle = TimedIncrementalRefresh(
        model, db, QStringLiteral("CREATE INDEX ix4 ON %1(c4)").arg(TableName(TableCount / 10)));
    // Runs last, so it reads the schema with both new indexes and the added column.
    const double reference = RunReference(driver, path);

    std::printf("first refresh: %.1f ms\n", first);
    std::printf("incremental refresh after CREATE INDEX: %.1f ms\n", incremental);
    std::printf("incremental refresh with a reference cycle: %.1f ms\n", withCycle);
    std::printf("reference (master table and three pragmas per table): %.1f ms\n", reference);
    // Compares with the plain incremental refresh, not with the first one or the one with a cycle:
    // 200 ms against 10 ms prints 20.00.
    std::printf("speed ratio: %.2f\n", reference / incremental);
    return 0;
}
