/*
 * Reads a record's stored value and renders it in one of three forms: display text, SQL literal or
 * raw bytes. The display path runs in stages, PlainText first, then DateTimeText, then TypedText,
 * each taking over the text so far and returning it unchanged when the field's type does not
 * concern it. The functions for storage classes skip those stages and decide by the class recorded
 * for the field, not by its declared type. Only SetStoredValueText writes to the record; the
 * others keep no state, though display text also depends on the storage settings and the default
 * locale.
 */
#include "datasets/StoredValueTexts.h"

#include "datasets/TDLDataSet.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLSQLiteRecData.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "sql/SQLQuoting.h"
#include "values/SQLBlobLiterals.h"
#include "values/SQLLiterals.h"
#include "values/StoredBooleans.h"
#include "values/StoredDateTime.h"
#include "values/StoredGuids.h"
#include "values/TSQLiteStorageSettings.h"
#include "values/VariantKinds.h"

#include <QLocale>

#include <iterator>

namespace Tallowin {

namespace {

/// The number a value stands for; text is read in the invariant notation.
bool NumberOf(const QVariant &value, double &number)
{
    if (IsIntegerVariant(value) || IsFloatVariant(value)) {
        number = value.toDouble();
        return true;
    }
    bool ok = false;
    number = value.toString().trimmed().toDouble(&ok);
    return ok;
}

/// An integer in decimal, as QString::number writes it, in one allocation.
QString IntegerText(qlonglong value)
{
    // The longest result is the lowest 64-bit integer, a sign and 19 digits, so 24 units are
    // enough without a bounds check.
    char16_t digits[24];
    char16_t *end = digits + std::size(digits);
    char16_t *at = end;
    // The magnitude as unsigned: the lowest integer has none of its own type.
    quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    // Digits are written backwards from the end of the buffer: -120 stores 0, 2, 1 and then the
    // sign in front. Testing after the first round makes 0 give "0" instead of an empty text.
    do {
        *--at = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--at = u'-';
    // The constructor copies the characters, so the result does not depend on the stack buffer.
    return QString(reinterpret_cast<const QChar *>(at), end - at);
}

bool IsNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

/// The text of a value: empty for NULL and bytes, floats in the engine's notation. The stored
/// classes are read directly, as the variant's own conversion gives them: a record's value of
/// one of them is never null (a record reads NULL as an invalid variant; a field's own value,
/// which may be a null of a type, is tested for null first by its caller).
QString PlainText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return IntegerText(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::Double:
        return SQLiteFloatToText(*static_cast<const double *>(value.constData()));
    case QMetaType::QString:
        return *static_cast<const QString *>(value.constData());
    case QMetaType::QByteArray:
        return QString();
    default:
        break;
    }
    // Other variant types, such as a plain int, are tested for null before they are converted.
    if (IsNullValue(value))
        return QString();
    return IsFloatVariant(value) ? SQLiteFloatToText(value.toDouble()) : value.toString();
}

QString DateTimeText(const TField &field, const QVariant &value, const QString &plain)
{
    const TFieldType type = field.DataType();
    // Only numbers need the configured numeric kind. A date stored as text is shown as it was
    // stored, and so is a number in a field of another type.
    if ((type != TFieldType::ftDate && type != TFieldType::ftTime && type != TFieldType::ftDateTime) ||
        !(IsIntegerVariant(value) || IsFloatVariant(value)))
        return plain;
    const TNumTimeType kind = StorageSettings().NumTimeType;
    const TDateTime moment = IsIntegerVariant(value) ? IntegerTimeToDateTime(kind, value.toLongLong())
                                                     : NumericTimeToDateTime(kind, value.toDouble());
    return type == TFieldType::ftDate   ? DateToISOText(moment)
           : type == TFieldType::ftTime ? TimeToISOText(moment)
                                        : DateTimeToISOText(moment);
}

// Applies float, currency and GUID formatting; whatever fails a condition below falls through to
// the text passed in.
QString TypedText(const TField &field, const QVariant &value, const QString &text)
{
    const TFieldType type = field.DataType();
    if (type != TFieldType::ftFloat && type != TFieldType::ftCurrency && type != TFieldType::ftGuid)
        return text;
    // A float without a display format reads as its plain text, which is already made.
    if (type == TFieldType::ftFloat && IsFloatVariant(value) && field.DisplayFormat().isEmpty())
        return text;
    const bool isArray = value.typeId() == QMetaType::QByteArray;
    const bool isNull = IsNullValue(value);
    // A double holds integers exactly only up to 2^53, so 9007199254740993 would turn into
    // 9007199254740992. Integers that fail this test therefore skip the conversion to double for
    // float and currency fields alike.
    const bool unsafeInteger = IsIntegerVariant(value) && !IsSafeInteger(value.toLongLong());
    if (type == TFieldType::ftFloat && !isArray && !isNull) {
        const auto *floatField = dynamic_cast<const TFloatField *>(&field);
        const bool integerWithoutFormat = IsIntegerVariant(value) && field.DisplayFormat().isEmpty();
        double number = 0;
        // A large integer in a float column is shown exactly, and without a display format an
        // integer keeps its integer form.
        if (floatField && floatField->Precision() > 0 && !unsafeInteger && !integerWithoutFormat &&
            NumberOf(value, number))
            return field.DisplayFormat().isEmpty() ? SQLiteFloatToText(number)
                                                   : FormatFloatText(field.DisplayFormat(), number);
    } else if (type == TFieldType::ftCurrency && !isArray && !isNull && !unsafeInteger) {
        double number = 0;
        if (NumberOf(value, number)) {
            const auto *currency = dynamic_cast<const TDLCurrencyField *>(&field);
            // Two decimals are used when the field is of another class or has a negative scale; a
            // scale of 0 is kept and shows no decimals.
            const int digits = currency && currency->Scale() >= 0 ? currency->Scale() : 2;
            return QLocale().toCurrencyString(number, QString(), digits);
        }
    } else if (type == TFieldType::ftGuid && isArray) {
        // Only 16 bytes make a GUID. A blob of another length keeps the text so far, which is
        // empty because PlainText gives nothing for bytes.
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() == 16)
            return GUIDToString(StoredValueToGUID(bytes), true);
    }
    return text;
}

} // namespace

QString StoredDisplayText(const TDLSQLiteRecData *record, const TField &field)
{
    return StoredDisplayText(record, field, record ? record->GetActualValue(&field) : field.AsVariant());
}

QString StoredDisplayText(const TDLSQLiteRecData *record, const TField &field, const QVariant &value)
{
    // Without a record the value may be a typed null, and PlainText reads the stored classes
    // without a null test: a null 64-bit integer would read as "0".
    QString text = record == nullptr && IsNullValue(value) ? QString() : PlainText(value);
    // Each stage has its own try block, so a failed date conversion does not keep the next stage
    // from running. The assignment happens only on success, which leaves the earlier text intact.
    try {
        text = DateTimeText(field, value, text);
    } catch (const std::exception &) {
        // The plain text stays.
    }
    try {
        text = TypedText(field, value, text);
    } catch (const std::exception &) {
        // The text obtained so far stays.
    }
    return text;
}

// NULL succeeds with an empty text, so the result does not tell it from an empty string. For a
// blob the text is cleared as well.
bool StoredValueText(const TDLSQLiteRecData &record, const TField &field, QString &text)
{
    text.clear();
    if (record.GetStorageClass(&field) == TDLSQLiteRecData::ClassBlob)
        return false;
    text = PlainText(record.GetActualValue(&field));
    return true;
}

void SetStoredValueText(TDLSQLiteRecData &record, const TField &field, const QString &value)
{
    record.SetStorageClass(&field, TDLSQLiteRecData::ClassText);
    // The raw form is UTF-16 in the machine's byte order, two bytes per code unit and no
    // terminator, so "12x" takes 6 bytes. The byte array copies them and does not depend on the
    // caller's string.
    record.SetRawData(&field, QByteArray(reinterpret_cast<const char *>(value.utf16()), value.size() * 2));
    record.SetHasData(&field, true);
    record.SetModified(&field, true);
}

bool IsSuspiciousStoredValue(const TDLSQLiteRecData &record, const TField &field, bool hasDeclaredType)
{
    return hasDeclaredType && record.IsSuspicious(&field);
}

bool ShowsStorageClass(const TDLSQLiteRecData &record, const TField &field, bool hasDeclaredType)
{
    if (hasDeclaredType)
        return record.IsSuspicious(&field);
    // Without a declared type, text and NULL are the classes that give false.
    const int storageClass = record.GetStorageClass(&field);
    return storageClass == TDLSQLiteRecData::ClassInteger || storageClass == TDLSQLiteRecData::ClassFloat ||
           storageClass == TDLSQLiteRecData::ClassBlob;
}

QString StorageClassText(const TDLSQLiteRecData &record, const TField &field)
{
    return PlainText(record.GetActualValue(&field));
}

bool StorageClassLiteral(const TDLSQLiteRecData &record, const TField &field, QString &literal)
{
    literal.clear();
    const QVariant value = record.GetActualValue(&field);
    // The class picks the literal form, so an integer 3 is written as 3 but a float 3 as 3.0, and
    // each keeps its class when the SQL is run.
    switch (record.GetStorageClass(&field)) {
    case TDLSQLiteRecData::ClassInteger:
        literal = QString::number(value.toLongLong());
        return true;
    case TDLSQLiteRecData::ClassFloat:
        literal = FloatToSQLLiteral(value.toDouble());
        return true;
    case TDLSQLiteRecData::ClassText:
        literal = QuotedSQLString(value.toString());
        return true;
    case TDLSQLiteRecData::ClassBlob:
        // The plain blob form is needed for an empty blob: x'' is still a blob, whereas '' would
        // be read as text.
        literal = BytesToBlobLiteral(value.toByteArray());
        return true;
    default:
        return false;
    }
}

bool StorageClassBytes(const TDLSQLiteRecData &record, const TField &field, QByteArray &bytes)
{
    bytes.clear();
    if (record.GetStorageClass(&field) != TDLSQLiteRecData::ClassBlob)
        return false;
    bytes = record.GetActualValue(&field).toByteArray();
    return true;
}

QString StoredGUIDText(const TDLSQLiteRecData &record, const TField &field, bool quote, const QString &inherited)
{
    const QVariant stored = record.GetActualValue(&field);
    switch (record.GetStorageClass(&field)) {
    case TDLSQLiteRecData::ClassText:
        // The quote flag matters for text alone; the blob branch gives a literal either way.
        return quote ? QuotedSQLString(stored.toString()) : stored.toString();
    case TDLSQLiteRecData::ClassBlob: {
        const QUuid guid = StoredValueToGUID(stored);
        // A blob of 16 zero bytes is a valid stored value although its GUID counts as null, so the
        // size is tested too. The inherited text is used only when the GUID is null and the length
        // is not 16.
        return guid.isNull() && stored.toByteArray().size() != 16 ? inherited : GUIDToSQLLiteral(guid);
    }
    default:
        return inherited;
    }
}

} // namespace Tallowin
