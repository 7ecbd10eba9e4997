// The handler list behind property-change and list notifications: handlers identified by observer
// object and code, never called once their observer is destroyed.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

/// Handlers taking TArgs, in registration order, each identified by its observer (may be null) and
/// code. Entries are shared, so a running handler survives its own removal. Owned by the notifier;
/// the notifier's thread, without locks.
template <typename... TArgs> class TObserverList
{
public:
    using THandler = std::function<void(TArgs...)>;

    /// Appends the handler unless one with the same observer and code is present; true when added.
    bool Add(QObject *observer, const QByteArray &code, const THandler &handler)
    {
        if (std::any_of(FEntries.begin(), FEntries.end(),
                        [&](const auto &entry) { return entry->Observer == observer && entry->Code == code; }))
            return false;
        auto entry = std::make_shared<TEntry>();
        entry->Observer = observer;
        entry->Alive = observer;
        entry->Code = code;
        entry->Handler = handler;
        FEntries.push_back(std::move(entry));
        return true;
    }

    /// Removes every handler with the same observer and code; true when one went.
    bool Remove(const QObject *observer, const QByteArray &code)
    {
        return std::erase_if(FEntries,
                             [&](const auto &entry) { return entry->Observer == observer && entry->Code == code; }) > 0;
    }

    /// Removes every handler of the observer.
    void RemoveAllOf(const QObject *observer)
    {
        std::erase_if(FEntries, [observer](const auto &entry) { return entry->Observer == observer; });
    }

    /// Whether any handler of the observer is registered.
    bool HasObserver(const QObject *observer) const
    {
        return std::any_of(FEntries.begin(), FEntries.end(),
                           [observer](const auto &entry) { return entry->Observer == observer; });
    }

    /// Calls the handlers by index over the live list, reading its size again before each call: a
    /// handler added meanwhile is called in the same pass.
    void CallLive(TArgs... args)
    {
        for (std::size_t i = 0; i < FEntries.size(); ++i) {
            const std::shared_ptr<const TEntry> entry = FEntries[i];
            Call(*entry, args...);
        }
    }

    /// Calls the handlers registered when the call starts, in registration order.
    void CallRegistered(TArgs... args) const
    {
        const std::vector<std::shared_ptr<const TEntry>> entries = FEntries;
        for (const auto &entry : entries)
            Call(*entry, args...);
    }

    void Clear() { FEntries.clear(); }
    bool Empty() const { return FEntries.empty(); }
    std::size_t Size() const { return FEntries.size(); }

private:
    struct TEntry
    {
        const QObject *Observer = nullptr;
        QPointer<QObject> Alive;
        QByteArray Code;
        THandler Handler;
    };

    static void Call(const TEntry &entry, TArgs... args)
    {
        if (entry.Observer && !entry.Alive)
            return; // the observer is gone; its handler must not run
        if (entry.Handler)
            entry.Handler(args...);
    }

    std::vector<std::shared_ptr<const TEntry>> FEntries;
};

} // namespace Tallowin
