#include "HeapProbe.h"

#include "foundation/AddressSanitizer.h"
#include "foundation/DiagnosticsWriter.h"
#include "foundation/DiagnosticsWriter_p.h"

#include <QByteArray>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <memory>
#include <string>

#include <dlfcn.h>
#include <execinfo.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(TALLOWIN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>

// Allocator entry points of the sanitizer runtime that GCC 12 declares in no header.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *, std::size_t),
                                              void (*freeHook)(const volatile void *));
std::size_t __sanitizer_get_allocated_size(const volatile void *pointer);

// A run goes on after a finding, as the probe's reports always let it (the code is built
// with -fsanitize-recover=address). This runs before the C library is ready: it may call
// nothing and must not be instrumented.
__attribute__((no_sanitize("address"), visibility("default"))) const char *__asan_default_options()
{
    return "halt_on_error=0";
}
}
#endif

namespace Tallowin {

namespace {

std::atomic<TCodeLocator> GLocator{&LocateCodeAddress};

} // namespace

std::uint32_t HeapProbeQuarantineSize(std::int64_t requested)
{
    constexpr std::uint32_t Default = 16384;
    constexpr std::uint32_t Largest = 1u << 24;
    if (requested <= 1) {
        return Default;
    }
    std::uint32_t size = 1;
    while (size < Largest && static_cast<std::int64_t>(size) < requested) {
        size <<= 1;
    }
    return size;
}

void SetCodeLocator(TCodeLocator locator)
{
    GLocator.store(locator);
}

TCodeLocator CodeLocator()
{
    return GLocator.load();
}

QString LocateCodeAddress(const void *address)
{
    void *frames[1] = {const_cast<void *>(address)};
    char **symbols = backtrace_symbols(frames, 1);
    if (symbols == nullptr) {
        return QString();
    }
    const QString text = QString::fromLocal8Bit(symbols[0]).section(QLatin1Char('\n'), 0, 0).trimmed();
    std::free(symbols);
    return text;
}

QString DescribeCodeAddress(const void *address)
{
    try {
        const TCodeLocator locator = GLocator.load();
        const QString text = locator != nullptr ? locator(address) : QString();
        return text.isEmpty() ? QString() : QStringLiteral("  ") + text;
    } catch (...) {
        return QString();
    }
}

void InitializeHeapProbe()
{
    const QString value = qEnvironmentVariable("QELT_HEAP_PROBE").trimmed();
    if (value.isEmpty()) {
        return;
    }
    bool isNumber = false;
    const qint64 requested = value.toLongLong(&isNumber);
    ArmHeapProbe(isNumber ? requested : 0);
}

#if defined(TALLOWIN_ADDRESS_SANITIZER)

namespace {

constexpr std::size_t SmallestRecorded = 8;
constexpr std::size_t LargestRecorded = 1024;
constexpr int MaxFrames = 12;

// One released block as the free hook saw it. Address is written last, so a reader that
// finds it non-zero sees the other fields of that release (or of a later one).
struct TReleaseRecord
{
    std::atomic<std::uintptr_t> Address;
    std::atomic<std::uint32_t> Sequence;
    std::uint32_t Size;
    long ThreadId;
    std::uint64_t FirstWords[2];
};

std::atomic<bool> GArmed{false};
std::atomic<bool> GHooksInstalled{false};
// Set while a finding is written: blocks released meanwhile are the probe's own.
std::atomic<bool> GReporting{false};
std::atomic<int> GFindings{0};
std::atomic<std::uint32_t> GCounter{0xFFFFFFFFu};
TReleaseRecord *GRing = nullptr;
std::uint32_t GRingSize = 0;
std::uint32_t GMask = 0;

thread_local long GThreadId = 0;

long CurrentThreadId()
{
    if (GThreadId == 0) {
        GThreadId = static_cast<long>(::syscall(SYS_gettid));
    }
    return GThreadId;
}

// Reads a word of memory AddressSanitizer may have marked as released, without a report.
__attribute__((no_sanitize("address"))) std::uint64_t ReadRawWord(std::uintptr_t address)
{
    return *reinterpret_cast<const volatile std::uint64_t *>(address);
}

void MallocHook(const volatile void *, std::size_t)
{
    // The runtime takes the hooks only as a pair; allocations need nothing.
}

void FreeHook(const volatile void *pointer)
{
    if (!GArmed.load(std::memory_order_relaxed) || GReporting.load(std::memory_order_relaxed) || pointer == nullptr) {
        return;
    }
    const std::size_t size = __sanitizer_get_allocated_size(pointer);
    if (size < SmallestRecorded || size > LargestRecorded) {
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    const std::uint32_t sequence = GCounter.fetch_add(1) + 1;
    TReleaseRecord &slot = GRing[sequence & GMask];
    slot.Address.store(0, std::memory_order_relaxed);
    slot.Size = static_cast<std::uint32_t>(size);
    slot.ThreadId = CurrentThreadId();
    slot.FirstWords[0] = ReadRawWord(address);
    slot.FirstWords[1] = size >= 16 ? ReadRawWord(address + 8) : 0;
    slot.Sequence.store(sequence, std::memory_order_relaxed);
    slot.Address.store(address, std::memory_order_release);
}

// The newest record of a block, or null.
const TReleaseRecord *FindRecord(std::uintptr_t address)
{
    const TReleaseRecord *found = nullptr;
    const std::uint32_t newest = GCounter.load();
    for (std::uint32_t i = 0; i < GRingSize; ++i) {
        const TReleaseRecord &slot = GRing[i];
        if (slot.Address.load(std::memory_order_acquire) != address) {
            continue;
        }
        // The distance back from the newest release: the smallest is the latest.
        if (found == nullptr || newest - slot.Sequence.load() < newest - found->Sequence.load()) {
            found = &slot;
        }
    }
    return found;
}

std::string Hex(std::uint64_t value, bool upper = false)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

std::string Hex(const void *pointer)
{
    return Hex(reinterpret_cast<std::uintptr_t>(pointer));
}

bool InLoadedImage(std::uintptr_t address)
{
    Dl_info info{};
    return address != 0 && dladdr(reinterpret_cast<void *>(address), &info) != 0;
}

bool InSanitizerRuntime(const void *address)
{
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libasan") != nullptr;
}

// The class of a released object from its saved first word: a class reference lies 8-aligned
// in a loaded image and has a std::type_info in an image just before its table. Empty when
// the block was not an object.
std::string ClassNameOf(std::uint64_t firstWord)
{
    const auto table = static_cast<std::uintptr_t>(firstWord);
    if (table % 8 != 0 || !InLoadedImage(table) || !InLoadedImage(table - 8)) {
        return std::string();
    }
    const auto typeInfo = static_cast<std::uintptr_t>(ReadRawWord(table - 8));
    if (typeInfo % 8 != 0 || !InLoadedImage(typeInfo)) {
        return std::string();
    }
    // A std::type_info's own class reference points into a table of the C++ runtime.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(ReadRawWord(typeInfo)), &info) == 0 || info.dli_sname == nullptr ||
        std::strncmp(info.dli_sname, "_ZTVN10__cxxabiv1", 17) != 0) {
        return std::string();
    }
    const char *mangled = reinterpret_cast<const std::type_info *>(typeInfo)->name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name.substr(0, 63);
}

void AppendFrames(std::string &text, void *const *frames, std::size_t count)
{
    int written = 0;
    for (std::size_t i = 0; i < count && written < MaxFrames; ++i) {
        if (frames[i] == nullptr || InSanitizerRuntime(frames[i])) {
            continue;
        }
        text += "    " + Hex(frames[i]) + DescribeCodeAddress(frames[i]).toUtf8().toStdString() + "\r\n";
        ++written;
    }
}

std::string Timestamp()
{
    return DiagnosticsTimestamp().toUtf8().toStdString();
}

// The frames of the code that made the faulty access: those below the sanitizer's own.
std::size_t UserFrames(void **frames, std::size_t capacity)
{
    void *all[64] = {};
    const int count = backtrace(all, 64);
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (InSanitizerRuntime(all[i])) {
            first = i + 1;
        }
    }
    std::size_t taken = 0;
    for (int i = first; i < count && taken < capacity; ++i) {
        frames[taken++] = all[i];
    }
    return taken;
}

std::string BlockText(std::uintptr_t block, std::size_t size)
{
    const TReleaseRecord *record = FindRecord(block);
    void *freeFrames[64] = {};
    int sanitizerThread = -1;
    const std::size_t freeCount =
        __asan_get_free_stack(reinterpret_cast<void *>(block), freeFrames, 64, &sanitizerThread);
    const std::string releaser =
        record != nullptr ? std::to_string(record->ThreadId) : "T" + std::to_string(sanitizerThread);
    std::string text = "\r\nreleased block " + Hex(block) + " size " + std::to_string(size) + " released on thread " +
                       releaser + " -- the accessed address points into it\r\n";
    if (record != nullptr) {
        const std::string name = ClassNameOf(record->FirstWords[0]);
        text += "  it was: " +
                (name.empty() ? "not an object; first word was $" + Hex(record->FirstWords[0], true) : name) + "\r\n";
    }
    text += "  released at:\r\n";
    AppendFrames(text, freeFrames, freeCount);
    text += "  block now:\r\n";
    for (std::size_t offset = 0; offset <= 24 && offset + 8 <= size; offset += 8) {
        text += "    +" + std::to_string(offset) + " " + Hex(ReadRawWord(block + offset)) + "\r\n";
    }
    return text;
}

void WriteText(const std::string &text)
{
    Diagnostics::AppendRawToLog(text.data(), text.size());
}

void ReportFinding(const char *)
{
    if (!GArmed.load() || GReporting.exchange(true)) {
        return;
    }
    try {
        void *const accessed = __asan_get_report_address();
        const char *description = __asan_get_report_description();
        const bool marked = description != nullptr && std::strcmp(description, "heap-use-after-free") == 0;
        char regionName[64] = {};
        void *region = nullptr;
        std::size_t regionSize = 0;
        const char *kind = __asan_locate_address(accessed, regionName, sizeof(regionName), &region, &regionSize);
        const bool named = kind != nullptr && std::strcmp(kind, "heap") == 0 && region != nullptr;
        if (named || marked) {
            const int finding = GFindings.fetch_add(1) + 1;
            if (finding <= MaxHeapProbeFindings) {
                void *used[MaxFrames * 2] = {};
                const std::size_t usedCount = UserFrames(used, std::size(used));
                std::string text = "\r\n" + Timestamp() + "=== a released object was used again ===\r\n";
                text += "  thread    : " + std::to_string(CurrentThreadId()) + "\r\n";
                text += "  fault at  : " + Hex(__asan_get_report_pc()) + "  reading " + Hex(accessed) + "\r\n";
                text += std::string("  marked    : ") + (marked ? "yes, as released memory" : "no") + "\r\n";
                text += "  pc " + Hex(__asan_get_report_pc()) + "  bp " + Hex(__asan_get_report_bp()) + "  sp " +
                        Hex(__asan_get_report_sp()) + "\r\n";
                text += "  used at:\r\n";
                AppendFrames(text, used, usedCount);
                if (named) {
                    text += BlockText(reinterpret_cast<std::uintptr_t>(region), regionSize);
                }
                WriteText(text);
            } else if (finding == MaxHeapProbeFindings + 1) {
                WriteText("\r\n" + Timestamp() + "=== that is " + std::to_string(MaxHeapProbeFindings) +
                          " findings; the rest of this run is not being written down ===\r\n");
            }
        }
    } catch (...) {
        // A finding that cannot be written is dropped; the probe never raises.
    }
    GReporting.store(false);
}

} // namespace

bool IsHeapProbeAvailable()
{
    return true;
}

void ArmHeapProbe(std::int64_t requested)
{
    if (GArmed.load()) {
        return;
    }
    const std::uint32_t size = HeapProbeQuarantineSize(requested);
    // Outside the watched allocator, zero-filled, committed as it is touched.
    void *ring = mmap(nullptr, sizeof(TReleaseRecord) * size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (ring == MAP_FAILED) {
        return;
    }
    GRing = static_cast<TReleaseRecord *>(ring);
    GRingSize = size;
    GMask = size - 1;
    GCounter.store(0xFFFFFFFFu);
    GFindings.store(0);
    // The runtime has no way to take hooks out again: installed once, they do nothing
    // while the probe is disarmed.
    if (!GHooksInstalled.exchange(true) && __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook) == 0) {
        GHooksInstalled.store(false);
        munmap(ring, sizeof(TReleaseRecord) * size);
        GRing = nullptr;
        return;
    }
    __asan_set_error_report_callback(ReportFinding);
    GArmed.store(true);
    AppendLogLine(DiagnosticsTimestamp() + QStringLiteral("heap probe armed: quarantine ") + QString::number(size) +
                  QStringLiteral(" entries"));
}

void DisarmHeapProbe()
{
    if (!GArmed.exchange(false)) {
        return;
    }
    __asan_set_error_report_callback(nullptr);
    munmap(GRing, sizeof(TReleaseRecord) * GRingSize);
    GRing = nullptr;
    GRingSize = 0;
    GMask = 0;
}

bool IsHeapProbeArmed()
{
    return GArmed.load();
}

namespace {

// Held in volatile pointers so that the compiler neither sees nor removes the use after release.
__attribute__((noinline)) void ReadReleasedClassReference()
{
    auto sample = std::make_unique<TProbeSample>();
    TProbeSample *volatile released = sample.get();
    // A call through the pointer keeps the compiler from dropping the object's
    // construction as a dead store, so its class reference is there when it is released.
    released->Touch();
    sample.reset();
    // The first load a virtual call makes. Not called through: a released block's first
    // bytes hold the sanitizer's bookkeeping, and a jump through them would crash.
    void *const volatile classReference = *reinterpret_cast<void *const volatile *>(released);
    (void)classReference;
}

// The write through a released object is the fault the self-test makes on purpose: the undefined
// behaviour sanitizer's check of the object's type would end the run before the probe reports it.
__attribute__((noinline, no_sanitize("vptr"))) void WriteReleasedLink()
{
    auto sample = std::make_unique<TProbeSample>();
    TProbeSample *volatile released = sample.get();
    released->Touch();
    sample.reset();
    released->Link = nullptr;
}

} // namespace

void RunHeapProbeSelfTest()
{
    if (!IsHeapProbeArmed()) {
        return;
    }
    ReadReleasedClassReference();
    WriteReleasedLink();
}

#else

bool IsHeapProbeAvailable()
{
    return false;
}

void ArmHeapProbe(std::int64_t)
{
    // Said once, so that a deep level does not suggest a probe that is not there.
    static std::atomic<bool> told{false};
    if (told.exchange(true)) {
        return;
    }
    AppendLogLine(DiagnosticsTimestamp() + QStringLiteral("heap probe not available: this build has no "
                                                          "AddressSanitizer (configure with -DTALLOWIN_ASAN=ON)"));
}

void DisarmHeapProbe() {}

bool IsHeapProbeArmed()
{
    return false;
}

void RunHeapProbeSelfTest() {}

#endif

} // namespace Tallowin
