/*
 * Loads the columns and indexes of one table from the schema rowsets of its connection. Each load
 * clears its list, opens the rowset for the table's schema and name, and hands it to a reader that
 * runs from the current row to the end. The connection and the type mappings are both reached
 * through the owning metadata, which must therefore be set before any load. Columns are collected
 * and sorted before they are added, whereas index rows are grouped by index name as they arrive.
 */
#include "transfer/TADOTableInfo.h"

#include "datasets/TDLDataSetData.h"
#include "foundation/ECustomException.h"
#include "foundation/TallowinAssert.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "sql/SQLQuoting.h"
#include "transfer/ADOTypes.h"
#include "transfer/TADOConnection.h"
#include "transfer/TADODatabase.h"
#include "transfer/TADOMetadata.h"
#include "transfer/TAdoRecordset.h"
#include "values/TDLTypeMappings.h"

#include <algorithm>
#include <limits>

namespace Tallowin {

namespace {

// A rowset number as ADO's readers take it: 0 when NULL or not a number; beyond 32 bits a range
// error.
int RowsetNumber(const QVariant &value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return 0;
    // The check comes before the narrowing cast: 3000000000 raises instead of turning into some
    // other int.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw ECustomException(QStringLiteral("Range check error"));
    return int(number);
}

QString NumberTextUnlessZero(int number)
{
    return number != 0 ? QString::number(number) : QString();
}

bool EqualsTrue(const QVariant &value)
{
    return value.isValid() && value.toBool();
}

bool EqualsFalse(const QVariant &value)
{
    // Not the plain opposite of EqualsTrue: for an invalid value both return false, so a missing
    // flag counts as neither.
    return value.isValid() && !value.toBool();
}

TADOConnection &ConnectionOf(const TADOTableInfo &table)
{
    if (table.Metadata() == nullptr || table.Metadata()->Database() == nullptr)
        throw ECustomException(QStringLiteral("Operation is not allowed when the object is closed."));
    return *table.Metadata()->Database()->Connection();
}

} // namespace

std::unique_ptr<TBaseIndexInfo> TADOTableInfo::CreateIndexInfo() const
{
    return std::make_unique<TADOIndexInfo>();
}

void TADOTableInfo::RefreshSchema()
{
    // Columns come first; if they fail to load, the error leaves here and the indexes are not read
    // again.
    LoadFields();
    LoadIndexes();
}

void TADOTableInfo::LoadFields()
{
    Fields()->Clear();
    const std::unique_ptr<TAdoRowset> columns = ConnectionOf(*this).OpenSchemaColumns(FTableSchema, TableName());
    LoadFieldsFrom(*columns);
}

void TADOTableInfo::LoadFieldsFrom(TAdoRecordset &columns)
{
    TALLOWIN_ASSERT(FMetadata != nullptr && FMetadata->TypeMappings() != nullptr,
                    throw EAssertionFailed(QStringLiteral("Assertion failed: the type mappings of the columns")));
    const TDLTypeMappings &mappings = *FMetadata->TypeMappings();
    Fields()->Clear();
    // Columns wait here until all rows are read, so an error in a later row leaves Fields empty
    // rather than partly filled.
    std::vector<TFieldItem> items;
    for (int row = 0; !columns.Eof(); ++row, columns.MoveNext()) {
        auto field = CreateFieldInfo();
        field->SetFieldName(columns.Value(QStringLiteral("COLUMN_NAME")).toString());
        const int precision = RowsetNumber(columns.Value(QStringLiteral("NUMERIC_PRECISION")));
        const int scale = RowsetNumber(columns.Value(QStringLiteral("NUMERIC_SCALE")));
        const TFieldType fieldType =
            ADOTypeToFieldType(RowsetNumber(columns.Value(QStringLiteral("DATA_TYPE"))), precision, scale);
        // The type from the rowset is first reduced to one the dataset layer's base set supports,
        // and the declared SQL type is looked up for that one.
        const TFieldType stored = TDLDataSetData::SupportedDataType(fieldType, TDLDataSetData::BaseSupportedTypes());
        field->SetSQLType(mappings.DataTypeToSQLStr(stored));
        int size = RowsetNumber(columns.Value(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")));
        // A length of 8000 is kept as the size; 8001 becomes 0 and, like a missing length, leaves
        // the size unset.
        if (size > 8000)
            size = 0;
        if (size > 0)
            field->SetSize(QString::number(size));
        field->SetPrecision(NumberTextUnlessZero(precision));
        field->SetScale(NumberTextUnlessZero(scale));
        field->SetNotNull(!columns.Value(QStringLiteral("IS_NULLABLE")).toBool());
        const QVariant ordinal = columns.Value(QStringLiteral("ORDINAL_POSITION"));
        // ORDINAL_POSITION counts from 1 and positions from 0: ordinals 3, 1, 2 give 2, 0, 1, and
        // sorting puts the second row first. A row without an ordinal takes its place in the
        // rowset instead.
        const int position = ordinal.isValid() ? RowsetNumber(ordinal) - 1 : row;
        items.push_back({position, std::move(field)});
    }
    // The sort is stable, so columns with equal positions keep the order of their rows.
    std::stable_sort(items.begin(), items.end(),
                     [](const TFieldItem &a, const TFieldItem &b) { return a.Position < b.Position; });
    for (TFieldItem &item : items)
        Fields()->Add(item.Field.release());
}

void TADOTableInfo::LoadIndexes()
{
    Indexes()->Clear();
    const std::unique_ptr<TAdoRowset> indexes = ConnectionOf(*this).OpenSchemaIndexes(FTableSchema, TableName());
    LoadIndexesFrom(*indexes);
}

void TADOTableInfo::LoadIndexesFrom(TAdoRecordset &indexes)
{
    Indexes()->Clear();
    for (; !indexes.Eof(); indexes.MoveNext()) {
        const QString name = indexes.Value(QStringLiteral("INDEX_NAME")).toString();
        // Rows are grouped by index name, so a row with a blank one belongs to no index.
        if (name.trimmed().isEmpty())
            continue;
        TBaseIndexInfo *index = nullptr;
        // The rowset has one row per index column. Rows (IX, A) and (IX, B) give one index IX with
        // the fields A and B, in row order.
        for (TBaseIndexInfo *existing : *Indexes()) {
            if (SameObjectName(existing->IndexName(), name)) {
                index = existing;
                break;
            }
        }
        if (index == nullptr) {
            auto created = CreateIndexInfo();
            created->SetIndexName(name);
            // The options come from the first row of an index; its later rows only add fields. A
            // missing flag sets no option.
            TIndexOptions options;
            if (EqualsTrue(indexes.Value(QStringLiteral("PRIMARY_KEY"))))
                options |= TIndexOption::ixPrimary;
            if (EqualsTrue(indexes.Value(QStringLiteral("UNIQUE"))))
                options |= TIndexOption::ixUnique;
            if (EqualsFalse(indexes.Value(QStringLiteral("AUTO_UPDATE"))))
                options |= TIndexOption::ixNonMaintained;
            created->SetOptions(options);
            // Taken before release() empties the unique_ptr, because the field below is still
            // added through this pointer.
            index = created.get();
            Indexes()->Add(created.release());
        }
        auto indexField = index->CreateIndexFieldInfo();
        indexField->SetFieldName(indexes.Value(QStringLiteral("COLUMN_NAME")).toString());
        const QVariant collation = indexes.Value(QStringLiteral("COLLATION"));
        // Only 2 means descending; a missing collation or any other number gives ASC.
        indexField->SetSortOrder(collation.isValid() && collation.toInt() == 2 ? QStringLiteral("DESC")
                                                                               : QStringLiteral("ASC"));
        index->IndexFields()->Add(indexField.release());
    }
}

} // namespace Tallowin
