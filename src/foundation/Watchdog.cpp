#include "Watchdog.h"

#include "foundation/AddressSanitizer.h"
#include "foundation/DebugSwitches.h"
#include "foundation/TAppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <memory>

#include <sys/syscall.h>
#include <unistd.h>

#if defined(TALLOWIN_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace Tallowin {

namespace {

std::atomic<bool> GWatchdogTried{false};

// Runs in the child between fork and exec, so only async-signal-safe calls: its own session
// (a terminal's interrupt must not reach the watchdog), and every descriptor above the
// standard streams closed, so that it holds none of our files, databases or sockets. That
// closes QProcess's own start pipe too, so a failing exec goes untold: the program was
// checked to be an executable file just before.
void DetachWatchdogChild()
{
    ::setsid();
    // One call on kernels from 5.9; glibc 2.36 wraps it only there, so it goes as a system
    // call, with a walk over the descriptor table where the kernel lacks it.
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0) {
        return;
    }
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (limit > 0 ? limit : 1024); ++fd) {
        ::close(static_cast<int>(fd));
    }
}

} // namespace

bool LaunchWatchdog(const QString &programFolder, const QString &logPath)
{
    try {
        const QString program = QDir(programFolder).filePath(QString::fromLatin1(WatchdogProgramName));
        const QFileInfo info(program);
        if (!info.isFile() || !info.isExecutable()) {
            return false;
        }
        // A start, not startDetached: only start runs the child modifier that gives the
        // watchdog its session and descriptors.
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        // Two separate arguments, never one command line: a blank or a quote in the log path
        // stays inside its argument.
        process->setArguments({QString::number(QCoreApplication::applicationPid()), logPath});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->setChildProcessModifier(DetachWatchdogChild);
        process->start(QIODevice::NotOpen);
        if (process->state() == QProcess::NotRunning) {
            return false;
        }
        // Never destroyed: QProcess's destructor kills its child and waits for it, and the
        // watchdog is meant to outlive this process. The leak checker is told so.
        QProcess *kept = process.release();
#if defined(TALLOWIN_ADDRESS_SANITIZER)
        __lsan_ignore_object(kept);
#else
        static_cast<void>(kept);
#endif
        return true;
    } catch (...) {
        return false;
    }
}

void StartWatchdog(const QString &programFolder)
{
    if (GWatchdogTried.exchange(true)) {
        return;
    }
    if (GetDiagnosticLevel() != TDiagnosticLevel::dlDeep) {
        return;
    }
    LaunchWatchdog(programFolder, GetLogFileName());
}

void StartWatchdog()
{
    StartWatchdog(GetProgramFolder());
}

} // namespace Tallowin
