// The property binder: ties a published property of a source object to one of a target
// object, or to a key of the persisted view properties, and copies the value on every change.
#pragma once

#include "ui/TBindInfoList.h"

#include <QMetaProperty>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

class TPropertyBinding;
class TPropertyConverter;

/// A binding entry of the property binder: passes the source property on to its destination.
class TBindInfo : public TSourceBindInfo
{
public:
    TBindInfo(QObject *source, const QMetaProperty &sourceProperty, const QString &sourcePropertyName)
        : TSourceBindInfo(source, sourcePropertyName), FSourceIndex(sourceProperty.propertyIndex()),
          FNotifySignalIndex(sourceProperty.notifySignalIndex()), FSourceProperty(sourceProperty)
    {}

    const QMetaProperty &SourceProperty() const { return FSourceProperty; }
    /// The source property's index in the source's meta-object (the resolved name).
    int SourceIndex() const { return FSourceIndex; }
    /// The index of the source property's NOTIFY signal; -1 when it has none.
    int NotifySignalIndex() const { return FNotifySignalIndex; }
    /// Passes the source's current value on.
    virtual void UpdateTarget() = 0;

private:
    int FSourceIndex = -1;
    int FNotifySignalIndex = -1;
    QMetaProperty FSourceProperty;
};

/// Source property to target property, through the converter found for the pair when the entry
/// was made. Remembers the object it last passed on, so the target drops it when it is destroyed.
class TPropertyBindInfo : public TBindInfo
{
public:
    TPropertyBindInfo(QObject *source, const QMetaProperty &sourceProperty, const QString &sourcePropertyName,
                      QObject *target, const QMetaProperty &targetProperty, const QString &targetPropertyName);

    QObject *Target() const { return FTarget; }
    const QMetaProperty &TargetProperty() const { return FTargetProperty; }
    const QString &TargetPropertyName() const { return FTargetPropertyName; }

    bool References(const QObject *object) const override;
    bool HoldsValue(const QObject *object) const override { return object && object == FLastValue; }
    void ClearObjectReferences(const QObject *object) override;
    void UpdateTarget() override;

private:
    using TPlainCopy = void (*)(QObject *source, int sourceIndex, QObject *target, int targetIndex);

    QObject *FTarget = nullptr;
    // Set when the pair needs no conversion (the base converter between two properties of one
    // comparable value type): the value is then copied through meta-calls, without variants, with
    // the same compare-then-write rule. Common types go through FPlainCopy with values on the
    // stack; any other such type (FDirectType) through the two buffers below.
    TPlainCopy FPlainCopy = nullptr;
    int FTargetIndex = -1;
    QMetaProperty FTargetProperty;
    QString FTargetPropertyName;
    const TPropertyConverter *FConverter = nullptr;
    // Whether the source property holds an object (its value is then remembered as FLastValue).
    bool FSourceIsObject = false;
    QMetaType FDirectType;
    std::shared_ptr<void> FSourceBuffer;
    std::shared_ptr<void> FTargetBuffer;
    // The object last passed on (not owned); null when none.
    const QObject *FLastValue = nullptr;
};

/// Source property to a key of the binder's persisted name=value list.
class TPersistBindInfo : public TBindInfo
{
public:
    TPersistBindInfo(QObject *source, const QMetaProperty &sourceProperty, const QString &sourcePropertyName,
                     const QString &key, TPropertyBinding *binder)
        : TBindInfo(source, sourceProperty, sourcePropertyName), FKey(key), FBinder(binder)
    {}

    const QString &Key() const { return FKey; }
    void UpdateTarget() override;

private:
    QString FKey;
    TPropertyBinding *FBinder = nullptr;
};

/// The process-wide property binder (PropertyBinder()). Names of properties and events are
/// compared ignoring case and resolved through the meta-object when a binding is made; a name that
/// does not resolve raises EBindingException at once. Values flow at binding time, whenever the
/// source announces a property change by name (TNotifyPropertyChanged, INotifyPropertyChanged,
/// or the property's own NOTIFY signal for other QObjects), and whenever a change event the binder
/// hooked on the source fires. Bindings go when Remove or RemoveBindingsForObject is called or
/// when their source or target is destroyed. Main thread only.
class TPropertyBinding : public QObject
{
    Q_OBJECT
public:
    explicit TPropertyBinding(QObject *parent = nullptr);
    ~TPropertyBinding() override;

    /// Binds source.sourceProperty to target.targetProperty and copies the value at once.
    /// changeEvent (may be empty) names a TNotifyEvent property of the source through which it
    /// announces that it changed. Throws EBindingException for a property that does not exist, a
    /// read-only target property or a change event that cannot be hooked (nothing is registered
    /// then); a failing first copy raises with the binding registered.
    void Add(QObject *source, const QString &sourceProperty, QObject *target, const QString &targetProperty,
             const QString &changeEvent = QString());
    /// Removes that binding; when the source has no binding left, stops following it and, when
    /// changeEvent is given, unhooks that event.
    void Remove(QObject *source, const QString &sourceProperty, QObject *target, const QString &targetProperty,
                const QString &changeEvent = QString());
    /// Binds source.sourceProperty to key of the persisted view properties: restores the stored
    /// value now (when there is one) and stores the value on every later change.
    void Persist(QObject *source, const QString &sourceProperty, const QString &key,
                 const QString &changeEvent = QString());
    /// Removes every binding that refers to object, as source or as target.
    void RemoveBindingsForObject(const QObject *object);

    /// The handler the binder installs on change events: updates every binding of sender.
    Q_INVOKABLE void ComponentChange(QObject *sender);

    /// The persisted name=value lines as the binder holds them.
    const QStringList &PersistedProperties() const { return FPersistedProperties; }
    /// Stores text under key (empty text removes the key) and hands the whole list to the
    /// IPersistedProperties service when it is registered and the list changed.
    void SetPersistedValue(const QString &key, const QString &text);

private Q_SLOTS:
    void SourceSignalled();

private:
    void ObserveSource(QObject *source, const QMetaProperty &sourceProperty);
    void StopObservingSource(QObject *source);
    void HookChangeEvent(QObject *source, const QString &changeEvent);
    void UnhookChangeEvent(QObject *source, const QString &changeEvent);
    void Watch(QObject *object);
    void SourcePropertyChanged(QObject *sender, const QString &propertyName);
    void ObjectDestroyed(QObject *object);
    /// Which entries of a source a change reaches.
    enum class TMatch { All, PropertyIndex, NotifySignal };
    /// Collects the matching entries of source, newest first, then updates those still registered.
    void UpdateMatching(QObject *source, TMatch match, int index);
    void LoadPersistedProperties();

    // Every binding entry, by source object (owned).
    TBindInfoList<TBindInfo> FBindInfos;
    // The entries collected by the running passes, one segment per pass, innermost last; entries
    // stay alive through FBindInfos' pass bracket.
    std::vector<TBindInfo *> FPassEntries;
    // The innermost running pass (on the stack), linked to the passes it runs inside; null when none.
    struct TPass;
    TPass *FInnermostPass = nullptr;
    // The persisted view properties, name=value lines; loaded at the first Persist.
    QStringList FPersistedProperties;
    bool FPersistedPropertiesLoaded = false;
};

/// The one property binder of the process, created on first use and kept for the process.
TPropertyBinding &PropertyBinder();

/// The index of the property named name in the class (an exact match first, then ignoring case); -1 when none.
int PropertyIndexOf(const QMetaObject &metaObject, const QString &name);

/// The published property of object's class whose name equals name ignoring case (an exact match
/// first); throws EBindingException "Property %s does not exist in class %s" when there is none.
QMetaProperty FindPublishedProperty(const QObject *object, const QString &name);

} // namespace Tallowin
