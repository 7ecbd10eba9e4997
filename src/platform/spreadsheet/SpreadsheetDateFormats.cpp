/*
 * Translates the system locale's Qt date and time formats into neutral parts and renders those
 * parts as an Excel number format. The parser walks the format once, taking quoted text or a run
 * of equal letters at a time. Some letters also alter the part before them, so the order of the
 * parts matters. The system formats are parsed once and then shared by all callers.
 */
#include "platform/spreadsheet/SpreadsheetDateFormats.h"

#include <QLocale>

namespace Tallowin {

namespace {

void AppendLiteral(TDateFormatParts &parts, QChar c)
{
    // Neighbouring characters gather in one part, so the fraction and time zone cases below need
    // to look only at the end of the last part.
    if (parts.empty() || parts.back().Kind != TDateFormatPartKind::Literal)
        parts.push_back({TDateFormatPartKind::Literal, false, QString(), 0});
    parts.back().Text += c;
}

bool IsExcelSeparator(QChar c)
{
    // Characters an Excel number format shows as they are, without quotes.
    return QStringView(u" -/:.,()+$").contains(c);
}

} // namespace

// "dd.MM.yy" becomes a long Day, the literal ".", a long Month, the literal "." and a short Year.
// An empty format gives no parts.
TDateFormatParts ParseQtDateFormat(const QString &format)
{
    TDateFormatParts parts;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i];
        if (c == u'\'') {
            // '' is one apostrophe; 'text' is literal text with '' inside for an apostrophe.
            if (i + 1 < n && format[i + 1] == u'\'') {
                AppendLiteral(parts, c);
                i += 2;
                continue;
            }
            // Steps past the opening quote. Without a closing one, the rest of the format is taken
            // as literal text.
            ++i;
            while (i < n) {
                if (format[i] == u'\'') {
                    if (i + 1 < n && format[i + 1] == u'\'') {
                        AppendLiteral(parts, format[i]);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                AppendLiteral(parts, format[i]);
                ++i;
            }
            continue;
        }
        // The length of the run selects the form: for d, one or two letters mean the day number,
        // three the short day name and four or more the full one.
        qsizetype run = 1;
        while (i + run < n && format[i + run] == c)
            ++run;
        const auto add = [&parts](TDateFormatPartKind kind, bool isLong, int decimals = 0) {
            parts.push_back({kind, isLong, QString(), decimals});
        };
        switch (c.unicode()) {
        case u'd':
            if (run >= 3)
                add(TDateFormatPartKind::DayName, run >= 4);
            else
                add(TDateFormatPartKind::Day, run == 2);
            break;
        case u'M':
            if (run >= 3)
                add(TDateFormatPartKind::MonthName, run >= 4);
            else
                add(TDateFormatPartKind::Month, run == 2);
            break;
        case u'y':
            add(TDateFormatPartKind::Year, run >= 4);
            break;
        // Both letters give the same part; in the Excel format it is the AM/PM part that makes the
        // hour a twelve-hour one.
        case u'h':
        case u'H':
            add(TDateFormatPartKind::Hour, run >= 2);
            break;
        case u'm':
            add(TDateFormatPartKind::Minute, run >= 2);
            break;
        case u's':
            add(TDateFormatPartKind::Second, run >= 2);
            break;
        case u'z':
            // Fractions of the second ("ss.zzz"): the separator before them belongs to the fraction.
            if (!parts.empty() && parts.back().Kind == TDateFormatPartKind::Literal &&
                parts.back().Text.endsWith(u'.')) {
                // For "ss.zzz" the literal "." is removed, and dropped as a part if nothing is
                // left, so that the Second becomes the last part and can take the fraction.
                parts.back().Text.chop(1);
                if (parts.back().Text.isEmpty())
                    parts.pop_back();
            }
            // A run of z of any length means three digits. With no Second directly before it, the
            // run adds no part.
            if (!parts.empty() && parts.back().Kind == TDateFormatPartKind::Second)
                parts.back().Decimals = 3;
            break;
        case u'A':
        case u'a':
            // "AP", "ap", "A", "a": the day half. A "P" run belonging to it follows.
            add(TDateFormatPartKind::AmPm, false);
            // The run counted equal letters only, while this marker may be two different ones. It
            // is measured anew, so that "AP" takes two characters and a single "A" one.
            run = 1;
            if (i + 1 < n && (format[i + 1] == u'P' || format[i + 1] == u'p'))
                run = 2;
            break;
        case u't':
            // A time zone has no counterpart in a cell format: left out, with the blank before it.
            if (!parts.empty() && parts.back().Kind == TDateFormatPartKind::Literal &&
                parts.back().Text.endsWith(u' ')) {
                // "h:mm t" thus ends with the minutes and leaves no trailing blank in the cell.
                parts.back().Text.chop(1);
                if (parts.back().Text.isEmpty())
                    parts.pop_back();
            }
            break;
        default:
            for (qsizetype k = 0; k < run; ++k)
                AppendLiteral(parts, c);
            break;
        }
        i += run;
    }
    return parts;
}

QString ExcelDateFormat(const TDateFormatParts &parts)
{
    QString result;
    for (const TDateFormatPart &part : parts) {
        switch (part.Kind) {
        case TDateFormatPartKind::Literal: {
            // Collects the characters that need quotes until a separator or the end of the part,
            // so that a whole word shares one pair: the literal " de " becomes a blank, "de" in
            // quotes and a blank.
            QString quoted;
            for (const QChar c : part.Text) {
                if (IsExcelSeparator(c)) {
                    if (!quoted.isEmpty()) {
                        result += u'"' + quoted + u'"';
                        quoted.clear();
                    }
                    result += c;
                } else if (c == u'"') {
                    // A double quote cannot stand inside quoted text, so the pending text is
                    // closed first and the quote is escaped with a backslash.
                    if (!quoted.isEmpty()) {
                        result += u'"' + quoted + u'"';
                        quoted.clear();
                    }
                    result += QLatin1StringView("\\\"");
                } else {
                    quoted += c;
                }
            }
            if (!quoted.isEmpty())
                result += u'"' + quoted + u'"';
            break;
        }
        case TDateFormatPartKind::Day:
            result += part.Long ? QLatin1StringView("dd") : QLatin1StringView("d");
            break;
        case TDateFormatPartKind::DayName:
            result += part.Long ? QLatin1StringView("dddd") : QLatin1StringView("ddd");
            break;
        case TDateFormatPartKind::Month:
            result += part.Long ? QLatin1StringView("mm") : QLatin1StringView("m");
            break;
        case TDateFormatPartKind::MonthName:
            result += part.Long ? QLatin1StringView("mmmm") : QLatin1StringView("mmm");
            break;
        case TDateFormatPartKind::Year:
            result += part.Long ? QLatin1StringView("yyyy") : QLatin1StringView("yy");
            break;
        case TDateFormatPartKind::Hour:
            result += part.Long ? QLatin1StringView("hh") : QLatin1StringView("h");
            break;
        // Minutes use the same letter as months. Excel tells them apart by position, reading m as
        // minutes next to an hour or a second, so the order of the parts must be kept.
        case TDateFormatPartKind::Minute:
            result += part.Long ? QLatin1StringView("mm") : QLatin1StringView("m");
            break;
        case TDateFormatPartKind::Second:
            result += part.Long ? QLatin1StringView("ss") : QLatin1StringView("s");
            // Three decimals give "ss.000".
            if (part.Decimals > 0)
                result += u'.' + QString(part.Decimals, u'0');
            break;
        case TDateFormatPartKind::AmPm:
            result += QLatin1StringView("AM/PM");
            break;
        }
    }
    return result;
}

// The static is initialised once, even with several threads calling, so a later change of the
// system locale is not noticed.
const TSystemDateFormats &SystemDateFormats()
{
    static const TSystemDateFormats formats = [] {
        const QLocale locale = QLocale::system();
        TSystemDateFormats result;
        result.Date = ParseQtDateFormat(locale.dateFormat(QLocale::ShortFormat));
        result.Time = ParseQtDateFormat(locale.timeFormat(QLocale::ShortFormat));
        // The blank is pushed as a part of its own: five date parts from "M/d/yy" and three time
        // parts from "h:mm" make nine in all.
        result.DateTime = result.Date;
        result.DateTime.push_back({TDateFormatPartKind::Literal, false, QStringLiteral(" "), 0});
        result.DateTime.insert(result.DateTime.end(), result.Time.begin(), result.Time.end());
        return result;
    }();
    return formats;
}

} // namespace Tallowin
