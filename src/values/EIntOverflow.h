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

} // namespace Tallowin
