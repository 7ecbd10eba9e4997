// Builds the 2,000-table database of bench_schema_refresh, shows its whole script in the real DDL
// tab offscreen with formatting on, then runs CREATE INDEX on one table and times the tab's update
// after the schema model's refresh (the text and the editor) until the next paint; the refresh is
// timed on its own. The reference, in the same run, is the sqlite3 shell printing the schema with
// ".schema --indent". speed ratio = shell time / update time.

#include "BenchWatches.h"
#include "SQLiteShell.h"
#include "SchemaBenchData.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "tabs/TTallowinDDLViewModel.h"
#include "tabs/views/TTallowinDDLView.h"
#include "tabs/views/TTallowinDDLViewFactory.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TUxGuide.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Tallowin;

namespace {

int TableCount = 2000;
constexpr int Changes = 5;

double Ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The editor's next paint, now.
void PaintNow(TTallowinDDLView &view)
{
    QApplication::processEvents();
    view.SynMemo()->viewport()->repaint();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    Bench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    if (argc > 1)
        TableCount = QString::fromLocal8Bit(argv[1]).toInt();
    RegisterUxGuide();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("schema.db"));
    TTallowinMainViewModel main;
    {
        TSQLite3Driver driver;
        driver.sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0"));
        TDLSQLiteDatabase builder(nullptr, &driver);
        builder.SetFileName(path);
        builder.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
        builder.Execute(Bench::SchemaBenchScript(TableCount));
    }
    TMetadataList &databases = *main.MetadataList();
    // Runs before the tab's own hook (the tab adds itself after what the event holds).
    QElapsedTimer timer;
    double refreshedAt = 0;
    databases.AfterRefresh = [&timer, &refreshedAt](QObject *) { refreshedAt = Ms(timer); };
    QStringList failures;
    TDLSQLiteMetadata *metadata = databases.OpenDatabase(path, QStringLiteral("schema"), false, {}, failures);
    if (!metadata) {
        std::fprintf(stderr, "the database did not open\n");
        return 1;
    }

    TQeltPageControl pages;
    pages.resize(1280, 800);
    QWidget *container = pages.AddTab(QString());
    TTallowinDDLViewModel model;
    TTallowinDDLViewFactory().BindViewModelToView(&model, &main, container);
    auto *view = container->findChild<TTallowinDDLView *>();
    pages.show();
    view->SetShowFormatted(true);
    model.SetCurrentObject(nullptr);

    // The first formatting: the whole script of the database shown formatted.
    model.SetCurrentMetadata(nullptr);
    timer.start();
    model.SetShowFormatted(true);
    model.SetCurrentMetadata(metadata);
    PaintNow(*view);
    const double first = Ms(timer);
    if (!view->Text().contains(QStringLiteral("CREATE TABLE ")))
        std::fprintf(stderr, "the tab shows no script\n");

    std::vector<double> refreshes;
    std::vector<double> updates;
    for (int i = 0; i < Changes; ++i) {
        const QString table = Bench::SchemaBenchTableName((i + 1) * TableCount / (Changes + 2));
        TDLSQLiteDatabase &db = *metadata->Database();
        timer.start();
        metadata->BeginUpdate();
        db.Execute(QStringLiteral("CREATE INDEX ix3_%1 ON %1(c4)").arg(table));
        metadata->EndUpdate();
        PaintNow(*view);
        const double end = Ms(timer);
        refreshes.push_back(refreshedAt);
        updates.push_back(end - refreshedAt);
        if (!model.DDL().contains(QStringLiteral("ix3_%1").arg(table)))
            std::fprintf(stderr, "the tab missed the change of %s\n", qPrintable(table));
    }
    const double refresh = Median(refreshes);
    const double update = Median(updates);

    std::vector<double> shellRuns;
    for (int i = 0; i < 3; ++i)
        shellRuns.push_back(Bench::RunSQLiteShell({path, QStringLiteral(".schema --indent")},
                                                  folder.filePath(QStringLiteral("schema.txt")))
                                .Milliseconds);
    const double shell = Median(shellRuns);
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");

    std::printf("tables: %d, load average: %s\n", TableCount, load.constData());
    std::printf("first formatting (whole script, shown and painted): %.1f ms\n", first);
    std::printf("schema model refresh after CREATE INDEX (median of %d): %.1f ms\n", Changes, refresh);
    std::printf("tab update after the refresh, text and editor to the next paint (median): %.1f ms\n", update);
    std::printf("sqlite3 .schema --indent (median of 3): %.1f ms\n", shell);
    std::printf("speed ratio: %.2f\n", shell / update);
    return 0;
}
