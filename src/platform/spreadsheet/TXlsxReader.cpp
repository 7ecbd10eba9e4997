// The XLSX reader: the workbook part, its relationships, the shared strings, the date formats of
// the cell styles and the sheets' cells, read with QXmlStreamReader from the archive in memory.
#include "platform/spreadsheet/SpreadsheetReaders_p.h"
#include "platform/spreadsheet/TWorkbook.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <set>

namespace Tallowin {

using namespace SpreadsheetReaders;

namespace {

/// The value of the attribute with this local name, whatever its namespace.
QString Attribute(const QXmlStreamReader &xml, QLatin1StringView name, bool namespaced = false)
{
    // With namespaced set, an attribute without a namespace is passed over. A missing attribute
    // gives a null string, which toInt turns into 0 for the callers that want a number.
    for (const QXmlStreamAttribute &attribute : xml.attributes()) {
        if (attribute.name() == name && (!namespaced || !attribute.namespaceUri().isEmpty()))
            return attribute.value().toString();
    }
    return QString();
}

/// "_x000D_" and the like, the escapes OOXML writes for characters XML cannot hold.
QString Unescaped(const QString &text)
{
    if (!text.contains(QLatin1StringView("_x")))
        return text;
    // Static, so the pattern is compiled once and not for each text.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    qsizetype last = 0;
    // One pass from left to right, copying the stretch before each match. In "a_x000D_b" the match
    // covers positions 1 to 7, so "a", the character U+000D and, from position 8, "b" are joined.
    // Replaced text is not scanned again: "_x005F_x000D_" becomes "_x000D_".
    for (const QRegularExpressionMatch &match : escape.globalMatch(text)) {
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

/// The text of an <si> or <is> element: its <t>, or its runs' <t> joined; phonetic runs left out.
/// The reader stands on the element's start and ends on its end.
QString RichText(QXmlStreamReader &xml)
{
    QString text;
    // Counts the open elements, the <si> or <is> included. readElementText and skipCurrentElement
    // consume their own end tags, so only other elements change it. For <si><r><t> it goes 1, 2 at
    // <r>, stays 2 over <t>, then 1 and 0 at the two end tags.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"t")
                text += xml.readElementText();
            else if (xml.name() == u"rPh" || xml.name() == u"phoneticPr")
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return Unescaped(text);
}

/// True for a number format code that shows a date or a time: d, m, y, h or s outside quotes,
/// brackets and escapes.
bool IsDateFormatCode(const QString &code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Inside quotes only the closing quote matters, so the letters of a literal such as "days"
        // don't make a number format a date.
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            // Skips the whole bracket: in "[Red]0.00" the "d" must not count, while "[h]:mm" is
            // still found by its "m". A bracket that is never closed makes the code no date
            // format.
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0)
                return false;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown as it is (or pads)
        } else if (QStringView(u"dmyhsDMYHS").contains(c)) {
            return true;
        }
    }
    return false;
}

// Both ranges include their ends. ReadDateStyles asks this only for ids that the styles part does
// not define itself.
bool IsBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

/// 0-based column of a reference's letters ("C5" gives 2) and its 0-based row; false when the
/// reference is not of that form.
bool ParseReference(QStringView reference, int &column, int &row)
{
    qsizetype i = 0;
    qint64 col = 0;
    while (i < reference.size() && reference[i].isLetter()) {
        // Letters are base-26 digits from 1 to 26, without a zero. "BC7" gives 2, then 2 * 26 + 3
        // = 55, hence column 54 and row 6.
        col = col * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        // 16384 columns is the width of an XLSX sheet (XFD). Stopping here also keeps a long run
        // of letters from overflowing.
        if (col > 16384)
            return false;
        ++i;
    }
    bool ok = false;
    const int number = reference.mid(i).toInt(&ok);
    // The outputs are set only on success, so a caller must not use them after false. Letters
    // without a number, a number without letters and row 0 all fail.
    if (i == 0 || !ok || number < 1)
        return false;
    column = int(col - 1);
    row = number - 1;
    return true;
}

// QXmlStreamReader reports atEnd after an error too, so the reading loops simply stop on malformed
// XML. Each of them needs this call afterwards, or a part cut short would pass as complete.
void CheckXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        FailUnreadable(QStringLiteral("%1: %2").arg(part, xml.errorString()));
}

/// An archive path from a relationship target relative to the folder of the part it belongs to.
QString ResolveTarget(const QString &folder, const QString &target)
{
    // A leading slash means the path starts at the archive's root, whose entry names carry no
    // slash.
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = (folder + target).split(u'/');
    QStringList resolved;
    for (const QString &part : parts) {
        // With folder "xl/worksheets/", the target "../media/a.png" resolves to "xl/media/a.png".
        // A ".." with nothing left to remove is dropped.
        if (part == u"..") {
            if (!resolved.isEmpty())
                resolved.removeLast();
        } else if (!part.isEmpty() && part != u".") {
            resolved.push_back(part);
        }
    }
    return resolved.join(u'/');
}

// Relationships fills this from one <Relationship> element; the id is the key of its hash.
struct TRelationship
{
    QString Type;
    QString Part; // the archive path of the target
};

/// The relationships of a part by id.
QHash<QString, TRelationship> Relationships(const TZipArchive &archive, const QString &part)
{
    // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels". Without a slash
    // lastIndexOf gives -1, so the folder is empty and mid(0) is the whole name.
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString folder = part.left(slash + 1);
    const QString relsName = folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, TRelationship> result;
    const std::optional<QByteArray> bytes = archive.Entry(relsName);
    // A part need not have relationships, so a missing entry gives an empty result and no failure.
    if (!bytes)
        return result;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        // External targets name something outside the archive and so can't be resolved to an
        // entry.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
            Attribute(xml, QLatin1StringView("TargetMode")) != u"External")
            result.insert(Attribute(xml, QLatin1StringView("Id")),
                          {Attribute(xml, QLatin1StringView("Type")),
                           ResolveTarget(folder, Attribute(xml, QLatin1StringView("Target")))});
    }
    CheckXml(xml, relsName);
    return result;
}

// What the cells of every sheet refer to. It must be filled before ReadSheet runs.
struct TXlsxParts
{
    // Cells of type "s" hold a 0-based position in this list, so empty strings must keep their
    // place.
    QStringList SharedStrings;
    std::vector<bool> DateStyles; // by cell style index
    bool Date1904 = false;
};

QStringList ReadSharedStrings(const TZipArchive &archive, const QString &part)
{
    QStringList strings;
    const std::optional<QByteArray> bytes = archive.Entry(part);
    if (!bytes)
        return strings;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        // RichText ends on the </si>, so the loop goes on with the next string. An <si> without
        // text still adds an entry and keeps the later indexes right.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.push_back(RichText(xml));
    }
    CheckXml(xml, part);
    return strings;
}

std::vector<bool> ReadDateStyles(const TZipArchive &archive, const QString &part)
{
    std::vector<bool> styles;
    const std::optional<QByteArray> bytes = archive.Entry(part);
    if (!bytes)
        return styles;
    QHash<int, bool> customDates;
    QXmlStreamReader xml(*bytes);
    // Other parts of the styles hold <xf> elements too, such as cellStyleXfs. Only those in
    // cellXfs are counted by a cell's "s" attribute.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"numFmt") {
                customDates.insert(Attribute(xml, QLatin1StringView("numFmtId")).toInt(),
                                   IsDateFormatCode(Attribute(xml, QLatin1StringView("formatCode"))));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = Attribute(xml, QLatin1StringView("numFmtId")).toInt();
                // A format defined in the file wins over the built-in meaning of its id. The
                // lookup relies on the numFmt elements coming before cellXfs, as the format's
                // schema orders them.
                styles.push_back(customDates.contains(id) ? customDates.value(id) : IsBuiltInDateFormat(id));
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    CheckXml(xml, part);
    return styles;
}

/// A serial number of the workbook's date system as a day count.
double SerialToDayCount(double serial, bool date1904)
{
    // 1462 is the distance between the two systems: serial 0 of the 1904 system is 1904-01-01, day
    // count 1462.
    if (date1904)
        return serial + 1462;
    // Serials 1 to 60 count from 1900-01-01 (day count 2) up to Excel's 29 February 1900.
    return serial >= 1 && serial < 61 ? serial + 1 : serial;
}

// The cell's type decides first; isDate counts only for plain numbers. An empty result makes
// ReadSheet store nothing.
QString CellValueText(const QString &type, const QString &value, const QString &inlineText, bool isDate,
                      const TXlsxParts &parts)
{
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        // An index that is no number or lies outside the list gives an empty text.
        return ok && index >= 0 && index < parts.SharedStrings.size() ? parts.SharedStrings.at(index) : QString();
    }
    if (type == u"str" || type == u"e")
        return Unescaped(value);
    if (type == u"b")
        return value.trimmed() == u"1" || value.trimmed().compare(u"true", Qt::CaseInsensitive) == 0
                   ? QStringLiteral("true")
                   : QStringLiteral("false");
    if (type == u"d")
        return IsoDateTimeText(value);
    if (value.isEmpty())
        return QString();
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Text that is no number is kept as it stands.
    if (!ok)
        return value;
    return isDate ? DayCountText(SerialToDayCount(number, parts.Date1904)) : NumberText(number);
}

TWorksheet ReadSheet(const TZipArchive &archive, const QString &title, const QString &part, const TXlsxParts &parts)
{
    TWorksheet sheet;
    sheet.Title = title;
    const std::optional<QByteArray> bytes = archive.Entry(part);
    if (!bytes)
        FailUnreadable(QStringLiteral("The worksheet part %1 is missing").arg(part));
    QXmlStreamReader xml(*bytes);
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int number = Attribute(xml, QLatin1StringView("r")).toInt(&ok);
            // A row without a usable number follows the one before: after index 4 comes 5, and the
            // first row gets 0.
            row = ok && number >= 1 ? number - 1 : row + 1;
            column = -1;
        } else if (xml.name() == u"c") {
            int referenceColumn = 0;
            int referenceRow = 0;
            // A cell's own reference overrides the position counted so far. Without one the cell
            // takes the next column, which is 0 at the start of a row.
            if (ParseReference(Attribute(xml, QLatin1StringView("r")), referenceColumn, referenceRow)) {
                column = referenceColumn;
                row = referenceRow;
            } else {
                ++column;
                row = std::max(row, 0);
            }
            const QString type = Attribute(xml, QLatin1StringView("t"));
            // A missing attribute reads as 0, so such a cell takes the first cell style.
            const int style = Attribute(xml, QLatin1StringView("s")).toInt();
            const bool isDate =
                style >= 0 && size_t(style) < parts.DateStyles.size() && parts.DateStyles[size_t(style)];
            QString value;
            QString inlineText;
            // Each branch consumes its child up to the end tag, so the loop ends at </c>. A
            // formula's <f> is skipped, which leaves its cached <v>.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.name() == u"is")
                    inlineText = RichText(xml);
                else
                    xml.skipCurrentElement();
            }
            const QString text = CellValueText(type, value, inlineText, isDate, parts);
            if (!text.isEmpty())
                sheet.SetCell(column, row, text);
        }
    }
    CheckXml(xml, part);
    return sheet;
}

} // namespace

TWorkbook ReadXlsxWorkbook(const QString &fileName)
{
    const TZipArchive archive(fileName);
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const TRelationship &relationship : Relationships(archive, QStringLiteral(".rels"))) {
        if (relationship.Type.endsWith(u"/officeDocument"))
            workbookPart = relationship.Part;
    }
    const std::optional<QByteArray> workbookBytes = archive.Entry(workbookPart);
    if (!workbookBytes)
        FailUnreadable(QStringLiteral("The workbook part is missing"));
    const QHash<QString, TRelationship> relationships = Relationships(archive, workbookPart);

    const QString folder = workbookPart.left(workbookPart.lastIndexOf(u'/') + 1);
    // These names are used unless a relationship says otherwise. If the entry doesn't exist, the
    // readers return empty lists.
    QString sharedStrings = folder + QStringLiteral("sharedStrings.xml");
    QString styles = folder + QStringLiteral("styles.xml");
    for (const TRelationship &relationship : relationships) {
        // Only the end of the type is compared, because the strict and transitional forms of OOXML
        // differ in what comes before it.
        if (relationship.Type.endsWith(u"/sharedStrings"))
            sharedStrings = relationship.Part;
        else if (relationship.Type.endsWith(u"/styles"))
            styles = relationship.Part;
    }

    TXlsxParts parts;
    // Sheets are only listed here and read after the loop, because their cells need the date
    // system, the shared strings and the styles.
    QList<std::pair<QString, QString>> sheets; // title, part
    QXmlStreamReader xml(*workbookBytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            const QString flag = Attribute(xml, QLatin1StringView("date1904"));
            parts.Date1904 = flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (xml.name() == u"sheet") {
            // The relationship id is the namespaced "id" attribute. An id without a known part
            // gives an empty path, and the sheet is left out.
            const QString part = relationships.value(Attribute(xml, QLatin1StringView("id"), true)).Part;
            if (!part.isEmpty())
                sheets.push_back({Attribute(xml, QLatin1StringView("name")), part});
        }
    }
    CheckXml(xml, workbookPart);
    parts.SharedStrings = ReadSharedStrings(archive, sharedStrings);
    parts.DateStyles = ReadDateStyles(archive, styles);

    TWorkbook workbook;
    for (const auto &[title, part] : sheets)
        workbook.Sheets.push_back(ReadSheet(archive, title, part, parts));
    return workbook;
}

} // namespace Tallowin
