// The shape of a statement as far as the keyset pager cares: is it a plain single-table SELECT
// without its own LIMIT, and does it carry an ORDER BY.
#pragma once

#include <QString>

namespace Tallowin {

/// What the statement analysis found in one statement text.
struct TKeysetSelectShape
{
    /// The text reads as one SELECT (or WITH ... SELECT) with balanced parentheses.
    bool Successful = false;
    /// A SELECT without compound parts, DISTINCT, GROUP BY, subselects or computed columns.
    bool SimpleSelect = false;
    /// The main statement (looked through WITH) is a SELECT.
    bool IsSelect = false;
    bool Compound = false;
    /// The FROM clause names more than one table (a comma or JOIN).
    bool Joins = false;
    /// The trimmed LIMIT text of the main statement; empty without LIMIT.
    QString Limit;
    bool HasOrderBy = false;
};

/// Asks the statement analysis about one statement (no trailing semicolons). Never raises.
TKeysetSelectShape AnalyseKeysetSelectShape(const QString &sql);

} // namespace Tallowin
