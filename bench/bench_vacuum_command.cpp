// The Database tab's Vacuum command from the call to its return: a database opened through the
// open-database list, the view model's command handing the long-operation runner (its worker on a
// second connection, the progress handler with its 1 ms pause per 20 ms) the vacuum row, without
// the window, then the schema refresh. The reference is "sqlite3 FILE vacuum". One file of about
// 256 MB (715,000 rows of an integer key, two texts of about 90 and 120 characters and a real,
// with two indexes, every tenth row deleted) is built once; three rounds each vacuum two fresh
// copies, one with each. Both results must pass the integrity check with the same page count.
// Medians count.

#include "BenchDatabaseBuilder.h"
#include "SQLiteShell.h"
#include "maintenance/IMaintenanceUi.h"
#include "maintenance/TDbPropertiesItems.h"
#include "maintenance/TTallowinDbPropertiesViewModel.h"
#include "objecteditor/RecordingObjectEditor.h"
#include "objecteditor/TObjectEditor.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Tallowin;
using namespace Tallowin::Bench;

namespace {

constexpr qint64 Rows = 715000;

/// The seam with only the runner, without its window.
class TWindowlessRunner : public IMaintenanceUi
{
public:
    bool InputText(const QString &, const QString &, const QStringList &, QString &) override { return false; }
    void ViewText(const QString &, const QString &) override {}
    void ShowMessage(const QString &text, TMsgDlgType) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool SaveDatabaseFileName(const TDatabaseFileDialogSetup &, QString &) override { return false; }
    TTaskResult RunTask(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args) override
    {
        LastResult = RunDatabaseTaskWithoutWindow(database, args);
        return LastResult;
    }
    void ShowDatabaseCheck(TDLSQLiteDatabase &) override {}
    void ShowRepair(TDLSQLiteDatabase &, std::function<void()>, std::function<void()>) override {}
    void ShowRecover(TDLSQLiteDatabase &, std::function<void()>, std::function<void()>) override {}
    QString ShowBackup(TDLSQLiteDatabase &, const TDatabaseFileDialogSetup &) override { return QString(); }
    void ShowAnalyzer(const QString &, const QString &) override {}
    void ShowOpenStatements(TMetadataList *) override {}

    TTaskResult LastResult;
};

void Build(TSQLite3Driver &driver, const QString &path)
{
    CreateBenchFile(driver, path,
                    QStringLiteral("create table t(id integer primary key, name text, note text, amount real);"
                                   "begin;"
                                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                                   " insert into t select i, substr('name ' || i || ' ' || hex(randomblob(45)), 1, 90),"
                                   " hex(randomblob(60)), i * 1.25 from n;"
                                   "create index t_name on t(name);"
                                   "create index t_amount on t(amount);"
                                   "delete from t where id % 10 = 0;"
                                   "commit;")
                        .arg(Rows));
}

/// "ok" and the page count of the file.
QString Check(TSQLite3Driver &driver, const QString &path, qint64 &pages)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(path);
    db.SetConnected(true);
    pages = db.GetStringValue(QStringLiteral("pragma page_count")).toLongLong();
    return db.GetStringValue(QStringLiteral("pragma integrity_check"));
}

bool Copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

/// Lets the delayed reloads of a freshly shown model run.
void Settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

double RunOurs(TSQLite3Driver &driver, TWindowlessRunner &runner, const QString &path)
{
    TMetadataList openDatabases(&driver);
    QStringList failures;
    TDLSQLiteMetadata *metadata = openDatabases.OpenDatabase(path, QStringLiteral("bench"), false, {}, failures);
    if (!metadata) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return -1;
    }
    double ms = 0;
    {
        TTallowinDbPropertiesViewModel model;
        model.SetMetadata(metadata);
        Settle();
        QElapsedTimer timer;
        timer.start();
        model.Vacuum(nullptr);
        ms = double(timer.nsecsElapsed()) / 1e6;
        model.SetMetadata(nullptr);
    }
    openDatabases.CloseAllDatabases();
    if (runner.LastResult.Outcome != TTaskOutcome::toDone)
        std::fprintf(stderr, "our vacuum failed: %s\n", qPrintable(runner.LastResult.ErrorMessage));
    return ms;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Both vacuums keep their temporary files in the same folder.
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    TSQLite3Driver driver;
    if (!LoadBenchDriver(driver))
        return 1;
    // The model's grids build their columns through the object editor; a headless one serves.
    RegisterPropertyKinds();
    RegisterDbPropertiesViewModels();
    SetObjectEditorClass(std::make_shared<ObjectEditorFixtures::TRecordingObjectEditor>());
    auto runner = std::make_shared<TWindowlessRunner>();
    SetMaintenanceUi(runner);

    const QString source = dir.filePath(QStringLiteral("source.db"));
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    const QString reference = dir.filePath(QStringLiteral("reference.db"));
    Build(driver, source);
    std::printf("source: %lld rows, every tenth deleted, %.1f MB\n", static_cast<long long>(Rows),
                double(QFile(source).size()) / 1e6);

    std::vector<double> oursTimes;
    std::vector<double> referenceTimes;
    for (int round = 1; round <= 3; ++round) {
        if (!Copy(source, ours) || !Copy(source, reference)) {
            std::fprintf(stderr, "could not copy the source\n");
            return 1;
        }
        const double load = LoadAverage();
        // Which runs first alternates, so that neither always finds the other's pages in the cache.
        double referenceMs = 0;
        double oursMs = 0;
        if (round % 2 == 1) {
            referenceMs = RunSQLiteShell({reference, QStringLiteral("vacuum")}).Milliseconds;
            oursMs = RunOurs(driver, *runner, ours);
        } else {
            oursMs = RunOurs(driver, *runner, ours);
            referenceMs = RunSQLiteShell({reference, QStringLiteral("vacuum")}).Milliseconds;
        }
        if (oursMs < 0)
            return 1;
        qint64 oursPages = 0;
        qint64 referencePages = 0;
        const QString oursCheck = Check(driver, ours, oursPages);
        const QString referenceCheck = Check(driver, reference, referencePages);
        if (oursCheck != QLatin1String("ok") || referenceCheck != QLatin1String("ok") || oursPages != referencePages) {
            std::fprintf(stderr, "round %d: ours %s with %lld pages, sqlite3 %s with %lld pages\n", round,
                         qPrintable(oursCheck), static_cast<long long>(oursPages), qPrintable(referenceCheck),
                         static_cast<long long>(referencePages));
            return 1;
        }
        std::printf("round %d (load %.1f): sqlite3 vacuum %.0f ms, Vacuum command %.0f ms, %lld pages\n", round, load,
                    referenceMs, oursMs, static_cast<long long>(oursPages));
        oursTimes.push_back(oursMs);
        referenceTimes.push_back(referenceMs);
    }
    SetMaintenanceUi(nullptr);
    const double oursMedian = Median(oursTimes);
    const double referenceMedian = Median(referenceTimes);
    std::printf("median: sqlite3 vacuum %.0f ms, Vacuum command %.0f ms\n", referenceMedian, oursMedian);
    std::printf("speed ratio: %.2f\n", referenceMedian / oursMedian);
    return 0;
}
