#include "foundation/TValidObject.h"

#include "foundation/AddressSanitizer.h"

#include <QScopeGuard>

#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

#if defined(TALLOWIN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define TALLOWIN_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define TALLOWIN_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define TALLOWIN_POISON(address, size) ((void)(address), (void)(size))
#define TALLOWIN_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace Tallowin {

namespace {

// The registry stands in for a signature field: reading a field of a destroyed object would read
// freed memory. Invariants:
//  1. Every live TValidObject has an entry in state Live.
//  2. An entry in state Destroyed belongs to a heap block that sits in the quarantine: the block
//     is not handed back to the allocator, so nothing else can live at that address while the
//     mark says "destroyed".
//  3. A block leaving the quarantine (the oldest, once there are QuarantineCapacity) loses its
//     entry and is released; its address is then unknown.
//  4. Objects not allocated by TValidObject's operator new (members, stack objects) lose their
//     entry when destroyed, since their memory is reused at once.
//
//   operator new --> Allocated --constructor--> Live --destructor--> Destroyed (heap, quarantined)
//                        |                                   \--> no entry (not heap)
//                        \--constructor failed, operator delete--> no entry
enum class TObjectState { Allocated, Live, Destroyed };

struct TObjectEntry
{
    TObjectState State = TObjectState::Live;
    bool Heap = false;
};

struct TQuarantined
{
    void *Memory = nullptr;
    std::size_t Size = 0;
};

struct TObjectRegistry
{
    std::mutex Lock;
    std::unordered_map<const void *, TObjectEntry> Entries;
    std::deque<TQuarantined> Quarantine;
};

TObjectRegistry &Registry()
{
    // Never freed: objects may be destroyed while static destructors run at exit.
    static TObjectRegistry *registry = new TObjectRegistry;
    return *registry;
}

std::optional<TObjectState> StateAt(const void *address)
{
    TObjectRegistry &registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    auto it = registry.Entries.find(address);
    if (it == registry.Entries.end())
        return std::nullopt;
    return it->second.State;
}

QString Contexts(const QString &context1, const QString &context2)
{
    return QStringLiteral(" [") + context1 + QStringLiteral("] [") + context2 + QStringLiteral("]");
}

} // namespace

TValidObject::TValidObject(QObject *parent) : QObject(parent)
{
    TObjectRegistry &registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    auto it = registry.Entries.find(this);
    if (it != registry.Entries.end() && it->second.Heap)
        it->second.State = TObjectState::Live;
    else
        registry.Entries[this] = TObjectEntry{TObjectState::Live, false};
}

TValidObject::~TValidObject()
{
    TObjectRegistry &registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    auto it = registry.Entries.find(this);
    if (it == registry.Entries.end())
        return;
    if (it->second.Heap)
        it->second.State = TObjectState::Destroyed;
    else
        registry.Entries.erase(it);
}

bool TValidObject::CheckObject(const QString &context1, const QString &context2, QString &message) const
{
    return CheckObjectAt(this, context1, context2, message);
}

bool TValidObject::CheckObjectAt(const void *address, const QString &context1, const QString &context2,
                                 QString &message)
{
    message.clear();
    if (!address) {
        message = QStringLiteral("Error 100223. Accessing nil object.");
        return false;
    }
    const std::optional<TObjectState> state = StateAt(address);
    if (state == TObjectState::Live)
        return true;
    if (state == TObjectState::Destroyed)
        message = QStringLiteral("Error 100224. Accessing destroyed object.");
    else if (state == TObjectState::Allocated)
        message = QStringLiteral("Error 100225. Accessing uninitialized object.");
    else
        message = QStringLiteral("Error 100226. Accessing uninitialized object.");
    message += Contexts(context1, context2);
    return false;
}

bool TValidObject::IsKnownAddress(const void *address)
{
    return StateAt(address).has_value();
}

void *TValidObject::operator new(std::size_t size)
{
    void *memory = ::operator new(size);
    // A block the registry cannot record is given back before the failure goes on.
    auto release = qScopeGuard([memory] { ::operator delete(memory); });
    TObjectRegistry &registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    registry.Entries[memory] = TObjectEntry{TObjectState::Allocated, true};
    release.dismiss();
    return memory;
}

void TValidObject::operator delete(void *memory, std::size_t size) noexcept
{
    if (!memory)
        return;
    TQuarantined released{memory, size};
    {
        TObjectRegistry &registry = Registry();
        std::lock_guard<std::mutex> guard(registry.Lock);
        auto it = registry.Entries.find(memory);
        if (it != registry.Entries.end() && it->second.State == TObjectState::Destroyed) {
            try {
                registry.Quarantine.push_back(released);
                TALLOWIN_POISON(memory, size);
                released = TQuarantined{};
                if (registry.Quarantine.size() > QuarantineCapacity) {
                    released = registry.Quarantine.front();
                    registry.Quarantine.pop_front();
                    registry.Entries.erase(released.Memory);
                    TALLOWIN_UNPOISON(released.Memory, released.Size);
                }
            } catch (...) {
                // No room to remember it: release the block and forget the mark.
                registry.Entries.erase(memory);
            }
        } else if (it != registry.Entries.end()) {
            registry.Entries.erase(it); // the constructor failed before the object existed
        }
    }
    if (released.Memory)
        ::operator delete(released.Memory);
}

bool IsValidObject(const QObject *instance, const QString &context1, const QString &context2, QString *message)
{
    QString text;
    bool valid = true;
    // Only addresses the registry knows held a TValidObject can be asked; anything else is not checkable.
    if (instance && TValidObject::IsKnownAddress(instance))
        valid = TValidObject::CheckObjectAt(instance, context1, context2, text);
    if (message)
        *message = text;
    return valid;
}

} // namespace Tallowin
