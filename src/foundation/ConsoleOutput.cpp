/*
 * Runs a child process in a loop of short waits, reads and cancel checks, so output reaches the
 * callback while the program still runs; the string variant collects those chunks.
 */
#include "ConsoleOutput.h"

#include <QProcess>

namespace Tallowin {

namespace {

void Drain(QProcess &process, const TConsoleOutputEvent &onOutput)
{
    while (process.bytesAvailable() > 0) {
        const QByteArray chunk = process.read(ConsoleChunkSize);
        if (chunk.isEmpty())
            return;
        if (onOutput)
            onOutput(chunk);
    }
}

} // namespace

bool CaptureConsoleOutput(const QString &program, const QStringList &arguments, const TConsoleOutputEvent &onOutput,
                          const TCancelQuery &cancel)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return false;
    for (;;) {
        // waitForFinished returns false for a process that has already ended, so the state is
        // checked first; otherwise the loop might not stop.
        const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(1);
        Drain(process, onOutput);
        if (ended)
            break;
        if (cancel && cancel()) {
            // Output still unread at the kill is dropped; the result is true because the program
            // did start.
            process.kill();
            process.waitForFinished(5000);
            return true;
        }
    }
    // Whatever arrived between the last read and the end.
    Drain(process, onOutput);
    return true;
}

QString GetConsoleOutput(const QString &program, const QStringList &arguments, const TCancelQuery &cancel)
{
    QByteArray output;
    CaptureConsoleOutput(
        program, arguments, [&output](const QByteArray &chunk) { output.append(chunk); }, cancel);
    // Decoding waits for the whole output, since a chunk may end inside a multi-byte character.
    return QString::fromUtf8(output);
}

} // namespace Tallowin
