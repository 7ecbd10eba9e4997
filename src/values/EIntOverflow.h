// The error raised when a value does not fit the 64-bit integer it is converted to.
#pragma once

#include "foundation/ECustomException.h"

namespace Tallowin {

/// Raised by the checked conversions of stored values (Unix and tick counts, rounding of stored
/// reals) when a result leaves the Int64 range or the input is not a finite number. A value type,
/// thrown by value on the thread that converts.
class EIntOverflow : public ECustomException
{
public:
    EIntOverflow() : ECustomException(QStringLiteral("Integer overflow")) {}
};

/// a + b; raises EIntOverflow when the sum leaves the Int64 range.
inline qint64 CheckedAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throw EIntOverflow();
    return result;
}

/// a - b; raises EIntOverflow when the difference leaves the Int64 range.
inline qint64 CheckedSub(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        throw EIntOverflow();
    return result;
}

} // namespace Tallowin
