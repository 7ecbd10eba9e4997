/*
 * Tests a grid record's values against an ordered list of rules and folds the matching ones into
 * one cell format. Evaluate walks the rules, fetches each tested column through the caller's
 * callback and lets Matches decide, which leaves comparisons to the expression object held by the
 * instance. ToText and FromText carry the same list to and from JSON, with conditions stored by
 * name rather than by number. Rule order matters throughout, since later rules paint over earlier
 * ones and a rule may end the walk.
 */
#include "ui/TGridFormatRules.h"

#include "datasets/TDLExpr.h"
#include "foundation/ECustomException.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Tallowin {

namespace {

// Indexed by the numeric value of TCondition, so the order here must follow the enum exactly. The
// strings are also what ToText stores, so changing one makes FromText skip rules saved under the
// old name.
const char *const ConditionNames[] = {"=", "<>", "<", "<=", ">", ">=", "contains", "is null", "between"};

QString ConditionName(TGridFormatRule::TCondition condition)
{
    return QString::fromLatin1(ConditionNames[static_cast<int>(condition)]);
}

// On an unknown name the condition argument is left as it was, and the caller has to look at the
// result.
bool ConditionFromName(const QString &name, TGridFormatRule::TCondition &condition)
{
    for (int i = 0; i < int(std::size(ConditionNames)); ++i) {
        if (name == QLatin1String(ConditionNames[i])) {
            condition = static_cast<TGridFormatRule::TCondition>(i);
            return true;
        }
    }
    return false;
}

// A rule's value as the filter language would read it: a number when the text reads as one.
QVariant RuleValue(const QString &text)
{
    bool ok = false;
    const qint64 whole = text.trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    // Reached when the text is not a 64-bit integer: "12" has already returned as the integer 12,
    // "1.5" becomes a double here, and "abc" falls through as text.
    const double real = text.trimmed().toDouble(&ok);
    if (ok)
        return real;
    return text;
}

} // namespace

QString TGridFormatRule::DetailsText() const
{
    switch (Condition) {
    case TCondition::Contains:
        return QStringLiteral("%1 contains '%2'").arg(FieldName, Value1);
    case TCondition::IsNull:
        return QStringLiteral("%1 is NULL").arg(FieldName);
    case TCondition::Between:
        return QStringLiteral("%1 is between %2 and %3").arg(FieldName, Value1, Value2);
    default:
        return QStringLiteral("%1 %2 %3").arg(FieldName, ConditionName(Condition), Value1);
    }
}

TGridFormatRules::TGridFormatRules() : FComparer(std::make_unique<TDLExpr>()) {}

// Defined here because the header only forward-declares TDLExpr, and unique_ptr needs the complete
// type to delete it.
TGridFormatRules::~TGridFormatRules() = default;

TGridFormatRules::TGridFormatRules(const TGridFormatRules &other)
    : FRules(other.FRules), FComparer(std::make_unique<TDLExpr>())
{}

TGridFormatRules &TGridFormatRules::operator=(const TGridFormatRules &other)
{
    // Only the rules are taken over; each instance keeps the comparer it was built with.
    FRules = other.FRules;
    return *this;
}

bool TGridFormatRules::Matches(const TGridFormatRule &rule, const TGridCellValue &value) const
{
    using TCondition = TGridFormatRule::TCondition;
    if (rule.Condition == TCondition::IsNull)
        return value.IsNull;
    // A null value satisfies no condition except IsNull, so even "<>" fails on it.
    if (value.IsNull)
        return false;
    if (rule.Condition == TCondition::Contains)
        return value.Text.contains(rule.Value1, Qt::CaseInsensitive);
    // Numbers compare with numbers; any other value by its text.
    const bool numeric = value.Value.canConvert<double>() && value.Value.typeId() != QMetaType::QString &&
                         value.Value.typeId() != QMetaType::QByteArray;
    // For a non-numeric cell both sides go in as text, so the rule value "10" stays a string and
    // is not turned into a number.
    const QVariant cell = numeric ? value.Value : QVariant(value.Text);
    try {
        const int low = FComparer->CompareValues(cell, numeric ? RuleValue(rule.Value1) : QVariant(rule.Value1));
        switch (rule.Condition) {
        case TCondition::Equal:
            return low == 0;
        case TCondition::NotEqual:
            return low != 0;
        case TCondition::Less:
            return low < 0;
        case TCondition::LessEqual:
            return low <= 0;
        case TCondition::Greater:
            return low > 0;
        case TCondition::GreaterEqual:
            return low >= 0;
        case TCondition::Between:
            // Both bounds are inclusive. With bounds 1 and 5, the value 5 passes (above 1, equal
            // to 5) and 7 fails the second test; bounds given as 5 and 1 match nothing.
            return low >= 0 &&
                   FComparer->CompareValues(cell, numeric ? RuleValue(rule.Value2) : QVariant(rule.Value2)) <= 0;
        default:
            return false;
        }
    } catch (const ECustomException &) {
        return false; // a text that is no number against a number: no match
    }
}

TGridCellFormat TGridFormatRules::Evaluate(const QString &fieldName, const TValueOf &valueOf) const
{
    TGridCellFormat format;
    for (const TGridFormatRule &rule : FRules) {
        // The value tested is that of the rule's own column, which need not be the column being
        // formatted.
        if (!Matches(rule, valueOf(rule.FieldName)))
            continue;
        if (rule.WholeRecord || rule.AreaField.compare(fieldName, Qt::CaseInsensitive) == 0) {
            // NoColor means the rule has no opinion, so a colour from an earlier rule survives.
            // Bold can only be switched on, never off, by a later rule.
            if (!(rule.TextColor == NoColor))
                format.TextColor = rule.TextColor;
            if (!(rule.BackColor == NoColor))
                format.BackColor = rule.BackColor;
            format.Bold = format.Bold || rule.Bold;
            format.Any = true;
        }
        // Checked outside the area test: a matching rule stops the walk even for columns it does
        // not format.
        if (rule.StopIfTrue)
            break;
    }
    return format;
}

QString TGridFormatRules::ToText() const
{
    if (FRules.empty())
        return {};
    QJsonArray rules;
    for (const TGridFormatRule &rule : FRules) {
        QJsonObject object;
        object[QStringLiteral("Field")] = rule.FieldName;
        object[QStringLiteral("Condition")] = ConditionName(rule.Condition);
        object[QStringLiteral("Value1")] = rule.Value1;
        object[QStringLiteral("Value2")] = rule.Value2;
        object[QStringLiteral("TextColor")] = rule.TextColor.Value;
        object[QStringLiteral("BackColor")] = rule.BackColor.Value;
        object[QStringLiteral("Bold")] = rule.Bold;
        object[QStringLiteral("StopIfTrue")] = rule.StopIfTrue;
        object[QStringLiteral("WholeRecord")] = rule.WholeRecord;
        object[QStringLiteral("Area")] = rule.AreaField;
        rules.append(object);
    }
    return QString::fromUtf8(QJsonDocument(rules).toJson(QJsonDocument::Compact));
}

void TGridFormatRules::FromText(const QString &text)
{
    // The old rules go before parsing, so unreadable text leaves an empty list instead of the
    // previous rules.
    FRules.clear();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &item : document.array()) {
        const QJsonObject object = item.toObject();
        TGridFormatRule rule;
        // An array item that is not an object reads as an empty object, has no known condition
        // name and is skipped here, while the remaining items still load.
        if (!ConditionFromName(object[QStringLiteral("Condition")].toString(), rule.Condition))
            continue;
        rule.FieldName = object[QStringLiteral("Field")].toString();
        rule.Value1 = object[QStringLiteral("Value1")].toString();
        rule.Value2 = object[QStringLiteral("Value2")].toString();
        rule.TextColor = TColor(object[QStringLiteral("TextColor")].toInt(NoColor.Value));
        rule.BackColor = TColor(object[QStringLiteral("BackColor")].toInt(NoColor.Value));
        rule.Bold = object[QStringLiteral("Bold")].toBool();
        rule.StopIfTrue = object[QStringLiteral("StopIfTrue")].toBool();
        rule.WholeRecord = object[QStringLiteral("WholeRecord")].toBool();
        // When the area is absent or not a string, the rule formats the column it tests.
        rule.AreaField = object[QStringLiteral("Area")].toString(rule.FieldName);
        FRules.push_back(std::move(rule));
    }
}

} // namespace Tallowin
