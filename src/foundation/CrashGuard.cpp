#include "CrashGuard.h"

#include "foundation/DiagnosticsWriter.h"
#include "foundation/DiagnosticsWriter_p.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <link.h>
#include <ucontext.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Tallowin {

namespace {

constexpr std::uint32_t MaxReports = 10;
constexpr int MaxFrames = 48;
// How far below the stack's lowest usable address a fault still counts as an overflow: the
// guard page and whatever a large frame skipped over.
constexpr std::uintptr_t OverflowReachBelow = 1024 * 1024;
constexpr std::uintptr_t OverflowReachAbove = CrashGuardStackGuarantee;

struct TAddressRange
{
    std::uintptr_t Start = 0;
    std::uintptr_t End = 0;

    bool Contains(std::uintptr_t address) const { return address >= Start && address < End; }
};

std::atomic<bool> GArmed{false};
std::atomic<int> GBusy{0};
std::atomic<std::uint32_t> GReportCount{0};
std::uintptr_t GImageBase = 0;

// Entry points of the C library whose presence among the frames of an abort tells why it
// aborted. Filled while arming; only read by the handler.
TAddressRange GFailFastRanges[3];
TAddressRange GHeapRanges[8];

constexpr int HandledSignals[] = {SIGSEGV, SIGABRT};
struct sigaction GPreviousActions[2];

// Plain thread-locals (constant-initialised, no wrapper function) that the handler may use.
thread_local std::uintptr_t GStackLow = 0;
// Set while the handler walks the stack: a fault in the walk (a smashed stack holds garbage
// return addresses) jumps back to the handler, which reports the frames found so far.
thread_local sigjmp_buf *GWalkEscape = nullptr;

// Owns the alternate stack of one thread; switches it off before the memory goes.
struct TAltStack
{
    void *Memory = nullptr;

    ~TAltStack()
    {
        if (Memory != nullptr) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
            munmap(Memory, CrashGuardStackGuarantee);
        }
    }
};
thread_local TAltStack GAltStack;

TAddressRange SymbolRange(void *library, const char *name)
{
    void *address = dlsym(library, name);
    if (address == nullptr) {
        return {};
    }
    Dl_info info{};
    void *entry = nullptr;
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) {
        return {};
    }
    const auto *symbol = static_cast<const ElfW(Sym) *>(entry);
    if (symbol->st_size == 0) {
        return {};
    }
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    return {start, start + symbol->st_size};
}

void FindLibraryRanges()
{
    void *libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (libc == nullptr) {
        return;
    }
    const char *failFast[] = {"__stack_chk_fail", "__fortify_fail", "__chk_fail"};
    for (std::size_t i = 0; i < std::size(failFast); ++i) {
        GFailFastRanges[i] = SymbolRange(libc, failFast[i]);
    }
    const char *heap[] = {"malloc",   "free",           "realloc",       "calloc",
                          "memalign", "posix_memalign", "aligned_alloc", "malloc_trim"};
    for (std::size_t i = 0; i < std::size(heap); ++i) {
        GHeapRanges[i] = SymbolRange(libc, heap[i]);
    }
    dlclose(libc);
}

template <std::size_t N> bool FramesHit(const TAddressRange (&ranges)[N], void *const *frames, int frameCount)
{
    for (int i = 0; i < frameCount; ++i) {
        // A return address may point just past a call that never returns: look one byte back.
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(frames[i]) - 1;
        for (const TAddressRange &range : ranges) {
            if (range.Contains(address)) {
                return true;
            }
        }
    }
    return false;
}

std::uint32_t ClassifyFault(int signalNumber, const siginfo_t *info, void *const *frames, int frameCount)
{
    if (signalNumber == SIGSEGV) {
        const std::uintptr_t low = GStackLow;
        const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        if (low != 0 && address + OverflowReachBelow >= low && address < low + OverflowReachAbove) {
            return FaultStackOverflow;
        }
        return 0;
    }
    if (signalNumber == SIGABRT) {
        if (FramesHit(GFailFastRanges, frames, frameCount)) {
            return FaultFailFast;
        }
        if (FramesHit(GHeapRanges, frames, frameCount)) {
            return FaultHeapCorruption;
        }
    }
    return 0;
}

const void *InstructionAddress(const void *context, [[maybe_unused]] const siginfo_t *info)
{
    const auto *userContext = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    return reinterpret_cast<const void *>(userContext->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void *>(userContext->uc_mcontext.pc);
#else
    (void)userContext;
    return info->si_addr;
#endif
}

void CrashHandler(int signalNumber, siginfo_t *info, void *context)
{
    if (GWalkEscape != nullptr) {
        siglongjmp(*GWalkEscape, 1);
    }
    const int savedErrno = errno;
    void *frames[MaxFrames] = {};
    sigjmp_buf escape;
    if (sigsetjmp(escape, 1) == 0) {
        GWalkEscape = &escape;
        backtrace(frames, MaxFrames);
    }
    GWalkEscape = nullptr;
    int frameCount = 0;
    while (frameCount < MaxFrames && frames[frameCount] != nullptr) {
        ++frameCount;
    }
    const std::uint32_t code = ClassifyFault(signalNumber, info, frames, frameCount);
    if (code != 0) {
        WriteFaultReport(code, InstructionAddress(context, info), frames, frameCount);
    }
    // Pass the fault on: restore the handler that was there before (normally the default
    // action) and raise again; the signal stays blocked until this handler returns.
    for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
        if (HandledSignals[i] == signalNumber) {
            sigaction(signalNumber, &GPreviousActions[i], nullptr);
        }
    }
    raise(signalNumber);
    errno = savedErrno;
}

} // namespace

void GuardThreadStack()
{
    if (GAltStack.Memory != nullptr) {
        return;
    }
    void *memory = mmap(nullptr, CrashGuardStackGuarantee, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return;
    }
    stack_t altStack{};
    altStack.ss_sp = memory;
    altStack.ss_size = CrashGuardStackGuarantee;
    if (sigaltstack(&altStack, nullptr) != 0) {
        munmap(memory, CrashGuardStackGuarantee);
        return;
    }
    GAltStack.Memory = memory;

    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void *stackAddress = nullptr;
        std::size_t stackSize = 0;
        if (pthread_attr_getstack(&attributes, &stackAddress, &stackSize) == 0) {
            GStackLow = reinterpret_cast<std::uintptr_t>(stackAddress);
        }
        pthread_attr_destroy(&attributes);
    }
}

void ArmCrashGuard()
{
    if (GArmed.exchange(true)) {
        return;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ArmCrashGuard), &info) != 0) {
        GImageBase = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    }
    GuardThreadStack();
    FindLibraryRanges();
    Diagnostics::PrepareRawTimestamp();
    // The first backtrace loads the unwinder; do it now rather than inside a handler.
    void *frames[4];
    backtrace(frames, 4);

    for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
        struct sigaction action
        {};
        action.sa_sigaction = &CrashHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(HandledSignals[i], &action, &GPreviousActions[i]);
    }
    AppendLogLine(DiagnosticsTimestamp() + QStringLiteral("crash guard armed: stack guarantee ") +
                  QString::number(CrashGuardStackGuarantee) + QStringLiteral(" bytes"));
}

bool IsCrashGuardArmed()
{
    return GArmed.load();
}

const char *FaultName(std::uint32_t code)
{
    switch (code) {
    case FaultStackOverflow:
        return "STACK OVERFLOW";
    case FaultFailFast:
        return "FAIL FAST (stack buffer overrun)";
    case FaultHeapCorruption:
        return "HEAP CORRUPTION";
    default:
        return "unknown";
    }
}

void WriteFaultReport(std::uint32_t code, const void *address, void *const *frames, int frameCount)
{
    if (GBusy.exchange(1) == 1) {
        return;
    }
    const std::uint32_t number = GReportCount.fetch_add(1) + 1;
    if (number <= MaxReports) {
        Diagnostics::TRawLine line;
        line.AddTimestamp()
            .Add(FaultName(code))
            .Add(" (")
            .AddHex(code, 8)
            .Add(") at ")
            .AddHex(reinterpret_cast<std::uintptr_t>(address), 16)
            .Add(" on thread ")
            .AddDecimal(static_cast<std::int64_t>(syscall(SYS_gettid)))
            .Add(", image base ")
            .AddHex(GImageBase, 16);
        line.WriteLine();

        Diagnostics::TRawLine frameLine;
        frameLine.Add("  frames:");
        for (int i = 0; i < frameCount && i < MaxFrames; ++i) {
            frameLine.Add(" ").AddHex(reinterpret_cast<std::uintptr_t>(frames[i]), 16);
        }
        frameLine.WriteLine();

        Diagnostics::TRawLine closing;
        closing.Add("  (the addresses above are return addresses inside the program)");
        closing.WriteLine();
    } else if (number == MaxReports + 1) {
        Diagnostics::TRawLine line;
        line.AddTimestamp()
            .Add("=== that is ")
            .AddDecimal(MaxReports)
            .Add(" faults; the rest of this run is not being written down ===");
        line.WriteLine();
    }
    // A stack overflow may be survived by the thread's owner; the other two end the process.
    if (code == FaultStackOverflow) {
        GBusy.store(0);
    }
}

} // namespace Tallowin
