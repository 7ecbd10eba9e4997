// The heap probe: reports uses of released memory into the per-run log. AddressSanitizer
// watches the allocations and finds the faults; the probe names the released block, what it
// held and where it was released, in its own layout.
#pragma once

#include <QString>

#include <cstdint>

namespace Tallowin {

/// The findings written per run before the closing line.
inline constexpr int MaxHeapProbeFindings = 50;

/// The probe's ring of released blocks for a requested size: the smallest power of two of at
/// least `requested`, at most 2^24; 16,384 when `requested` is 1 or less.
std::uint32_t HeapProbeQuarantineSize(std::int64_t requested);

/// True when this build carries AddressSanitizer, so that the probe can be armed.
bool IsHeapProbeAvailable();

/// Arms the probe once per process and writes "heap probe armed: quarantine <n> entries".
/// From then on every released block of 8 to 1,024 bytes is recorded (address, size,
/// releasing thread, its first 16 bytes) in a ring of HeapProbeQuarantineSize(requested)
/// slots, and AddressSanitizer's reports become findings in the log. In a build without
/// AddressSanitizer it stays disarmed and writes the line that says so. Never raises.
void ArmHeapProbe(std::int64_t requested);

/// Start-up: ArmHeapProbe with the trimmed value of $QELT_HEAP_PROBE (0 when it is not a
/// number) when the variable is set and not empty. Main thread, after the debug switches.
void InitializeHeapProbe();

/// Removes the report callback and the allocator hooks and frees the ring (for tests; the
/// normal exit leaves the probe armed).
void DisarmHeapProbe();

bool IsHeapProbeArmed();

/// When the probe is armed: releases a TProbeSample and reads its class reference (the
/// load a virtual call makes first), then releases another and writes through its Link.
/// Each use produces one finding; the run goes on.
void RunHeapProbeSelfTest();

/// The object the self test releases and uses again.
class TProbeSample
{
public:
    virtual ~TProbeSample() = default;
    virtual void Touch() {}

    void *Link = nullptr;
};

/// Turns a code address into a one-line location text; empty when it cannot tell.
using TCodeLocator = QString (*)(const void *address);

/// The installed locator (LocateCodeAddress unless replaced; the crash-report kit may
/// install its own). Null removes it.
void SetCodeLocator(TCodeLocator locator);
TCodeLocator CodeLocator();

/// The default locator: the first line of backtrace_symbols for the address, trimmed;
/// empty on failure.
QString LocateCodeAddress(const void *address);

/// Two blanks and the locator's text, or empty when there is no locator or no text.
QString DescribeCodeAddress(const void *address);

} // namespace Tallowin
