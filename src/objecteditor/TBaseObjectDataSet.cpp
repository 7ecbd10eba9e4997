/*
 * Presents a list of QObjects as dataset records: published properties of the item class become
 * fields, and a posted record is written back into its object. Opening binds the fields to
 * properties, then copies the list items into records. Record i stands for list item i, and
 * posting, deleting and refreshing rely on that match. ObjectToRecord and WriteRecordToObject are
 * the two directions, both driven by the kind that ValueKindOf assigns. While the dataset changes
 * objects itself, FWritingObjects keeps the list's notifications from refreshing records halfway.
 */
#include "objecteditor/TBaseObjectDataSet.h"

#include "foundation/ECustomException.h"
#include "foundation/JSONSerialization.h"
#include "foundation/TEvent.h"
#include "foundation/TIdentString.h"
#include "foundation/TQeltObjectList.h"
#include "foundation/TRtti.h"
#include "objecteditor/EnumerationInfo.h"
#include "objecteditor/IObjectEditorContext.h"
#include "objecteditor/TDLObjectDataSetData.h"
#include "objecteditor/TDirectoryNameProperty.h"
#include "objecteditor/TFileNameProperty.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectViewModel.h"
#include "objecteditor/TProperty.h"
#include "ui/TColor.h"
#include "values/DayCount.h"
#include "values/StoredDateTime.h"

#include <QDateTime>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSequentialIterable>

#include <algorithm>
#include <limits>
#include <optional>

namespace Tallowin {

namespace {

const QString RecNoFieldName = QStringLiteral("RecNo");

/// How a property's value travels between the object and its field.
enum class TValueKind {
    Integer,    // int, short, ushort, signed char, uchar: ftInteger
    Color,      // TColor: ftInteger
    Unsigned32, // uint: ftLargeint
    Int64,      // long, qint64: ftLargeint
    Unsigned64, // ulong, quint64: ftLargeint
    Char,       // QChar: a one-character text
    Latin1Char, // char: a one-character text
    Boolean,
    Enumeration, // the value's name
    Set,         // the members' names joined by ","
    Object,      // the object's JSON text
    Text,        // QString and the string types that convert to it
    Bytes,       // QByteArray as UTF-8
    Lines,       // QStringList, lines joined by CR LF
    Date,
    Time,
    DateTime,
    Double,
    NoField, // float: no field
};

/// The kind of a published property; unsupportedKind names the platform's type kind of a
/// property that has none.
std::optional<TValueKind> ValueKindOf(const QMetaProperty &property, QString &unsupportedKind)
{
    const QMetaType type = property.metaType();
    // An event type is a class value, so without this test it would fall through to the end and be
    // reported as tkRecord.
    if (FindEventType(type)) {
        unsupportedKind = QStringLiteral("tkMethod");
        return std::nullopt;
    }
    // Flags are tested before enumerations because isEnumType is also true for a flag property; in
    // the other order a set would be treated as a single name.
    if (property.isFlagType())
        return TValueKind::Set;
    if (property.isEnumType())
        return TValueKind::Enumeration;
    if (type.flags().testFlag(QMetaType::PointerToQObject))
        return TValueKind::Object;
    // This type and the string types below are not built into Qt and have no constant id for a
    // case label, so they are compared before the switch.
    if (type == QMetaType::fromType<TColor>())
        return TValueKind::Color;
    if (type == QMetaType::fromType<TIdentString>() || type == QMetaType::fromType<TFileName>() ||
        type == QMetaType::fromType<TDirectoryName>())
        return TValueKind::Text;
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TValueKind::Integer;
    case QMetaType::UInt:
        return TValueKind::Unsigned32;
    case QMetaType::Long:
    case QMetaType::LongLong:
        return TValueKind::Int64;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return TValueKind::Unsigned64;
    case QMetaType::QChar:
        return TValueKind::Char;
    case QMetaType::Char:
        return TValueKind::Latin1Char;
    case QMetaType::Bool:
        return TValueKind::Boolean;
    case QMetaType::QString:
        return TValueKind::Text;
    case QMetaType::QByteArray:
        return TValueKind::Bytes;
    case QMetaType::QStringList:
        return TValueKind::Lines;
    case QMetaType::QDate:
        return TValueKind::Date;
    case QMetaType::QTime:
        return TValueKind::Time;
    case QMetaType::QDateTime:
        return TValueKind::DateTime;
    case QMetaType::Double:
        return TValueKind::Double;
    // A float property counts as supported but gets neither a definition nor a binding, so a post
    // leaves it alone instead of the whole class being refused.
    case QMetaType::Float:
        return TValueKind::NoField;
    case QMetaType::QVariant:
        unsupportedKind = QStringLiteral("tkVariant");
        return std::nullopt;
    default:
        break;
    }
    // A property such as QList<int> ends here as tkDynArray; QStringList does not, since the
    // switch has already taken it. Pointers to QObject classes were taken earlier too, so
    // tkPointer is left for other pointers.
    if (QMetaType::canView(type, QMetaType::fromType<QSequentialIterable>()))
        unsupportedKind = QStringLiteral("tkDynArray");
    else if (type.flags().testFlag(QMetaType::IsPointer))
        unsupportedKind = QStringLiteral("tkPointer");
    else
        unsupportedKind = QStringLiteral("tkRecord");
    return std::nullopt;
}

[[noreturn]] void ThrowUnsupported(const QMetaProperty &property, const QString &kind)
{
    throw ECustomException(QStringLiteral("TDLObjectDataSet: Unsupported property type ") +
                           QString::fromLatin1(property.name()) + QStringLiteral(": ") + kind);
}

// BuildFieldDefs calls this for each published property, so a single unsupported one stops the
// definitions of the whole class.
TValueKind RequiredValueKind(const QMetaProperty &property)
{
    QString unsupportedKind;
    const std::optional<TValueKind> kind = ValueKindOf(property, unsupportedKind);
    if (!kind)
        ThrowUnsupported(property, unsupportedKind);
    return *kind;
}

[[noreturn]] void ThrowInvalidElement(const QString &text)
{
    throw EConvertError(QStringLiteral("Invalid property element: ") + text);
}

/// The ordinal an enumeration's value name (ignoring case, as the platform's look-up does) stands for.
int EnumerationOrdinal(const QMetaEnum &enumerator, const QString &name)
{
    // The keys are compared one by one because QMetaEnum's own look-up by name is case-sensitive.
    // The first match wins, and an unknown name raises EConvertError.
    for (int i = 0; i < enumerator.keyCount(); ++i)
        if (name.compare(QLatin1String(enumerator.key(i)), Qt::CaseInsensitive) == 0)
            return enumerator.value(i);
    ThrowInvalidElement(name);
}

QString EnumerationText(const QMetaEnum &enumerator, int value)
{
    // A value without a key gives an empty text. WriteRecordToObject skips an empty enumeration
    // text, so posting such a record leaves the unnamed value in the property.
    const char *key = enumerator.valueToKey(value);
    return key ? QString::fromLatin1(key) : QString();
}

/// The members of a set, in ordinal order, joined by "," without blanks.
QString SetText(const QMetaEnum &enumerator, int value)
{
    const TEnumerationValues members = EnumerationValues(enumerator);
    QStringList names;
    // Ordinals are bit positions here: with members at 0, 1 and 2, the value 5 (binary 101) gives
    // the first and the third name.
    for (qsizetype i = 0; i < members.Names.size(); ++i)
        if (value & (1 << members.Ordinals[i]))
            names.append(members.Names[i]);
    return names.join(QLatin1Char(','));
}

/// Reads "A,B", "[A,B]" or "" (no member); every name must be a member.
int SetValue(const QMetaEnum &enumerator, const QString &text)
{
    QString members = text.trimmed();
    // The brackets are removed only as a pair; a single one stays part of a name, which then
    // raises as an unknown member. "[]" becomes the empty text and gives 0.
    if (members.startsWith(QLatin1Char('[')) && members.endsWith(QLatin1Char(']')))
        members = members.mid(1, members.size() - 2);
    int value = 0;
    for (const QString &name : members.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString member = name.trimmed();
        if (!member.isEmpty())
            value |= EnumerationOrdinal(enumerator, member);
    }
    return value;
}

QStringList TextToLines(const QString &text)
{
    // CR LF stands first in the pattern so that the pair counts as one break. "a\r\nb\r\n" splits
    // into "a", "b" and an empty rest, which is dropped below, leaving two lines.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(lineEnd);
    // A text that ends with a line break has no empty line after it.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QVariant DayCountOrNull(const QVariant &value, bool valid)
{
    // An invalid date or time gives an empty variant, which ObjectToRecord passes on as null, so
    // an unset value is not shown as some day count.
    return valid ? QVariant(ParamValueToDateTime(value)) : QVariant();
}

/// The range of an integer property type narrower than the field's.
bool FitsIntegerProperty(int typeId, qint64 value)
{
    // The conversion to a narrower type would not refuse a number that is too large, so it is
    // caught here: a short takes -32768 to 32767 and 40000 is turned down, as is -1 for the
    // unsigned types listed.
    switch (typeId) {
    case QMetaType::Short:
        return value >= std::numeric_limits<short>::min() && value <= std::numeric_limits<short>::max();
    case QMetaType::UShort:
        return value >= 0 && value <= std::numeric_limits<ushort>::max();
    case QMetaType::SChar:
        return value >= std::numeric_limits<signed char>::min() && value <= std::numeric_limits<signed char>::max();
    case QMetaType::UChar:
        return value >= 0 && value <= std::numeric_limits<uchar>::max();
    case QMetaType::UInt:
        return value >= 0 && value <= std::numeric_limits<uint>::max();
    default:
        return true;
    }
}

/// value converted to the property's own type; raises when the conversion is impossible.
QVariant ConvertedTo(const QMetaProperty &property, QVariant value)
{
    // A value that already has the property's type skips the conversion. Otherwise convert()
    // changes the local copy in place, which is how a QString becomes a TFileName or TIdentString.
    if (value.metaType() != property.metaType() && !value.convert(property.metaType()))
        throw EConvertError(QStringLiteral("Invalid property value for %1").arg(QString::fromLatin1(property.name())));
    return value;
}

/// One property value read from a record, not yet written.
struct TPendingWrite
{
    QMetaProperty Property;
    QVariant Value;
    // When set, Value is JSON text to be read into the object the property already holds, not a
    // value to assign to the property.
    bool IsObject = false;
};

} // namespace

// Ties a data field to its property and the kind worked out once in BindFields, so copying a
// record does not test types again. Field is a plain pointer, so a binding must not outlive the
// field; InternalClose drops them.
struct TBaseObjectDataSet::TFieldBinding
{
    TField *Field = nullptr; // owned by the dataset's field list
    QMetaProperty Property;
    TValueKind Kind = TValueKind::Text;
};

TBaseObjectDataSet::TBaseObjectDataSet(QObject *parent) : TDLDataSet(parent) {}

// The dataset is closed here because virtual calls made from a base class destructor would no
// longer reach this class's InternalClose. An exception leaving a destructor would end the
// program, hence the catch. Removing the observer keeps the list from calling ListChanged on a
// destroyed dataset.
TBaseObjectDataSet::~TBaseObjectDataSet()
{
    try {
        CloseForDestruction();
    } catch (...) {
        // Nobody is left to tell.
    }
    if (FObservedList)
        FObservedList->RemoveObserver(this, &TBaseObjectDataSet::ListChanged);
}

void TBaseObjectDataSet::SetShowRecNo(bool value)
{
    if (FShowRecNo == value)
        return;
    FShowRecNo = value;
    ForgetFieldDefs();
}

// The size decides the type of the text fields in BuildFieldDefs, so a change discards definitions
// built with the old one, as long as no fields exist yet.
void TBaseObjectDataSet::SetMaxStringSize(int value)
{
    CheckInactive();
    if (FMaxStringSize == value)
        return;
    FMaxStringSize = value;
    ForgetFieldDefs();
}

void TBaseObjectDataSet::ForgetFieldDefs()
{
    // Definitions that default fields were made from follow the settings they were built with;
    // fields made by the caller keep theirs.
    if (!Active() && FieldCount() == 0)
        FieldDefs().Clear();
}

const QMetaObject &TBaseObjectDataSet::RequiredItemClass() const
{
    const QMetaObject *itemClass = GetItemClass();
    if (!itemClass)
        throw ECustomException(QStringLiteral("Unassigned object class"));
    return *itemClass;
}

// --- Field definitions -------------------------------------------------------------------------------

void TBaseObjectDataSet::BuildFieldDefs()
{
    // The class is fetched before anything is cleared, so an unassigned item class raises with the
    // old definitions still in place.
    const QMetaObject &itemClass = RequiredItemClass();
    FieldDefs().Clear();
    if (FShowRecNo)
        FieldDefs().Add(RecNoFieldName, TFieldType::ftInteger, 0, false);
    // A positive limit gives text fields of that size, while 0 or less gives memo fields with size
    // 0. With a limit of 50, a QString property becomes an ftWideString of 50.
    const TFieldType textType = FMaxStringSize > 0 ? TFieldType::ftWideString : TFieldType::ftWideMemo;
    const int textSize = std::max(FMaxStringSize, 0);
    for (const QMetaProperty &property : PublishedProperties(itemClass)) {
        const QString name = QString::fromLatin1(property.name());
        switch (RequiredValueKind(property)) {
        case TValueKind::Integer:
        case TValueKind::Color:
            FieldDefs().Add(name, TFieldType::ftInteger, 0, false);
            break;
        // An unsigned 32-bit value can reach 4294967295, beyond a signed 32-bit field, so it
        // shares the 64-bit field type.
        case TValueKind::Unsigned32:
        case TValueKind::Int64:
        case TValueKind::Unsigned64:
            FieldDefs().Add(name, TFieldType::ftLargeint, 0, false);
            break;
        case TValueKind::Char:
        case TValueKind::Latin1Char:
            FieldDefs().Add(name, TFieldType::ftWideString, 1, false);
            break;
        case TValueKind::Boolean:
            FieldDefs().Add(name, TFieldType::ftBoolean, 0, false);
            break;
        case TValueKind::Enumeration:
        case TValueKind::Set:
        case TValueKind::Object:
        case TValueKind::Text:
        case TValueKind::Bytes:
        case TValueKind::Lines:
            FieldDefs().Add(name, textType, textSize, false);
            break;
        case TValueKind::Date:
            FieldDefs().Add(name, TFieldType::ftDate, 0, false);
            break;
        case TValueKind::Time:
            FieldDefs().Add(name, TFieldType::ftTime, 0, false);
            break;
        case TValueKind::DateTime:
            FieldDefs().Add(name, TFieldType::ftDateTime, 0, false);
            break;
        case TValueKind::Double:
            FieldDefs().Add(name, TFieldType::ftFloat, 0, false);
            break;
        case TValueKind::NoField:
            break;
        }
    }
}

// Existing definitions are kept, so a new setting or item class takes effect only after
// ForgetFieldDefs has emptied the list.
void TBaseObjectDataSet::InternalInitFieldDefs()
{
    if (FieldDefs().IsEmpty())
        BuildFieldDefs();
}

// Starts from the fields the dataset really has, not from the definitions. With caller-made fields
// for some of the properties, only those are copied, and a post leaves the other properties
// untouched.
void TBaseObjectDataSet::BindFields()
{
    FBindings.clear();
    FRecNoField = nullptr;
    const QMetaObject &itemClass = RequiredItemClass();
    for (const auto &field : Fields()) {
        // Fields of other kinds, such as calculated ones, hold no property value and get no
        // binding.
        if (field->FieldKind() != TFieldKind::fkData)
            continue;
        const int index = itemClass.indexOfProperty(field->FieldName().toLatin1().constData());
        // An unknown name gives index -1, and the properties of QObject itself, such as
        // objectName, come first in the numbering; both lie below this count and stay unbound. The
        // row number is recognised here too, as it is normally no property of the item class.
        if (index < QObject::staticMetaObject.propertyCount()) {
            if (FShowRecNo && !FRecNoField && field->FieldName() == RecNoFieldName)
                FRecNoField = field.get();
            continue;
        }
        const QMetaProperty property = itemClass.property(index);
        const TValueKind kind = RequiredValueKind(property);
        if (kind != TValueKind::NoField)
            FBindings.push_back({field.get(), property, kind});
    }
}

// Makes the fields from the item class, then lets the rows of the view model set titles and
// visibility. If the model has no rows, existing fields and definitions stay as they are.
void TBaseObjectDataSet::CreateFieldsFromViewModel(const std::shared_ptr<IObjectEditorContext> &context)
{
    CheckInactive();
    const QMetaObject &itemClass = RequiredItemClass();
    const std::unique_ptr<TObjectViewModel> model = ObjectEditorClass().CreateViewModel(itemClass, context);
    // The editor answers a plain model without rows when neither the context nor the registry
    // has one; that describes no columns.
    if (!model || model->Properties().Count() == 0)
        return;
    ClearFields();
    FieldDefs().Clear();
    BuildFieldDefs();
    CreateFields();
    for (const auto &field : Fields()) {
        // A field without a row is hidden but not removed, so its value still travels between
        // object and record. This also hides RecNo unless the model has a row of that name.
        const TProperty *row = model->GetPropertyByName(field->FieldName());
        if (!row) {
            field->SetVisible(false);
            continue;
        }
        const QString title = row->GetValue(QStringLiteral("ColumnTitle"));
        if (!title.isEmpty())
            field->SetDisplayLabel(title);
        // Only the text "False", in any case, hides the field; any other text, an empty one
        // included, leaves it visible.
        field->SetVisible(
            row->GetValue(QStringLiteral("ColumnVisible")).compare(QLatin1String("False"), Qt::CaseInsensitive) != 0);
    }
}

// --- Objects and records -----------------------------------------------------------------------------

void TBaseObjectDataSet::ObjectToRecord(const QObject &item, TDLRecData &record) const
{
    for (const TFieldBinding &binding : FBindings) {
        const QVariant value = binding.Property.read(&item);
        QVariant stored;
        switch (binding.Kind) {
        case TValueKind::Integer:
            stored = value.toInt();
            break;
        case TValueKind::Color:
            stored = value.value<TColor>().Value;
            break;
        case TValueKind::Unsigned32:
            stored = qint64(value.toUInt());
            break;
        case TValueKind::Int64:
            stored = value.toLongLong();
            break;
        case TValueKind::Unsigned64:
            // Values above the signed range keep their bits: 18446744073709551615 is stored as -1,
            // and WriteRecordToObject casts -1 back to the same number.
            stored = qint64(value.toULongLong());
            break;
        case TValueKind::Char: {
            const QChar character = value.toChar();
            // A null character becomes an empty text rather than a text containing a NUL; on the
            // way back an empty text is skipped, so the property keeps it.
            stored = character.isNull() ? QString() : QString(character);
            break;
        }
        case TValueKind::Latin1Char: {
            const char character = value.value<char>();
            stored = character == 0 ? QString() : QString(QChar::fromLatin1(character));
            break;
        }
        case TValueKind::Boolean:
            stored = value.toBool();
            break;
        case TValueKind::Enumeration:
            stored = EnumerationText(binding.Property.enumerator(), value.toInt());
            break;
        case TValueKind::Set:
            stored = SetText(binding.Property.enumerator(), value.toInt());
            break;
        case TValueKind::Object:
            if (const QObject *held = value.value<QObject *>())
                stored = ObjectToJSONString(held);
            break;
        case TValueKind::Text:
            stored = value.toString();
            break;
        case TValueKind::Bytes:
            stored = QString::fromUtf8(value.toByteArray());
            break;
        case TValueKind::Lines:
            stored = value.toStringList().join(QStringLiteral("\r\n"));
            break;
        case TValueKind::Date:
            stored = DayCountOrNull(value, value.toDate().isValid());
            break;
        case TValueKind::Time:
            stored = DayCountOrNull(value, value.toTime().isValid());
            break;
        case TValueKind::DateTime:
            stored = DayCountOrNull(value, value.toDateTime().isValid());
            break;
        case TValueKind::Double:
            stored = value.toDouble();
            break;
        case TValueKind::NoField:
            continue;
        }
        // The variant is still empty for a property without an object and for an invalid date or
        // time; the field is then given no value at all.
        record.SetField(binding.Field, stored.isNull() ? nullptr : &stored);
    }
}

// Works in two passes: the first turns the fields into pending writes and raises on a bad number,
// name or conversion, the second changes the object.
void TBaseObjectDataSet::WriteRecordToObject(QObject &object) const
{
    // Every value is converted before the first one is written, so that a value the object
    // cannot take leaves the object as it was.
    std::vector<TPendingWrite> writes;
    for (const TFieldBinding &binding : FBindings) {
        const QMetaProperty &property = binding.Property;
        // A read-only property still has a field that shows its value, but nothing is written back
        // from it.
        if (!property.isWritable())
            continue;
        const TField &field = *binding.Field;
        TPendingWrite write{property, {}, false};
        switch (binding.Kind) {
        case TValueKind::Integer:
        case TValueKind::Unsigned32:
        case TValueKind::Int64: {
            const qint64 number = field.AsLargeInt();
            if (!FitsIntegerProperty(property.metaType().id(), number))
                throw ECustomException(QStringLiteral("Range check error"));
            write.Value = ConvertedTo(property, number);
            break;
        }
        case TValueKind::Unsigned64:
            write.Value = ConvertedTo(property, quint64(field.AsLargeInt()));
            break;
        case TValueKind::Color:
            write.Value = QVariant::fromValue(TColor(field.AsInteger()));
            break;
        case TValueKind::Char:
        case TValueKind::Latin1Char: {
            const QString text = field.AsString();
            // An empty field has no first character; the property keeps its value.
            if (text.isEmpty())
                continue;
            write.Value = binding.Kind == TValueKind::Char ? QVariant(text.front())
                                                           : QVariant::fromValue(text.front().toLatin1());
            break;
        }
        case TValueKind::Boolean:
            write.Value = field.AsBoolean();
            break;
        case TValueKind::Enumeration: {
            const QString text = field.AsString();
            // An empty text names no value, so the property is left alone.
            if (text.isEmpty())
                continue;
            write.Value = EnumerationOrdinal(property.enumerator(), text);
            break;
        }
        case TValueKind::Set:
            // Unlike for an enumeration, an empty text is a value here: it clears all members.
            write.Value = SetValue(property.enumerator(), field.AsString());
            break;
        case TValueKind::Object:
            write.Value = field.AsString();
            write.IsObject = true;
            break;
        case TValueKind::Text:
            write.Value = ConvertedTo(property, field.AsString());
            break;
        case TValueKind::Bytes:
            write.Value = field.AsString().toUtf8();
            break;
        case TValueKind::Lines:
            write.Value = TextToLines(field.AsString());
            break;
        case TValueKind::Date:
        case TValueKind::Time:
        case TValueKind::DateTime: {
            if (field.IsNull()) {
                // A variant made from the bare type holds a default value, for these types an
                // invalid date or time, which ObjectToRecord turns into null again.
                write.Value = QVariant(property.metaType());
                break;
            }
            // The day count is split into calendar and clock parts, from which each kind takes
            // what it needs. The QDateTime built from them is in local time, whatever time zone
            // the property's earlier value had.
            const TDateTimeParts parts = DecodeDateTime(field.AsDateTime());
            const QDate date(parts.Year, parts.Month, parts.Day);
            const QTime time(parts.Hour, parts.Minute, parts.Second, parts.MilliSecond);
            if (binding.Kind == TValueKind::Date)
                write.Value = date;
            else if (binding.Kind == TValueKind::Time)
                write.Value = time;
            else
                write.Value = QDateTime(date, time);
            break;
        }
        case TValueKind::Double:
            write.Value = field.AsFloat();
            break;
        case TValueKind::NoField:
            continue;
        }
        writes.push_back(std::move(write));
    }
    // The objects' own readers can still refuse a text; they go first, so that a refusal comes
    // before any plain value is written.
    std::stable_partition(writes.begin(), writes.end(), [](const TPendingWrite &write) { return write.IsObject; });
    // Within the object texts and within the plain values the stable partition keeps the order of
    // the bindings, so setters of plain properties run in field order.
    for (const TPendingWrite &write : writes) {
        if (write.IsObject) {
            // The text goes into the object the property holds; with none, nothing is written.
            if (QObject *held = write.Property.read(&object).value<QObject *>())
                JSONStringToObject(write.Value.toString(), held);
        } else if (!write.Property.write(&object, write.Value)) {
            throw ECustomException(QStringLiteral("The value of property %1 was not accepted")
                                       .arg(QString::fromLatin1(write.Property.name())));
        }
    }
}

// Gives the caller a separate object and leaves the list untouched. It reads the active record, so
// values entered but not yet posted are included. When the dataset is closed or has no active
// record, the object has just the defaults of its class.
std::unique_ptr<QObject> TBaseObjectDataSet::ActiveRecordToObject()
{
    std::unique_ptr<QObject> object = CreateInstanceByRtti(RequiredItemClass());
    if (Active() && GetActiveRecData())
        WriteRecordToObject(*object);
    return object;
}

// --- Opening and the records -------------------------------------------------------------------------

std::unique_ptr<TDLDataSetData> TBaseObjectDataSet::CreateDataSetData()
{
    return std::make_unique<TDLObjectDataSetData>(this);
}

void TBaseObjectDataSet::InternalOpen()
{
    // The order matters: BindFields needs the fields in place after the base call, and FillRecords
    // copies nothing without bindings.
    TDLDataSet::InternalOpen();
    BindFields();
    FillRecords();
}

void TBaseObjectDataSet::InternalClose()
{
    TDLDataSet::InternalClose();
    // The bindings and the row number field are plain pointers into the field list, so they are
    // dropped on closing; the next opening binds afresh.
    FBindings.clear();
    FRecNoField = nullptr;
    FEditingObject = nullptr;
}

void TBaseObjectDataSet::FillRecords()
{
    TDLDataSetData *store = DataSetData();
    if (!store)
        return;
    store->Clear();
    // A null item still gets a record, only without values. Skipping it would shift the later
    // records away from their list items, and edits would land in the wrong object.
    for (int i = 0; i < GetItemCount(); ++i) {
        std::unique_ptr<TDLRecData> record = CreateRecData();
        if (const QObject *item = GetItem(i))
            ObjectToRecord(*item, *record);
        store->Append(std::move(record));
    }
    NumberRecords();
}

// Numbers the rows from 1 in store order. It runs after each fill, post and delete because an
// insertion or removal shifts the rows behind it: deleting the second of four turns numbers 3 and
// 4 into 2 and 3. Without a RecNo field it does nothing.
void TBaseObjectDataSet::NumberRecords()
{
    TDLDataSetData *store = DataSetData();
    if (!store || !FRecNoField)
        return;
    for (int i = 0; i < store->Count(); ++i) {
        const QVariant number = i + 1;
        if (TDLRecData *record = store->GetItems(i))
            record->SetField(FRecNoField, &number);
    }
}

QObject *TBaseObjectDataSet::ItemAtCursor() const
{
    // FCurRec counts store records and is used directly as the list index. A cursor on no record,
    // such as -1, or one beyond a list that has become shorter gives null.
    return FCurRec >= 0 && FCurRec < GetItemCount() ? GetItem(FCurRec) : nullptr;
}

void TBaseObjectDataSet::InternalRefresh()
{
    // The records are rebuilt from the list as it is now; Refresh then re-reads the buffers
    // around the cursor, which stays on its store index while that still exists.
    FillRecords();
    const int count = GetUnfilteredCount();
    // The empty store is handled apart because std::clamp needs a lower bound that does not exceed
    // the upper one. With the cursor at 4 and three records left, it moves to 2.
    FCurRec = count == 0 ? -1 : std::clamp(FCurRec, 0, count - 1);
}

void TBaseObjectDataSet::RefreshRecords()
{
    if (!Active())
        return;
    // The number is taken before Refresh and restored afterwards within the new count, counting
    // from 1: row 5 of a list that has shrunk to three becomes row 3.
    const int recNo = RecNo();
    Refresh();
    const int count = RecordCount();
    if (count > 0)
        SetRecNo(std::clamp(recNo, 1, count));
}

void TBaseObjectDataSet::ReloadItems()
{
    if (!Active())
        return;
    // A running edit is given up first, since its buffer belongs to a row that is about to be
    // rebuilt.
    Cancel();
    RefreshRecords();
}

// --- Editing -----------------------------------------------------------------------------------------

void TBaseObjectDataSet::InternalEdit()
{
    TDLDataSet::InternalEdit();
    // The object is remembered, not its index, because the list may change during the edit and
    // FCurRec could then stand for another object.
    FEditingObject = ItemAtCursor();
}

void TBaseObjectDataSet::InternalCancel()
{
    TDLDataSet::InternalCancel();
    FEditingObject = nullptr;
}

void TBaseObjectDataSet::DoOnNewRecord()
{
    // A new row shows the defaults of the item class.
    if (TDLRecData *record = GetActiveRecData()) {
        // The instance only supplies the default values and is gone at the end of this block;
        // InternalPost creates the object that joins the list. The base call comes last, so
        // whatever it sets builds on these defaults.
        const std::unique_ptr<QObject> defaults = CreateInstanceByRtti(RequiredItemClass());
        ObjectToRecord(*defaults, *record);
    }
    TDLDataSet::DoOnNewRecord();
}

void TBaseObjectDataSet::InternalPost()
{
    TDLRecData *active = GetActiveRecData();
    if (!active)
        throw ECustomException(QStringLiteral("Post needs an active record"));
    {
        // Writing properties can make the list report a modified item, which ListChanged ignores
        // while this flag is set. The rollback resets it on leaving the block, also after an
        // exception.
        const QScopedValueRollback<bool> writing(FWritingObjects, true);
        if (State() == TDataSetState::dsEdit) {
            // The object the edit began on, unless it has left the list meanwhile.
            QObject *target = FEditingObject;
            // Membership is checked before the pointer is used, since the object may have been
            // removed and destroyed. The item now at the cursor takes its place; if there is none,
            // no object is written.
            if (!target || !GetItems() || GetItems()->IndexOf(target) < 0)
                target = ItemAtCursor();
            if (target) {
                WriteRecordToObject(*target);
                // The object is read back because its setters may have adjusted a value, and
                // because skipped fields, such as an emptied enumeration, must show what the
                // property still holds.
                ObjectToRecord(*target, *active);
            }
        } else if (State() == TDataSetState::dsInsert) {
            // The object is filled before it joins the list, so a value that cannot be converted
            // raises with the list unchanged, and the unique_ptr frees the object. The plain
            // pointer is kept for reading back after ownership has moved on.
            std::unique_ptr<QObject> created = CreateInstanceByRtti(RequiredItemClass());
            WriteRecordToObject(*created);
            QObject *item = created.get();
            // A record flagged bfEOF is appended. Otherwise the object goes in at the cursor: with
            // FCurRec 2 it becomes item 2, and the former item 2 moves to 3.
            const bool atEnd = active->BookmarkFlag() == TBookmarkFlag::bfEOF;
            if (!atEnd && FCurRec >= 0 && FCurRec < GetItemCount())
                InsertItem(FCurRec, std::move(created));
            else
                AddItem(std::move(created));
            ObjectToRecord(*item, *active);
        }
    }
    // The base call comes after the objects are written, so an exception above stops the post
    // before it. The rows are renumbered last, when a new record has its place in the store.
    TDLDataSet::InternalPost();
    FEditingObject = nullptr;
    NumberRecords();
}

void TBaseObjectDataSet::InternalDelete()
{
    // The row's object goes too, also while its record is being edited; otherwise every later
    // row would show the next object.
    if (ItemAtCursor()) {
        const QScopedValueRollback<bool> writing(FWritingObjects, true);
        // The list item is removed before the base call, while FCurRec still holds the index of
        // the row to delete.
        DeleteItem(FCurRec);
    }
    TDLDataSet::InternalDelete();
    FEditingObject = nullptr;
    NumberRecords();
}

// --- Following the list ------------------------------------------------------------------------------

void TBaseObjectDataSet::ItemsChanged(TQeltObjectListBase *list)
{
    // One list is observed at a time: the old one loses its observer before the pointer changes,
    // and passing the same list again does not register twice. Null ends the observing.
    if (FObservedList != list) {
        if (FObservedList)
            FObservedList->RemoveObserver(this, &TBaseObjectDataSet::ListChanged);
        FObservedList = list;
        if (list)
            list->AddObserver(this, &TBaseObjectDataSet::ListChanged);
    }
    // At most one of these two calls has an effect: ForgetFieldDefs acts only on a closed dataset,
    // ReloadItems only on an open one.
    ForgetFieldDefs();
    ReloadItems();
}

void TBaseObjectDataSet::ListChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    // Only property changes of items are followed; the dataset's own writes read the object
    // back themselves.
    if (action == TQeltCollectionNotification::qnModified && item && !FWritingObjects)
        RefreshItem(item);
}

// Copies one changed object into its stored record and into the buffers showing it, without a full
// refresh, so a running edit survives.
void TBaseObjectDataSet::RefreshItem(QObject *item)
{
    TQeltObjectListBase *list = GetItems();
    TDLDataSetData *store = DataSetData();
    if (!Active() || !item || !list || !store)
        return;
    const int index = list->IndexOf(item);
    // An item may already be in the list while the store has no record for it yet; then there is
    // nothing to update.
    TDLRecData *stored = index >= 0 && index < store->Count() ? store->GetItems(index) : nullptr;
    if (!stored)
        return;
    ObjectToRecord(*item, *stored);
    // The buffers that show this record take its new values, except the one being edited: the
    // cursor does not move, which would post or cancel the user's edit.
    const bool editing = State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert;
    // The two flags pick the event sent at the end. If no buffer shows the record, both stay false
    // and the whole dataset is reported as changed.
    bool activeChanged = false;
    bool othersChanged = false;
    for (int i = 0; i < BufferedRecordCount(); ++i) {
        // The row being edited keeps the user's input, although its stored record already has the
        // new values.
        if (editing && i == ActiveRecord())
            continue;
        auto *buffer = static_cast<TDLRecData *>(Buffer(i));
        // Only a buffer flagged bfCurrent stands for a stored record; its bookmark, not its
        // position i, tells which one.
        if (buffer->BookmarkFlag() != TBookmarkFlag::bfCurrent ||
            store->GetBookmarkIndex(buffer->BookmarkData()->GetBookmark()) != index)
            continue;
        buffer->Assign(*stored);
        buffer->UpdateBookmark(index);
        buffer->SetIndex(stored->Index());
        (i == ActiveRecord() ? activeChanged : othersChanged) = true;
    }
    // Links that keep rows of their own beyond the buffers are told of the whole dataset unless
    // only the browsed record changed.
    if (activeChanged && !othersChanged && !editing)
        DataEvent(TDataEvent::deRecordChange, 0);
    else
        DataEvent(TDataEvent::deDataSetChange, 0);
}

} // namespace Tallowin
