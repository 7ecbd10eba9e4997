/*
 * Converts between calendar parts and the day-count double by way of whole day numbers. Encoding
 * checks the parts, turns the date into days since 1970, shifts them to the day count's zero and
 * joins the time as a fraction. Decoding first rounds to whole milliseconds on a continuous scale,
 * then splits these into a day and a time of day. The encoders answer bad input with false, while
 * the conversions to integers throw EIntOverflow.
 */
#include "values/DayCount.h"

#include "values/EIntOverflow.h"

#include <cmath>
#include <limits>

namespace Tallowin {

namespace {

constexpr qint64 MilliSecondsPerDay = 86400000;
// Days from 1970-01-01 back to the day count's zero, 1899-12-30.
constexpr qint64 DayCountOfUnixEpoch = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date (the era-based civil-calendar arithmetic).
qint64 DaysFromCivil(qint64 year, unsigned month, unsigned day)
{
    // Years run from 1 March here, so that a leap day comes last in its year; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // The day of the March-based year, from 0. (153 * m + 2) / 5 is the number of days before
    // month m, March being 0: for 30 December m is 9, which gives 275 + 29 = 304.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<qint64>(dayOfEra) - 719468;
}

void CivilFromDays(qint64 days, qint64 &year, int &month, int &day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<qint64>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Rounds the quotient down, where C++ division truncates toward zero. For -1.25 the caller passes
// -64800000 ms: truncation gives day 0, this gives day -1 and leaves 21600000 ms, 06:00.
qint64 FloorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime &value)
{
    // The month must be tested before DaysInMonth runs, because that indexes its table with month
    // - 1 unchecked.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    value = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                DayCountOfUnixEpoch);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime &value)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || milliSecond < 0 ||
        milliSecond > 999)
        return false;
    const qint64 ms = ((hour * 60LL + minute) * 60 + second) * 1000 + milliSecond;
    value = static_cast<double>(ms) / static_cast<double>(MilliSecondsPerDay);
    return true;
}

bool TryEncodeDateTime(const TDateTimeParts &parts, TDateTime &value)
{
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(parts.Year, parts.Month, parts.Day, date) ||
        !TryEncodeTime(parts.Hour, parts.Minute, parts.Second, parts.MilliSecond, time))
        return false;
    // 1899-12-29 06:00 has date -1 and time 0.25 and must give -1.25; adding would give -0.75,
    // which decodes as 1899-12-30 18:00.
    value = date >= 0 ? date + time : date - time;
    return true;
}

TDateTimeParts DecodeDateTime(TDateTime value)
{
    const qint64 ms = DayCountToUnits(value, MilliSecondsPerDay);
    const qint64 days = FloorDiv(ms, MilliSecondsPerDay);
    qint64 msOfDay = ms - days * MilliSecondsPerDay;

    TDateTimeParts parts;
    qint64 year = 0;
    CivilFromDays(days - DayCountOfUnixEpoch, year, parts.Month, parts.Day);
    parts.Year = static_cast<int>(year);
    parts.MilliSecond = static_cast<int>(msOfDay % 1000);
    msOfDay /= 1000;
    parts.Second = static_cast<int>(msOfDay % 60);
    msOfDay /= 60;
    parts.Minute = static_cast<int>(msOfDay % 60);
    parts.Hour = static_cast<int>(msOfDay / 60);
    return parts;
}

double DayCountToLinearDays(TDateTime value)
{
    const double day = std::trunc(value);
    // Between -1 and 0 the day is zero, so -0.25 and 0.25 are the same instant and both give 0.25.
    return day + std::fabs(value - day);
}

TDateTime LinearDaysToDayCount(double linearDays)
{
    if (linearDays >= 0 || !std::isfinite(linearDays))
        return linearDays;
    const double day = std::floor(linearDays);
    return day - (linearDays - day);
}

qint64 DayCountToUnits(TDateTime value, qint64 unitsPerDay)
{
    if (!std::isfinite(value))
        throw EIntOverflow();
    const double day = std::trunc(value);
    // One day of headroom keeps the rounded time of day inside the range as well.
    const double limit = static_cast<double>(std::numeric_limits<qint64>::max() / unitsPerDay - 1);
    if (std::fabs(day) > limit)
        throw EIntOverflow();
    // This can round up to a full unitsPerDay; the sum below then carries it into the next day,
    // also for negative days.
    const qint64 timeUnits = RoundToInt64(std::fabs(value - day) * static_cast<double>(unitsPerDay));
    return static_cast<qint64>(day) * unitsPerDay + timeUnits;
}

qint64 RoundToInt64(double value)
{
    if (!std::isfinite(value))
        throw EIntOverflow();
    const double rounded = std::nearbyint(value);
    // 2^63 is exactly representable; every double below it in magnitude converts safely.
    constexpr double twoTo63 = 9223372036854775808.0;
    // The bounds differ because -2^63 fits a qint64 and 2^63 does not; casting a double outside
    // the range is undefined behaviour.
    if (rounded >= twoTo63 || rounded < -twoTo63)
        throw EIntOverflow();
    return static_cast<qint64>(rounded);
}

} // namespace Tallowin
