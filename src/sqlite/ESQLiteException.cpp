/*
 * Extended code lookup that falls back to the primary code when none is stored.
 */
#include "ESQLiteException.h"

namespace Tallowin {

int ESQLiteException::ExtendedErrorCode() const
{
    const QString extended = GetParam(QStringLiteral("ExtendedErrorCode"));
    return extended.isEmpty() ? ErrorCode() : extended.toInt();
}

} // namespace Tallowin
