/*
 * Measures a database file with an external tool and turns its output into report text and chart
 * data. Analyze starts RunTask on the pool; that runs the tool, loads the printed script through
 * LoadOutput and queues Finish to the main thread. The task then waits until Finish has run or the
 * object is being destroyed, so the connection and the results are used by one side at a time. The
 * flags of this handshake live in TTaskState under its mutex, while the stop request is a separate
 * atomic. MeasureChart reads the loaded table afterwards and needs no running task.
 */
#include "maintenance/TAnalyzerRun.h"

#include "datasets/TDLQuery.h"
#include "foundation/ConsoleOutput.h"
#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/TQeltTaskPool.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <condition_variable>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace Tallowin {

namespace {

// Translations are filed under this context name, so changing it would lose them.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TfrmAnalyzer", text);
}

const QString ToolName = QStringLiteral("sqlite3_analyzer");
constexpr int SliceLimit = 20;

// Declared noreturn so that FindTool can end with this call instead of a return value.
[[noreturn]] void RaiseFileNotFound(const QString &path)
{
    throw ECustomException(Tr("File not found") + QStringLiteral(": ") + path);
}

// The exception's class as its code names it ("ESQLiteException"), without the namespace.
QString ExceptionClassName(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free, not
    // delete. If demangling fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // In "Tallowin::ESQLiteException" the last "::" is at 8, so the name is taken from position
    // 10.
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

QString ErrorText(const std::exception &error)
{
    const auto *custom = dynamic_cast<const ECustomException *>(&error);
    return ExceptionClassName(error) + QStringLiteral(": ") +
           (custom ? custom->Message() : QString::fromUtf8(error.what()));
}

// The platform's pseudo-random generator: seed := seed x 134775813 + 1 (32 bits), and
// Random(range) the upper 32 bits of the new seed times range.
class TLinearRandom
{
public:
    explicit TLinearRandom(quint32 seed) : FSeed(seed) {}

    int Next(quint32 range)
    {
        // Unsigned arithmetic wraps at 32 bits, which is the modulus of the generator. Seed 1
        // becomes 134775814, and with range 64 the result is 2. The product below needs 64 bits;
        // the result lies between 0 and range - 1.
        FSeed = FSeed * 134775813u + 1u;
        return static_cast<int>((static_cast<quint64>(FSeed) * range) >> 32);
    }

private:
    quint32 FSeed;
};

} // namespace

// What the task and the object share: the finish handshake and the owner's end.
struct TAnalyzerRun::TTaskState
{
    std::mutex Lock;
    std::condition_variable Changed;
    bool FinishDone = false;
    bool OwnerGone = false;
    // True while no task exists, so that destroying an object that never measured does not wait.
    // Analyze clears it before the task starts.
    bool Ended = true;
};

TAnalyzerRun::TAnalyzerRun(QObject *parent)
    : QObject(parent), FDatabase(std::make_unique<TDLSQLiteDatabase>()), FTask(std::make_shared<TTaskState>())
{
    FDatabase->SetFileName(QStringLiteral(":memory:"));
    FDatabase->SetConnected(true);
}

TAnalyzerRun::~TAnalyzerRun()
{
    FCancel.store(1);
    std::unique_lock lock(FTask->Lock);
    // Finish cannot run while the main thread is blocked in this destructor, so a task waiting for
    // it is released by this flag instead. Without it both would wait for each other.
    FTask->OwnerGone = true;
    FTask->Changed.notify_all();
    // The task uses the connection and the results until it ends.
    FTask->Changed.wait(lock, [this] { return FTask->Ended; });
}

QStringList &TAnalyzerRun::ToolSearchList()
{
    static QStringList list = DefaultToolSearchList();
    return list;
}

QStringList TAnalyzerRun::DefaultToolSearchList()
{
    // Only these two places: a search through PATH could run whatever an empty or relative
    // entry of it finds in the current folder.
    return {QStringLiteral("/usr/bin/") + ToolName, QDir(QCoreApplication::applicationDirPath()).filePath(ToolName)};
}

QString TAnalyzerRun::FindTool()
{
    const QStringList &list = ToolSearchList();
    for (const QString &path : list) {
        const QFileInfo info(path);
        // A folder or a file without execute permission is passed over, and the search goes on
        // with the next path.
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    RaiseFileNotFound(list.isEmpty() ? ToolName : list.last());
}

void TAnalyzerRun::Analyze(const QString &fileName)
{
    // Both checks come before any member changes, so an error leaves the results of an earlier run
    // as they were.
    const QString tool = FindTool();
    const QFileInfo file(fileName);
    if (!file.isFile())
        RaiseFileNotFound(fileName);
    FCancel.store(0);
    FOutput.clear();
    FLoaded = false;
    FLoadError.clear();
    FWorking = true;
    {
        std::lock_guard lock(FTask->Lock);
        FTask->FinishDone = false;
        // Set before the task is queued: a destructor that runs before the task has begun must
        // already wait for it.
        FTask->Ended = false;
    }
    // The tool reads every argument that begins with "-" as an option ("--tclsh" starts an
    // interpreter), so the file goes as its absolute path, which begins with "/".
    const QString path = file.absoluteFilePath();
    TQeltTaskPool::Run([this, tool, path] { RunTask(tool, path); });
}

void TAnalyzerRun::RunTask(const QString &tool, const QString &fileName)
{
    // The task's own reference keeps the mutex and the condition alive: once Ended is set the
    // destructor may go on and free the object while this function is still notifying and
    // unlocking.
    const std::shared_ptr<TTaskState> task = FTask;
    const QString output = GetConsoleOutput(tool, {fileName}, [this] { return FCancel.load() == 1; });
    bool ownerGone = false;
    {
        std::lock_guard lock(task->Lock);
        ownerGone = task->OwnerGone;
    }
    FOutput = output;
    // The results are written without the lock; the main thread reads them only after the queued
    // Finish, which is posted below.
    if (FCancel.load() != 1 && !ownerGone)
        LoadOutput(output);
    // Dropped by Qt when this object is gone before it runs.
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
    std::unique_lock lock(task->Lock);
    // Holding the task here keeps Ended false while the finish handler runs. The predicate also
    // covers a Finish that came before this wait began.
    task->Changed.wait(lock, [&task] { return task->FinishDone || task->OwnerGone; });
    task->Ended = true;
    task->Changed.notify_all();
}

void TAnalyzerRun::LoadOutput(const QString &output)
{
    try {
        // The connection outlives a run, so the table of an earlier measurement may still be there
        // and would collide with the one the script creates.
        FDatabase->Execute(QStringLiteral("drop table if exists space_used"));
        // Kept as ruled: the tool's output is run as a script, on this private database only.
        if (!output.trimmed().isEmpty() && FDatabase->IsValidSQL(output)) {
            FDatabase->Execute(output);
            // Reached only when the whole script ran; an exception from Execute leaves FLoaded
            // false and fills FLoadError.
            FLoaded = true;
        } else {
            FLoadError = Tr("the analyzer did not return a script that could be run");
        }
    } catch (const std::exception &error) {
        FLoadError = ErrorText(error);
    }
}

void TAnalyzerRun::Finish()
{
    // Cleared before the handler is called, so OnFinished already sees Working() as false.
    FWorking = false;
    // The task waits for the finish: it is let go before a failure of the handler is reported.
    RunReportingFailure([this] {
        const TClosingScope release([this] {
            std::lock_guard lock(FTask->Lock);
            FTask->FinishDone = true;
            FTask->Changed.notify_all();
        });
        if (OnFinished)
            OnFinished();
    });
}

QString TAnalyzerRun::ReportText() const
{
    // A stop outranks all else: even output that arrived complete is not shown.
    if (StopRequested())
        return Tr("Stopped. Nothing was measured.");
    if (!FLoaded && !FLoadError.isEmpty())
        return Tr("The report could not be loaded into a table, so the Data and Chart tabs are empty: %1")
                   .arg(FLoadError) +
               QStringLiteral("\n\n") + FOutput;
    return FOutput;
}

const QStringList &AnalyzerMeasures()
{
    static const QStringList measures{
        QStringLiteral("nentry"),      QStringLiteral("leaf_entries"), QStringLiteral("depth"),
        QStringLiteral("payload"),     QStringLiteral("ovfl_payload"), QStringLiteral("ovfl_cnt"),
        QStringLiteral("mx_payload"),  QStringLiteral("int_pages"),    QStringLiteral("leaf_pages"),
        QStringLiteral("ovfl_pages"),  QStringLiteral("int_unused"),   QStringLiteral("leaf_unused"),
        QStringLiteral("ovfl_unused"), QStringLiteral("gap_cnt"),      QStringLiteral("compressed_size")};
    return measures;
}

QList<TRgbColor> SliceColors(int count)
{
    QList<TRgbColor> colors;
    TLinearRandom random(static_cast<quint32>(count + 3141));
    for (int i = 0; i < count; ++i) {
        // The three draws must stay in this order, since each one advances the seed and another
        // order would change the colours.
        const int a = 192 + random.Next(64);
        const int b = random.Next(128);
        const int c = random.Next(128);
        const int v[3] = {a, b, c};
        // Slice 0 gets (a, c, b), slice 1 (b, a, c) and slice 2 (c, b, a), so the bright value
        // moves from red to green to blue and then starts again.
        colors.append(TRgbColor{v[i % 3], v[(i + 2) % 3], v[(i + 1) % 3]});
    }
    return colors;
}

TChartData MeasureChart(TDLSQLiteDatabase &database, const QString &measure)
{
    TChartData chart;
    try {
        TDLQuery query;
        query.SetDatabase(&database);
        query.SetSQL({QStringLiteral("select total([%1]) as [sum], count(*) as [cnt] from space_used").arg(measure)});
        query.Open();
        bool ok = false;
        // total() gives 0.0 rather than null for an empty table. The C locale reads the decimal
        // point whatever the user's locale is.
        double sum = QLocale::c().toDouble(query.FieldByName(QStringLiteral("sum"))->AsString(), &ok);
        if (!ok)
            sum = 0;
        qint64 count = query.FieldByName(QStringLiteral("cnt"))->AsString().toLongLong(&ok);
        if (!ok)
            count = 0;
        query.Close();
        query.SetSQL({QStringLiteral("select [name], [%1] as [value] from space_used order by [%1] desc limit %2")
                          .arg(measure, QString::number(SliceLimit))});
        query.Open();
        for (; !query.Eof(); query.Next()) {
            const double value = query.FieldByName(QStringLiteral("value"))->AsFloat();
            chart.Slices.append(TChartSlice{query.FieldByName(QStringLiteral("name"))->AsString(), value, {}});
            // What is left of sum and count after the loop is the remainder: of 25 objects
            // totalling 1000, 20 slices worth 940 leave 5 objects and 60.
            sum -= value;
            --count;
        }
        if (count > 0)
            chart.Slices.append(TChartSlice{Tr("Everything else (%1 objects)").arg(count), sum, {}});
        // Asked for after the remainder slice is added, so there is one colour for each slice and
        // at(i) stays in range.
        const QList<TRgbColor> colors = SliceColors(static_cast<int>(chart.Slices.size()));
        for (qsizetype i = 0; i < chart.Slices.size(); ++i)
            chart.Slices[i].Color = colors.at(i);
    } catch (const std::exception &error) {
        const auto *custom = dynamic_cast<const ECustomException *>(&error);
        // An error halfway through the rows would otherwise leave a partial pie beside the
        // message.
        chart.Slices.clear();
        chart.Error = custom ? custom->Message() : QString::fromUtf8(error.what());
    }
    return chart;
}

} // namespace Tallowin
