// The stack size of the worker threads that may parse SQL: the parser's nesting limit must fit
// on every thread that runs it. A level of nesting costs a few hundred bytes in a release build
// and several times that under AddressSanitizer, whose frames carry red zones.
#pragma once

#include "foundation/AddressSanitizer.h"

#include <cstddef>

namespace Tallowin {

#if defined(TALLOWIN_ADDRESS_SANITIZER)
inline constexpr std::size_t WorkerStackSize = std::size_t(64) << 20;
#else
inline constexpr std::size_t WorkerStackSize = std::size_t(8) << 20;
#endif

} // namespace Tallowin
