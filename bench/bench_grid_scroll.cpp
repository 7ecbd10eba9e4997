// Scrolling a 10,000,000-row table through the data grid: the table opened as the data tab opens
// it (a table dataset with keyset paging, its count in the background), 20 jumps to the depths of
// bench_paging through the grid's model (the window read and every cell's display text), the same
// reads directly on a keyset pager as the reference, then the same jumps through a painted grid of
// 1280 x 800. Prints the count time, both read times, the model's slowest jump, the model run's
// peak resident memory above its start, the grid's slowest painted step, and last the speed
// ratio (pager time / model time).
#include "BenchWatches.h"
#include "GridScrollData.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TDataSource.h"
#include "support/ProcessMemory.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltDBGridDX.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

// Under valgrind --tool=callgrind --instr-atstart=no only the two read runs are instrumented
// (building the table uninstrumented takes a minute instead of ten); elsewhere these do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

using namespace Tallowin;
using namespace GridScrollBench;

namespace {

constexpr long long RowCount = 10000000;
constexpr int PagingWindowRows = 512; // bench_paging's window, for its depths

/// The model run: each jump as the grid makes it (the current record first, then the window
/// around it) and the display text of every cell of the window. Apart from main so that an
/// instruction count can be limited to it.
[[gnu::noinline]] void RunModelJumps(TDataSetTableModel &model, const std::vector<long long> &depths,
                                     std::vector<TJump> &jumps, std::vector<QString> &modelIds, double &slowestJump,
                                     qint64 &characters)
{
    for (const long long depth : depths) {
        QElapsedTimer jumpTimer;
        jumpTimer.start();
        jumps.push_back(TJump{depth, 0, {}});
        model.MoveToRecord(static_cast<int>(depth));
        model.SetWindowTop(model.PreferredWindowTop(static_cast<int>(depth), static_cast<int>(depth)));
        jumps.back().Top = model.WindowTop();
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                characters += model.data(model.index(row, column)).toString().size();
        }
        jumps.back().Rows = model.rowCount();
        modelIds.push_back(model.data(model.index(0, 0)).toString());
        slowestJump = std::max(slowestJump, jumpTimer.nsecsElapsed() / 1e6);
    }
}

} // namespace

int main(int argc, char **argv)
{
    Bench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();
    TBenchDatabase database(folder.filePath(QStringLiteral("grid.db")), RowCount);
    if (!database.Loaded()) {
        std::fprintf(stderr, "SQLite could not be loaded\n");
        return 1;
    }
    std::printf("built %lld rows in %.1f s\n", RowCount, timer.elapsed() / 1000.0);

    QRandomGenerator random(20240101);
    std::vector<long long> depths;
    for (int i = 0; i < 20; ++i)
        depths.push_back(static_cast<long long>(random.bounded(static_cast<quint64>(RowCount - PagingWindowRows))));

    // --- the table as the data tab opens it, and its count ---
    TDLTable table;
    table.SetDatabase(database.Connection());
    table.SetTableName(QStringLiteral("t"));
    table.SetKeysetPaging(true);
    timer.restart();
    table.Open();
    TDataSource source;
    source.SetDataSet(&table);
    TDataSetTableModel model;
    model.SetDataSource(&source);
    while (model.RecordCount() < RowCount && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("open and row count: %.3f s (%d rows)\n", timer.nsecsElapsed() / 1e9, model.RecordCount());
    if (model.RecordCount() != RowCount) {
        std::fprintf(stderr, "the row count did not arrive\n");
        return 1;
    }

    WarmUp(database, depths);

    // --- the model run ---
    auto *store = dynamic_cast<TDLBufferedData *>(table.DataSetData());
    std::vector<TJump> jumps;
    if (store) {
        TLoadRecordsEvent load = store->OnLoadRecords;
        store->OnLoadRecords = [&jumps, load](TDLBufferedData *sender, qint64 offset, qint64 limit) {
            if (!jumps.empty())
                jumps.back().Offsets.push_back(offset);
            load(sender, offset, limit);
        };
    }
    CALLGRIND_START_INSTRUMENTATION;
    const qint64 startKb = Test::StatusKilobytes("VmRSS");
    Test::ResetPeakMemory();
    std::vector<QString> modelIds;
    double slowestJump = 0;
    qint64 characters = 0;
    timer.restart();
    RunModelJumps(model, depths, jumps, modelIds, slowestJump, characters);
    const double modelSeconds = timer.nsecsElapsed() / 1e9;
    const qint64 peakKb = Test::StatusKilobytes("VmHWM");

    // --- the reference ---
    std::vector<QString> pagerIds;
    const double pagerSeconds = ReferenceRun(database, jumps, pagerIds);
    CALLGRIND_STOP_INSTRUMENTATION;
    if (modelIds != pagerIds || characters == 0)
        std::printf("warning: the model and the pager read different rows\n");

    std::printf("model jumps (20, window and display texts): %.3f s, slowest %.1f ms\n", modelSeconds, slowestJump);
    std::printf("pager reads (same windows and rows as text): %.3f s\n", pagerSeconds);
    std::printf("model peak resident memory above start: %.1f MB\n", (peakKb - startKb) / 1024.0);

    // --- the painted grid ---
    TQeltDBGridDX grid;
    grid.resize(1280, 800);
    grid.SetDataSource(&source);
    grid.show();
    grid.ProcessMessageLoop();
    grid.repaint();
    double slowestStep = 0;
    for (const long long depth : depths) {
        QElapsedTimer stepTimer;
        stepTimer.start();
        grid.GoToRecord(static_cast<int>(depth));
        grid.repaint();
        slowestStep = std::max(slowestStep, stepTimer.nsecsElapsed() / 1e6);
    }
    std::printf("painted grid 1280 x 800, slowest jump: %.1f ms\n", slowestStep);
    std::printf("speed ratio: %.2f\n", pagerSeconds / modelSeconds);
    return 0;
}
