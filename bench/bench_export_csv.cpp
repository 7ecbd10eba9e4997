// Exports a 2,000,000-row table of a file database to CSV (comma, UTF-8, header) with
// TCSVExporter from a keyset-paged table dataset and, in the same run, has the sqlite3 shell
// write the same table ("sqlite3 -csv -header DB 'select * from t'", output to a file). Checks
// that both files hold 2,000,001 lines, prints both times and our peak resident memory above the
// start of the export, and last the speed ratio (shell time / our time).
#include "BenchDatabase.h"
#include "datasets/TDLTable.h"
#include "support/ProcessMemory.h"
#include "transfer/TCSVExporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace Tallowin;

namespace {

constexpr qint64 RowCount = 2000000;

// Texts with commas and quotes (so that some values need quoting) but no line breaks.
const char TableSQL[] =
    "create table t(id integer primary key, name text, note text, amount real, qty integer);"
    "insert into t with recursive s(n) as (select 1 union all select n + 1 from s where n < 2000000) "
    "select n, 'name ' || n || case when n % 3 = 0 then ', with a comma' else '' end, "
    "case when n % 5 = 0 then 'say \"' || n || '\"' else printf('%08d', n * 7) end, "
    "n * 0.37 + 0.01, n % 1000 from s;";

qint64 CountLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 lines = 0;
    QByteArray block;
    while (!(block = file.read(1 << 20)).isEmpty())
        lines += block.count('\n');
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Bench::TBenchDatabase bench;
    if (!bench.Open())
        return 1;
    std::printf("creating a %lld-row table...\n", static_cast<long long>(RowCount));
    std::fflush(stdout);
    bench.Database->Execute(QString::fromLatin1(TableSQL));
    const QString dbFile = bench.Database->FileName();
    const QString ourFile = bench.Folder.filePath(QStringLiteral("ours.csv"));
    const QString shellFile = bench.Folder.filePath(QStringLiteral("shell.csv"));

    // The shell first, which also brings the file into the page cache for both.
    QProcess shell;
    shell.setStandardOutputFile(shellFile);
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-csv"), QStringLiteral("-header"), dbFile, QStringLiteral("select * from t")});
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0) {
        std::fprintf(stderr, "the sqlite3 shell failed: %s\n", qPrintable(shell.errorString()));
        return 1;
    }
    const double shellSeconds = double(timer.nsecsElapsed()) / 1e9;

    Test::ResetPeakMemory();
    const qint64 startKB = Test::StatusKilobytes("VmRSS");
    timer.restart();
    {
        TDLTable table;
        table.SetDatabase(bench.Database.get());
        table.SetKeysetPaging(true);
        table.SetTableName(QStringLiteral("t"));
        table.Open();
        TCSVExporter exporter;
        exporter.SetDataSet(&table);
        exporter.SetDelimiter(u',');
        exporter.SetEncoding(TEncoding::UTF8());
        exporter.Export(ourFile);
    }
    const double ourSeconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peakKB = Test::StatusKilobytes("VmHWM");

    const qint64 ourLines = CountLines(ourFile);
    const qint64 shellLines = CountLines(shellFile);
    std::printf("lines: ours %lld, shell %lld\n", static_cast<long long>(ourLines), static_cast<long long>(shellLines));
    if (ourLines != RowCount + 1 || shellLines != RowCount + 1) {
        std::fprintf(stderr, "expected %lld lines in both files\n", static_cast<long long>(RowCount + 1));
        return 1;
    }
    std::printf("sqlite3 shell: %.3f s\n", shellSeconds);
    std::printf("TCSVExporter: %.3f s\n", ourSeconds);
    std::printf("peak resident memory above the start: %.1f MB\n", double(peakKB - startKB) / 1024.0);
    std::printf("speed ratio: %.3f\n", ourSeconds > 0 ? shellSeconds / ourSeconds : 0.0);
    return 0;
}
