/*
 * Collects what is known about a failure into a TCrashReport, renders it as text and writes it to
 * the configured file. ReportException drives the path: FromException finds the class name and
 * message, FromText adds the header, back trace and log tail, then the installed handler may
 * change the report before it is saved. Settings and handler are process-wide; settings are copied
 * in and out under a lock.
 */
#include "platform/crashreport/TCrashReport.h"

#include "foundation/DebugSwitches.h"
#include "foundation/ECustomException.h"
#include "sqlite/TSQLStatementInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <pwd.h>
#include <typeinfo>

#include <execinfo.h>
#include <unistd.h>

namespace Tallowin {

namespace {

QMutex settingsLock;
// Built on the first call, so it does not depend on the order in which static objects of different
// files are initialised.
TCrashReportSettings &SettingsStore()
{
    static TCrashReportSettings settings;
    return settings;
}

TCrashReportHandler &HandlerStore()
{
    static TCrashReportHandler handler;
    return handler;
}

// Turns a type name such as "St13runtime_error" into "std::runtime_error"; a name that cannot be
// demangled is returned as it is. The demangler allocates with malloc, hence the free.
QString Demangled(const char *name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? QString::fromUtf8(text.get()) : QString::fromUtf8(name);
}

// Holds at most 64 frames, innermost first, starting with the reporting code itself. Called from a
// catch block, it shows the path to that block, since the frames that threw are already unwound.
QStringList CurrentBacktrace()
{
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    // Pointers and strings share one malloc block, so a single free releases them all.
    std::unique_ptr<char *, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    QStringList lines;
    if (!symbols)
        return lines;
    for (int i = 0; i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols.get()[i]));
    return lines;
}

// The last lines of this run's log; reads only the file's tail.
QStringList LastLogLines(int count)
{
    QFile file(GetLogFileName());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    constexpr qint64 tailBytes = 64 * 1024;
    const bool cut = file.size() > tailBytes;
    // A log of 102400 bytes is read from byte 36864 on. That point may fall inside a line or a
    // UTF-8 character, so the first piece is dropped below.
    if (cut)
        file.seek(file.size() - tailBytes);
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (cut && !lines.isEmpty())
        lines.removeFirst(); // a partial line
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The newline that ends the file leaves an empty last item, which would use up one of the
    // count places.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines;
}

// An error message may quote a statement after a text of its own ("...: attach ... key x'..'"),
// and an excerpt of it on a line of its own: each line is masked from its first ATTACH or PRAGMA on.
QString MaskKeysInMessage(const QString &message)
{
    // The word boundaries keep words such as "attachment" from starting a match.
    static const QRegularExpression statementStart(QStringLiteral("\\b(attach|pragma)\\b"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QStringList lines = message.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const QRegularExpressionMatch match = statementStart.match(line);
        // In "failed: ATTACH ..." the match starts at 8: those eight characters stay as they are
        // and the rest goes through the masking.
        if (match.hasMatch())
            line = line.left(match.capturedStart()) + MaskEncryptionKeys(line.mid(match.capturedStart()));
    }
    return lines.join(QLatin1Char('\n'));
}

void FillHeader(TCrashReport &report)
{
    QString user;
    QString owner;
    // A user without a passwd entry gives null; both fields are then listed empty.
    if (const passwd *entry = ::getpwuid(::getuid())) {
        user = QString::fromLocal8Bit(entry->pw_name);
        // The GECOS field's first part is the person's full name.
        owner = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0);
    }
    report.SetHeaderValue(QStringLiteral("date/time"),
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss")));
    report.SetHeaderValue(QStringLiteral("computer name"), QSysInfo::machineHostName());
    report.SetHeaderValue(QStringLiteral("user name"), user);
    report.SetHeaderValue(QStringLiteral("registered owner"), owner);
    report.SetHeaderValue(QStringLiteral("operating system"), QSysInfo::prettyProductName());
    // Without an application object these fields are left out altogether.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        report.SetHeaderValue(QStringLiteral("executable"),
                              QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        report.SetHeaderValue(QStringLiteral("version"), app->applicationVersion());
        if (CrashReportSettings().IncludeCommandLine)
            report.SetHeaderValue(QStringLiteral("command line"), QCoreApplication::arguments().join(QLatin1Char(' ')));
    }
}

} // namespace

// Returns a copy, so the caller can use it after the lock is released.
TCrashReportSettings CrashReportSettings()
{
    QMutexLocker lock(&settingsLock);
    return SettingsStore();
}

void SetCrashReportSettings(const TCrashReportSettings &settings)
{
    QMutexLocker lock(&settingsLock);
    SettingsStore() = settings;
}

QString BugReportFileName(const QString &logFileName)
{
    if (logFileName.isEmpty())
        return QString();
    const QFileInfo info(logFileName);
    const QString suffix = info.suffix();
    QString base = logFileName;
    // The extra 1 is the dot: "run.log" becomes "run.bugreport.txt". A name like ".log" has no
    // base and is kept whole, giving ".log.bugreport.txt".
    if (!suffix.isEmpty() && !info.completeBaseName().isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".bugreport.txt");
}

// FromException ends here too, so the masking below covers both ways of building a report.
TCrashReport TCrashReport::FromText(const QString &exceptionClass, const QString &message)
{
    TCrashReport report;
    FillHeader(report);
    report.FExceptionClass = exceptionClass;
    // A failed statement's text may carry a key: never into a file or a window.
    report.FMessage = MaskKeysInMessage(message);
    report.FBacktrace = CurrentBacktrace();
    report.FLogLines = LastLogLines(CrashReportLogLines);
    return report;
}

TCrashReport TCrashReport::FromException(const std::exception &e)
{
    const auto *custom = dynamic_cast<const ECustomException *>(&e);
    const QString message = custom ? custom->Message() : QString::fromUtf8(e.what());
    // typeid on a reference to a polymorphic type names the object's real class, not
    // std::exception.
    return FromText(Demangled(typeid(e).name()), message);
}

QString TCrashReport::HeaderValue(const QString &name) const
{
    for (const auto &[fieldName, value] : FHeader) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

void TCrashReport::SetHeaderValue(const QString &name, const QString &value)
{
    for (auto &field : FHeader) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0) {
            field.second = value;
            return;
        }
    }
    // New fields go to the end; the order of insertion is the order in the text.
    FHeader.emplace_back(name, value);
}

void TCrashReport::DeleteHeaderField(const QString &name)
{
    std::erase_if(FHeader, [&name](const auto &field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString TCrashReport::Text() const
{
    // Class and message join a copy, so they align with the header fields without becoming
    // findable by HeaderValue.
    std::vector<std::pair<QString, QString>> fields = FHeader;
    fields.emplace_back(QStringLiteral("exception class"), FExceptionClass);
    fields.emplace_back(QStringLiteral("exception message"), FMessage);
    qsizetype width = 0;
    for (const auto &field : fields)
        width = std::max(width, field.first.size());
    // The labels line up, as a reader scans the values.
    QStringList lines;
    // With "exception message" (17 characters) as the longest label, "version" is padded by ten
    // spaces.
    for (const auto &[name, value] : fields)
        lines.append(name.leftJustified(width) + QStringLiteral(" : ") + value);
    lines.append(QString());
    lines.append(QStringLiteral("main thread:"));
    lines.append(FBacktrace);
    lines.append(QString());
    lines.append(QStringLiteral("log:"));
    lines.append(FLogLines);
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool TCrashReport::Save() const
{
    const QString fileName = CrashReportSettings().ReportFile;
    if (fileName.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a write error and commit then returns
    // false, leaving an earlier report file untouched.
    file.write(Text().toUtf8());
    return file.commit();
}

void SetCrashReportHandler(TCrashReportHandler handler)
{
    HandlerStore() = std::move(handler);
}

TCrashReport ReportException(const std::exception &e)
{
    TCrashReport report = TCrashReport::FromException(e);
    try {
        // An empty std::function tests false; calling it would throw.
        if (const TCrashReportHandler &handler = HandlerStore())
            handler(report);
        // Runs after the handler, so the file holds the handler's changes. A handler that throws
        // also skips this save, but the report is still returned.
        if (CrashReportSettings().AutoSave)
            report.Save();
    } catch (...) {
        // The report of a failure must not fail in turn.
    }
    return report;
}

} // namespace Tallowin
