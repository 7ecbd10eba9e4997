// The HTML page of the compare report, written from the report object alone.
#include "compare/CompareReport.h"
#include "compare/CompareReportText_p.h"

#include <QStringList>

namespace Tallowin {

namespace {

using TJson = TCompareReportJson;

const QString LineEnd = QStringLiteral("\r\n");

QString Escape(const QString &text)
{
    QString result = text;
    result.replace(u'&', QStringLiteral("&amp;"));
    result.replace(u'<', QStringLiteral("&lt;"));
    result.replace(u'>', QStringLiteral("&gt;"));
    result.replace(u'"', QStringLiteral("&quot;"));
    return result;
}

QString ValueCell(const QString &shown)
{
    if (shown.isEmpty())
        return QStringLiteral("<td class=\"v q\">&mdash;</td>");
    return QStringLiteral("<td class=\"v\">") + Escape(shown) + QStringLiteral("</td>");
}

QString TableHead(const QStringList &headings)
{
    QStringList escaped;
    for (const QString &heading : headings)
        escaped << Escape(heading);
    return QStringLiteral("<table><tr><th>") + escaped.join(QStringLiteral("</th><th>")) + QStringLiteral("</th></tr>");
}

QString NoteParagraph(const QString &text)
{
    return QStringLiteral("<p class=\"note\">") + Escape(text) + QStringLiteral("</p>");
}

const QStringList &StyleRules()
{
    static const QStringList rules{
        QStringLiteral("body{font:14px/1.5 -apple-system,Segoe "
                       "UI,Roboto,Helvetica,Arial,sans-serif;color:#1a1a1a;background:#fff;margin:0 "
                       "auto;padding:32px;max-width:70em}"),
        QStringLiteral("h1{font-size:1.6em;margin:0 0 .2em}"),
        QStringLiteral("h2{font-size:1.2em;margin:2em 0 .4em;border-bottom:1px solid #ddd;padding-bottom:.2em}"),
        QStringLiteral("h3{font-size:1.05em;margin:1.4em 0 .3em}"),
        QStringLiteral(".sub{color:#666;margin:0 0 1.5em}"),
        QStringLiteral("table{border-collapse:collapse;width:100%;margin:.5em 0 1.5em;font-size:.92em}"),
        QStringLiteral("th,td{border:1px solid #ddd;padding:.35em .6em;text-align:left;vertical-align:top}"),
        QStringLiteral("th{background:#f4f4f4;font-weight:600}"),
        QStringLiteral("td.v{font-family:Consolas,Menlo,monospace;white-space:pre-wrap;word-break:break-word}"),
        QStringLiteral("td.k{font-family:Consolas,Menlo,monospace;white-space:pre-wrap}"),
        QStringLiteral("tr.grp td{background:#fafafa;font-weight:600}"),
        QStringLiteral(".note{background:#fffbe6;border-left:3px solid #e0c040;padding:.5em .8em;margin:.5em 0}"),
        QStringLiteral(".dl{margin:0 0 1.5em}.dl div{margin:.15em 0}.dl b{display:inline-block;min-width:7em}"),
        QStringLiteral(".q{color:#666}"),
    };
    return rules;
}

void WriteStructureDifferences(const TJson &differences, QStringList &lines)
{
    const TReportLabels &labels = ReportLabels();
    lines << QStringLiteral("<h3>") + Escape(labels.StructureDifferences) + QStringLiteral("</h3>");
    lines << TableHead({labels.Change, labels.Part, labels.Name, labels.Left, labels.Right});
    for (const TJson &difference : differences)
        lines << QStringLiteral("<tr><td>") + Escape(ReportChangeLabel(ReportString(difference, "change"))) +
                     QStringLiteral("</td><td>") + Escape(ReportCategoryLabel(ReportString(difference, "category"))) +
                     QStringLiteral("</td><td>") + Escape(ReportString(difference, "name")) + QStringLiteral("</td>") +
                     ValueCell(ReportShownValue(ReportMember(difference, "left"))) +
                     ValueCell(ReportShownValue(ReportMember(difference, "right"))) + QStringLiteral("</tr>");
    lines << QStringLiteral("</table>");
}

void WriteRowDifferences(const TJson &report, const TJson &table, QStringList &lines)
{
    const TReportLabels &labels = ReportLabels();
    lines << QStringLiteral("<h3>") + Escape(labels.RowDifferences) + QStringLiteral("</h3>");
    lines << QStringLiteral("<p>") + Escape(ReportRowCountsText(table)) + QStringLiteral("</p>");
    const QString reason = ReportString(table, "skipReason");
    if (!reason.isEmpty())
        lines << NoteParagraph(reason);
    if (ReportFlag(table, "truncated"))
        lines << NoteParagraph(ReportTruncatedText(report));
    const TJson &rows = ReportItems(table, "rows");
    if (rows.empty())
        return;
    lines << TableHead({labels.Where, labels.Key, labels.Column, labels.Left, labels.Right});
    for (const TJson &row : rows) {
        const QString where = Escape(ReportWhereLabel(ReportString(row, "where")));
        const QString key = Escape(ReportShownKey(row));
        const TJson &columns = ReportItems(row, "columns");
        if (columns.empty()) {
            lines << QStringLiteral("<tr><td>") + where + QStringLiteral("</td><td class=\"k\">") + key +
                         QStringLiteral("</td><td colspan=\"3\" class=\"q\">&mdash;</td></tr>");
            continue;
        }
        // The where label and the key span all lines of the row's columns.
        QString lead = QStringLiteral("<tr><td rowspan=\"%1\">").arg(columns.size()) + where +
                       QStringLiteral("</td><td rowspan=\"%1\" class=\"k\">").arg(columns.size()) + key +
                       QStringLiteral("</td>");
        for (const TJson &column : columns) {
            lines << (lead.isEmpty() ? QStringLiteral("<tr>") : lead) + QStringLiteral("<td>") +
                         Escape(ReportString(column, "name")) + QStringLiteral("</td>") +
                         ValueCell(ReportShownValue(ReportMember(column, "left"))) +
                         ValueCell(ReportShownValue(ReportMember(column, "right"))) + QStringLiteral("</tr>");
            lead.clear();
        }
    }
    lines << QStringLiteral("</table>");
}

void WriteDetail(const TJson &report, const TJson &object, QStringList &lines)
{
    lines << QStringLiteral("<h2>") + Escape(ReportString(object, "name")) + QStringLiteral(" <span class=\"q\">") +
                 Escape(ReportKindLabel(ReportString(object, "kind"))) + QStringLiteral("</span></h2>");
    const QString note = ReportString(object, "note");
    if (!note.isEmpty())
        lines << NoteParagraph(note);
    const TJson &differences = ReportItems(object, "structureDifferences");
    if (!differences.empty())
        WriteStructureDifferences(differences, lines);
    const TJson &table = ReportMember(object, "rowDifferences");
    if (table.is_object())
        WriteRowDifferences(report, table, lines);
}

} // namespace

QString RenderCompareReportHtml(const TCompareReportJson &json)
{
    const TReportLabels &labels = ReportLabels();
    QStringList lines;
    lines << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html><head><meta charset=\"utf-8\">")
          << QStringLiteral("<title>") + Escape(labels.Title) + QStringLiteral("</title>");
    lines << QStringLiteral("<style>") << StyleRules() << QStringLiteral("</style>");
    lines << QStringLiteral("</head><body>") << QStringLiteral("<h1>") + Escape(labels.Title) + QStringLiteral("</h1>");
    lines << QStringLiteral("<p class=\"sub\">") + Escape(ReportString(json, "tool")) + QStringLiteral(" &middot; ") +
                 Escape(labels.Written) + u' ' + Escape(ReportString(json, "generated")) + QStringLiteral("</p>");

    lines << QStringLiteral("<div class=\"dl\">");
    const auto definition = [&lines](const QString &label, const QString &text) {
        lines << QStringLiteral("<div><b>") + Escape(label) + QStringLiteral("</b>") + Escape(text) +
                     QStringLiteral("</div>");
    };
    definition(labels.Left, ReportSideText(ReportMember(json, "left")));
    definition(labels.Right, ReportSideText(ReportMember(json, "right")));
    definition(labels.Summary, ReportSummaryText(json));
    lines << QStringLiteral("</div>");

    if (!ReportFlag(json, "dataCompared"))
        lines << NoteParagraph(labels.NotComparedNote);
    if (ReportFlag(json, "cancelled"))
        lines << NoteParagraph(labels.CancelledNote);

    const TJson &objects = ReportItems(json, "objects");
    lines << QStringLiteral("<h2>") + Escape(labels.Objects) + QStringLiteral("</h2>");
    lines << TableHead({labels.Object, labels.Type, labels.Difference, labels.Note});
    for (const TJson &object : objects)
        lines << QStringLiteral("<tr><td>") + Escape(ReportString(object, "name")) + QStringLiteral("</td><td>") +
                     Escape(ReportKindLabel(ReportString(object, "kind"))) + QStringLiteral("</td><td>") +
                     Escape(ReportStateLabel(object)) + QStringLiteral("</td><td>") +
                     Escape(ReportString(object, "note")) + QStringLiteral("</td></tr>");
    lines << QStringLiteral("</table>");

    bool anyDetail = false;
    for (const TJson &object : objects) {
        if (!ReportedInDetail(object))
            continue;
        anyDetail = true;
        WriteDetail(json, object, lines);
    }
    if (!anyDetail)
        lines << QStringLiteral("<p>") + Escape(labels.NoDifferences) + QStringLiteral("</p>");
    lines << QStringLiteral("</body></html>");
    return lines.join(LineEnd) + LineEnd;
}

} // namespace Tallowin
