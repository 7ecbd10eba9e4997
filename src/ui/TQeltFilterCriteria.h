// The criteria of a grid's filter row: one typed text per column, turned into the dataset's
// filter text (names quoted as SQL identifiers, values as numbers or quoted literals) and into
// the caption the filter box shows (plain names).
#pragma once

#include "values/TFieldType.h"

#include <QString>

#include <vector>

namespace Tallowin {

/// The filter row's criteria, one per column that has a typed text. The filter text is written
/// in the dataset filter language, so that it runs as the WHERE condition of an SQL dataset and
/// in memory alike, and no typed value can end the condition: every value is a number or a
/// quoted literal. Owned by its grid; main thread.
class TQeltFilterCriteria
{
public:
    /// The criterion of one column as typed.
    struct TCriterion
    {
        QString FieldName;
        TFieldType DataType = TFieldType::ftUnknown;
        QString Text;
    };

    /// Whether a column of that name can have a filter cell: the filter language's delimited
    /// names cannot hold quotes, brackets or carriage returns.
    static bool CanFilterFieldName(const QString &name);
    /// The field name as the filter text writes it: a keyword always quoted; any other name
    /// stripped of its quotes and quoted only when it is not a plain identifier.
    static QString FilterFieldName(const QString &name);
    /// The condition one typed text gives for a field of that name and type; empty when the text
    /// gives none (an empty text, or a blob column's text other than NULL and NOT NULL). With
    /// plainName the name is written as it is (for the caption).
    static QString Condition(const QString &fieldName, TFieldType dataType, const QString &text,
                             bool plainName = false);

    /// Sets (or, with an empty text, removes) the criterion of a field; true when it changed.
    bool SetCriterion(const QString &fieldName, TFieldType dataType, const QString &text);
    /// The typed text of a field (empty when it has none).
    QString CriterionText(const QString &fieldName) const;
    /// Removes every criterion; true when there was one.
    bool Clear();
    /// Keeps only the criteria of the given field names.
    void Retain(const std::vector<QString> &fieldNames);
    const std::vector<TCriterion> &Criteria() const { return FCriteria; }

    /// Every criterion that gives a condition, each in parentheses, joined by " AND ".
    QString FilterText() const;
    /// The same with the plain names.
    QString FilterCaption() const;
    /// No criterion gives a condition.
    bool IsEmpty() const { return FilterText().isEmpty(); }

private:
    QString Joined(bool plainNames) const;

    std::vector<TCriterion> FCriteria; // in the order the columns got them
};

} // namespace Tallowin
