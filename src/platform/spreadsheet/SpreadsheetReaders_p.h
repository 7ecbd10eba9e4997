// Helpers the workbook readers share: an archive read in memory and the cell-text notation.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct zip;

namespace Tallowin::SpreadsheetReaders {

/// A zip archive read whole into memory; entries are looked up by name, nothing touches the disk
/// but the file itself. Raises ECustomException when the file is no archive.
class TZipArchive
{
public:
    explicit TZipArchive(const QString &fileName);
    ~TZipArchive();
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    /// The entry's bytes; nothing when there is no such entry.
    std::optional<QByteArray> Entry(const QString &name) const;

private:
    QByteArray FBytes;
    struct zip *FZip = nullptr;
};

/// The shortest text that reads back to the same double, in plain decimal notation: "42", "4.25",
/// "0.0000001", "100000000000000000000".
QString NumberText(double value);
/// A day count as "yyyy-mm-dd" when it has no time, "hh:nn:ss" when it has no date (below 1),
/// else "yyyy-mm-dd hh:nn:ss" with ".zzz" when the milliseconds are not 0.
QString DayCountText(double dayCount);
QString DateText(int year, int month, int day);
/// An ISO 8601 date or date-time ("2024-03-05", "2024-03-05T10:20:30.25", the fraction a
/// decimal fraction of the second) in the notation of DayCountText; the text itself when it is
/// not of that form.
QString IsoDateTimeText(const QString &text);

/// The error every reader raises for a file it cannot read.
[[noreturn]] void FailUnreadable(const QString &detail);

} // namespace Tallowin::SpreadsheetReaders
