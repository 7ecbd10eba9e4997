// Run-time type helpers over the meta-object system: create an object by its class, copy,
// clone, compare and diff objects through their published properties (Q_PROPERTY).
#pragma once

#include <QList>
#include <QMetaProperty>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <concepts>
#include <memory>

namespace Tallowin {

// Published properties are the readable Q_PROPERTYs a class declares from TValidObject or any other
// QObject descendant on, inherited ones first, each class's in declaration order; QObject's own
// objectName is not one of them. The value kinds are bool, the integer types (8 to 64 bits),
// float, double, QChar, char, QString, QByteArray, QStringList, QDate, QTime, QDateTime, QVariant,
// Q_ENUMs and Q_FLAGs; a property holding a QObject pointer is an object property; any other type
// is unsupported. All failures are ECustomException with the texts given below; an outer failure
// carries the one that caused it as a nested exception (std::rethrow_if_nested).

/// The published properties of a class as defined above, inherited ones first, each class's in
/// declaration order.
QList<QMetaProperty> PublishedProperties(const QMetaObject &classRef);

/// The class name without its namespace ("TFoo" for "Tallowin::TFoo").
QString ClassNameOf(const QMetaObject &classRef);
/// The name of the object's class without its namespace.
inline QString ClassNameOf(const QObject &object)
{
    return ClassNameOf(*object.metaObject());
}

/// A new instance of exactly classRef, made by the first of its Q_INVOKABLE constructors (in
/// declaration order) that takes no parameter or exactly one QObject-pointer parameter (the parent,
/// given null). Throws "Constructor not found for class " + class name when there is none.
/// The caller owns the object.
std::unique_ptr<QObject> CreateInstanceByRtti(const QMetaObject &classRef);

/// Copies every published property of source's class that is readable and writable to dest, in
/// order: values as values, object properties as the pointer (dest's setter decides what to do with
/// it). Dest must be of source's class or a descendant, else "Cannot copy %1 to %2" (class names)
/// with dest untouched. An unsupported type raises "Unsupported property type: " + name; any
/// failure on a property is raised as "Can not copy property " + class + "." + name with the failure
/// nested. Last, when dest implements ICopyProperties, its CopyProperties (source) runs.
void CopyPublishedProperties(const QObject &source, QObject &dest);

/// CreateInstanceByRtti of source's class, then CopyPublishedProperties into it. Throws
/// "Error creating class: expected %1 actual %2" when the new object is not exactly of source's
/// class. Nothing leaks on failure; the caller owns the copy.
std::unique_ptr<QObject> CloneObject(const QObject &source);

/// Typed form of CloneObject.
template <class T>
requires(std::derived_from<T, QObject> && !std::same_as<T, QObject>) std::unique_ptr<T> CloneObject(const T &source)
{
    std::unique_ptr<QObject> copy = CloneObject(static_cast<const QObject &>(source));
    return std::unique_ptr<T>(static_cast<T *>(copy.release()));
}

/// Adds the class to the process-wide registry of classes that can be created by name (the
/// settings reader creates list items through it). Keyed by ClassNameOf, ignoring case; a second
/// registration of a name is ignored. Start-up only, main thread.
void RegisterPersistentClass(const QMetaObject &classRef);

/// The registered class of that name (ClassNameOf, ignoring case); null when none is.
const QMetaObject *FindPersistentClass(const QString &name);

/// The type of instance's published property of that name; an invalid QMetaType when there is none.
QMetaType GetPropertyTypeInfo(const QObject &instance, const QString &propertyName);

/// Deep comparison: the same object (both null included) is equal; null against an object, or
/// objects of different classes, differ. Otherwise every published property is compared by the
/// comparer registered for its type (TPropertyComparer), stopping at the first difference; a
/// failure is raised as "Can not compare property " + class + "." + name with the failure nested.
/// Observable lists are then equal only with equal counts and pairwise equal items (recursively).
bool ObjectsEqual(const QObject *a, const QObject *b);

/// Appends to names the published properties in which a and b differ, in the order ObjectsEqual
/// compares them; "ClassType" alone when their classes differ; nothing when a and b are the same
/// object or either is null. Failures are raised as in ObjectsEqual.
void ListDifferentProperties(const QObject *a, const QObject *b, QStringList &names);

} // namespace Tallowin
