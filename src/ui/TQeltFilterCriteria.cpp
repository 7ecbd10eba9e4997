/*
 * Turns the texts typed per column into one filter condition. SetCriterion, Retain and Clear
 * maintain the ordered criteria. Nothing is cached: FilterText and FilterCaption both go through
 * Joined, which calls Condition anew for each criterion and differs only in how names are written.
 * Condition picks the form from the column type and the typed text, and passes values through the
 * literal helpers so that they end up as numbers or quoted strings.
 */
#include "ui/TQeltFilterCriteria.h"

#include "sql/SQLQuoting.h"
#include "values/TDLTypeMappings.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tallowin {

namespace {

enum class TColumnFamily { Text, Value, Blob };

// Decides which forms Condition offers: Text searches by LIKE, Blob allows only the NULL tests,
// and Value allows comparisons and ranges. An unknown type counts as Text, while types not listed
// here fall to Value.
TColumnFamily FamilyOf(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftGuid:
    case TFieldType::ftUnknown:
        return TColumnFamily::Text;
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftOraBlob:
        return TColumnFamily::Blob;
    default:
        return TColumnFamily::Value;
    }
}

// Types for which a typed number may stand unquoted. Value types outside this set get quoted
// literals even when the text looks like a number.
bool IsNumericType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftBoolean:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
        return true;
    default:
        return IsIntegerFieldType(type);
    }
}

// Doubling the inner quotes keeps the text inside its literal: O'Brien becomes 'O''Brien'.
QString QuotedLiteral(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A number as the filter language reads it: a 32-bit integer as digits, anything else as a
// float with an upper-case exponent (a lower-case e would end the number there).
bool NumberLiteral(const QString &text, QString &literal)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    // Digits are rewritten from the parsed value, so "+007" becomes 7. A whole number outside the
    // 32-bit range goes on to the float form below.
    if (ok && whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()) {
        literal = QString::number(whole);
        return true;
    }
    const double value = text.toDouble(&ok);
    // A number too large for a double, such as 1e999, is refused here, and ValueLiteral then
    // quotes it as text.
    if (!ok || !std::isfinite(value))
        return false;
    // Seventeen significant digits let a double survive the round trip. For example, 3000000000
    // prints without point or exponent and gets ".0", while 1e20 becomes 1E+20.
    literal = QString::number(value, 'g', 17).toUpper();
    if (!literal.contains(QLatin1Char('.')) && !literal.contains(QLatin1Char('E')))
        literal += QStringLiteral(".0");
    return true;
}

QString ValueLiteral(const QString &text, bool numeric)
{
    QString literal;
    if (numeric && NumberLiteral(text, literal))
        return literal;
    return QuotedLiteral(text);
}

} // namespace

bool TQeltFilterCriteria::CanFilterFieldName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'') || ch == QLatin1Char('[') || ch == QLatin1Char(']') ||
            ch == QLatin1Char('\r'))
            return false;
    }
    return true;
}

QString TQeltFilterCriteria::FilterFieldName(const QString &name)
{
    // Keywords are tested first because a word such as ORDER looks like a plain identifier and
    // would otherwise be left unquoted.
    if (IsSQLiteKeyword(name))
        return QuoteIdentifier(name);
    return QuoteIdentifierIfNeeded(name);
}

QString TQeltFilterCriteria::Condition(const QString &fieldName, TFieldType dataType, const QString &text,
                                       bool plainName)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return {};
    const QString name = plainName ? fieldName : FilterFieldName(fieldName);
    static const QRegularExpression isNull(QStringLiteral("^null$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression isNotNull(QStringLiteral("^not\\s+null$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The NULL forms come before the split by type, so they work for blob columns too. In a text
    // column, typing null therefore tests for NULL instead of searching for that word.
    if (isNull.match(value).hasMatch())
        return name + QStringLiteral(" IS NULL");
    if (isNotNull.match(value).hasMatch())
        return name + QStringLiteral(" IS NOT NULL");
    const TColumnFamily family = FamilyOf(dataType);
    if (family == TColumnFamily::Blob)
        return {};
    if (family == TColumnFamily::Text) {
        // Contains; "%" and "_" the user typed keep their meaning (the language has no escape).
        return name + QStringLiteral(" LIKE ") + QuotedLiteral(QLatin1Char('%') + value + QLatin1Char('%'));
    }
    const bool numeric = IsNumericType(dataType);
    const auto operand = [numeric](const QString &part) { return ValueLiteral(part.trimmed(), numeric); };
    const qsizetype range = value.indexOf(QLatin1String(".."));
    // Both ends must be present. "1..5" has its dots at index 1 and gives BETWEEN 1 AND 5, while
    // "..5" and "5.." fall through to the forms below.
    if (range > 0 && range + 2 < value.size()) {
        const QString low = value.left(range).trimmed();
        const QString high = value.mid(range + 2).trimmed();
        if (!low.isEmpty() && !high.isEmpty())
            return name + QStringLiteral(" BETWEEN ") + operand(low) + QStringLiteral(" AND ") + operand(high);
    }
    const QChar first = value.at(0);
    const QString rest = value.mid(1).trimmed();
    // An operator without an operand is no comparison, so a lone "<" ends up as an equality with
    // the literal '<'.
    if (!rest.isEmpty()) {
        if (first == QLatin1Char('='))
            return name + QStringLiteral(" = ") + operand(rest);
        if (first == QLatin1Char('<'))
            return name + QStringLiteral(" < ") + operand(rest);
        if (first == QLatin1Char('>'))
            return name + QStringLiteral(" > ") + operand(rest);
    }
    // "v", and any text that fits no other form: equal, as a literal unless it is a number.
    return name + QStringLiteral(" = ") + operand(value);
}

bool TQeltFilterCriteria::SetCriterion(const QString &fieldName, TFieldType dataType, const QString &text)
{
    const auto it = std::find_if(FCriteria.begin(), FCriteria.end(),
                                 [&](const TCriterion &criterion) { return criterion.FieldName == fieldName; });
    // A blank text removes the criterion, so none is stored that is only white space.
    if (text.trimmed().isEmpty()) {
        if (it == FCriteria.end())
            return false;
        FCriteria.erase(it);
        return true;
    }
    if (it != FCriteria.end()) {
        // The text is compared as typed, so adding a trailing space counts as a change even though
        // Condition trims it. A new data type alone counts too, since it can change the
        // condition's form.
        if (it->Text == text && it->DataType == dataType)
            return false;
        // Updating in place keeps the criterion's position and so the order of conditions. One
        // that is removed and set again moves to the end.
        it->Text = text;
        it->DataType = dataType;
        return true;
    }
    FCriteria.push_back({fieldName, dataType, text});
    return true;
}

QString TQeltFilterCriteria::CriterionText(const QString &fieldName) const
{
    for (const TCriterion &criterion : FCriteria)
        if (criterion.FieldName == fieldName)
            return criterion.Text;
    return {};
}

bool TQeltFilterCriteria::Clear()
{
    const bool had = !FCriteria.empty();
    FCriteria.clear();
    return had;
}

void TQeltFilterCriteria::Retain(const std::vector<QString> &fieldNames)
{
    // The remaining criteria keep their order. Unlike SetCriterion and Clear, this does not report
    // whether anything was dropped.
    std::erase_if(FCriteria, [&](const TCriterion &criterion) {
        return std::find(fieldNames.begin(), fieldNames.end(), criterion.FieldName) == fieldNames.end();
    });
}

QString TQeltFilterCriteria::Joined(bool plainNames) const
{
    QStringList parts;
    for (const TCriterion &criterion : FCriteria) {
        const QString condition = Condition(criterion.FieldName, criterion.DataType, criterion.Text, plainNames);
        // Criteria without a condition, such as ordinary text on a blob column, stay stored but
        // are skipped. The parentheses keep the AND of a BETWEEN apart from the joining one: (Age
        // BETWEEN 1 AND 5) AND (Name LIKE '%ab%').
        if (!condition.isEmpty())
            parts << QLatin1Char('(') + condition + QLatin1Char(')');
    }
    return parts.join(QStringLiteral(" AND "));
}

QString TQeltFilterCriteria::FilterText() const
{
    return Joined(false);
}

QString TQeltFilterCriteria::FilterCaption() const
{
    return Joined(true);
}

} // namespace Tallowin
