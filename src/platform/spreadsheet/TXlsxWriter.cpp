/*
 * Writes rows of typed cells and pictures to an XLSX workbook by turning cell values into
 * libxlsxwriter calls with a matching format. WriteRow walks the cells from left to right,
 * WriteCell picks the call by the cell's kind, and Format looks in a small cache per column before
 * it asks MakeFormat, which keeps one library format per look. FRow only grows, as the
 * constant-memory mode needs: a row that has been left cannot be written again. AddWorksheet,
 * WriteRow and Close switch the thread to C numbers while they run. Close must come last, since it
 * gives up the workbook.
 */
#include "platform/spreadsheet/TXlsxWriter.h"

#include "foundation/ECustomException.h"
#include "platform/spreadsheet/SpreadsheetDateFormats.h"
#include "platform/spreadsheet/SpreadsheetWriters_p.h"
#include "values/StoredDateTime.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QStringEncoder>

#include <cmath>
#include <locale.h>

#include <xlsxwriter.h>

namespace Tallowin {

/// The library writes numbers with the C library's printf, which follows the locale: under a
/// German locale 3.5 would become "3,5", a file no reader takes. The writer keeps a locale with C
/// numbers, which its calls into the library use on their thread (TCNumbersScope).
class TCNumbersLocale
{
public:
    // The copy of the process-wide locale is the base and only its numeric category is replaced,
    // so the other categories stay as the process has them. FLocale is null when no locale could
    // be made; TCNumbersScope then leaves the thread as it is.
    TCNumbersLocale() : FLocale(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))) {}
    ~TCNumbersLocale()
    {
        if (FLocale != locale_t(nullptr))
            freelocale(FLocale);
    }
    TCNumbersLocale(const TCNumbersLocale &) = delete;
    TCNumbersLocale &operator=(const TCNumbersLocale &) = delete;

    locale_t Locale() const { return FLocale; }

private:
    locale_t FLocale;
};

namespace {

// Excel's 1900 date system: serial 1 is 1900-01-01 and the serials from 61 (1900-03-01) on equal
// the day count, since Excel counts a 29 February 1900 that never was.
constexpr double FirstExcelDayCount = 2;      // 1900-01-01
constexpr double LeapDayCount = 61;           // 1900-03-01
constexpr double LastExcelDayCount = 2958466; // 10000-01-01, the first day after the range

// Turns a library error code into an exception with the library's own text. The calls that return
// an lxw_error go through here, so a failed cell ends the row instead of being dropped silently.
void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw ECustomException(QString::fromUtf8(lxw_strerror(error)));
}

// The library takes 0 as "no colour set" and has a constant of its own for black, so plain black
// must be mapped or it would be lost. The mask drops the alpha byte: 0xFF000000 becomes 0 and then
// LXW_COLOR_BLACK, 0xFFFF0000 becomes 0xFF0000.
lxw_color_t LibraryColor(QRgb rgb)
{
    const lxw_color_t color = rgb & 0xFFFFFF;
    return color == 0 ? lxw_color_t(LXW_COLOR_BLACK) : color;
}

/// The first length code points of text, or text itself when it is not longer.
qsizetype CodePointCut(const QString &text, qsizetype length)
{
    // A text never has more code points than UTF-16 units, so a short text needs no count.
    if (text.size() <= length)
        return text.size();
    qsizetype points = 0;
    qsizetype i = 0;
    while (i < text.size() && points < length) {
        // A surrogate pair moves two units but counts as one point, so a cut never splits it; a
        // lone surrogate counts as one. For "a", a pair and "b" (4 units) with length 2 the result
        // is 3. The result is in UTF-16 units, ready for truncate and left.
        i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        ++points;
    }
    return i;
}

// Puts the C-number locale on the current thread and restores the previous one at the end, also
// when an exception passes. Scopes may nest, as when WriteRow calls AddWorksheet: the inner one
// restores the locale the outer one set.
class TCNumbersScope
{
public:
    explicit TCNumbersScope(const TCNumbersLocale &locale)
    {
        if (locale.Locale() != locale_t(nullptr))
            FPrevious = uselocale(locale.Locale());
    }
    ~TCNumbersScope()
    {
        if (FPrevious != locale_t(nullptr))
            uselocale(FPrevious);
    }
    TCNumbersScope(const TCNumbersScope &) = delete;
    TCNumbersScope &operator=(const TCNumbersScope &) = delete;

private:
    locale_t FPrevious = locale_t(nullptr);
};

// Reads size bytes (at most 4), highest first: 0x01 0x2C gives 300. The caller checks that they
// lie within the array. The cast to quint8 keeps bytes from 0x80 up from being sign-extended into
// the higher bits.
quint32 BigEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

/// The resolution the library reads from a picture (and divides its size by, over 96): a PNG's
/// pHYs chunk in dots per metre, a JPEG's JFIF density in dots per inch or centimetre; 96 for
/// everything else and where none is given.
std::pair<double, double> LibraryResolution(const QByteArray &bytes)
{
    double x = 0;
    double y = 0;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence the
        // step of length + 12. The resolution stands before the image data, so the walk ends at
        // IDAT.
        for (qsizetype at = 8; at + 8 <= bytes.size();) {
            const quint32 length = BigEndian(bytes, at, 4);
            const QByteArray type = bytes.mid(at + 4, 4);
            // The ninth data byte is the unit, and only 1 means metres; with another unit the two
            // numbers give just a ratio and 96 stays. 3780 dots per metre times 0.0254 is about 96
            // dots per inch.
            if (type == "pHYs" && length >= 9 && at + 17 <= bytes.size() && quint8(bytes[at + 16]) == 1) {
                x = BigEndian(bytes, at + 8, 4) * 0.0254;
                y = BigEndian(bytes, at + 12, 4) * 0.0254;
            }
            if (type == "IDAT" || type == "IEND")
                break;
            at += qsizetype(length) + 12;
        }
    } else if (bytes.startsWith("\xFF\xD8")) {
        // A JPEG segment is a 2-byte marker and a 2-byte length that counts itself but not the
        // marker, hence the step of length + 2. The walk ends at the start of the scan (0xFFDA) or
        // where no marker is found.
        for (qsizetype at = 2; at + 4 <= bytes.size();) {
            const quint32 marker = BigEndian(bytes, at, 2);
            const quint32 length = BigEndian(bytes, at + 2, 2);
            if (marker == 0xFFE0 && at + 16 <= bytes.size() && bytes.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
                const int units = quint8(bytes[at + 11]);
                // Unit 1 is dots per inch and 2 dots per centimetre, so 100 with unit 2 becomes
                // 254. Unit 0 states only an aspect ratio; the factor 0 then leads to the default
                // of 96 below.
                const double factor = units == 1 ? 1 : units == 2 ? 2.54 : 0;
                x = BigEndian(bytes, at + 12, 2) * factor;
                y = BigEndian(bytes, at + 14, 2) * factor;
            }
            if (marker == 0xFFDA || (marker & 0xFF00) != 0xFF00)
                break;
            at += qsizetype(length) + 2;
        }
    }
    return {x > 0 ? x : 96, y > 0 ? y : 96};
}

} // namespace

QString XlsxSheetName(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    }
    // The cut comes before the test of the last character, since it can leave an apostrophe at the
    // end that stood inside the title.
    name.truncate(CodePointCut(name, XlsxMaxSheetNameLength));
    if (name.startsWith(u'\''))
        name[0] = u'_';
    if (name.endsWith(u'\''))
        name[name.size() - 1] = u'_';
    return name;
}

TXlsxWriter::TXlsxWriter(const QString &fileName)
    : FFileName(fileName.toUtf8()), FNumbers(std::make_unique<TCNumbersLocale>())
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    FWorkbook = workbook_new_opt(FFileName.constData(), &options);
    if (FWorkbook == nullptr)
        throw ECustomException(QStringLiteral("Cannot create the workbook \"%1\"").arg(fileName));
}

TXlsxWriter::~TXlsxWriter()
{
    // Reached with a workbook only when Close did not take it over, for instance after an
    // exception. Freeing it writes no file.
    if (FWorkbook != nullptr)
        lxw_workbook_free(FWorkbook);
}

void TXlsxWriter::AddWorksheet(const QString &title)
{
    const TCNumbersScope numbers(*FNumbers);
    const QByteArray name = XlsxSheetName(title).toUtf8();
    // For a null name the library chooses a default one such as "Sheet1". A given name is
    // validated first because that call returns the reason, such as a name already in use, while
    // adding a sheet answers only with null.
    const char *sheetName = name.isEmpty() ? nullptr : name.constData();
    if (sheetName != nullptr)
        Check(workbook_validate_sheet_name(FWorkbook, sheetName));
    FSheet = workbook_add_worksheet(FWorkbook, sheetName);
    if (FSheet == nullptr)
        throw ECustomException(QStringLiteral("Cannot add the worksheet \"%1\"").arg(title));
}

lxw_format *TXlsxWriter::Format(int column, TSpreadsheetCellKind kind, const TSpreadsheetCell &cell)
{
    // Texts, Booleans and empty cells share the general number format (kind Empty).
    const bool isAmount = kind == TSpreadsheetCellKind::Number || kind == TSpreadsheetCellKind::Currency;
    const bool isCurrency = kind == TSpreadsheetCellKind::Currency;
    // Fields that do not affect the look of this kind get a fixed value, so that cells differing
    // only in them share one format: a text cell with 2 decimals has the same key as one with 0.
    // The value -1 for no colour stays apart from black, which is 0.
    const TFormatKey key{int(kind),
                         isAmount ? cell.Decimals : 0,
                         isCurrency ? int(cell.CurrencyPosition) : 0,
                         cell.WordWrap,
                         cell.Background ? qint64(*cell.Background & 0xFFFFFF) : -1,
                         cell.FontColor ? qint64(*cell.FontColor & 0xFFFFFF) : -1,
                         isCurrency ? cell.Text : QString()};
    if (size_t(column) >= FColumnFormats.size())
        FColumnFormats.resize(size_t(column) + 1);
    TColumnFormats::TEntry *entries = FColumnFormats[size_t(column)].Entries;
    // Used marks a filled entry, because a null Format is a valid result: it stands for a cell
    // without any formatting.
    if (entries[0].Used && entries[0].Key == key)
        return entries[0].Format;
    if (entries[1].Used && entries[1].Key == key) {
        std::swap(entries[0], entries[1]);
        return entries[0].Format;
    }
    lxw_format *format = MakeFormat(key, kind, cell);
    // The older entry drops out here but stays in FFormats, so its return costs a map lookup and
    // no new library format. The move must come before entries[0] is overwritten.
    entries[1] = std::move(entries[0]);
    entries[0] = {key, format, true};
    return format;
}

lxw_format *TXlsxWriter::MakeFormat(const TFormatKey &key, TSpreadsheetCellKind kind, const TSpreadsheetCell &cell)
{
    const auto found = FFormats.find(key);
    if (found != FFormats.end())
        return found->second;
    QString numberFormat;
    switch (kind) {
    case TSpreadsheetCellKind::Number:
        numberFormat = NumberFormat(cell.Decimals);
        break;
    case TSpreadsheetCellKind::Currency:
        numberFormat = ExcelCurrencyFormat(cell);
        break;
    case TSpreadsheetCellKind::Date:
        numberFormat = ExcelDateFormat(SystemDateFormats().Date);
        break;
    case TSpreadsheetCellKind::Time:
        numberFormat = ExcelDateFormat(SystemDateFormats().Time);
        break;
    case TSpreadsheetCellKind::DateTime:
        numberFormat = ExcelDateFormat(SystemDateFormats().DateTime);
        break;
    default:
        break;
    }
    // A plain cell needs no library format. The null is stored too, so the next lookup finds it in
    // the map.
    if (numberFormat.isEmpty() && !cell.WordWrap && !cell.Background && !cell.FontColor)
        return FFormats[key] = nullptr;
    lxw_format *format = workbook_add_format(FWorkbook);
    if (format == nullptr)
        throw ECustomException(QStringLiteral("Cannot add a cell format to the workbook"));
    if (!numberFormat.isEmpty())
        format_set_num_format(format, numberFormat.toUtf8().constData());
    if (cell.WordWrap)
        format_set_text_wrap(format);
    if (cell.Background) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, LibraryColor(*cell.Background));
    }
    if (cell.FontColor)
        format_set_font_color(format, LibraryColor(*cell.FontColor));
    FFormats.emplace(key, format);
    return format;
}

void TXlsxWriter::WriteText(int column, const QString &text, lxw_format *format)
{
    const qsizetype length = CodePointCut(text, XlsxMaxTextLength);
    if (length < text.size())
        FTextsWereCut = true;
    // Converted into one buffer that lives with the writer, so that a cell costs no allocation.
    const QStringView part = QStringView(text).left(length);
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace is an upper bound for the UTF-8 bytes, and one more is for the terminator. The
    // buffer usually ends up longer than the text, so the library finds the end by the zero byte
    // alone.
    FScratch.resize(encoder.requiredSpace(part.size()) + 1);
    char *end = encoder.appendToBuffer(FScratch.data(), part);
    *end = '\0';
    Check(worksheet_write_string(FSheet, FRow, lxw_col_t(column), FScratch.constData(), format));
}

void TXlsxWriter::WriteDayCount(int column, const TSpreadsheetCell &cell)
{
    const auto col = lxw_col_t(column);
    double value = cell.Value;
    if (cell.Kind == TSpreadsheetCellKind::Time) {
        // Only the fraction of the day counts and the date part is dropped. Both 2.25 and -2.25
        // give 0.25, which is 06:00, so a time before the epoch is not written as a negative
        // number.
        value = std::fabs(value - std::trunc(value));
        Check(worksheet_write_number(FSheet, FRow, col, value, Format(column, TSpreadsheetCellKind::Time, cell)));
        return;
    }
    const bool isDate = cell.Kind == TSpreadsheetCellKind::Date;
    // Written as a negated range test so that NaN, which fails every comparison, also takes the
    // text path. The format of kind Empty keeps colours and word wrap but no date pattern.
    if (!(value >= FirstExcelDayCount && value < LastExcelDayCount)) {
        // Outside the years Excel's date system holds: the ISO text keeps the value readable.
        WriteText(column, isDate ? DateToISOText(value) : DateTimeToISOText(value),
                  Format(column, TSpreadsheetCellKind::Empty, cell));
        return;
    }
    // Below 1 March 1900 the serials are one behind the day count: 1900-01-01 is 2 and becomes 1,
    // 1900-02-28 is 60 and becomes 59. From 61 on the value goes out unchanged.
    if (value < LeapDayCount)
        value -= 1;
    Check(worksheet_write_number(FSheet, FRow, col, value, Format(column, cell.Kind, cell)));
}

void TXlsxWriter::WriteCell(int column, const TSpreadsheetCell &cell)
{
    const auto col = lxw_col_t(column);
    switch (cell.Kind) {
    case TSpreadsheetCellKind::Empty:
        // The library skips a blank cell whose format is null, so an empty cell takes up space in
        // the file only when it has a colour or word wrap.
        Check(worksheet_write_blank(FSheet, FRow, col, Format(column, TSpreadsheetCellKind::Empty, cell)));
        break;
    case TSpreadsheetCellKind::String:
        WriteText(column, cell.Text, Format(column, TSpreadsheetCellKind::Empty, cell));
        break;
    case TSpreadsheetCellKind::Number:
        Check(
            worksheet_write_number(FSheet, FRow, col, cell.Value, Format(column, TSpreadsheetCellKind::Number, cell)));
        break;
    case TSpreadsheetCellKind::Boolean:
        Check(worksheet_write_boolean(FSheet, FRow, col, cell.Value != 0 ? 1 : 0,
                                      Format(column, TSpreadsheetCellKind::Empty, cell)));
        break;
    case TSpreadsheetCellKind::Currency:
        Check(worksheet_write_number(FSheet, FRow, col, cell.Value,
                                     Format(column, TSpreadsheetCellKind::Currency, cell)));
        break;
    case TSpreadsheetCellKind::Date:
    case TSpreadsheetCellKind::Time:
    case TSpreadsheetCellKind::DateTime:
        WriteDayCount(column, cell);
        break;
    }
}

void TXlsxWriter::InsertPicture(int column, const TSpreadsheetPicture &picture)
{
    QByteArray bytes = picture.Bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    buffer.close();
    QImage image;
    // The sizes are divisors in the scale below, so an image without width or height must not get
    // past here.
    if (!image.loadFromData(bytes) || image.width() <= 0 || image.height() <= 0)
        throw ECustomException(QStringLiteral("The picture \"%1\" cannot be read").arg(picture.Name));
    if (format != "png" && format != "jpeg" && format != "gif" && format != "bmp") {
        // The library takes PNG, JPEG, GIF and BMP only.
        bytes.clear();
        QBuffer png(&bytes);
        png.open(QIODevice::WriteOnly);
        if (!image.save(&png, "PNG"))
            throw ECustomException(QStringLiteral("The picture \"%1\" cannot be stored as PNG").arg(picture.Name));
    }
    // The scale makes up for the resolution the library applies, so that the picture gets the
    // asked size in pixels.
    const auto [xDpi, yDpi] = LibraryResolution(bytes);
    const QByteArray description = picture.Name.toUtf8();
    lxw_image_options options{};
    options.x_offset = picture.Left;
    options.y_offset = picture.Top;
    // Example: an image 100 pixels wide at 192 dpi, asked for at 200 pixels, gets 200 / 100 * 192
    // / 96 = 4. The library takes it as 100 * 96 / 192 = 50 wide, and 50 * 4 is 200.
    options.x_scale = double(picture.Width) / image.width() * xDpi / 96;
    options.y_scale = double(picture.Height) / image.height() * yDpi / 96;
    options.description = const_cast<char *>(description.constData());
    Check(worksheet_insert_image_buffer_opt(FSheet, FRow, lxw_col_t(column),
                                            reinterpret_cast<const unsigned char *>(bytes.constData()),
                                            size_t(bytes.size()), &options));
}

void TXlsxWriter::WriteRow(const TSpreadsheetRow &row)
{
    const TCNumbersScope numbers(*FNumbers);
    // Rows may be written without a call to AddWorksheet; the first one then creates a sheet with
    // the library's default name.
    if (FSheet == nullptr)
        AddWorksheet(QString());
    const std::vector<TSpreadsheetCell> &cells = row.Cells();
    for (size_t i = 0; i < cells.size(); ++i) {
        WriteCell(int(i), cells[i]);
        // The cell is written before its picture, which lies over the sheet and is anchored to the
        // same row and column.
        if (cells[i].Picture)
            InsertPicture(int(i), *cells[i].Picture);
    }
    ++FRow;
}

void TXlsxWriter::Close()
{
    const TCNumbersScope numbers(*FNumbers);
    // A workbook without rows still gets one worksheet. If this throws, FWorkbook is still set and
    // the destructor frees it.
    if (FSheet == nullptr)
        AddWorksheet(QString());
    lxw_workbook *workbook = FWorkbook;
    FWorkbook = nullptr; // closing frees the workbook, whatever it answers
    Check(workbook_close(workbook));
}

} // namespace Tallowin
