// The process-wide progress sink: library code reports a message and a count, the main window
// shows them. Without an installed sink reports go to a sink that does nothing.
#pragma once

#include <QString>

#include <memory>

namespace Tallowin {

class IProgress
{
public:
    virtual ~IProgress() = default;
    /// Reports how far the work got; a total of 0 means the total is not known.
    virtual void DoProgress(const QString &message, int value, int total) = 0;
};

/// The sink that ignores every report.
class TProgress : public IProgress
{
public:
    void DoProgress(const QString &message, int value, int total) override;
};

/// The installed sink, or a `TProgress` created on first use when none is installed.
/// Main thread only.
IProgress &Progress();

/// Installs the sink (null returns to the sink that does nothing).
void SetProgress(std::shared_ptr<IProgress> sink);

} // namespace Tallowin
