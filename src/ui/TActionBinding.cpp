/*
 * Connects an event property of one object to methods of other objects, both looked up by name
 * through Qt's meta-object data. Add checks the names and the signature, finds or creates the
 * adapter for that source and event, and lets AddHandler write the adapter's handler into the
 * event property and store the target with its method index. When the event fires, the adapter's
 * handler passes its raw argument array to Dispatch, which calls the stored indices without
 * checking types again. Bindings end through Remove, RemoveBindingsForObject or the destroy
 * observer, and a removed mark on each target entry stops passes that are still running. Adapter
 * classes must be registered for an event type before Add can bind it.
 */
#include "ui/TActionBinding.h"

#include "foundation/TDestroyObservers.h"
#include "foundation/TLogging.h"
#include "foundation/TRtti.h"
#include "ui/EBindingException.h"
#include "ui/TEventSourceInfos.h"

#include <QMetaMethod>

namespace Tallowin {

namespace {

/// The type name without namespace, as messages show it ("TNotifyEvent").
QString TypeNameOf(QMetaType type)
{
    const QString name = QString::fromLatin1(type.name());
    // For "Tallowin::TNotifyEvent" the last separator is at 8, so the text from 10 on,
    // "TNotifyEvent", is returned.
    const qsizetype separator = name.lastIndexOf(QLatin1String("::"));
    return separator < 0 ? name : name.mid(separator + 2);
}

/// The first property of object's class named name ignoring case (an invalid property when none).
QMetaProperty FindProperty(const QObject *object, const QString &name)
{
    const QMetaObject *metaObject = object->metaObject();
    // Property indices start with the base-most class, so if two names differ only in case, the
    // inherited one wins. The method searches below run the other way.
    for (int i = 0; i < metaObject->propertyCount(); ++i) {
        const QMetaProperty property = metaObject->property(i);
        if (QLatin1String(property.name()).compare(name, Qt::CaseInsensitive) == 0) {
            return property;
        }
    }
    return QMetaProperty();
}

/// Whether the class publishes (public access) a method named name, ignoring case.
bool PublishesMethod(const QMetaObject &metaObject, const QString &name)
{
    for (int i = metaObject.methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = metaObject.method(i);
        if (method.access() == QMetaMethod::Public &&
            QLatin1String(method.name()).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

/// A parameter type name without reference and const, for types the meta-type system does not know.
QByteArray PlainTypeName(QByteArray name)
{
    name = name.trimmed();
    // "const QString&" loses its first 6 characters here and its ampersand in the loop below,
    // leaving "QString".
    if (name.startsWith("const ")) {
        name = name.mid(6);
    }
    while (name.endsWith('&')) {
        name.chop(1);
    }
    return name.trimmed();
}

// Compares by meta type when the method's parameter has a valid one. Otherwise the plain type
// names must be equal, so an unregistered type still matches if it is spelled the same on both
// sides.
bool SameParameterType(const QMetaMethod &method, int index, QMetaType expected)
{
    const QMetaType actual = method.parameterMetaType(index);
    if (actual.isValid()) {
        return actual == expected;
    }
    return PlainTypeName(method.parameterTypes().value(index)) == PlainTypeName(expected.name());
}

/// Why method does not fit the event type, or an empty text when it fits.
QString SignatureMismatch(const TEventTypeInfo &eventType, const QMetaMethod &method, const QString &methodName)
{
    const QString context = methodName + QStringLiteral(" and ") + TypeNameOf(eventType.Type);
    const bool eventIsProcedure = eventType.ReturnType == QMetaType::fromType<void>();
    const bool methodIsProcedure = method.returnMetaType() == QMetaType::fromType<void>();
    // The checks run from coarse to fine and the first difference decides the message. A void
    // method against an event that returns a value ends here, so the next test reports only two
    // different non-void types.
    if (eventIsProcedure != methodIsProcedure) {
        return QStringLiteral("Method types do not match for ") + context;
    }
    if (method.returnMetaType() != eventType.ReturnType) {
        return QStringLiteral("Method return types do not match for ") + context;
    }
    // Must come before the loop, which indexes ParameterTypes by the method's own parameter count.
    if (method.parameterCount() != eventType.ParameterTypes.size()) {
        return QStringLiteral("Number of parameters do not match for ") + context;
    }
    for (int i = 0; i < method.parameterCount(); ++i) {
        if (!SameParameterType(method, i, eventType.ParameterTypes[i])) {
            return QStringLiteral("Type of parameters do not match for ") + context;
        }
    }
    return QString();
}

/// The index of the method named methodName (ignoring case, most derived class first) that fits the
/// event type; overloads and the shorter forms moc makes for default arguments are tried in turn.
/// -1 when none fits: *mismatch then holds why the first candidate did not, and stays empty when
/// there is no method of that name.
int FindFittingMethod(const TEventTypeInfo &eventType, const QMetaObject &targetClass, const QString &methodName,
                      bool publishedOnly, QString *mismatch)
{
    // Inherited methods have the lower indices, so counting down reaches a redeclared method in
    // the derived class before the base one.
    for (int i = targetClass.methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = targetClass.method(i);
        if ((publishedOnly && method.access() != QMetaMethod::Public) ||
            QLatin1String(method.name()).compare(methodName, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QString reason = SignatureMismatch(eventType, method, methodName);
        if (reason.isEmpty()) {
            return i;
        }
        // Later candidates do not overwrite the reason. The caller must pass an empty string,
        // because an empty result is what tells "no such name" from "wrong signature".
        if (mismatch->isEmpty()) {
            *mismatch = reason;
        }
    }
    return -1;
}

} // namespace

int CheckMethodSignature(const TEventTypeInfo &eventType, const QMetaObject &targetClass, const QString &methodName)
{
    QString mismatch;
    // Access is not looked at here, so a non-public method can pass. For targets, AddHandler
    // repeats the search among public methods.
    const int index = FindFittingMethod(eventType, targetClass, methodName, false, &mismatch);
    if (index >= 0) {
        return index;
    }
    if (mismatch.isEmpty()) {
        throw EBindingException(QStringLiteral("Method %1 not found in %2").arg(methodName, ClassNameOf(targetClass)));
    }
    throw EBindingException(mismatch);
}

// --- TActionSourceInfo ---

TActionSourceInfo::TActionSourceInfo(QObject *source, const QString &sourceEventName)
    : TSourceBindInfo(source, sourceEventName)
{}

QMetaProperty TActionSourceInfo::EventProperty() const
{
    return FindProperty(Source(), SourceEventName());
}

void TActionSourceInfo::AddHandler(QObject *target, const QString &targetMethodName)
{
    // metaObject() is virtual, so this inspects the concrete adapter class, which has to declare
    // EventHandler itself or inherit it.
    if (!PublishesMethod(*metaObject(), QStringLiteral("EventHandler"))) {
        throw EBindingException(QStringLiteral("Event handler not found for ") + ClassNameOf(*this));
    }
    const QMetaProperty event = EventProperty();
    if (!event.isValid()) {
        throw EBindingException(QStringLiteral("Change event not found"));
    }
    const QVariant ours = HandlerValue();
    const QVariant current = event.read(Source());
    const TEventBase *currentEvent = EventFromVariant(current);
    // An unassigned event passes, and so does one that already holds this adapter's handler, which
    // is the normal case from the second target on. Any other handler is left in place and the
    // binding is refused.
    if (currentEvent && currentEvent->IsAssigned() && !currentEvent->SameHandler(*EventFromVariant(ours))) {
        throw EBindingException(QStringLiteral("Source event handler already assigned"));
    }
    event.write(Source(), ours);
    // The same object with "DoClick" and "doclick" counts as one binding, since Has ignores case.
    if (Has(target, targetMethodName)) {
        throw ECustomException(QStringLiteral("Action binding already exists"));
    }
    const TEventTypeInfo *eventType = FindEventType(event.metaType());
    QString mismatch;
    // Only public methods are considered. The mismatch text is dropped: whatever the cause, the
    // caller gets the one message below.
    const int methodIndex =
        eventType ? FindFittingMethod(*eventType, *target->metaObject(), targetMethodName, true, &mismatch) : -1;
    if (methodIndex < 0) {
        throw EBindingException(
            QStringLiteral("Published method not found: %1.%2").arg(ClassNameOf(*target), targetMethodName));
    }
    // Appending keeps binding order, which is the order Dispatch calls in. The stored index spares
    // it any name lookup.
    FTargetInfos.push_back(std::make_shared<TActionTargetInfo>(target, targetMethodName, methodIndex));
}

void TActionSourceInfo::RemoveHandler(const QObject *target, const QString &targetMethodName)
{
    // An entry is marked before it is erased, because a running Dispatch works on its own copy of
    // the list and can learn of the removal only from the mark.
    for (auto it = FTargetInfos.begin(); it != FTargetInfos.end();) {
        if ((*it)->Target() == target &&
            (*it)->TargetMethodName().compare(targetMethodName, Qt::CaseInsensitive) == 0) {
            (*it)->MarkRemoved();
            it = FTargetInfos.erase(it);
        } else {
            ++it;
        }
    }
}

bool TActionSourceInfo::Has(const QObject *target, const QString &targetMethodName) const
{
    for (const auto &info : FTargetInfos) {
        if (info->Target() == target && info->TargetMethodName().compare(targetMethodName, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void TActionSourceInfo::Remove(const QObject *object)
{
    // Matches on the object alone, so all its methods bound to this event go at once. Only
    // addresses are compared, which also suits an object in the middle of its destruction.
    for (auto it = FTargetInfos.begin(); it != FTargetInfos.end();) {
        if ((*it)->Target() == object) {
            (*it)->MarkRemoved();
            it = FTargetInfos.erase(it);
        } else {
            ++it;
        }
    }
}

void TActionSourceInfo::RemoveAll()
{
    for (const auto &info : FTargetInfos) {
        info->MarkRemoved();
    }
    FTargetInfos.clear();
}

void TActionSourceInfo::ClearSourceEvent()
{
    const QMetaProperty event = EventProperty();
    if (!event.isValid()) {
        return;
    }
    const QVariant currentValue = event.read(Source());
    const TEventBase *current = EventFromVariant(currentValue);
    const QVariant ours = HandlerValue();
    // A handler that someone else has assigned since the binding was made stays untouched.
    if (current && current->SameHandler(*EventFromVariant(ours))) {
        // A variant built from just the meta type holds a default-constructed event of that type,
        // which is the unassigned state.
        event.write(Source(), QVariant(event.metaType()));
    }
}

void TActionSourceInfo::Dispatch(void **argv)
{
    // A target may remove this adapter while the event runs: the reference keeps it alive until
    // the pass is over.
    const std::shared_ptr<TActionSourceInfo> self = shared_from_this();
    // Iterating over a copy lets targets bind and unbind during the pass. With A, B and C bound,
    // if A removes B and adds D, this pass calls A and C; D is first called at the next event.
    const std::vector<std::shared_ptr<TActionTargetInfo>> targets = FTargetInfos;
    for (const auto &target : targets) {
        if (!target->IsRemoved()) {
            // A direct call by method index with the caller's argument array. Nothing checks the
            // types here, so it relies on the signature having been matched when the target was
            // bound.
            QMetaObject::metacall(target->Target(), QMetaObject::InvokeMetaMethod, target->MethodIndex(), argv);
        }
    }
}

// --- TActionBinding ---

TActionBinding::TActionBinding(QObject *parent) : QObject(parent)
{
    AddDestroyObserver(this, &TActionBinding::ObjectDestroyed);
}

TActionBinding::~TActionBinding()
{
    // Unregistered first, so that no destruction notice reaches the binder while its registry is
    // being emptied.
    RemoveDestroyObserver(this, &TActionBinding::ObjectDestroyed);
    for (const auto &adapter : FActionSourceInfos.Collect([](const TActionSourceInfo &) { return true; })) {
        adapter->RemoveAll();
    }
    FActionSourceInfos.Clear();
}

void TActionBinding::RegisterEventHandler(const TEventTypeInfo &eventType, const QMetaObject &adapterClass,
                                          TAdapterFactory create)
{
    // Throws before anything is stored, so a class with an unfitting EventHandler leaves the
    // binder unchanged.
    CheckMethodSignature(eventType, adapterClass, QStringLiteral("EventHandler"));
    RegisterEventType(eventType);
    // The address of adapterClass is kept, so the meta-object must outlive the binder, as a
    // class's staticMetaObject does. A second entry for the same type is stored, but Add stops at
    // the first.
    FEventHandlers.push_back({eventType.Type, &adapterClass, std::move(create)});
}

void TActionBinding::Add(QObject *source, const QString &sourceEventName, QObject *target,
                         const QString &targetMethodName)
{
    if (sourceEventName.compare(QLatin1String("OnDestroy"), Qt::CaseInsensitive) == 0) {
        throw ECustomException(QStringLiteral("OnDestroy cannot be bound"));
    }
    if (!source || !target) {
        throw EBindingException(QStringLiteral("Cannot bind %1 of a missing object").arg(sourceEventName));
    }
    const QMetaProperty event = FindProperty(source, sourceEventName);
    // A missing property and a property whose type is not a registered event type end in the same
    // error.
    const TEventTypeInfo *eventType = event.isValid() ? FindEventType(event.metaType()) : nullptr;
    if (!eventType) {
        throw EBindingException(QStringLiteral("Method not found ") + ClassNameOf(*source) + QLatin1Char('.') +
                                sourceEventName);
    }
    // Done before any adapter is created, so a wrong method name or signature changes neither the
    // registry nor the source.
    CheckMethodSignature(*eventType, *target->metaObject(), targetMethodName);

    // All targets of one source event share one adapter, since the event property is given a
    // single handler.
    std::shared_ptr<TActionSourceInfo> adapter = FActionSourceInfos.FindFirst(source, sourceEventName);
    if (!adapter) {
        const TEventHandler *handler = nullptr;
        for (const TEventHandler &candidate : FEventHandlers) {
            if (candidate.Type == eventType->Type) {
                handler = &candidate;
                break;
            }
        }
        if (!handler) {
            throw EBindingException(QStringLiteral("Event handler not found for ") + TypeNameOf(eventType->Type));
        }
        adapter = handler->Create(source, sourceEventName);
        FActionSourceInfos.Add(adapter);
    }
    // Watched first, so that an adapter left registered by a failing AddHandler still goes with its source.
    WatchObject(source);
    // The target may die before the source. Its destruction then has to take its entries out of
    // adapters whose source lives on.
    WatchObject(target);
    adapter->AddHandler(target, targetMethodName);
}

void TActionBinding::Remove(QObject *source, const QString &sourceEventName, QObject *target,
                            const QString &targetMethodName)
{
    const std::shared_ptr<TActionSourceInfo> adapter = FActionSourceInfos.FindFirst(source, sourceEventName);
    // Removing a binding that does not exist is silently accepted.
    if (!adapter) {
        return;
    }
    adapter->RemoveHandler(target, targetMethodName);
    if (adapter->Empty()) {
        // The event is cleared while the adapter is still registered, and the local shared pointer
        // keeps the adapter alive through both steps.
        adapter->ClearSourceEvent();
        FActionSourceInfos.Remove(adapter);
    }
}

bool TActionBinding::Has(const QObject *source, const QString &sourceEventName, const QObject *target,
                         const QString &targetMethodName) const
{
    const std::shared_ptr<TActionSourceInfo> adapter = FActionSourceInfos.FindFirst(source, sourceEventName);
    return adapter && adapter->Has(target, targetMethodName);
}

void TActionBinding::RemoveBindingsForObject(const QObject *object)
{
    RemoveBindings(object, false);
}

void TActionBinding::RemoveBindings(const QObject *object, bool objectIsDying)
{
    if (!object) {
        return;
    }
    // Every adapter is visited, because the object can be the source of some and a target of
    // others.
    for (const auto &adapter : FActionSourceInfos.Collect([](const TActionSourceInfo &) { return true; })) {
        adapter->Remove(object);
        const bool isSource = adapter->Source() == object;
        // If the object was just one of several targets, the adapter stays with the rest. If it
        // was the source or the last target, the adapter goes; one that had no targets to begin
        // with is dropped here as well.
        if (isSource || adapter->Empty()) {
            // A source that is being destroyed is not touched any more.
            if (!(isSource && objectIsDying)) {
                adapter->ClearSourceEvent();
            }
            // When the source goes, targets on other objects may still be listed, and marking them
            // keeps a running pass from calling them.
            adapter->RemoveAll();
            FActionSourceInfos.Remove(adapter);
        }
    }
}

void TActionBinding::ObjectDestroyed(QObject *object)
{
    // Called from the destruction of a watched object: nothing may leave it.
    try {
        RemoveBindings(object, true);
    } catch (const std::exception &error) {
        TLogging::Log(QStringLiteral("Action binding: removing the bindings of a destroyed object failed: %1")
                          .arg(QString::fromUtf8(error.what())));
    }
}

TActionBinding &ActionBinder()
{
    static TActionBinding binder;
    // A function-local static is initialised once, so the adapters are registered on the first
    // call and not again on later ones. It stands after binder because the lambda uses it.
    static const bool registered = [] {
        binder.RegisterEventHandler<TNotifyEvent, TNotifyEventSourceInfo>();
        binder.RegisterEventHandler<TSQLEvent, TSQLEventSourceInfo>();
        return true;
    }();
    Q_UNUSED(registered);
    return binder;
}

} // namespace Tallowin
