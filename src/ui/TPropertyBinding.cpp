/*
 * Keeps target properties, and a persisted name=value list, in step with source properties. Add
 * and Persist resolve both names to meta-properties, start observing the source and register an
 * entry. A change then arrives through an observer call, a NOTIFY signal or a hooked change event,
 * and all three end in UpdateMatching, which selects the source's entries and runs UpdateTarget on
 * each. Updates may re-enter the binder, remove entries or even destroy it, so passes are chained
 * and check for this. Destruction of a watched object removes its entries.
 */
#include "ui/TPropertyBinding.h"

#include "foundation/INotifyPropertyChanged.h"
#include "foundation/TDestroyObservers.h"
#include "foundation/TEvent.h"
#include "foundation/TLogging.h"
#include "foundation/TRtti.h"
#include "foundation/TServices.h"
#include "ui/EBindingException.h"
#include "ui/IPersistedProperties.h"
#include "ui/TPropertyConverter.h"

#include <QMetaMethod>
#include <QScopeGuard>

#include <typeinfo>

namespace Tallowin {

namespace {

[[noreturn]] void ThrowMissingProperty(const QString &name, const QString &className)
{
    throw EBindingException(QStringLiteral("Property %1 does not exist in class %2").arg(name, className));
}

void RequireObject(const QObject *object, const QString &propertyName)
{
    if (!object) {
        throw EBindingException(QStringLiteral("Cannot bind property %1 of a missing object").arg(propertyName));
    }
}

/// The index of the name's line in a name=value list (names compared ignoring case), or -1.
qsizetype IndexOfName(const QStringList &lines, const QString &name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        // A line without a separator counts as a name in full.
        const QStringView lineName = separator < 0 ? QStringView(line) : QStringView(line).left(separator);
        if (lineName.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

/// The TNotifyEvent property named changeEvent (ignoring case); throws when there is none.
QMetaProperty ChangeEventProperty(const QObject *source, const QString &changeEvent)
{
    const QMetaObject *metaObject = source->metaObject();
    for (int i = 0; i < metaObject->propertyCount(); ++i) {
        const QMetaProperty property = metaObject->property(i);
        if (QLatin1String(property.name()).compare(changeEvent, Qt::CaseInsensitive) == 0) {
            // The type is checked here because the hook and unhook methods read the property
            // straight into a TNotifyEvent.
            if (property.metaType() != QMetaType::fromType<TNotifyEvent>()) {
                throw EBindingException(ClassNameOf(*source) + QLatin1Char('.') + changeEvent +
                                        QStringLiteral(" is not TNotifyEvent"));
            }
            return property;
        }
    }
    throw EBindingException(ClassNameOf(*source) + QLatin1Char('.') + changeEvent +
                            QStringLiteral(" is not published"));
}

// Registration and removal both build their handler here, from the same binder and method, so that
// the two describe the same observer.
TPropertyChangedEvent ObserverOf(TPropertyBinding *binder, void (TPropertyBinding::*method)(QObject *, const QString &))
{
    return TPropertyChangedEvent::FromMethod(binder, method);
}

TNotifyEvent ComponentChangeOf(TPropertyBinding *binder)
{
    return TNotifyEvent::FromMethod(binder, &TPropertyBinding::ComponentChange);
}

/// Copies a property value of type T through meta-calls when it differs from the target's (the
/// comparison QMetaType::equals makes for these types).
template <class T> void CopyPlainValue(QObject *source, int sourceIndex, QObject *target, int targetIndex)
{
    // The first slot of a meta-call's argument array points at the storage for the value, so the
    // property is read directly into a typed local with no QVariant in between.
    T sourceValue{};
    void *readSource[] = {&sourceValue, nullptr};
    QMetaObject::metacall(source, QMetaObject::ReadProperty, sourceIndex, readSource);
    T targetValue{};
    void *readTarget[] = {&targetValue, nullptr};
    QMetaObject::metacall(target, QMetaObject::ReadProperty, targetIndex, readTarget);
    // Skipping equal values is what ends a cycle of two opposite bindings. If A changes from 1 to
    // 2, B is set to 2; B's own notification then runs the reverse copy, which finds A already at
    // 2 and writes nothing.
    if (!(sourceValue == targetValue)) {
        int status = -1;
        int flags = 0;
        void *write[] = {&sourceValue, nullptr, &status, &flags};
        QMetaObject::metacall(target, QMetaObject::WriteProperty, targetIndex, write);
    }
}

using TPlainCopyFunction = void (*)(QObject *, int, QObject *, int);

/// The typed copy for the common value types; null for any other type.
TPlainCopyFunction PlainCopyFor(const QMetaType &type)
{
    // A null result is not a failure: the bind info then compares and copies through untyped
    // buffers instead.
    switch (type.id()) {
    case QMetaType::Int:
        return &CopyPlainValue<int>;
    case QMetaType::UInt:
        return &CopyPlainValue<uint>;
    case QMetaType::LongLong:
        return &CopyPlainValue<qlonglong>;
    case QMetaType::ULongLong:
        return &CopyPlainValue<qulonglong>;
    case QMetaType::Bool:
        return &CopyPlainValue<bool>;
    case QMetaType::Double:
        return &CopyPlainValue<double>;
    case QMetaType::QString:
        return &CopyPlainValue<QString>;
    default:
        return nullptr;
    }
}

} // namespace

int PropertyIndexOf(const QMetaObject &metaObject, const QString &name)
{
    // An exact match wins. Only when there is none does the scan ignoring case run, and it takes
    // the first property that fits.
    const int exact = metaObject.indexOfProperty(name.toLatin1().constData());
    if (exact >= 0) {
        return exact;
    }
    for (int i = 0; i < metaObject.propertyCount(); ++i) {
        if (QLatin1String(metaObject.property(i).name()).compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QMetaProperty FindPublishedProperty(const QObject *object, const QString &name)
{
    const int index = PropertyIndexOf(*object->metaObject(), name);
    // Unlike PropertyIndexOf, which reports -1, this throws, so callers can use the result without
    // testing it.
    if (index < 0) {
        ThrowMissingProperty(name, ClassNameOf(*object));
    }
    return object->metaObject()->property(index);
}

// --- TPropertyBindInfo ---

TPropertyBindInfo::TPropertyBindInfo(QObject *source, const QMetaProperty &sourceProperty,
                                     const QString &sourcePropertyName, QObject *target,
                                     const QMetaProperty &targetProperty, const QString &targetPropertyName)
    : TBindInfo(source, sourceProperty, sourcePropertyName), FTarget(target), FTargetProperty(targetProperty),
      FTargetPropertyName(targetPropertyName), FConverter(FindPropertyConverter(sourceProperty, targetProperty))
{
    const QMetaType type = sourceProperty.metaType();
    const TPropertyKind kind = PropertyKindOf(sourceProperty);
    FSourceIsObject = kind == TPropertyKind::Object;
    const bool plainValue = kind == TPropertyKind::Integer || kind == TPropertyKind::String ||
                            (kind == TPropertyKind::Other && type.id() != QMetaType::QVariant);
    // The direct copy bypasses the converter, so it is allowed only when the converter is exactly
    // the base TPropertyConverter; a derived one may do more and must still be called. The types
    // on both sides must be identical and comparable. Objects, enum targets and QVariant values
    // stay on the converter path.
    if (FConverter && typeid(*FConverter) == typeid(TPropertyConverter) && plainValue &&
        targetProperty.metaType() == type && type.isEqualityComparable() && targetProperty.isWritable() &&
        !targetProperty.isEnumType()) {
        FDirectType = type;
        FTargetIndex = targetProperty.propertyIndex();
        FPlainCopy = PlainCopyFor(type);
        // The typed copy uses its own locals, so no buffers are created. UpdateTarget must
        // therefore test FPlainCopy before FDirectType, which is valid in both cases.
        if (FPlainCopy) {
            return;
        }
        // One buffer per side is created here and reused by every update. The deleter captures the
        // type because a pointer to void does not know how to destroy its value.
        FSourceBuffer = std::shared_ptr<void>(type.create(), [type](void *data) { type.destroy(data); });
        FTargetBuffer = std::shared_ptr<void>(type.create(), [type](void *data) { type.destroy(data); });
    }
}

bool TPropertyBindInfo::References(const QObject *object) const
{
    return object == Source() || object == FTarget;
}

void TPropertyBindInfo::ClearObjectReferences(const QObject *object)
{
    // Only the object most recently copied to the target matters here; for any other object the
    // target holds no reference that this entry put there.
    if (!FLastValue || FLastValue != object) {
        return;
    }
    FLastValue = nullptr;
    // If the target is itself the object going away, it must not be written to any more.
    if (FTarget != object) {
        WritePropertyObject(FTarget, FTargetProperty, nullptr);
    }
}

void TPropertyBindInfo::UpdateTarget()
{
    if (FPlainCopy) {
        FPlainCopy(Source(), SourceIndex(), FTarget, FTargetIndex);
        return;
    }
    // The same compare-then-write as the typed copy, but through QMetaType and the buffers made in
    // the constructor.
    if (FDirectType.isValid()) {
        void *readSource[] = {FSourceBuffer.get(), nullptr};
        QMetaObject::metacall(Source(), QMetaObject::ReadProperty, SourceIndex(), readSource);
        void *readTarget[] = {FTargetBuffer.get(), nullptr};
        QMetaObject::metacall(FTarget, QMetaObject::ReadProperty, FTargetIndex, readTarget);
        if (!FDirectType.equals(FSourceBuffer.get(), FTargetBuffer.get())) {
            int status = -1;
            int flags = 0;
            void *write[] = {FSourceBuffer.get(), nullptr, &status, &flags};
            QMetaObject::metacall(FTarget, QMetaObject::WriteProperty, FTargetIndex, write);
        }
        return;
    }
    if (FConverter) {
        FConverter->UpdateProperty(Source(), SourceProperty(), FTarget, FTargetProperty);
    }
    // The copied object is remembered and watched, so that when it is destroyed
    // ClearObjectReferences can set the target property to null instead of leaving it pointing at
    // a dead object.
    if (FSourceIsObject) {
        QObject *value = ReadPropertyObject(Source(), SourceProperty());
        FLastValue = value;
        WatchObject(value);
    }
}

// --- TPersistBindInfo ---

void TPersistBindInfo::UpdateTarget()
{
    // A value that cannot be read becomes an empty string, which SetPersistedValue treats as a
    // request to drop the key.
    const QVariant value = ReadPropertyValue(Source(), SourceProperty());
    FBinder->SetPersistedValue(FKey, value.isValid() ? value.toString() : QString());
}

// --- TPropertyBinding ---

/// An update pass over the entries of one source.
struct TPropertyBinding::TPass
{
    // Null once the binder is destroyed.
    TPropertyBinding *Binder = nullptr;
    // The pass this one is nested in, or null for the outermost. The binder's destructor follows
    // these links to reach every running pass.
    TPass *Outer = nullptr;
    // Where the pass's entries start in FPassEntries.
    std::size_t Start = 0;
};

TPropertyBinding::TPropertyBinding(QObject *parent) : QObject(parent)
{
    AddDestroyObserver(this, &TPropertyBinding::ObjectDestroyed);
}

TPropertyBinding::~TPropertyBinding()
{
    // An update may destroy the binder; the passes it ran in then stop without touching it again.
    for (TPass *pass = FInnermostPass; pass; pass = pass->Outer) {
        pass->Binder = nullptr;
    }
    // Taken off before the entries are cleared, so no destruction notice reaches a binder that is
    // being torn down.
    RemoveDestroyObserver(this, &TPropertyBinding::ObjectDestroyed);
    FBindInfos.Clear();
}

void TPropertyBinding::Add(QObject *source, const QString &sourceProperty, QObject *target,
                           const QString &targetProperty, const QString &changeEvent)
{
    RequireObject(source, sourceProperty);
    RequireObject(target, targetProperty);
    // Both lookups and the writability check come before anything is registered, so a wrong name
    // or a read-only target throws without leaving a trace.
    const QMetaProperty sourceMeta = FindPublishedProperty(source, sourceProperty);
    const QMetaProperty targetMeta = FindPublishedProperty(target, targetProperty);
    if (!targetMeta.isWritable()) {
        throw EBindingException(QStringLiteral("Property %1.%2 is read-only")
                                    .arg(ClassNameOf(*target), QString::fromLatin1(targetMeta.name())));
    }

    ObserveSource(source, sourceMeta);
    if (!changeEvent.isEmpty()) {
        HookChangeEvent(source, changeEvent);
    }
    auto entry =
        std::make_shared<TPropertyBindInfo>(source, sourceMeta, sourceProperty, target, targetMeta, targetProperty);
    FBindInfos.Add(entry);
    // Watched before the first copy, so that an entry left behind by a failing copy still goes
    // with its objects.
    Watch(source);
    Watch(target);
    // The target takes the source's value at once, without waiting for the first change.
    entry->UpdateTarget();
}

void TPropertyBinding::Remove(QObject *source, const QString &sourceProperty, QObject *target,
                              const QString &targetProperty, const QString &changeEvent)
{
    if (!source) {
        return;
    }
    for (const auto &entry : FBindInfos.Filter(source, sourceProperty)) {
        // The cast passes over persist entries on the same source property; Remove drops only
        // object-to-object bindings.
        const auto *binding = dynamic_cast<const TPropertyBindInfo *>(entry.get());
        if (binding && binding->Target() == target &&
            binding->TargetPropertyName().compare(targetProperty, Qt::CaseInsensitive) == 0) {
            FBindInfos.Remove(entry);
        }
    }
    // Observation and the change event serve all entries of the source, so they are released only
    // with the last one. Until then the event stays hooked even when the caller names it.
    if (FBindInfos.HasEntries(source)) {
        return;
    }
    StopObservingSource(source);
    if (!changeEvent.isEmpty()) {
        UnhookChangeEvent(source, changeEvent);
    }
}

void TPropertyBinding::Persist(QObject *source, const QString &sourceProperty, const QString &key,
                               const QString &changeEvent)
{
    RequireObject(source, sourceProperty);
    // Loaded before the key is looked up below, otherwise a stored value would not be found.
    LoadPersistedProperties();
    const QMetaProperty sourceMeta = FindPublishedProperty(source, sourceProperty);
    ObserveSource(source, sourceMeta);
    if (!changeEvent.isEmpty()) {
        HookChangeEvent(source, changeEvent);
    }
    FBindInfos.Add(std::make_shared<TPersistBindInfo>(source, sourceMeta, sourceProperty, key, this));
    Watch(source);
    // A stored value wins over the source's present one. Without a stored line the source keeps
    // its value, and nothing is saved until it changes.
    const qsizetype index = IndexOfName(FPersistedProperties, key);
    if (index >= 0) {
        const QString &line = FPersistedProperties[index];
        // From "Width=120" the source receives "120". The text is a separate copy of the line's
        // tail, so it stays valid if the write's own notification changes the list. The entry is
        // already registered at this point, so that notification passes through it like any other
        // change.
        WritePropertyValue(source, sourceMeta, line.mid(line.indexOf(QLatin1Char('=')) + 1));
    }
}

void TPropertyBinding::RemoveBindingsForObject(const QObject *object)
{
    if (object) {
        FBindInfos.RemoveReference(object);
    }
}

void TPropertyBinding::ComponentChange(QObject *sender)
{
    // The event does not say which property changed, so all entries of the sender are updated; the
    // index is unused with this match kind.
    UpdateMatching(sender, TMatch::All, -1);
}

void TPropertyBinding::SetPersistedValue(const QString &key, const QString &text)
{
    const qsizetype index = IndexOfName(FPersistedProperties, key);
    // Empty text is not stored as "key=": the line is removed, and a key that was not there needs
    // no save.
    if (text.isEmpty()) {
        if (index < 0) {
            return;
        }
        FPersistedProperties.removeAt(index);
    } else if (index < 0) {
        FPersistedProperties.append(key + QLatin1Char('=') + text);
    } else {
        QString &line = FPersistedProperties[index];
        // Only the first separator counts, so a value may contain more of them: "a=b=c" has the
        // name a and the value "b=c". An unchanged value returns here and spares the service a
        // call.
        if (QStringView(line).mid(line.indexOf(QLatin1Char('=')) + 1) == text) {
            return;
        }
        line = key + QLatin1Char('=') + text;
    }
    // The service is given the whole list, not just the changed line. Without a service the change
    // is kept in memory only.
    if (const auto service = GetService<IPersistedProperties>()) {
        service->SetStoredProperties(FPersistedProperties);
    }
}

void TPropertyBinding::SourceSignalled()
{
    // Qt knows the sender only while a signal is being delivered, so a direct call of this slot
    // does nothing.
    QObject *source = sender();
    const int signal = senderSignalIndex();
    if (!source || signal < 0) {
        return;
    }
    // Several properties can share one NOTIFY signal, so matching goes by signal and updates the
    // entries of all of them.
    UpdateMatching(source, TMatch::NotifySignal, signal);
}

void TPropertyBinding::ObserveSource(QObject *source, const QMetaProperty &sourceProperty)
{
    // Tried first and exclusively: if the NOTIFY signal were connected as well, one change could
    // run the same entries twice.
    if (auto *observable = dynamic_cast<INotifyPropertyChanged *>(source)) {
        observable->AddObserver(ObserverOf(this, &TPropertyBinding::SourcePropertyChanged));
        return;
    }
    // Other QObjects announce a change through the property's own NOTIFY signal.
    if (sourceProperty.hasNotifySignal()) {
        // The signal is known only at run time, so the connection is made from meta-methods. The
        // string must match the slot's signature, since it is looked up by name.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("SourceSignalled()"));
        // A unique connection keeps a second binding on the same signal from making the slot run
        // twice per change.
        connect(source, sourceProperty.notifySignal(), this, slot, Qt::UniqueConnection);
    }
}

void TPropertyBinding::StopObservingSource(QObject *source)
{
    if (auto *observable = dynamic_cast<INotifyPropertyChanged *>(source)) {
        observable->RemoveObserver(ObserverOf(this, &TPropertyBinding::SourcePropertyChanged));
        return;
    }
    // Drops all connections from the source to the binder in one go, whichever property's signal
    // they came from. Remove gets here only when the source has no entries left.
    disconnect(source, nullptr, this, nullptr);
}

void TPropertyBinding::HookChangeEvent(QObject *source, const QString &changeEvent)
{
    const QMetaProperty property = ChangeEventProperty(source, changeEvent);
    const TNotifyEvent ours = ComponentChangeOf(this);
    const TNotifyEvent current = property.read(source).value<TNotifyEvent>();
    // The event holds a single handler. Finding the binder's own is fine, since several bindings
    // may share the event, but a foreign handler is not overwritten.
    if (current.IsAssigned() && !current.SameHandler(ours)) {
        throw EBindingException(QStringLiteral("Change event handler already assigned"));
    }
    property.write(source, QVariant::fromValue(ours));
}

void TPropertyBinding::UnhookChangeEvent(QObject *source, const QString &changeEvent)
{
    const QMetaProperty property = ChangeEventProperty(source, changeEvent);
    const TNotifyEvent current = property.read(source).value<TNotifyEvent>();
    if (!current.IsAssigned()) {
        throw EBindingException(QStringLiteral("Change event handler unassigned"));
    }
    // Only the binder's own handler may be cleared; anyone else's is left in place and reported.
    if (!current.SameHandler(ComponentChangeOf(this))) {
        throw EBindingException(QStringLiteral("Change event handler assigned to a different object"));
    }
    property.write(source, QVariant::fromValue(TNotifyEvent()));
}

void TPropertyBinding::Watch(QObject *object)
{
    WatchObject(object);
}

void TPropertyBinding::SourcePropertyChanged(QObject *sender, const QString &propertyName)
{
    // The announced name resolves like the bound names did, so entries match by property index.
    const int index = PropertyIndexOf(*sender->metaObject(), propertyName);
    // A source may announce names that are not published properties; those are ignored rather than
    // treated as an error as in Add.
    if (index < 0) {
        return;
    }
    UpdateMatching(sender, TMatch::PropertyIndex, index);
}

void TPropertyBinding::ObjectDestroyed(QObject *object)
{
    // Called from the destruction of a watched object: nothing may leave it.
    try {
        // The object can play two parts. As a value copied to some target it is replaced by null
        // there, and as the source or target of a binding it takes the entry with it.
        FBindInfos.ClearObjectReferences(object);
        RemoveBindingsForObject(object);
    } catch (const std::exception &error) {
        TLogging::Log(QStringLiteral("Property binding: clearing a destroyed object failed: %1")
                          .arg(QString::fromUtf8(error.what())));
    }
}

void TPropertyBinding::UpdateMatching(QObject *source, TMatch match, int index)
{
    const auto &entries = FBindInfos.EntriesOf(source);
    if (entries.empty()) {
        return;
    }
    // The pass's entries are FPassEntries [Start, end). A nested pass (an update that changes a
    // source again) appends its own above them and cuts them off when it ends, so the indices stay
    // valid while the vector reallocates; the entries themselves stay alive until the outermost
    // pass ends.
    TPass pass{this, FInnermostPass, FPassEntries.size()};
    FInnermostPass = &pass;
    FBindInfos.BeginPass();
    // The guard also runs when an update throws. It goes through pass.Binder, not this, because
    // the binder may be gone by then.
    const auto close = qScopeGuard([&pass] {
        if (TPropertyBinding *binder = pass.Binder) {
            binder->FInnermostPass = pass.Outer;
            binder->FPassEntries.resize(pass.Start);
            binder->FBindInfos.EndPass();
        }
    });
    // Matches are collected in full before the first update, so changes to the source's entries
    // during an update do not disturb this loop. Walking backwards runs the most recently added
    // entry first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        TBindInfo *entry = it->get();
        if (match == TMatch::All || (match == TMatch::PropertyIndex && entry->SourceIndex() == index) ||
            (match == TMatch::NotifySignal && entry->NotifySignalIndex() == index)) {
            FPassEntries.push_back(entry);
        }
    }
    // The end is fixed before updating. If this pass holds slots 0 to 2, a nested one with two
    // entries uses 3 and 4 and shrinks the vector back to three, so this loop never sees them.
    const std::size_t end = FPassEntries.size();
    for (std::size_t i = pass.Start; i < end; ++i) {
        TBindInfo *entry = FPassEntries[i];
        // An earlier update in this or a nested pass may have removed the entry; it is still
        // allocated but must not run.
        if (!entry->IsRemoved()) {
            entry->UpdateTarget();
            // The pass lives on the stack, so it can be read after the binder is destroyed, while
            // members cannot.
            if (!pass.Binder) {
                return; // the update destroyed the binder, and every entry with it
            }
        }
    }
}

void TPropertyBinding::LoadPersistedProperties()
{
    if (FPersistedPropertiesLoaded) {
        return;
    }
    // The flag is set only once a service was found, so a call made before the service exists
    // leaves the next Persist to try again.
    if (const auto service = GetService<IPersistedProperties>()) {
        FPersistedProperties = service->StoredProperties();
        FPersistedPropertiesLoaded = true;
    }
}

TPropertyBinding &PropertyBinder()
{
    // Created by the first call and shared by all later ones.
    static TPropertyBinding binder;
    return binder;
}

} // namespace Tallowin
