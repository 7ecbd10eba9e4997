// The dates and times of the Pascal Script library, with FormatDateTime's letters and the reading of
// dates and times in the user's notation.
#include "scripting/PasScriptLibrary_p.h"
#include "values/DayCount.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace Tallowin::PasScriptLibrary {

namespace {

// Splits a date value into its fields, turning an exception of DecodeDateTime into the script's
// own convert error. No value is returned after RaiseConvert, so this function relies on that call
// leaving by an exception; the callers use the parts without checking them.
TDateTimeParts Parts(TPSExec &exec, double value)
{
    try {
        return DecodeDateTime(value);
    } catch (const std::exception &) {
        RaiseConvert(exec, QStringLiteral("Invalid argument to date encode"));
    }
}

// Makes no range check of its own: whatever TryEncodeDate refuses becomes a script error, so a
// caller gets either a valid day value or no return at all.
double EncodeDateOrRaise(TPSExec &exec, qint64 year, qint64 month, qint64 day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), value))
        RaiseConvert(exec, QStringLiteral("Invalid argument to date encode"));
    return value;
}

double NowValue()
{
    // The clock is read once and both the date and the time come from that one reading. Two
    // readings could fall on either side of midnight and give a moment a whole day off.
    const QDateTime now = QDateTime::currentDateTime();
    TDateTimeParts p{now.date().year(),   now.date().month(),  now.date().day(), now.time().hour(),
                     now.time().minute(), now.time().second(), now.time().msec()};
    TDateTime value = 0;
    TryEncodeDateTime(p, value);
    return value;
}

// The Gregorian rule: 2024 is a leap year, 1900 is not because it divides by 100, and 2000 is
// because it also divides by 400.
bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since month - 1 indexes the table directly.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Moves the year and month by a signed number of months and shortens the day where the target
// month has fewer days. It works in place and does not check that the resulting year can be
// encoded; IncMonth leaves that to EncodeDateOrRaise.
void IncMonthParts(int &year, int &month, int &day, qint64 months)
{
    // Months are counted from zero so that one division handles the carry into the year. January
    // 2024 plus 1 is 24289, which divides into year 2024 and remainder 1, so February; minus 1 is
    // 24287, which gives 2023 and remainder 11, so December.
    qint64 total = static_cast<qint64>(year) * 12 + (month - 1) + months;
    year = static_cast<int>(total / 12);
    month = static_cast<int>(total % 12) + 1;
    // This needs the new year and month, so it comes last: 31 January plus one month becomes 29
    // February in 2024 and 28 February in 2023.
    day = std::min(day, DaysInMonth(year, month));
}

/// Sunday 1 to Saturday 7.
int DayOfWeekOf(double value)
{
    // Below, adding 6 gives day 0 the remainder 6, hence 7 for Saturday, and day 1 the remainder
    // 0, hence 1 for Sunday. C++ keeps the sign in a remainder, so 7 is added and the remainder
    // taken again for days before day 0: day -8 gives -2, then 5, hence 6 for Friday.
    const qint64 days = static_cast<qint64>(std::floor(value));
    // 1899-12-30 was a Saturday.
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

// The time of day is the size of the fraction, whatever the sign of the value: 1.25 and -1.25 both
// hold 0.25, which is 06:00.
double TimeOf(double value)
{
    return std::fabs(value - std::trunc(value));
}

// --- FormatDateTime ---

/// Appends the text of one run of a letter (count times ch).
void AppendToken(QString &out, QChar letter, int count, const TDateTimeParts &p, double value, bool afterHour,
                 bool twelveHour, const TNotation &n)
{
    const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    switch (letter.toLower().unicode()) {
    // The day number is 1 for Sunday, so the name lists are indexed from Sunday at 0. Five letters
    // or more stand for a whole date format of the notation and go back through
    // FormatDateTimeText.
    case u'd':
        if (count == 1)
            out += QString::number(p.Day);
        else if (count == 2)
            out += two(p.Day);
        else if (count == 3)
            out += n.ShortDayNames.value(DayOfWeekOf(value) - 1);
        else if (count == 4)
            out += n.LongDayNames.value(DayOfWeekOf(value) - 1);
        else if (count == 5)
            out += FormatDateTimeText(n.ShortDateFormat, value, n);
        else
            out += FormatDateTimeText(n.LongDateFormat, value, n);
        break;
    case u'm':
        // Only a run of one or two letters can mean minutes; three or more give a month name even
        // straight after an hour.
        if (afterHour && count <= 2)
            out += count == 1 ? QString::number(p.Minute) : two(p.Minute);
        else if (count == 1)
            out += QString::number(p.Month);
        else if (count == 2)
            out += two(p.Month);
        else if (count == 3)
            out += n.ShortMonthNames.value(p.Month - 1);
        else
            out += n.LongMonthNames.value(p.Month - 1);
        break;
    case u'y':
        // One or two letters give the last two digits, so 2005 becomes 05; three or more give the
        // full year, padded to four digits.
        out += count <= 2 ? two(p.Year % 100) : QString::number(p.Year).rightJustified(4, u'0');
        break;
    case u'h': {
        int hour = p.Hour;
        // On the 12-hour clock 13 becomes 1, while 0 and 12 both leave the remainder 0 and are
        // shown as 12.
        if (twelveHour) {
            hour %= 12;
            if (hour == 0)
                hour = 12;
        }
        out += count == 1 ? QString::number(hour) : two(hour);
        break;
    }
    // Minutes wherever they stand, unlike m, whose meaning depends on the letter run before it.
    case u'n':
        out += count == 1 ? QString::number(p.Minute) : two(p.Minute);
        break;
    case u's':
        out += count == 1 ? QString::number(p.Second) : two(p.Second);
        break;
    case u'z':
        // Padding starts at three letters: 7 milliseconds are 7 for z or zz and 007 for zzz.
        out += count < 3 ? QString::number(p.MilliSecond) : QString::number(p.MilliSecond).rightJustified(3, u'0');
        break;
    case u't':
        out += FormatDateTimeText(count == 1 ? n.ShortTimeFormat : n.LongTimeFormat, value, n);
        break;
    default:
        break;
    }
}

} // namespace

// Walks the format from left to right; each branch appends its text and moves i past what it used.
// Letter runs go to AppendToken, which comes back here for the notation's own formats. A nested
// format is read as a text of its own, with its own 12-hour setting and its own hour state.
QString FormatDateTimeText(const QString &format, double value, const TNotation &n)
{
    if (format.isEmpty())
        return FormatDateTimeText(QStringLiteral("c"), value, n);
    TDateTimeParts p;
    // A value that cannot be decoded gives an empty text here, not the script error that Parts
    // raises.
    try {
        p = DecodeDateTime(value);
    } catch (const std::exception &) {
        return QString();
    }
    // A 12-hour clock when the format has an am/pm marker.
    const QString lower = format.toLower();
    // This is settled before the walk because the marker usually follows the hour it changes: in
    // "h:mm am/pm" the hour is written first.
    const bool twelveHour = lower.contains(QStringLiteral("am/pm")) || lower.contains(QStringLiteral("a/p")) ||
                            lower.contains(QStringLiteral("ampm"));
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format.at(i);
        const QChar lch = ch.toLower();
        if (ch == u'"' || ch == u'\'') {
            // Quoted text is copied as it stands, without its quotes. Either kind of quote ends
            // only at the same kind, so one kind can hold the other, and a quote that is never
            // closed takes the rest of the format.
            const qsizetype end = format.indexOf(ch, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The markers are tested before the letter runs, or their m would be read as a month or a
        // minute. The lower-case copy finds the marker, while the format itself tells the case: a
        // marker that begins with a capital gives AM or PM in capitals.
        if (lower.mid(i, 5) == u"am/pm") {
            out += p.Hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            if (format.at(i).isUpper())
                out = out.left(out.size() - 2) + (p.Hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == u"a/p") {
            const bool upper = format.at(i).isUpper();
            out += p.Hour < 12 ? (upper ? u'A' : u'a') : (upper ? u'P' : u'p');
            i += 3;
            continue;
        }
        // This marker writes the notation's own morning and afternoon texts, so the case used in
        // the format has no effect.
        if (lower.mid(i, 4) == u"ampm") {
            out += p.Hour < 12 ? n.TimeAMString : n.TimePMString;
            i += 4;
            continue;
        }
        // The short date, followed by the long time only when there is one: 45000.5 gives both,
        // while 45000.0, exactly midnight, gives the date alone.
        if (lch == u'c') {
            out += FormatDateTimeText(n.ShortDateFormat, value, n);
            if (TimeOf(value) != 0)
                out += u' ' + FormatDateTimeText(n.LongTimeFormat, value, n);
            ++i;
            continue;
        }
        // A slash, like the colon below, stands for the user's separator; to get the character
        // itself, a format has to quote it.
        if (ch == u'/') {
            out += n.DateSeparator;
            ++i;
            continue;
        }
        if (ch == u':') {
            out += n.TimeSeparator;
            ++i;
            continue;
        }
        if (QStringLiteral("dmyhnstz").contains(lch)) {
            // Case is ignored within a run, so "Hh" is one run of two letters.
            int count = 1;
            while (i + count < format.size() && format.at(i + count).toLower() == lch)
                ++count;
            AppendToken(out, lch, count, p, value, afterHour, twelveHour, n);
            // An hour makes the next letter run minutes if it is m or mm, and whatever run comes
            // next ends that state. Separators and other plain characters leave it alone: in
            // "hh:mm" the second run is minutes, while in "hh:nn mm" the last one is the month.
            if (lch == u'h')
                afterHour = true;
            else if (lch != u'm')
                afterHour = false;
            else if (afterHour)
                afterHour = false;
            i += count;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

namespace {

// --- reading dates and times ---

int CurrentYearValue()
{
    return QDate::currentDate().year();
}

/// The order of day, month and year in the short date format ("dmy", "mdy", "ymd").
QString DateOrder(const TNotation &n)
{
    // Each letter is noted where it first appears, so "dd.mm.yyyy" gives "dmy" and "M/d/yyyy"
    // gives "mdy".
    QString order;
    for (const QChar ch : n.ShortDateFormat.toLower())
        if ((ch == u'd' || ch == u'm' || ch == u'y') && !order.contains(ch))
            order += ch;
    // A format that lacks one of the three letters falls back to "dmy". ReadDate uses the
    // positions of all three letters as list indexes without checking them, so the result must
    // always hold each of them.
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

/// The parts as numbers not below 0; false when one is none.
bool ReadNumbers(const QStringList &parts, QList<int> &numbers)
{
    // Numbers are appended, so the caller passes an empty list; after a failure it may hold the
    // parts read before the bad one. An empty part is not a number and fails too.
    for (const QString &part : parts) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok || v < 0)
            return false;
        numbers << v;
    }
    return true;
}

// Reads two or three numbers in the order of the user's short date format. The value is written
// only on success, and the check that such a day exists is left to TryEncodeDate.
bool ReadDate(const QString &text, const TNotation &n, double &value)
{
    const QStringList parts = text.trimmed().split(n.DateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    QList<int> numbers;
    if (!ReadNumbers(parts, numbers))
        return false;
    const QString order = DateOrder(n);
    int day = 0;
    int month = 0;
    // The current year stands when the text names only a day and a month.
    int year = CurrentYearValue();
    bool twoDigitYear = false;
    if (numbers.size() == 2) {
        // No year: the two others in their order.
        const QString dm = QString(order).remove(u'y');
        // Without its y, "ymd" becomes "md", so the first number is the month and the second the
        // day.
        day = numbers.at(dm.indexOf(u'd'));
        month = numbers.at(dm.indexOf(u'm'));
    } else {
        day = numbers.at(order.indexOf(u'd'));
        month = numbers.at(order.indexOf(u'm'));
        year = numbers.at(order.indexOf(u'y'));
        // The length of the text decides, not the number: "24" is moved into the century window,
        // while "0024" stays the year 24.
        twoDigitYear = parts.at(order.indexOf(u'y')).trimmed().size() <= 2;
    }
    if (twoDigitYear) {
        // The century window of 50 years around the current year.
        const int current = CurrentYearValue();
        // With 2024 as the current year, "70" becomes 2070 and stays, as it is not beyond 2074,
        // while "80" becomes 2080 and drops to 1980. Late in a century the other branch applies:
        // in 2080, "10" becomes 2010, is below 2030, and moves up to 2110.
        year += (current / 100) * 100;
        if (year > current + 50)
            year -= 100;
        else if (year < current - 50)
            year += 100;
    }
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        return false;
    value = result;
    return true;
}

// Peels the text from its end: first the am/pm marker, then the milliseconds, and what remains
// must be one to three whole numbers. The value is written only on success.
bool ReadTime(const QString &text, const TNotation &n, double &value)
{
    QString s = text.trimmed();
    // Stays -1 when there is no marker, which keeps the hour on the 24-hour clock; 0 and 12 are
    // the hours added for morning and afternoon.
    int pmShift = -1;
    for (const auto &[marker, shift] : {std::pair{n.TimeAMString, 0}, std::pair{n.TimePMString, 12},
                                        std::pair{QStringLiteral("AM"), 0}, std::pair{QStringLiteral("PM"), 12}}) {
        // An empty marker must be skipped, because every text ends with the empty string and it
        // would match at once. The notation's own markers are tried before AM and PM, and the
        // first match ends the search.
        if (!marker.isEmpty() && s.endsWith(marker, Qt::CaseInsensitive)) {
            pmShift = shift;
            s = s.left(s.size() - marker.size()).trimmed();
            break;
        }
    }
    QStringList parts = s.split(n.TimeSeparator);
    if (parts.isEmpty() || parts.size() > 3 || s.isEmpty())
        return false;
    int ms = 0;
    if (parts.size() >= 2) {
        QString &last = parts.last();
        // The digits after the decimal separator are read as a whole number of milliseconds, so
        // 10:20:30.250 has 250 and 10:20:30.5 has 5. They must be cut off before ReadNumbers,
        // which accepts whole numbers only. A lone hour is not searched for them.
        if (const qsizetype dot = last.indexOf(n.DecimalSeparator); dot >= 0) {
            bool ok = false;
            ms = last.mid(dot + 1).toInt(&ok);
            if (!ok)
                return false;
            last = last.left(dot);
        }
    }
    QList<int> numbers;
    if (!ReadNumbers(parts, numbers))
        return false;
    int hour = numbers.at(0);
    if (pmShift >= 0) {
        // A marker calls for an hour of 1 to 12, so "15 PM" is refused. The remainder then turns
        // 12 into 0: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + pmShift;
    }
    TDateTime result = 0;
    // Parts the text leaves out count as 0, so "15" is 15:00:00.
    if (!TryEncodeTime(hour, numbers.value(1), numbers.value(2), ms, result))
        return false;
    value = result;
    return true;
}

// Accepts a date, a time, or a date and a time with a blank between them. The split is at the
// first blank, so a marker set off by a blank of its own, as in a date followed by "10:30 PM",
// stays with the time.
bool ReadDateTime(const QString &text, const TNotation &n, double &value)
{
    const QString s = text.trimmed();
    const qsizetype blank = s.indexOf(u' ');
    double date = 0;
    double time = 0;
    if (blank < 0) {
        // The date is tried first, so a text that could be read either way counts as a date.
        if (ReadDate(s, n, date)) {
            value = date;
            return true;
        }
        if (ReadTime(s, n, time)) {
            value = time;
            return true;
        }
        return false;
    }
    if (!ReadDate(s.left(blank), n, date) || !ReadTime(s.mid(blank + 1), n, time))
        return false;
    // Before day 0 the time is taken away, because the fraction counts away from zero: day -2 at
    // 06:00 is -2.25. Adding it would give -1.75, which reads as day -1 at 18:00.
    value = date < 0 ? date - time : date + time;
    return true;
}

using TReader = bool (*)(const QString &, const TNotation &, double &);

// Strict, WithDefault and Trying make the three script forms of one reader, which differ only in
// what a failure does. This one raises an error. The closure keeps the pointer what, not a copy,
// so the text must outlive the routine, as a string literal does.
TPSNativeFunction Strict(TReader reader, const char *what)
{
    return [reader, what](TPSCallContext &ctx) {
        double v = 0;
        // Both texts are filled in by one arg call, so a "%2" inside the script's own string is
        // not taken for a place to fill.
        if (!reader(ctx.Str(0), UserNotation(), v))
            RaiseConvert(ctx.Exec, QStringLiteral("'%1' is not a valid %2").arg(ctx.Str(0), QLatin1String(what)));
        ctx.Result->R = v;
    };
}

TPSNativeFunction WithDefault(TReader reader)
{
    // The second script argument is the answer when the text cannot be read, and no error is
    // raised.
    return [reader](TPSCallContext &ctx) {
        double v = 0;
        ctx.Result->R = reader(ctx.Str(0), UserNotation(), v) ? v : ctx.Real(1);
    };
}

TPSNativeFunction Trying(TReader reader)
{
    return [reader](TPSCallContext &ctx) {
        double v = 0;
        const bool ok = reader(ctx.Str(0), UserNotation(), v);
        // The out parameter is written in either case, with 0 on failure, so the script's variable
        // does not keep its old value.
        ctx.Args[1]->R = ok ? v : 0;
        ctx.Result->I = ok ? 1 : 0;
    };
}

} // namespace

// Pairs each Pascal declaration with the code behind it. The code reaches its arguments by their
// position in the declaration, counted from 0, so changing a parameter list means changing the
// indexes with it. Dates go into R, whole numbers and Booleans into I, and texts into S; var and
// out parameters are written through Args.
std::vector<TRoutine> DateRoutines()
{
    return {
        {"function EncodeDate(Year, Month, Day: Word): TDateTime;",
         [](TPSCallContext &ctx) { ctx.Result->R = EncodeDateOrRaise(ctx.Exec, ctx.Int(0), ctx.Int(1), ctx.Int(2)); }},
        {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime;",
         [](TPSCallContext &ctx) {
             TDateTime v = 0;
             if (!TryEncodeTime(static_cast<int>(ctx.Int(0)), static_cast<int>(ctx.Int(1)),
                                static_cast<int>(ctx.Int(2)), static_cast<int>(ctx.Int(3)), v))
                 RaiseConvert(ctx.Exec, QStringLiteral("Invalid argument to time encode"));
             ctx.Result->R = v;
         }},
        {"function TryEncodeDate(Year, Month, Day: Word; out Date: TDateTime): Boolean;",
         [](TPSCallContext &ctx) {
             TDateTime v = 0;
             const bool ok = TryEncodeDate(static_cast<int>(ctx.Int(0)), static_cast<int>(ctx.Int(1)),
                                           static_cast<int>(ctx.Int(2)), v);
             // A refused date is reported by the result alone: the out parameter becomes 0 and the
             // script runs on, where EncodeDate would raise an error.
             ctx.Args[3]->R = ok ? v : 0;
             ctx.Result->I = ok ? 1 : 0;
         }},
        {"function TryEncodeTime(Hour, Min, Sec, MSec: Word; out Time: TDateTime): Boolean;",
         [](TPSCallContext &ctx) {
             TDateTime v = 0;
             const bool ok = TryEncodeTime(static_cast<int>(ctx.Int(0)), static_cast<int>(ctx.Int(1)),
                                           static_cast<int>(ctx.Int(2)), static_cast<int>(ctx.Int(3)), v);
             ctx.Args[4]->R = ok ? v : 0;
             ctx.Result->I = ok ? 1 : 0;
         }},
        {"procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word);",
         [](TPSCallContext &ctx) {
             const TDateTimeParts p = Parts(ctx.Exec, ctx.Real(0));
             ctx.Args[1]->I = p.Year, ctx.Args[2]->I = p.Month, ctx.Args[3]->I = p.Day;
         }},
        {"function DecodeDateFully(const DateTime: TDateTime; var Year, Month, Day, DOW: Word): Boolean;",
         [](TPSCallContext &ctx) {
             const TDateTimeParts p = Parts(ctx.Exec, ctx.Real(0));
             ctx.Args[1]->I = p.Year, ctx.Args[2]->I = p.Month, ctx.Args[3]->I = p.Day;
             ctx.Args[4]->I = DayOfWeekOf(ctx.Real(0));
             // The result tells whether the year is a leap year, not whether the decoding worked;
             // a value that cannot be decoded has already raised an error in Parts.
             ctx.Result->I = IsLeap(p.Year) ? 1 : 0;
         }},
        {"procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word);",
         [](TPSCallContext &ctx) {
             const TDateTimeParts p = Parts(ctx.Exec, ctx.Real(0));
             ctx.Args[1]->I = p.Hour, ctx.Args[2]->I = p.Minute, ctx.Args[3]->I = p.Second;
             ctx.Args[4]->I = p.MilliSecond;
         }},
        {"function DayOfWeek(const DateTime: TDateTime): Word;",
         [](TPSCallContext &ctx) { ctx.Result->I = DayOfWeekOf(ctx.Real(0)); }},
        {"function Date: TDateTime;", [](TPSCallContext &ctx) { ctx.Result->R = std::floor(NowValue()); }},
        {"function Time: TDateTime;", [](TPSCallContext &ctx) { ctx.Result->R = TimeOf(NowValue()); }},
        {"function Now: TDateTime;", [](TPSCallContext &ctx) { ctx.Result->R = NowValue(); }},
        {"function CurrentYear: Word;", [](TPSCallContext &ctx) { ctx.Result->I = CurrentYearValue(); }},
        {"function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer): TDateTime;",
         [](TPSCallContext &ctx) {
             // The date moves by calendar months and the time of day is put back afterwards, with
             // the sign rule of ReadDateTime. A year that cannot be encoded raises the script
             // error.
             TDateTimeParts p = Parts(ctx.Exec, ctx.Real(0));
             IncMonthParts(p.Year, p.Month, p.Day, ctx.Int(1));
             const double date = EncodeDateOrRaise(ctx.Exec, p.Year, p.Month, p.Day);
             const double time = TimeOf(ctx.Real(0));
             ctx.Result->R = date < 0 ? date - time : date + time;
         }},
        {"procedure IncAMonth(var Year, Month, Day: Word; NumberOfMonths: Integer);",
         [](TPSCallContext &ctx) {
             int year = static_cast<int>(ctx.Args[0]->I);
             int month = static_cast<int>(ctx.Args[1]->I);
             int day = static_cast<int>(ctx.Args[2]->I);
             // The fields come straight from the script here, not from a decoded date. Without
             // this check the arithmetic would quietly turn month 13 into January of the next
             // year.
             if (month < 1 || month > 12)
                 RaiseConvert(ctx.Exec, QStringLiteral("Invalid argument to date encode"));
             IncMonthParts(year, month, day, ctx.Int(3));
             ctx.Args[0]->I = year, ctx.Args[1]->I = month, ctx.Args[2]->I = day;
         }},
        {"procedure ReplaceTime(var DateTime: TDateTime; const NewTime: TDateTime);",
         [](TPSCallContext &ctx) {
             // Truncating toward zero keeps the day on both sides of day 0: -2.25 with the new
             // time 0.5 gives -2 and then -2.5.
             const double date = std::trunc(ctx.Args[0]->R);
             const double time = TimeOf(ctx.Real(1));
             ctx.Args[0]->R = date < 0 ? date - time : date + time;
         }},
        {"procedure ReplaceDate(var DateTime: TDateTime; const NewDate: TDateTime);",
         [](TPSCallContext &ctx) {
             // The counterpart of ReplaceTime: 45000.25 with the new date 45100.75 gives 45100.25,
             // as the time within the new date is dropped.
             const double date = std::trunc(ctx.Real(1));
             const double time = TimeOf(ctx.Args[0]->R);
             ctx.Args[0]->R = date < 0 ? date - time : date + time;
         }},
        {"function IsLeapYear(Year: Word): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = IsLeap(static_cast<int>(ctx.Int(0))) ? 1 : 0; }},
        {"function DateToStr(const DateTime: TDateTime): string;",
         [](TPSCallContext &ctx) {
             // The notation is fetched once, so the format and the separators and names filled
             // into it belong together.
             const TNotation n = UserNotation();
             ctx.Result->S = FormatDateTimeText(n.ShortDateFormat, ctx.Real(0), n);
         }},
        {"function TimeToStr(const DateTime: TDateTime): string;",
         [](TPSCallContext &ctx) {
             const TNotation n = UserNotation();
             ctx.Result->S = FormatDateTimeText(n.LongTimeFormat, ctx.Real(0), n);
         }},
        {"function DateTimeToStr(const DateTime: TDateTime): string;",
         [](TPSCallContext &ctx) {
             // Through the letter c, a value at exactly midnight gives the date without a time.
             ctx.Result->S = FormatDateTimeText(QStringLiteral("c"), ctx.Real(0), UserNotation());
         }},
        {"function StrToDate(const S: string): TDateTime;", Strict(ReadDate, "date")},
        {"function StrToDateDef(const S: string; const Default: TDateTime): TDateTime;", WithDefault(ReadDate)},
        {"function TryStrToDate(const S: string; out Value: TDateTime): Boolean;", Trying(ReadDate)},
        {"function StrToTime(const S: string): TDateTime;", Strict(ReadTime, "time")},
        {"function StrToTimeDef(const S: string; const Default: TDateTime): TDateTime;", WithDefault(ReadTime)},
        {"function TryStrToTime(const S: string; out Value: TDateTime): Boolean;", Trying(ReadTime)},
        {"function StrToDateTime(const S: string): TDateTime;", Strict(ReadDateTime, "date and time")},
        {"function StrToDateTimeDef(const S: string; const Default: TDateTime): TDateTime;", WithDefault(ReadDateTime)},
        {"function TryStrToDateTime(const S: string; out Value: TDateTime): Boolean;", Trying(ReadDateTime)},
        {"function FormatDateTime(const Format: string; DateTime: TDateTime): string; inline;",
         [](TPSCallContext &ctx) { ctx.Result->S = FormatDateTimeText(ctx.Str(0), ctx.Real(1), UserNotation()); }},
        {"procedure DateTimeToString(var Result: string; const Format: string; DateTime: TDateTime);",
         [](TPSCallContext &ctx) { ctx.Args[0]->S = FormatDateTimeText(ctx.Str(1), ctx.Real(2), UserNotation()); }},
        {"function FloatToDateTime(const Value: Extended): TDateTime;",
         [](TPSCallContext &ctx) {
             // The lower bound is allowed and the upper one is not. NaN needs the separate test,
             // because both comparisons are false for it and it would pass as in range.
             if (!std::isfinite(ctx.Real(0)) || ctx.Real(0) < -693593.0 || ctx.Real(0) >= 2958466.0)
                 RaiseConvert(ctx.Exec, QStringLiteral("'%1' is not a valid date and time").arg(ctx.Real(0)));
             ctx.Result->R = ctx.Real(0);
         }},
    };
}

} // namespace Tallowin::PasScriptLibrary
