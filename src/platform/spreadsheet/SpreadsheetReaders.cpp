/*
 * Holds what the workbook readers share: choosing a reader by extension, filling a sheet's cells,
 * unpacking ZIP entries and turning cell values into text. An archive is loaded whole into memory
 * and its entries are then fetched by name. Dates from day counts and from ISO text end in the
 * same wording, because ISO text is first encoded as a day count. Damaged archives raise an
 * exception, while a date that cannot be understood falls back to its number or original text.
 */
#include "foundation/ECustomException.h"
#include "platform/spreadsheet/SpreadsheetReaders_p.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "values/DayCount.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

#include <zip.h>

namespace Tallowin {

// Grows the sheet as needed, so cells may arrive in any order. Column 2 of row 4 in an empty sheet
// makes five rows, the last with three cells, of which the first two have no value. Negative
// positions are ignored, and a repeated position overwrites.
void TWorksheet::SetCell(int column, int row, QString text)
{
    if (row < 0 || column < 0)
        return;
    if (row >= RowCount())
        Rows.resize(size_t(row) + 1);
    std::vector<std::optional<QString>> &cells = Rows[size_t(row)];
    if (column >= int(cells.size()))
        cells.resize(size_t(column) + 1);
    cells[size_t(column)] = std::move(text);
}

TSpreadsheetReader FindSpreadsheetReader(const QString &extension)
{
    struct TEntry
    {
        QLatin1StringView Extension;
        TSpreadsheetReader Reader;
    };
    static const TEntry readers[] = {
        {QLatin1StringView("xlsx"), &ReadXlsxWorkbook},
        {QLatin1StringView("ods"), &ReadOdsWorkbook},
        {QLatin1StringView("xls"), &ReadXlsWorkbook},
    };
    for (const TEntry &entry : readers) {
        if (extension.compare(entry.Extension, Qt::CaseInsensitive) == 0)
            return entry.Reader;
    }
    return nullptr;
}

namespace SpreadsheetReaders {

// Never returns; callers rely on this and go on without a check of their own.
void FailUnreadable(const QString &detail)
{
    ECustomException error(QStringLiteral("The file is not a spreadsheet this program can read"));
    error.SetParam(QStringLiteral("Detail"), detail);
    throw error;
}

TZipArchive::TZipArchive(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        FailUnreadable(file.errorString());
    // libzip reads straight from this buffer without copying or freeing it, so FBytes must stay
    // unchanged as long as FZip is open.
    FBytes = file.readAll();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(FBytes.constData(), zip_uint64_t(FBytes.size()), 0, &error);
    if (source != nullptr)
        FZip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (FZip == nullptr) {
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        // Only a successful open takes over the source; after a failure it is still ours to free.
        // The message is copied before the error is finished, which releases its text. All this
        // happens here because a constructor that throws gets no destructor call.
        if (source != nullptr)
            zip_source_free(source);
        zip_error_fini(&error);
        FailUnreadable(text);
    }
    zip_error_fini(&error);
}

TZipArchive::~TZipArchive()
{
    if (FZip != nullptr)
        zip_discard(FZip);
}

std::optional<QByteArray> TZipArchive::Entry(const QString &name) const
{
    const QByteArray entryName = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size must be known, because the buffer is allocated from it. A missing entry gives no
    // value, which lets callers treat it as optional.
    if (zip_stat(FZip, entryName.constData(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
        return std::nullopt;
    zip_file_t *file = zip_fopen(FZip, entryName.constData(), 0);
    if (file == nullptr)
        return std::nullopt;
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    // Catches both a read error, reported as -1, and an entry that ends early.
    if (read != zip_int64_t(stat.size))
        FailUnreadable(QStringLiteral("The entry %1 cannot be read").arg(name));
    return bytes;
}

// Gives the shortest digits that read back as the same double, without an exponent: 0.1 stays
// "0.1" and 1e21 is written out in full. The buffer has room for the 309 digits of the largest
// double.
QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 17);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

QString DateText(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString DayCountText(double dayCount)
{
    TDateTimeParts parts;
    try {
        parts = DecodeDateTime(dayCount);
    } catch (const ECustomException &) {
        return NumberText(dayCount);
    }
    const QString time =
        QStringLiteral("%1:%2:%3")
            .arg(parts.Hour, 2, 10, QLatin1Char('0'))
            .arg(parts.Minute, 2, 10, QLatin1Char('0'))
            .arg(parts.Second, 2, 10, QLatin1Char('0')) +
        (parts.MilliSecond != 0 ? QStringLiteral(".%1").arg(parts.MilliSecond, 3, 10, QLatin1Char('0')) : QString());
    const bool hasTime = parts.Hour != 0 || parts.Minute != 0 || parts.Second != 0 || parts.MilliSecond != 0;
    // Counts from 0 to below 1 with a time part are taken as a pure time, so 0.5 gives "12:00:00",
    // while 0 itself gives a date.
    if (dayCount >= 0 && dayCount < 1 && hasTime)
        return time;
    const QString date = DateText(parts.Year, parts.Month, parts.Day);
    return hasTime ? date + u' ' + time : date;
}

QString IsoDateTimeText(const QString &text)
{
    const qsizetype t = text.indexOf(u'T');
    const QDate date = QDate::fromString(text.left(t < 0 ? text.size() : t), Qt::ISODate);
    if (!date.isValid())
        return text;
    TDateTimeParts parts;
    parts.Year = date.year();
    parts.Month = date.month();
    parts.Day = date.day();
    if (t >= 0) {
        const QStringList time = text.mid(t + 1).split(u':');
        bool hourOk = false;
        bool minuteOk = false;
        // Starts true because the seconds may be absent, which counts as 0; the hour and minute
        // must both be integers.
        bool secondOk = true;
        parts.Hour = time.value(0).toInt(&hourOk);
        parts.Minute = time.value(1).toInt(&minuteOk);
        // The seconds may carry a fraction and a time zone, which is left out.
        QString seconds = time.value(2);
        // Splitting at the colons turns "30+02:00" into "30+02", which is cut to "30". The clock
        // time is kept as written, not shifted by the zone.
        const qsizetype zone = seconds.indexOf(QRegularExpression(QStringLiteral("[Z+-]")));
        if (zone >= 0)
            seconds.truncate(zone);
        const double second = seconds.isEmpty() ? 0 : seconds.toDouble(&secondOk);
        if (!hourOk || !minuteOk || !secondOk || second < 0 || second >= 60)
            return text;
        // Rounding to whole milliseconds comes before the split: 15.25 becomes 15250, so 15
        // seconds and 250 milliseconds.
        const qint64 milliseconds = qRound64(second * 1000);
        parts.Second = int(milliseconds / 1000);
        parts.MilliSecond = int(milliseconds % 1000);
    }
    TDateTime value = 0;
    if (!TryEncodeDateTime(parts, value))
        return text;
    return DayCountText(value);
}

} // namespace SpreadsheetReaders

} // namespace Tallowin
