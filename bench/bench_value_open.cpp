// Opening a 100 MB value: the blob read through the full-value read (1 MiB pieces of blob I/O,
// the event loop running between pieces) against the one-row select through the driver, and a
// 100 MB text opened in the text editor until its first screen is painted. A 5 ms main-thread
// timer records the longest gap of each. Prints the gaps, both times, the load average, and last
// "speed ratio: R" (select time / our blob read time).
#include "BenchDatabase.h"
#include "BenchWatches.h"
#include "datasets/TDLSQLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TUxGuide.h"
#include "values/views/TfrmMemoView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sqlite3.h>

using namespace Tallowin;
using Tallowin::Bench::LoadAverage;
using Tallowin::Bench::TGapWatch;
using Tallowin::Bench::TPaintWatch;

namespace {

const int ValueBytes = qEnvironmentVariableIntValue("VALUE_MB") > 0
                           ? qEnvironmentVariableIntValue("VALUE_MB") * 1024 * 1024
                           : 100 * 1024 * 1024;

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
    std::printf("creating a 100 MB blob and a 100 MB text...\n");
    std::fflush(stdout);
    db.Execute(QStringLiteral("create table t(id integer primary key, b blob, s text);"
                              "insert into t values (1, randomblob(%1), null);"
                              // Lines of about 250 characters: every "A0" of the hex text ends one.
                              "insert into t values (2, null, replace(hex(randomblob(%2)), 'A0', 'A' || char(10)));")
                   .arg(ValueBytes)
                   .arg(ValueBytes / 2));

    TGapWatch gaps;

    // Reference: the one-row select, stepped and copied through the driver.
    const double selectMs = Bench::TimeBlobSelect(db, "select b from t where id = 1", ValueBytes);
    if (selectMs < 0)
        return 1;

    // Ours: the deferred value read in pieces, the event loop running between them.
    double pieceMs = 0;
    double pieceGap = 0;
    {
        TDLSQLDataSet ds;
        ds.SetDatabase(&db);
        ds.SetSQLStr(QStringLiteral("select id, b from t where id = 1"));
        ds.Open();
        TField *field = ds.FieldByName(QStringLiteral("b"));
        gaps.Start();
        QElapsedTimer timer;
        timer.start();
        const bool loaded = ds.RequestFullData(
            field, [](qint64, qint64, bool &) { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        pieceMs = timer.nsecsElapsed() / 1e6;
        pieceGap = gaps.Stop();
        if (!loaded || field->AsBytes().size() != ValueBytes)
            return 1;
    }

    // The text in the editor, to its first painted screen.
    double textMs = 0;
    double textGap = 0;
    {
        QString text;
        {
            TDLSQLDataSet ds;
            ds.SetDatabase(&db);
            ds.SetSQLStr(QStringLiteral("select id, s from t where id = 2"));
            ds.Open();
            TField *field = ds.FieldByName(QStringLiteral("s"));
            ds.RequestFullData(field);
            text = field->AsString();
        }
        TfrmMemoView form;
        form.show();
        QApplication::processEvents();
        TPaintWatch paint;
        form.DataMemo()->viewport()->installEventFilter(&paint);
        gaps.Start();
        QElapsedTimer timer;
        timer.start();
        form.LoadText(text);
        bool paintedAfterLoad = false;
        while (!paintedAfterLoad) {
            const bool loadedBefore = form.Loaded();
            paint.Painted = false;
            if (loadedBefore)
                form.DataMemo()->viewport()->update();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            paintedAfterLoad = loadedBefore && paint.Painted;
            if (timer.elapsed() > 60000)
                break;
        }
        textMs = timer.nsecsElapsed() / 1e6;
        textGap = gaps.Stop();
        if (!paintedAfterLoad || form.DataMemo()->length() != ValueBytes)
            return 1;
    }

    const double ratio = selectMs / std::max(pieceMs, 0.001);
    std::printf("load average: %s\n", qPrintable(LoadAverage()));
    std::printf("one-row select of the 100 MB blob: %.1f ms\n", selectMs);
    std::printf("full-value read in 1 MiB pieces: %.1f ms, longest main-thread gap %.1f ms\n", pieceMs, pieceGap);
    std::printf("100 MB text to its first screen in the text editor: %.1f ms, longest main-thread gap %.1f ms\n",
                textMs, textGap);
    std::printf("speed ratio: %.2f\n", ratio);
    return 0;
}
