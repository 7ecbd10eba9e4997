// This process's resident memory as Linux reports it, for tests and benchmarks that bound what an
// operation costs in memory.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace Tallowin::Test {

/// A "/proc/self/status" figure in kB ("VmRSS" resident now, "VmHWM" the peak); -1 when unknown.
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

/// Starts a fresh peak measurement (writing 5 to clear_refs resets VmHWM); false when the system
/// does not allow it.
inline bool ResetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace Tallowin::Test
