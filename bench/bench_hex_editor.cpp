// Opening a 100 MB blob in the hex editor: a table row with the blob opened through EditBlob
// into the real dialog (offscreen unless a platform is set) up to its first painted screen,
// then 1,000 page steps and one byte typed at offset 0 in insert mode, against the one-row
// select of the value through the driver. A 5 ms main-thread timer records the longest gap.
// Prints the open time, the slowest page step, the insert time, the peak resident memory above
// the start, the gap, the load average, and last "speed ratio: R" (select time / our open).
#include "BenchDatabase.h"
#include "BenchWatches.h"
#include "datasets/TDLSQLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "ui/views/TUxGuide.h"
#include "values/views/TQeltHexEditor.h"
#include "values/views/TfrmBlobView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

using namespace Tallowin;
using Tallowin::Bench::LoadAverage;
using Tallowin::Bench::TGapWatch;
using Tallowin::Bench::TPaintWatch;

namespace {

constexpr int ValueBytes = 100 * 1024 * 1024;

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 StatusKb(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the peak over from the current resident size.
void ResetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

void WaitForPaint(QWidget *widget, TPaintWatch &paint)
{
    paint.Painted = false;
    QElapsedTimer waited;
    waited.start();
    while (!paint.Painted && waited.elapsed() < 60000) {
        widget->update();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace

int main(int argc, char **argv)
{
    Bench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    RegisterUxGuide();
    Bench::TBenchDatabase bench;
    if (!bench.Open())
        return 1;
    TDLSQLiteDatabase &db = *bench.Database;
    std::printf("creating a 100 MB blob...\n");
    std::fflush(stdout);
    db.Execute(QStringLiteral("create table t(id integer primary key, b blob);"
                              "insert into t values (1, randomblob(%1));")
                   .arg(ValueBytes));

    // Reference: the one-row select, stepped and copied through the driver.
    const double selectMs = Bench::TimeBlobSelect(db, "select b from t where id = 1", ValueBytes);
    if (selectMs < 0)
        return 1;

    TDLSQLDataSet ds;
    ds.SetDatabase(&db);
    ds.SetSQLStr(QStringLiteral("select id, b from t where id = 1"));
    ds.Open();
    TField *field = ds.FieldByName(QStringLiteral("b"));
    QApplication::processEvents();
    const qint64 startKb = StatusKb("VmRSS");
    ResetPeak();

    TGapWatch gaps;
    TPaintWatch paint;
    double openMs = 0;
    double slowestPageMs = 0;
    double insertMs = 0;
    bool ok = false;
    QElapsedTimer timer;
    // Runs inside the modal dialog's event loop.
    auto *poll = new QTimer(&app);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto *form = qobject_cast<TfrmBlobView *>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll->stop();
        TQeltHexEditor *editor = form->HexEditor();
        editor->viewport()->installEventFilter(&paint);
        WaitForPaint(editor->viewport(), paint);
        openMs = timer.nsecsElapsed() / 1e6;
        for (int step = 0; step < 1000; ++step) {
            QElapsedTimer pageTimer;
            pageTimer.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(editor, &press);
            editor->viewport()->repaint();
            slowestPageMs = std::max(slowestPageMs, pageTimer.nsecsElapsed() / 1e6);
            QApplication::processEvents();
        }
        // Moving the caret to offset 0 scrolls back to the top: note where paging got to first.
        const qint64 pagedTo = editor->TopRow();
        editor->SetInsertMode(true);
        editor->SetCaret(0);
        QElapsedTimer insertTimer;
        insertTimer.start();
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
        QApplication::sendEvent(editor, &digit);
        editor->viewport()->repaint();
        insertMs = insertTimer.nsecsElapsed() / 1e6;
        ok = editor->Size() == qint64(ValueBytes) + 1 && pagedTo > 0 && editor->PaintedRows() > 0;
        form->SetModalResult(2);
    });
    poll->start();
    gaps.Start();
    timer.start();
    TfrmBlobView::EditBlob(field);
    const double gap = gaps.Stop();
    const qint64 peakKb = StatusKb("VmHWM");
    if (!ok) {
        std::fprintf(stderr, "the editor did not open, page or take the typed byte\n");
        return 1;
    }

    const double peakMb = double(std::max<qint64>(0, peakKb - startKb)) / 1024;
    std::printf("load average: %s\n", qPrintable(LoadAverage()));
    std::printf("one-row select of the 100 MB blob: %.1f ms\n", selectMs);
    std::printf("open through EditBlob to the first painted screen: %.1f ms\n", openMs);
    std::printf("slowest of 1,000 page steps: %.2f ms\n", slowestPageMs);
    std::printf("one byte typed at offset 0 in insert mode: %.1f ms\n", insertMs);
    std::printf("peak resident memory above the start: %.1f MB (%.2f x the value)\n", peakMb,
                peakMb * 1024 * 1024 / ValueBytes);
    std::printf("longest main-thread gap: %.1f ms\n", gap);
    std::printf("speed ratio: %.2f\n", selectMs / std::max(openMs, 0.001));
    return 0;
}
