/*
 * Moves values between QObject properties through their meta-data and keeps the registry of
 * converters that do so. PropertyKindOf sorts properties into kinds, by which converters can
 * accept or refuse a pair, and FindPropertyConverter returns the last registered one that accepts.
 * The base converter then reads both sides, compares them and writes on a difference, using the
 * read and write functions below. ReadPropertyValue turns enumerations and sets into key text,
 * while objects travel as plain QObject pointers. The registry is shared and has no lock, so
 * registering and searching must stay on one thread.
 */
#include "ui/TPropertyConverter.h"

#include "foundation/MetaTypeKinds.h"
#include "foundation/TIdentString.h"
#include "foundation/TRtti.h"
#include "ui/EBindingException.h"
#include "ui/TPropertyConverters.h"

#include <QMetaEnum>
#include <QObject>
#include <QRegularExpression>

#include <vector>

namespace Tallowin {

namespace {

// The list is built on the first call, so it is complete whichever function asks first. It owns
// the converters through pointers, so an address handed out by FindPropertyConverter stays valid
// when a later registration makes the vector grow.
std::vector<std::unique_ptr<const TPropertyConverter>> &Converters()
{
    // The standard converters in the order their search relies on: the search runs from the
    // last, so a pair of string lists reaches the string-list converter before the object one
    // and every pair nobody else handles falls to the base converter.
    static std::vector<std::unique_ptr<const TPropertyConverter>> converters = [] {
        std::vector<std::unique_ptr<const TPropertyConverter>> list;
        list.push_back(std::make_unique<TPropertyConverter>());
        list.push_back(std::make_unique<TPropertyConverterEnumToOrdinal>());
        list.push_back(std::make_unique<TPropertyConverterOrdinalToEnum>());
        list.push_back(std::make_unique<TPropertyConverterSetToInteger>());
        list.push_back(std::make_unique<TPropertyConverterIntegerToSet>());
        list.push_back(std::make_unique<TPropertyConverterObject>());
        list.push_back(std::make_unique<TPropertyConverterStrings>());
        list.push_back(std::make_unique<TPropertyConverterStringsToString>());
        list.push_back(std::make_unique<TPropertyConverterStringToStrings>());
        return list;
    }();
    return converters;
}

/// A type name as messages show it: without namespaces ("TKinds*" for "Tallowin::TKinds*").
QString TypeNameOf(const QMetaProperty &property)
{
    QString name = QString::fromLatin1(property.typeName());
    // Namespaces as gcc ("{anonymous}::") and clang ("(anonymous namespace)::") write them.
    static const QRegularExpression qualifier(
        QStringLiteral("(\\(anonymous namespace\\)|[A-Za-z_{}][A-Za-z0-9_{} ]*)::"));
    return name.remove(qualifier);
}

// The order of arguments matters: a is the new value, b what the target holds now. The text "007"
// against an int 7 converts to 7 and counts as the same, so nothing is written. A failed
// conversion counts as different, which leads the caller to the write and its error message.
bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() == b.metaType()) {
        return a == b;
    }
    if (!a.isValid() || !b.isValid()) {
        return false;
    }
    // Compared as the target would hold it: a value that converts to the target's current value
    // would not change the target.
    QVariant converted = a;
    return converted.convert(b.metaType()) && converted == b;
}

} // namespace

TPropertyKind PropertyKindOf(const QMetaProperty &property)
{
    // Must come before the enumeration test, because isEnumType is true for flag types as well and
    // would report every set as an enumeration.
    if (property.isFlagType()) {
        return TPropertyKind::Set;
    }
    if (property.isEnumType()) {
        return TPropertyKind::Enumeration;
    }
    const QMetaType type = property.metaType();
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        return TPropertyKind::Object;
    }
    if (IsIntegerMetaType(type.id()))
        return TPropertyKind::Integer;
    // TIdentString counts as text, so the string and string-list converters accept it just like a
    // QString.
    if (type == QMetaType::fromType<TIdentString>()) {
        return TPropertyKind::String;
    }
    switch (type.id()) {
    case QMetaType::QStringList:
        return TPropertyKind::StringList;
    case QMetaType::QString:
        return TPropertyKind::String;
    default:
        return TPropertyKind::Other;
    }
}

bool TPropertyConverter::Handles(const QMetaProperty &source, const QMetaProperty &target) const
{
    Q_UNUSED(source);
    Q_UNUSED(target);
    return true;
}

// The target's kind picks the path. Pairs of two objects normally go to the object converter,
// which the search meets first. Because enumerations are read as text, two different enumerations
// are matched by key name and not by ordinal.
void TPropertyConverter::UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                                        const QMetaProperty &targetProperty) const
{
    if (PropertyKindOf(targetProperty) == TPropertyKind::Object) {
        QObject *value = ReadPropertyObject(source, sourceProperty);
        if (!ObjectsEqual(value, ReadPropertyObject(target, targetProperty))) {
            WritePropertyObject(target, targetProperty, value);
        }
        return;
    }
    const QVariant value = ReadPropertyValue(source, sourceProperty);
    if (!SameValue(value, ReadPropertyValue(target, targetProperty))) {
        WritePropertyValue(target, targetProperty, value);
    }
}

void TPropertyConverter::CheckTypes(const QMetaProperty &source, const QMetaProperty &target) const
{
    if (!Handles(source, target)) {
        throw EBindingException(
            QStringLiteral("Unhandled conversion from %1 to %2").arg(TypeNameOf(source), TypeNameOf(target)));
    }
}

// A null converter is ignored. A new converter goes to the end, where the search starts, so it
// takes precedence over the standard ones for each pair it accepts.
void RegisterPropertyConverter(std::unique_ptr<const TPropertyConverter> converter)
{
    if (converter) {
        Converters().push_back(std::move(converter));
    }
}

const TPropertyConverter *FindPropertyConverter(const QMetaProperty &source, const QMetaProperty &target)
{
    const auto &converters = Converters();
    for (auto it = converters.rbegin(); it != converters.rend(); ++it) {
        if ((*it)->Handles(source, target)) {
            return it->get();
        }
    }
    // Not reached in practice: the first entry is the base converter, whose Handles accepts every
    // pair.
    return nullptr;
}

QVariant ReadPropertyValue(const QObject *object, const QMetaProperty &property)
{
    QVariant value = property.read(object);
    // True for sets too; they are told apart by isFlag, since a set value can name several keys at
    // once.
    if (property.isEnumType()) {
        const QMetaEnum enumerator = property.enumerator();
        const int ordinal = value.toInt();
        if (enumerator.isFlag()) {
            return QString::fromLatin1(enumerator.valueToKeys(ordinal));
        }
        const char *key = enumerator.valueToKey(ordinal);
        // An ordinal without a key is shown as its number, so a value 7 that the enumeration does
        // not name reads as "7".
        return key ? QString::fromLatin1(key) : QString::number(ordinal);
    }
    return value;
}

void WritePropertyValue(QObject *object, const QMetaProperty &property, const QVariant &value)
{
    // Tested before the write so that a missing setter gets its own message and is not reported as
    // a failed conversion.
    if (!property.isWritable()) {
        throw EBindingException(QStringLiteral("Property %1.%2 is read-only")
                                    .arg(ClassNameOf(*object->metaObject()), QString::fromLatin1(property.name())));
    }
    // QMetaProperty::write converts the variant to the property's type itself and answers false
    // when it cannot.
    if (property.write(object, value)) {
        return;
    }
    throw ECustomException(QStringLiteral("Could not convert \"%1\" to %2 for property %3.%4")
                               .arg(value.toString(), TypeNameOf(property), ClassNameOf(*object->metaObject()),
                                    QString::fromLatin1(property.name())));
}

QObject *ReadPropertyObject(const QObject *object, const QMetaProperty &property)
{
    if (!property.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        return nullptr;
    }
    return qvariant_cast<QObject *>(property.read(object));
}

// Null passes the class test and clears the property. The test looks at the object's actual class,
// not at the declared type of the property it came from. It has to come first, because the variant
// below labels the raw pointer with the property's type without checking it.
void WritePropertyObject(QObject *object, const QMetaProperty &property, QObject *value)
{
    const QMetaObject *targetClass = property.metaType().metaObject();
    if (value && targetClass && !value->metaObject()->inherits(targetClass)) {
        throw EBindingException(QStringLiteral("Unhandled conversion from %1 to %2")
                                    .arg(ClassNameOf(*value->metaObject()), TypeNameOf(property)));
    }
    // The pointer is stored as the property's own pointer type (a QObject subobject at offset 0).
    property.write(object, QVariant(property.metaType(), &value));
}

// An empty list gives an empty text, but a list with one empty line gives a single CR LF, so the
// two stay distinct.
QString StringsText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

// Each round takes one line and the break after it. For "a\r\n\r\nb\n" start moves from 0 to 3, 5
// and 7, giving "a", an empty line and "b"; 7 is the length, so the final break adds nothing. An
// empty text gives an empty list.
QStringList TextToStrings(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    while (start < length) {
        qsizetype end = start;
        while (end < length && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) {
            ++end;
        }
        lines.append(text.mid(start, end - start));
        // CR LF is consumed as one break; taking the two characters separately would add an empty
        // line after each line.
        if (end < length && text[end] == QLatin1Char('\r')) {
            ++end;
            if (end < length && text[end] == QLatin1Char('\n')) {
                ++end;
            }
        } else if (end < length) {
            ++end;
        }
        start = end;
    }
    return lines;
}

} // namespace Tallowin
