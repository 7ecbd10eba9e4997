/*
 * Keeps one progress sink for the process; Progress() puts a TProgress, which ignores every
 * report, in place of a null one, so it never returns null.
 */
#include "foundation/IProgress.h"

namespace Tallowin {

namespace {

std::shared_ptr<IProgress> &Sink()
{
    static std::shared_ptr<IProgress> sink;
    return sink;
}

} // namespace

void TProgress::DoProgress(const QString &, int, int) {}

IProgress &Progress()
{
    std::shared_ptr<IProgress> &sink = Sink();
    if (!sink)
        sink = std::make_shared<TProgress>();
    return *sink;
}

void SetProgress(std::shared_ptr<IProgress> sink)
{
    Sink() = std::move(sink);
}

} // namespace Tallowin
