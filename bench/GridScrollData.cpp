/*
 * Fills a file database with one generated table and replays recorded grid jumps on it through a
 * keyset pager, giving a time to compare with. The constructor loads the library and builds the
 * table; warming up and the reference run then each open a further connection on the same driver.
 * Check Loaded before anything else, because after a failed load the constructor returns without
 * building the table.
 */
#include "GridScrollData.h"

#include "datasets/TKeysetCursorPager.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace GridScrollBench {

struct TBenchDatabase::TData
{
    // Declared before Connections: members are destroyed in reverse order, so the connections go
    // while their driver still exists.
    TSQLite3Driver Driver;
    QString FileName;
    std::vector<std::unique_ptr<TDLSQLiteDatabase>> Connections;
    bool Loaded = false;
};

TBenchDatabase::TBenchDatabase(const QString &fileName, long long rowCount) : FData(std::make_unique<TData>())
{
    FData->FileName = fileName;
    FData->Loaded = FData->Driver.sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0"));
    if (!FData->Loaded)
        return;
    // This connection ends with the constructor, so its journal and sync settings do not carry
    // over to those opened later.
    auto db = std::make_unique<TDLSQLiteDatabase>(nullptr, &FData->Driver);
    db->SetFileName(fileName);
    db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    // The table of bench_paging.
    db->Execute(QStringLiteral("pragma journal_mode = off; pragma synchronous = off;"
                               "create table t(id integer primary key, a integer, b text, c real);"
                               "with recursive r(n) as (select 1 union all select n + 1 from r where n < %1) "
                               "insert into t(id, a, b, c) select n, n % 1000, 'row ' || n, n * 0.5 from r;")
                    .arg(rowCount));
}

// Defined here because unique_ptr needs the complete TData to delete it, and the header only
// declares that type.
TBenchDatabase::~TBenchDatabase() = default;

bool TBenchDatabase::Loaded() const
{
    return FData->Loaded;
}

// Each call opens another connection, which this object owns. The pointer stays good when the
// vector grows, since only the unique_ptrs move.
TDLSQLiteDatabase *TBenchDatabase::Connection()
{
    auto db = std::make_unique<TDLSQLiteDatabase>(nullptr, &FData->Driver);
    db->SetFileName(FData->FileName);
    db->SetConnected(true);
    FData->Connections.push_back(std::move(db));
    return FData->Connections.back().get();
}

// Ids run from 1 without gaps, so a depth works as an id: 100000 reads ids 98976 to 102048.
// Summing length(b) makes SQLite visit the rows.
void WarmUp(TBenchDatabase &db, const std::vector<long long> &depths)
{
    TDLSQLiteDatabase *connection = db.Connection();
    for (const long long depth : depths)
        connection->GetStringValue(QStringLiteral("select sum(length(b)) from t where id between %1 and %2")
                                       .arg(depth - 1024)
                                       .arg(depth + 2048));
}

double ReferenceRun(TBenchDatabase &db, const std::vector<TJump> &jumps, std::vector<QString> &firstIds)
{
    TKeysetCursorPager pager(db.Connection(), QStringLiteral("select * from t"), 512);
    qint64 total = 0;
    if (!pager.PrepareRandomAccess(total))
        std::fprintf(stderr, "reference pager not ready: %s\n", qPrintable(pager.StrategyDescription()));
    QElapsedTimer timer;
    timer.start();
    qint64 characters = 0;
    for (const TJump &jump : jumps) {
        QString firstId;
        for (const long long offset : jump.Offsets) {
            pager.LoadWindow(offset);
            const TCursorWindow &window = pager.Rows();
            // A window can start before or end after the rows shown, so only the overlap is read.
            // With Top 1000, Rows 40 and a window at 1024 keeping 512 rows, that is rows 1024 to
            // 1039, window indexes 0 to 15.
            const qint64 from = std::max<qint64>(jump.Top, window.Offset());
            const qint64 to = std::min<qint64>(jump.Top + jump.Rows, window.Offset() + window.KeptCount());
            for (qint64 row = from; row < to; ++row) {
                const QStringList &columns = window.GetRow(static_cast<int>(row - window.Offset()));
                for (const QString &text : columns)
                    characters += text.size();
                if (row == jump.Top)
                    firstId = columns.value(0);
            }
        }
        // One entry per jump, empty when no window covered its top row, so the ids stay in step
        // with the jumps.
        firstIds.push_back(firstId);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (characters == 0)
        std::fprintf(stderr, "the reference read no text\n");
    return seconds;
}

} // namespace GridScrollBench
