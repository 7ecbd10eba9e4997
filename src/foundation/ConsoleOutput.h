// Running a console program and capturing what it writes to standard output and error.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace Tallowin {

/// Receives each chunk of raw output bytes (at most ConsoleChunkSize), in order.
using TConsoleOutputEvent = std::function<void(const QByteArray &chunk)>;
/// Asked between waits; true stops the program.
using TCancelQuery = std::function<bool()>;

inline constexpr qint64 ConsoleChunkSize = 100000;

/// Runs program with the given arguments (each passed as it is; no shell, no command line
/// assembled from text), standard output and error merged, no standard input, and passes
/// the output to onOutput as it arrives. Blocks until the program ends or cancel answers true,
/// which kills it. Returns false, with no output, when the program cannot be started.
/// Call from a worker thread (or poll cancel from the user interface).
bool CaptureConsoleOutput(const QString &program, const QStringList &arguments, const TConsoleOutputEvent &onOutput,
                          const TCancelQuery &cancel = {});

/// Everything the program wrote, decoded as UTF-8.
QString GetConsoleOutput(const QString &program, const QStringList &arguments, const TCancelQuery &cancel = {});

} // namespace Tallowin
