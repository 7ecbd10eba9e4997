// The raising check of the object editor: a programming error in a model, a builder or an
// editor stops the operation with an exception whose text begins with "Assertion failure".
#pragma once

namespace Tallowin {

/// Throws ECustomException "Assertion failure (" + file + ", line " + line + "): " + condition.
[[noreturn]] void RaiseAssertionFailure(const char *condition, const char *file, int line);

} // namespace Tallowin

/// Raises the assertion failure of the object editor when `cond` is false.
#define TALLOWIN_REQUIRE(cond)                                                                                         \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            ::Tallowin::RaiseAssertionFailure(#cond, __FILE__, __LINE__);                                              \
        }                                                                                                              \
    } while (false)
