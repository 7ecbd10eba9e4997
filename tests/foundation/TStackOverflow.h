// A real stack overflow for the tests of the fault reports: recursion that never ends.
#pragma once

namespace Tallowin::Test {

/// Keeps the compiler from seeing that the recursion never stops.
inline volatile bool GKeepRecursing = true;

/// Recurses with 512 bytes of stack a level until the stack runs out.
__attribute__((noinline)) inline int Recurse(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (GKeepRecursing) {
        return Recurse(depth + 1) + pad[0];
    }
    return pad[0];
}

} // namespace Tallowin::Test
