// What the HTML and Markdown writers of the compare report share: reading the report object,
// the labels and sentences, and the rules that turn entries into shown texts. Used only by the
// report's writers.
#pragma once

#include "compare/CompareReport.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace Tallowin {

/// The fixed texts of both writers (localizable; English until the localizer comes).
struct TReportLabels
{
    QString Title = QStringLiteral("Comparison report");
    QString Written = QStringLiteral("written");
    QString Left = QStringLiteral("Left");
    QString Right = QStringLiteral("Right");
    QString Summary = QStringLiteral("Summary");
    QString Objects = QStringLiteral("Objects");
    QString Object = QStringLiteral("Object");
    QString Type = QStringLiteral("Type");
    QString Difference = QStringLiteral("Difference");
    QString Note = QStringLiteral("Note");
    QString StructureDifferences = QStringLiteral("Structure differences");
    QString Change = QStringLiteral("Change");
    QString Part = QStringLiteral("Part");
    QString Name = QStringLiteral("Name");
    QString RowDifferences = QStringLiteral("Row differences");
    QString Where = QStringLiteral("Where");
    QString Key = QStringLiteral("Key");
    QString Column = QStringLiteral("Column");
    QString NotComparedNote =
        QStringLiteral("The rows were not compared -- Compare data was not ticked. Nothing here says the rows agree.");
    QString CancelledNote = QStringLiteral("The comparison was cancelled before it finished.");
    QString NoDifferences = QStringLiteral("No differences.");
};
const TReportLabels &ReportLabels();

/// A member of an object, or null when the object lacks it (or is no object).
const TCompareReportJson &ReportMember(const TCompareReportJson &object, const char *key);
/// A string member's text; empty for null, a missing member or another type.
QString ReportString(const TCompareReportJson &object, const char *key);
/// A number member, 0 when it is missing or no number.
qint64 ReportNumber(const TCompareReportJson &object, const char *key);
/// A Boolean member, false when it is missing or no Boolean.
bool ReportFlag(const TCompareReportJson &object, const char *key);
/// A member that is an array, else an empty array.
const TCompareReportJson &ReportItems(const TCompareReportJson &object, const char *key);

/// "Table", "View", "Virtual table" or "Trigger" by an object's "kind".
QString ReportKindLabel(const QString &kind);
/// "Column", "Index", "Constraint", "Table option" or "Definition" by a difference's "category".
QString ReportCategoryLabel(const QString &category);
/// "Only on the left", "Only on the right" or "Changed" by a difference's "change".
QString ReportChangeLabel(const QString &change);
/// "Left only", "Right only" or "Changed" by a row's "where".
QString ReportWhereLabel(const QString &where);
/// What differs about an object entry: presence first, then the verdicts, unreadable rows,
/// "Identical" and last "Not compared".
QString ReportStateLabel(const TCompareReportJson &object);

/// "alias / object  --  file", "(whole database)" standing for no object.
QString ReportSideText(const TCompareReportJson &side);
/// "%d object(s) differ, %d identical." from the report's summary.
QString ReportSummaryText(const TCompareReportJson &report);
/// "%d row(s) left only, %d right only, %d changed" of a table entry.
QString ReportRowCountsText(const TCompareReportJson &table);
/// The note under a truncated listing, with the report's per-table limit.
QString ReportTruncatedText(const TCompareReportJson &report);

/// The shown form of a value entry: empty for none, "NULL", "BLOB, n bytes", or the text with
/// the cut notice when it was truncated. A plain string (a difference's side) shows as it is.
QString ReportShownValue(const TCompareReportJson &value);
/// A row's key; none for a row with columns but without a predicate.
QString ReportShownKey(const TCompareReportJson &row);
/// One-sided, a differing verdict, or unreadable rows.
bool ReportedInDetail(const TCompareReportJson &object);

/// The walk both text writers share: which parts a report has and in what order, so that the
/// HTML and the Markdown say the same; each writer says how a part looks. One use per text.
class TReportWriter
{
public:
    virtual ~TReportWriter() = default;

    /// The whole text, every line ended by CR LF.
    QString Write(const TCompareReportJson &report);

protected:
    /// The title, the tool line and the definitions of the two sides and the summary.
    virtual void WriteHead(const TCompareReportJson &report) = 0;
    virtual void WriteNote(const QString &text) = 0;
    virtual void WriteObjects(const TCompareReportJson &objects) = 0;
    virtual void WriteDetailHeading(const TCompareReportJson &object) = 0;
    virtual void WriteStructureDifferences(const TCompareReportJson &differences) = 0;
    /// The heading and the counts of a table entry; its notes and rows follow.
    virtual void WriteRowCounts(const TCompareReportJson &table) = 0;
    /// A table entry's listed rows (never none).
    virtual void WriteRows(const TCompareReportJson &rows) = 0;
    virtual void WriteNoDifferences() = 0;
    virtual void WriteEnd() = 0;

    QStringList FLines;
};

} // namespace Tallowin
