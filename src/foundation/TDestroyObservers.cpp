#include "foundation/TDestroyObservers.h"

#include "foundation/TLogging.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace Tallowin {

namespace {

// Invariants:
//  1. Watched holds the objects whose destruction is still to be announced; an object leaves it
//     when it is announced.
//  2. Table keeps its keys in the order they were first used; no key has an empty list.
//  3. After shut-down nothing changes and nothing is announced.
// Handlers are called outside the lock, each one only if it is still registered at that moment.
struct TEntry
{
    const void *Key = nullptr;
    std::vector<std::shared_ptr<const TDestroyEvent>> Handlers;
};

struct TDestroyRegistry
{
    std::mutex Lock;
    bool ShutDown = false;
    std::unordered_set<const QObject *> Watched;
    std::vector<TEntry> Table;

    std::vector<TEntry>::iterator FindKey(const void *key)
    {
        return std::find_if(Table.begin(), Table.end(), [key](const TEntry &e) { return e.Key == key; });
    }

    bool IsRegistered(const std::shared_ptr<const TDestroyEvent> &handler)
    {
        for (const TEntry &entry : Table)
            for (const auto &h : entry.Handlers)
                if (h == handler)
                    return true;
        return false;
    }
};

TDestroyRegistry &Registry()
{
    // Never freed: objects are destroyed while static destructors run at exit.
    static TDestroyRegistry *registry = new TDestroyRegistry;
    return *registry;
}

bool SameHandler(const TDestroyEvent &a, const TDestroyEvent &b)
{
    return a.Object == b.Object && a.Code == b.Code;
}

} // namespace

void WatchObject(QObject *object)
{
    if (!object)
        return;
    TDestroyRegistry &registry = Registry();
    {
        std::lock_guard<std::mutex> guard(registry.Lock);
        if (registry.ShutDown || !registry.Watched.insert(object).second)
            return;
    }
    // No context object: a direct call on the thread that destroys the object. An exception must
    // not leave a destructor, so a failing handler is logged here.
    QObject::connect(object, &QObject::destroyed, [](QObject *dying) {
        try {
            AnnounceDestruction(dying);
        } catch (const std::exception &e) {
            TLogging::Log(QStringLiteral("Destroy observer failed"), QString::fromUtf8(e.what()));
        } catch (...) {
            TLogging::Log(QStringLiteral("Destroy observer failed"));
        }
    });
}

void AddDestroyObserver(const TDestroyEvent &handler, const void *key)
{
    TDestroyRegistry &registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    if (registry.ShutDown)
        return;
    auto it = registry.FindKey(key);
    if (it == registry.Table.end()) {
        registry.Table.push_back(TEntry{key, {}});
        it = registry.Table.end() - 1;
    }
    for (const auto &h : it->Handlers)
        if (SameHandler(*h, handler))
            return;
    it->Handlers.push_back(std::make_shared<const TDestroyEvent>(handler));
}

void RemoveDestroyObserver(const TDestroyEvent &handler, const void *key)
{
    TDestroyRegistry &registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    if (registry.ShutDown)
        return;
    auto it = registry.FindKey(key);
    if (it == registry.Table.end())
        return;
    std::erase_if(it->Handlers, [&handler](const auto &h) { return SameHandler(*h, handler); });
    if (it->Handlers.empty())
        registry.Table.erase(it);
}

void AnnounceDestruction(QObject *object)
{
    TDestroyRegistry &registry = Registry();
    std::vector<std::shared_ptr<const TDestroyEvent>> snapshot;
    {
        std::lock_guard<std::mutex> guard(registry.Lock);
        if (registry.ShutDown || registry.Watched.erase(object) == 0)
            return;
        auto own = registry.FindKey(object);
        if (own != registry.Table.end())
            registry.Table.erase(own);
        for (const TEntry &entry : registry.Table)
            snapshot.insert(snapshot.end(), entry.Handlers.begin(), entry.Handlers.end());
    }
    for (const auto &handler : snapshot) {
        {
            std::lock_guard<std::mutex> guard(registry.Lock);
            if (registry.ShutDown || !registry.IsRegistered(handler))
                continue;
        }
        if (handler->Handler)
            handler->Handler(object);
    }
}

void ShutDownDestroyObservers()
{
    TDestroyRegistry &registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    registry.ShutDown = true;
    registry.Watched.clear();
    registry.Table.clear();
}

} // namespace Tallowin
