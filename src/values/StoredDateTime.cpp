/*
 * Turns day counts into the numbers and ISO texts a SQLite cell holds, and back again. Writing
 * starts at DateTimeToStoredValue, which takes a numeric kind or a text form from the settings.
 * Reading starts at StoredValueToDateTime, which goes by the storage class of the cell and hands
 * integers, reals and texts to separate readers. A text is tried as a number first, then
 * normalised, then parsed as a date. The numeric conversions can raise on overflow, while the cell
 * and text readers catch that and give 0.
 */
#include "values/StoredDateTime.h"

#include "values/ByteForms.h"
#include "values/EIntOverflow.h"
#include "values/NumberParsing.h"
#include "values/TextHelpers.h"

#include <QDateTime>

#include <cmath>
#include <optional>

namespace Tallowin {

namespace {

constexpr qint64 SecondsPerDay = 86400;
constexpr qint64 MicroSecondsPerDay = 86400000000;
constexpr qint64 MilliSecondsPerDay = 86400000;

// Adds the epoch on the linear scale and converts to a day count last, because below zero the two
// scales differ: linear -0.25 is 18:00 on 1899-12-29, which as a day count is -1.75.
TDateTime FromUnixLinear(double linearDaysSince1970)
{
    return LinearDaysToDayCount(static_cast<double>(UnixEpochDayCount) + linearDaysSince1970);
}

bool IsAsciiDigitIn(QChar ch, char16_t low, char16_t high)
{
    return ch >= QChar(low) && ch <= QChar(high);
}

// Looks at the first eight characters alone, so a time may follow. The leading digits limit the
// year to 1000..2999, but month and day are just roughly screened: 20241939 passes here and is
// left for the encoder to judge.
bool IsCompactDate(const QString &text)
{
    if (text.size() < 8)
        return false;
    return IsAsciiDigitIn(text[0], u'1', u'2') && IsAsciiDigit(text[1]) && IsAsciiDigit(text[2]) &&
           IsAsciiDigit(text[3]) && IsAsciiDigitIn(text[4], u'0', u'1') && IsAsciiDigit(text[5]) &&
           IsAsciiDigitIn(text[6], u'0', u'3') && IsAsciiDigit(text[7]);
}

// One part of a date or time text, read with the floating-point reader and rounded; false when
// it is no number or lies outside 0..65535.
bool ReadPart(const QString &text, int &value)
{
    double number = 0;
    if (!TryStrToFloat(text.trimmed(), number, TFormatSettings::Invariant()))
        return false;
    const double rounded = std::nearbyint(number);
    // Tested after rounding, so "-0.4" still counts as 0. The upper bound keeps the cast to int in
    // range.
    if (rounded < 0 || rounded > 65535)
        return false;
    value = static_cast<int>(rounded);
    return true;
}

// Normalises a text that is not a number into "yyyy-mm-dd hh:nn:ss.zzz" shape as far as the
// text allows; the date and time readers check the shape.
QString NormaliseDateTimeText(QString text)
{
    // Has to go before the parser runs: in "10:20:30Z" the Z would be left over after the seconds
    // and fail as milliseconds.
    if (text.endsWith(u'Z', Qt::CaseInsensitive))
        text.chop(1);

    if (IsCompactDate(text)) {
        // The later position is filled first so that the earlier one does not shift: 20240131
        // becomes 202401-31, then 2024-01-31.
        text.insert(6, u'-');
        text.insert(4, u'-');
    }

    // A time-zone offset after the time ("+02:00", "-0500") is dropped, not applied. Positions
    // before the 11th character belong to the date, whose "-" must stay.
    qsizetype position = text.size(); // 1-based position of the character looked at
    // Walks back over digits and colons to the character before them. In "2024-01-31 10:20+02:00"
    // it stops at the plus, position 17, and the text is cut to its first 16 characters. Without
    // an offset it stops at a space, a T or a point and nothing is cut.
    while (position >= 11 && (IsAsciiDigit(text[position - 1]) || text[position - 1] == u':'))
        --position;
    if (position >= 11 && (text[position - 1] == u'+' || text[position - 1] == u'-'))
        text.truncate(position - 1);

    // Seconds written with their fraction but without the point: 10:20:30123.
    const qsizetype lastColon = text.lastIndexOf(u':');
    // Runs after the offset is gone, because the colon inside "+02:00" would otherwise be the last
    // one. In 10:20:30123 the last colon is at index 5 and index 8 is a digit, so the point goes
    // in there and gives 10:20:30.123. A text that already has its point is left alone.
    if (lastColon >= 0 && text.size() - lastColon - 1 >= 3 && IsAsciiDigit(text[lastColon + 3]))
        text.insert(lastColon + 3, u'.');

    text.replace(QChar(u'T'), QChar(u' '), Qt::CaseSensitive);
    return text;
}

// Eats the text from the front, part by part. "2024-01-31 10:20:30.5" shrinks to "01-31
// 10:20:30.5", "31 10:20:30.5", "10:20:30.5", "20:30.5", "30.5" and "5". A hyphen anywhere means
// that a date must come first. Parts the text does not give keep the defaults of TDateTimeParts,
// and result is written by the encoder at the end.
bool ParseDateTimeText(QString text, TDateTime &result)
{
    TDateTimeParts parts;
    const bool hasDate = text.contains(u'-');
    if (hasDate) {
        // The first hyphen must be at index 4, so a two-digit year or a leading minus sign is
        // refused.
        if (text.indexOf(u'-') != 4 || !ReadPart(text.left(4), parts.Year))
            return false;
        text.remove(0, 5);
        if (text.indexOf(u'-') != 2 || !ReadPart(text.left(2), parts.Month))
            return false;
        text.remove(0, 3);
        if (!ReadPart(text.left(2), parts.Day))
            return false;
        // Takes the two day characters and whatever single character follows them; with a bare
        // date the text simply becomes empty.
        text.remove(0, 3);
    }

    text = text.trimmed();
    if (!text.isEmpty()) {
        if (text.indexOf(u':') != 2 || !ReadPart(text.left(2), parts.Hour))
            return false;
        text.remove(0, 3);
        const qsizetype colon = text.indexOf(u':');
        // No further colon means that the text ends with the minutes, as in "10:20". If there is
        // one, it must follow two characters, so "10:2:30" fails.
        if ((colon != -1 && colon != 2) || !ReadPart(text.left(2), parts.Minute))
            return false;
        text.remove(0, 2);
        if (text.startsWith(u':'))
            text.remove(0, 1);
        text = text.trimmed();
        if (!text.isEmpty()) {
            const qsizetype point = text.indexOf(u'.');
            // The same rule as for minutes: the fraction is optional, but its point must come
            // right after two characters of seconds.
            if ((point != -1 && point != 2) || !ReadPart(text.left(2), parts.Second))
                return false;
            text.remove(0, 2);
            if (text.startsWith(u'.'))
                text.remove(0, 1);
            text = text.trimmed();
            // Three characters of milliseconds, as written: ".5" is 5 ms, ".500" is 500 ms.
            if (!text.isEmpty() && !ReadPart(text.left(3), parts.MilliSecond))
                return false;
        }
    }

    if (hasDate)
        return TryEncodeDateTime(parts, result);
    return TryEncodeTime(parts.Hour, parts.Minute, parts.Second, parts.MilliSecond, result);
}

// Pads but does not cut: 7 gives "07", and a longer number keeps its digits.
QString TwoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

QString DatePartText(const TDateTimeParts &parts)
{
    const QChar separator = GetISOFormatSettings().DateSeparator;
    // Widened to 64 bits before the sign is turned, as the lowest int has no positive counterpart.
    // The minus stands outside the padding: -5 gives "-0005".
    const QString year = parts.Year < 0 ? u'-' + QString::number(-qint64(parts.Year)).rightJustified(4, u'0')
                                        : QString::number(parts.Year).rightJustified(4, u'0');
    return year + separator + TwoDigits(parts.Month) + separator + TwoDigits(parts.Day);
}

QString TimePartText(const TDateTimeParts &parts)
{
    const QChar separator = GetISOFormatSettings().TimeSeparator;
    // Milliseconds need all three digits, because the parser reads the digits after the point as a
    // plain number: 5 ms is written ".005" and comes back as 5.
    return TwoDigits(parts.Hour) + separator + TwoDigits(parts.Minute) + separator + TwoDigits(parts.Second) + u'.' +
           QString::number(parts.MilliSecond).rightJustified(3, u'0');
}

// The type put into the QVariant decides how the value is read back: the Julian day and ntBorland
// give a double, the Unix kinds and ticks a qint64. A kind outside the named ones is written as a
// Julian day.
QVariant NumericTimeValue(TNumTimeType kind, TDateTime value)
{
    switch (kind) {
    case TNumTimeType::ntJulianDay:
        return DateTimeToJulianDay(value);
    case TNumTimeType::ntUnixTimeSec:
        return DateTimeToUnixTime(value, 1);
    case TNumTimeType::ntUnixTimeMilliSec:
        return DateTimeToUnixTime(value, 1000);
    case TNumTimeType::ntUnixTimeMicroSec:
        return DateTimeToUnixTime(value, 1000000);
    case TNumTimeType::ntBorland:
        return value;
    case TNumTimeType::ntMicrosoftTicks:
        return DateTimeToMicrosoftTicks(value);
    }
    return DateTimeToJulianDay(value);
}

} // namespace

double DateTimeToJulianDay(TDateTime value)
{
    // Goes through linear days so that dates before the zero day come out right: day count -1.75
    // is linear -0.25, which gives 2415018.25.
    return DayCountToLinearDays(value) + JulianDayOfDayCountZero;
}

TDateTime JulianDayToDateTime(double julianDay)
{
    return LinearDaysToDayCount(julianDay - JulianDayOfDayCountZero);
}

qint64 DateTimeToMicrosoftTicks(TDateTime value)
{
    // Rounds before the offset is added, and adds it as an integer: near 6e17 neighbouring doubles
    // are 128 ticks apart. Day count 1 gives 864000000000 + 599264352000000000 =
    // 599265216000000000.
    const qint64 ticks = RoundToInt64(DayCountToLinearDays(value) * static_cast<double>(MicrosoftTicksPerDay));
    return CheckedAdd(ticks, MicrosoftTicksAtDayCountZero);
}

TDateTime MicrosoftTicksToDateTime(qint64 ticks)
{
    // Subtracted in integers for the same reason as in DateTimeToMicrosoftTicks; the smaller
    // difference loses less as a double.
    const qint64 sinceZero = CheckedSub(ticks, MicrosoftTicksAtDayCountZero);
    return LinearDaysToDayCount(static_cast<double>(sinceZero) / static_cast<double>(MicrosoftTicksPerDay));
}

qint64 DateTimeToUnixTime(TDateTime value, qint64 unitsPerSecond)
{
    if (unitsPerSecond == 1) {
        // Round to the microsecond first, so that 2.000 s held as 1.99999999 s stays 2 s,
        // then drop the fraction of the second towards 1970.
        const qint64 micro =
            CheckedSub(DayCountToUnits(value, MicroSecondsPerDay), UnixEpochDayCount * MicroSecondsPerDay);
        return micro / 1000000;
    }
    // Milliseconds and microseconds are rounded straight to their unit. With 1000 units per
    // second, day count 25570.5 lies 1.5 days after the epoch and gives 129600000.
    const qint64 unitsPerDay = SecondsPerDay * unitsPerSecond;
    return CheckedSub(DayCountToUnits(value, unitsPerDay), UnixEpochDayCount * unitsPerDay);
}

// Serves REAL cells and also numbers found in texts. The Unix kinds are divided down to seconds
// before rounding, so 1400 ms becomes 1 s here, whereas IntegerTimeToDateTime keeps the 0.4 s.
TDateTime NumericTimeToDateTime(TNumTimeType kind, double value)
{
    switch (kind) {
    case TNumTimeType::ntJulianDay:
        return JulianDayToDateTime(value);
    case TNumTimeType::ntUnixTimeSec:
        return FromUnixLinear(static_cast<double>(RoundToInt64(value)) / SecondsPerDay);
    case TNumTimeType::ntUnixTimeMilliSec:
        return FromUnixLinear(static_cast<double>(RoundToInt64(value / 1000)) / SecondsPerDay);
    case TNumTimeType::ntUnixTimeMicroSec:
        return FromUnixLinear(static_cast<double>(RoundToInt64(value / 1000000)) / SecondsPerDay);
    case TNumTimeType::ntBorland:
        return value;
    case TNumTimeType::ntMicrosoftTicks:
        return MicrosoftTicksToDateTime(RoundToInt64(value));
    }
    return 0;
}

// Splits milliseconds and microseconds into whole seconds and a remainder and adds both as
// fractions of a day: 1500 ms is 1/86400 + 500/86400000. An integer Julian day falls on noon:
// 2440588 gives 25569.5, midday on 1970-01-01.
TDateTime IntegerTimeToDateTime(TNumTimeType kind, qint64 value)
{
    switch (kind) {
    case TNumTimeType::ntJulianDay:
        return JulianDayToDateTime(static_cast<double>(value));
    case TNumTimeType::ntUnixTimeSec:
        return FromUnixLinear(static_cast<double>(value) / SecondsPerDay);
    case TNumTimeType::ntUnixTimeMilliSec:
        // C++ division truncates towards zero and % keeps the dividend's sign: -1500 ms is
        // 1.5 s before 1970.
        return FromUnixLinear(static_cast<double>(value / 1000) / SecondsPerDay +
                              static_cast<double>(value % 1000) / MilliSecondsPerDay);
    case TNumTimeType::ntUnixTimeMicroSec:
        return FromUnixLinear(static_cast<double>(value / 1000000) / SecondsPerDay +
                              static_cast<double>(value % 1000000) / MicroSecondsPerDay);
    case TNumTimeType::ntBorland:
        return static_cast<double>(value);
    case TNumTimeType::ntMicrosoftTicks:
        return MicrosoftTicksToDateTime(value);
    }
    return 0;
}

namespace {

// A number read from a text is a date only when it lies in the years 1 to 9999, the dates the
// conversions can show; any other (a Julian day of 6.7e12 days) is unreadable text.
std::optional<TDateTime> ShowableDateTime(TDateTime value)
{
    constexpr double FirstDay = -693593; // 0001-01-01
    constexpr double LastDay = 2958465;  // 9999-12-31
    // The bounds are one day wider on both sides and exclusive, because a time of day moves the
    // count away from zero: 18:00 on the first day is -693593.75. The finite test comes first, as
    // NaN would pass both comparisons.
    if (!std::isfinite(value) || value <= FirstDay - 1 || value >= LastDay + 1)
        return std::nullopt;
    const TDateTimeParts parts = DecodeDateTime(value);
    if (parts.Year < 1 || parts.Year > 9999)
        return std::nullopt;
    return value;
}

} // namespace

TDateTime TextToDateTime(const QString &text, TNumTimeType kind, const TFormatSettings &userFormat)
{
    try {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return 0;
        // Stored numbers are written with "." whatever the user's locale, so that notation is
        // tried first; the user's own notation serves what a user types.
        double number = 0;
        // A number no date shows is read as a date text (a compact YYYYMMDD date), else it is 0.
        if (TryStrToFloat(trimmed, number, TFormatSettings::Invariant()) ||
            TryStrToFloat(trimmed, number, userFormat)) {
            // The kind decides whether a compact date is taken for a number. As a Julian day,
            // 20240131 lies far beyond the year 9999 and goes on to the date parser, which gives
            // 2024-01-31. As Unix seconds it is a showable moment on 1970-08-23, and that is
            // returned.
            if (const std::optional<TDateTime> value = ShowableDateTime(NumericTimeToDateTime(kind, number)))
                return *value;
        }
        TDateTime result = 0;
        if (!ParseDateTimeText(NormaliseDateTimeText(trimmed), result))
            return 0;
        return result;
    } catch (...) {
        // A number too large for Int64 in the given kind also ends here and is not tried as a date
        // text.
        return 0;
    }
}

// Only the writers take their separators from here; the parser has "-" and ":" written into it.
// Changing them here alone would produce texts that ParseDateTimeText refuses.
TFormatSettings GetISOFormatSettings()
{
    TFormatSettings result = TFormatSettings::Invariant();
    result.DateSeparator = u'-';
    result.TimeSeparator = u':';
    return result;
}

QString DateToISOText(TDateTime value)
{
    return DatePartText(DecodeDateTime(value));
}

QString TimeToISOText(TDateTime value)
{
    return TimePartText(DecodeDateTime(value));
}

QString DateTimeToISOText(TDateTime value)
{
    const TDateTimeParts parts = DecodeDateTime(value);
    return DatePartText(parts) + u' ' + TimePartText(parts);
}

QString DateTimeToISO8601Text(TDateTime value)
{
    const TDateTimeParts parts = DecodeDateTime(value);
    // The T is no obstacle to reading back, as NormaliseDateTimeText turns it into a space.
    return DatePartText(parts) + u'T' + TimePartText(parts);
}

QVariant DateTimeToStoredValue(TFieldType fieldType, TDateTime value, const TSQLiteStorageSettings &settings)
{
    // A numeric time type overrides the field type, so date and time fields also store the
    // complete value. With the text forms, a date field drops its time and a time field its date.
    if (settings.TimeType == TTimeType::ttNumeric)
        return NumericTimeValue(settings.NumTimeType, value);
    switch (fieldType) {
    case TFieldType::ftDate:
        return DateToISOText(value);
    case TFieldType::ftTime:
        return TimeToISOText(value);
    default:
        return settings.TimeType == TTimeType::ttTextISO8601 ? DateTimeToISO8601Text(value) : DateTimeToISOText(value);
    }
}

TDateTime StoredValueToDateTime(const QVariant &stored, TNumTimeType kind)
{
    try {
        // The class of the cell decides, not the configured time type, so a column that mixes
        // numbers and texts can still be read. The kind matters for numbers and for texts that
        // hold a number.
        switch (StorageClassOf(stored)) {
        case TSQLiteStorageClass::scInteger:
            return IntegerTimeToDateTime(kind, stored.toLongLong());
        case TSQLiteStorageClass::scReal:
            return NumericTimeToDateTime(kind, stored.toDouble());
        case TSQLiteStorageClass::scText:
            return TextToDateTime(stored.toString(), kind);
        case TSQLiteStorageClass::scBlob:
            return TextToDateTime(BytesToString(stored.toByteArray()), kind);
        case TSQLiteStorageClass::scNull:
            return 0;
        }
    } catch (...) {
        // A stored cell that cannot be read as a date shows the day count's zero.
    }
    return 0;
}

TDateTime ParamValueToDateTime(const QVariant &value)
{
    TDateTime result = 0;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        // The fields are taken as the QDateTime shows them in its own time zone; nothing is
        // converted to UTC or local time.
        const QDateTime dt = value.toDateTime();
        TDateTime date = 0;
        TDateTime time = 0;
        TryEncodeDate(dt.date().year(), dt.date().month(), dt.date().day(), date);
        TryEncodeTime(dt.time().hour(), dt.time().minute(), dt.time().second(), dt.time().msec(), time);
        result = date + time;
        break;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        TryEncodeDate(d.year(), d.month(), d.day(), result);
        break;
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), result);
        break;
    }
    default:
        // QVariant gives 0 for what it cannot convert, so a text such as "2024-01-31" is not
        // parsed here and ends as 0.
        result = value.toDouble();
        break;
    }
    return result;
}

} // namespace Tallowin
