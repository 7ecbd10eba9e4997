#include "datasets/ServerFilters.h"

#include "datasets/TDLSQLDataSet.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/TSQLiteParser.h"
#include "sql/TSelectStmt.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"

namespace Tallowin {

namespace {

// The SELECT a filter is tried in; FilterToSQLCondition reads the filter behind the same text.
const QString FilterProbePrefix = QStringLiteral("select * from mytable where ");

/// Whether the filter is one plain condition: behind the probe's WHERE it parses as one SELECT
/// whose WHERE is the whole filter. A dataset puts the condition into its own statement, where
/// anything else would change what the statement does instead of filtering it: a compound part
/// reads other rows, GROUP BY, ORDER BY, LIMIT or WINDOW change or cut the result, a ";" starts
/// another statement, and a comment at the end swallows what the dataset writes after it.
bool IsPlainCondition(const QString &filter)
{
    if (filter.trimmed().isEmpty())
        return false;
    TSQLiteParser parser;
    parser.SetSQL(FilterProbePrefix + filter);
    if (!parser.GetSuccessful() || parser.GetSQLList().Count() != 1)
        return false;
    const auto *select = dynamic_cast<const TSelectStmt *>(parser.GetSQLList().First());
    if (!select || !select->CompoundSelectCores().IsEmpty() || !select->OrderingTerms().IsEmpty() ||
        !select->Limit().isEmpty() || select->LimitExpr() || select->OffsetExpr())
        return false;
    const TSelectCore *core = select->SelectCore();
    if (!core || !core->Where() || !core->GroupByTerms().IsEmpty() || core->Having() ||
        !core->WindowDefns().IsEmpty() || !core->Values().empty())
        return false;
    const TTokenInfoList &tokens = parser.GetTokens();
    if (tokens.empty())
        return false;
    for (const TTokenInfo &token : tokens) {
        if (token.InputSymbol == SQLiteSym::Semicolon)
            return false;
    }
    const TTokenInfo &last = tokens.back();
    return QStringView(parser.GetPreprocessedSQL()).mid(last.Position + last.Len).trimmed().isEmpty();
}

/// Types whose stored form is chosen by the settings, so a literal in the filter does not
/// compare with the stored value the way the in-memory filter compares it.
bool IsStoredFormType(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime ||
           type == TFieldType::ftGuid;
}

} // namespace

bool IsAliasedField(const TField &field)
{
    return qobject_cast<const TDLSQLDataSet *>(field.DataSet()) != nullptr &&
           TDLSQLiteSchemaQueries::GetFieldOrigin(field).compare(field.FieldName(), Qt::CaseInsensitive) != 0;
}

QString FixFilterExpression(const QString &filterExpression, const TDataSet *dataSet)
{
    if (!IsPlainCondition(filterExpression))
        return QString();
    QStringList inMemoryNames;
    if (dataSet) {
        // Calculated and lookup fields have no column to compare either.
        for (const auto &field : dataSet->Fields()) {
            if (IsStoredFormType(field->DataType()) || IsAliasedField(*field) ||
                field->FieldKind() != TFieldKind::fkData)
                inMemoryNames.append(field->FieldName());
        }
        // Before its first open a dataset knows its columns only by their definitions.
        for (const TFieldDef &definition : dataSet->FieldDefs()) {
            if (IsStoredFormType(definition.DataType) && !dataSet->FindField(definition.Name))
                inMemoryNames.append(definition.Name);
        }
    }
    QString condition;
    FilterToSQLCondition(filterExpression, inMemoryNames, condition);
    return condition;
}

} // namespace Tallowin
