// Exports a 1,000,000-row table of a file database (names with apostrophes and double quotes,
// notes and blobs NULL in part) as an SQL script with ExportDataSetToSQL from a keyset-paged
// table dataset and, in the same run, lets the sqlite3 shell write ".dump t". Both scripts, run
// into fresh databases, must rebuild tables equal to the source. Prints both times and our peak
// resident memory above the start, then (no goal) the times of the HTML and XML exports of the
// same table and the XML export's peak memory, and last the speed ratio (shell time / ours).

#include "BenchDatabase.h"
#include "SQLiteShell.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "support/ProcessMemory.h"
#include "transfer/THTMLExporter.h"
#include "transfer/TSQLExporter.h"
#include "transfer/TXMLExporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Tallowin;
using namespace Tallowin::Bench;

namespace {

constexpr int RowCount = 1000000;

const char TableSQL[] =
    "pragma journal_mode=off; pragma synchronous=off;"
    "create table t(id INTEGER PRIMARY KEY, name TEXT, amount REAL, qty INTEGER, note TEXT, data BLOB);"
    "begin;"
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000)"
    " insert into t select i,"
    " case i % 4 when 0 then 'O''Brien ' || i when 1 then 'say \"hi\" ' || i else 'name ' || (i % 5000) end,"
    " i * 1.25 + 0.1, i % 97,"
    " case when i % 3 = 0 then null else 'note ' || i end,"
    " case when i % 4 = 0 then null else randomblob(16) end from n;"
    "commit;";

struct TRun
{
    double Seconds = 0;
    double PeakMB = 0;
};

/// Runs the export on a fresh keyset table over t, timed, with the peak resident memory above
/// the start.
TRun TimeExport(TDLSQLiteDatabase &database, const std::function<void(TDataSet *)> &exportTable)
{
    Test::ResetPeakMemory();
    const qint64 startKB = Test::StatusKilobytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    {
        TDLTable table;
        table.SetDatabase(&database);
        table.SetKeysetPaging(true);
        table.SetTableName(QStringLiteral("t"));
        table.Open();
        exportTable(&table);
    }
    TRun run;
    run.Seconds = double(timer.nsecsElapsed()) / 1e9;
    run.PeakMB = double(Test::StatusKilobytes("VmHWM") - startKB) / 1024.0;
    return run;
}

/// Runs the script in one transaction into a new database and compares its t with the source's
/// (EXCEPT both ways, the value types included, and the row count).
bool Rebuilds(TSQLite3Driver &driver, const QString &source, const QString &script, const QString &copy)
{
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(copy);
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    db.Execute(QStringLiteral("pragma journal_mode=off; pragma synchronous=off;"));
    const QString text = QString::fromUtf8(file.readAll());
    const bool ownTransaction = !text.contains(QStringLiteral("BEGIN TRANSACTION;"));
    if (ownTransaction)
        db.Execute(QStringLiteral("begin;"));
    db.Execute(text);
    if (ownTransaction)
        db.Execute(QStringLiteral("commit;"));
    db.Attach(source, QStringLiteral("s"), QByteArray());
    const QString typed = QStringLiteral("select *, typeof(name), typeof(amount), typeof(qty), typeof(note), "
                                         "typeof(data) from %1.t");
    const QString differing = QStringLiteral("select count(*) from (select * from (%1 except %2) union all "
                                             "select * from (%2 except %1))")
                                  .arg(typed.arg(QStringLiteral("main")), typed.arg(QStringLiteral("s")));
    return db.GetStringValue(differing) == u"0" &&
           db.GetStringValue(QStringLiteral("select count(*) from main.t")) == QString::number(RowCount);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TBenchDatabase bench;
    if (!bench.Open())
        return 1;
    std::printf("creating a %d-row table...\n", RowCount);
    std::fflush(stdout);
    bench.Database->Execute(QString::fromLatin1(TableSQL));
    const QString source = bench.Database->FileName();
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.sql"));
    const QString reference = dir.filePath(QStringLiteral("reference.sql"));

    // The shell first, which also brings the file into the page cache for both.
    const TShellRun shell = RunSQLiteShell({source, QStringLiteral(".dump t")}, reference);
    if (shell.ExitCode != 0)
        return 1;
    const TRun sql =
        TimeExport(*bench.Database, [&](TDataSet *table) { ExportDataSetToSQL(table, ours, QStringLiteral("t")); });
    if (!Rebuilds(bench.Driver, source, ours, dir.filePath(QStringLiteral("ours.db"))) ||
        !Rebuilds(bench.Driver, source, reference, dir.filePath(QStringLiteral("reference.db")))) {
        std::fprintf(stderr, "a script does not rebuild the table\n");
        return 1;
    }
    std::printf("sqlite3 .dump t: %.3f s, %.1f MB\n", shell.Milliseconds / 1000.0,
                double(QFile(reference).size()) / 1e6);
    std::printf("ExportDataSetToSQL: %.3f s, %.1f MB, peak resident memory above the start %.1f MB\n", sql.Seconds,
                double(QFile(ours).size()) / 1e6, sql.PeakMB);

    // Where the time goes: the dataset's walk over the same records with every value read as
    // text, without any SQL written.
    const TRun walk = TimeExport(*bench.Database, [](TDataSet *table) {
        qint64 characters = 0;
        for (table->First(); !table->Eof(); table->Next()) {
            for (const auto &field : table->Fields())
                characters += field->AsString().size();
        }
        std::printf("(%lld characters read)\n", static_cast<long long>(characters));
    });
    std::printf("dataset walk reading every value as text: %.3f s\n", walk.Seconds);

    const QString html = dir.filePath(QStringLiteral("t.html"));
    const TRun htmlRun = TimeExport(*bench.Database, [&](TDataSet *table) { ExportDataSetToHTML(table, html); });
    std::printf("ExportDataSetToHTML (no goal): %.3f s, %.1f MB\n", htmlRun.Seconds, double(QFile(html).size()) / 1e6);
    QFile::remove(html);
    const QString xml = dir.filePath(QStringLiteral("t.xml"));
    const TRun xmlRun = TimeExport(*bench.Database, [&](TDataSet *table) { ExportDataSetToXML(table, xml, true); });
    std::printf("ExportDataSetToXML (no goal): %.3f s, %.1f MB, peak resident memory above the start %.1f MB\n",
                xmlRun.Seconds, double(QFile(xml).size()) / 1e6, xmlRun.PeakMB);

    double load[3] = {0, 0, 0};
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = 0;
        std::fclose(f);
    }
    std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("speed ratio: %.2f\n", sql.Seconds > 0 ? shell.Milliseconds / 1000.0 / sql.Seconds : 0.0);
    return 0;
}
