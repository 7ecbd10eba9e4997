// The ODS reader: the tables of content.xml with their rows and cells, read with
// QXmlStreamReader from the archive in memory. Repeated empty rows and cells cost nothing until a
// value follows them.
#include "platform/spreadsheet/SpreadsheetReaders_p.h"
#include "platform/spreadsheet/TWorkbook.h"

#include <QXmlStreamReader>

namespace Tallowin {

using namespace SpreadsheetReaders;

namespace {

const QLatin1StringView OfficeNamespace("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QLatin1StringView TableNamespace("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QLatin1StringView TextNamespace("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

QString Attribute(const QXmlStreamReader &xml, QLatin1StringView ns, QLatin1StringView name)
{
    return xml.attributes().value(ns, name).toString();
}

int Repeat(const QXmlStreamReader &xml, QLatin1StringView name)
{
    bool ok = false;
    const int count = xml.attributes().value(TableNamespace, name).toInt(&ok);
    return ok && count > 1 ? count : 1;
}

/// The text of a paragraph element and everything inside it; the reader ends on its end.
void AppendParagraph(QXmlStreamReader &xml, QString &text)
{
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.namespaceUri() == TextNamespace && xml.name() == u"s") {
                bool ok = false;
                const int count = Attribute(xml, TextNamespace, QLatin1StringView("c")).toInt(&ok);
                text += QString(ok && count > 0 ? count : 1, u' ');
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == TextNamespace && xml.name() == u"tab") {
                text += u'\t';
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == TextNamespace && xml.name() == u"line-break") {
                text += u'\n';
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == OfficeNamespace && xml.name() == u"annotation") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        default:
            break;
        }
    }
}

/// "PT10H20M30.5S" as a day fraction; false when it is not of that form.
bool ParseDuration(const QString &text, double &days)
{
    if (!text.startsWith(QLatin1StringView("PT")) && !text.startsWith(QLatin1StringView("-PT")))
        return false;
    double seconds = 0;
    QString number;
    for (const QChar c : QStringView(text).mid(text.indexOf(u'T') + 1)) {
        if (c.isDigit() || c == u'.') {
            number += c;
            continue;
        }
        const double value = number.toDouble();
        number.clear();
        if (c == u'H')
            seconds += value * 3600;
        else if (c == u'M')
            seconds += value * 60;
        else if (c == u'S')
            seconds += value;
        else
            return false;
    }
    days = seconds / 86400;
    return true;
}

/// The cell's text by its value type; the reader stands on the cell's start and ends on its end.
QString CellText(QXmlStreamReader &xml)
{
    const QString type = Attribute(xml, OfficeNamespace, QLatin1StringView("value-type"));
    // LibreOffice stores Booleans as the formulas TRUE() and FALSE() with the values 1 and 0.
    const QString formula = Attribute(xml, TableNamespace, QLatin1StringView("formula"));
    QString value;
    if (formula == u"of:=TRUE()" || formula == u"of:=FALSE()") {
        value = formula == u"of:=TRUE()" ? QStringLiteral("true") : QStringLiteral("false");
    } else if (type == u"float" || type == u"percentage" || type == u"currency") {
        bool ok = false;
        const double number = Attribute(xml, OfficeNamespace, QLatin1StringView("value")).toDouble(&ok);
        value = ok ? NumberText(number) : QString();
    } else if (type == u"boolean") {
        const QString flag = Attribute(xml, OfficeNamespace, QLatin1StringView("boolean-value"));
        value = flag == u"true" || flag == u"1" ? QStringLiteral("true") : QStringLiteral("false");
    } else if (type == u"date") {
        value = IsoDateTimeText(Attribute(xml, OfficeNamespace, QLatin1StringView("date-value")));
    } else if (type == u"time") {
        double days = 0;
        if (ParseDuration(Attribute(xml, OfficeNamespace, QLatin1StringView("time-value")), days))
            value = DayCountText(days);
    } else if (type == u"string") {
        // An error value has an empty string value and its text in the paragraph.
        const QString stringValue = Attribute(xml, OfficeNamespace, QLatin1StringView("string-value"));
        if (!stringValue.isEmpty())
            value = stringValue;
    }
    const bool fromParagraphs = value.isNull() && (type.isEmpty() || type == u"string" || type == u"void");
    QString text;
    bool firstParagraph = true;
    while (xml.readNextStartElement()) {
        if (fromParagraphs && xml.namespaceUri() == TextNamespace && (xml.name() == u"p" || xml.name() == u"h")) {
            if (!firstParagraph)
                text += u'\n';
            firstParagraph = false;
            AppendParagraph(xml, text);
        } else {
            xml.skipCurrentElement();
        }
    }
    return fromParagraphs ? text : value;
}

/// One table's rows; the reader stands on the table's start and ends on its end.
TWorksheet ReadTable(QXmlStreamReader &xml)
{
    TWorksheet sheet;
    sheet.Title = Attribute(xml, TableNamespace, QLatin1StringView("name"));
    int row = 0;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.namespaceUri() != TableNamespace || xml.name() != u"table-row") {
            // Row groups and header rows hold rows; other elements (columns, shapes) none.
            if (xml.namespaceUri() == TableNamespace &&
                (xml.name() == u"table-row-group" || xml.name() == u"table-header-rows" || xml.name() == u"table-rows"))
                ++depth;
            else
                xml.skipCurrentElement();
            continue;
        }
        const int rowRepeat = Repeat(xml, QLatin1StringView("number-rows-repeated"));
        std::vector<std::pair<int, QString>> cells; // column, text
        int column = 0;
        while (xml.readNextStartElement()) {
            if (xml.namespaceUri() != TableNamespace ||
                (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell")) {
                xml.skipCurrentElement();
                continue;
            }
            const int cellRepeat = Repeat(xml, QLatin1StringView("number-columns-repeated"));
            const QString text = CellText(xml);
            if (!text.isEmpty()) {
                for (int i = 0; i < cellRepeat; ++i)
                    cells.emplace_back(column + i, text);
            }
            column += cellRepeat;
        }
        if (!cells.empty()) {
            for (int i = 0; i < rowRepeat; ++i) {
                for (const auto &[cellColumn, text] : cells)
                    sheet.SetCell(cellColumn, row + i, text);
            }
        }
        row += rowRepeat;
    }
    return sheet;
}

} // namespace

TWorkbook ReadOdsWorkbook(const QString &fileName)
{
    const TZipArchive archive(fileName);
    const std::optional<QByteArray> content = archive.Entry(QStringLiteral("content.xml"));
    if (!content)
        FailUnreadable(QStringLiteral("The content part is missing"));
    TWorkbook workbook;
    QXmlStreamReader xml(*content);
    bool spreadsheet = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.namespaceUri() == OfficeNamespace && xml.name() == u"spreadsheet")
            spreadsheet = true;
        else if (spreadsheet && xml.namespaceUri() == TableNamespace && xml.name() == u"table")
            workbook.Sheets.push_back(ReadTable(xml));
    }
    if (xml.hasError())
        FailUnreadable(QStringLiteral("content.xml: %1").arg(xml.errorString()));
    if (!spreadsheet)
        FailUnreadable(QStringLiteral("The document is no spreadsheet"));
    return workbook;
}

} // namespace Tallowin
