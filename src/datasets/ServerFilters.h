// Dataset filters as SQL conditions: which filters an SQL dataset can put into its own statement
// and which it keeps in memory.
#pragma once

#include <QString>

namespace Tallowin {

class TDataSet;
class TField;

/// The dataset's filter as a condition to put after WHERE; empty when the dataset has to
/// filter in memory instead: the filter names a date, time, date-time or GUID field or an
/// aliased field (fields without a field object count by their definition), or it is not one
/// plain condition (anything that would end the WHERE clause, such as a compound part,
/// GROUP BY, ORDER BY, LIMIT, a ";" or a trailing comment).
QString FixFilterExpression(const QString &filterExpression, const TDataSet *dataSet);
/// A field of an SQL dataset that reads a column of another name.
bool IsAliasedField(const TField &field);

} // namespace Tallowin
