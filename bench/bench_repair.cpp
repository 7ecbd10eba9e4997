// Rebuilds a 1,000,000-row file database (integer key, text, real, 40-byte blob, one index) into
// a new file with the repair engine and, in the same run, with the sqlite3 shell's ".dump" piped
// into a second shell, best of two each; both results are checked against the source.

#include "BenchDatabaseBuilder.h"
#include "maintenance/TSQLiteRepair.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;
using namespace Tallowin::Bench;

namespace {

// Sets the size of the source and is also the count a rebuilt table is checked against.
constexpr int RowCount = 1000000;

/// Rows found on one side only, both ways; -1 when the comparison failed.
qint64 Difference(TSQLite3Driver &driver, const QString &rebuilt, const QString &source)
{
    // An exception while opening, attaching or querying becomes -1, which main treats like any
    // other difference.
    try {
        TDLSQLiteDatabase db(nullptr, &driver);
        db.SetFileName(rebuilt);
        db.SetConnected(true);
        // The rebuilt file is main and the source is src, so one query can compare them.
        db.Attach(source, QStringLiteral("src"));
        // EXCEPT works on distinct rows and would miss a row stored twice, so the row count is
        // compared too. One lost row yields 0 + 1 + 1 = 2; identical tables yield 0.
        return db
            .GetStringValue(QStringLiteral("select (select count(*) from (select * from main.t except select * from "
                                           "src.t)) + (select count(*) from (select * from src.t except select * "
                                           "from main.t)) + abs((select count(*) from main.t) - %1)")
                                .arg(RowCount))
            .toLongLong();
    } catch (...) {
        return -1;
    }
}

// Each run must write a new file, so the previous round's output is removed first, outside the
// measured time.
double RunOurs(TSQLite3Driver &driver, const QString &source, const QString &dest)
{
    QFile::remove(dest);
    TSQLiteRepair repair;
    repair.SetPreserveRowID(true);
    qint64 lines = 0;
    // Only counts the calls and leaves the flag untouched; a count of zero afterwards is reported
    // as a problem.
    repair.Callback = [&lines](const QString &, bool &) { ++lines; };
    QElapsedTimer timer;
    timer.start();
    repair.SQLiteRepair(driver, source, dest, QByteArray(), false);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Problems are only printed and the time still counts; whether the output is right is decided
    // later by Difference.
    if (repair.SkippedRecords() != 0 || repair.FailedObjects() != 0 || lines == 0)
        std::fprintf(stderr, "our run reported problems\n");
    return ms;
}

double RunReference(const QString &source, const QString &dest)
{
    // A leftover file would make the dump's CREATE TABLE statements fail in the second shell.
    QFile::remove(dest);
    QProcess dump;
    QProcess load;
    // Connects the pipe, which has to be done before either process starts.
    dump.setStandardOutputProcess(&load);
    QElapsedTimer timer;
    timer.start();
    load.start(QStringLiteral("sqlite3"), {dest});
    dump.start(QStringLiteral("sqlite3"), {source, QStringLiteral(".dump")});
    // -1 switches off the default limit of 30 seconds. The loader sees the end of its input only
    // once the dump has finished, so the dump is awaited first. The time includes starting both
    // shells.
    dump.waitForFinished(-1);
    load.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (dump.exitCode() != 0 || load.exitCode() != 0)
        std::fprintf(stderr, "reference pipeline failed: %s\n", load.readAllStandardError().constData());
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!LoadBenchDriver(driver))
        return 1;
    // Deletes the source and both rebuilt files when main returns.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.db"));
    const QString ours = dir.filePath(QStringLiteral("repaired.db"));
    const QString reference = dir.filePath(QStringLiteral("dumped.db"));
    BuildBenchDatabase(driver, source, RowCount, 40);
    std::printf("source: %d rows, %.1f MB\n", RowCount, double(QFile(source).size()) / 1e6);

    double best = 1e300;
    double bestReference = 1e300;
    // Each round runs both sides, and the minimum drops a round slowed by a cold file cache.
    for (int round = 0; round < 2; ++round) {
        best = std::min(best, RunOurs(driver, source, ours));
        bestReference = std::min(bestReference, RunReference(source, reference));
    }
    // Checks the files left by the last round, outside the timings.
    const qint64 ourDifference = Difference(driver, ours, source);
    const qint64 referenceDifference = Difference(driver, reference, source);
    // Any difference, including -1 for a failed comparison, ends the program before a ratio is
    // printed.
    if (ourDifference != 0 || referenceDifference != 0) {
        std::fprintf(stderr, "results differ from the source: ours %lld, reference %lld\n",
                     static_cast<long long>(ourDifference), static_cast<long long>(referenceDifference));
        return 1;
    }
    std::printf("repair engine: %.0f ms\n", best);
    std::printf("sqlite3 .dump | sqlite3: %.0f ms\n", bestReference);
    // Above 1 the repair engine is faster: 3000 ms against 1500 ms prints 2.00.
    std::printf("speed ratio: %.2f\n", bestReference / best);
    return 0;
}
