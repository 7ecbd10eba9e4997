// The reference side of the file import benchmarks: a Python script run by Debian's interpreter
// into a database file of its own, timed from its start to its exit.
#pragma once

#include "BenchDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace Tallowin::Bench {

inline double Seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

/// Closes the bench database and removes its file, so that the script creates it; its name.
/// SetConnected(true) opens what the script left.
inline QString HandOverDatabaseFile(TBenchDatabase &target)
{
    const QString fileName = target.Database->FileName();
    target.Database->SetConnected(false);
    QFile::remove(fileName);
    return fileName;
}

/// What the script's run took: from its start to its exit, and the peak resident memory it
/// printed (kilobytes, its last output).
struct TPythonRun
{
    double Seconds = 0;
    double PeakMB = 0;
};

/// Runs /usr/bin/python3 -c script with the arguments; nullopt, with the reason on stderr, when it
/// fails or takes more than 15 minutes.
inline std::optional<TPythonRun> RunPython(const char *script, const QStringList &arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    if (!python.waitForFinished(900000) || python.exitCode() != 0) {
        std::fprintf(stderr, "the Python import failed: %s\n", python.readAllStandardError().constData());
        return std::nullopt;
    }
    TPythonRun run;
    run.Seconds = Seconds(timer);
    run.PeakMB = python.readAllStandardOutput().trimmed().toDouble() / 1024.0;
    return run;
}

} // namespace Tallowin::Bench
