// Dates and times as they are stored in SQLite: the numeric epochs, the ISO texts, the parser
// for date and time texts, and writing and reading by the storage settings.
#pragma once

#include "values/DayCount.h"
#include "values/TFieldType.h"
#include "values/TFormatSettings.h"
#include "values/TSQLiteStorageSettings.h"

#include <QString>
#include <QVariant>

namespace Tallowin {

/// Julian day of the day count's zero, 1899-12-30 00:00.
inline constexpr double JulianDayOfDayCountZero = 2415018.5;
/// 100-nanosecond ticks per day.
inline constexpr qint64 MicrosoftTicksPerDay = 864000000000;
/// Ticks from 0001-01-01 00:00 to 1899-12-30 00:00.
inline constexpr qint64 MicrosoftTicksAtDayCountZero = 599264352000000000;
/// Day count of 1970-01-01 00:00.
inline constexpr qint64 UnixEpochDayCount = 25569;

// The numeric conversions work on the instant, so a day count before 1899-12-30 (whose fraction
// is still the time of day) gives the same numbers that other programs write for that instant.

/// D + 2415018.5 and its inverse.
double DateTimeToJulianDay(TDateTime value);
TDateTime JulianDayToDateTime(double julianDay);

/// round(D x 864000000000) + 599264352000000000, ties to even; EIntOverflow outside Int64.
qint64 DateTimeToMicrosoftTicks(TDateTime value);
/// (T - 599264352000000000) / 864000000000; EIntOverflow when the subtraction overflows.
TDateTime MicrosoftTicksToDateTime(qint64 ticks);

/// Whole units between 1970-01-01 00:00 and the value, negative before 1970, no time zone.
/// The instant is rounded to the unit first; seconds are then truncated towards 1970.
/// unitsPerSecond is 1, 1000 or 1000000. EIntOverflow when the count does not fit.
qint64 DateTimeToUnixTime(TDateTime value, qint64 unitsPerSecond);

/// A stored REAL of the given kind as a day count (the Unix kinds are rounded to whole seconds).
/// EIntOverflow for a number that cannot be rounded into Int64.
TDateTime NumericTimeToDateTime(TNumTimeType kind, double value);
/// A stored INTEGER of the given kind as a day count (the Unix kinds keep their sub-second part).
TDateTime IntegerTimeToDateTime(TNumTimeType kind, qint64 value);

/// Parses a date, time or date-time text (ISO forms, a compact YYYYMMDD date, a trailing Z or
/// time-zone offset, which is dropped) or a number of the given kind. A number is tried with "."
/// first and then with userFormat's decimal separator. Never raises: 0 for empty or unreadable text.
TDateTime TextToDateTime(const QString &text, TNumTimeType kind,
                         const TFormatSettings &userFormat = UserFormatSettings());

/// The invariant notation with "-" as date and ":" as time separator.
TFormatSettings GetISOFormatSettings();

/// "yyyy-mm-dd", "hh:nn:ss.zzz", "yyyy-mm-dd hh:nn:ss.zzz" and "yyyy-mm-ddThh:nn:ss.zzz", never
/// depending on the user's locale.
QString DateToISOText(TDateTime value);
QString TimeToISOText(TDateTime value);
QString DateTimeToISOText(TDateTime value);
QString DateTimeToISO8601Text(TDateTime value);

/// The value to store for a date (ftDate), time (ftTime) or date-time (any other type) field:
/// QString for the text forms, double for a REAL kind, qint64 for an INTEGER kind.
QVariant DateTimeToStoredValue(TFieldType fieldType, TDateTime value,
                               const TSQLiteStorageSettings &settings = StorageSettings());

/// A stored value read back as a day count, whatever the time type: INTEGER and REAL by the
/// numeric kind, TEXT (or a BLOB of UTF-16 text) through TextToDateTime, NULL 0. Any error gives 0.
TDateTime StoredValueToDateTime(const QVariant &stored, TNumTimeType kind = StorageSettings().NumTimeType);

/// A parameter value as a day count: a number as it is, else a date, time or date-time value.
TDateTime ParamValueToDateTime(const QVariant &value);

} // namespace Tallowin
