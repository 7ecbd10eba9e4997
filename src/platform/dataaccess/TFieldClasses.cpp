/*
 * Converts between the typed accessors of a field and the native value its dataset holds, and
 * keeps the process-wide table of factories that make field objects. Getters ask the dataset for
 * the native value, and the numeric, boolean and date-time ones try a typed direct read first;
 * null comes out as an invalid variant, an empty text, zero or false. Setters narrow their input
 * step by step, text or variant to the native type, and end in one method per class that tries a
 * direct write before SetData. Blob classes go through the dataset's blob stream instead and
 * differ in how they encode text as bytes. Input that cannot be converted raises through
 * ConvertError before anything is written.
 */
#include "platform/dataaccess/TFieldClasses.h"

#include "platform/dataaccess/NativeVariants.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TMemoryStream.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <array>
#include <cmath>

namespace Tallowin {

namespace {

// The typed getters ask the dataset for the value in the field's own type first.
TDataSet::TDirectRead DirectInt64(const TField *field, qint64 &value)
{
    // A field that belongs to no dataset reports Unanswered, which sends the caller on to its
    // GetData path.
    const TDataSet *dataSet = field->DataSet();
    return dataSet ? dataSet->ReadFieldInt64(field, value) : TDataSet::TDirectRead::Unanswered;
}

TDataSet::TDirectRead DirectDouble(const TField *field, double &value)
{
    const TDataSet *dataSet = field->DataSet();
    return dataSet ? dataSet->ReadFieldDouble(field, value) : TDataSet::TDirectRead::Unanswered;
}

// The kit keeps date-times as day counts; texts go through QDateTime without a time zone.
QDateTime DayCountToQDateTime(double value)
{
    // Truncation goes toward zero and the fraction is taken without its sign, because the time of
    // day counts forward even before day zero: -1.25 is day -1 at 06:00, that is 1899-12-29 06:00.
    // For the same reason -0.25 and 0.25 give the same moment.
    const double day = std::trunc(value);
    const double fraction = std::fabs(value - day);
    qint64 msecs = static_cast<qint64>(std::llround(fraction * 86400000.0));
    qint64 days = static_cast<qint64>(day);
    // Rounding can reach a full day, which QTime cannot hold: 2.9999999999 rounds to 86400000 ms
    // and must become midnight of day 3.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        ++days;
    }
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0).addMSecs(static_cast<int>(msecs)));
}

// The inverse of DayCountToQDateTime. Before day zero the fraction is subtracted, so 1899-12-29
// 06:00 gives -1 - 0.25 = -1.25; adding it would give -0.75, which reads back as 18:00 on day 0.
double QDateTimeToDayCount(const QDateTime &value)
{
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

// One table for the process, indexed by the numeric value of TFieldType and filled on first use,
// so it does not depend on the order in which static objects are initialised. It is returned by
// reference because SetFieldClass replaces entries in place.
std::array<TFieldFactory, FieldTypeCount> &FieldClassTable()
{
    static std::array<TFieldFactory, FieldTypeCount> table = [] {
        std::array<TFieldFactory, FieldTypeCount> initial;
        // DefaultFieldClass must not look anything up through FieldClass, since that would
        // re-enter the initialisation of this static. Types without a default class get an empty
        // factory.
        for (int i = 0; i < FieldTypeCount; ++i)
            initial[static_cast<size_t>(i)] = DefaultFieldClass(static_cast<TFieldType>(i));
        return initial;
    }();
    return table;
}

// For classes whose constructor fixes the data type. The field then reports that type whatever was
// asked for: one made for ftFixedWideChar says ftWideString, and one made for ftLongWord says
// ftLargeint.
template <class T> TFieldFactory Factory()
{
    return [] { return std::unique_ptr<TField>(new T()); };
}

// For classes that serve several data types. The requested type is captured and handed to the
// constructor, because later behaviour depends on it, such as the text format TDateTimeField
// picks.
template <class T> TFieldFactory TypedFactory(TFieldType dataType)
{
    return [dataType] { return std::unique_ptr<TField>(new T(dataType)); };
}

} // namespace

// Returns a copy of the table entry. The result is empty for a value outside the table and for a
// type without a class, so test it before calling; calling an empty std::function throws.
TFieldFactory FieldClass(TFieldType dataType)
{
    const int index = static_cast<int>(dataType);
    if (index < 0 || index >= FieldTypeCount)
        return {};
    return FieldClassTable()[static_cast<size_t>(index)];
}

// Takes effect for later FieldClass calls; factories already copied out and fields already made
// stay as they are. An empty factory leaves the type without a class; to restore the default, pass
// the result of DefaultFieldClass. Values outside the table are ignored.
void SetFieldClass(TFieldType dataType, TFieldFactory factory)
{
    const int index = static_cast<int>(dataType);
    if (index >= 0 && index < FieldTypeCount)
        FieldClassTable()[static_cast<size_t>(index)] = std::move(factory);
}

// Builds the factory from the switch alone and never consults the table, so it still gives the
// default after SetFieldClass has replaced an entry.
TFieldFactory DefaultFieldClass(TFieldType dataType)
{
    using FT = TFieldType;
    switch (dataType) {
    case FT::ftString:
    case FT::ftFixedChar:
        return TypedFactory<TStringField>(dataType);
    case FT::ftWideString:
    case FT::ftFixedWideChar:
        return Factory<TWideStringField>();
    case FT::ftGuid:
        return Factory<TGuidField>();
    case FT::ftSmallint:
    case FT::ftInteger:
    case FT::ftWord:
    case FT::ftAutoInc:
    case FT::ftShortint:
    case FT::ftByte:
        return TypedFactory<TIntegerField>(dataType);
    case FT::ftLargeint:
    case FT::ftLongWord:
        return Factory<TLargeintField>();
    case FT::ftBoolean:
        return Factory<TBooleanField>();
    case FT::ftFloat:
    case FT::ftBCD:
    case FT::ftFMTBcd:
    case FT::ftExtended:
    case FT::ftSingle:
        return TypedFactory<TFloatField>(dataType);
    case FT::ftCurrency:
        return Factory<TCurrencyField>();
    case FT::ftDate:
        return Factory<TDateField>();
    case FT::ftTime:
        return Factory<TTimeField>();
    case FT::ftDateTime:
    case FT::ftTimeStamp:
        return TypedFactory<TDateTimeField>(dataType);
    case FT::ftBlob:
    case FT::ftBytes:
    case FT::ftVarBytes:
    case FT::ftTypedBinary:
    case FT::ftParadoxOle:
    case FT::ftDBaseOle:
    case FT::ftOraBlob:
        return TypedFactory<TBlobField>(dataType);
    case FT::ftMemo:
    case FT::ftFmtMemo:
    case FT::ftOraClob:
        return TypedFactory<TMemoField>(dataType);
    case FT::ftWideMemo:
        return Factory<TWideMemoField>();
    case FT::ftGraphic:
        return Factory<TGraphicField>();
    default:
        return {};
    }
}

// --- Strings -----------------------------------------------------------------------------------------

QVariant TStringField::GetAsVariant() const
{
    // Null gives an invalid variant, which keeps it apart from an empty text; GetAsString gives an
    // empty string for both.
    QVariant value;
    return GetData(&value) ? QVariant(value.toString()) : QVariant();
}

QString TStringField::GetAsString() const
{
    QVariant value;
    return GetData(&value) ? value.toString() : QString();
}

// Parses the trimmed text as a decimal number: " 42 " gives 42, "4.5" raises. A null or blank text
// raises too, where an integer field would give 0.
qint32 TStringField::GetAsInteger() const
{
    bool ok = false;
    const QString text = GetAsString().trimmed();
    const qint32 result = text.toInt(&ok);
    if (!ok)
        ConvertError(text, "integer");
    return result;
}

qint64 TStringField::GetAsLargeInt() const
{
    bool ok = false;
    const QString text = GetAsString().trimmed();
    const qint64 result = text.toLongLong(&ok);
    if (!ok)
        ConvertError(text, "integer");
    return result;
}

double TStringField::GetAsFloat() const
{
    bool ok = false;
    const QString text = GetAsString().trimmed();
    const double result = text.toDouble(&ok);
    if (!ok)
        ConvertError(text, "floating point");
    return result;
}

bool TStringField::GetAsBoolean() const
{
    const QString text = GetAsString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    // A null or blank text counts as false here, unlike in the numeric getters above, which raise
    // for it.
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0") || text.isEmpty())
        return false;
    ConvertError(text, "boolean");
}

// The other setters of this class, those for numbers and booleans included, end here. An empty
// text is passed on as a text, not turned into null.
void TStringField::SetAsStringValue(const QString &value)
{
    if (WriteTextDirect(value))
        return;
    const QVariant buffer(value);
    SetData(&buffer);
}

void TStringField::SetVariantValue(const QVariant &value)
{
    SetAsStringValue(value.toString());
}

// --- Integers ----------------------------------------------------------------------------------------

QVariant TIntegerField::GetAsVariant() const
{
    QVariant value;
    return GetData(&value) ? QVariant(NativeInt32(value)) : QVariant();
}

QString TIntegerField::GetAsString() const
{
    QVariant value;
    return GetData(&value) ? QString::number(NativeInt32(value)) : QString();
}

qint32 TIntegerField::GetAsInteger() const
{
    // The read has three outcomes: a value, an answer without a value, which becomes 0, and
    // Unanswered, where the general GetData path must be taken. The large-integer and float
    // getters of this class build on this method.
    qint64 direct = 0;
    if (const auto read = DirectInt64(this, direct); read != TDataSet::TDirectRead::Unanswered)
        return read == TDataSet::TDirectRead::Value ? static_cast<qint32>(direct) : 0;
    QVariant value;
    return GetData(&value) ? NativeInt32(value) : 0;
}

void TIntegerField::SetAsStringValue(const QString &value)
{
    // Only a truly empty text clears the field. The test comes before trimming, so a text of
    // blanks goes on to toInt, fails and raises.
    if (value.isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    const qint32 number = value.trimmed().toInt(&ok);
    if (!ok)
        ConvertError(value, "integer");
    SetAsIntegerValue(number);
}

void TIntegerField::SetVariantValue(const QVariant &value)
{
    // Text takes the string route so that an empty one makes the field null instead of failing the
    // number conversion.
    if (value.typeId() == QMetaType::QString) {
        SetAsStringValue(value.toString());
        return;
    }
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // The number is converted in 64 bits and checked before narrowing; 3000000000 raises here,
    // where a plain cast would wrap it to -1294967296. An invalid variant fails the conversion and
    // raises as well.
    if (!ok || number < INT32_MIN || number > INT32_MAX)
        ConvertError(value.toString(), "integer");
    SetAsIntegerValue(static_cast<qint32>(number));
}

void TIntegerField::SetAsIntegerValue(qint32 value)
{
    if (WriteInt64Direct(value))
        return;
    // The fallback variant must hold a 32-bit int, the native type of this class, although the
    // direct write takes the number widened to 64 bits.
    const QVariant buffer(value);
    SetData(&buffer);
}

QVariant TLargeintField::GetAsVariant() const
{
    QVariant value;
    return GetData(&value) ? QVariant(NativeInt64(value)) : QVariant();
}

QString TLargeintField::GetAsString() const
{
    QVariant value;
    return GetData(&value) ? QString::number(NativeInt64(value)) : QString();
}

// Same pattern as TIntegerField::GetAsInteger, without narrowing. The integer and float getters of
// this class convert its result.
qint64 TLargeintField::GetAsLargeInt() const
{
    qint64 direct = 0;
    if (const auto read = DirectInt64(this, direct); read != TDataSet::TDirectRead::Unanswered)
        return read == TDataSet::TDirectRead::Value ? direct : 0;
    QVariant value;
    return GetData(&value) ? NativeInt64(value) : 0;
}

void TLargeintField::SetAsStringValue(const QString &value)
{
    if (value.isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    if (!ok)
        ConvertError(value, "integer");
    SetAsLargeIntValue(number);
}

void TLargeintField::SetVariantValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        SetAsStringValue(value.toString());
        return;
    }
    // A double goes through SetAsFloatValue so that it is rounded just as a direct SetAsFloat call
    // would round it: 2.5 is stored as 3.
    if (value.typeId() == QMetaType::Double) {
        SetAsFloatValue(value.toDouble());
        return;
    }
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        ConvertError(value.toString(), "integer");
    SetAsLargeIntValue(number);
}

void TLargeintField::SetAsLargeIntValue(qint64 value)
{
    if (WriteInt64Direct(value))
        return;
    const QVariant buffer(value);
    SetData(&buffer);
}

// --- Booleans ----------------------------------------------------------------------------------------

QVariant TBooleanField::GetAsVariant() const
{
    QVariant value;
    return GetData(&value) ? QVariant(NativeBool(value)) : QVariant();
}

QString TBooleanField::GetAsString() const
{
    QVariant value;
    if (!GetData(&value))
        return {};
    return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

// Null reads as false, and any non-zero direct value as true. GetAsInteger turns the result into 1
// or 0.
bool TBooleanField::GetAsBoolean() const
{
    qint64 direct = 0;
    if (const auto read = DirectInt64(this, direct); read != TDataSet::TDirectRead::Unanswered)
        return read == TDataSet::TDirectRead::Value && direct != 0;
    QVariant value;
    return GetData(&value) && NativeBool(value);
}

// Accepts True, False, 1 and 0, ignoring case and outer blanks; a blank text makes the field null.
// Anything else, "yes" for example, raises with the untrimmed input in the message.
void TBooleanField::SetAsStringValue(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        Clear();
    else if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        SetAsBooleanValue(true);
    else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        SetAsBooleanValue(false);
    else
        ConvertError(value, "boolean");
}

void TBooleanField::SetVariantValue(const QVariant &value)
{
    // Text must not reach QVariant::toBool, which takes nearly any non-empty string as true; "yes"
    // would then be stored as true instead of raising.
    if (value.typeId() == QMetaType::QString)
        SetAsStringValue(value.toString());
    else
        SetAsBooleanValue(value.toBool());
}

void TBooleanField::SetAsBooleanValue(bool value)
{
    // The direct write carries a boolean as 1 or 0 in the 64-bit integer form, matching the
    // non-zero test in GetAsBoolean. The SetData fallback needs a real bool.
    if (WriteInt64Direct(value ? 1 : 0))
        return;
    const QVariant buffer(value);
    SetData(&buffer);
}

// --- Floats ------------------------------------------------------------------------------------------

QVariant TFloatField::GetAsVariant() const
{
    QVariant value;
    return GetData(&value) ? QVariant(NativeDouble(value)) : QVariant();
}

// Formats with FPrecision significant digits, so the text can be shorter than the stored double:
// at 15 digits the sum 0.1 + 0.2 gives "0.3". Setting the field from its own text may therefore
// change the value slightly.
QString TFloatField::GetAsString() const
{
    QVariant value;
    return GetData(&value) ? QString::number(NativeDouble(value), 'g', FPrecision) : QString();
}

double TFloatField::GetAsFloat() const
{
    double direct = 0;
    if (const auto read = DirectDouble(this, direct); read != TDataSet::TDirectRead::Unanswered)
        return read == TDataSet::TDirectRead::Value ? direct : 0.0;
    QVariant value;
    return GetData(&value) ? NativeDouble(value) : 0.0;
}

void TFloatField::GetText(QString &text, bool displayText) const
{
    Q_UNUSED(displayText);
    text = GetAsString();
}

void TFloatField::SetAsStringValue(const QString &value)
{
    if (value.isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    // The C locale is tried first so that texts made by GetAsString read back the same everywhere;
    // the default locale is only a fallback. "1,5" fails the first attempt and becomes 1.5 where
    // the comma is the decimal sign, while "1.234" is always 1.234, even where the dot groups
    // thousands.
    double number = value.trimmed().toDouble(&ok);
    if (!ok)
        number = QLocale().toDouble(value.trimmed(), &ok);
    if (!ok)
        ConvertError(value, "floating point");
    SetAsFloatValue(number);
}

void TFloatField::SetVariantValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        SetAsStringValue(value.toString());
        return;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        ConvertError(value.toString(), "floating point");
    SetAsFloatValue(number);
}

void TFloatField::SetAsFloatValue(double value)
{
    if (WriteDoubleDirect(value))
        return;
    const QVariant buffer(value);
    SetData(&buffer);
}

// --- Date-times --------------------------------------------------------------------------------------

QVariant TDateTimeField::GetAsVariant() const
{
    QVariant value;
    return GetData(&value) ? QVariant(NativeDouble(value)) : QVariant();
}

// The text is the edit form from GetText, so a subclass that overrides GetText changes this as
// well.
QString TDateTimeField::GetAsString() const
{
    QString text;
    GetText(text, false);
    return text;
}

double TDateTimeField::GetAsDateTime() const
{
    double direct = 0;
    if (const auto read = DirectDouble(this, direct); read != TDataSet::TDirectRead::Unanswered)
        return read == TDataSet::TDirectRead::Value ? direct : 0.0;
    QVariant value;
    return GetData(&value) ? NativeDouble(value) : 0.0;
}

void TDateTimeField::GetText(QString &text, bool displayText) const
{
    Q_UNUSED(displayText);
    QVariant value;
    // The caller's string may already hold something, so null has to clear it explicitly.
    if (!GetData(&value)) {
        text.clear();
        return;
    }
    // Day count 2.25 gives "1900-01-01 06:00:00", the date alone for ftDate and the time alone for
    // ftTime. The formats stop at seconds, so milliseconds do not survive a trip through the text.
    const QDateTime dateTime = DayCountToQDateTime(value.toDouble());
    if (DataType() == TFieldType::ftDate)
        text = dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    else if (DataType() == TFieldType::ftTime)
        text = dateTime.time().toString(QStringLiteral("hh:mm:ss"));
    else
        text = dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void TDateTimeField::SetAsStringValue(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        Clear();
        return;
    }
    // A full ISO date-time is tried first, then a date or a time alone. A date gets midnight; a
    // time gets day zero, so "06:00:00" is stored as 0.25, which GetText shows as the same time in
    // a ftTime field.
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dateTime.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        if (date.isValid())
            dateTime = QDateTime(date, QTime(0, 0));
        else if (time.isValid())
            dateTime = QDateTime(QDate(1899, 12, 30), time);
    }
    if (!dateTime.isValid())
        ConvertError(value, "date and time");
    SetAsDateTimeValue(QDateTimeToDayCount(dateTime));
}

void TDateTimeField::SetVariantValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        SetAsStringValue(value.toString());
        return;
    }
    // Date variants need their own branches because QVariant does not convert them to a double.
    // The date and time are taken as the QDateTime states them, with no time-zone conversion.
    if (value.typeId() == QMetaType::QDateTime) {
        SetAsDateTimeValue(QDateTimeToDayCount(value.toDateTime()));
        return;
    }
    if (value.typeId() == QMetaType::QDate) {
        SetAsDateTimeValue(QDateTimeToDayCount(QDateTime(value.toDate(), QTime(0, 0))));
        return;
    }
    bool ok = false;
    // Other values are taken as day counts already: 1.5 means 1899-12-31 12:00.
    const double number = value.toDouble(&ok);
    if (!ok)
        ConvertError(value.toString(), "date and time");
    SetAsDateTimeValue(number);
}

// The day count is passed on whole, whatever the data type; a ftDate field leaves the time out
// only when it makes its text.
void TDateTimeField::SetAsDateTimeValue(double value)
{
    if (WriteDoubleDirect(value))
        return;
    const QVariant buffer(value);
    SetData(&buffer);
}

// --- Blobs -------------------------------------------------------------------------------------------

qint64 TBlobField::BlobSize() const
{
    // Reads the whole value just to count its bytes, so avoid calling it repeatedly on large
    // blobs.
    return GetAsBytes().size();
}

QVariant TBlobField::GetAsVariant() const
{
    // Null is asked for first because GetAsBytes returns an empty array for it, which could not be
    // told from an empty blob.
    if (IsNull())
        return {};
    return QVariant(GetAsBytes());
}

QString TBlobField::GetAsString() const
{
    // Latin-1 maps each byte to one character, so arbitrary bytes survive a round trip with
    // SetAsStringValue. Characters above U+00FF have no such byte and are lost when set.
    return QString::fromLatin1(GetAsBytes());
}

// The text getters of the memo classes decode what this returns. A field without a dataset, or a
// dataset that gives no stream, yields an empty array.
QByteArray TBlobField::GetAsBytes() const
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return {};
    // The cast is needed because CreateBlobStream takes a non-const field for both modes; this
    // call only asks to read.
    std::unique_ptr<TMemoryStream> stream =
        dataSet->CreateBlobStream(const_cast<TBlobField *>(this), TBlobStreamMode::bmRead);
    return stream ? stream->Bytes() : QByteArray();
}

void TBlobField::GetText(QString &text, bool displayText) const
{
    Q_UNUSED(displayText);
    // Shows a marker instead of the contents: a type name such as ftBlob loses its first two
    // characters and becomes "(Blob)".
    text = IsNull() ? QString() : QStringLiteral("(%1)").arg(FieldTypeName(DataType()).mid(2));
}

void TBlobField::SetAsStringValue(const QString &value)
{
    SetAsBytesValue(value.toLatin1());
}

void TBlobField::SetVariantValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        SetAsBytesValue(value.toByteArray());
    else
        SetAsStringValue(value.toString());
}

// The blob classes' stream writes end here and do not pass through SetData. Without a dataset the
// call does nothing. An empty array is written as zero bytes, not turned into null; use Clear for
// that.
void TBlobField::SetAsBytesValue(const QByteArray &value)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    std::unique_ptr<TMemoryStream> stream = dataSet->CreateBlobStream(this, TBlobStreamMode::bmWrite);
    if (stream)
        stream->Write(value.constData(), value.size());
}

QVariant TMemoField::GetAsVariant() const
{
    return IsNull() ? QVariant() : QVariant(GetAsString());
}

// The encoding is what sets the memo classes apart from TBlobField: "é" is one byte there, two
// bytes in UTF-8 here, and one 16-bit unit in TWideMemoField. Getter and setter must use the same
// one.
QString TMemoField::GetAsString() const
{
    return QString::fromUtf8(GetAsBytes());
}

void TMemoField::SetAsStringValue(const QString &value)
{
    SetAsBytesValue(value.toUtf8());
}

void TMemoField::SetVariantValue(const QVariant &value)
{
    // A byte array is taken as already encoded and stored unchanged; other values become text and
    // are encoded as UTF-8.
    if (value.typeId() == QMetaType::QByteArray)
        SetAsBytesValue(value.toByteArray());
    else
        SetAsStringValue(value.toString());
}

QVariant TWideMemoField::GetAsVariant() const
{
    return IsNull() ? QVariant() : QVariant(GetAsString());
}

QString TWideMemoField::GetAsString() const
{
    // A text the record holds as a string is read without a stream and its copies of the bytes.
    if (const TDataSet *dataSet = DataSet()) {
        QString text;
        // Only a real value ends the read here. An answer without a value goes on to the stream
        // just as Unanswered does, unlike in the numeric getters.
        if (dataSet->ReadFieldText(this, text) == TDataSet::TDirectRead::Value)
            return text;
    }
    const QByteArray bytes = GetAsBytes();
    // Each pair of bytes becomes one UTF-16 unit in the machine's byte order, which is UTF-16LE on
    // little-endian hosts. The halving drops an odd last byte: 7 bytes give 3 units. The
    // constructor copies, so the text outlives bytes.
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

void TWideMemoField::SetAsStringValue(const QString &value)
{
    // Where the blob stream would take the write without raising, the dataset may write the
    // text's UTF-16 bytes as the stream would (events included), without a stream.
    const TDataSet *dataSet = DataSet();
    // The read-only and state tests must stand before WriteTextDirect, which makes the checks of
    // SetData and raises when they fail. Short-circuiting leaves those cases to the stream path
    // below.
    if (dataSet != nullptr && !ReadOnly() &&
        (dataSet->State() == TDataSetState::dsInsert || dataSet->State() == TDataSetState::dsEdit) &&
        WriteTextDirect(value))
        return;
    // size() counts UTF-16 units, so the byte length is twice that: "abc" gives 6 bytes, and a
    // character outside the basic plane takes 4. No terminator is stored. The QByteArray copies
    // the data, so it does not depend on value afterwards.
    SetAsBytesValue(QByteArray(reinterpret_cast<const char *>(value.utf16()), value.size() * 2));
}

void TWideMemoField::SetVariantValue(const QVariant &value)
{
    // A byte array must already hold UTF-16 in the byte order GetAsString expects, since it goes
    // to the stream unchanged.
    if (value.typeId() == QMetaType::QByteArray)
        SetAsBytesValue(value.toByteArray());
    else
        SetAsStringValue(value.toString());
}

} // namespace Tallowin
