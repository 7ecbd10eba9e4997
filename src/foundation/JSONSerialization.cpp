/*
 * Converts QObjects to a JSON tree and back by walking their meta-object properties, and renders
 * that tree as text. ObjectToJSON wraps an object as {"Type": class name, "Value": content} and
 * recurses through list items and WriteProperty; JSONToObject checks the same wrapper with
 * CheckedContent and mirrors the walk through ReadProperty. Both directions sort a property in one
 * order: event, enumeration or set, string list or object, then ValueKindOf, so a new kind has to
 * be added to both. Reading fills objects in place, so an exception halfway keeps the changes made
 * before it.
 */
#include "foundation/JSONSerialization.h"

#include "foundation/ECustomException.h"
#include "foundation/IObjectList.h"
#include "foundation/TEvent.h"
#include "foundation/TIdentString.h"
#include "foundation/TQeltObjectList.h"
#include "foundation/TRtti.h"
#include "foundation/TRtti_p.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QStringList>

#include <charconv>
#include <limits>
#include <string>

namespace Tallowin {

namespace {

// A string list is a plain value without a meta-object, so this fixed name fills its "Type" on
// writing and is demanded again on reading.
const char *const StringListClassName = "TStringList";

[[noreturn]] void ThrowInvalidCast()
{
    throw ECustomException(QStringLiteral("Invalid class typecast"));
}

// Decided by the property's metatype, not its name. WriteProperty skips such a property silently,
// while ReadProperty raises an error when the JSON names one.
bool IsEventProperty(const QMetaProperty &property)
{
    return FindEventType(property.metaType()) != nullptr;
}

// The kind identifier that the unsupported-type error names.
QString KindName(const QMetaProperty &property)
{
    if (IsEventProperty(property))
        return QStringLiteral("tkMethod");
    // Tested before isEnumType, which is also true for flag types; in the other order a set would
    // be reported as tkEnumeration.
    if (property.isFlagType())
        return QStringLiteral("tkSet");
    if (property.isEnumType())
        return QStringLiteral("tkEnumeration");
    switch (property.metaType().id()) {
    case QMetaType::QVariant:
        return QStringLiteral("tkVariant");
    case QMetaType::QByteArray:
        return QStringLiteral("tkDynArray");
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return QStringLiteral("tkArray");
    default:
        break;
    }
    // A QObject pointer carries the IsPointer flag as well, so the narrower test has to come
    // first.
    if (property.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return QStringLiteral("tkClass");
    if (property.metaType().flags().testFlag(QMetaType::IsPointer))
        return QStringLiteral("tkPointer");
    return QStringLiteral("tkRecord");
}

[[noreturn]] void ThrowUnsupported(const QObject &object, const QMetaProperty &property)
{
    // Gives, for example, "TSerializer: Unsupported property type: TSample.Data :tkVariant".
    throw ECustomException(QStringLiteral("TSerializer: Unsupported property type: ") +
                           ClassNameOf(*object.metaObject()) + QLatin1Char('.') + QString::fromLatin1(property.name()) +
                           QStringLiteral(" :") + KindName(property));
}

// Groups the metatypes that share one JSON form. Width and sign matter on reading, where they
// choose the range check; writing needs just signed or unsigned.
enum class TJSONKind { Integer32, Unsigned32, Integer64, Unsigned64, Real, Boolean, Text, Identifier, Char, Other };

// Both callers deal with events, enumerations, string lists and objects first, so Other means that
// no rule fits and leads to ThrowUnsupported.
TJSONKind ValueKindOf(const QMetaProperty &property)
{
    // An identifier is written as the text it holds.
    if (property.metaType() == QMetaType::fromType<TIdentString>())
        return TJSONKind::Identifier;
    switch (property.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        return TJSONKind::Integer32;
    case QMetaType::UInt:
    case QMetaType::ULong:
        return TJSONKind::Unsigned32;
    case QMetaType::LongLong:
        return TJSONKind::Integer64;
    case QMetaType::ULongLong:
        return TJSONKind::Unsigned64;
    case QMetaType::Float:
    case QMetaType::Double:
        return TJSONKind::Real;
    case QMetaType::Bool:
        return TJSONKind::Boolean;
    case QMetaType::QString:
        return TJSONKind::Text;
    case QMetaType::QChar:
    case QMetaType::Char:
    case QMetaType::Char16:
    case QMetaType::Char32:
        return TJSONKind::Char;
    default:
        return TJSONKind::Other;
    }
}

// The members of a set, in declaration order of the enumeration, joined by ",".
QString SetToText(const QMetaEnum &enumerator, int value)
{
    QStringList names;
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        const int bit = enumerator.value(i);
        // A key counts when all its bits are set; a zero key would match any value and is left
        // out. With A=1, B=2 and AB=3, the value 3 gives "A,B,AB" and 1 gives "A"; TextToSetValue
        // ORs the first text back to 3.
        if (bit != 0 && (value & bit) == bit)
            names.append(QString::fromLatin1(enumerator.key(i)));
    }
    return names.join(QLatin1Char(','));
}

// Blanks around the name are dropped, but its case must match the key. Success is judged by ok
// because the failure result, -1, could also be a real enumeration value.
int TextToEnumValue(const QMetaEnum &enumerator, const QString &text, const QMetaProperty &property)
{
    bool ok = false;
    const int value = enumerator.keyToValue(text.trimmed().toLatin1().constData(), &ok);
    if (!ok)
        throw ECustomException(
            QStringLiteral("Invalid property value \"%1\" for %2").arg(text, QString::fromLatin1(property.name())));
    return value;
}

// Empty text gives 0, the empty set. Repeated names do no harm because the values are ORed: with
// A=1 and B=2, "A,B,A" gives 3. Empty parts are skipped, but a part of blanks alone reaches
// TextToEnumValue and raises.
int TextToSetValue(const QMetaEnum &enumerator, const QString &text, const QMetaProperty &property)
{
    int value = 0;
    for (const QString &name : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        value |= TextToEnumValue(enumerator, name, property);
    return value;
}

// Builds {"Type":"TStringList","Value":{"Items":[...]}}, the wrapper serialized objects have, so
// that CheckedContent can check both.
TJSONValue StringListToJSON(const QStringList &lines)
{
    TJSONValue items = TJSONValue::array();
    for (const QString &line : lines)
        items.push_back(JSONString(line));
    TJSONValue content = TJSONValue::object();
    content["Items"] = std::move(items);
    TJSONValue result = TJSONValue::object();
    result["Type"] = StringListClassName;
    result["Value"] = std::move(content);
    return result;
}

// The "Value" of a serialized object after the "Type" checks of JSONToObject.
const TJSONValue &CheckedContent(const TJSONValue &json, const QString &className, bool acceptsAnyType)
{
    if (!json.is_object())
        ThrowInvalidCast();
    const TJSONValue *type = FindJSONMember(json, "Type");
    if (!type)
        throw ECustomException(QStringLiteral("Field [Type] not found in JSONToObject"));
    if (!type->is_string())
        ThrowInvalidCast();
    // acceptsAnyType waives just the comparison of names; "Type" must still be present and a
    // string. Names match ignoring case.
    if (!acceptsAnyType && JSONStringValue(*type).compare(className, Qt::CaseInsensitive) != 0)
        throw ECustomException(QStringLiteral("Class type mismatch in JSONToObject"));
    // A "Value" of another kind, such as an array, is reported like a missing one.
    const TJSONValue *content = FindJSONMember(json, "Value");
    if (!content || !content->is_object())
        throw ECustomException(QStringLiteral("Field [Value] not found in JSONToObject"));
    // The reference points into json, so it is valid while the caller's tree lives unchanged.
    return *content;
}

// Without "Items" the result is an empty list. One item that is not a string rejects the whole
// list; since ReadProperty stores the result afterwards, the property then keeps its old lines.
QStringList StringListFromJSON(const TJSONValue &json)
{
    const TJSONValue &content = CheckedContent(json, QString::fromLatin1(StringListClassName), false);
    QStringList lines;
    if (const TJSONValue *items = FindJSONMember(content, "Items")) {
        if (!items->is_array())
            ThrowInvalidCast();
        for (const TJSONValue &item : *items) {
            if (!item.is_string())
                ThrowInvalidCast();
            lines.append(JSONStringValue(item));
        }
    }
    return lines;
}

void WriteProperty(const QObject &object, const QMetaProperty &property, TJSONValue &content)
{
    if (IsEventProperty(property))
        return;
    const std::string name = property.name();
    const QVariant value = property.read(&object);
    // Enumerations and sets are written by key name, so stored data survives renumbered values but
    // not renamed keys.
    if (property.isEnumType()) {
        const QMetaEnum enumerator = property.enumerator();
        const int ordinal = value.toInt();
        // valueToKey returns null for an ordinal without a key, and a JSON string cannot be built
        // from null, so empty text is written in that case.
        if (property.isFlagType())
            content[name] = JSONString(SetToText(enumerator, ordinal));
        else
            content[name] = enumerator.valueToKey(ordinal) ? enumerator.valueToKey(ordinal) : "";
        return;
    }
    switch (Detail::PropertyKindOf(property)) {
    case Detail::TPropertyKind::StringList:
        content[name] = StringListToJSON(value.toStringList());
        return;
    // A null pointer is written as {}. If the nested object fails, for instance on an unsupported
    // property, its member becomes null and the remaining properties are still written. List items
    // have no such guard: their exception passes up to the nearest enclosing object property or to
    // the caller.
    case Detail::TPropertyKind::Object:
        try {
            content[name] = ObjectToJSON(value.value<QObject *>());
        } catch (...) {
            content[name] = nullptr;
        }
        return;
    default:
        break;
    }
    switch (ValueKindOf(property)) {
    case TJSONKind::Integer32:
    case TJSONKind::Integer64:
        content[name] = value.toLongLong();
        return;
    case TJSONKind::Unsigned32:
    case TJSONKind::Unsigned64:
        content[name] = value.toULongLong();
        return;
    case TJSONKind::Real:
        content[name] = value.toDouble();
        return;
    case TJSONKind::Boolean:
        content[name] = value.toBool();
        return;
    case TJSONKind::Text:
    case TJSONKind::Char:
        content[name] = JSONString(value.toString());
        return;
    case TJSONKind::Identifier:
        content[name] = JSONString(value.value<TIdentString>().Value);
        return;
    case TJSONKind::Other:
        break;
    }
    ThrowUnsupported(object, property);
}

// Returns the number as qint64 when it lies within low..high and raises otherwise. The callers
// pass a low of 0 or less, which the unsigned branch relies on.
qint64 IntegerMember(const TJSONValue &member, qint64 low, qint64 high)
{
    if (!member.is_number())
        ThrowInvalidCast();
    if (member.is_number_float()) {
        // Fractions are cut toward zero after the range check: 3.9 becomes 3, but -0.5 with a low
        // of 0 is refused. The negated condition also rejects NaN, for which both comparisons are
        // false.
        const double real = member.get<double>();
        if (!(real >= double(low) && real <= double(high)))
            throw ECustomException(QStringLiteral("Range check error"));
        return qint64(real);
    }
    // Parsed non-negative integers arrive here. They are compared as unsigned, because a cast to
    // qint64 first would turn 2^63 negative and past the upper check. 3000000000 fails for
    // Integer32 (high 2147483647) and passes for Unsigned32.
    if (member.is_number_unsigned()) {
        const quint64 number = member.get<quint64>();
        if (number > quint64(high))
            throw ECustomException(QStringLiteral("Range check error"));
        return qint64(number);
    }
    // Parsed negative numbers end here, and so do non-negative ones that WriteProperty stored as
    // signed in a tree built in memory, so both bounds are checked.
    const qint64 number = member.get<qint64>();
    if (number < low || number > high)
        throw ECustomException(QStringLiteral("Range check error"));
    return number;
}

// QMetaProperty::write reports a read-only property or an inconvertible value by returning false;
// this turns that into an exception. Object properties do not pass through here, as their object
// is filled in place.
void Store(QObject &object, const QMetaProperty &property, const QVariant &value)
{
    if (!property.write(&object, value))
        throw ECustomException(
            QStringLiteral("The value of property %1 was not accepted").arg(QString::fromLatin1(property.name())));
}

// Checks the JSON kind before it stores: a member of the wrong kind raises instead of being
// converted, so the text "5" is not taken for a number.
void ReadProperty(QObject &object, const QMetaProperty &property, const TJSONValue &member)
{
    if (IsEventProperty(property))
        ThrowUnsupported(object, property);
    if (property.isEnumType()) {
        if (!member.is_string())
            ThrowInvalidCast();
        const QString text = JSONStringValue(member);
        const QMetaEnum enumerator = property.enumerator();
        const int ordinal = property.isFlagType() ? TextToSetValue(enumerator, text, property)
                                                  : TextToEnumValue(enumerator, text, property);
        Store(object, property, ordinal);
        return;
    }
    switch (Detail::PropertyKindOf(property)) {
    case Detail::TPropertyKind::StringList:
        Store(object, property, StringListFromJSON(member));
        return;
    // When the property holds null, the member is ignored. Otherwise its "Type" must name the
    // class of the object already held, unless AcceptsAnyType exempts that class.
    case Detail::TPropertyKind::Object: {
        if (!member.is_object())
            ThrowInvalidCast();
        // The member is read into the object the property holds; the property is never replaced.
        if (QObject *target = property.read(&object).value<QObject *>())
            JSONToObject(&member, target);
        return;
    }
    default:
        break;
    }
    switch (ValueKindOf(property)) {
    case TJSONKind::Integer32:
        Store(object, property,
              IntegerMember(member, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
        return;
    case TJSONKind::Unsigned32:
        Store(object, property, IntegerMember(member, 0, std::numeric_limits<quint32>::max()));
        return;
    case TJSONKind::Integer64:
        Store(object, property,
              IntegerMember(member, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
        return;
    // Bypasses IntegerMember, whose qint64 result cannot hold values above 2^63-1. Negative
    // numbers are refused because -1 would wrap to 18446744073709551615; numbers with a fraction
    // or exponent are refused too.
    case TJSONKind::Unsigned64:
        if (!member.is_number_integer() || (!member.is_number_unsigned() && member.get<qint64>() < 0))
            ThrowInvalidCast();
        Store(object, property, member.get<quint64>());
        return;
    // Integers must be accepted here: WriteText renders 1.0 as "1", which parses back as an
    // integer.
    case TJSONKind::Real:
        if (!member.is_number())
            ThrowInvalidCast();
        Store(object, property, member.get<double>());
        return;
    case TJSONKind::Boolean:
        if (!member.is_boolean())
            ThrowInvalidCast();
        Store(object, property, member.get<bool>());
        return;
    case TJSONKind::Text:
        if (!member.is_string())
            ThrowInvalidCast();
        Store(object, property, JSONStringValue(member));
        return;
    case TJSONKind::Identifier:
        if (!member.is_string())
            ThrowInvalidCast();
        Store(object, property, QVariant::fromValue(TIdentString(JSONStringValue(member))));
        return;
    // Takes the first UTF-16 unit and ignores the rest; empty text gives the null character.
    case TJSONKind::Char: {
        if (!member.is_string())
            ThrowInvalidCast();
        const QString text = JSONStringValue(member);
        Store(object, property, text.isEmpty() ? QChar() : text.at(0));
        return;
    }
    case TJSONKind::Other:
        break;
    }
    ThrowUnsupported(object, property);
}

// The three list classes that take items written under any class name.
bool AcceptsAnyType(const QString &className)
{
    // The name tested is the class of the object being filled, not the "Type" found in the JSON.
    return className == QLatin1String("TDLTypeMappingsExt") || className == QLatin1String("TDLTypeMappingExt") ||
           className == QLatin1String("TExtensionListExt");
}

void AppendEscaped(std::string &out, const std::string &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    const QString text = QString::fromStdString(utf8);
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        // Each listed case ends with continue, which moves on to the next character of the loop
        // and so bypasses the general branch below the switch.
        switch (unit) {
        case u'"':
            out += "\\\"";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'/':
            out += "\\/";
            continue;
        case u'\b':
            out += "\\b";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\f':
            out += "\\f";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        default:
            break;
        }
        if (unit < 32 || unit > 127) {
            out += "\\u";
            out += hex[(unit >> 12) & 0xF];
            out += hex[(unit >> 8) & 0xF];
            out += hex[(unit >> 4) & 0xF];
            out += hex[unit & 0xF];
        } else {
            out += char(unit);
        }
    }
}

// Appends to out without blanks or line breaks and calls itself for nested values. Object members
// come out in insertion order, which puts "Type" before "Value".
void WriteText(const TJSONValue &json, std::string &out)
{
    switch (json.type()) {
    case TJSONValue::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            out += '"';
            AppendEscaped(out, it.key());
            out += "\":";
            WriteText(it.value(), out);
        }
        out += '}';
        return;
    }
    case TJSONValue::value_t::array: {
        out += '[';
        bool first = true;
        for (const TJSONValue &item : json) {
            if (!first)
                out += ',';
            first = false;
            WriteText(item, out);
        }
        out += ']';
        return;
    }
    case TJSONValue::value_t::string:
        out += '"';
        AppendEscaped(out, json.get_ref<const std::string &>());
        out += '"';
        return;
    case TJSONValue::value_t::boolean:
        out += json.get<bool>() ? "true" : "false";
        return;
    case TJSONValue::value_t::number_integer:
        out += std::to_string(json.get<qint64>());
        return;
    case TJSONValue::value_t::number_unsigned:
        out += std::to_string(json.get<quint64>());
        return;
    // to_chars writes the shortest text that reads back as the same double, whatever the locale:
    // 0.1 stays "0.1". The buffer is longer than any such text.
    case TJSONValue::value_t::number_float: {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, json.get<double>());
        out.append(buffer, result.ptr);
        return;
    }
    default:
        out += "null";
        return;
    }
}

} // namespace

// A null object gives {} without a "Type". For others the content comes either from the object's
// own ToJSON alone, or from its list items, if it is a list, followed by its properties.
TJSONValue ObjectToJSON(const QObject *object)
{
    TJSONValue result = TJSONValue::object();
    if (!object)
        return result;
    result["Type"] = JSONString(ClassNameOf(*object->metaObject()));
    TJSONValue content;
    // The interface is unrelated to QObject, so dynamic_cast has to look at the real class of the
    // object; a static cast would not compile.
    if (const auto *self = dynamic_cast<const IJSONObjectSerializer *>(object)) {
        content = self->ToJSON();
    } else {
        content = TJSONValue::object();
        if (const auto *list = dynamic_cast<const IObjectList *>(object)) {
            TJSONValue items = TJSONValue::array();
            for (int i = 0; i < list->GetCount(); ++i)
                items.push_back(ObjectToJSON(list->GetItem(i)));
            content["Items"] = std::move(items);
        }
        // propertyCount includes inherited properties. JSONToObject starts at the same
        // FirstPublishedProperty; both loops must keep the same start, or written members would go
        // unread.
        const QMetaObject *classRef = object->metaObject();
        for (int i = Detail::FirstPublishedProperty(); i < classRef->propertyCount(); ++i)
            WriteProperty(*object, classRef->property(i), content);
    }
    result["Value"] = std::move(content);
    return result;
}

QString ObjectToJSONString(const QObject *object)
{
    return JSONToText(ObjectToJSON(object));
}

// Does nothing when either pointer is null. The wrapper is checked before the object is touched,
// so a wrong "Type" leaves it unchanged.
void JSONToObject(const TJSONValue *json, QObject *object)
{
    if (!json || !object)
        return;
    const QString className = ClassNameOf(*object->metaObject());
    const TJSONValue &content = CheckedContent(*json, className, AcceptsAnyType(className));
    if (auto *self = dynamic_cast<IJSONObjectSerializer *>(object)) {
        self->FromJSON(content);
        return;
    }
    if (auto *list = dynamic_cast<IObjectList *>(object)) {
        // The old items go first, so content without "Items" leaves an empty list, and a bad item
        // leaves the list with those added before it.
        list->Clear();
        if (const TJSONValue *items = FindJSONMember(content, "Items")) {
            if (!items->is_array())
                ThrowInvalidCast();
            // Null for a list that does not derive from TQeltObjectListBase; its items are then
            // added without a class check.
            const auto *typedList = qobject_cast<const TQeltObjectListBase *>(object);
            for (const TJSONValue &item : *items) {
                // The unique_ptr keeps the new item until the list takes it, so a class mismatch
                // frees it. Descendants of the item class pass the check.
                std::unique_ptr<QObject> created = CreateObjectFromJSON(item);
                // A list takes only items of its own item class.
                if (typedList && !created->metaObject()->inherits(typedList->ItemClass()))
                    ThrowInvalidCast();
                list->Add(created.release());
            }
        }
    }
    // The loop runs over properties, not JSON members: a property missing from the JSON keeps its
    // value, an unknown member is ignored, and values are stored in property order whatever the
    // order in the text.
    const QMetaObject *classRef = object->metaObject();
    for (int i = Detail::FirstPublishedProperty(); i < classRef->propertyCount(); ++i) {
        const QMetaProperty property = classRef->property(i);
        if (const TJSONValue *member = FindJSONMember(content, property.name()))
            ReadProperty(*object, property, *member);
    }
}

void JSONStringToObject(const QString &text, QObject *object)
{
    if (text.isEmpty())
        return;
    // With exceptions switched off, a syntax error gives a discarded value, and the object
    // silently stays as it was. Valid JSON of the wrong shape still raises from JSONToObject.
    const TJSONValue json = TJSONValue::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded())
        return;
    JSONToObject(&json, object);
}

// "Type" is read here first because it selects the class to create; the class must be one
// FindPersistentClass knows.
std::unique_ptr<QObject> CreateObjectFromJSON(const TJSONValue &json)
{
    if (!json.is_object())
        ThrowInvalidCast();
    const TJSONValue *type = FindJSONMember(json, "Type");
    if (!type)
        throw ECustomException(QStringLiteral("JSONToObject: missing \"Type\" property"));
    if (!type->is_string())
        ThrowInvalidCast();
    const QString name = JSONStringValue(*type);
    const QMetaObject *classRef = FindPersistentClass(name);
    if (!classRef)
        throw ECustomException(QStringLiteral("JSONToObject: unregistered class \"%1\"").arg(name));
    // Held by unique_ptr, so a half-filled object is freed when JSONToObject raises.
    std::unique_ptr<QObject> object = CreateInstanceByRtti(*classRef);
    JSONToObject(&json, object.get());
    return object;
}

QString JSONToText(const TJSONValue &json)
{
    std::string out;
    WriteText(json, out);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// Null when json is not an object or lacks the member; unlike operator[], the lookup adds nothing.
// The pointer leads into the tree, and adding members to that object may invalidate it, since
// ordered_json keeps them in a vector.
const TJSONValue *FindJSONMember(const TJSONValue &json, const char *name)
{
    if (!json.is_object())
        return nullptr;
    auto it = json.find(name);
    return it == json.end() ? nullptr : &*it;
}

TJSONValue *FindJSONMember(TJSONValue &json, const char *name)
{
    // Casting const away is valid because json itself was passed as non-const; the static_cast
    // selects the const overload and prevents endless recursion.
    return const_cast<TJSONValue *>(FindJSONMember(static_cast<const TJSONValue &>(json), name));
}

// The value must be a string: for another kind get_ref throws the JSON library's own type error,
// not ECustomException. The callers here test is_string first.
QString JSONStringValue(const TJSONValue &value)
{
    return QString::fromStdString(value.get_ref<const std::string &>());
}

TJSONValue JSONString(const QString &text)
{
    return TJSONValue(text.toStdString());
}

} // namespace Tallowin
