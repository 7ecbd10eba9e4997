// The diagnostics level of this run (from "debug.ini" and the environment), this run's log
// file name, and the environment defaults that the guards and child processes read.
#pragma once

#include <QDateTime>
#include <QString>

namespace Tallowin {

/// How much the process records about itself; stored as its ordinal.
enum class TDiagnosticLevel {
    dlOff = 0,     ///< no log file, no guards
    dlLogging = 1, ///< per-run log, crash guard, queue guard, crash reports next to the log
    dlDeep = 2,    ///< all of dlLogging plus the heap probe and the watchdog
};

/// $QELT_DIAG_DIR when set and non-empty, else the user data folder + "Diagnostics/"; always
/// with trailing '/'. Creates the folder on every call (failures are swallowed).
QString GetDiagnosticsFolder();

/// The user data folder + "Settings/debug.ini".
QString GetDebugIniFileName();

/// "Level" in section "Debug" of the file; 1 when missing, unreadable or outside 0..2.
TDiagnosticLevel ReadDiagnosticLevel(const QString &iniFileName);
TDiagnosticLevel ReadDiagnosticLevel();

/// The level the next start will use, read from "debug.ini" now.
TDiagnosticLevel GetSavedDiagnosticLevel();

/// Writes the level into "debug.ini" for the next start; false when that fails.
bool SaveDiagnosticLevel(TDiagnosticLevel level);

/// The level in force for this run (fixed at start-up).
TDiagnosticLevel GetDiagnosticLevel();
bool IsLoggingEnabled();
bool IsDeepDiagnostics();

/// This run's log path (named even at dlOff).
QString GetLogFileName();

/// The log file name of a run: "yyyy-MM-dd_HHmmss_p<pid>.log".
QString FormatLogFileName(const QDateTime &startTime, qint64 processId);

/// The level after the environment has had its say: $QELT_HEAP_PROBE raises any level to
/// dlDeep; $QELT_QUEUE_GUARD raises dlOff to dlLogging and never lowers a level.
TDiagnosticLevel ApplyEnvironmentToLevel(TDiagnosticLevel fromFile);

/// Sets the environment variable only when it is empty or missing.
void SetEnvironmentDefault(const char *name, const QString &value);

/// Start-up: decides the level, names the log file and hands it to the diagnostics writer,
/// sets the guard variables for this process and its children and arms the crash guard.
/// Runs once, on the main thread, after the folders service is installed.
void InitializeDebugSwitches();

} // namespace Tallowin
