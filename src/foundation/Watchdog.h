// Starts the outside watchdog program at the deepest diagnostics level.
#pragma once

#include <QString>

namespace Tallowin {

/// The watchdog's file name in the program folder.
inline constexpr const char *WatchdogProgramName = "TallowinWatchdog";

/// Starts "TallowinWatchdog" from `programFolder` once per run, and only at dlDeep; later
/// calls do nothing. Main thread; never raises.
void StartWatchdog(const QString &programFolder);
/// The same with the folder of the running executable.
void StartWatchdog();

/// Starts "TallowinWatchdog" from the folder, when it is there and executable, with two
/// arguments: this process's id in decimal and `logPath`. The watchdog runs in a session of
/// its own with its standard streams on the null device and no descriptor beyond 0 to 2;
/// nobody waits for it. True when it started. Never raises.
bool LaunchWatchdog(const QString &programFolder, const QString &logPath);

} // namespace Tallowin
