// Copies a 1,000,000-row table into a new file with the SQLite-to-SQLite transfer (one query on
// the source, one bound insert per row on the destination, one savepoint, row ids kept) and, in
// the same run, with the sqlite3 shell (the same table and index, then ATTACH and one INSERT ...
// SELECT in a transaction). Both copies must equal the source. An argument sets another row
// count.

#include "BenchDatabase.h"
#include "SQLiteShell.h"
#include "TransferBenchData.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "support/ProcessMemory.h"
#include "transfer/TSQLiteToSQLiteDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;
using namespace Tallowin::Bench;

namespace {

double RunOurs(TSQLite3Driver &driver, const QString &source, const QString &dest)
{
    TSourceModel sourceModel(driver, source);
    TDLSQLiteDatabase destDb(nullptr, &driver);
    destDb.SetFileName(dest);
    destDb.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());

    TSQLiteToSQLiteDb service;
    service.SetSourceMetadata(&sourceModel.Model);
    service.SetDestDatabase(&destDb);
    service.InitGlobalOptions();
    service.Options()->SetPreserveRowID(true);
    service.InitDetailOptions();
    QElapsedTimer timer;
    timer.start();
    service.Execute();
    return double(timer.nsecsElapsed()) / 1e6;
}

bool IndexCopied(TSQLite3Driver &driver, const QString &copy)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(copy);
    db.SetConnected(true);
    return db.GetStringValue(QStringLiteral("select count(*) from sqlite_master where name = 't_name'")) == u"1";
}

double RunReference(const QString &source, const QString &dest)
{
    const QString script = QLatin1String(TableSQL) + QStringLiteral("ATTACH '%1' AS src; BEGIN;"
                                                                    " INSERT INTO main.t SELECT * FROM src.t; COMMIT;")
                                                         .arg(source);
    return RunSQLiteShell({dest, script}).Milliseconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : RowCount;
    TSQLite3Driver driver;
    if (!LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.db"));
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    const QString reference = dir.filePath(QStringLiteral("reference.db"));
    QElapsedTimer build;
    build.start();
    BuildTransferSource(driver, source, rows);
    std::printf("source: %d rows, %.1f MB, built in %.1f s\n", rows, double(QFile(source).size()) / 1e6,
                double(build.elapsed()) / 1e3);

    Test::ResetPeakMemory();
    const qint64 startKb = Test::StatusKilobytes("VmRSS");
    const double oursMs = RunOurs(driver, source, ours);
    const qint64 peakKb = Test::StatusKilobytes("VmHWM");
    const double referenceMs = RunReference(source, reference);
    if (!SameTransferTable(driver, source, ours, rows) || !SameTransferTable(driver, source, reference, rows) ||
        !IndexCopied(driver, ours) || !IndexCopied(driver, reference)) {
        std::fprintf(stderr, "a copy differs from the source\n");
        return 1;
    }
    std::printf("TSQLiteToSQLiteDb: %.0f ms\n", oursMs);
    std::printf("sqlite3 INSERT ... SELECT: %.0f ms\n", referenceMs);
    std::printf("peak resident memory above the start: %.1f MB\n", double(peakKb - startKb) / 1024.0);
    std::printf("speed ratio: %.2f\n", referenceMs / oursMs);
    return 0;
}
