/*
 * Decides what the user and the log get when an exception escapes to the application's top level.
 * Installation registers two callbacks: one sorts a rethrown exception by type into silence, an
 * error box or a crash report, the other trims a report's header and saves it if the diagnostics
 * level allows. That level comes from a replaceable reader kept in a function-local static.
 */
#include "shell/views/MainExceptionHandler.h"

#include "foundation/DebugSwitches.h"
#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/TLogging.h"
#include "platform/crashreport/TCrashReport.h"
#include "platform/crashreport/TCrashReportDetailBox.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "sqlite/TSQLStatementInfo.h"
#include "ui/IMessageDialog.h"
#include "ui/views/TApplicationForms.h"

#include <QFileInfo>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include <unistd.h>

namespace Tallowin {

namespace {

// The exception's class name as the source spells it, without the product's namespace.
QString ClassNameOf(const std::exception &exception)
{
    const char *mangled = typeid(exception).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // The prefix is 10 characters long, so "Tallowin::EAbort" becomes "EAbort".
    if (name.startsWith(QLatin1String("Tallowin::")))
        name = name.mid(10);
    return name;
}

std::function<int()> &LevelReader()
{
    static std::function<int()> reader;
    return reader;
}

int DiagnosticLevel()
{
    // The reader is asked on each call, so a replacement takes effect at once.
    return LevelReader() ? LevelReader()() : static_cast<int>(GetDiagnosticLevel());
}

void ShowError(const QString &message)
{
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(message, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, 0, std::nullopt);
}

} // namespace

void PrepareCrashReport(TCrashReport &report)
{
    // Two separate try blocks, so that trouble with the header does not keep the report from being
    // saved.
    try {
        for (const char *field : {"user name", "registered owner", "computer name"})
            report.DeleteHeaderField(QString::fromLatin1(field));
        // The counterpart of an administrator's account.
        if (geteuid() == 0)
            report.SetHeaderValue(QStringLiteral("elevated"), QStringLiteral("yes"));
    } catch (...) {
        // A header that cannot be changed leaves the report as it is.
    }
    try {
        if (DiagnosticLevel() != 0 && !report.Text().isEmpty())
            report.Save();
    } catch (...) {
        // A report that cannot be saved is still logged.
    }
}

void HandleMainWindowException(std::exception_ptr exception)
{
    if (!exception)
        return;
    try {
        // Clause order matters: ECustomException is also a std::exception, so the general clause
        // placed first would send it down the crash-report path.
        std::rethrow_exception(exception);
    } catch (const EAbort &) {
        // A silent abort shows nothing.
    } catch (const ECustomException &e) {
        // Masked once, before the text goes to both the log and the dialog.
        const QString message = MaskEncryptionKeys(e.Message());
        TLogging::Log(ClassNameOf(e) + QStringLiteral(": ") + message);
        ShowError(message);
    } catch (const std::exception &e) {
        const TCrashReport report = ReportException(e);
        TLogging::Log(QStringLiteral("unhandled exception: %1 \"%2\" -- see %3")
                          .arg(report.ExceptionClass(), report.Message(),
                               QFileInfo(CrashReportSettings().ReportFile).fileName()));
        ShowCrashReport(report, ApplicationMainForm());
    } catch (...) {
        TLogging::Log(QStringLiteral("unhandled exception: unknown \"Unknown exception\""));
    }
}

void SetDiagnosticLevelReader(std::function<int()> reader)
{
    LevelReader() = std::move(reader);
}

void InstallMainExceptionHandler()
{
    SetCrashReportHandler(&PrepareCrashReport);
    SetApplicationExceptionHandler(&HandleMainWindowException);
}

} // namespace Tallowin
