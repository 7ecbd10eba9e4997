// The diagnostics writer: appends raw text to this run's log file. The guards and the
// heap probe write their reports through it directly, bypassing the logging facade.
#pragma once

#include <QString>

namespace Tallowin {

/// Stores this run's log path (set once during start-up; empty means nothing is written).
void SetDiagnosticsLogPath(const QString &path);

/// The path given to SetDiagnosticsLogPath.
QString GetDiagnosticsLogPath();

/// Appends the text, UTF-8 without byte-order mark, to the log file (created when missing).
/// Does nothing when the path or the text is empty; every failure is swallowed. Any thread.
void AppendToLog(const QString &text);

/// AppendToLog of the text followed by CR LF.
void AppendLogLine(const QString &text);

/// The current local time as "yyyy-MM-dd HH:mm:ss.zzz" followed by two blanks.
QString DiagnosticsTimestamp();

} // namespace Tallowin
