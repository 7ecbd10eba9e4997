#include "platform/spreadsheet/TOdsWriter.h"

#include "foundation/ECustomException.h"
#include "platform/spreadsheet/SpreadsheetDateFormats.h"
#include "values/DayCount.h"
#include "values/StoredDateTime.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

#include <zip.h>

namespace Tallowin {

namespace {

const QLatin1StringView MimeType("application/vnd.oasis.opendocument.spreadsheet");

// Every column is as wide as an XLSX default column and every row starts as high as an XLSX
// default row (the reader may grow it to fit wrapped text): a picture is placed over its cell
// on the sheet's coordinates, which these sizes give.
constexpr int ColumnWidthPixels = 64;
constexpr int RowHeightPixels = 20;

QString Inches(int pixels)
{
    return QString::number(pixels / 96.0, 'f', 4) + QLatin1StringView("in");
}

QString Color(QRgb rgb)
{
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// The text without the characters XML cannot hold (control characters, unpaired surrogates).
QString XmlText(const QString &text)
{
    QString result;
    bool changed = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            if (changed) {
                result += c;
                result += text[i + 1];
            }
            ++i;
            continue;
        }
        if (!c.isSurrogate() && IsXmlChar(c.unicode())) {
            if (changed)
                result += c;
            continue;
        }
        if (!changed) {
            result = text.left(i);
            changed = true;
        }
    }
    return changed ? result : text;
}

QString Escaped(const QString &text)
{
    return XmlText(text).toHtmlEscaped();
}

/// libzip's text for an error code.
QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct TZipDiscard
{
    void operator()(zip_t *zip) const { zip_discard(zip); }
};

QString MediaTypeOf(const QByteArray &bytes, QString &extension)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    static const std::pair<const char *, const char *> known[] = {
        {"png", "image/png"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"bmp", "image/bmp"}, {"tiff", "image/tiff"}, {"ico", "image/x-icon"},
    };
    for (const auto &[name, mediaType] : known) {
        if (format == name) {
            extension = QString::fromLatin1(name);
            return QString::fromLatin1(mediaType);
        }
    }
    extension = format.isEmpty() ? QStringLiteral("bin") : QString::fromLatin1(format);
    return QStringLiteral("image/") + extension;
}

void WriteDatePart(QXmlStreamWriter &xml, const TDateFormatPart &part)
{
    const auto element = [&xml, &part](const char *name) {
        xml.writeEmptyElement(QString::fromLatin1(name));
        if (part.Long)
            xml.writeAttribute(QStringLiteral("number:style"), QStringLiteral("long"));
    };
    switch (part.Kind) {
    case TDateFormatPartKind::Literal:
        xml.writeTextElement(QStringLiteral("number:text"), XmlText(part.Text));
        break;
    case TDateFormatPartKind::Day:
        element("number:day");
        break;
    case TDateFormatPartKind::DayName:
        element("number:day-of-week");
        break;
    case TDateFormatPartKind::Month:
        element("number:month");
        break;
    case TDateFormatPartKind::MonthName:
        element("number:month");
        xml.writeAttribute(QStringLiteral("number:textual"), QStringLiteral("true"));
        break;
    case TDateFormatPartKind::Year:
        element("number:year");
        break;
    case TDateFormatPartKind::Hour:
        element("number:hours");
        break;
    case TDateFormatPartKind::Minute:
        element("number:minutes");
        break;
    case TDateFormatPartKind::Second:
        element("number:seconds");
        if (part.Decimals > 0)
            xml.writeAttribute(QStringLiteral("number:decimal-places"), QString::number(part.Decimals));
        break;
    case TDateFormatPartKind::AmPm:
        xml.writeEmptyElement(QStringLiteral("number:am-pm"));
        break;
    }
}

QString NumberText(double value, int decimals)
{
    return QString::number(value, 'f', qBound(0, decimals, 15));
}

/// "PT10H20M30.5S" for the time of day of a day count.
QString DurationText(double dayCount)
{
    const TDateTimeParts parts = DecodeDateTime(std::fabs(dayCount - std::trunc(dayCount)));
    QString text = QStringLiteral("PT%1H%2M%3")
                       .arg(parts.Hour, 2, 10, QLatin1Char('0'))
                       .arg(parts.Minute, 2, 10, QLatin1Char('0'))
                       .arg(parts.Second, 2, 10, QLatin1Char('0'));
    if (parts.MilliSecond != 0)
        text += QStringLiteral(".%1").arg(parts.MilliSecond, 3, 10, QLatin1Char('0'));
    return text + u'S';
}

const char ContentHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<office:document-content"
                           " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                           " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                           " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
                           " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                           " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                           " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
                           " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
                           " office:version=\"1.2\">";

const char StylesXml[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<office:document-styles"
                         " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                         " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                         " office:version=\"1.2\"><office:styles>"
                         "<style:default-style style:family=\"table-cell\"/>"
                         "</office:styles></office:document-styles>";

} // namespace

TOdsWriter::TOdsWriter(const QString &fileName) : FFileName(fileName)
{
    if (!FTemporaryDir.isValid())
        throw ECustomException(QStringLiteral("Cannot create a temporary folder. %1").arg(FTemporaryDir.errorString()));
    FRows.setFileName(FTemporaryDir.filePath(QStringLiteral("rows.xml")));
    if (!FRows.open(QIODevice::WriteOnly))
        throw ECustomException(QStringLiteral("Cannot create a temporary file. %1").arg(FRows.errorString()));
    FXml.setDevice(&FRows);
}

TOdsWriter::~TOdsWriter() = default;

void TOdsWriter::AddWorksheet(const QString &title)
{
    FTitle = title;
}

QString TOdsWriter::DataStyleName(const TSpreadsheetCell &cell)
{
    TDataStyle style;
    style.Kind = cell.Kind;
    QString key;
    switch (cell.Kind) {
    case TSpreadsheetCellKind::Empty:
    case TSpreadsheetCellKind::String:
        return QString();
    case TSpreadsheetCellKind::Number:
        style.Decimals = cell.Decimals;
        key = QStringLiteral("number %1").arg(cell.Decimals);
        break;
    case TSpreadsheetCellKind::Currency:
        style.Decimals = cell.Decimals;
        style.CurrencyText = cell.Text;
        style.CurrencyPosition = cell.CurrencyPosition;
        key = QStringLiteral("currency %1 %2 %3")
                  .arg(cell.Decimals)
                  .arg(cell.CurrencyPosition == TCurrencyPosition::BeforeValue ? 0 : 1)
                  .arg(cell.Text);
        break;
    case TSpreadsheetCellKind::Boolean:
        key = QStringLiteral("boolean");
        break;
    case TSpreadsheetCellKind::Date:
        key = QStringLiteral("date");
        break;
    case TSpreadsheetCellKind::Time:
        key = QStringLiteral("time");
        break;
    case TSpreadsheetCellKind::DateTime:
        key = QStringLiteral("datetime");
        break;
    }
    const auto found = FDataStyleNames.find(key);
    if (found != FDataStyleNames.end())
        return found->second;
    const QString name = QStringLiteral("N%1").arg(FDataStyles.size() + 1);
    FDataStyleNames.emplace(key, name);
    FDataStyles.emplace_back(name, style);
    return name;
}

QString TOdsWriter::CellStyleName(const TSpreadsheetCell &cell)
{
    const TCellStyleKey key{DataStyleName(cell), cell.WordWrap,
                            cell.Background ? qint64(*cell.Background & 0xFFFFFF) : -1,
                            cell.FontColor ? qint64(*cell.FontColor & 0xFFFFFF) : -1};
    const auto found = FCellStyleNames.find(key);
    if (found != FCellStyleNames.end())
        return found->second;
    QString name;
    if (!std::get<0>(key).isEmpty() || cell.WordWrap || cell.Background || cell.FontColor) {
        name = QStringLiteral("ce%1").arg(FCellStyles.size() + 1);
        FCellStyles.emplace_back(name, key);
    }
    FCellStyleNames.emplace(key, name);
    return name;
}

void TOdsWriter::WriteParagraphs(const QString &text)
{
    // White space in ODF text collapses: a blank is written as it is only between other
    // characters; blanks at either end of a paragraph, runs of blanks and tabs are elements.
    const QString clean = XmlText(text);
    for (QStringView line : QStringView(clean).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        FXml.writeStartElement(QStringLiteral("text:p"));
        QString run;
        const auto flush = [this, &run] {
            if (!run.isEmpty())
                FXml.writeCharacters(run);
            run.clear();
        };
        qsizetype i = 0;
        while (i < line.size()) {
            const QChar c = line[i];
            if (c == u' ') {
                qsizetype count = 1;
                while (i + count < line.size() && line[i + count] == u' ')
                    ++count;
                qsizetype spaces = count;
                if (i > 0 && i + count < line.size()) {
                    run += u' ';
                    --spaces;
                }
                if (spaces > 0) {
                    flush();
                    FXml.writeEmptyElement(QStringLiteral("text:s"));
                    if (spaces > 1)
                        FXml.writeAttribute(QStringLiteral("text:c"), QString::number(spaces));
                }
                i += count;
            } else if (c == u'\t') {
                flush();
                FXml.writeEmptyElement(QStringLiteral("text:tab"));
                ++i;
            } else {
                run += c;
                ++i;
            }
        }
        flush();
        FXml.writeEndElement();
    }
}

void TOdsWriter::WriteValueAttributes(const TSpreadsheetCell &cell)
{
    const auto attribute = [this](const char *name, const QString &value) {
        FXml.writeAttribute(QString::fromLatin1(name), value);
    };
    switch (cell.Kind) {
    case TSpreadsheetCellKind::Empty:
        break;
    case TSpreadsheetCellKind::String:
        attribute("office:value-type", QStringLiteral("string"));
        break;
    case TSpreadsheetCellKind::Number:
        attribute("office:value-type", QStringLiteral("float"));
        attribute("office:value", QString::number(cell.Value, 'g', QLocale::FloatingPointShortest));
        break;
    case TSpreadsheetCellKind::Currency:
        attribute("office:value-type", QStringLiteral("currency"));
        if (!cell.Text.isEmpty())
            attribute("office:currency", XmlText(cell.Text));
        attribute("office:value", QString::number(cell.Value, 'g', QLocale::FloatingPointShortest));
        break;
    case TSpreadsheetCellKind::Boolean:
        attribute("office:value-type", QStringLiteral("boolean"));
        attribute("office:boolean-value", cell.Value != 0 ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case TSpreadsheetCellKind::Date:
        attribute("office:value-type", QStringLiteral("date"));
        attribute("office:date-value", DateToISOText(cell.Value));
        break;
    case TSpreadsheetCellKind::DateTime:
        attribute("office:value-type", QStringLiteral("date"));
        attribute("office:date-value", DateTimeToISO8601Text(cell.Value));
        break;
    case TSpreadsheetCellKind::Time:
        attribute("office:value-type", QStringLiteral("time"));
        attribute("office:time-value", DurationText(cell.Value));
        break;
    }
}

void TOdsWriter::WriteCell(int column, const TSpreadsheetCell &cell)
{
    FXml.writeStartElement(QStringLiteral("table:table-cell"));
    const QString style = CellStyleName(cell);
    if (!style.isEmpty())
        FXml.writeAttribute(QStringLiteral("table:style-name"), style);
    WriteValueAttributes(cell);
    if (cell.Picture)
        WritePicture(column, *cell.Picture);
    switch (cell.Kind) {
    case TSpreadsheetCellKind::Empty:
        break;
    case TSpreadsheetCellKind::String:
        WriteParagraphs(cell.Text);
        break;
    case TSpreadsheetCellKind::Number:
        FXml.writeTextElement(QStringLiteral("text:p"), NumberText(cell.Value, cell.Decimals));
        break;
    case TSpreadsheetCellKind::Currency: {
        const QString amount = NumberText(cell.Value, cell.Decimals);
        const QString text = XmlText(cell.Text);
        FXml.writeTextElement(QStringLiteral("text:p"),
                              cell.CurrencyPosition == TCurrencyPosition::BeforeValue ? text + amount : amount + text);
        break;
    }
    case TSpreadsheetCellKind::Boolean:
        FXml.writeTextElement(QStringLiteral("text:p"),
                              cell.Value != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    case TSpreadsheetCellKind::Date:
        FXml.writeTextElement(QStringLiteral("text:p"), DateToISOText(cell.Value));
        break;
    case TSpreadsheetCellKind::DateTime:
        FXml.writeTextElement(QStringLiteral("text:p"), DateTimeToISOText(cell.Value));
        break;
    case TSpreadsheetCellKind::Time:
        FXml.writeTextElement(QStringLiteral("text:p"), TimeToISOText(cell.Value));
        break;
    }
    FXml.writeEndElement();
}

void TOdsWriter::WritePicture(int column, const TSpreadsheetPicture &picture)
{
    TStoredPicture stored;
    QString extension;
    stored.MediaType = MediaTypeOf(picture.Bytes, extension);
    stored.ArchivePath = QStringLiteral("Pictures/%1.%2").arg(FPictures.size()).arg(extension);
    stored.TemporaryFile = FTemporaryDir.filePath(QStringLiteral("picture%1").arg(FPictures.size()));
    QFile file(stored.TemporaryFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture.Bytes) != picture.Bytes.size())
        throw ECustomException(QStringLiteral("Cannot write a temporary file. %1").arg(file.errorString()));
    file.close();
    FPictures.push_back(stored);

    // The frame inside its cell anchors the picture to the cell; its position is on the sheet.
    FXml.writeStartElement(QStringLiteral("draw:frame"));
    FXml.writeAttribute(QStringLiteral("draw:name"), XmlText(picture.Name));
    FXml.writeAttribute(QStringLiteral("draw:z-index"), QString::number(FPictures.size() - 1));
    FXml.writeAttribute(QStringLiteral("svg:width"), Inches(picture.Width));
    FXml.writeAttribute(QStringLiteral("svg:height"), Inches(picture.Height));
    FXml.writeAttribute(QStringLiteral("svg:x"), Inches(column * ColumnWidthPixels + picture.Left));
    FXml.writeAttribute(QStringLiteral("svg:y"), Inches(FRow * RowHeightPixels + picture.Top));
    FXml.writeStartElement(QStringLiteral("draw:image"));
    FXml.writeAttribute(QStringLiteral("xlink:href"), stored.ArchivePath);
    FXml.writeAttribute(QStringLiteral("xlink:type"), QStringLiteral("simple"));
    FXml.writeAttribute(QStringLiteral("xlink:show"), QStringLiteral("embed"));
    FXml.writeAttribute(QStringLiteral("xlink:actuate"), QStringLiteral("onLoad"));
    FXml.writeEndElement();
    FXml.writeEndElement();
}

void TOdsWriter::WriteRow(const TSpreadsheetRow &row)
{
    const std::vector<TSpreadsheetCell> &cells = row.Cells();
    FXml.writeStartElement(QStringLiteral("table:table-row"));
    FXml.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("ro1"));
    if (cells.empty())
        FXml.writeEmptyElement(QStringLiteral("table:table-cell"));
    for (size_t i = 0; i < cells.size(); ++i)
        WriteCell(int(i), cells[i]);
    FXml.writeEndElement();
    FColumns = std::max(FColumns, int(cells.size()));
    ++FRow;
    if (FRows.error() != QFileDevice::NoError)
        throw ECustomException(QStringLiteral("Cannot write a temporary file. %1").arg(FRows.errorString()));
}

void TOdsWriter::WriteAutomaticStyles(QXmlStreamWriter &xml) const
{
    xml.writeStartElement(QStringLiteral("office:automatic-styles"));
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("co1"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-column"));
    xml.writeEmptyElement(QStringLiteral("style:table-column-properties"));
    xml.writeAttribute(QStringLiteral("style:column-width"), Inches(ColumnWidthPixels));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("ro1"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-row"));
    xml.writeEmptyElement(QStringLiteral("style:table-row-properties"));
    xml.writeAttribute(QStringLiteral("style:row-height"), Inches(RowHeightPixels));
    xml.writeAttribute(QStringLiteral("style:use-optimal-row-height"), QStringLiteral("true"));
    xml.writeEndElement();

    const TSystemDateFormats &formats = SystemDateFormats();
    for (const auto &entry : FDataStyles) {
        // Plain references: clang 14 does not let a lambda capture a structured binding.
        const auto &name = entry.first;
        const auto &style = entry.second;
        const auto number = [&xml, &style](bool grouping) {
            xml.writeEmptyElement(QStringLiteral("number:number"));
            xml.writeAttribute(QStringLiteral("number:decimal-places"), QString::number(style.Decimals));
            xml.writeAttribute(QStringLiteral("number:min-decimal-places"), QString::number(style.Decimals));
            xml.writeAttribute(QStringLiteral("number:min-integer-digits"), QStringLiteral("1"));
            if (grouping)
                xml.writeAttribute(QStringLiteral("number:grouping"), QStringLiteral("true"));
        };
        const auto start = [&xml, &name](const char *element) {
            xml.writeStartElement(QString::fromLatin1(element));
            xml.writeAttribute(QStringLiteral("style:name"), name);
        };
        switch (style.Kind) {
        case TSpreadsheetCellKind::Number:
            start("number:number-style");
            number(false);
            break;
        case TSpreadsheetCellKind::Currency: {
            start("number:currency-style");
            const bool before = style.CurrencyPosition == TCurrencyPosition::BeforeValue;
            if (before && !style.CurrencyText.isEmpty())
                xml.writeTextElement(QStringLiteral("number:currency-symbol"), XmlText(style.CurrencyText));
            number(true);
            if (!before && !style.CurrencyText.isEmpty())
                xml.writeTextElement(QStringLiteral("number:currency-symbol"), XmlText(style.CurrencyText));
            break;
        }
        case TSpreadsheetCellKind::Boolean:
            start("number:boolean-style");
            xml.writeEmptyElement(QStringLiteral("number:boolean"));
            break;
        case TSpreadsheetCellKind::Date:
        case TSpreadsheetCellKind::DateTime:
            start("number:date-style");
            for (const TDateFormatPart &part :
                 style.Kind == TSpreadsheetCellKind::Date ? formats.Date : formats.DateTime)
                WriteDatePart(xml, part);
            break;
        case TSpreadsheetCellKind::Time:
            start("number:time-style");
            for (const TDateFormatPart &part : formats.Time)
                WriteDatePart(xml, part);
            break;
        case TSpreadsheetCellKind::Empty:
        case TSpreadsheetCellKind::String:
            continue;
        }
        xml.writeEndElement();
    }

    for (const auto &[name, key] : FCellStyles) {
        const auto &[dataStyle, wrap, background, fontColor] = key;
        xml.writeStartElement(QStringLiteral("style:style"));
        xml.writeAttribute(QStringLiteral("style:name"), name);
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
        if (!dataStyle.isEmpty())
            xml.writeAttribute(QStringLiteral("style:data-style-name"), dataStyle);
        if (wrap || background >= 0) {
            xml.writeEmptyElement(QStringLiteral("style:table-cell-properties"));
            if (background >= 0)
                xml.writeAttribute(QStringLiteral("fo:background-color"), Color(QRgb(background)));
            if (wrap)
                xml.writeAttribute(QStringLiteral("fo:wrap-option"), QStringLiteral("wrap"));
        }
        if (fontColor >= 0) {
            xml.writeEmptyElement(QStringLiteral("style:text-properties"));
            xml.writeAttribute(QStringLiteral("fo:color"), Color(QRgb(fontColor)));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

QByteArray TOdsWriter::Manifest() const
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("manifest:manifest"));
    xml.writeAttribute(QStringLiteral("xmlns:manifest"),
                       QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"));
    xml.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
    const auto entry = [&xml](const QString &path, const QString &mediaType) {
        xml.writeEmptyElement(QStringLiteral("manifest:file-entry"));
        xml.writeAttribute(QStringLiteral("manifest:full-path"), path);
        xml.writeAttribute(QStringLiteral("manifest:media-type"), mediaType);
    };
    entry(QStringLiteral("/"), MimeType);
    entry(QStringLiteral("styles.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    for (const TStoredPicture &picture : FPictures)
        entry(picture.ArchivePath, picture.MediaType);
    xml.writeEndDocument();
    return bytes;
}

QString TOdsWriter::ContentFile()
{
    FXml.setDevice(nullptr);
    FRows.close();
    QByteArray styles;
    {
        QXmlStreamWriter xml(&styles);
        WriteAutomaticStyles(xml);
    }
    QByteArray head(ContentHead);
    head += styles;
    head += "<office:body><office:spreadsheet><table:table table:name=\"";
    head += Escaped(FTitle).toUtf8();
    head += "\"><table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"";
    head += QByteArray::number(std::max(FColumns, 1));
    head += "\"/>";

    const QString path = FTemporaryDir.filePath(QStringLiteral("content.xml"));
    QFile content(path);
    if (!content.open(QIODevice::WriteOnly) || !FRows.open(QIODevice::ReadOnly))
        throw ECustomException(QStringLiteral("Cannot write a temporary file. %1").arg(content.errorString()));
    content.write(head);
    QByteArray block;
    while (!(block = FRows.read(1 << 20)).isEmpty())
        content.write(block);
    content.write("</table:table></office:spreadsheet></office:body></office:document-content>");
    FRows.close();
    FRows.remove();
    if (content.error() != QFileDevice::NoError)
        throw ECustomException(QStringLiteral("Cannot write a temporary file. %1").arg(content.errorString()));
    return path;
}

void TOdsWriter::Close()
{
    const QString contentPath = ContentFile();
    const QByteArray manifest = Manifest();
    static const QByteArray mimeType = QByteArray(MimeType.data(), MimeType.size());
    static const QByteArray styles(StylesXml);

    int code = 0;
    std::unique_ptr<zip_t, TZipDiscard> zip(
        zip_open(QFile::encodeName(FFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!zip)
        throw ECustomException(ZipErrorText(code));
    const auto fail = [&zip] { throw ECustomException(QString::fromUtf8(zip_strerror(zip.get()))); };
    const auto add = [&zip, &fail](const char *name, zip_source_t *source, bool store) {
        if (source == nullptr)
            fail();
        const zip_int64_t index = zip_file_add(zip.get(), name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail();
        }
        if (store && zip_set_file_compression(zip.get(), zip_uint64_t(index), ZIP_CM_STORE, 0) < 0)
            fail();
    };
    // The buffers stay alive until zip_close has read them.
    add("mimetype", zip_source_buffer(zip.get(), mimeType.constData(), zip_uint64_t(mimeType.size()), 0), true);
    add("META-INF/manifest.xml", zip_source_buffer(zip.get(), manifest.constData(), zip_uint64_t(manifest.size()), 0),
        false);
    add("styles.xml", zip_source_buffer(zip.get(), styles.constData(), zip_uint64_t(styles.size()), 0), false);
    add("content.xml", zip_source_file(zip.get(), QFile::encodeName(contentPath).constData(), 0, -1), false);
    for (const TStoredPicture &picture : FPictures) {
        const QByteArray name = picture.ArchivePath.toUtf8();
        // Pictures are compressed already.
        add(name.constData(), zip_source_file(zip.get(), QFile::encodeName(picture.TemporaryFile).constData(), 0, -1),
            true);
    }
    if (zip_close(zip.get()) < 0)
        fail();
    zip.release();
}

} // namespace Tallowin
