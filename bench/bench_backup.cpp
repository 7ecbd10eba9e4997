// Copies a 1 GB file database with the backup window's logic (its progress handler with the
// 200 ms display and event processing, no widget) and, in the same run, with the sqlite3 shell's
// ".backup", twice each, alternating; the best time of each counts and the copies must be equal.

#include "BenchDatabase.h"
#include "LargeDatabaseBuilder.h"
#include "SQLiteShell.h"
#include "maintenance/TDatabaseBackup.h"
#include "maintenance/TFakeBackupView.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace {

constexpr int RowCount = 4000000;

// The hash reads from the device piece by piece, so a copy of 1 GB is not held in memory.
QByteArray Digest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

double RunOurs(TDLSQLiteDatabase &db, const QString &dest)
{
    // Removing the previous round's copy makes each run write a new file instead of overwriting
    // one.
    QFile::remove(dest);
    Test::TFakeBackupView view;
    view.Name = dest;
    // Event processing happens within Start, so its cost is part of the measured time.
    view.OnEvents = [] { QCoreApplication::processEvents(); };
    TDatabaseBackup backup(db, view);
    backup.Show();
    QElapsedTimer timer;
    timer.start();
    backup.Start();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The view's text is the sign of success. A failure is only reported here and its time still
    // returned; the digest comparison in main decides the exit code.
    if (view.Text != QLatin1String("Backup complete!"))
        std::fprintf(stderr, "our copy did not complete\n");
    return ms;
}

double RunReference(const QString &source, const QString &dest)
{
    QFile::remove(dest);
    // This time includes starting the shell and opening the source, while our run uses a
    // connection main has already opened.
    return Bench::RunSQLiteShell({source, QStringLiteral(".backup ") + dest}).Milliseconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!Bench::LoadSystemSQLite(driver))
        return 1;
    // Declared before db, so the connection is destroyed before the folder is removed.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.db"));
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    const QString reference = dir.filePath(QStringLiteral("reference.db"));
    QElapsedTimer build;
    build.start();
    Bench::BuildLargeDatabase(driver, source, RowCount);
    std::printf("source: %d rows, %.1f MB, built in %.1f s\n", RowCount, double(QFile(source).size()) / 1e6,
                double(build.elapsed()) / 1e3);

    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(source);
    db.SetConnected(true);
    // Larger than any real run, so the first round's time replaces it.
    double best = 1e300;
    double bestReference = 1e300;
    for (int round = 0; round < 2; ++round) {
        best = std::min(best, RunOurs(db, ours));
        bestReference = std::min(bestReference, RunReference(source, reference));
    }
    // Compares the copies of the second round, as each run removed its predecessor. The digests
    // cover whole files, so one differing byte fails the benchmark.
    if (Digest(ours) != Digest(reference)) {
        std::fprintf(stderr, "the two copies differ\n");
        return 1;
    }
    std::printf("TDatabaseBackup: %.0f ms\n", best);
    std::printf("sqlite3 .backup: %.0f ms\n", bestReference);
    // With 1200 ms for the shell and 1000 ms for ours this prints 1.20; above 1 means ours was
    // faster.
    std::printf("speed ratio: %.2f\n", bestReference / best);
    return 0;
}
