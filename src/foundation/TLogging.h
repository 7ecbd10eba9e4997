// The process-wide log: a facade that hands finished lines to every registered sink.
#pragma once

#include <QString>

#include <memory>

namespace Tallowin {

/// Class-level facade of the per-run log; usable from any thread.
class TLogging
{
public:
    TLogging() = delete;

    /// Logs a message and its parameters to every sink (nothing unless enabled).
    static void Log(const QString &msg, const QString &params = QString());
};

} // namespace Tallowin
