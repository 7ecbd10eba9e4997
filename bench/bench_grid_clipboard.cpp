// Copying 100,000 selected rows of a 1,000,000-row table from the data grid to the clipboard,
// and pasting them back. The table is opened as the data tab opens it (a table dataset with
// keyset paging, no rowid column) in an offscreen grid; rows 400,001 to 500,000 are selected
// through the grid's selection and CopySelection is timed from the call to the clipboard set.
// The reference walks the same rows of the same dataset with Next, joins each field's AsString
// with TAB and CR LF under the same header and puts the UTF-8 text on the clipboard; both texts
// must be equal byte for byte. Then the copy is pasted into an empty table of the same shape
// (no mapping): the paste time, the longest interval between two of its progress reports and the
// peak resident memory above the start; for scale only, the sqlite3 shell's .import of the same
// text into a third table. Last line: speed ratio = reference copy time / our copy time.
#include "BenchDatabase.h"
#include "BenchWatches.h"
#include "SQLiteShell.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TField.h"
#include "support/ProcessMemory.h"
#include "transfer/ClipboardFormats.h"
#include "transfer/views/GridClipboard.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TQeltOperationProgress.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;
using namespace Tallowin::Bench;

namespace {

constexpr int RowCount = 1000000;
constexpr int FirstRecord = 400000; // 0-based: row 400,001
constexpr int CopiedRows = 100000;

const char *const Shape = "(id INTEGER PRIMARY KEY, a TEXT, b TEXT, r REAL, n INTEGER)";

/// A table opened as the data tab opens it, in a shown offscreen grid with an operation panel.
struct TGridView
{
    TGridView(TDLSQLiteDatabase &database, const QString &tableName) : Progress(&Grid)
    {
        Table.SetDatabase(&database);
        Table.SetTableName(tableName);
        Table.SetKeysetPaging(true);
        Table.SetShowRowID(false);
        Table.Open();
        Source.SetDataSet(&Table);
        Grid.resize(1280, 800);
        Grid.SetOperationProgress(&Progress);
        Grid.SetDataSource(&Source);
        Grid.show();
        Grid.ProcessMessageLoop();
    }
    ~TGridView() { Grid.SetDataSource(nullptr); }

    TDLTable Table;
    TDataSource Source;
    TQeltDBGrid Grid;
    TQeltOperationProgress Progress;
};

} // namespace

int main(int argc, char **argv)
{
    Bench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    RegisterGridClipboard();

    TBenchDatabase bench;
    if (!bench.Open())
        return 1;
    TDLSQLiteDatabase &database = *bench.Database;
    QElapsedTimer timer;
    timer.start();
    database.Execute(QStringLiteral("create table t%1").arg(QLatin1String(Shape)));
    database.Execute(QStringLiteral("create table pasted%1").arg(QLatin1String(Shape)));
    database.Execute(QStringLiteral("create table imported%1").arg(QLatin1String(Shape)));
    database.Execute(
        QStringLiteral(
            "with recursive s(i) as (select 1 union all select i + 1 from s where i < %1) "
            "insert into t select i, 'name, \"' || i || '\"', 'note ' || (i % 97) || ', x', (i % 400) / 4.0, i * 7 "
            "from s")
            .arg(RowCount));
    std::printf("built %d rows in %.1f s\n", RowCount, timer.elapsed() / 1000.0);

    TGridView view(database, QStringLiteral("t"));
    TDLTable &table = view.Table;
    TQeltDBGrid &grid = view.Grid;
    for (int i = 0; i < 50 && table.RecordCount() < RowCount; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);

    TGridSelection selection;
    selection.Add(FirstRecord, FirstRecord + CopiedRows - 1);
    grid.SetSelection(selection);
    if (grid.GetSelectedCount() != CopiedRows) {
        std::fprintf(stderr, "selected %d rows\n", grid.GetSelectedCount());
        return 1;
    }

    // --- ours ---
    timer.restart();
    grid.CopySelection();
    const double ours = timer.nsecsElapsed() / 1e6;
    QByteArray ourText;
    GetClipboardBytes(PlainTextClipboardFormat(), ourText);

    // --- the reference ---
    QGuiApplication::clipboard()->clear();
    timer.restart();
    QByteArray reference;
    {
        const TControlsDisabled disabled(table);
        std::vector<TField *> fields;
        QStringList header;
        for (const auto &field : table.Fields()) {
            if (field->Visible()) {
                fields.push_back(field.get());
                header.append(field->FieldName());
            }
        }
        QString text = header.join(u'\t') + QStringLiteral("\r\n");
        table.SetRecNo(FirstRecord + 1);
        for (int i = 0; i < CopiedRows && !table.Eof(); ++i) {
            for (size_t f = 0; f < fields.size(); ++f) {
                if (f > 0)
                    text += u'\t';
                text += fields[f]->AsString();
            }
            text += QStringLiteral("\r\n");
            table.Next();
        }
        reference = text.toUtf8();
        auto *data = new QMimeData;
        data->setData(PlainTextClipboardFormat(), reference);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    const double referenceMs = timer.nsecsElapsed() / 1e6;
    std::printf("copy: ours %.1f ms, reference %.1f ms\n", ours, referenceMs);
    if (ourText != reference) {
        const auto mismatch = std::mismatch(ourText.begin(), ourText.end(), reference.begin(), reference.end());
        std::fprintf(stderr, "the texts differ at byte %lld (%lld and %lld bytes)\n",
                     static_cast<long long>(mismatch.first - ourText.begin()), static_cast<long long>(ourText.size()),
                     static_cast<long long>(reference.size()));
        return 1;
    }

    // --- the paste of the copy into an empty table ---
    SetClipboardBytes(PlainTextClipboardFormat(), ourText);
    TGridView pasteView(database, QStringLiteral("pasted"));
    TQeltDBGrid &pasteGrid = pasteView.Grid;
    TQeltOperationProgress &pasteProgress = pasteView.Progress;
    QElapsedTimer reports;
    qint64 longestReport = 0;
    const qint64 startKb = Test::StatusKilobytes("VmRSS");
    Test::ResetPeakMemory();
    timer.restart();
    reports.start();
    // The panel reads its clock at every report; the first reading starts the measure.
    pasteProgress.SetTickSource([&reports, &longestReport, last = qint64(-1)]() mutable {
        const qint64 now = reports.elapsed();
        if (last >= 0)
            longestReport = std::max(longestReport, now - last);
        last = now;
        return static_cast<quint32>(now);
    });
    pasteGrid.PasteData(QString(), false);
    const double pasteMs = timer.nsecsElapsed() / 1e6;
    const qint64 peakKb = Test::StatusKilobytes("VmHWM");
    std::printf("paste: %.1f ms for %d rows (%s rows in the table), longest interval between progress reports "
                "%lld ms, peak resident memory +%lld kB\n",
                pasteMs, CopiedRows, qPrintable(database.GetStringValue(QStringLiteral("select count(*) from pasted"))),
                static_cast<long long>(longestReport), static_cast<long long>(std::max<qint64>(0, peakKb - startKb)));

    // --- for scale: the sqlite3 shell's import of the same text ---
    const QString textFile = bench.Folder.filePath(QStringLiteral("copy.tsv"));
    {
        QFile file(textFile);
        file.open(QIODevice::WriteOnly);
        file.write(ourText);
    }
    // The shell writes the file itself: our statements and the connection let go of it first.
    table.Close();
    pasteView.Table.Close();
    database.Close();
    const TShellRun shell =
        RunSQLiteShell({database.FileName(), QStringLiteral(".mode tabs"),
                        QStringLiteral(".import --skip 1 ") + textFile + QStringLiteral(" imported")});
    std::printf("sqlite3 .import of the same text (for scale): %.1f ms\n", shell.Milliseconds);

    std::printf("speed ratio: %.2f\n", referenceMs / ours);
    return 0;
}
