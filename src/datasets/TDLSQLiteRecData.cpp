/*
 * Keeps a row's values together with the SQLite storage class of each (integer, float, text, blob
 * or null), held as a tag on the field's slot, and converts between that stored form and the type
 * the field declares. Writes set the bytes and the tag as a pair, because the same eight bytes
 * mean one thing as an integer and another as a double. Reads look up the slot and its tag, then
 * go through a short-lived view that uses an inline number or held string where there is one and
 * the raw bytes otherwise. Copies between records carry the tags along, and a full assignment also
 * takes the text encoding. A separate check reports values whose stored class does not suit the
 * field's type.
 */
#include "datasets/TDLSQLiteRecData.h"

#include "datasets/TDLDataSetData.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TField.h"
#include "values/ByteForms.h"
#include "values/DayCount.h"
#include "values/NumberParsing.h"
#include "values/StoredBooleans.h"
#include "values/StoredDateTime.h"
#include "values/StoredGuids.h"
#include "values/TFormatSettings.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QUuid>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <memory>
#include <optional>
#include <typeinfo>

namespace Tallowin {

namespace {

// Gives the field's runtime class without its namespaces, for the error text in GetField: "A::B"
// becomes "B". The field must not be null, since its dynamic type is asked for.
QString FieldClassName(const TField *field)
{
    const char *mangled = typeid(*field).name();
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer releases it with std::free
    // and not with delete.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    // Where demangling fails the mangled name is used, so the message still names something.
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

bool IsTextClass(int storageClass)
{
    return storageClass == TDLSQLiteRecData::ClassText || storageClass == TDLSQLiteRecData::ClassBlob;
}

// Reads a GUID with or without braces; an empty or unreadable text gives the null GUID, so a
// caller that must tell failure from a real null GUID uses IsGuidText.
QUuid GuidFromText(const QString &text)
{
    if (text.isEmpty())
        return QUuid();
    // Thirty-two hex digits and four hyphens make 36 characters, the form without braces. The
    // braces are added for the parser; a text of any other length goes to it unchanged.
    const QString braced = text.size() == 36 ? QLatin1Char('{') + text + QLatin1Char('}') : text;
    QUuid guid;
    return TryStringToGUID(braced, guid) ? guid : QUuid();
}

// The day of a text in the form dates are stored in, "yyyy-mm-dd", read without the general
// parser (which reads such a text as the same day); none for any other text.
std::optional<TDateTime> StoredDateDay(const QString &text)
{
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    // Reads count characters from the given position as a decimal number and refuses anything but
    // the digits 0 to 9, so signs, blanks and other scripts' digits fail. For "2024-03-05", (0, 4)
    // gives 2024, (5, 2) gives 3 and (8, 2) gives 5.
    const auto number = [&text](int from, int count, int &value) {
        value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int year = 0;
    int month = 0;
    int day = 0;
    TDateTime value = 0;
    // The digits alone do not make a date: whether the month and day exist is left to
    // TryEncodeDate. When it refuses, the caller still has the general parser to try.
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || !TryEncodeDate(year, month, day, value))
        return std::nullopt;
    return value;
}

// Tells whether the text parses as a GUID at all, which GuidFromText cannot show because it
// answers a failed parse with the null GUID. IsSuspicious relies on the difference.
bool IsGuidText(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QString braced = text.size() == 36 ? QLatin1Char('{') + text + QLatin1Char('}') : text;
    QUuid guid;
    return TryStringToGUID(braced, guid);
}

} // namespace

// A slot's stored value seen through its form: engine integers and doubles held inline and
// texts held as strings are read without building their byte form; everything else reads the
// bytes once.
class TDLSQLiteRecData::TStoredView
{
public:
    TStoredView(const TDLSQLiteRecData &record, const TField *field) : TStoredView(record, field, record.SlotOf(field))
    {}
    /// slot is the field's (SlotOf).
    TStoredView(const TDLSQLiteRecData &record, const TField *field, int slot)
        : FRecord(record), FField(field), FSlot(slot), FText(record.HeldText(FSlot))
    {
        // Filled in here and not in the initializer list: FBits is declared after FInline8, so its
        // own default of 0 would be applied later and wipe out the bits written by this call.
        FInline8 = record.HeldInline8(FSlot, FBits);
    }
    int Slot() const { return FSlot; }
    const QString *HeldText() const { return FText; }
    // Fetches the bytes at the first call and keeps the pointer for later ones. The result may
    // refer to FScratch, so it must not outlive the view, nor be used after the slot is written.
    const QByteArray &Bytes()
    {
        if (!FBytes)
            FBytes = &FRecord.RawRef(FField, FScratch);
        return *FBytes;
    }
    // Neither this nor Float looks at the storage class. On a slot holding an inline double this
    // would return its bit pattern, so callers choose the accessor by the tag first.
    qint64 Integer() { return FInline8 ? FBits : FRecord.StoredInteger(Bytes()); }
    double Float()
    {
        if (!FInline8)
            return FRecord.StoredFloat(Bytes());
        // The inline bits are the double's own representation and are copied as they are; a cast
        // from the integer would convert the number instead.
        double value = 0;
        std::memcpy(&value, &FBits, sizeof value);
        return value;
    }
    /// The bytes read as UTF-16 (what BytesToString makes of them).
    QString Text() { return FText ? *FText : BytesToString(Bytes()); }
    // Matches StoredAsText, but an inline number or held string is turned into text without
    // building its bytes first. A null gives a null string.
    QString AsText(int storageClass)
    {
        switch (storageClass) {
        case ClassInteger:
            return QString::number(Integer());
        case ClassFloat:
            return SQLiteFloatToText(Float());
        case ClassText:
        case ClassBlob:
            return Text();
        default:
            return QString();
        }
    }

private:
    // Held by reference: the view is meant for one read and must not outlive the record or span a
    // change to it.
    const TDLSQLiteRecData &FRecord;
    const TField *FField;
    int FSlot;
    const QString *FText;
    bool FInline8 = false;
    qint64 FBits = 0;
    QByteArray FScratch;
    const QByteArray *FBytes = nullptr;
};

// Puts the user's decimal separator in place of the dot: with a comma, "1.5" becomes "1,5". The
// text therefore depends on the current format settings, the same ones GetField uses to read a
// text back as a float.
QString SQLiteFloatToText(double value)
{
    QString text = GeneralFloatText(value);
    const QChar separator = UserFormatSettings().DecimalSeparator;
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

TRecDataFactory SQLiteRecDataClass()
{
    // The placement form hands the store to operator new as well as to the constructor.
    return [](TDLDataSetData *dataSetData, const TBookmarkDataFactory &bookmarkDataClass) {
        return std::unique_ptr<TDLRecData>(new (dataSetData) TDLSQLiteRecData(dataSetData, bookmarkDataClass));
    };
}

TDLSQLiteRecData::TDLSQLiteRecData(TDLDataSetData *dataSetData, const TBookmarkDataFactory &bookmarkDataClass)
    : TDLRecData(dataSetData, bookmarkDataClass)
{
    // Values are read through the storage classes, never straight from a slot.
    SetPlainValues(false);
}

// The class for writes that do not settle it themselves: the general branch of SetField,
// SetBlobData, and SetNativeData on a null slot. Dates count as text here, while SetField picks
// their class from the converted value.
int TDLSQLiteRecData::DefaultStorageClass(TFieldType dataType)
{
    switch (dataType) {
    case TFieldType::ftBoolean:
    case TFieldType::ftLargeint:
        return ClassInteger;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        return ClassFloat;
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftGuid:
        return ClassBlob;
    default:
        return ClassText;
    }
}

int TDLSQLiteRecData::GetStorageClass(const TField *field) const
{
    return TagAt(SlotOf(field));
}

void TDLSQLiteRecData::SetStorageClass(const TField *field, int value)
{
    // The tag is a single byte, so the class constants have to fit in a quint8.
    SetTagAt(SlotOf(field), static_cast<quint8>(value));
}

// GetField treats the record number slot as filled without asking for a value, so its tag must say
// integer. Left at the null class that Init gives it, the number would read as 0. A slot outside
// the record is skipped.
void TDLSQLiteRecData::SetIndex(qint64 value)
{
    TDLRecData::SetIndex(value);
    const int slot = DataSetData()->RecordNumberSlot();
    if (slot >= 0 && slot < FieldCount())
        SetTagAt(slot, ClassInteger);
}

void TDLSQLiteRecData::CopyField(const TDLRecData &source, const TField *field, const TField *sourceField)
{
    TDLRecData::CopyField(source, field, sourceField);
    // The class must follow the bytes, or the copied data would be read by the tag of the value
    // that was there before.
    if (const auto *sqliteSource = dynamic_cast<const TDLSQLiteRecData *>(&source))
        SetStorageClass(field, sqliteSource->GetStorageClass(sourceField));
}

// Text is held as UTF-16 inside the record; with an encoding set it leaves in that encoding, and
// SetNativeData decodes it on the way back. Other classes, and text without an encoding, pass
// through unchanged.
QByteArray TDLSQLiteRecData::GetNativeData(const TField *field) const
{
    QByteArray bytes = TDLRecData::GetNativeData(field);
    if (GetStorageClass(field) == ClassText && FEncoding) {
        QStringEncoder encoder(*FEncoding);
        bytes = encoder.encode(BytesToString(bytes));
    }
    return bytes;
}

void TDLSQLiteRecData::SetNativeData(const TField *field, const QByteArray &bytes)
{
    // A null slot gets its class before the text test below, which depends on it: bytes written to
    // a null ftWideString field become ClassText and are then decoded. Empty bytes leave the class
    // null.
    if (GetStorageClass(field) == ClassNull && !bytes.isEmpty())
        SetStorageClass(field, DefaultStorageClass(field->DataType()));
    if (GetStorageClass(field) == ClassText && FEncoding) {
        QStringDecoder decoder(*FEncoding);
        const QString text = decoder.decode(bytes);
        TDLRecData::SetNativeData(field, WideStringToBytes(text));
        return;
    }
    TDLRecData::SetNativeData(field, bytes);
}

void TDLSQLiteRecData::Init()
{
    TDLRecData::Init();
    SetTags(ClassNull);
}

void TDLSQLiteRecData::ResetForRefill()
{
    TDLRecData::ResetForRefill();
    // A reused record must not apply the previous row's encoding to its next contents.
    FEncoding.reset();
}

void TDLSQLiteRecData::Assign(const TDLRecData &source)
{
    TDLRecData::Assign(source);
    if (const TDLSQLiteRecData *sqliteSource = AsSQLiteRecData(&source)) {
        // The bytes copied by the base mean nothing without their classes, and native text cannot
        // be encoded without the encoding, so both come along when the source is a record of this
        // kind.
        CopyTags(*sqliteSource, sqliteSource->FieldCount());
        FEncoding = sqliteSource->FEncoding;
    }
}

// Takes one to eight bytes and gives 0 for none or more. The bytes 2C 01 read as 300, and a lone
// FF reads as 255, not -1, because the missing high bytes stay zero.
qint64 TDLSQLiteRecData::StoredInteger(const QByteArray &bytes) const
{
    if (bytes.isEmpty() || bytes.size() > 8)
        return 0;
    quint64 value = 0;
    std::memcpy(&value, bytes.constData(), static_cast<size_t>(bytes.size())); // little-endian, zero-extended
    return static_cast<qint64>(value);
}

// Only exactly eight bytes can be a double; any other length, such as a short blob in a float
// field, reads as 0.
double TDLSQLiteRecData::StoredFloat(const QByteArray &bytes) const
{
    if (bytes.size() != 8)
        return 0;
    double value = 0;
    std::memcpy(&value, bytes.constData(), 8);
    return value;
}

QString TDLSQLiteRecData::StoredAsText(int storageClass, const QByteArray &bytes) const
{
    switch (storageClass) {
    case ClassInteger:
        return QString::number(StoredInteger(bytes));
    case ClassFloat:
        return SQLiteFloatToText(StoredFloat(bytes));
    case ClassText:
    case ClassBlob:
        return BytesToString(bytes);
    default:
        return QString();
    }
}

// Returns whether the field has a value; a null buffer asks just that. Otherwise the field's type
// picks the result type and the storage class picks the conversion. Values that do not convert
// come out as zero, false, an empty text or a null GUID, while memo fields raise.
bool TDLSQLiteRecData::GetField(const TField *field, QVariant *buffer) const
{
    // GetHasData and the view on one look-up of the slot.
    const int slot = SlotOf(field);
    // The record number slot counts as filled whatever its flag says, and IsSuspicious makes the
    // same exception.
    const bool hasValue = slot == DataSetData()->RecordNumberSlot() || HasValueAt(slot);
    if (!hasValue || buffer == nullptr)
        return hasValue;
    TStoredView stored(*this, field, slot);
    const int storageClass = TagAt(stored.Slot());
    // DataSize is in bytes, two for each UTF-16 unit, and one unit is held back: 42 bytes allow 42
    // / 2 - 1 = 20 characters. A size of 0 would give -1, which is raised to 0 and yields an empty
    // text.
    const auto maxChars = [field] { return qMax(0, field->DataSize() / 2 - 1); };
    switch (field->DataType()) {
    case TFieldType::ftString:
        *buffer = stored.AsText(storageClass).left(maxChars());
        break;
    case TFieldType::ftWideString:
        if (const QString *text = stored.HeldText(); text && IsTextClass(storageClass)) {
            // A text that fits is read as held; only a longer one is cut.
            const int units = qMin(static_cast<int>(text->size()), maxChars());
            if (units <= 0)
                *buffer = QString();
            else if (units == text->size())
                *buffer = *text;
            else
                *buffer = text->left(units);
        } else if (IsTextClass(storageClass)) {
            const QByteArray &bytes = stored.Bytes();
            // The division drops an odd last byte: 7 bytes give 3 units, and since 6 is not 7 the
            // bytes are cut before they are read.
            const int units = qMin(static_cast<int>(bytes.size() / 2), maxChars());
            // A text that fits is read in place; only a longer one is cut first.
            if (units <= 0)
                *buffer = QString();
            else if (qsizetype(units) * 2 == bytes.size())
                *buffer = BytesToString(bytes);
            else
                *buffer = BytesToString(bytes.left(units * 2));
        } else {
            *buffer = stored.AsText(storageClass).left(maxChars());
        }
        break;
    case TFieldType::ftBoolean:
        switch (storageClass) {
        case ClassInteger:
        case ClassBlob:
            *buffer = stored.Integer() != 0;
            break;
        // Rounded before the test, so 0.4 is false and 0.6 is true.
        case ClassFloat:
            *buffer = std::nearbyint(stored.Float()) != 0;
            break;
        // A text that is not recognised as a boolean reads as false, the same as one that says
        // false; IsSuspicious tells the two apart.
        case ClassText: {
            bool value = false;
            *buffer = TextToBoolean(stored.Text(), value) && value;
            break;
        }
        default:
            *buffer = false;
        }
        break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        switch (storageClass) {
        case ClassInteger:
            *buffer = static_cast<double>(stored.Integer());
            break;
        case ClassFloat:
        case ClassBlob:
            *buffer = stored.Float();
            break;
        case ClassText: {
            double value = 0;
            *buffer = TryStrToFloat(stored.Text(), value, UserFormatSettings()) ? value : 0.0;
            break;
        }
        default:
            *buffer = 0.0;
        }
        break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        // The settings are read only for the values that need them (a lock and a copy).
        const auto kind = [] { return StorageSettings().NumTimeType; };
        TDateTime value = 0;
        // A stored value the conversions raise on is read as 0, so one bad date does not stop the
        // row from being read.
        try {
            switch (storageClass) {
            case ClassInteger:
                value = IntegerTimeToDateTime(kind(), stored.Integer());
                break;
            case ClassFloat:
                value = NumericTimeToDateTime(kind(), stored.Float());
                break;
            case ClassText:
                // Only a held string takes the short way. This break leaves the whole switch; a
                // text in any other form falls through to the general parser below.
                if (const QString *held = stored.HeldText()) {
                    if (const std::optional<TDateTime> day = StoredDateDay(*held)) {
                        value = *day;
                        break;
                    }
                }
                value = TextToDateTime(stored.Text(), kind());
                break;
            case ClassBlob:
                value = TextToDateTime(stored.Text(), kind());
                break;
            default:
                break;
            }
        } catch (...) {
            value = 0;
        }
        *buffer = value;
        break;
    }
    case TFieldType::ftLargeint:
        switch (storageClass) {
        case ClassInteger:
        case ClassBlob:
            *buffer = stored.Integer();
            break;
        case ClassFloat: {
            // The range test is written as a negated "less than" so that NaN, for which every such
            // comparison is false, also ends up as 0 and never reaches the cast, which would be
            // undefined for it.
            const double value = stored.Float();
            // 2^63 is the first double above the range; -2^63 is still inside it.
            if (!(value < 9223372036854775808.0) || value < -9223372036854775808.0)
                *buffer = qint64(0);
            else
                *buffer = static_cast<qint64>(std::nearbyint(value));
            break;
        }
        case ClassText: {
            // The full 64-bit range: "5000000000" reads as 5000000000.
            qint64 value = 0;
            *buffer = TryStrToInt64(stored.Text().trimmed(), value) ? value : qint64(0);
            break;
        }
        default:
            *buffer = qint64(0);
        }
        break;
    case TFieldType::ftGuid:
        switch (storageClass) {
        case ClassText:
            *buffer = QVariant::fromValue(GuidFromText(stored.Text()));
            break;
        // A blob is taken as a GUID only at its full 16 bytes; any other size gives the null GUID.
        case ClassBlob:
            *buffer = QVariant::fromValue(stored.Bytes().size() == 16 ? BytesToGUID(stored.Bytes()) : QUuid());
            break;
        default:
            *buffer = QVariant::fromValue(QUuid());
        }
        break;
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        // Reached only when a value is asked for: a null buffer or an empty field has returned
        // above, so testing a memo for null does not raise.
        throw EDatabaseError(QStringLiteral("Field %1 is a %2: blob data is not kept in the record buffer and cannot "
                                            "be read through GetFieldData. Read it with CreateBlobStream.")
                                 .arg(field->FieldName(), FieldClassName(field)));
    default:
        return TDLRecData::GetField(field, buffer);
    }
    return hasValue;
}

// Each branch leaves the bytes and the storage class in agreement. The date and GUID branches
// write the raw bytes themselves and so set the has-data and modified flags by hand; the others
// leave the value to the base.
void TDLSQLiteRecData::SetField(const TField *field, const QVariant *buffer)
{
    if (buffer == nullptr) {
        TDLRecData::SetField(field, nullptr);
        SetStorageClass(field, ClassNull);
        return;
    }
    switch (field->DataType()) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        // The sub-second part of millisecond and microsecond times is kept.
        const QVariant stored = DateTimeToStoredValue(field->DataType(), buffer->toDouble());
        SetHasData(field, true);
        SetModified(field, true);
        // The storage settings decide the form, and the type of the converted value tells which it
        // was: a string is text, a double is a float, and anything else is taken as an integer.
        if (stored.typeId() == QMetaType::QString) {
            SetRawData(field, WideStringToBytes(stored.toString()));
            SetStorageClass(field, ClassText);
        } else if (stored.typeId() == QMetaType::Double) {
            SetRawData(field, DoubleToBytes(stored.toDouble()));
            SetStorageClass(field, ClassFloat);
        } else {
            SetRawData(field, Int64ToBytes(stored.toLongLong()));
            SetStorageClass(field, ClassInteger);
        }
        return;
    }
    case TFieldType::ftGuid: {
        const QUuid guid = buffer->value<QUuid>();
        SetHasData(field, true);
        SetModified(field, true);
        // The same GUID is stored as bytes or as text with or without braces; GetField reads all
        // three back, adding braces to the bare text.
        switch (StorageSettings().GuidType) {
        case TGuidType::gtBlob:
            SetRawData(field, GUIDToBytes(guid));
            SetStorageClass(field, ClassBlob);
            break;
        case TGuidType::gtText:
            SetRawData(field, WideStringToBytes(GUIDToString(guid, false)));
            SetStorageClass(field, ClassText);
            break;
        case TGuidType::gtTextWithBraces:
            SetRawData(field, WideStringToBytes(GUIDToString(guid, true)));
            SetStorageClass(field, ClassText);
            break;
        }
        return;
    }
    default:
        SetStorageClass(field, DefaultStorageClass(field->DataType()));
        TDLRecData::SetField(field, buffer);
    }
}

// A memo whose stored value is a number is handed out as that number's text: an integer 42 gives
// the bytes of "42", not its eight stored bytes. A null memo gives no bytes, and other field types
// go straight to the base.
QByteArray TDLSQLiteRecData::GetBlobData(const TField *field) const
{
    const TFieldType type = field->DataType();
    if (type != TFieldType::ftMemo && type != TFieldType::ftWideMemo)
        return TDLRecData::GetBlobData(field);
    switch (GetStorageClass(field)) {
    case ClassInteger:
    case ClassFloat:
        return WideStringToBytes(StoredAsText(GetStorageClass(field), GetRawData(field)));
    case ClassText:
    case ClassBlob:
        return TDLRecData::GetBlobData(field);
    default:
        return QByteArray();
    }
}

bool TDLSQLiteRecData::HeldTextIsBlobText(int slot) const
{
    // GetBlobData converts numbers to text; a text or blob is its bytes.
    return IsTextClass(TagAt(slot));
}

void TDLSQLiteRecData::SetBlobData(const TField *field, const QByteArray &bytes)
{
    TDLRecData::SetBlobData(field, bytes);
    // Set whatever the length, so writing empty bytes leaves an empty text or blob class here, not
    // the null class.
    SetStorageClass(field, DefaultStorageClass(field->DataType()));
}

// Returns the value as it is stored, typed by its storage class and not by the field: the text
// "12" in an ftLargeint field comes back as a string. A null gives an invalid variant. The slot
// must be the field's own.
QVariant TDLSQLiteRecData::GetActualValueAt(const TField *field, int slot) const
{
    const int storageClass = TagAt(slot);
    // A number a field write holds inline whose byte form is its eight bytes: the value without
    // building those bytes.
    qint64 fixed = 0;
    if ((storageClass == ClassInteger || storageClass == ClassFloat) && HeldFixed(slot, fixed)) {
        // Restricted to slot types whose byte form is all eight bytes; a boolean slot, for one,
        // goes through the view below even when it is tagged as an integer.
        switch (DataSetData()->SlotType(slot)) {
        case TFieldType::ftLargeint:
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: {
            if (storageClass == ClassInteger)
                return fixed;
            double value = 0;
            std::memcpy(&value, &fixed, sizeof value);
            return value;
        }
        default:
            break;
        }
    }
    TStoredView stored(*this, field, slot);
    switch (TagAt(stored.Slot())) {
    case ClassInteger:
        return stored.Integer();
    case ClassFloat:
        return stored.Float();
    case ClassText:
        return stored.Text();
    case ClassBlob:
        return stored.Bytes();
    default:
        return QVariant();
    }
}

// True where the storage class does not suit the field's type, or where the stored text or number
// cannot be carried over to it. A field without a value is never suspicious, and neither is a type
// not listed here.
bool TDLSQLiteRecData::IsSuspicious(const TField *field) const
{
    // GetHasData on the slot found once; most answers need the storage class alone, and the
    // value is looked at only where its text or number decides.
    const int slot = SlotOf(field);
    if (slot != DataSetData()->RecordNumberSlot() && !HasValueAt(slot))
        return false;
    const int storageClass = TagAt(slot);
    const auto view = [this, field, slot] { return TStoredView(*this, field, slot); };
    switch (field->DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideString:
    case TFieldType::ftWideMemo:
        return storageClass == ClassInteger || storageClass == ClassFloat || storageClass == ClassBlob;
    // Any integer is accepted, since GetField takes every nonzero one as true; a text passes only
    // if it is recognised as a boolean.
    case TFieldType::ftBoolean: {
        if (storageClass == ClassFloat || storageClass == ClassBlob)
            return true;
        bool value = false;
        return storageClass == ClassText && !TextToBoolean(view().Text(), value);
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        // An integer in a float field is normal until a double can no longer hold it exactly:
        // beyond 2^53, 9007199254740993 would read as 9007199254740992.
        return (storageClass == ClassInteger && !IsSafeInteger(view().Integer())) || storageClass == ClassText ||
               storageClass == ClassBlob;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        // Integers and floats are ordinary ways to store a time and pass unchecked; only a text is
        // parsed, and a result of 0 counts as not readable.
        return (storageClass == ClassText && TextToDateTime(view().Text(), StorageSettings().NumTimeType) == 0) ||
               storageClass == ClassBlob;
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        return storageClass == ClassInteger || storageClass == ClassFloat || storageClass == ClassText;
    case TFieldType::ftLargeint:
        return storageClass == ClassFloat || storageClass == ClassText || storageClass == ClassBlob;
    case TFieldType::ftGuid:
        // A blob passes here without a look at its length; a text has to parse as a GUID.
        return storageClass == ClassInteger || storageClass == ClassFloat ||
               (storageClass == ClassText && !IsGuidText(view().Text()));
    default:
        return false;
    }
}

} // namespace Tallowin
