// The sqlite3 shell as the benchmarks' reference: one timed run of it.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace Tallowin::Bench {

struct TShellRun
{
    double Milliseconds = 0;
    int ExitCode = 0;
    /// The standard output, unless it went to a file.
    QByteArray Output;
};

/// Runs sqlite3 with args, timed from its start to its end; its standard output goes to
/// outputFile when one is given. A failing run is said on stderr with its error output.
inline TShellRun RunSQLiteShell(const QStringList &args, const QString &outputFile = QString())
{
    QProcess shell;
    if (!outputFile.isEmpty())
        shell.setStandardOutputFile(outputFile);
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), args);
    shell.waitForFinished(-1);
    TShellRun run;
    run.Milliseconds = double(timer.nsecsElapsed()) / 1e6;
    run.ExitCode = shell.exitCode();
    if (outputFile.isEmpty())
        run.Output = shell.readAllStandardOutput();
    if (run.ExitCode != 0)
        std::fprintf(stderr, "sqlite3 %s failed: %s\n", qPrintable(args.value(1).left(60)),
                     shell.readAllStandardError().constData());
    return run;
}

} // namespace Tallowin::Bench
