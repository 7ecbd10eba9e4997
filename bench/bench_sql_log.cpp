// The SQL log's cost on a busy connection: bench_exec's 100,000-statement INSERT script run
// through TDLSQLiteDatabase::Execute inside one transaction, change notifications suspended as
// the SQL tab does, on a file database of an open-database list, once with no log and once with
// a TTallowinLogViewModel hooked to the list (its time includes writing the log's last batch).
// Five runs of each, alternating, each on a fresh file; the medians are compared.
//
// The log's cost is then split: the batch writes are the Flush after each run (the timer cannot
// run while the script holds the main thread, so that Flush writes every record the log keeps),
// and the time in Add is taken from replays of the run's entries straight into Add, with texts
// that the log alone holds, as the connection's events hand them over.

#include "BenchDatabase.h"
#include "ExecScript.h"
#include "datasets/TDLMemDataSet.h"
#include "maintenance/TTallowinLogViewModel.h"
#include "platform/dataaccess/TField.h"
#include "schema/TMetadataList.h"
#include "sql/SplitSQLScript.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Tallowin;

namespace {

constexpr int StatementCount = Bench::ExecStatementCount;
constexpr int Runs = 5;
constexpr const char *CreateTable = Bench::ExecCreateTable;

struct TLogCheck
{
    int Records = 0;
    qint64 FirstID = 0;
    qint64 LastID = 0;
    bool Consecutive = true;
    bool HasLastInsert = false;
};

TLogCheck CheckLog(TTallowinLogViewModel &log)
{
    TLogCheck check;
    TDLMemDataSet &ds = *log.DataSet();
    TField *id = ds.FieldByName(QStringLiteral("ID"));
    TField *sql = ds.FieldByName(QStringLiteral("SQL"));
    const QString lastInsert = QStringLiteral("VALUES (%1,").arg(StatementCount);
    check.Records = ds.RecordCount();
    qint64 expected = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const qint64 value = id->AsLargeInt();
        if (expected == 0)
            check.FirstID = value;
        else if (value != expected)
            check.Consecutive = false;
        expected = value + 1;
        check.LastID = value;
        check.HasLastInsert = check.HasLastInsert || sql->AsString().contains(lastInsert);
    }
    check.Consecutive = check.Consecutive && check.LastID == log.LastID();
    return check;
}

struct TRunTimes
{
    double Total = 0;  // ms, the whole run
    double Writes = 0; // ms, the log's last Flush
};

// One run on a fresh file; with the log, its check is filled in.
TRunTimes Run(TSQLite3Driver &driver, const QString &path, const QString &script, bool withLog, TLogCheck *check)
{
    TMetadataList list(&driver);
    {
        TDLSQLiteDatabase setup(nullptr, &driver);
        setup.SetFileName(path);
        setup.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
        setup.Execute(QString::fromLatin1(CreateTable));
    }
    QStringList failures;
    TDLSQLiteMetadata *metadata = list.OpenDatabase(path, QStringLiteral("bench"), false, QByteArray(), failures);
    if (!metadata) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return {};
    }
    TDLSQLiteDatabase &db = *metadata->Database();
    std::unique_ptr<TTallowinLogViewModel> log;
    if (withLog) {
        log = std::make_unique<TTallowinLogViewModel>();
        log->SetMetadataList(&list);
    }
    ClearSplitCache();
    QElapsedTimer timer;
    timer.start();
    db.DisableChangeNotifications();
    db.BeginTransaction();
    db.Execute(script);
    db.Commit();
    db.EnableChangeNotifications();
    TRunTimes times;
    if (log) {
        QElapsedTimer writes;
        writes.start();
        log->Flush();
        times.Writes = double(writes.nsecsElapsed()) / 1e6;
    }
    times.Total = double(timer.nsecsElapsed()) / 1e6;
    // Checked before the count below adds an entry of its own.
    if (log && check)
        *check = CheckLog(*log);
    if (check && db.GetStringValue(QStringLiteral("select count(*) from t")).toInt() != StatementCount)
        std::fprintf(stderr, "the run lost rows\n");
    return times;
}

// The run's entries straight into Add on the main thread, as profile entries of a connection with
// an alias; returns the ms spent in Add. Each text is made beforehand and let go after its Add,
// so that the log holds the only copy, as with the connection's events.
double ReplayAdd(TSQLite3Driver &driver, const QString &script)
{
    TDLSQLiteDatabase sender(nullptr, &driver);
    sender.SetAliasName(QStringLiteral("bench"));
    const QStringList statements = script.split(u'\n', Qt::SkipEmptyParts);
    std::vector<QString> texts;
    texts.reserve(size_t(statements.size()));
    for (const QString &statement : statements)
        texts.push_back(QString(statement.data(), statement.size()));
    TTallowinLogViewModel log;
    const qint64 threadID = TTallowinLogViewModel::CurrentThreadID();
    QElapsedTimer timer;
    timer.start();
    for (QString &text : texts) {
        log.Add(&sender, text, QString(), 0, -1, threadID);
        text = QString();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    // Warm-up of the file system, the library and the log's code paths.
    Run(driver, dir.filePath(QStringLiteral("warm.db")), script.left(script.indexOf(u'\n', 400000) + 1), true, nullptr);

    std::vector<double> without;
    std::vector<double> with;
    std::vector<double> writes;
    TLogCheck check;
    for (int run = 0; run < Runs; ++run) {
        TLogCheck unused;
        without.push_back(Run(driver, dir.filePath(QStringLiteral("off%1.db").arg(run)), script, false, &unused).Total);
        const TRunTimes logged = Run(driver, dir.filePath(QStringLiteral("on%1.db").arg(run)), script, true, &check);
        with.push_back(logged.Total);
        writes.push_back(logged.Writes);
    }
    std::vector<double> adds;
    for (int run = 0; run < Runs; ++run)
        adds.push_back(ReplayAdd(driver, script));
    const double off = Median(without);
    const double on = Median(with);
    const double perEntry = 1000.0 / double(std::max<qint64>(1, check.LastID));
    std::printf("statements: %d\n", StatementCount);
    std::printf("runs without / with the log (ms):");
    for (int run = 0; run < Runs; ++run)
        std::printf(" %.0f/%.0f", without[size_t(run)], with[size_t(run)]);
    std::printf("\n");
    std::printf("median without the log: %.1f ms\n", off);
    std::printf("median with the log: %.1f ms\n", on);
    std::printf("cost per entry: %.3f us\n", (on - off) * perEntry);
    // Medians and, less troubled by a loaded machine, the fastest of the five.
    const double fastestOff = *std::min_element(without.begin(), without.end());
    const double fastestOn = *std::min_element(with.begin(), with.end());
    std::printf("fastest without / with the log: %.1f / %.1f ms (ratio %.3f)\n", fastestOff, fastestOn,
                fastestOff / fastestOn);
    const double add = Median(adds);
    std::printf("time in Add for %d entries: median %.1f ms, fastest %.1f ms (%.3f us an entry)\n", StatementCount, add,
                *std::min_element(adds.begin(), adds.end()), add * 1000.0 / StatementCount);
    std::printf("time in the batch writes of %d records: median %.1f ms, fastest %.1f ms\n", check.Records,
                Median(writes), *std::min_element(writes.begin(), writes.end()));
    std::printf("log records: %d, IDs %lld to %lld\n", check.Records, static_cast<long long>(check.FirstID),
                static_cast<long long>(check.LastID));
    bool ok = true;
    if (!check.Consecutive) {
        std::fprintf(stderr, "the log's IDs are not consecutive up to the last entry\n");
        ok = false;
    }
    if (check.Records >= TTallowinLogViewModel::MaxRecords || check.Records == 0) {
        std::fprintf(stderr, "the log holds %d records\n", check.Records);
        ok = false;
    }
    if (!check.HasLastInsert) {
        std::fprintf(stderr, "the INSERT of row %d is not in the log\n", StatementCount);
        ok = false;
    }
    std::printf("speed ratio: %.3f\n", off / on);
    return ok ? 0 : 1;
}
