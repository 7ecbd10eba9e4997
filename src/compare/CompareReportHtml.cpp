// The HTML page of the compare report, written from the report object alone.
#include "compare/CompareReport.h"
#include "compare/CompareReportText_p.h"

#include <QStringList>

namespace Tallowin {

namespace {

using TJson = TCompareReportJson;

// Makes a text fit for element content and double-quoted attributes. The ampersand has to be
// replaced first: done later, it would also hit the ampersands of the entities just inserted, and
// a less-than sign would show on the page as its entity's name. For the same reason a text may
// pass through here only once.
QString Escape(const QString &text)
{
    QString result = text;
    result.replace(u'&', QStringLiteral("&amp;"));
    result.replace(u'<', QStringLiteral("&lt;"));
    result.replace(u'>', QStringLiteral("&gt;"));
    result.replace(u'"', QStringLiteral("&quot;"));
    return result;
}

// Returns the whole cell and escapes the text itself, so callers pass the raw text and add no cell
// tags around it. An empty text becomes a grey dash, which keeps the cell from looking forgotten.
QString ValueCell(const QString &shown)
{
    if (shown.isEmpty())
        return QStringLiteral("<td class=\"v q\">&mdash;</td>");
    return QStringLiteral("<td class=\"v\">") + Escape(shown) + QStringLiteral("</td>");
}

// Opens a table and writes its heading row but does not close the table; the caller has to add the
// closing line after its last row. The headings are escaped one by one before joining, since
// escaping the joined text would destroy the tags between them.
QString TableHead(const QStringList &headings)
{
    QStringList escaped;
    for (const QString &heading : headings)
        escaped << Escape(heading);
    return QStringLiteral("<table><tr><th>") + escaped.join(QStringLiteral("</th><th>")) + QStringLiteral("</th></tr>");
}

// Built once on first use and then shared; C++ makes that initialization thread-safe, and the list
// is const afterwards. The class names v, k, q, note, sub and dl are the ones the writer puts into
// its elements, so renaming one means changing both places.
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

// Fills in the steps of TReportWriter for HTML. The steps append finished lines to the inherited
// FLines and take their wording from the shared Report helpers, as the Markdown writer does. Texts
// from the report are escaped at the point where they enter a line.
class THtmlWriter : public TReportWriter
{
protected:
    // Leaves the html and body elements open for WriteEnd to close, so it has to come before the
    // other steps.
    void WriteHead(const TJson &report) override
    {
        const TReportLabels &labels = ReportLabels();
        FLines << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html><head><meta charset=\"utf-8\">")
               << QStringLiteral("<title>") + Escape(labels.Title) + QStringLiteral("</title>");
        FLines << QStringLiteral("<style>") << StyleRules() << QStringLiteral("</style>");
        FLines << QStringLiteral("</head><body>")
               << QStringLiteral("<h1>") + Escape(labels.Title) + QStringLiteral("</h1>");
        FLines << QStringLiteral("<p class=\"sub\">") + Escape(ReportString(report, "tool")) +
                      QStringLiteral(" &middot; ") + Escape(labels.Written) + u' ' +
                      Escape(ReportString(report, "generated")) + QStringLiteral("</p>");
        // The three definitions need this enclosing block: the style rules that align their labels
        // apply only inside it.
        FLines << QStringLiteral("<div class=\"dl\">");
        WriteDefinition(labels.Left, ReportSideText(ReportMember(report, "left")));
        WriteDefinition(labels.Right, ReportSideText(ReportMember(report, "right")));
        WriteDefinition(labels.Summary, ReportSummaryText(report));
        FLines << QStringLiteral("</div>");
    }

    void WriteNote(const QString &text) override
    {
        FLines << QStringLiteral("<p class=\"note\">") + Escape(text) + QStringLiteral("</p>");
    }

    // Writes one table line per object in report order. The note goes through Escape and not
    // ValueCell, so an empty note leaves an empty cell without a dash.
    void WriteObjects(const TJson &objects) override
    {
        const TReportLabels &labels = ReportLabels();
        FLines << QStringLiteral("<h2>") + Escape(labels.Objects) + QStringLiteral("</h2>");
        FLines << TableHead({labels.Object, labels.Type, labels.Difference, labels.Note});
        for (const TJson &object : objects)
            FLines << QStringLiteral("<tr><td>") + Escape(ReportString(object, "name")) + QStringLiteral("</td><td>") +
                          Escape(ReportKindLabel(ReportString(object, "kind"))) + QStringLiteral("</td><td>") +
                          Escape(ReportStateLabel(object)) + QStringLiteral("</td><td>") +
                          Escape(ReportString(object, "note")) + QStringLiteral("</td></tr>");
        FLines << QStringLiteral("</table>");
    }

    // The kind stands inside the heading in a span of its own, so that it shows in grey beside the
    // name.
    void WriteDetailHeading(const TJson &object) override
    {
        FLines << QStringLiteral("<h2>") + Escape(ReportString(object, "name")) +
                      QStringLiteral(" <span class=\"q\">") + Escape(ReportKindLabel(ReportString(object, "kind"))) +
                      QStringLiteral("</span></h2>");
    }

    // The first three cells are built here, while the left and right texts come from ValueCell
    // with their own tags. That cell style keeps line breaks and spaces, so a definition of
    // several lines reads as it was written.
    void WriteStructureDifferences(const TJson &differences) override
    {
        const TReportLabels &labels = ReportLabels();
        FLines << QStringLiteral("<h3>") + Escape(labels.StructureDifferences) + QStringLiteral("</h3>");
        FLines << TableHead({labels.Change, labels.Part, labels.Name, labels.Left, labels.Right});
        for (const TJson &difference : differences)
            FLines << QStringLiteral("<tr><td>") + Escape(ReportChangeLabel(ReportString(difference, "change"))) +
                          QStringLiteral("</td><td>") +
                          Escape(ReportCategoryLabel(ReportString(difference, "category"))) +
                          QStringLiteral("</td><td>") + Escape(ReportString(difference, "name")) +
                          QStringLiteral("</td>") + ValueCell(ReportShownValue(ReportMember(difference, "left"))) +
                          ValueCell(ReportShownValue(ReportMember(difference, "right"))) + QStringLiteral("</tr>");
        FLines << QStringLiteral("</table>");
    }

    // Writes the heading for the whole row part. WriteRows adds only a table without a heading, so
    // it belongs after this step.
    void WriteRowCounts(const TJson &table) override
    {
        FLines << QStringLiteral("<h3>") + Escape(ReportLabels().RowDifferences) + QStringLiteral("</h3>");
        FLines << QStringLiteral("<p>") + Escape(ReportRowCountsText(table)) + QStringLiteral("</p>");
    }

    // Writes one table line per differing column, with the where label and the key as cells
    // spanning those lines. For a row with three columns the first line has five cells, the two
    // leading ones spanning three lines, and the next two lines have three cells each. The number
    // is put into the literal before the key is appended, so a "%1" inside a key stays untouched.
    void WriteRows(const TJson &rows) override
    {
        const TReportLabels &labels = ReportLabels();
        FLines << TableHead({labels.Where, labels.Key, labels.Column, labels.Left, labels.Right});
        for (const TJson &row : rows) {
            // Both texts are escaped here once and used as they are below.
            const QString where = Escape(ReportWhereLabel(ReportString(row, "where")));
            const QString key = Escape(ReportShownKey(row));
            const TJson &columns = ReportItems(row, "columns");
            // Without columns the inner loop would write nothing and the row would be missing from
            // the page. One line is written instead, its dash cell spanning the Column, Left and
            // Right headings.
            if (columns.empty()) {
                FLines << QStringLiteral("<tr><td>") + where + QStringLiteral("</td><td class=\"k\">") + key +
                              QStringLiteral("</td><td colspan=\"3\" class=\"q\">&mdash;</td></tr>");
                continue;
            }
            // The where label and the key span the lines of all the row's columns.
            QString lead = QStringLiteral("<tr><td rowspan=\"%1\">").arg(columns.size()) + where +
                           QStringLiteral("</td><td rowspan=\"%1\" class=\"k\">").arg(columns.size()) + key +
                           QStringLiteral("</td>");
            for (const TJson &column : columns) {
                // The lead already starts the table line, so a bare opening tag is needed only
                // once the lead has been used up.
                FLines << (lead.isEmpty() ? QStringLiteral("<tr>") : lead) + QStringLiteral("<td>") +
                              Escape(ReportString(column, "name")) + QStringLiteral("</td>") +
                              ValueCell(ReportShownValue(ReportMember(column, "left"))) +
                              ValueCell(ReportShownValue(ReportMember(column, "right"))) + QStringLiteral("</tr>");
                // Emptied after the first line: repeating the spanning cells would push the later
                // columns out of place.
                lead.clear();
            }
        }
        FLines << QStringLiteral("</table>");
    }

    // A plain paragraph in the page body; it needs no table or heading.
    void WriteNoDifferences() override
    {
        FLines << QStringLiteral("<p>") + Escape(ReportLabels().NoDifferences) + QStringLiteral("</p>");
    }

    // Closes the elements that WriteHead left open, so nothing may be written after it.
    void WriteEnd() override { FLines << QStringLiteral("</body></html>"); }

private:
    // Escapes both the label and the text, so callers pass them raw.
    void WriteDefinition(const QString &label, const QString &text)
    {
        FLines << QStringLiteral("<div><b>") + Escape(label) + QStringLiteral("</b>") + Escape(text) +
                      QStringLiteral("</div>");
    }
};

} // namespace

// Each call uses a new writer, so no lines carry over from an earlier report and calls do not
// share a line list.
QString RenderCompareReportHtml(const TCompareReportJson &json)
{
    return THtmlWriter().Write(json);
}

} // namespace Tallowin
