// Conditional formats of a data grid: rules that test a column's value and colour the cells of
// one column or of the whole record, evaluated on the values the grid holds for its window.
#pragma once

#include "ui/TColor.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TDLExpr;

/// One rule: its column's value tested against the rule's values, and the format it gives.
struct TGridFormatRule
{
    enum class TCondition { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains, IsNull, Between };

    QString FieldName; ///< the tested column
    TCondition Condition = TCondition::Equal;
    QString Value1;
    QString Value2; ///< the upper bound of Between
    TColor TextColor = NoColor;
    TColor BackColor = NoColor;
    bool Bold = false;
    bool StopIfTrue = false;
    /// The area: every column of the record, or the one column AreaField.
    bool WholeRecord = false;
    QString AreaField;

    /// Every rule can apply to the whole record.
    bool ApplyToTheRowSupported() const { return true; }
    /// "Value is between 1 and 5", "Value contains 'ab'", ...
    QString DetailsText() const;
    friend bool operator==(const TGridFormatRule &, const TGridFormatRule &) = default;
};

/// The format a cell takes from the rules (colours NoColor where no rule set one).
struct TGridCellFormat
{
    TColor TextColor = NoColor;
    TColor BackColor = NoColor;
    bool Bold = false;
    bool Any = false;
};

/// A cell's value as the grid holds it.
struct TGridCellValue
{
    QVariant Value;
    QString Text;
    bool IsNull = true;
};

/// The ordered rules of one grid. Values compare as the filter language compares them (numbers
/// with numbers and numeric texts, texts with texts); a comparison that cannot be made is no
/// match. Owned by its grid; main thread.
class TGridFormatRules
{
public:
    TGridFormatRules();
    ~TGridFormatRules();
    TGridFormatRules(const TGridFormatRules &other);
    TGridFormatRules &operator=(const TGridFormatRules &other);

    using TValueOf = std::function<TGridCellValue(const QString &fieldName)>;

    std::vector<TGridFormatRule> &Rules() { return FRules; }
    const std::vector<TGridFormatRule> &Rules() const { return FRules; }
    bool IsEmpty() const { return FRules.empty(); }

    /// Whether the rule's condition holds for the value.
    bool Matches(const TGridFormatRule &rule, const TGridCellValue &value) const;
    /// The format of the column's cell in a record whose values valueOf gives: the matching
    /// rules whose area covers the column, in list order, each over the earlier; a matching rule
    /// with StopIfTrue ends the evaluation.
    TGridCellFormat Evaluate(const QString &fieldName, const TValueOf &valueOf) const;

    /// One line of JSON (for the persisted view properties); empty for no rules.
    QString ToText() const;
    /// Reads ToText's form; a text that does not read gives no rules.
    void FromText(const QString &text);

private:
    std::vector<TGridFormatRule> FRules;
    std::unique_ptr<TDLExpr> FComparer; // the filter language's value rules
};

} // namespace Tallowin
