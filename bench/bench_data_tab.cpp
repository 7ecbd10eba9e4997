// Opening a table in the Data tab: a 10,000-row and a 10,000,000-row table of one shape, each
// shown by the real Data view (view model, factory, grid) offscreen at 1280 x 800, timed from
// setting the current object to the first painted rows. On the large table Ctrl+End, a drag of
// the thumb to the middle and 50 Page Downs follow, while a 5 ms main-thread timer records its
// longest gap. Prints both open times, the longest gap, the load average, and last the speed
// ratio (open time of the small table / open time of the large one: the open does not grow
// with the table).
#include "BenchDatabase.h"
#include "BenchWatches.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "tabs/TTallowinDataViewModel.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TTallowinDataView.h"
#include "tabs/views/TTallowinDataViewFactory.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TUxGuide.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace {

constexpr int SmallRows = 10000;
constexpr int LargeRows = 10000000;

// Shows the table in the view and returns the seconds until its rows were painted.
double OpenTable(TTallowinDataViewModel &model, TTallowinDataView &view, QObject *table)
{
    Bench::TPaintWatch watch;
    view.Grid()->View()->viewport()->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    model.SetCurrentObject(table);
    while (!(watch.Painted && view.Grid()->Model()->rowCount() > 0) && timer.elapsed() < 60000) {
        if (view.Grid()->Model()->rowCount() == 0)
            watch.Painted = false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    view.Grid()->View()->viewport()->removeEventFilter(&watch);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    RegisterUxGuide();
    Bench::TBenchDatabase database;
    if (!database.Open())
        return 1;
    QElapsedTimer timer;
    timer.start();
    database.Database->Execute(
        QStringLiteral("pragma journal_mode=off; pragma synchronous=off; begin;"
                       "create table small(id integer primary key, name text, amount real, note text);"
                       "create table large(id integer primary key, name text, amount real, note text);"
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                       " insert into small select i, 'row ' || i, i * 0.5, 'note ' || (i % 97) from n;"
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < %2)"
                       " insert into large select i, 'row ' || i, i * 0.5, 'note ' || (i % 97) from n;"
                       "commit;")
            .arg(SmallRows)
            .arg(LargeRows));
    const QString fileName = database.Database->FileName();
    database.Database.reset();
    std::printf("built %d and %d rows in %.1f s\n", SmallRows, LargeRows, timer.elapsed() / 1000.0);

    TMetadataList list(&database.Driver);
    QStringList failures;
    TDLSQLiteMetadata *metadata = list.OpenDatabase(fileName, QStringLiteral("bench"), false, {}, failures);
    if (!metadata) {
        std::fprintf(stderr, "the database did not open\n");
        return 1;
    }
    QWidget container;
    container.resize(1280, 800);
    TTallowinDataViewModel model;
    TTallowinDataViewFactory().BindViewModelToView(&model, nullptr, &container);
    auto *view = container.findChild<TTallowinDataView *>();
    container.show();
    QCoreApplication::processEvents();

    const double openSmall = OpenTable(model, *view, metadata->FindObject(QStringLiteral("small")));
    const double openLarge = OpenTable(model, *view, metadata->FindObject(QStringLiteral("large")));
    std::printf("open 10,000 rows: %.4f s\n", openSmall);
    std::printf("open 10,000,000 rows: %.4f s\n", openLarge);

    // The longest pause of the main thread while the user moves through the large table.
    QElapsedTimer gapClock;
    gapClock.start();
    qint64 last = gapClock.elapsed();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = gapClock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    // The count arrives in the background first: the goal holds once it is there.
    timer.restart();
    while (view->Grid()->Model()->RecordCount() < LargeRows && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    std::printf("row count arrived after %.2f s (%d rows)\n", timer.elapsed() / 1000.0,
                view->Grid()->Model()->RecordCount());
    ticker.start();
    last = gapClock.elapsed();
    QWidget *cells = view->Grid()->View();
    cells->setFocus();
    QTest::keyClick(cells, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QScrollBar *bar = view->Grid()->RecordScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition((bar->minimum() + bar->maximum()) / 2);
    bar->triggerAction(QAbstractSlider::SliderMove);
    bar->setSliderDown(false);
    QCoreApplication::processEvents();
    for (int i = 0; i < 50; ++i) {
        QTest::keyClick(cells, Qt::Key_PageDown);
        QCoreApplication::processEvents();
    }
    QTest::qWait(20);
    ticker.stop();
    std::printf("longest main-thread gap while paging: %lld ms (goal below 100)\n", longest);
    std::printf("load average: %s\n", qPrintable(Bench::LoadAverage()));
    std::printf("speed ratio: %.2f\n", openLarge > 0 ? openSmall / openLarge : 0.0);
    return 0;
}
