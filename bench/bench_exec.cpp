// Runs a 100,000-statement INSERT script on a file database inside one transaction, with change
// notifications suspended as the SQL tab does, through TDLSQLiteDatabase::Execute and, in the
// same run, through sqlite3_exec of the same library on a database of its own.

#include "BenchDatabase.h"
#include "ExecScript.h"
#include "sql/SplitSQLScript.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace Tallowin;

namespace {

constexpr int StatementCount = Bench::ExecStatementCount;
constexpr const char *CreateTable = Bench::ExecCreateTable;

double RunOurs(TSQLite3Driver &driver, const QString &path, const QString &script)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(path);
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    db.Execute(QString::fromLatin1(CreateTable));
    ClearSplitCache();
    QElapsedTimer timer;
    timer.start();
    db.DisableChangeNotifications();
    db.BeginTransaction();
    db.Execute(script);
    db.Commit();
    db.EnableChangeNotifications();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (db.GetStringValue(QStringLiteral("select count(*) from t")).toInt() != StatementCount)
        std::fprintf(stderr, "our run lost rows\n");
    return ms;
}

double RunReference(TSQLite3Driver &driver, const QString &path, const QString &script)
{
    sqlite3 *db = nullptr;
    driver.sqlite3_open_v2(path.toUtf8().constData(), &db, 0x10006, nullptr);
    driver.sqlite3_exec(db, CreateTable, nullptr, nullptr, nullptr);
    const QByteArray utf8 = QStringLiteral("BEGIN TRANSACTION;\n").toUtf8() + script.toUtf8() + QByteArray("COMMIT;");
    QElapsedTimer timer;
    timer.start();
    const int rc = driver.sqlite3_exec(db, utf8.constData(), nullptr, nullptr, nullptr);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (rc != 0)
        std::fprintf(stderr, "reference failed: %d\n", rc);
    driver.sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!Bench::LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir dir;
    const QString script = Bench::GenerateExecScript();
    // Warm-up of the file system and the library, then the measured runs.
    RunReference(driver, dir.filePath(QStringLiteral("warm.db")), script.left(script.indexOf(u'\n', 200000) + 1));
    const double reference = RunReference(driver, dir.filePath(QStringLiteral("reference.db")), script);
    const double ours = RunOurs(driver, dir.filePath(QStringLiteral("ours.db")), script);
    std::printf("statements: %d\n", StatementCount);
    std::printf("sqlite3_exec: %.1f ms\n", reference);
    std::printf("Execute: %.1f ms\n", ours);
    std::printf("speed ratio: %.3f\n", reference / ours);
    return 0;
}
