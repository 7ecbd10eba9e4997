// The action binder: ties an event of a source object, named by string, to published methods
// of target objects, named by string, checking every method's signature when it is bound.
#pragma once

#include "foundation/TEvent.h"
#include "ui/TBindInfoList.h"

#include <QMetaProperty>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

/// One bound target of an event: the target object (kept in the source field of the entry) and
/// its published method, resolved once when the binding is made.
class TActionTargetInfo : public TSourceBindInfo
{
public:
    TActionTargetInfo(QObject *target, const QString &methodName, int methodIndex)
        : TSourceBindInfo(target, methodName), FMethodIndex(methodIndex)
    {}

    QObject *Target() const { return Source(); }
    const QString &TargetMethodName() const { return SourcePropertyName(); }
    int MethodIndex() const { return FMethodIndex; }

private:
    int FMethodIndex = -1;
};

/// The event-source adapter of one event of one source object: its published method
/// `EventHandler`, which has exactly the event type's signature, is what the source's event holds
/// while targets are bound, and it calls the targets in binding order. Descendants (one per event
/// type) publish `EventHandler` and hand their arguments to Dispatch. Owned by the action binder's
/// registry (shared while it dispatches); main thread only.
class TActionSourceInfo : public QObject, public TSourceBindInfo, public std::enable_shared_from_this<TActionSourceInfo>
{
    Q_OBJECT
public:
    TActionSourceInfo(QObject *source, const QString &sourceEventName);

    const QString &SourceEventName() const { return SourcePropertyName(); }

    /// Installs EventHandler on the source's event and appends the target. Throws
    /// EBindingException "Event handler not found for " + adapter class (no EventHandler),
    /// "Change event not found" (the source lost the event), "Source event handler already
    /// assigned" (the event holds a handler of someone else), "Published method not found: %s.%s";
    /// ECustomException "Action binding already exists" for the same target and method again.
    void AddHandler(QObject *target, const QString &targetMethodName);
    /// Removes the targets with that object and method name.
    void RemoveHandler(const QObject *target, const QString &targetMethodName);
    bool Has(const QObject *target, const QString &targetMethodName) const;
    /// Drops every target that is object.
    void Remove(const QObject *object);
    /// Drops every target (a dispatch that is running calls none of them any more).
    void RemoveAll();
    bool Empty() const { return FTargetInfos.empty(); }
    /// Leaves the source's event unassigned, when it still holds this adapter's handler.
    void ClearSourceEvent();

protected:
    /// Calls the targets bound when the event fired, in binding order, each only while it is still
    /// bound. argv is the meta-call argument array: argv[0] the result slot (null), argv[1] the
    /// sender, then the event's further arguments (by pointer; references reach every target in turn).
    void Dispatch(void **argv);
    /// This adapter's EventHandler as a value of the event type.
    virtual QVariant HandlerValue() = 0;

private:
    QMetaProperty EventProperty() const;

    // The bound targets in binding order (owned; shared with running dispatches).
    std::vector<std::shared_ptr<TActionTargetInfo>> FTargetInfos;
};

/// The process-wide action binder (ActionBinder()). Event and method names are compared ignoring
/// case; every binding mistake raises when the binding is made. A binding lasts until Remove,
/// RemoveBindingsForObject, or the destruction of its source or target. Main thread only.
class TActionBinding : public QObject
{
    Q_OBJECT
public:
    using TAdapterFactory = std::function<std::shared_ptr<TActionSourceInfo>(QObject *source, const QString &event)>;

    explicit TActionBinding(QObject *parent = nullptr);
    ~TActionBinding() override;

    /// Registers the adapter class for an event type after checking that its EventHandler has the
    /// event's signature. The adapter for a type is the first one registered for it.
    void RegisterEventHandler(const TEventTypeInfo &eventType, const QMetaObject &adapterClass, TAdapterFactory create);
    template <class TEventType, class TAdapter> void RegisterEventHandler()
    {
        RegisterEventType<TEventType>();
        RegisterEventHandler(*FindEventType(QMetaType::fromType<TEventType>()), TAdapter::staticMetaObject,
                             [](QObject *source, const QString &event) -> std::shared_ptr<TActionSourceInfo> {
                                 return std::make_shared<TAdapter>(source, event);
                             });
    }

    /// Binds source's event to target's method (signature checked against the event's type).
    void Add(QObject *source, const QString &sourceEventName, QObject *target, const QString &targetMethodName);
    /// Removes that binding; when the event has no target left, it becomes unassigned again.
    void Remove(QObject *source, const QString &sourceEventName, QObject *target, const QString &targetMethodName);
    bool Has(const QObject *source, const QString &sourceEventName, const QObject *target,
             const QString &targetMethodName) const;
    /// Removes every binding in which object is the source or a target.
    void RemoveBindingsForObject(const QObject *object);

private:
    struct TEventHandler
    {
        QMetaType Type;
        const QMetaObject *AdapterClass = nullptr;
        TAdapterFactory Create;
    };

    void RemoveBindings(const QObject *object, bool objectIsDying);
    void ObjectDestroyed(QObject *object);

    // The adapters, by source object (owned).
    TBindInfoList<TActionSourceInfo> FActionSourceInfos;
    // The adapter class of each event type, in registration order.
    std::vector<TEventHandler> FEventHandlers;
};

/// The one action binder of the process, created on first use with the adapters of TNotifyEvent
/// and TSQLEvent registered; kept for the process.
TActionBinding &ActionBinder();

/// Checks a method of targetClass against an event type: throws EBindingException "Method %1 not
/// found in %2", "Method types do not match for ", "Method return types do not match for ",
/// "Number of parameters do not match for " or "Type of parameters do not match for " + method +
/// " and " + event type. Parameter names and reference or const modifiers are not compared.
/// Returns the method's index.
int CheckMethodSignature(const TEventTypeInfo &eventType, const QMetaObject &targetClass, const QString &methodName);

} // namespace Tallowin
