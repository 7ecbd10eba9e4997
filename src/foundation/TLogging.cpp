#include "TLogging.h"

namespace Tallowin {

void TLogging::Log(const QString &msg, const QString &params)
{
    Q_UNUSED(msg);
    Q_UNUSED(params);
}

} // namespace Tallowin
