// The short date and time formats of the system locale as parts that each workbook format renders
// in its own notation: an Excel number format for XLSX, the elements of a date style for ODS.
#pragma once

#include <QString>

#include <vector>

namespace Tallowin {

enum class TDateFormatPartKind { Literal, Day, DayName, Month, MonthName, Year, Hour, Minute, Second, AmPm };

/// One element of a date or time format. Long: two digits (day, month, hour, minute, second),
/// four (year) or the full name (day and month names).
struct TDateFormatPart
{
    TDateFormatPartKind Kind = TDateFormatPartKind::Literal;
    bool Long = false;
    QString Text;     // a Literal's characters
    int Decimals = 0; // a Second's fraction digits

    bool operator==(const TDateFormatPart &) const = default;
};

using TDateFormatParts = std::vector<TDateFormatPart>;

/// A QLocale date or time format ("M/d/yy", "dd.MM.yy", "h:mm AP") split into parts; quoted text
/// and characters that are not format letters become literals.
TDateFormatParts ParseQtDateFormat(const QString &format);

/// The parts as an Excel number format: "m/d/yy", "dd.mm.yy", "h:mm AM/PM"; literal characters
/// other than separators are quoted.
QString ExcelDateFormat(const TDateFormatParts &parts);

/// The system locale's short date format, its short time format, and the two joined by a blank
/// (the date-time format). Read once, on first use.
struct TSystemDateFormats
{
    TDateFormatParts Date;
    TDateFormatParts Time;
    TDateFormatParts DateTime;
};
const TSystemDateFormats &SystemDateFormats();

} // namespace Tallowin
