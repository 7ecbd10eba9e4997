/*
 * Measures nested calls on the main thread and writes their times as a CSV report.
 * InitializeProfiler installs a profiler when the ini file enables it; BeginProc then opens calls
 * that push themselves on the profiler's stack. An ending call pops itself, adds its time to its
 * caller and reaches Record, which sums by title. FinalizeProfiler removes the profiler and saves
 * the report. Calls must end in reverse order of opening and before the profiler is destroyed.
 */
#include "TProfiler.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/ECustomException.h"
#include "foundation/TAppFolders.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogging.h"
#include "foundation/TallowinAssert.h"
#include "foundation/TallowinFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace Tallowin {

namespace {

bool GProfiling = false;

qint64 SteadyNanoseconds()
{
    // The steady clock never goes back, so a change of the system time cannot make a duration
    // negative.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A report number: two decimals and "." whatever the locale, so that every row keeps its
// eight fields.
QString ReportNumber(double value)
{
    return QString::number(value, 'f', 2);
}

// A CSV field in quotes, inner quotes doubled: a title carries free parameters.
QString QuotedField(const QString &text)
{
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added: say "hi" becomes "say ""hi""".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void DeleteFilesOlderThan(const QString &folder, const QDateTime &limit)
{
    // Takes every file directly in the folder, whatever its name, and leaves subfolders alone.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QDateTime written = info.lastModified();
        // A file that cannot be dated stays.
        if (written.isValid() && written < limit) {
            QFile::remove(info.absoluteFilePath());
        }
    }
}

} // namespace

// Governs the opening of calls; one already open is still recorded at its end, because Finish does
// not look at this flag.
void SetProfiling(bool on)
{
    GProfiling = on;
}

bool IsProfiling()
{
    return GProfiling;
}

// The title is the key Record sums under, so the same name with other parameters gets a row of its
// own.
TFunctionCall::TFunctionCall(const QString &name, const QString &params, TLIFO<TFunctionCall> &stack,
                             const TProfilerClock &clock, TFunctionCallLog log)
    : FName(name), FParams(params), FTitle(name + QLatin1Char(' ') + params), FStack(stack), FClock(clock),
      FLog(std::move(log))
{
    FStack.Push(this);
    // Read last, so that building the strings and pushing do not count towards this call.
    FStart = FClock();
}

TFunctionCall::~TFunctionCall()
{
    try {
        const QString problem = Finish();
        if (!problem.isEmpty()) {
            // A destructor cannot raise: the out-of-order end becomes an assertion failure.
            LogAssertionFailure(problem.toUtf8().constData(), __FILE__, __LINE__);
        }
    } catch (...) {
        // Nothing may leave a destructor.
    }
}

// Ends the call before its destructor does and reports a wrong order by exception; the destructor
// then finds it finished and does nothing.
void TFunctionCall::End()
{
    const QString problem = Finish();
    if (!problem.isEmpty()) {
        throw ECustomException(problem);
    }
}

QString TFunctionCall::Finish()
{
    if (FEnded) {
        return QString();
    }
    // Set before anything can throw, so that the destructor does not finish the call a second
    // time.
    FEnded = true;
    const TFunctionCall *top = FStack.Peek();
    // If A opens B and A ends first, the top is B: A is removed unrecorded, while B stays and can
    // still end normally.
    if (top != this) {
        // Unrecorded, and off the stack either way: the stack never holds a call that is gone.
        FStack.Remove(this);
        return QStringLiteral("Expected \"%1\", found \"%2\" on stack")
            .arg(FTitle, top != nullptr ? top->Title() : QString());
    }
    FStop = FClock();
    // The pop must precede the next Peek, which then yields the caller.
    FStack.Pop();
    if (TFunctionCall *caller = FStack.Peek(); caller != nullptr) {
        // Adds the full duration, nested calls included, so a caller needs the sums of its direct
        // children alone.
        caller->FChildren += FStop - FStart;
    }
    if (FLog) {
        FLog(*this);
    }
    return QString();
}

TProfiler::TProfiler(TProfilerClock clock) : FClock(clock ? std::move(clock) : TProfilerClock(SteadyNanoseconds)) {}

TProfiler::~TProfiler()
{
    // Calls still open when the profiler goes point at its stack; they must not touch it.
    TALLOWIN_ASSERT(FStack.Empty(), return );
}

std::unique_ptr<IProfilerScope> TProfiler::BeginProc(const QString &name, const QString &params)
{
    if (!GProfiling || !TLogging::IsMainThread()) {
        return nullptr;
    }
    // The call refers to this profiler's stack and its callback captures this, so the profiler
    // must outlive it.
    return std::make_unique<TFunctionCall>(name, params, FStack, FClock,
                                           [this](const TFunctionCall &call) { Record(call); });
}

void TProfiler::Record(const TFunctionCall &call)
{
    auto *entry = static_cast<TProfilerEntry *>(FLogData.GetFirst(call.Title()));
    if (entry == nullptr) {
        auto created = std::make_unique<TProfilerEntry>(call.Title());
        // The plain pointer is taken before the move hands ownership to FLogData.
        entry = created.get();
        FLogData.Add(std::move(created));
    }
    const qint64 total = call.Stop() - call.Start();
    // A call of 100 with 30 spent in children adds 70 as own time and 100 as total. In recursion
    // the inner duration is passed in both totals, but own times do not overlap.
    entry->Add(total - call.Children(), total);
    // The text is built only when someone reads it: this runs for every scope.
    if (TLogging::Enabled()) {
        TLogging::Log(call.Name() + QStringLiteral(" exit"), call.Params());
    }
}

const TProfilerEntry *TProfiler::Entry(const QString &title) const
{
    return static_cast<const TProfilerEntry *>(FLogData.GetFirst(title));
}

QStringList TProfiler::ReportLines() const
{
    QStringList lines;
    if (FLogData.Count() == 0) {
        return lines;
    }
    lines.append(QStringLiteral("Procedure,Calls,Counter,Time(\u03BCs),Time/Call(\u03BCs),Percent,TotalTime(\u03BCs),"
                                "OwnPercent"));
    // Two walks are needed: every row's percentage is its share of the summed own times, which
    // must be complete first.
    qint64 total = 0;
    bool walk = true;
    FLogData.ForEach(
        [&total](TIndexableObject *item, bool &) { total += static_cast<const TProfilerEntry *>(item)->Time(); }, walk);
    walk = true;
    FLogData.ForEach(
        [&lines, total](TIndexableObject *item, bool &) {
            const auto *entry = static_cast<const TProfilerEntry *>(item);
            // Converted to double before multiplying, so a long time cannot overflow qint64.
            const double ownMicroseconds = static_cast<double>(entry->Time()) * 1000000.0 / static_cast<double>(Freq);
            const double totalMicroseconds =
                static_cast<double>(entry->TotalTime()) * 1000000.0 / static_cast<double>(Freq);
            // Shares of a zero total are 0, not a division by zero.
            const double percent =
                total == 0 ? 0.0 : static_cast<double>(entry->Time()) * 100.0 / static_cast<double>(total);
            const double ownPercent = totalMicroseconds == 0.0 ? 0.0 : ownMicroseconds * 100.0 / totalMicroseconds;
            lines.append(
                QuotedField(entry->Title()) + QLatin1Char(',') + QString::number(entry->Calls()) + QLatin1Char(',') +
                QString::number(entry->Time()) + QLatin1Char(',') + ReportNumber(ownMicroseconds) + QLatin1Char(',') +
                ReportNumber(ownMicroseconds / entry->Calls()) + QLatin1Char(',') + ReportNumber(percent) +
                QLatin1Char(',') + ReportNumber(totalMicroseconds) + QLatin1Char(',') + ReportNumber(ownPercent));
        },
        walk);
    return lines;
}

void TProfiler::WriteReport() const
{
    const QStringList lines = ReportLines();
    if (lines.isEmpty()) {
        return;
    }
    QString text;
    for (const QString &line : lines) {
        text += line + QStringLiteral("\r\n");
    }
    const QByteArray bytes = ToAnsiCodePage(text);
    // The parts are joined as they are, so the folder must end with a slash.
    const QString path = FFolder + FFileName;
    QFile file(path);
    // The flush is checked too, since write may only fill the buffer and a full disk can show up
    // later.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        ECustomException error(QStringLiteral("Cannot save the profiler report \"%1\": %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
        error.SetParam(QStringLiteral("File"), path);
        throw error;
    }
}

// When the setting is missing or false, nothing is created, deleted or installed.
void InitializeProfiler(const QString &iniFileName)
{
    if (!TIniFile(iniFileName).ReadBool(QStringLiteral("Profiler"), QStringLiteral("Enabled"), false)) {
        return;
    }
    SetProfiling(true);
    auto profiler = std::make_shared<TProfiler>();
    const QString folder = IncludeTrailingSlash(AppFolders()->GetUserDataPath()) + QStringLiteral("Profiling/");
    QDir().mkpath(folder);
    profiler->SetFolder(folder);
    const QDateTime now = QDateTime::currentDateTime();
    profiler->SetFileName(now.toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral(".csv"));
    DeleteFilesOlderThan(folder, now.addDays(-7));
    // Must run on the main thread, as SetProfiler ignores a call from another one.
    TLogging::SetProfiler(std::move(profiler));
}

void InitializeProfiler()
{
    InitializeProfiler(GetProgramIniFileName());
}

void FinalizeProfiler()
{
    // This reference keeps the profiler alive for the report after SetProfiler drops its own.
    // Removing it first also means it stays uninstalled if WriteReport throws.
    const std::shared_ptr<IProfiler> installed = TLogging::Profiler();
    TLogging::SetProfiler(nullptr);
    if (const auto *profiler = dynamic_cast<const TProfiler *>(installed.get()); profiler != nullptr) {
        profiler->WriteReport();
    }
}

} // namespace Tallowin
