// The in-memory date-time value, a day count, and how calendar dates and times of day are
// encoded into it and decoded from it. Pure functions, usable from any thread.
#pragma once

#include <QtGlobal>

namespace Tallowin {

/// A date-time as a day count: a double whose integer part counts days since 1899-12-30 and
/// whose fraction is the time of day. Before 1899-12-30 the integer part is still the day and
/// the fraction's absolute value the time: -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00.
using TDateTime = double;

/// The calendar parts of a day count (proleptic Gregorian calendar).
struct TDateTimeParts
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int MilliSecond = 0;

    bool operator==(const TDateTimeParts &) const = default;
};

/// Encodes a date of the years 1 to 9999; false for an invalid date (month 13, 30 February).
bool TryEncodeDate(int year, int month, int day, TDateTime &value);
/// Encodes a time of day (hour 0-23, minute and second 0-59, millisecond 0-999) as a fraction.
bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime &value);
/// Encodes both; before 1899-12-30 the time is subtracted, so that the fraction stays the time.
bool TryEncodeDateTime(const TDateTimeParts &parts, TDateTime &value);

/// The calendar parts of value, rounded to the millisecond (23:59:59.9996 becomes the next day's
/// 00:00:00.000). Raises EIntOverflow for a value that is not finite or lies millions of years out.
TDateTimeParts DecodeDateTime(TDateTime value);

/// The instant as days since 1899-12-30 on a continuous scale (-1.25 gives -0.75); the same
/// number for 1899-12-30 and later.
double DayCountToLinearDays(TDateTime value);
/// The day count of an instant on the continuous scale; inverse of DayCountToLinearDays.
TDateTime LinearDaysToDayCount(double linearDays);

/// The instant as a whole number of units since 1899-12-30 00:00 on the continuous scale, the
/// time of day rounded to the unit (ties to even). Raises EIntOverflow when it does not fit.
qint64 DayCountToUnits(TDateTime value, qint64 unitsPerDay);

/// Rounds to the nearest integer, ties to even; raises EIntOverflow outside the Int64 range or
/// for a value that is not finite.
qint64 RoundToInt64(double value);

} // namespace Tallowin
