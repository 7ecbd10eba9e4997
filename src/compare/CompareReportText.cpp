/*
 * Reads the JSON of a compare report leniently and turns it into the words and the order of parts
 * that a written report shows. ReportMember is the base of the readers: a missing member or one of
 * another type becomes null, and the typed readers turn that into an empty text, 0, false or an
 * empty array, so the text functions need no checks of their own. TReportWriter::Write walks the
 * report from head to end and calls the hooks of the derived writer. The hooks share FLines, which
 * Write empties first and joins into the result last.
 */
#include "compare/CompareReportText_p.h"

namespace Tallowin {

namespace {

using TJson = TCompareReportJson;

const TJson &NullValue()
{
    // Static, because callers get a reference that has to stay valid after the call.
    static const TJson value;
    return value;
}

const TJson &EmptyArray()
{
    // A default-built value is null, not an array, so the empty array has to be asked for by name.
    static const TJson value = TJson::array();
    return value;
}

bool Is(const TJson &value, const char *text)
{
    // The type is tested first because get_ref throws on a value that is not a string. A missing
    // member arrives here as null and so equals no text.
    return value.is_string() && value.get_ref<const std::string &>() == text;
}

} // namespace

const TReportLabels &ReportLabels()
{
    static const TReportLabels labels;
    return labels;
}

// The result refers into the passed object or to the shared null value. A caller that keeps it
// must keep the object alive and unchanged for as long.
const TCompareReportJson &ReportMember(const TCompareReportJson &object, const char *key)
{
    if (!object.is_object())
        return NullValue();
    const auto found = object.find(key);
    return found == object.end() ? NullValue() : *found;
}

QString ReportString(const TCompareReportJson &object, const char *key)
{
    const TJson &value = ReportMember(object, key);
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string &>()) : QString();
}

qint64 ReportNumber(const TCompareReportJson &object, const char *key)
{
    const TJson &value = ReportMember(object, key);
    // A fractional number passes is_number too and loses its fraction, so 2.7 reads as 2.
    return value.is_number() ? value.get<qint64>() : 0;
}

bool ReportFlag(const TCompareReportJson &object, const char *key)
{
    const TJson &value = ReportMember(object, key);
    return value.is_boolean() && value.get<bool>();
}

const TCompareReportJson &ReportItems(const TCompareReportJson &object, const char *key)
{
    const TJson &value = ReportMember(object, key);
    // Handing out the shared empty array lets callers loop over the result or ask for empty()
    // without a test.
    return value.is_array() ? value : EmptyArray();
}

QString ReportKindLabel(const QString &kind)
{
    if (kind == QLatin1String("view"))
        return QStringLiteral("View");
    if (kind == QLatin1String("virtualTable"))
        return QStringLiteral("Virtual table");
    if (kind == QLatin1String("trigger"))
        return QStringLiteral("Trigger");
    // The fallback takes an unknown or empty kind as well as a plain table.
    return QStringLiteral("Table");
}

QString ReportCategoryLabel(const QString &category)
{
    if (category == QLatin1String("index"))
        return QStringLiteral("Index");
    if (category == QLatin1String("constraint"))
        return QStringLiteral("Constraint");
    if (category == QLatin1String("tableOption"))
        return QStringLiteral("Table option");
    if (category == QLatin1String("definition"))
        return QStringLiteral("Definition");
    return QStringLiteral("Column");
}

QString ReportChangeLabel(const QString &change)
{
    if (change == QLatin1String("added"))
        return QStringLiteral("Only on the left");
    if (change == QLatin1String("removed"))
        return QStringLiteral("Only on the right");
    return QStringLiteral("Changed");
}

QString ReportWhereLabel(const QString &where)
{
    if (where == QLatin1String("leftOnly"))
        return QStringLiteral("Left only");
    if (where == QLatin1String("rightOnly"))
        return QStringLiteral("Right only");
    return QStringLiteral("Changed");
}

// The first matching rule wins, so the order of the tests is part of the result. An object on one
// side is labelled by that alone, whatever its verdicts say.
QString ReportStateLabel(const TCompareReportJson &object)
{
    const TJson &presence = ReportMember(object, "presence");
    if (Is(presence, "leftOnly"))
        return QStringLiteral("Left only");
    if (Is(presence, "rightOnly"))
        return QStringLiteral("Right only");
    const TJson &structure = ReportMember(object, "structure");
    const TJson &data = ReportMember(object, "data");
    // This has to come before the two single tests, since either of them would also match when
    // both verdicts differ.
    if (Is(structure, "differs") && Is(data, "differs"))
        return QStringLiteral("Structure and data");
    if (Is(structure, "differs"))
        return QStringLiteral("Structure");
    if (Is(data, "differs"))
        return QStringLiteral("Data");
    // Reached when neither verdict differs: an object with differing structure and unreadable rows
    // is labelled "Structure".
    if (ReportFlag(object, "rowsUnreadable"))
        return QStringLiteral("Rows not read");
    // One verdict other than "notCompared" is enough here; "Not compared" needs both to say so.
    if (!Is(structure, "notCompared") || !Is(data, "notCompared"))
        return QStringLiteral("Identical");
    return QStringLiteral("Not compared");
}

QString ReportSideText(const TCompareReportJson &side)
{
    QString object = ReportString(side, "object");
    if (object.isEmpty())
        object = QStringLiteral("(whole database)");
    return ReportString(side, "alias") + QStringLiteral(" / ") + object + QStringLiteral("  --  ") +
           ReportString(side, "file");
}

QString ReportSummaryText(const TCompareReportJson &report)
{
    // Without a summary this is null and both numbers below become 0.
    const TJson &summary = ReportMember(report, "summary");
    return QStringLiteral("%1 object(s) differ, %2 identical.")
        .arg(ReportNumber(summary, "differing"))
        .arg(ReportNumber(summary, "identical"));
}

QString ReportRowCountsText(const TCompareReportJson &table)
{
    // With leftOnly 2, no rightOnly and changed 5 the text reads "2 row(s) left only, 0 right
    // only, 5 changed".
    return QStringLiteral("%1 row(s) left only, %2 right only, %3 changed")
        .arg(ReportNumber(table, "leftOnly"))
        .arg(ReportNumber(table, "rightOnly"))
        .arg(ReportNumber(table, "changed"));
}

QString ReportTruncatedText(const TCompareReportJson &report)
{
    return QStringLiteral("More rows differ than are listed here; the listing stops at %1 per table. The counts "
                          "above are exact.")
        .arg(ReportNumber(report, "rowLimitPerTable"));
}

QString ReportShownValue(const TCompareReportJson &value)
{
    // A difference's side is a plain string and a row's value is an object; anything else, null
    // included, shows as an empty text.
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    if (!value.is_object())
        return QString();
    const TJson &kind = ReportMember(value, "kind");
    if (Is(kind, "null"))
        return QStringLiteral("NULL");
    // An entry of kind "blob" with bytes 12 gives "BLOB, 12 bytes"; its content is not shown.
    if (Is(kind, "blob"))
        return QStringLiteral("BLOB, %1 bytes").arg(ReportNumber(value, "bytes"));
    QString text = ReportString(value, "text");
    // The notice names the limit and the full length, so a reader can tell a cut value from one
    // that ends there.
    if (ReportFlag(value, "truncated"))
        text += QStringLiteral(" ... [cut after %1 of %2 characters]")
                    .arg(CompareReportValueLimit)
                    .arg(ReportNumber(value, "length"));
    return text;
}

QString ReportShownKey(const TCompareReportJson &row)
{
    // Both conditions are needed: a row without columns shows its key even when it has no
    // predicate.
    if (!ReportItems(row, "columns").empty() && ReportString(row, "predicate").isEmpty())
        return QString();
    return ReportString(row, "key");
}

// For an object present on both sides this is true exactly when ReportStateLabel gives something
// other than "Identical" or "Not compared". Change the two together, or the object list and the
// details will disagree.
bool ReportedInDetail(const TCompareReportJson &object)
{
    return !Is(ReportMember(object, "presence"), "both") || Is(ReportMember(object, "structure"), "differs") ||
           Is(ReportMember(object, "data"), "differs") || ReportFlag(object, "rowsUnreadable");
}

QString TReportWriter::Write(const TCompareReportJson &report)
{
    const TReportLabels &labels = ReportLabels();
    // The hooks add to FLines, so lines left from an earlier call would otherwise come out again.
    FLines.clear();
    WriteHead(report);
    if (!ReportFlag(report, "dataCompared"))
        WriteNote(labels.NotComparedNote);
    if (ReportFlag(report, "cancelled"))
        WriteNote(labels.CancelledNote);
    // When the report has no objects this is the empty array; WriteObjects is still called and
    // must cope with it.
    const TJson &objects = ReportItems(report, "objects");
    WriteObjects(objects);
    // Stays false when the loop skips each object, and then the closing sentence about no
    // differences is written.
    bool anyDetail = false;
    for (const TJson &object : objects) {
        if (!ReportedInDetail(object))
            continue;
        anyDetail = true;
        WriteDetailHeading(object);
        const QString note = ReportString(object, "note");
        if (!note.isEmpty())
            WriteNote(note);
        const TJson &differences = ReportItems(object, "structureDifferences");
        if (!differences.empty())
            WriteStructureDifferences(differences);
        const TJson &table = ReportMember(object, "rowDifferences");
        // An entry without row differences ends here, after its heading, note and structure
        // differences.
        if (!table.is_object())
            continue;
        WriteRowCounts(table);
        const QString reason = ReportString(table, "skipReason");
        if (!reason.isEmpty())
            WriteNote(reason);
        // Must follow WriteRowCounts, because the note speaks of the counts above it.
        if (ReportFlag(table, "truncated"))
            WriteNote(ReportTruncatedText(report));
        const TJson &rows = ReportItems(table, "rows");
        // This test keeps the promise made to WriteRows that it gets at least one row.
        if (!rows.empty())
            WriteRows(rows);
    }
    if (!anyDetail)
        WriteNoDifferences();
    WriteEnd();
    const QString lineEnd = QStringLiteral("\r\n");
    // join puts breaks between lines only, so the last line needs its own: "a" and "b" become "a",
    // CR LF, "b", CR LF.
    return FLines.join(lineEnd) + lineEnd;
}

} // namespace Tallowin
