// Delayed, repeating and deduplicated callbacks that always run on the main thread, and the
// procedure kinds they take.
#pragma once

#include "foundation/QueueGuard.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>

namespace Tallowin {

/// How a request treats the same procedure already pending on the handle.
enum class TTaskOption {
    toAlways,      ///< schedule every time
    toIfNotQueued, ///< skip when the same procedure is already pending on this handle
};

/// A parameterless closure returning a Boolean (a repeating callback: false ends it).
using TThreadBoolFunction = std::function<bool()>;

/// A closure stored once so that scheduling it again can be recognised: stored closures are
/// compared by reference. Immutable, shared between threads.
using TStoredProc = std::shared_ptr<const TThreadProcedure>;
using TStoredBoolFunc = std::shared_ptr<const TThreadBoolFunction>;

inline TStoredProc StoreProc(TThreadProcedure proc)
{
    return std::make_shared<const TThreadProcedure>(std::move(proc));
}

inline TStoredBoolFunc StoreBoolFunc(TThreadBoolFunction func)
{
    return std::make_shared<const TThreadBoolFunction>(std::move(func));
}

/// A parameterless method of a QObject, compared by object and method. The object is held by
/// QPointer: once it is destroyed, Invoke calls nothing. A value; Invoke only on the object's thread.
template <class R> class TBasicThreadMethod
{
public:
    template <class T>
    requires std::derived_from<T, QObject> TBasicThreadMethod(T *object, R (T::*method)())
        : FObject(object), FObjectKey(object),
          FCode(QByteArray(typeid(T).name()) +
                QByteArray(reinterpret_cast<const char *>(&method), static_cast<qsizetype>(sizeof(method)))),
          FCall([method](QObject *target) { return (static_cast<T *>(target)->*method)(); })
    {}

    bool operator==(const TBasicThreadMethod &other) const
    {
        return FObjectKey == other.FObjectKey && FCode == other.FCode;
    }

    /// True while the object lives.
    bool IsAlive() const { return !FObject.isNull(); }

    /// Calls the method; returns R{} (nothing) when the object is gone.
    R Invoke() const
    {
        if (QObject *target = FObject.data())
            return FCall(target);
        return R();
    }

private:
    QPointer<QObject> FObject;
    // Identity of the object even after it is gone, for comparisons only.
    const void *FObjectKey = nullptr;
    // Type name and the bytes of the member pointer: equal for the same method.
    QByteArray FCode;
    std::function<R(QObject *)> FCall;
};

/// The platform's parameterless method: a QObject and one of its methods.
using TThreadMethod = TBasicThreadMethod<void>;
/// A method returning Boolean (a repeating callback: false ends it).
using TThreadBoolMethod = TBasicThreadMethod<bool>;

/// One owner's handle for callbacks on the main thread. The owner creates it once
/// (CreateAsync), schedules through it, and switches it off or drops it when it goes away;
/// callbacks still waiting are then discarded. Every operation may be called from any thread;
/// the callbacks always run on the main thread. Shared by reference (std::shared_ptr).
class IAsync
{
public:
    virtual ~IAsync() = default;

    /// DoAfter with a delay of 0.
    virtual void DoLater(const TStoredProc &proc, TTaskOption option = TTaskOption::toAlways) = 0;
    virtual void DoLater(const TThreadMethod &method, TTaskOption option = TTaskOption::toAlways) = 0;
    /// A fresh closure: never recognised as already pending.
    virtual void DoLater(TThreadProcedure proc, TTaskOption option = TTaskOption::toAlways) = 0;

    /// Runs the procedure once on the main thread after delay milliseconds, unless the handle
    /// is switched off first. With toIfNotQueued nothing is scheduled while it is pending.
    virtual void DoAfter(const TStoredProc &proc, std::uint32_t delay, TTaskOption option = TTaskOption::toAlways) = 0;
    virtual void DoAfter(const TThreadMethod &method, std::uint32_t delay,
                         TTaskOption option = TTaskOption::toAlways) = 0;
    virtual void DoAfter(TThreadProcedure proc, std::uint32_t delay, TTaskOption option = TTaskOption::toAlways) = 0;

    /// Runs the function on the main thread every delay milliseconds (0 counts as 1) for as long
    /// as it returns true and the handle is active; an exception ends the repetition. A tick
    /// is skipped while the previous call is still queued or running.
    virtual void DoEvery(const TStoredBoolFunc &func, std::uint32_t delay) = 0;
    virtual void DoEvery(const TThreadBoolMethod &method, std::uint32_t delay) = 0;
    virtual void DoEvery(TThreadBoolFunction func, std::uint32_t delay) = 0;

    /// SetActive(false).
    virtual void StopAllTasks() = 0;

    virtual bool GetActive() const = 0;
    /// False discards every pending callback and ends every delay at once; true makes the
    /// handle usable again (callbacks discarded before stay discarded).
    virtual void SetActive(bool value) = 0;
};

/// A new, active handle. With an owner, callbacks are also dropped once the owner is gone
/// (the handle goes inactive when the owner is destroyed). Call on the owner's thread.
std::shared_ptr<IAsync> CreateAsync(QObject *owner = nullptr);

} // namespace Tallowin
