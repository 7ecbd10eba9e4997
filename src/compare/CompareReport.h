// The compare report: one ordered JSON object holds what a comparison found (sides, summary,
// objects with their verdicts and differences, and the listed rows of compared tables), and the
// HTML and Markdown writers render nothing but that object, so the three formats agree.
// Plain functions without state; any thread.
#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

class QDateTime;

namespace Tallowin {

class TComparison;
class TDataComparer;

enum class TCompareReportFormat { crfHtml, crfMarkdown, crfJson };

/// The report's object model; key order is part of the format.
using TCompareReportJson = nlohmann::ordered_json;

/// The number of characters (UTF-16 code units) a listed value keeps in the report.
inline constexpr int CompareReportValueLimit = 1000;

/// ".json" gives JSON, ".md" and ".markdown" Markdown, any other extension HTML (compared in
/// lower case).
TCompareReportFormat ReportFormatForFileName(const QString &fileName);
/// ".html", ".md" or ".json".
QString ReportDefaultExtension(TCompareReportFormat format);

/// The report object of a finished comparison. Without a data comparer the rows count as not
/// compared and rowLimit is written as 0; with one, every object whose left name equals one of
/// its tables' names (ignoring case, as written or dequoted) carries that table's counts and
/// listed rows. tool is the
/// program's description and version; now is written as local time without fraction or zone.
/// Reads the comparison and the comparer only; neither may change while this runs.
TCompareReportJson BuildCompareReportJson(const TComparison &comparison, const TDataComparer *dataComparer,
                                          const QString &tool, int rowLimit, const QDateTime &now);

/// The report text in the given format; empty for a null object. JSON is indented by 2.
QString RenderCompareReport(const TCompareReportJson &json, TCompareReportFormat format);
/// A styled HTML page, every line ended by CR LF.
QString RenderCompareReportHtml(const TCompareReportJson &json);
/// Markdown for a ticket, every line ended by CR LF.
QString RenderCompareReportMarkdown(const TCompareReportJson &json);

} // namespace Tallowin
