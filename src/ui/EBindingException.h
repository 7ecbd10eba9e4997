// The error of the property and action binders: a binding mistake raised when the
// binding is made (or when a bound value cannot be passed on), never swallowed inside.
#pragma once

#include "foundation/ECustomException.h"

namespace Tallowin {

/// Raised by PropertyBinder() and ActionBinder(); a value type thrown by value on the main thread.
class EBindingException : public ECustomException
{
public:
    using ECustomException::ECustomException;
};

} // namespace Tallowin
