/*
 * Settles at start-up how much this run records and answers later queries from memory. The saved
 * level is read from the ini file, may be raised by the environment and is then kept in an atomic;
 * any level but dlOff also sets the log path and a guard variable and arms the crash guard. Saving
 * a level writes only the ini file, so the running process keeps the level it started with.
 */
#include "DebugSwitches.h"

#include "foundation/CrashGuard.h"
#include "foundation/DiagnosticsWriter.h"
#include "foundation/TIniFile.h"
#include "foundation/TallowinFolders.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <mutex>

#include <unistd.h>

namespace Tallowin {

namespace {

std::atomic<int> GLevel{static_cast<int>(TDiagnosticLevel::dlOff)};
// A QString must not be read while another thread assigns it, so the name needs a lock where the
// level makes do with an atomic.
std::mutex GLogNameLock;
QString GLogFileName;

const QString DebugSection = QStringLiteral("Debug");
const QString LevelKey = QStringLiteral("Level");

} // namespace

QString GetDiagnosticsFolder()
{
    QString folder = QDir::fromNativeSeparators(qEnvironmentVariable("QELT_DIAG_DIR"));
    if (folder.isEmpty()) {
        folder = GetUserDataFolder() + QStringLiteral("Diagnostics/");
    }
    folder = IncludeTrailingSlash(folder);
    QDir().mkpath(folder);
    return folder;
}

QString GetDebugIniFileName()
{
    return GetUserDataFolder() + QStringLiteral("Settings/debug.ini");
}

TDiagnosticLevel ReadDiagnosticLevel(const QString &iniFileName)
{
    const int value = TIniFile(iniFileName).ReadInteger(DebugSection, LevelKey, 1);
    // The range check comes before the cast, so a stored 7 gives dlLogging rather than a value
    // outside the enum.
    if (value < 0 || value > 2) {
        return TDiagnosticLevel::dlLogging;
    }
    return static_cast<TDiagnosticLevel>(value);
}

TDiagnosticLevel ReadDiagnosticLevel()
{
    return ReadDiagnosticLevel(GetDebugIniFileName());
}

TDiagnosticLevel GetSavedDiagnosticLevel()
{
    return ReadDiagnosticLevel();
}

bool SaveDiagnosticLevel(TDiagnosticLevel level)
{
    const QString fileName = GetDebugIniFileName();
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) {
        return false;
    }
    TIniFile ini(fileName);
    ini.WriteString(DebugSection, LevelKey, QString::number(static_cast<int>(level)));
    return ini.UpdateFile();
}

TDiagnosticLevel GetDiagnosticLevel()
{
    return static_cast<TDiagnosticLevel>(GLevel.load());
}

bool IsLoggingEnabled()
{
    return GetDiagnosticLevel() != TDiagnosticLevel::dlOff;
}

bool IsDeepDiagnostics()
{
    return GetDiagnosticLevel() == TDiagnosticLevel::dlDeep;
}

QString GetLogFileName()
{
    std::lock_guard<std::mutex> guard(GLogNameLock);
    return GLogFileName;
}

QString FormatLogFileName(const QDateTime &startTime, qint64 processId)
{
    // With the year first and fixed-width fields, names sort by start time, which the log purge
    // relies on to find the oldest.
    return startTime.toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral("_p") + QString::number(processId) +
           QStringLiteral(".log");
}

TDiagnosticLevel ApplyEnvironmentToLevel(TDiagnosticLevel fromFile)
{
    // Only emptiness is tested, so QELT_HEAP_PROBE=0 also yields dlDeep.
    if (!qEnvironmentVariableIsEmpty("QELT_HEAP_PROBE")) {
        return TDiagnosticLevel::dlDeep;
    }
    if (!qEnvironmentVariableIsEmpty("QELT_QUEUE_GUARD") && fromFile == TDiagnosticLevel::dlOff) {
        return TDiagnosticLevel::dlLogging;
    }
    return fromFile;
}

void SetEnvironmentDefault(const char *name, const QString &value)
{
    if (qEnvironmentVariableIsEmpty(name)) {
        qputenv(name, value.toLocal8Bit());
    }
}

void InitializeDebugSwitches()
{
    const TDiagnosticLevel level = ApplyEnvironmentToLevel(ReadDiagnosticLevel());
    GLevel.store(static_cast<int>(level));

    // The folder is made even at dlOff; the file itself is then never written.
    const QString logFileName =
        GetDiagnosticsFolder() + FormatLogFileName(QDateTime::currentDateTime(), static_cast<qint64>(::getpid()));
    {
        std::lock_guard<std::mutex> guard(GLogNameLock);
        GLogFileName = logFileName;
    }
    if (level != TDiagnosticLevel::dlOff) {
        // The path is set before ArmCrashGuard, which appends its own line to the log.
        SetDiagnosticsLogPath(logFileName);
        // Child processes inherit this variable, so one that runs the same start-up with a saved
        // level of 0 still gets dlLogging.
        SetEnvironmentDefault("QELT_QUEUE_GUARD", QStringLiteral("1"));
        ArmCrashGuard();
    }
    if (level == TDiagnosticLevel::dlDeep) {
        SetEnvironmentDefault("QELT_HEAP_PROBE", QStringLiteral("1"));
    }
}

} // namespace Tallowin
