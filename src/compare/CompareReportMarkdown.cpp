// The Markdown text of the compare report, written from the report object alone.
#include "compare/CompareReport.h"
#include "compare/CompareReportText_p.h"

#include <QStringList>

namespace Tallowin {

namespace {

using TJson = TCompareReportJson;

/// A table cell: "-" for nothing, "|" escaped, every line break (CR LF, LF or CR) as "<br>".
QString Cell(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("-");
    QString result = text;
    result.replace(u'|', QStringLiteral("\\|"));
    // The pair has to go before the single characters. Otherwise "a", CR LF, "b" would get two
    // breaks, one for each character, in place of one.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    result.replace(u'\n', QStringLiteral("<br>"));
    result.replace(u'\r', QStringLiteral("<br>"));
    return result;
}

// Escapes the cells itself, so callers pass raw texts; the bars that divide the cells are added
// afterwards and stay unescaped. The cells "a" and "" give "| a | - |".
QString Row(const QStringList &cells)
{
    QStringList escaped;
    for (const QString &cell : cells)
        escaped << Cell(cell);
    return QStringLiteral("| ") + escaped.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// The number must equal the cell count of the heading row above it, or Markdown does not take the
// lines as a table. Two columns give "| --- | --- |".
QString Separator(int columns)
{
    QStringList parts;
    for (int i = 0; i < columns; ++i)
        parts << QStringLiteral("---");
    return QStringLiteral("| ") + parts.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// Fills in the same steps as the HTML writer, from the same helpers. Blocks end with an empty
// line, appended as an empty QString, because Markdown needs it to tell one block from the next.
class TMarkdownWriter : public TReportWriter
{
protected:
    void WriteHead(const TJson &report) override
    {
        const TReportLabels &labels = ReportLabels();
        FLines << QStringLiteral("# ") + labels.Title << QString();
        FLines << ReportString(report, "tool") + QStringLiteral(" - ") + labels.Written + u' ' +
                      ReportString(report, "generated")
               << QString();
        // The definitions follow each other without empty lines and so form one list; the empty
        // line after them ends it.
        WriteDefinition(labels.Left, ReportSideText(ReportMember(report, "left")));
        WriteDefinition(labels.Right, ReportSideText(ReportMember(report, "right")));
        WriteDefinition(labels.Summary, ReportSummaryText(report));
        FLines << QString();
    }

    // Without the empty line Markdown would draw a following paragraph into the quote.
    void WriteNote(const QString &text) override { FLines << QStringLiteral("> ") + text << QString(); }

    void WriteObjects(const TJson &objects) override
    {
        const TReportLabels &labels = ReportLabels();
        FLines << QStringLiteral("## ") + labels.Objects << QString();
        // The 4 stands for the four headings in this row and has to change with them.
        FLines << Row({labels.Object, labels.Type, labels.Difference, labels.Note}) << Separator(4);
        for (const TJson &object : objects)
            FLines << Row({ReportString(object, "name"), ReportKindLabel(ReportString(object, "kind")),
                           ReportStateLabel(object), ReportString(object, "note")});
        FLines << QString();
    }

    void WriteDetailHeading(const TJson &object) override
    {
        // The name stands as it is: a heading is no table cell.
        FLines << QStringLiteral("## ") + ReportString(object, "name") + QStringLiteral(" (") +
                      ReportKindLabel(ReportString(object, "kind")) + u')'
               << QString();
    }

    // The left and right texts pass through Row, so a definition of several lines is folded onto
    // one table line with break tags.
    void WriteStructureDifferences(const TJson &differences) override
    {
        const TReportLabels &labels = ReportLabels();
        FLines << QStringLiteral("### ") + labels.StructureDifferences << QString();
        FLines << Row({labels.Change, labels.Part, labels.Name, labels.Left, labels.Right}) << Separator(5);
        for (const TJson &difference : differences)
            FLines << Row({ReportChangeLabel(ReportString(difference, "change")),
                           ReportCategoryLabel(ReportString(difference, "category")), ReportString(difference, "name"),
                           ReportShownValue(ReportMember(difference, "left")),
                           ReportShownValue(ReportMember(difference, "right"))});
        FLines << QString();
    }

    // The empty line after the counts also separates them from the table of WriteRows, which
    // starts without a heading or a gap of its own.
    void WriteRowCounts(const TJson &table) override
    {
        FLines << QStringLiteral("### ") + ReportLabels().RowDifferences << QString();
        FLines << ReportRowCountsText(table) << QString();
    }

    // Markdown tables have no spanning cells, so a row with three differing columns becomes three
    // full lines, each repeating the where label and the key.
    void WriteRows(const TJson &rows) override
    {
        const TReportLabels &labels = ReportLabels();
        FLines << Row({labels.Where, labels.Key, labels.Column, labels.Left, labels.Right}) << Separator(5);
        for (const TJson &row : rows) {
            // The where label and the key stand on every line of the row's columns.
            const QString where = ReportWhereLabel(ReportString(row, "where"));
            const QString key = ReportShownKey(row);
            const TJson &columns = ReportItems(row, "columns");
            // Keeps a row without columns in the table, its three empty cells shown as "-". The
            // loop below then has nothing to add, so no jump is needed here.
            if (columns.empty())
                FLines << Row({where, key, QString(), QString(), QString()});
            for (const TJson &column : columns)
                FLines << Row({where, key, ReportString(column, "name"), ReportShownValue(ReportMember(column, "left")),
                               ReportShownValue(ReportMember(column, "right"))});
        }
        FLines << QString();
    }

    void WriteNoDifferences() override { FLines << ReportLabels().NoDifferences; }

    // Nothing to close: unlike the HTML page, the Markdown head opens no enclosing element.
    void WriteEnd() override {}

private:
    // Adds no empty line itself, which lets neighbouring calls build one list; the caller ends
    // that list.
    void WriteDefinition(const QString &label, const QString &text)
    {
        FLines << QStringLiteral("- **") + label + QStringLiteral("** ") + text;
    }
};

} // namespace

// A new writer for each call starts with no lines, so reports do not mix.
QString RenderCompareReportMarkdown(const TCompareReportJson &json)
{
    return TMarkdownWriter().Write(json);
}

} // namespace Tallowin
