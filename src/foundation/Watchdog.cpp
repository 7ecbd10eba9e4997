#include "Watchdog.h"

#include "foundation/DebugSwitches.h"
#include "foundation/TAppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>

#include <unistd.h>

namespace Tallowin {

namespace {

std::atomic<bool> GWatchdogTried{false};

// Runs in the child between fork and exec, so only async-signal-safe calls: its own session
// (a terminal's interrupt must not reach the watchdog), and every descriptor above the
// standard streams closed, so that it holds none of our files, databases or sockets.
void DetachWatchdogChild()
{
    ::setsid();
    // close_range(2) would be one call, but glibc 2.36's wrapper needs a 5.9 kernel; walking
    // the descriptor table is as safe and works everywhere.
    const long maxDescriptor = ::sysconf(_SC_OPEN_MAX);
    const int limit = maxDescriptor > 0 && maxDescriptor < 65536 ? static_cast<int>(maxDescriptor) : 65536;
    for (int fd = 3; fd < limit; ++fd) {
        ::close(fd);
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
        // Never destroyed: QProcess's destructor kills its child and waits for it, and the
        // watchdog is meant to outlive this process. A start, not startDetached, because only
        // start runs the child modifier that gives the watchdog its session and descriptors.
        auto *process = new QProcess();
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
            delete process;
            return false;
        }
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
