/*
 * Reads the tables of an HTML text and imports the rows of one of them into a dataset. NextHtmlTag
 * is the single scanner: table search, row counting, cell reading and text extraction all step
 * through the text with it, and HtmlToText turns the stretches between tags into plain text.
 * Loading resets the importer, then Analyze finds the tables, reads the selected one into
 * FHeadings and FRows and infers FColumns from them. Import relies on that result, matching
 * columns to fields by name, so a load has to come first. Table ranges are offsets into FText and
 * hold only as long as that text is unchanged.
 */
#include "transfer/THtmlImporter.h"

#include "foundation/ECustomException.h"
#include "foundation/TextFiles.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ImportRecords_p.h"

#include <QIODevice>

#include <algorithm>

namespace Tallowin {

namespace {

// ASCII only, and shared by tag and attribute names. A "<" or "</" not followed by one of these
// characters starts no tag.
bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.' ||
           u == u':' || u == u'_';
}

bool IsHtmlWhiteSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || u == u'\n' || u == u'\r' || u == u' ';
}

/// Where the comment or declaration at position ends, past its "-->" or ">" (the end of the text
/// when it is not closed); position itself when none starts there.
qsizetype SkipMarkup(QStringView text, qsizetype position)
{
    // Tested before the general "<!" form, which it also matches: in "<!-- a>b -->x" the general
    // rule would stop at the first ">" and leave "b -->" as text.
    if (text.mid(position).startsWith(u"<!--")) {
        const qsizetype end = text.indexOf(u"-->", position + 4);
        return end < 0 ? text.size() : end + 3;
    }
    if (position + 1 < text.size() && text[position] == u'<' && text[position + 1] == u'!') {
        const qsizetype end = text.indexOf(u'>', position + 2);
        return end < 0 ? text.size() : end + 1;
    }
    return position;
}

/// AppendHtmlText of the text between two tags, leaving out the comments and declarations that
/// NextHtmlTag skipped there.
void AppendTextBetweenTags(QString &builder, QStringView text)
{
    qsizetype from = 0;
    // Each stretch before a "<!" is added and the search goes on past the markup. SkipMarkup moves
    // at least past the "<!", so the loop ends.
    for (qsizetype at = text.indexOf(u"<!"); at >= 0; at = text.indexOf(u"<!", from)) {
        AppendHtmlText(builder, text.mid(from, at - from));
        from = SkipMarkup(text, at);
    }
    AppendHtmlText(builder, text.mid(from));
}

/// A numeric reference's code point; -1 for digits that do not form a number in range.
qint64 ReferenceCode(QStringView digits, int base)
{
    // An empty reference such as "&#;" is refused here, so it is not read as code 0.
    if (digits.isEmpty() || digits.size() > 16)
        return -1;
    qint64 code = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return -1;
        // Positional value, digit by digit: "41" in base 16 gives 4, then 4 * 16 + 1 = 65, the
        // letter A.
        code = code * base + digit;
    }
    return code;
}

bool IsTag(const TQeltHtmlTag &tag, QLatin1StringView name)
{
    return tag.Name == name;
}

} // namespace

// Finds the next tag from position on, fills tag and moves position past it; false, with position
// at the end, when there is none. Start and Next enclose the whole tag, so callers get the text
// between two tags as the part from one tag's Next to the following tag's Start.
bool NextHtmlTag(const QString &text, qsizetype &position, TQeltHtmlTag &tag)
{
    const qsizetype size = text.size();
    while (true) {
        const qsizetype lt = text.indexOf(u'<', position);
        if (lt < 0) {
            position = size;
            return false;
        }
        const qsizetype skipped = SkipMarkup(text, lt);
        if (skipped != lt) {
            // Tags inside a comment or declaration are not reported, because the search resumes
            // behind it.
            position = skipped;
            continue;
        }
        qsizetype at = lt + 1;
        const bool closing = at < size && text[at] == u'/';
        if (closing)
            ++at;
        const qsizetype nameStart = at;
        while (at < size && IsNameChar(text[at]))
            ++at;
        if (at == nameStart) {
            // In "a < b" no name follows the sign, so the search goes on one character later.
            // Callers still see the sign, as it lies before the Start of the next tag.
            position = lt + 1; // the "<" is text
            continue;
        }
        // Lower case, so that callers can compare names directly whatever the case in the text.
        tag.Name = text.mid(nameStart, at - nameStart).toLower();
        tag.Closing = closing;
        tag.Start = lt;
        const qsizetype attributesStart = at;
        // The quote character that is open, null outside quotes. A ">" inside a quoted value, as
        // in title="a>b", therefore does not end the tag.
        QChar quote;
        while (at < size) {
            const QChar c = text[at];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
            ++at;
        }
        tag.Attributes = text.mid(attributesStart, at - attributesStart).trimmed();
        tag.SelfClosing = tag.Attributes.endsWith(u'/');
        if (tag.SelfClosing) {
            // The slash is taken off after it has been noted, so that it does not end up in the
            // last attribute's value.
            tag.Attributes.chop(1);
            tag.Attributes = tag.Attributes.trimmed();
        }
        // A tag without its ">" extends to the end of the text.
        tag.Next = at < size ? at + 1 : size;
        // Script and style are reported as one tag whose Next lies behind the closing tag. Text
        // gathered from Next on leaves the content out, and a "<" in a script is not mistaken for
        // a tag.
        if (!closing && (tag.Name == u"script" || tag.Name == u"style")) {
            // The content is not scanned, and neither is the rest of the closing tag: its ">" is
            // no text.
            const qsizetype end = text.indexOf(QStringLiteral("</") + tag.Name, tag.Next);
            const qsizetype gt = end < 0 ? -1 : text.indexOf(u'>', end + 2 + tag.Name.size());
            tag.Next = gt < 0 ? size : gt + 1;
        }
        position = tag.Next;
        return true;
    }
}

// Walks through the attributes in order and returns the first one of that name, ignoring case,
// with its entities decoded. A missing attribute and one without a value both give a null string.
QString GetHtmlAttribute(const QString &attributes, QStringView name)
{
    const qsizetype size = attributes.size();
    qsizetype at = 0;
    while (true) {
        // Steps over blanks and stray characters, so malformed input still moves forward until a
        // name or the end is found.
        while (at < size && !IsNameChar(attributes[at]))
            ++at;
        const qsizetype nameStart = at;
        while (at < size && IsNameChar(attributes[at]))
            ++at;
        if (at == nameStart)
            return QString();
        const QStringView attributeName = QStringView(attributes).mid(nameStart, at - nameStart);
        while (at < size && IsHtmlWhiteSpace(attributes[at]))
            ++at;
        bool hasValue = false;
        QString value;
        if (at < size && attributes[at] == u'=') {
            hasValue = true;
            ++at;
            while (at < size && IsHtmlWhiteSpace(attributes[at]))
                ++at;
            // A quoted value is consumed whole, so a name inside it is not taken for an attribute:
            // in title="id=5" id=t1 the id is t1. Without the closing quote the value runs to the
            // end.
            if (at < size && (attributes[at] == u'"' || attributes[at] == u'\'')) {
                const QChar quote = attributes[at];
                const qsizetype end = attributes.indexOf(quote, at + 1);
                const qsizetype stop = end < 0 ? size : end;
                value = attributes.mid(at + 1, stop - at - 1);
                at = end < 0 ? size : end + 1;
            } else {
                const qsizetype valueStart = at;
                while (at < size && !IsHtmlWhiteSpace(attributes[at]))
                    ++at;
                value = attributes.mid(valueStart, at - valueStart);
            }
        }
        if (attributeName.compare(name, Qt::CaseInsensitive) == 0)
            return hasValue ? HtmlToText(value) : QString();
    }
}

// Takes the reference without its "&" and ";". What it does not know comes back with both
// restored, so unknown references stay visible in the text; an empty name gives an empty string.
QString DecodeHtmlEntity(QStringView name)
{
    if (name.isEmpty())
        return QString();
    const QString unchanged = QStringLiteral("&") + name.toString() + QStringLiteral(";");
    if (name.front() == u'#') {
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        // The prefix is cut before the digits are read: "#65" passes "65" in base 10 and "#x41"
        // passes "41" in base 16, both giving 65.
        const qint64 code = ReferenceCode(name.mid(hex ? 2 : 1), hex ? 16 : 10);
        if (code >= 1 && code <= 0xFFFF)
            return QString(QChar(char16_t(code)));
        // Codes above 0xFFFF do not fit one QChar and become a surrogate pair.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            const char32_t point = char32_t(code);
            return QString::fromUcs4(&point, 1);
        }
        return unchanged;
    }
    static const std::pair<QLatin1StringView, QLatin1StringView> named[] = {
        {QLatin1StringView("amp"), QLatin1StringView("&")},
        {QLatin1StringView("lt"), QLatin1StringView("<")},
        {QLatin1StringView("gt"), QLatin1StringView(">")},
        {QLatin1StringView("quot"), QLatin1StringView("\"")},
        {QLatin1StringView("apos"), QLatin1StringView("'")}};
    for (const auto &[entity, text] : named) {
        if (name.compare(entity, Qt::CaseInsensitive) == 0)
            return text;
    }
    if (name == u"nbsp")
        return QStringLiteral(" ");
    return unchanged;
}

// Appends text with each run of white space reduced to one blank and entities decoded. The test
// looks at the end of builder, so runs are also joined across calls, and white space at the very
// start is dropped.
void AppendHtmlText(QString &builder, QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (IsHtmlWhiteSpace(c)) {
            if (!builder.isEmpty() && !builder.endsWith(u' '))
                builder += u' ';
        } else if (c == u'&') {
            // At most nine characters between "&" and ";".
            const qsizetype semicolon = text.mid(i + 1, 10).indexOf(u';');
            // An "&" without a near semicolon is ordinary text, as in "Smith & Sons".
            if (semicolon < 0) {
                builder += c;
                continue;
            }
            builder += DecodeHtmlEntity(text.mid(i + 1, semicolon));
            // Moves to the semicolon, and the loop's own step passes it: for "&lt;" the semicolon
            // is found at 2 and i grows by 3.
            i += semicolon + 1;
        } else {
            builder += c;
        }
    }
}

// Tags vanish without a trace, except that br, p and div, opening or closing, leave a blank so
// that "a<br>b" becomes "a b" and not "ab". The ends are trimmed last, because such a blank may be
// the final character.
QString HtmlToText(const QString &html)
{
    QString builder;
    qsizetype position = 0;
    qsizetype previous = 0;
    TQeltHtmlTag tag;
    while (NextHtmlTag(html, position, tag)) {
        AppendTextBetweenTags(builder, QStringView(html).mid(previous, tag.Start - previous));
        if (IsTag(tag, QLatin1StringView("br")) || IsTag(tag, QLatin1StringView("p")) ||
            IsTag(tag, QLatin1StringView("div")))
            AppendHtmlText(builder, u" ");
        previous = tag.Next;
    }
    // Text after the last tag, or the whole input when it holds no tag.
    if (previous < html.size())
        AppendTextBetweenTags(builder, QStringView(html).mid(previous));
    return builder.trimmed();
}

// Picks the table's name in order of preference: its own caption, the id of its opening tag, then
// "Table" with the given number. tableHtml has to begin with the table's opening tag.
QString HtmlTableName(const QString &tableHtml, int number)
{
    qsizetype position = 0;
    TQeltHtmlTag tag;
    TQeltHtmlTag first;
    bool isFirst = true;
    qsizetype captionStart = -1;
    while (NextHtmlTag(tableHtml, position, tag)) {
        if (isFirst) {
            first = tag;
            isFirst = false;
        }
        // The table's own tag stands at offset 0; a later one is nested, and its caption must not
        // name the outer table.
        if (!tag.Closing && tag.Name == u"table" && tag.Start != 0)
            break; // a nested table
        if (!tag.Closing && tag.Name == u"caption") {
            if (captionStart < 0)
                captionStart = tag.Next;
        } else if (tag.Closing && tag.Name == u"caption" && captionStart >= 0) {
            const QString caption =
                HtmlToText(tableHtml.mid(captionStart, std::max<qsizetype>(0, tag.Start - captionStart)));
            if (!caption.isEmpty())
                return caption;
            // An empty caption ends the search, and the id is tried next.
            break;
        }
    }
    if (!isFirst && first.Name == u"table" && !first.Closing) {
        const QString id = GetHtmlAttribute(first.Attributes, u"id");
        if (!id.isEmpty())
            return id;
    }
    return QStringLiteral("Table%1").arg(number);
}

// --- THtmlImporter ---

THtmlImporter::THtmlImporter() = default;

THtmlImporter::~THtmlImporter()
{
    Reset();
}

// Has to run before a new text is analysed: while FTablesFound is set, Analyze does not search
// again and would apply the old ranges to the new text.
void THtmlImporter::Reset()
{
    FText.clear();
    FTablesFound = false;
    FTableRanges.clear();
    FTableNames.clear();
    FRows.clear();
    FHeadings.clear();
    FTables.clear();
    FSelectedTable.clear();
    FColumns.clear();
    FDeclaredColumns = false;
    FCanceled = false;
}

qint32 THtmlImporter::Count() const
{
    return qint32(FRows.size());
}

void THtmlImporter::LoadFromFile(const QString &fileName)
{
    // Done before the file is read, so a failed read leaves the importer empty and not with the
    // previous file's tables.
    Reset();
    LoadText(LoadTextFromFile(fileName));
}

void THtmlImporter::LoadFromStream(QIODevice &stream)
{
    Reset();
    // The whole stream is read, wherever its position was.
    stream.seek(0);
    LoadText(QString::fromUtf8(stream.readAll()));
}

void THtmlImporter::LoadText(QString text)
{
    FText = std::move(text);
    Analyze();
}

// Rebuilds rows and columns for the table named by FSelectedTable. FindTables runs once per text,
// because it also sets FSelectedTable to its own choice and would undo another selection on a
// repeated run.
void THtmlImporter::Analyze()
{
    FColumns.clear();
    FDeclaredColumns = false;
    if (!FTablesFound)
        FindTables();
    if (FTableRanges.empty())
        throw ECustomException(QStringLiteral("The file contains no tables to import"));
    const qsizetype selected = IndexOfName(FTableNames, FSelectedTable);
    // A selected name that is not found falls back to the first table.
    ReadTable(selected < 0 ? 0 : int(selected));
    InferColumns();
}

// Pairs opening and closing table tags with a stack, so that nested tables get ranges of their
// own. A closing tag without a start is ignored, and a start still on the stack at the end gets no
// range.
void THtmlImporter::FindTables()
{
    FTablesFound = true;
    FTableRanges.clear();
    FTableNames.clear();
    FTables.clear();
    std::vector<qsizetype> starts;
    qsizetype position = 0;
    TQeltHtmlTag tag;
    while (NextHtmlTag(FText, position, tag)) {
        if (tag.Name != u"table")
            continue;
        if (!tag.Closing) {
            starts.push_back(tag.Start);
        } else if (!starts.empty()) {
            FTableRanges.push_back({starts.back(), tag.Next});
            starts.pop_back();
        }
    }
    // Inner tables close first and so were stored before the table around them; sorting by start
    // restores document order, on which the numbers in the names rest.
    std::sort(FTableRanges.begin(), FTableRanges.end(),
              [](const TTableRange &a, const TTableRange &b) { return a.Start < b.Start; });
    // Starts below zero so that the first table is selected even if it has no rows. Only a larger
    // count replaces it, so of equal tables the earliest wins.
    int mostRows = -1;
    for (size_t i = 0; i < FTableRanges.size(); ++i) {
        const TTableRange &range = FTableRanges[i];
        const int number = int(i) + 1;
        QString name = HtmlTableName(FText.mid(range.Start, range.End - range.Start), number);
        // A repeated name gets the table's number: if tables 1 and 3 are both called Sales, the
        // latter becomes "Sales (3)".
        if (FTableNames.contains(name, Qt::CaseInsensitive))
            name = QStringLiteral("%1 (%2)").arg(name).arg(number);
        FTableNames.append(name);
        const int rows = OwnRowCount(range);
        if (rows > mostRows) {
            mostRows = rows;
            FSelectedTable = name;
        }
    }
    // Filled only when there is a choice; with a single table the list stays empty.
    if (FTableNames.size() > 1)
        FTables = FTableNames;
}

// Counts the opening tr tags of the table itself. The scan starts at its own opening tag, which
// raises depth to 1, so rows at depth 2 or more belong to nested tables and are left out.
int THtmlImporter::OwnRowCount(const TTableRange &table) const
{
    int rows = 0;
    int depth = 0;
    qsizetype position = table.Start;
    TQeltHtmlTag tag;
    while (NextHtmlTag(FText, position, tag) && tag.Start < table.End) {
        if (tag.Name == u"table")
            depth += tag.Closing ? -1 : 1;
        else if (tag.Name == u"tr" && !tag.Closing && depth <= 1)
            ++rows;
    }
    return rows;
}

// Reads one table in a single pass, tolerating left-out closing tags: a new cell ends the open
// cell, and a new row ends both. In "<tr><th>Id<tr><td>1" the second tr stores Id as the headings
// and the end of the table stores 1 as a row.
void THtmlImporter::ReadTable(int index)
{
    FRows.clear();
    FHeadings.clear();
    if (index < 0 || size_t(index) >= FTableRanges.size())
        return;
    const TTableRange &table = FTableRanges[size_t(index)];
    int depth = 0;
    bool inHead = false;
    bool rowOpen = false;
    bool headingRow = false;
    TQeltHtmlRow row;
    bool cellOpen = false;
    qsizetype cellStart = 0;
    const auto finishCell = [&](qsizetype at) {
        if (!cellOpen)
            return;
        row.append(HtmlToText(FText.mid(cellStart, std::max<qsizetype>(0, at - cellStart))));
        cellOpen = false;
    };
    const auto finishRow = [&] {
        if (!rowOpen)
            return;
        rowOpen = false;
        if (row.isEmpty())
            return;
        // Only the first stored row can become the headings. Later rows with th cells, such as row
        // labels or a second heading line, are kept as data.
        if (headingRow && FHeadings.isEmpty() && FRows.empty())
            FHeadings = row;
        else
            FRows.push_back(row);
        row.clear();
    };
    const auto openRow = [&] {
        rowOpen = true;
        headingRow = inHead;
        row.clear();
    };
    qsizetype position = table.Start;
    TQeltHtmlTag tag;
    while (NextHtmlTag(FText, position, tag) && tag.Start < table.End) {
        if (tag.Name == u"table") {
            depth += tag.Closing ? -1 : 1;
            continue;
        }
        // Tags of nested tables neither start nor end cells here; their text stays part of the
        // surrounding cell, which is cut out of FText as a whole.
        if (depth > 1)
            continue;
        if (tag.Name == u"thead") {
            inHead = !tag.Closing;
        } else if (tag.Name == u"tr") {
            finishCell(tag.Start);
            finishRow();
            if (!tag.Closing)
                openRow();
        } else if (tag.Name == u"td" || tag.Name == u"th") {
            finishCell(tag.Start);
            if (!tag.Closing) {
                // A cell outside any row opens one. This comes before headingRow is set below,
                // because openRow resets that flag.
                if (!rowOpen)
                    openRow();
                cellOpen = true;
                cellStart = tag.Next;
                if (tag.Name == u"th")
                    headingRow = true;
            }
        }
    }
    // Stores a cell and row that were still open when the table ended. The range includes the
    // closing table tag, which HtmlToText drops.
    finishCell(table.End);
    finishRow();
}

// Makes one column for each position of the widest row or heading line and derives its type from
// the cells below it. Rows may differ in length, and a short row simply adds nothing to the later
// columns.
void THtmlImporter::InferColumns()
{
    qsizetype width = FHeadings.size();
    for (const TQeltHtmlRow &row : FRows)
        width = std::max(width, row.size());
    QStringList names;
    std::vector<TQeltValueKind> kinds(size_t(width), TQeltValueKind::vkNone);
    for (qsizetype i = 0; i < width; ++i) {
        const QString heading = FHeadings.value(i);
        // Headings "Id", "" and "id" give Id, Column2 and Column3: an empty heading, or one
        // already used in any case, is replaced by its position.
        names.append(heading.isEmpty() || names.contains(heading, Qt::CaseInsensitive)
                         ? QStringLiteral("Column%1").arg(i + 1)
                         : heading);
    }
    for (const TQeltHtmlRow &row : FRows) {
        // Each cell can change the kind found so far, so the type depends on all rows and not on a
        // sample.
        for (qsizetype i = 0; i < row.size() && i < width; ++i)
            kinds[size_t(i)] = MergeValueKind(kinds[size_t(i)], DetectValueKind(row[i]));
    }
    for (qsizetype i = 0; i < width; ++i) {
        const TQeltValueKind kind = kinds[size_t(i)];
        FColumns.push_back({names[i], ValueKindFieldType(kind), ValueKindTypeName(kind), 0, false});
    }
}

void THtmlImporter::Import(TDataSet &dataSet)
{
    FCanceled = false;
    FErrors.clear();
    // The field of each column, when there is a writable one of its name.
    std::vector<std::pair<qsizetype, TField *>> targets;
    for (size_t i = 0; i < FColumns.size(); ++i) {
        TField *field = dataSet.FindField(FColumns[i].Name);
        if (field && IsImportedField(*field))
            targets.emplace_back(qsizetype(i), field);
    }
    ImportRecords(*this, dataSet, Count(), FErrors, [&](qint32 index) {
        const TQeltHtmlRow &row = FRows[size_t(index)];
        // A row too short for the column passes no value, which differs from passing the empty
        // text of an existing cell.
        for (const auto &[column, field] : targets)
            SetFieldFromCell(*field, column < row.size() ? std::optional<QStringView>(row[column]) : std::nullopt);
    });
}

} // namespace Tallowin
