// The resident memory of a benchmark's own process, read from /proc (Linux).
#pragma once

#include <QByteArray>
#include <QFile>

namespace Tallowin::Bench {

/// VmRSS or VmHWM of this process in kB (-1 when /proc cannot tell).
inline qint64 StatusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

/// Starts a fresh peak-memory measurement (writing 5 to clear_refs resets VmHWM).
inline void ResetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

} // namespace Tallowin::Bench
