// Passing a value from one published property to another: the converter base, the kinds of
// property the converters tell apart, and the process-wide registry that picks a converter.
#pragma once

#include <QMetaProperty>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Tallowin {

/// The kinds of published property the converters tell apart.
enum class TPropertyKind { Other, Integer, Enumeration, Set, String, StringList, Object };

/// The kind of a published property: an enumeration or set by its meta-enum, a QObject pointer
/// as Object, QStringList as StringList, QString as String, integral numbers as Integer.
TPropertyKind PropertyKindOf(const QMetaProperty &property);

/// The base converter, which handles every pair: an object target receives the source's object
/// when the two differ; any other target receives the source's value (enumerations and sets as their
/// text) when the two are not the same value. Stateless; registered once, used on the main thread.
class TPropertyConverter
{
public:
    virtual ~TPropertyConverter() = default;

    virtual bool Handles(const QMetaProperty &source, const QMetaProperty &target) const;
    virtual void UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                                const QMetaProperty &targetProperty) const;

protected:
    /// Throws EBindingException "Unhandled conversion from %s to %s" (the two type names) when
    /// Handles answers false for the pair.
    void CheckTypes(const QMetaProperty &source, const QMetaProperty &target) const;
};

/// Appends a converter to the registry, after the standard ones. Main thread, during start-up.
void RegisterPropertyConverter(std::unique_ptr<const TPropertyConverter> converter);

/// The converter for a pair: the last registered one whose Handles answers true. The registry
/// opens with the standard converters (base; enumeration and integer; set and integer; object;
/// string lists and strings), so it always finds one.
const TPropertyConverter *FindPropertyConverter(const QMetaProperty &source, const QMetaProperty &target);

/// A property's value with enumerations and sets in their text form ("Green", "OptA|OptB").
QVariant ReadPropertyValue(const QObject *object, const QMetaProperty &property);

/// Writes a value through the property's setter, converting it to the property's type (text to
/// numbers, enumeration names and set text). Throws EBindingException "Property <class>.<property>
/// is read-only" for a property without setter, and ECustomException when the value does not
/// convert: "Could not convert "<value>" to <type> for property <class>.<property>".
void WritePropertyValue(QObject *object, const QMetaProperty &property, const QVariant &value);

/// The object a QObject-pointer property holds (null for any other kind or none).
QObject *ReadPropertyObject(const QObject *object, const QMetaProperty &property);

/// Stores an object in a QObject-pointer property; throws EBindingException "Unhandled conversion
/// from %s to %s" when the object is not of the property's class.
void WritePropertyObject(QObject *object, const QMetaProperty &property, QObject *value);

/// The text of a string list: every line followed by CR LF.
QString StringsText(const QStringList &lines);
/// The lines of a text, split at CR LF, LF or CR; a final line break adds no empty line.
QStringList TextToStrings(const QString &text);

} // namespace Tallowin
