/*
 * Turns a finished comparison into one ordered JSON object and picks the writer that renders it as
 * HTML, Markdown or indented JSON. BuildCompareReportJson writes the sides and the summary, then
 * one ObjectEntry per compared object; that entry takes in the structure differences and, when a
 * data comparer has a table of the same left name, the table's counts and listed rows. The key
 * names and the fixed words of the enum helpers are what the renderers look up, so a change here
 * must be matched there. No state is kept between calls.
 */
#include "compare/CompareReport.h"

#include "compare/TComparison.h"
#include "compare/TDataComparer.h"
#include "compare/TTableComparison.h"
#include "sql/SQLQuoting.h"

#include <QDateTime>
#include <QFileInfo>

#include <array>
#include <nlohmann/json.hpp>

namespace Tallowin {

namespace {

using TJson = TCompareReportJson;

// The JSON library holds strings as std::string and expects UTF-8 in them, which is what
// toStdString yields.
std::string Utf8(const QString &text)
{
    return text.toStdString();
}

/// A JSON string, or null when the text is empty.
TJson TextOrNull(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    return Utf8(text);
}

// The enumerator's value is the index, so the texts must stand in the order in which the enum
// declares its values; the same holds for the four helpers that follow and for RowKindText. A
// value past the last text, here 4 or more, makes at() throw std::out_of_range, so a new
// enumerator needs a new text.
const char *KindText(TCompareObjectKind kind)
{
    static constexpr std::array texts{"table", "view", "virtualTable", "trigger"};
    return texts.at(static_cast<size_t>(kind));
}

const char *PresenceText(TComparePresence presence)
{
    static constexpr std::array texts{"both", "leftOnly", "rightOnly"};
    return texts.at(static_cast<size_t>(presence));
}

const char *VerdictText(TCompareVerdict verdict)
{
    static constexpr std::array texts{"notCompared", "same", "differs"};
    return texts.at(static_cast<size_t>(verdict));
}

const char *ChangeText(TDifferenceKind kind)
{
    static constexpr std::array texts{"added", "removed", "changed"};
    return texts.at(static_cast<size_t>(kind));
}

const char *CategoryText(TDifferenceCategory category)
{
    static constexpr std::array texts{"column", "index", "constraint", "tableOption", "definition"};
    return texts.at(static_cast<size_t>(category));
}

// Shares the words leftOnly and rightOnly with PresenceText but at other positions: leftOnly is
// index 0 here and index 1 there, so the two arrays cannot stand in for each other.
const char *RowKindText(TRowDifferenceKind kind)
{
    static constexpr std::array texts{"leftOnly", "rightOnly", "changed"};
    return texts.at(static_cast<size_t>(kind));
}

// An empty object name becomes null, while an empty alias or file name stays an empty string.
TJson SideEntry(const TCompareSide &side)
{
    TJson entry = TJson::object();
    entry["alias"] = Utf8(side.Alias);
    entry["file"] = Utf8(side.FileName);
    entry["object"] = TextOrNull(side.ObjectName);
    return entry;
}

/// The first limit characters of a longer text, one fewer when the cut would leave the first
/// half of a surrogate pair behind (half a pair has no UTF-8 form).
QString CutText(const QString &text)
{
    // The text must be longer than the limit, because index 1000 is read when keep is 1000. With a
    // surrogate pair at indexes 999 and 1000, keep drops to 999 and the whole pair is left out.
    qsizetype keep = CompareReportValueLimit;
    if (text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate())
        --keep;
    return text.left(keep);
}

// The kind decides which keys follow: a null has the kind alone, a blob adds its byte count, and
// anything else carries its text, with truncated and length added only when the text was cut.
TJson ValueEntry(const QString &kind, qint64 size, const QString &value)
{
    TJson entry = TJson::object();
    if (kind.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        entry["kind"] = "null";
        return entry;
    }
    // The content of a blob is not written; value is ignored and size alone describes it.
    if (kind.compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0) {
        entry["kind"] = "blob";
        entry["bytes"] = size;
        return entry;
    }
    // A value without a kind is reported as text, and other kinds are written in lower case
    // whatever case they came in.
    entry["kind"] = kind.isEmpty() ? std::string("text") : Utf8(kind.toLower());
    if (value.size() <= CompareReportValueLimit) {
        entry["text"] = Utf8(value);
        return entry;
    }
    // A value of 1500 characters is written as its first 1000, with truncated true and length
    // 1500. The length is that of the whole value, so a reader can tell how much is gone.
    entry["text"] = Utf8(CutText(value));
    entry["truncated"] = true;
    entry["length"] = value.size();
    return entry;
}

// Gives one listed row with its columns in the order the comparer holds them.
TJson RowEntry(const TRowDifference &row)
{
    TJson entry = TJson::object();
    entry["where"] = RowKindText(row.Kind);
    entry["key"] = TextOrNull(row.KeyDisplay);
    entry["predicate"] = TextOrNull(row.KeyPredicate);
    TJson columns = TJson::array();
    for (const TRowColumnDifference &column : row.Columns) {
        TJson columnEntry = TJson::object();
        columnEntry["name"] = Utf8(column.Name);
        // A plain JSON null means that the row does not exist on this side. A stored null is an
        // object whose kind is "null", so the two cases stay apart.
        columnEntry["left"] = row.Kind == TRowDifferenceKind::rdOnlyInRight
                                  ? TJson(nullptr)
                                  : ValueEntry(column.LeftKind, column.LeftSize, column.Left);
        // The right side has a second reason for null: the row may exist there while the column
        // does not.
        columnEntry["right"] = row.Kind == TRowDifferenceKind::rdOnlyInLeft || column.NotOnTheRight
                                   ? TJson(nullptr)
                                   : ValueEntry(column.RightKind, column.RightSize, column.Right);
        columns.push_back(std::move(columnEntry));
    }
    entry["columns"] = std::move(columns);
    return entry;
}

// The three difference counts come from the comparer as they are, whereas listed is the length of
// the rows array; truncated tells that the list was cut short.
TJson TableEntry(const TTableComparison &table)
{
    TJson entry = TJson::object();
    entry["skipped"] = table.Skipped;
    entry["skipReason"] = TextOrNull(table.SkipReason);
    entry["unreadable"] = table.Unreadable;
    entry["hasKey"] = table.HasKey();
    entry["leftOnly"] = table.OnlyInLeft;
    entry["rightOnly"] = table.OnlyInRight;
    entry["changed"] = table.Different;
    entry["listed"] = table.Differences.size();
    entry["truncated"] = table.ListTruncated;
    TJson rows = TJson::array();
    for (const auto &row : table.Differences)
        rows.push_back(RowEntry(*row));
    entry["rows"] = std::move(rows);
    return entry;
}

/// The comparer's table of an object's left name, ignoring case. The schema model keeps a name
/// that is no plain identifier quoted ("[a<b]") while the comparer reads it from the master
/// table as it is (a<b), so the two also match once dequoted.
const TTableComparison *FindTable(const TDataComparer *comparer, const QString &name)
{
    if (!comparer || name.isEmpty())
        return nullptr;
    for (const auto &table : comparer->Tables())
        if (SameIdentifier(table->TableName, name))
            return table.get();
    // No match is a normal result, also for an object with an empty left name; ObjectEntry then
    // leaves the row part out.
    return nullptr;
}

// Structure and data have separate verdicts, so an object can be the same in one and differ in the
// other.
TJson ObjectEntry(const TComparedObject &object, const TDataComparer *comparer)
{
    TJson entry = TJson::object();
    entry["name"] = Utf8(object.DisplayName());
    // The names stay strings even when empty, unlike the note, which turns into null.
    entry["leftName"] = Utf8(object.LeftName());
    entry["rightName"] = Utf8(object.RightName());
    entry["kind"] = KindText(object.Kind());
    entry["presence"] = PresenceText(object.Presence());
    entry["structure"] = VerdictText(object.Structure());
    entry["data"] = VerdictText(object.Data());
    entry["rowsUnreadable"] = object.RowsUnreadable();
    entry["note"] = TextOrNull(object.Note());
    TJson differences = TJson::array();
    for (const auto &difference : object.Differences()) {
        TJson item = TJson::object();
        item["change"] = ChangeText(difference->Kind());
        item["category"] = CategoryText(difference->Category());
        item["name"] = Utf8(difference->Name());
        item["left"] = TextOrNull(difference->LeftText());
        item["right"] = TextOrNull(difference->RightText());
        differences.push_back(std::move(item));
    }
    entry["structureDifferences"] = std::move(differences);
    // The key is absent, not null, when there is no table for the object, so a reader has to test
    // for it.
    if (const TTableComparison *table = FindTable(comparer, object.LeftName()))
        entry["rowDifferences"] = TableEntry(*table);
    return entry;
}

} // namespace

// Only the part after the last dot counts: "a.b.JSON" gives JSON, while "a.json.bak" and a name
// without a dot give HTML.
TCompareReportFormat ReportFormatForFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return TCompareReportFormat::crfJson;
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
        return TCompareReportFormat::crfMarkdown;
    return TCompareReportFormat::crfHtml;
}

// The dot is included. HTML leaves the switch and shares the final return, so a value outside the
// enum also ends there.
QString ReportDefaultExtension(TCompareReportFormat format)
{
    switch (format) {
    case TCompareReportFormat::crfMarkdown:
        return QStringLiteral(".md");
    case TCompareReportFormat::crfJson:
        return QStringLiteral(".json");
    case TCompareReportFormat::crfHtml:
        break;
    }
    return QStringLiteral(".html");
}

// Keys appear in the output in the order they are first assigned, so moving a line here changes
// the written report.
TCompareReportJson BuildCompareReportJson(const TComparison &comparison, const TDataComparer *dataComparer,
                                          const QString &tool, int rowLimit, const QDateTime &now)
{
    TJson report = TJson::object();
    report["report"] = "tallowinCompare";
    report["schema"] = 1;
    report["tool"] = Utf8(tool);
    // The conversion to local time comes first because the text carries no zone. The quotes around
    // T make it a literal letter in Qt's format.
    report["generated"] = Utf8(now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    report["left"] = SideEntry(comparison.Left());
    report["right"] = SideEntry(comparison.Right());
    report["dataCompared"] = dataComparer != nullptr;
    report["rowLimitPerTable"] = dataComparer ? rowLimit : 0;
    report["valueLimitChars"] = CompareReportValueLimit;
    report["cancelled"] = comparison.Cancelled();
    TJson summary = TJson::object();
    summary["objects"] = comparison.TotalCount();
    summary["differing"] = comparison.DifferingCount();
    summary["identical"] = comparison.IdenticalCount();
    summary["notCompared"] = comparison.NotComparedCount();
    summary["unreadable"] = comparison.UnreadableCount();
    report["summary"] = std::move(summary);
    TJson objects = TJson::array();
    for (const auto &object : comparison.Objects())
        objects.push_back(ObjectEntry(*object, dataComparer));
    report["objects"] = std::move(objects);
    return report;
}

// A null object, such as a default-constructed one, gives an empty text before any writer sees it.
// The JSON case leaves the switch and is dumped at the end, with characters outside ASCII kept as
// they are, not written as escapes.
QString RenderCompareReport(const TCompareReportJson &json, TCompareReportFormat format)
{
    if (json.is_null())
        return QString();
    switch (format) {
    case TCompareReportFormat::crfHtml:
        return RenderCompareReportHtml(json);
    case TCompareReportFormat::crfMarkdown:
        return RenderCompareReportMarkdown(json);
    case TCompareReportFormat::crfJson:
        break;
    }
    // Every string came from a QString and is valid UTF-8; replacing keeps a hand-made object
    // from raising here all the same.
    return QString::fromStdString(json.dump(2, ' ', false, TJson::error_handler_t::replace));
}

} // namespace Tallowin
