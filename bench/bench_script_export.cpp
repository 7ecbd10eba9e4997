// Writes the 1,000,000-row table of the transfer benchmark as a SQL script (no comments, no
// column lists, no row ids, one transaction, UTF-8 without a mark) and, in the same run, lets
// the sqlite3 shell write ".dump t". Both scripts must rebuild equal tables.

#include "BenchDatabase.h"
#include "SQLiteShell.h"
#include "TransferBenchData.h"
#include "transfer/TSQLiteToSQLiteScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace Tallowin;
using namespace Tallowin::Bench;

namespace {

double RunOurs(TSQLite3Driver &driver, const QString &source, const QString &script)
{
    TSourceModel sourceModel(driver, source);
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    TSQLiteToSQLiteScript service;
    service.SetSourceMetadata(&sourceModel.Model);
    service.SetDestStream(&file);
    service.InitGlobalOptions();
    service.Options()->SetEncoding(TEncoding::UTF8());
    service.Options()->SetWriteEncodingPreamble(false);
    service.Options()->SetPreserveRowID(false);
    service.InitDetailOptions();
    QElapsedTimer timer;
    timer.start();
    service.Execute();
    file.close();
    return double(timer.nsecsElapsed()) / 1e6;
}

double RunReference(const QString &source, const QString &script)
{
    return RunSQLiteShell({source, QStringLiteral(".dump t")}, script).Milliseconds;
}

// Runs the script with the shell into a new file and compares its table with the source's.
bool Rebuilds(TSQLite3Driver &driver, const QString &source, const QString &script, const QString &copy)
{
    RunSQLiteShell({copy, QStringLiteral(".read ") + script});
    return SameTransferTable(driver, source, copy);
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
    const QString ours = dir.filePath(QStringLiteral("ours.sql"));
    const QString reference = dir.filePath(QStringLiteral("reference.sql"));
    const double oursMs = RunOurs(driver, source, ours);
    const double referenceMs = RunReference(source, reference);
    if (!Rebuilds(driver, source, ours, dir.filePath(QStringLiteral("ours.db"))) ||
        !Rebuilds(driver, source, reference, dir.filePath(QStringLiteral("reference.db")))) {
        std::fprintf(stderr, "a script does not rebuild the table\n");
        return 1;
    }
    std::printf("TSQLiteToSQLiteScript: %.0f ms, %.1f MB\n", oursMs, double(QFile(ours).size()) / 1e6);
    std::printf("sqlite3 .dump t: %.0f ms, %.1f MB\n", referenceMs, double(QFile(reference).size()) / 1e6);
    std::printf("speed ratio: %.2f\n", referenceMs / oursMs);
    return 0;
}
