// Event properties: a published property that holds one handler or none. A handler is a
// method of an object (object and method are its identity) or a callable tagged by its owner.
#pragma once

#include "foundation/THandlerCode.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>

namespace Tallowin {

/// What every event value has apart from its signature: the handler's object (`Data`) and the
/// identity of its method (`Code`). Two values hold the same handler when both match; an empty
/// value holds none. Value type, copied freely; used on the main thread.
class TEventBase
{
public:
    bool IsAssigned() const { return FAssigned; }
    explicit operator bool() const { return FAssigned; }
    /// The object that handles the event; null when unassigned or when that object is gone.
    QObject *Data() const { return FData.data(); }
    const QByteArray &Code() const { return FCode; }
    /// True when both hold the same handler (object and method), or both hold none.
    bool SameHandler(const TEventBase &other) const;
    friend bool operator==(const TEventBase &a, const TEventBase &b) { return a.SameHandler(b); }

protected:
    TEventBase() = default;
    TEventBase(QObject *data, QByteArray code);

    QPointer<QObject> FData;
    QByteArray FCode;
    bool FAssigned = false;
};

/// The typed part of an event: `TDerived` is the event type itself (one class per event type, so
/// that two events with the same parameters stay apart), `R` and `Args` its signature after Sender.
/// Calling an unassigned event, or one whose handler object is gone, does nothing.
template <typename TDerived, typename R, typename... Args> class TEvent : public TEventBase
{
public:
    using TCallable = std::function<R(QObject *, Args...)>;
    using TReturn = R;

    TEvent() = default;
    /// A handler called through `call`, identified by its owner `data` and the tag `code`.
    TEvent(QObject *data, QByteArray code, TCallable call)
        : TEventBase(data, std::move(code)), FCall(std::make_shared<const TCallable>(std::move(call)))
    {}

    /// The handler `method` of `data`; its identity is the object and the method.
    template <typename T> static TDerived FromMethod(T *data, R (T::*method)(QObject *, Args...))
    {
        return TDerived(data, HandlerCode(method), [data, method](QObject *sender, Args... args) -> R {
            return (data->*method)(sender, std::forward<Args>(args)...);
        });
    }

    /// Calls the handler; the handler may replace or clear this very event while it runs.
    R operator()(QObject *sender, Args... args) const
    {
        if (!FCall || FData.isNull()) {
            return R();
        }
        const std::shared_ptr<const TCallable> call = FCall;
        return (*call)(sender, std::forward<Args>(args)...);
    }

    /// The parameter types of a handler, Sender first, without reference or const.
    static QList<QMetaType> ParameterTypes()
    {
        return {QMetaType::fromType<QObject *>(), QMetaType::fromType<std::remove_cvref_t<Args>>()...};
    }
    static QMetaType ReturnType() { return QMetaType::fromType<R>(); }

private:
    std::shared_ptr<const TCallable> FCall;
};

/// The run-time description of one event type, as the binders check handlers against it.
struct TEventTypeInfo
{
    QMetaType Type;
    QMetaType ReturnType;
    QList<QMetaType> ParameterTypes;
    /// The event base inside a value of this type.
    const TEventBase *(*AsBase)(const void *value) = nullptr;
};

/// Adds an event type to the process-wide list of known event types (once per type; later
/// registrations of the same type are ignored). Main thread, during start-up.
void RegisterEventType(const TEventTypeInfo &info);

template <typename T> void RegisterEventType()
{
    RegisterEventType(
        TEventTypeInfo{QMetaType::fromType<T>(), T::ReturnType(), T::ParameterTypes(),
                       [](const void *value) -> const TEventBase * { return static_cast<const T *>(value); }});
}

/// The description of a registered event type, or null when `type` is not an event type.
const TEventTypeInfo *FindEventType(QMetaType type);

/// The event held by a variant of a registered event type, or null for any other variant.
const TEventBase *EventFromVariant(const QVariant &value);

/// The plain event: Sender only.
class TNotifyEvent : public TEvent<TNotifyEvent, void>
{
public:
    using TEvent::TEvent;
};

/// An event that carries SQL text: a connection before and after it runs or prepares a statement,
/// the open-database list after execution, views asking for a new SQL tab.
class TSQLEvent : public TEvent<TSQLEvent, void, const QString &>
{
public:
    using TEvent::TEvent;
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TNotifyEvent)
Q_DECLARE_METATYPE(Tallowin::TSQLEvent)
