// Runs the ".dump" script of the 1,000,000-row table of the transfer benchmark (over 100 MB, so
// read in chunks) with the SQL script import into a new file, without its savepoint since the
// script has its own BEGIN, and, in the same run, with the sqlite3 shell's ".read". Both tables
// must hold the same rows.

#include "BenchDatabase.h"
#include "SQLiteShell.h"
#include "TransferBenchData.h"
#include "support/ProcessMemory.h"
#include "transfer/TSQLiteScriptToSQLite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Tallowin;
using namespace Tallowin::Bench;

namespace {

// The clock starts only after the database is created, the script opened and the options set, so
// the milliseconds returned are those of Execute.
double RunOurs(TSQLite3Driver &driver, const QString &script, const QString &dest)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(dest);
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    QFile file(script);
    file.open(QIODevice::ReadOnly);
    TSQLiteScriptToSQLite service;
    service.SetSourceStream(&file);
    service.SetDestDatabase(&db);
    service.InitGlobalOptions();
    // A savepoint already opens a transaction, and SQLite rejects a BEGIN inside one, so the
    // script's own BEGIN would fail with this left on.
    service.Options()->SetUseTransaction(false);
    service.Options()->SetEncoding(TEncoding::UTF8());
    QElapsedTimer timer;
    timer.start();
    service.Execute();
    // A warning only: the time is still returned, and the exit code hangs on main's comparison of
    // the tables.
    if (service.LastReadingPath() != TSQLiteScriptToSQLite::TReadingPath::Chunked)
        std::fprintf(stderr, "the script was not read in chunks\n");
    return double(timer.nsecsElapsed()) / 1e6;
}

double RunReference(const QString &script, const QString &dest)
{
    return RunSQLiteShell({dest, QStringLiteral(".read ") + script}).Milliseconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.db"));
    BuildTransferSource(driver, source);
    const QString script = dir.filePath(QStringLiteral("dump.sql"));
    {
        QProcess dump;
        dump.setStandardOutputFile(script);
        dump.start(QStringLiteral("sqlite3"), {source, QStringLiteral(".dump t")});
        // Waits without a time limit, in place of QProcess's default 30 seconds, so the script is
        // whole before either import reads it.
        dump.waitForFinished(-1);
    }
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    const QString reference = dir.filePath(QStringLiteral("reference.db"));
    // The peak so far includes building the source, so it is reset first; the reading taken right
    // after RunOurs then belongs to the import.
    Test::ResetPeakMemory();
    const qint64 startKb = Test::StatusKilobytes("VmRSS");
    const double oursMs = RunOurs(driver, script, ours);
    const qint64 peakKb = Test::StatusKilobytes("VmHWM");
    const double referenceMs = RunReference(script, reference);

    // Each copy is compared with the source and not with the other copy, so a row lost by both
    // imports still shows.
    if (!SameTransferTable(driver, source, ours) || !SameTransferTable(driver, source, reference)) {
        std::fprintf(stderr, "a table differs from the source\n");
        return 1;
    }
    std::printf("script: %.1f MB\n", double(QFile(script).size()) / 1e6);
    std::printf("TSQLiteScriptToSQLite: %.0f ms\n", oursMs);
    std::printf("sqlite3 .read: %.0f ms\n", referenceMs);
    // Kilobytes over 1024, while the script size above is in millions of bytes: 51200 kB above the
    // start prints 50.0.
    std::printf("peak resident memory above the start: %.1f MB\n", double(peakKb - startKb) / 1024.0);
    std::printf("speed ratio: %.2f\n", referenceMs / oursMs);
    return 0;
}
