/*
 * Walks the property tables of Qt meta-objects to create, copy, clone and compare objects whose
 * class is known only at run time. PublishedProperties decides which properties take part, and
 * copying and both comparisons follow its order. CloneObject chains CreateInstanceByRtti and
 * CopyPublishedProperties, which reaches content outside the properties, such as list items,
 * through ICopyProperties. ObjectsEqual hands each property to its registered comparer, while a
 * per-thread set of pairs ends cyclic graphs. The class registry is a separate table without a
 * lock, so registration must not overlap lookups on other threads.
 */
#include "foundation/TRtti.h"

#include "foundation/ECustomException.h"
#include "foundation/ICopyProperties.h"
#include "foundation/MetaTypeKinds.h"
#include "foundation/TIdentString.h"
#include "foundation/TPropertyComparer.h"
#include "foundation/TQeltObjectList.h"
#include "foundation/TRtti_p.h"

#include <QHash>
#include <QMetaProperty>

#include <exception>
#include <set>
#include <utility>

namespace Tallowin {

namespace Detail {

TPropertyKind PropertyKindOf(const QMetaProperty &property)
{
    const QMetaType type = property.metaType();
    if (type.flags().testFlag(QMetaType::PointerToQObject))
        return TPropertyKind::Object;
    // Enum types have no built-in type id, so without this test they would fall through to
    // Unsupported.
    if (property.isEnumType())
        return TPropertyKind::Value;
    if (IsIntegerMetaType(type.id()) || IsCharMetaType(type.id()))
        return TPropertyKind::Value;
    // A custom type gets its id at run time and therefore can't be a case label below.
    if (type == QMetaType::fromType<TIdentString>())
        return TPropertyKind::Value; // an identifier is text
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Char16:
    case QMetaType::Char32:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QVariant:
        return TPropertyKind::Value;
    case QMetaType::QStringList:
        return TPropertyKind::StringList;
    default:
        return TPropertyKind::Unsupported;
    }
}

int FirstPublishedProperty()
{
    // Property indexes count base classes first, so QObject's own property count is the first
    // index past them: with objectName alone at index 0, the result is 1.
    return QObject::staticMetaObject.propertyCount();
}

} // namespace Detail

namespace {

QString QualifiedPropertyName(const QObject &object, const QMetaProperty &property)
{
    return ClassNameOf(*object.metaObject()) + QLatin1Char('.') + QString::fromLatin1(property.name());
}

// Pairs being compared on this thread. A pair met again while it is still being compared (objects
// that refer back to each other) counts as equal there, so cyclic graphs end instead of recursing
// without bound; the pair's other properties still decide.
thread_local std::set<std::pair<const QObject *, const QObject *>> ComparisonsInProgress;

// Marks a pair as being compared for the lifetime of the guard. The key is ordered, so (a, b) and
// (b, a) are separate entries. If a and b each point to an owner that points back, the second
// arrival at (a, b) finds the entry and stops there.
class TComparisonGuard
{
public:
    TComparisonGuard(const QObject *a, const QObject *b) : FKey(a, b)
    {
        FEntered = ComparisonsInProgress.insert(FKey).second;
    }
    ~TComparisonGuard()
    {
        // Only the guard that inserted the pair erases it; otherwise an inner guard would drop the
        // entry while the outer comparison still needs it.
        if (FEntered)
            ComparisonsInProgress.erase(FKey);
    }
    TComparisonGuard(const TComparisonGuard &) = delete;
    TComparisonGuard &operator=(const TComparisonGuard &) = delete;

    bool AlreadyInProgress() const { return !FEntered; }

private:
    std::pair<const QObject *, const QObject *> FKey;
    bool FEntered = false;
};

// Compares one property by its comparer; a failure becomes the outer "Can not compare" error.
bool SamePublishedProperty(const QObject &a, const QObject &b, const QMetaProperty &property)
{
    try {
        return TPropertyComparer::GetComparer(property.metaType())
            .SameProperty(a, b, QString::fromLatin1(property.name()));
    } catch (...) {
        // Has to be called inside the catch block, because it captures the exception currently
        // being handled as the nested one.
        std::throw_with_nested(
            ECustomException(QStringLiteral("Can not compare property ") + QualifiedPropertyName(a, property)));
    }
}

} // namespace

QList<QMetaProperty> PublishedProperties(const QMetaObject &classRef)
{
    QList<QMetaProperty> result;
    for (int i = Detail::FirstPublishedProperty(); i < classRef.propertyCount(); ++i) {
        if (classRef.property(i).isReadable())
            result.append(classRef.property(i));
    }
    return result;
}

QString ClassNameOf(const QMetaObject &classRef)
{
    const QString name = QString::fromLatin1(classRef.className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    // For "Tallowin::TFoo" the last "::" is at 8, so the name starts at 10; a global class gives
    // -1 and is returned whole.
    return colon < 0 ? name : name.mid(colon + 2);
}

std::unique_ptr<QObject> CreateInstanceByRtti(const QMetaObject &classRef)
{
    // C++ constructors are not inherited: only the class's own invokable constructors make an
    // object of exactly this class.
    for (int i = 0; i < classRef.constructorCount(); ++i) {
        const QMetaMethod constructor = classRef.constructor(i);
        if (constructor.parameterCount() == 0)
            return std::unique_ptr<QObject>(classRef.newInstance());
        if (constructor.parameterCount() == 1 &&
            constructor.parameterMetaType(0).flags().testFlag(QMetaType::PointerToQObject)) {
            // The meta-call takes arguments by address, so it receives a pointer to this null
            // pointer, not null itself. The type name stays in a local because QGenericArgument
            // keeps only the raw character pointer.
            void *noParent = nullptr;
            const QByteArray typeName = constructor.parameterTypes().at(0);
            return std::unique_ptr<QObject>(classRef.newInstance(QGenericArgument(typeName.constData(), &noParent)));
        }
    }
    throw ECustomException(QStringLiteral("Constructor not found for class ") + ClassNameOf(classRef));
}

// Properties are written one by one without rollback: when one fails, dest keeps the values
// already written before it.
void CopyPublishedProperties(const QObject &source, QObject &dest)
{
    const QMetaObject *sourceClass = source.metaObject();
    if (!dest.metaObject()->inherits(sourceClass))
        throw ECustomException(
            QStringLiteral("Cannot copy %1 to %2").arg(ClassNameOf(*sourceClass), ClassNameOf(*dest.metaObject())));
    for (const QMetaProperty &property : PublishedProperties(*sourceClass)) {
        // Tested before the kind, so a read-only property of an unsupported type is skipped
        // instead of raising an error.
        if (!property.isWritable())
            continue;
        try {
            const QString name = QString::fromLatin1(property.name());
            if (Detail::PropertyKindOf(property) == Detail::TPropertyKind::Unsupported)
                throw ECustomException(QStringLiteral("Unsupported property type: ") + name);
            if (!property.write(&dest, property.read(&source)))
                throw ECustomException(QStringLiteral("The value of property %1 was not accepted").arg(name));
        } catch (...) {
            std::throw_with_nested(
                ECustomException(QStringLiteral("Can not copy property ") + QualifiedPropertyName(source, property)));
        }
    }
    // Runs after the properties and outside the try, so its exceptions pass through without the
    // property prefix. For an owning observable list this step clones the items, which makes
    // CloneObject recursive.
    if (auto *finisher = dynamic_cast<ICopyProperties *>(&dest))
        finisher->CopyProperties(source);
}

std::unique_ptr<QObject> CloneObject(const QObject &source)
{
    std::unique_ptr<QObject> copy = CreateInstanceByRtti(*source.metaObject());
    // newInstance can return null, in which case the message shows an empty actual name.
    if (!copy || copy->metaObject() != source.metaObject())
        throw ECustomException(
            QStringLiteral("Error creating class: expected %1 actual %2")
                .arg(ClassNameOf(*source.metaObject()), copy ? ClassNameOf(*copy->metaObject()) : QString()));
    CopyPublishedProperties(source, *copy);
    return copy;
}

namespace {
QHash<QString, const QMetaObject *> &PersistentClasses()
{
    static QHash<QString, const QMetaObject *> classes;
    return classes;
}
} // namespace

void RegisterPersistentClass(const QMetaObject &classRef)
{
    // Classes with the same short name in different namespaces share a key, and the first one
    // registered stays. Only the address is stored, so the meta-object must outlive the registry.
    const QString key = ClassNameOf(classRef).toLower();
    if (!PersistentClasses().contains(key))
        PersistentClasses().insert(key, &classRef);
}

const QMetaObject *FindPersistentClass(const QString &name)
{
    return PersistentClasses().value(name.toLower(), nullptr);
}

QMetaType GetPropertyTypeInfo(const QObject &instance, const QString &propertyName)
{
    const QMetaObject *classRef = instance.metaObject();
    const int index = classRef->indexOfProperty(propertyName.toLatin1().constData());
    // Covers both an unknown name (-1) and objectName (0).
    if (index < Detail::FirstPublishedProperty())
        return QMetaType();
    return classRef->property(index).metaType();
}

bool ObjectsEqual(const QObject *a, const QObject *b)
{
    if (a == b)
        return true;
    if (!a || !b || a->metaObject() != b->metaObject())
        return false;
    // Lives until the function returns, so the pair stays marked during the property comparisons
    // and the list items below.
    TComparisonGuard guard(a, b);
    if (guard.AlreadyInProgress())
        return true;

    for (const QMetaProperty &property : PublishedProperties(*a->metaObject()))
        if (!SamePublishedProperty(*a, *b, property))
            return false;

    // List items are not properties, so they need their own pass. They are matched by position:
    // the same items in another order make the lists differ unless the swapped items are
    // themselves equal.
    const auto *listA = qobject_cast<const TQeltObjectListBase *>(a);
    const auto *listB = qobject_cast<const TQeltObjectListBase *>(b);
    if (listA && listB) {
        if (listA->Count() != listB->Count())
            return false;
        for (int i = 0; i < listA->Count(); ++i)
            if (!ObjectsEqual(listA->Items(i), listB->Items(i)))
                return false;
    }
    return true;
}

// Collects every difference instead of stopping at the first, and appends without clearing names.
// List items are not examined, so two lists that differ only in their items add nothing here
// although ObjectsEqual returns false.
void ListDifferentProperties(const QObject *a, const QObject *b, QStringList &names)
{
    if (a == b || !a || !b)
        return;
    if (a->metaObject() != b->metaObject()) {
        names.append(QStringLiteral("ClassType"));
        return;
    }
    for (const QMetaProperty &property : PublishedProperties(*a->metaObject())) {
        if (!SamePublishedProperty(*a, *b, property))
            names.append(QString::fromLatin1(property.name()));
    }
}

} // namespace Tallowin
