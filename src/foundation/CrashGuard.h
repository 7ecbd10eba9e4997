// The crash guard: reports fatal faults (stack overflow, fail-fast, heap corruption) into the log.
#pragma once

#include <cstdint>

namespace Tallowin {

/// Codes that name the fault kinds in the report lines.
inline constexpr std::uint32_t FaultStackOverflow = 0xC00000FD;
inline constexpr std::uint32_t FaultFailFast = 0xC0000409;
inline constexpr std::uint32_t FaultHeapCorruption = 0xC0000374;

/// The size of the alternate signal stack every guarded thread keeps for fault handling.
inline constexpr std::uint32_t CrashGuardStackGuarantee = 65536;

/// Arms the calling thread's alternate signal stack for overflow handling.
/// Every worker thread of the system calls this first thing.
void GuardThreadStack();

/// Once per process (later calls do nothing): guards the calling thread's stack, installs
/// the fault handlers for SIGSEGV and SIGABRT and writes the "crash guard armed" line.
/// A stack overflow is a SIGSEGV whose address lies at the guarded thread's stack limit;
/// a fail-fast or heap-corruption report is a SIGABRT raised from within the C library's
/// stack-protector or allocator checks. Other signals pass unreported. After the report
/// the signal goes on to the handler that was installed before (normally the default).
void ArmCrashGuard();

bool IsCrashGuardArmed();

/// "STACK OVERFLOW", "FAIL FAST (stack buffer overrun)", "HEAP CORRUPTION" or "unknown".
const char *FaultName(std::uint32_t code);

/// Writes one fault report (the first ten of a run, then one closing line) through the
/// diagnostics writer; async-signal-safe. Reports are one at a time; after a fail-fast or
/// heap-corruption report nothing more is written in this run.
void WriteFaultReport(std::uint32_t code, const void *address, void *const *frames, int frameCount);

} // namespace Tallowin
