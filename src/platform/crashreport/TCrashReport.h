// The crash-report kit: what the start-up configures, the report of one exception (header
// fields, text, file) and the handler the main window installs.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Tallowin {

/// How a report is shown to the user.
enum class TCrashShowSetting { ssNothing, ssDetailBox };

/// The kit's settings. A plain value; the process-wide copy is read with CrashReportSettings()
/// and replaced whole with SetCrashReportSettings() (start-up, main thread).
struct TCrashReportSettings
{
    TCrashShowSetting ShowSetting = TCrashShowSetting::ssDetailBox;
    /// Where Save writes the report; empty: nowhere.
    QString ReportFile;
    /// Whether ReportException saves every report by itself.
    bool AutoSave = false;
    /// Whether the report lists the program's command line.
    bool IncludeCommandLine = false;
};

TCrashReportSettings CrashReportSettings();
void SetCrashReportSettings(const TCrashReportSettings &settings);

/// The report file that belongs to a log file: its name with the extension replaced by
/// ".bugreport.txt"; empty for an empty log name.
QString BugReportFileName(const QString &logFileName);

/// The report of one exception: ordered header fields (name, value), the exception's class and
/// message (encryption keys masked), the back trace of the thread that built it and the last
/// lines of the log. Built on the thread that caught the exception; a value.
class TCrashReport
{
public:
    /// The report of e, with the header filled from the passwd entry and the host name.
    static TCrashReport FromException(const std::exception &e);
    /// The report of an exception of another kind (class given by the caller).
    static TCrashReport FromText(const QString &exceptionClass, const QString &message);

    /// Header fields in order; names compare ignoring case.
    const std::vector<std::pair<QString, QString>> &HeaderFields() const { return FHeader; }
    /// The value of a field; empty when there is none.
    QString HeaderValue(const QString &name) const;
    /// Sets a field (appended when new).
    void SetHeaderValue(const QString &name, const QString &value);
    /// Removes a field; nothing when there is none.
    void DeleteHeaderField(const QString &name);

    const QString &ExceptionClass() const { return FExceptionClass; }
    const QString &Message() const { return FMessage; }
    const QStringList &Backtrace() const { return FBacktrace; }
    const QStringList &LogLines() const { return FLogLines; }

    /// The whole report as it is saved and shown.
    QString Text() const;
    /// Writes Text() (UTF-8) to the configured report file, replacing it. False when no file is
    /// configured or it cannot be written.
    bool Save() const;

private:
    std::vector<std::pair<QString, QString>> FHeader;
    QString FExceptionClass;
    QString FMessage;
    QStringList FBacktrace;
    QStringList FLogLines;
};

/// Receives every report before it is saved or shown and may change it (the main window drops
/// the personal header fields and saves it).
using TCrashReportHandler = std::function<void(TCrashReport &report)>;
void SetCrashReportHandler(TCrashReportHandler handler);

/// The unhandled-exception path: builds the report of e, runs the handler, saves when AutoSave
/// is on and returns the report. Never raises. Main thread.
TCrashReport ReportException(const std::exception &e);

/// How many log lines a report carries at most.
inline constexpr int CrashReportLogLines = 40;

} // namespace Tallowin
