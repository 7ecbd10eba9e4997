// Checks a 1 GB file database with the check run (integrity only, on its own connection, with the
// 200 ms drain running) and, in the same run, with the sqlite3 shell's "pragma integrity_check",
// twice each, alternating; the best time of each counts and both must find the file sound.

#include "BenchDatabase.h"
#include "LargeDatabaseBuilder.h"
#include "SQLiteShell.h"
#include "maintenance/TDatabaseCheckRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace {

constexpr int RowCount = 4000000;

double RunOurs(TDLSQLiteDatabase &db)
{
    TDatabaseCheckRun run(db);
    int rows = 0;
    run.OnResult = [&rows](const TCheckMessage &) { ++rows; };
    TCheckChoice choice;
    choice.ForeignKeys = choice.Schema = choice.Indexes = false;
    QEventLoop loop;
    QObject::connect(&run, &TDatabaseCheckRun::RunFinished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    run.Start(choice);
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (run.Borrowed() || rows != 0)
        std::fprintf(stderr, "our check did not find the file sound (%d rows)\n", rows);
    return ms;
}

double RunReference(const QString &source)
{
    const Bench::TShellRun run = Bench::RunSQLiteShell({source, QStringLiteral("pragma integrity_check")});
    const QByteArray answer = run.Output.trimmed();
    if (run.ExitCode != 0 || answer != "ok")
        std::fprintf(stderr, "sqlite3 did not answer ok: %s\n", answer.left(200).constData());
    return run.Milliseconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!Bench::LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.db"));
    QElapsedTimer build;
    build.start();
    Bench::BuildLargeDatabase(driver, source, RowCount);
    std::printf("source: %d rows, %.1f MB, built in %.1f s\n", RowCount, double(QFile(source).size()) / 1e6,
                double(build.elapsed()) / 1e3);

    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(source);
    db.SetConnected(true);
    double best = 1e300;
    double bestReference = 1e300;
    for (int round = 0; round < 2; ++round) {
        best = std::min(best, RunOurs(db));
        bestReference = std::min(bestReference, RunReference(source));
    }
    std::printf("TDatabaseCheckRun: %.0f ms\n", best);
    std::printf("sqlite3 pragma integrity_check: %.0f ms\n", bestReference);
    std::printf("speed ratio: %.2f\n", bestReference / best);
    return 0;
}
