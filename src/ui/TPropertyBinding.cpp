#include "ui/TPropertyBinding.h"

#include "foundation/INotifyPropertyChanged.h"
#include "foundation/TDestroyObservers.h"
#include "foundation/TLogging.h"
#include "foundation/TRtti.h"
#include "foundation/TServices.h"
#include "ui/EBindingException.h"
#include "ui/IPersistedProperties.h"
#include "foundation/TEvent.h"
#include "ui/TPropertyConverter.h"

#include <QMetaMethod>

#include <typeinfo>

namespace Tallowin {

namespace {

QString NameOf(const QObject *object)
{
    return ClassNameOf(*object->metaObject());
}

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
            if (property.metaType() != QMetaType::fromType<TNotifyEvent>()) {
                throw EBindingException(NameOf(source) + QLatin1Char('.') + changeEvent +
                                        QStringLiteral(" is not TNotifyEvent"));
            }
            return property;
        }
    }
    throw EBindingException(NameOf(source) + QLatin1Char('.') + changeEvent + QStringLiteral(" is not published"));
}

TPropertyChangedEvent ObserverOf(TPropertyBinding *binder, void (TPropertyBinding::*method)(QObject *, const QString &))
{
    return TPropertyChangedEvent::FromMethod(binder, method);
}

TNotifyEvent ComponentChangeOf(TPropertyBinding *binder)
{
    return TNotifyEvent::FromMethod(binder, &TPropertyBinding::ComponentChange);
}

} // namespace

int PropertyIndexOf(const QMetaObject &metaObject, const QString &name)
{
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
    if (index < 0) {
        ThrowMissingProperty(name, NameOf(object));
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
    const bool plainValue = kind == TPropertyKind::Integer || kind == TPropertyKind::String ||
                            (kind == TPropertyKind::Other && type.id() != QMetaType::QVariant);
    if (FConverter && typeid(*FConverter) == typeid(TPropertyConverter) && plainValue &&
        targetProperty.metaType() == type && type.isEqualityComparable() && targetProperty.isWritable() &&
        !targetProperty.isEnumType()) {
        FDirectType = type;
        FTargetIndex = targetProperty.propertyIndex();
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
    if (!FLastValue || FLastValue != object) {
        return;
    }
    FLastValue = nullptr;
    if (FTarget != object) {
        WritePropertyObject(FTarget, FTargetProperty, nullptr);
    }
}

void TPropertyBindInfo::UpdateTarget()
{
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
    if (PropertyKindOf(SourceProperty()) == TPropertyKind::Object) {
        QObject *value = ReadPropertyObject(Source(), SourceProperty());
        FLastValue = value;
        WatchObject(value);
    }
}

// --- TPersistBindInfo ---

void TPersistBindInfo::UpdateTarget()
{
    const QVariant value = ReadPropertyValue(Source(), SourceProperty());
    FBinder->SetPersistedValue(FKey, value.isValid() ? value.toString() : QString());
}

// --- TPropertyBinding ---

TPropertyBinding::TPropertyBinding(QObject *parent) : QObject(parent)
{
    AddDestroyObserver(this, &TPropertyBinding::ObjectDestroyed);
}

TPropertyBinding::~TPropertyBinding()
{
    RemoveDestroyObserver(this, &TPropertyBinding::ObjectDestroyed);
    FBindInfos.Clear();
}

void TPropertyBinding::Add(QObject *source, const QString &sourceProperty, QObject *target,
                           const QString &targetProperty, const QString &changeEvent)
{
    RequireObject(source, sourceProperty);
    RequireObject(target, targetProperty);
    const QMetaProperty sourceMeta = FindPublishedProperty(source, sourceProperty);
    const QMetaProperty targetMeta = FindPublishedProperty(target, targetProperty);
    if (!targetMeta.isWritable()) {
        throw EBindingException(
            QStringLiteral("Property %1.%2 is read-only").arg(NameOf(target), QString::fromLatin1(targetMeta.name())));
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
    entry->UpdateTarget();
}

void TPropertyBinding::Remove(QObject *source, const QString &sourceProperty, QObject *target,
                              const QString &targetProperty, const QString &changeEvent)
{
    if (!source) {
        return;
    }
    for (const auto &entry : FBindInfos.Filter(source, sourceProperty)) {
        const auto *binding = dynamic_cast<const TPropertyBindInfo *>(entry.get());
        if (binding && binding->Target() == target &&
            binding->TargetPropertyName().compare(targetProperty, Qt::CaseInsensitive) == 0) {
            FBindInfos.Remove(entry);
        }
    }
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
    LoadPersistedProperties();
    const QMetaProperty sourceMeta = FindPublishedProperty(source, sourceProperty);
    ObserveSource(source, sourceMeta);
    if (!changeEvent.isEmpty()) {
        HookChangeEvent(source, changeEvent);
    }
    FBindInfos.Add(std::make_shared<TPersistBindInfo>(source, sourceMeta, sourceProperty, key, this));
    Watch(source);
    const qsizetype index = IndexOfName(FPersistedProperties, key);
    if (index >= 0) {
        const QString &line = FPersistedProperties[index];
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
    UpdateEntries(FBindInfos.Filter(sender, QString()));
}

void TPropertyBinding::SetPersistedValue(const QString &key, const QString &text)
{
    const qsizetype index = IndexOfName(FPersistedProperties, key);
    if (text.isEmpty()) {
        if (index < 0) {
            return;
        }
        FPersistedProperties.removeAt(index);
    } else if (index < 0) {
        FPersistedProperties.append(key + QLatin1Char('=') + text);
    } else {
        QString &line = FPersistedProperties[index];
        if (QStringView(line).mid(line.indexOf(QLatin1Char('=')) + 1) == text) {
            return;
        }
        line = key + QLatin1Char('=') + text;
    }
    if (const auto service = GetService<IPersistedProperties>()) {
        service->SetStoredProperties(FPersistedProperties);
    }
}

void TPropertyBinding::SourceSignalled()
{
    QObject *source = sender();
    const int signal = senderSignalIndex();
    if (!source || signal < 0) {
        return;
    }
    TBindInfoList<TBindInfo>::TEntries matching;
    const auto &entries = FBindInfos.EntriesOf(source);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if ((*it)->SourceProperty().notifySignalIndex() == signal) {
            matching.push_back(*it);
        }
    }
    UpdateEntries(matching);
}

void TPropertyBinding::ObserveSource(QObject *source, const QMetaProperty &sourceProperty)
{
    if (auto *observable = dynamic_cast<INotifyPropertyChanged *>(source)) {
        observable->AddObserver(ObserverOf(this, &TPropertyBinding::SourcePropertyChanged));
        return;
    }
    // Other QObjects announce a change through the property's own NOTIFY signal.
    if (sourceProperty.hasNotifySignal()) {
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("SourceSignalled()"));
        connect(source, sourceProperty.notifySignal(), this, slot, Qt::UniqueConnection);
    }
}

void TPropertyBinding::StopObservingSource(QObject *source)
{
    if (auto *observable = dynamic_cast<INotifyPropertyChanged *>(source)) {
        observable->RemoveObserver(ObserverOf(this, &TPropertyBinding::SourcePropertyChanged));
        return;
    }
    disconnect(source, nullptr, this, nullptr);
}

void TPropertyBinding::HookChangeEvent(QObject *source, const QString &changeEvent)
{
    const QMetaProperty property = ChangeEventProperty(source, changeEvent);
    const TNotifyEvent ours = ComponentChangeOf(this);
    const TNotifyEvent current = property.read(source).value<TNotifyEvent>();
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
    if (index < 0) {
        return;
    }
    TBindInfoList<TBindInfo>::TEntries matching;
    const auto &entries = FBindInfos.EntriesOf(sender);
    matching.reserve(entries.size());
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if ((*it)->SourceIndex() == index) {
            matching.push_back(*it);
        }
    }
    UpdateEntries(matching);
}

void TPropertyBinding::ObjectDestroyed(QObject *object)
{
    // Called from the destruction of a watched object: nothing may leave it.
    try {
        FBindInfos.ClearObjectReferences(object);
        RemoveBindingsForObject(object);
    } catch (const std::exception &error) {
        TLogging::Log(QStringLiteral("Property binding: clearing a destroyed object failed: %1")
                          .arg(QString::fromUtf8(error.what())));
    }
}

void TPropertyBinding::UpdateEntries(const TBindInfoList<TBindInfo>::TEntries &entries)
{
    for (const auto &entry : entries) {
        if (!entry->IsRemoved()) {
            entry->UpdateTarget();
        }
    }
}

void TPropertyBinding::LoadPersistedProperties()
{
    if (FPersistedPropertiesLoaded) {
        return;
    }
    if (const auto service = GetService<IPersistedProperties>()) {
        FPersistedProperties = service->StoredProperties();
        FPersistedPropertiesLoaded = true;
    }
}

TPropertyBinding &PropertyBinder()
{
    static TPropertyBinding binder;
    return binder;
}

} // namespace Tallowin
