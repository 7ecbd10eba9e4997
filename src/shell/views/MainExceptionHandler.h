// What the main window does with an exception that left a command or anything else it runs.
#pragma once

#include <exception>
#include <functional>

namespace Tallowin {

class TCrashReport;

/// The application's exception handler while the main window lives: EAbort shows nothing; any
/// other of the system's own exceptions is logged (its class name and message) and shown in an
/// error box; every other exception takes the crash-report path (the report is prepared and
/// saved, and the log names it). Encryption keys are masked in everything shown or logged.
/// Main thread.
void HandleMainWindowException(std::exception_ptr exception);

/// The crash-report handler of the main window: drops the header fields "user name",
/// "registered owner" and "computer name", adds "elevated" "yes" when the process runs as root,
/// and saves the report when the diagnostics level is not 0 and the text is not empty.
void PrepareCrashReport(TCrashReport &report);

/// Replaces where PrepareCrashReport reads the diagnostics level (0, 1 or 2) from; an empty
/// function restores the level of this run. For tests.
void SetDiagnosticLevelReader(std::function<int()> reader);

/// Installs both handlers (the application's exception handler and the crash-report handler).
void InstallMainExceptionHandler();

} // namespace Tallowin
