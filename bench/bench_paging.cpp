// Paging a 10,000,000-row table: the keyset pager (random access prepared with the known
// total) against LIMIT/OFFSET paging, reading the first window, the last window and windows at
// 20 random depths. Prints the keyset run's peak resident memory above its start, both times,
// and last the speed ratio (OFFSET time / keyset time).
#include "BenchDatabase.h"
#include "datasets/TKeysetCursorPager.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "support/ProcessMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

#include <sqlite3.h>

using namespace Tallowin;
using Tallowin::Test::ResetPeakMemory;
using Tallowin::Test::StatusKilobytes;

namespace {

// Ids run without gaps from 1 to this count, so in key order the row at offset k has id k + 1.
constexpr qint64 RowCount = 10000000;
// Both runs must use the same size: 22 windows of 512 rows give 11,264 rows a run, and the totals
// are compared at the end.
constexpr int WindowRows = 512;

// The database receives the address of the driver, so the driver must outlive the returned object.
// Without create the file must already exist with its table.
std::unique_ptr<TDLSQLiteDatabase> Connect(TSQLite3Driver &driver, const QString &fileName, bool create = false)
{
    auto db = std::make_unique<TDLSQLiteDatabase>(nullptr, &driver);
    db->SetFileName(fileName);
    if (create)
        db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    else
        db->SetConnected(true);
    return db;
}

// What a grid gets of one window the way peers read it: every row's columns as text.
qint64 ReadOffsetWindow(TDLSQLiteDatabase &db, qint64 offset, QString &firstId)
{
    TSQLite3Driver &d = *db.SQLite3Driver();
    // SQLite has to step over every skipped row before it returns the first one, so the cost grows
    // with the depth: offset 5,000,000 walks five million rows to deliver 512.
    const QByteArray sql = QStringLiteral("SELECT * FROM t LIMIT %1 OFFSET %2").arg(WindowRows).arg(offset).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // The -1 goes into the caller's row total, so one failed window gives 10,751 rows instead of
    // 11,264 and triggers the mismatch warning.
    if (d.sqlite3_prepare_v2(db.Handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    const int columns = d.sqlite3_column_count(stmt);
    std::vector<QStringList> rows;
    while (d.sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < columns; ++i) {
            // The text pointer is valid only until the next step, so it is copied here. SQL NULL
            // becomes a null string. The size is in bytes and is halved to UTF-16 units: 'row 7'
            // takes 10 bytes and 5 units.
            const auto *text = static_cast<const char16_t *>(d.sqlite3_column_text16(stmt, i));
            row.append(text == nullptr ? QString() : QString::fromUtf16(text, d.sqlite3_column_bytes16(stmt, i) / 2));
        }
        rows.push_back(row);
    }
    d.sqlite3_finalize(stmt);
    // The first column is the id, which identifies where the window began; an empty window yields
    // a null string.
    firstId = rows.empty() ? QString() : rows.front().first();
    return static_cast<qint64>(rows.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!Bench::LoadSystemSQLite(driver))
        return 1;
    std::printf("SQLite %s\n", qPrintable(driver.sqlite3drv_libversion()));
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("paging.db"));

    QElapsedTimer timer;
    timer.start();
    {
        // The inner scope destroys the filling connection before the measured one is opened.
        auto db = Connect(driver, fileName, true);
        // Without journal and syncing the fill is faster, and a crash would cost only a temporary
        // file. Row 2500 gets a = 500, b = 'row 2500' and c = 1250.0.
        db->Execute(QStringLiteral("pragma journal_mode = off; pragma synchronous = off;"
                                   "create table t(id integer primary key, a integer, b text, c real);"
                                   "with recursive r(n) as (select 1 union all select n + 1 from r where n < %1) "
                                   "insert into t(id, a, b, c) select n, n % 1000, 'row ' || n, n * 0.5 from r;")
                        .arg(RowCount));
    }
    std::printf("built %lld rows in %.1f s\n", static_cast<long long>(RowCount), timer.elapsed() / 1000.0);

    // The same depths for both runs.
    QRandomGenerator random(20240101);
    std::vector<qint64> depths;
    // The upper bound is exclusive, so the deepest start is 9,999,487 and a full window of 512
    // rows still fits below the end.
    for (int i = 0; i < 20; ++i)
        depths.push_back(static_cast<qint64>(random.bounded(static_cast<quint64>(RowCount - WindowRows))));

    // --- keyset run, with its own connection ---
    auto db = Connect(driver, fileName);
    // Taken after connecting but before the pager exists, so the reported growth leaves out what
    // the process and the open connection already used.
    const qint64 startKb = StatusKilobytes("VmRSS");
    ResetPeakMemory();
    TKeysetCursorPager pager(db.get(), QStringLiteral("select * from t"), WindowRows);
    timer.restart();
    qint64 total = 0;
    // The total is compared only once preparation has succeeded. Windows at arbitrary depths
    // depend on it, so the benchmark stops here otherwise.
    if (!pager.PrepareRandomAccess(total) || total != RowCount) {
        std::fprintf(stderr, "keyset not ready: %s\n", qPrintable(pager.StrategyDescription()));
        return 1;
    }
    const double countSeconds = timer.nsecsElapsed() / 1e9;
    // Restarting keeps the preparation out of the ratio; its time is printed on a separate line.
    timer.restart();
    qint64 keysetRows = pager.LoadFirstWindow();
    keysetRows += pager.LoadLastWindow();
    QStringList keysetFirstIds;
    for (qint64 depth : depths) {
        keysetRows += pager.LoadWindow(depth);
        keysetFirstIds.append(pager.Rows().GetRow(0).first());
    }
    const double keysetSeconds = timer.nsecsElapsed() / 1e9;
    // Read before the OFFSET run, whose row lists would otherwise raise the same process-wide
    // peak.
    const qint64 peakKb = StatusKilobytes("VmHWM");
    std::printf("strategy: %s\n", qPrintable(pager.StrategyDescription()));
    std::printf("keyset count: %.3f s (%lld rows)\n", countSeconds, static_cast<long long>(total));
    std::printf("keyset peak resident memory above start: %.1f MB\n", (peakKb - startKb) / 1024.0);
    pager.Close();

    // --- LIMIT/OFFSET run on the same connection ---
    timer.restart();
    QString firstId;
    // The ids of the first and last window are overwritten; only those at the random depths are
    // kept, as in the keyset run.
    qint64 offsetRows = ReadOffsetWindow(*db, 0, firstId);
    offsetRows += ReadOffsetWindow(*db, RowCount - WindowRows, firstId);
    QStringList offsetFirstIds;
    for (qint64 depth : depths) {
        offsetRows += ReadOffsetWindow(*db, depth, firstId);
        offsetFirstIds.append(firstId);
    }
    const double offsetSeconds = timer.nsecsElapsed() / 1e9;

    // Equal totals and equal first ids show that both runs read the same windows. A difference
    // only prints a warning and leaves the exit code at 0.
    if (keysetRows != offsetRows || keysetFirstIds != offsetFirstIds)
        std::printf("warning: the two runs read different rows (%lld / %lld)\n", static_cast<long long>(keysetRows),
                    static_cast<long long>(offsetRows));
    std::printf("keyset reads (first, last, 20 random windows): %.3f s\n", keysetSeconds);
    std::printf("LIMIT/OFFSET reads (same windows): %.3f s\n", offsetSeconds);
    // Above 1 the keyset pager is faster: 2.0 s against 0.1 s prints 20.00.
    std::printf("speed ratio: %.2f\n", offsetSeconds / keysetSeconds);
    return 0;
}
