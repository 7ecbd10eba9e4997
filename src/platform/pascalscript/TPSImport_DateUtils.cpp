/*
 * Script routines over TDateTime, registered with the compiler as a declaration string plus a
 * lambda that runs on each call. Most of them split the value into calendar and clock parts,
 * change or read those parts, and encode the result again, so Parts and Encode are where a value
 * out of range or an impossible date becomes a script error. Increments, spans and CompareDateTime
 * take another path: they convert to a linear day scale and count rounded milliseconds there. The
 * helpers One, Inc, Between and the local compare each register a family of functions that differ
 * only in name, unit or key.
 */
#include "platform/pascalscript/TPSImport_DateUtils.h"

#include "platform/pascalscript/TPSRuntimeText.h"
#include "values/DayCount.h"
#include "values/EIntOverflow.h"

#include <QDate>

#include <cmath>

namespace Tallowin {

namespace {

constexpr double MSecsPerDay = 86400000.0;

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table without a check. MonthDays(2024, 2) gives
// 29 and MonthDays(1900, 2) gives 28, because 1900 divides by 100 but not by 400.
int MonthDays(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Turns the C++ overflow of the decoder into a script error, so that no EIntOverflow leaves a
// thunk. Nothing is returned after the handler, so this relies on Raise not coming back.
TDateTimeParts Parts(TPSCallContext &ctx, double value)
{
    try {
        return DecodeDateTime(value);
    } catch (const EIntOverflow &) {
        ctx.Exec.Raise(QString::fromLatin1(PSRunText::OutOfRange));
    }
}

// The inverse of Parts. On failure the message shows the rejected parts padded with zeros, for
// instance 2024-02-30 00:00:00.000, and the script sees an EConvertError rather than the general
// range error.
TDateTime Encode(TPSCallContext &ctx, const TDateTimeParts &p)
{
    TDateTime v = 0;
    if (!TryEncodeDateTime(p, v))
        ctx.Exec.Raise(QString::fromLatin1(PSDateText::InvalidDateTime)
                           .arg(QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                                    .arg(p.Year, 4, 10, QLatin1Char('0'))
                                    .arg(p.Month, 2, 10, QLatin1Char('0'))
                                    .arg(p.Day, 2, 10, QLatin1Char('0'))
                                    .arg(p.Hour, 2, 10, QLatin1Char('0'))
                                    .arg(p.Minute, 2, 10, QLatin1Char('0'))
                                    .arg(p.Second, 2, 10, QLatin1Char('0'))
                                    .arg(p.MilliSecond, 3, 10, QLatin1Char('0'))),
                       QStringLiteral("EConvertError"));
    return v;
}

// Sets only the date, so the clock parts keep the defaults of TDateTimeParts. Callers use this for
// the start of a day.
TDateTimeParts DateParts(int year, int month, int day)
{
    TDateTimeParts p;
    p.Year = year;
    p.Month = month;
    p.Day = day;
    return p;
}

/// The parts of the first seven arguments: year, month, day, hour, minute, second, millisecond.
TDateTimeParts ArgumentParts(const TPSCallContext &ctx)
{
    // This order must match the parameter order in the EncodeDateTime and TryEncodeDateTime
    // declarations, because the index into this table is also the argument index.
    int TDateTimeParts::*const order[] = {&TDateTimeParts::Year,       &TDateTimeParts::Month,  &TDateTimeParts::Day,
                                          &TDateTimeParts::Hour,       &TDateTimeParts::Minute, &TDateTimeParts::Second,
                                          &TDateTimeParts::MilliSecond};
    TDateTimeParts p;
    for (int i = 0; i < 7; ++i)
        p.*order[i] = static_cast<int>(ctx.Int(i));
    return p;
}

/// The day's last millisecond, which the "EndOf" routines answer.
TDateTimeParts LastMilliSecond(int year, int month, int day)
{
    TDateTimeParts p = DateParts(year, month, day);
    p.Hour = 23, p.Minute = 59, p.Second = 59, p.MilliSecond = 999;
    return p;
}

/// value moved by a number of milliseconds on the continuous scale.
double AddMSecs(double value, double msecs)
{
    // Rounding to whole milliseconds before adding keeps the error of the day fraction from
    // building up over repeated increments. For 1.5 and one hour: 129600000 + 3600000 = 133200000
    // ms, which is day 1.541666. The linear scale matters for negative values, where the fraction
    // of a TDateTime still counts forward from midnight: -1.25 is 06:00 on 1899-12-29, linear
    // -0.75.
    const double ms = std::round(DayCountToLinearDays(value) * MSecsPerDay) + msecs;
    return LinearDaysToDayCount(ms / MSecsPerDay);
}

/// The span between two instants in whole milliseconds.
double SpanMSecs(double a, double b)
{
    // The absolute value makes the order of the two instants irrelevant, so the functions built on
    // it never answer a negative count.
    return std::abs(std::round(DayCountToLinearDays(a) * MSecsPerDay) -
                    std::round(DayCountToLinearDays(b) * MSecsPerDay));
}

int Sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

using TOne = double (*)(TPSCallContext &, const TDateTimeParts &, double);

// Registers a function of one date. The argument is decoded before f runs, so even a function that
// ignores most parts raises the range error for a value that cannot be decoded.
void One(TPSCompiler &c, const char *declaration, TOne f)
{
    c.AddFunction(QString::fromLatin1(declaration), [f](TPSCallContext &ctx) {
        const double v = ctx.Real(0);
        const double r = f(ctx, Parts(ctx, v), v);
        // Both members are filled because this helper serves all result types: TDateTime results
        // are carried in R, Word and Boolean results in I. DaysInYear answering 366.0 stores R =
        // 366.0 and I = 366.
        if (ctx.Result)
            ctx.Result->R = r, ctx.Result->I = static_cast<qint64>(r);
    });
}

// Registers a fixed-length increment, with unitMSecs as the length of one unit. Units of varying
// length, such as years, cannot use it and go through MonthsAdded. A negative ANumber moves back
// in time.
void Inc(TPSCompiler &c, const char *name, double unitMSecs)
{
    c.AddFunction(QStringLiteral("function %1(const AValue: TDateTime; const ANumber: Int64): TDateTime")
                      .arg(QLatin1String(name)),
                  [unitMSecs](TPSCallContext &ctx) {
                      ctx.Result->R = AddMSecs(ctx.Real(0), static_cast<double>(ctx.Int(1)) * unitMSecs);
                  });
}

void Between(TPSCompiler &c, const char *name, double unitMSecs)
{
    c.AddFunction(QStringLiteral("function %1(const ANow, AThen: TDateTime): Int64").arg(QLatin1String(name)),
                  [unitMSecs](TPSCallContext &ctx) {
                      // Only complete units count: 36 hours are 129600000 ms, which is 1.5 days,
                      // so DaysBetween gives 1.
                      ctx.Result->I = static_cast<qint64>(std::floor(SpanMSecs(ctx.Real(0), ctx.Real(1)) / unitMSecs));
                  });
}

// Calendar arithmetic on a running month number, leaving the time of day as it was. One year after
// 2024-02-29: 2024 * 12 + 1 + 12 = 24301, which is year 2025 with remainder 1, so February.
double MonthsAdded(TPSCallContext &ctx, double value, qint64 months)
{
    TDateTimeParts p = Parts(ctx, value);
    const qint64 total = static_cast<qint64>(p.Year) * 12 + (p.Month - 1) + months;
    p.Year = static_cast<int>(total / 12);
    p.Month = static_cast<int>(total % 12) + 1;
    // Must come before MonthDays: a negative total leaves a negative remainder and so a month that
    // is no valid table index, but such a total also gives a year below 1 and is stopped here.
    if (p.Year < 1 || p.Year > 9999)
        ctx.Exec.Raise(QString::fromLatin1(PSRunText::OutOfRange));
    // The day is cut to the length of the target month, so 29 February becomes 28 February in a
    // common year instead of failing in Encode.
    p.Day = std::min(p.Day, MonthDays(p.Year, p.Month));
    return Encode(ctx, p);
}

} // namespace

void TPSImport_DateUtils::CompileImport(TPSCompiler &c)
{
    // --- parts ---
    One(c, "function DateOf(const AValue: TDateTime): TDateTime",
        [](TPSCallContext &ctx, const TDateTimeParts &p, double) {
            return Encode(ctx, DateParts(p.Year, p.Month, p.Day));
        });
    One(c, "function TimeOf(const AValue: TDateTime): TDateTime",
        [](TPSCallContext &, const TDateTimeParts &p, double) {
            TDateTime t = 0;
            // The parts come from a decoded value, so they form a valid time and the success flag
            // is not needed.
            TryEncodeTime(p.Hour, p.Minute, p.Second, p.MilliSecond, t);
            return t;
        });
    const struct
    {
        const char *Name;
        int TDateTimeParts::*Part;
    } parts[] = {{"YearOf", &TDateTimeParts::Year},
                 {"MonthOf", &TDateTimeParts::Month},
                 {"DayOf", &TDateTimeParts::Day},
                 {"HourOf", &TDateTimeParts::Hour},
                 {"MinuteOf", &TDateTimeParts::Minute},
                 {"SecondOf", &TDateTimeParts::Second},
                 {"MilliSecondOf", &TDateTimeParts::MilliSecond}};
    // One lambda serves all seven names; the pointer to member is copied into it, since the table
    // is gone once CompileImport returns.
    for (const auto &part : parts)
        c.AddFunction(QStringLiteral("function %1(const AValue: TDateTime): Word").arg(QLatin1String(part.Name)),
                      [member = part.Part](TPSCallContext &ctx) { ctx.Result->I = Parts(ctx, ctx.Real(0)).*member; });
    One(c, "function DayOfTheWeek(const AValue: TDateTime): Word",
        [](TPSCallContext &ctx, const TDateTimeParts &p, double) {
            // 1899-12-30, day 0, was a Saturday (6 with Monday as 1).
            const auto day = static_cast<qint64>(Encode(ctx, DateParts(p.Year, p.Month, p.Day)));
            // The inner remainder can be negative for days before day 0, hence the + 7 and the
            // second remainder. Day 0 gives 5 + 1 = 6, day 2 gives 0 + 1 = 1 (Monday), and day -6
            // gives -1 + 7 + 1 = 7 (Sunday).
            return double(((day + 5) % 7 + 7) % 7 + 1);
        });
    One(c, "function DayOfTheYear(const AValue: TDateTime): Word",
        [](TPSCallContext &ctx, const TDateTimeParts &p, double) {
            // Both dates are encoded at midnight, so the difference is a whole number of days; the
            // + 1 makes 1 January day 1. In a leap year 1 March is 60 + 1 = 61.
            return Encode(ctx, DateParts(p.Year, p.Month, p.Day)) - Encode(ctx, DateParts(p.Year, 1, 1)) + 1;
        });
    One(c, "function DaysInMonth(const AValue: TDateTime): Word",
        [](TPSCallContext &, const TDateTimeParts &p, double) { return double(MonthDays(p.Year, p.Month)); });
    One(c, "function DaysInYear(const AValue: TDateTime): Word",
        [](TPSCallContext &, const TDateTimeParts &p, double) { return IsLeap(p.Year) ? 366.0 : 365.0; });
    One(c, "function IsToday(const AValue: TDateTime): Boolean", [](TPSCallContext &, const TDateTimeParts &p, double) {
        // The clock is read at each call, in the computer's local time zone, so the answer can
        // change while a script runs past midnight.
        return QDate(p.Year, p.Month, p.Day) == QDate::currentDate() ? 1.0 : 0.0;
    });

    // --- starts and ends ---
    One(c, "function StartOfTheDay(const AValue: TDateTime): TDateTime",
        [](TPSCallContext &ctx, const TDateTimeParts &p, double) {
            return Encode(ctx, DateParts(p.Year, p.Month, p.Day));
        });
    One(c, "function EndOfTheDay(const AValue: TDateTime): TDateTime",
        [](TPSCallContext &ctx, const TDateTimeParts &p, double) {
            return Encode(ctx, LastMilliSecond(p.Year, p.Month, p.Day));
        });
    One(c, "function StartOfTheMonth(const AValue: TDateTime): TDateTime",
        [](TPSCallContext &ctx, const TDateTimeParts &p, double) {
            return Encode(ctx, DateParts(p.Year, p.Month, 1));
        });
    One(c, "function EndOfTheMonth(const AValue: TDateTime): TDateTime",
        [](TPSCallContext &ctx, const TDateTimeParts &p, double) {
            return Encode(ctx, LastMilliSecond(p.Year, p.Month, MonthDays(p.Year, p.Month)));
        });
    One(c, "function StartOfTheYear(const AValue: TDateTime): TDateTime",
        [](TPSCallContext &ctx, const TDateTimeParts &p, double) { return Encode(ctx, DateParts(p.Year, 1, 1)); });
    One(c, "function EndOfTheYear(const AValue: TDateTime): TDateTime",
        [](TPSCallContext &ctx, const TDateTimeParts &p, double) {
            return Encode(ctx, LastMilliSecond(p.Year, 12, 31));
        });

    // --- increments and spans ---
    c.AddFunction(QStringLiteral("function IncYear(const AValue: TDateTime; const ANumberOfYears: Integer): TDateTime"),
                  [](TPSCallContext &ctx) { ctx.Result->R = MonthsAdded(ctx, ctx.Real(0), ctx.Int(1) * 12); });
    Inc(c, "IncWeek", 7 * MSecsPerDay);
    Inc(c, "IncDay", MSecsPerDay);
    Inc(c, "IncHour", 3600000.0);
    Inc(c, "IncMinute", 60000.0);
    Inc(c, "IncSecond", 1000.0);
    Inc(c, "IncMilliSecond", 1.0);
    // Years and months are counted in their mean lengths, as the language's library does.
    Between(c, "YearsBetween", 365.25 * MSecsPerDay);
    // 30.4375 is 365.25 / 12. A span of 30 days therefore counts as 0 months and one of 31 days as
    // 1, whatever the calendar months involved.
    Between(c, "MonthsBetween", 30.4375 * MSecsPerDay);
    Between(c, "WeeksBetween", 7 * MSecsPerDay);
    Between(c, "DaysBetween", MSecsPerDay);
    Between(c, "HoursBetween", 3600000.0);
    Between(c, "MinutesBetween", 60000.0);
    Between(c, "SecondsBetween", 1000.0);
    Between(c, "MilliSecondsBetween", 1.0);

    // --- encoding ---
    c.AddFunction(QStringLiteral("function EncodeDateTime(const AYear, AMonth, ADay, AHour, AMinute, ASecond, "
                                 "AMilliSecond: Word): TDateTime"),
                  [](TPSCallContext &ctx) { ctx.Result->R = Encode(ctx, ArgumentParts(ctx)); });
    c.AddFunction(QStringLiteral("function TryEncodeDateTime(const AYear, AMonth, ADay, AHour, AMinute, ASecond, "
                                 "AMilliSecond: Word; out AValue: TDateTime): Boolean"),
                  [](TPSCallContext &ctx) {
                      TDateTime v = 0;
                      ctx.Result->I = TryEncodeDateTime(ArgumentParts(ctx), v) ? 1 : 0;
                      // The out argument is written in both cases, so a failed call leaves 0 in it
                      // rather than the previous value. Args[7] follows the seven parts read by
                      // ArgumentParts.
                      ctx.Args[7]->R = ctx.Result->I ? v : 0;
                  });
    c.AddFunction(QStringLiteral("procedure DecodeDateTime(const AValue: TDateTime; out AYear, AMonth, ADay, AHour, "
                                 "AMinute, ASecond, AMilliSecond: Word)"),
                  [](TPSCallContext &ctx) {
                      // Decoding comes first, so a value out of range raises before an out
                      // argument has been changed. Argument 0 is the date itself, which is why the
                      // parts go to i + 1.
                      const TDateTimeParts p = Parts(ctx, ctx.Real(0));
                      const int values[] = {p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MilliSecond};
                      for (int i = 0; i < 7; ++i)
                          ctx.Args[i + 1]->I = values[i];
                  });

    // --- comparisons ---
    const auto dayOf = [](TPSCallContext &ctx, double v) {
        const TDateTimeParts p = Parts(ctx, v);
        return Encode(ctx, DateParts(p.Year, p.Month, p.Day));
    };
    const auto timeOf = [](TPSCallContext &ctx, double v) {
        const TDateTimeParts p = Parts(ctx, v);
        // Milliseconds since midnight, a whole number, so equal clock times on different days
        // compare as equal. 01:02:03.004 gives 3723004.
        return ((p.Hour * 60.0 + p.Minute) * 60.0 + p.Second) * 1000.0 + p.MilliSecond;
    };
    // Rounded to whole milliseconds, so two values for the same instant are equal even when their
    // day fractions differ in the last bits.
    const auto instant = [](TPSCallContext &, double v) { return std::round(DayCountToLinearDays(v) * MSecsPerDay); };
    // The key decides what is compared: the day, the time of day or the instant. The keys capture
    // nothing, as they are passed as plain function pointers, and the registered lambda copies
    // same and key because it outlives this call.
    const auto compare = [&c](const char *name, bool same, double (*key)(TPSCallContext &, double)) {
        c.AddFunction(QString::fromLatin1(same ? "function %1(const A, B: TDateTime): Boolean"
                                               : "function %1(const A, B: TDateTime): Integer")
                          .arg(QLatin1String(name)),
                      [same, key](TPSCallContext &ctx) {
                          // The sign follows A - B, so an earlier A gives -1.
                          const int s = Sign(key(ctx, ctx.Real(0)) - key(ctx, ctx.Real(1)));
                          ctx.Result->I = same ? (s == 0 ? 1 : 0) : s;
                      });
    };
    compare("CompareDate", false, dayOf);
    compare("CompareTime", false, timeOf);
    compare("CompareDateTime", false, instant);
    compare("SameDate", true, dayOf);
    compare("SameTime", true, timeOf);
    compare("SameDateTime", true, instant);
    compare("IsSameDay", true, dayOf);
}

} // namespace Tallowin
