// The Markdown text of the compare report, written from the report object alone.
#include "compare/CompareReport.h"
#include "compare/CompareReportText_p.h"

#include <QStringList>

namespace Tallowin {

namespace {

using TJson = TCompareReportJson;

const QString LineEnd = QStringLiteral("\r\n");

/// A table cell: "-" for nothing, "|" escaped, every line break (CR LF, LF or CR) as "<br>".
QString Cell(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("-");
    QString result = text;
    result.replace(u'|', QStringLiteral("\\|"));
    result.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    result.replace(u'\n', QStringLiteral("<br>"));
    result.replace(u'\r', QStringLiteral("<br>"));
    return result;
}

QString Row(const QStringList &cells)
{
    QStringList escaped;
    for (const QString &cell : cells)
        escaped << Cell(cell);
    return QStringLiteral("| ") + escaped.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QString Separator(int columns)
{
    QStringList parts;
    for (int i = 0; i < columns; ++i)
        parts << QStringLiteral("---");
    return QStringLiteral("| ") + parts.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

void WriteStructureDifferences(const TJson &differences, QStringList &lines)
{
    const TReportLabels &labels = ReportLabels();
    lines << QStringLiteral("### ") + labels.StructureDifferences << QString();
    lines << Row({labels.Change, labels.Part, labels.Name, labels.Left, labels.Right}) << Separator(5);
    for (const TJson &difference : differences)
        lines << Row({ReportChangeLabel(ReportString(difference, "change")),
                      ReportCategoryLabel(ReportString(difference, "category")), ReportString(difference, "name"),
                      ReportShownValue(ReportMember(difference, "left")),
                      ReportShownValue(ReportMember(difference, "right"))});
    lines << QString();
}

void WriteRowDifferences(const TJson &report, const TJson &table, QStringList &lines)
{
    const TReportLabels &labels = ReportLabels();
    lines << QStringLiteral("### ") + labels.RowDifferences << QString();
    lines << ReportRowCountsText(table) << QString();
    const QString reason = ReportString(table, "skipReason");
    if (!reason.isEmpty())
        lines << QStringLiteral("> ") + reason << QString();
    if (ReportFlag(table, "truncated"))
        lines << QStringLiteral("> ") + ReportTruncatedText(report) << QString();
    const TJson &rows = ReportItems(table, "rows");
    if (rows.empty())
        return;
    lines << Row({labels.Where, labels.Key, labels.Column, labels.Left, labels.Right}) << Separator(5);
    for (const TJson &row : rows) {
        const QString where = ReportWhereLabel(ReportString(row, "where"));
        const QString key = ReportShownKey(row);
        const TJson &columns = ReportItems(row, "columns");
        if (columns.empty()) {
            lines << Row({where, key, QString(), QString(), QString()});
            continue;
        }
        for (const TJson &column : columns)
            lines << Row({where, key, ReportString(column, "name"), ReportShownValue(ReportMember(column, "left")),
                          ReportShownValue(ReportMember(column, "right"))});
    }
    lines << QString();
}

void WriteDetail(const TJson &report, const TJson &object, QStringList &lines)
{
    lines << QStringLiteral("## ") + ReportString(object, "name") + QStringLiteral(" (") +
                 ReportKindLabel(ReportString(object, "kind")) + u')'
          << QString();
    const QString note = ReportString(object, "note");
    if (!note.isEmpty())
        lines << QStringLiteral("> ") + note << QString();
    const TJson &differences = ReportItems(object, "structureDifferences");
    if (!differences.empty())
        WriteStructureDifferences(differences, lines);
    const TJson &table = ReportMember(object, "rowDifferences");
    if (table.is_object())
        WriteRowDifferences(report, table, lines);
}

} // namespace

QString RenderCompareReportMarkdown(const TCompareReportJson &json)
{
    const TReportLabels &labels = ReportLabels();
    QStringList lines;
    lines << QStringLiteral("# ") + labels.Title << QString();
    lines << ReportString(json, "tool") + QStringLiteral(" - ") + labels.Written + u' ' +
                 ReportString(json, "generated")
          << QString();
    lines << QStringLiteral("- **") + labels.Left + QStringLiteral("** ") + ReportSideText(ReportMember(json, "left"));
    lines << QStringLiteral("- **") + labels.Right + QStringLiteral("** ") +
                 ReportSideText(ReportMember(json, "right"));
    lines << QStringLiteral("- **") + labels.Summary + QStringLiteral("** ") + ReportSummaryText(json) << QString();
    if (!ReportFlag(json, "dataCompared"))
        lines << QStringLiteral("> ") + labels.NotComparedNote << QString();
    if (ReportFlag(json, "cancelled"))
        lines << QStringLiteral("> ") + labels.CancelledNote << QString();

    const TJson &objects = ReportItems(json, "objects");
    lines << QStringLiteral("## ") + labels.Objects << QString();
    lines << Row({labels.Object, labels.Type, labels.Difference, labels.Note}) << Separator(4);
    for (const TJson &object : objects)
        lines << Row({ReportString(object, "name"), ReportKindLabel(ReportString(object, "kind")),
                      ReportStateLabel(object), ReportString(object, "note")});
    lines << QString();

    bool anyDetail = false;
    for (const TJson &object : objects) {
        if (!ReportedInDetail(object))
            continue;
        anyDetail = true;
        WriteDetail(json, object, lines);
    }
    if (!anyDetail)
        lines << labels.NoDifferences;
    return lines.join(LineEnd) + LineEnd;
}

} // namespace Tallowin
