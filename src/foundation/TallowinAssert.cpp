#include "TallowinAssert.h"

#include "TLogging.h"

namespace Tallowin {

void LogAssertionFailure(const char *condition, const char *file, int line) noexcept
{
    try {
        TLogging::Log(
            QStringLiteral("Assertion failure"),
            QStringLiteral("%1 (%2:%3)").arg(QString::fromUtf8(condition), QString::fromUtf8(file)).arg(line));
    } catch (...) {
        // The log never raises to its callers; an assertion must not either.
    }
}

} // namespace Tallowin
