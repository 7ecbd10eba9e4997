// Vacuums a file database of about 1 GB with every fourth row deleted, through the long-operation
// runner (its worker, progress handler with the 1 ms pause per 20 ms, and the 200 ms status) and
// with "sqlite3 FILE VACUUM", each twice on fresh copies, alternating; the best time of each
// counts, and both results must hold the same rows. An argument gives another size in MB.

#include "BenchDatabaseBuilder.h"
#include "SQLiteShell.h"
#include "maintenance/TDatabaseTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;
using namespace Tallowin::Bench;

namespace {

// Folds table t into one string, so that two files can be compared by comparing strings. The count
// and the sum of the ids show lost or doubled rows, the summed lengths show values that were cut.
QString Signature(TSQLite3Driver &driver, const QString &path)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(path);
    db.SetConnected(true);
    return db.GetStringValue(QStringLiteral("select count(*) || ' ' || sum(id) || ' ' || total(amount) || ' ' ||"
                                            " sum(length(data)) || ' ' || sum(length(name)) from t"));
}

// QFile::copy does not overwrite, so the file of the round before has to go first. In the first
// round there is none, and the result of the removal is ignored.
bool Copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

double RunOurs(TSQLite3Driver &driver, const QString &path)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(path);
    db.SetConnected(true);
    TDatabaseTask task(db, VacuumTaskArgs());
    QEventLoop loop;
    // Connected before Start, so that the end of the task cannot be missed. The loop keeps this
    // thread handling events while the task runs, and the time lasts until the signal has ended
    // the loop. Opening the database is not timed.
    QObject::connect(&task, &TDatabaseTask::TaskFinished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    task.Start();
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (task.Result().Outcome != TTaskOutcome::toDone)
        std::fprintf(stderr, "our vacuum failed: %s\n", qPrintable(task.Result().ErrorMessage));
    return ms;
}

double RunReference(const QString &path)
{
    return RunSQLiteShell({path, QStringLiteral("VACUUM")}).Milliseconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Without an argument the size is 1,024 MB. atoi gives 0 for text that is no number, which is
    // raised to 1 like any smaller value.
    const qint64 megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1024;
    TSQLite3Driver driver;
    if (!LoadBenchDriver(driver))
        return 1;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.db"));
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    const QString reference = dir.filePath(QStringLiteral("reference.db"));
    // The row count is worked out for the same 200 that the build gets; the two must be changed
    // together.
    const qint64 rows = BenchRowsForSize(megabytes * 1024 * 1024, 200);
    BuildBenchDatabase(driver, source, rows, 200);
    {
        // The block ends this connection's object before the file is measured and copied.
        TDLSQLiteDatabase db(nullptr, &driver);
        db.SetFileName(source);
        db.SetConnected(true);
        db.Execute(QStringLiteral("delete from t where id % 4 = 0"));
    }
    std::printf("source: %lld rows, every fourth deleted, %.1f MB\n", static_cast<long long>(rows),
                double(QFile(source).size()) / 1e6);

    double best = 1e300;
    double bestReference = 1e300;
    // Vacuuming rewrites the file without its free pages, so a second pass over the same file
    // would have less to do. Both sides therefore start each round from a new copy of the source.
    for (int round = 0; round < 2; ++round) {
        if (!Copy(source, ours) || !Copy(source, reference)) {
            std::fprintf(stderr, "could not copy the source\n");
            return 1;
        }
        best = std::min(best, RunOurs(driver, ours));
        bestReference = std::min(bestReference, RunReference(reference));
    }
    // The source itself is never vacuumed, so its rows are the measure for both. The files
    // compared are those of the last round.
    const QString expected = Signature(driver, source);
    if (Signature(driver, ours) != expected || Signature(driver, reference) != expected) {
        std::fprintf(stderr, "the vacuumed files do not hold the source's rows\n");
        return 1;
    }
    std::printf("vacuumed size: ours %.1f MB, sqlite3 %.1f MB\n", double(QFile(ours).size()) / 1e6,
                double(QFile(reference).size()) / 1e6);
    std::printf("TDatabaseTask VACUUM: %.0f ms\n", best);
    std::printf("sqlite3 FILE VACUUM: %.0f ms\n", bestReference);
    // Above 1 our vacuum is the faster one: 3,000 ms for sqlite3 against 2,000 ms for ours gives
    // 1.50.
    std::printf("speed ratio: %.2f\n", bestReference / best);
    return 0;
}
