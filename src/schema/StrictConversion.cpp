/*
 * Works out whether a table can become STRICT and writes the script that converts it.
 * ExamineTableForStrict reads the table's columns, counts what kinds of values each one holds in a
 * single census query, and lets each column propose a type from its counts. The plan then answers
 * from these stored counts without querying again, so it describes the data as it was at the
 * census. GetStrictConversionScript puts the proposed types on a clone of the model's table and
 * has the table editor write the SQL.
 */
#include "schema/StrictConversion.h"

#include "datasets/TDLQuery.h"
#include "foundation/TRtti.h"
#include "platform/dataaccess/TField.h"
#include "schema/SQLGeneration.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteTableEditor.h"
#include "schema/TSQLiteTableInfo.h"
#include "sql/SQLQuoting.h"
#include "values/EIntOverflow.h"

namespace Tallowin {

namespace {

// 2^53: the integers beyond it do not all fit a double.
constexpr const char *DoubleIntegerLimit = "9007199254740992";

// A census field: trimmed text, 0 when it is not a number.
qint64 CountFromField(const TField &field)
{
    bool ok = false;
    const qint64 value = field.AsString().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Every row of a query as the datasets read it: no rewriting, no parameters, no counting of its
// own. The census is one row, which ends the first window.
template <class TRowReader> void ReadQuery(TDLSQLiteDatabase &database, const QString &sql, TRowReader readRow)
{
    TDLQuery query;
    query.SetDatabase(&database);
    query.SetAllowPreprocess(false);
    query.SetParamCheck(false);
    query.SetKeysetPaging(false);
    query.SetRecordCounting(false);
    query.SetBackgroundRecordCounting(false);
    query.SetSQL(QStringList{sql});
    query.Open();
    // The loop does the stepping, so readRow must leave the query on the row it was given.
    while (!query.Eof()) {
        readRow(query);
        query.Next();
    }
}

QString HiddenColumnsStopper()
{
    return QStringLiteral("This table has generated or hidden columns, which a conversion cannot carry across.");
}

QString NoColumnsStopper()
{
    return QStringLiteral("This table has no columns to convert.");
}

} // namespace

// --- column plans ---

TStrictColumnPlan::TStrictColumnPlan(QString columnName, const QString &declaredType, bool isPrimaryKey)
    : FColumnName(std::move(columnName)), FDeclaredType(declaredType.trimmed()),
      FAffinity(AffinityFromDeclaredType(FDeclaredType)), FIsPrimaryKey(isPrimaryKey)
{}

// Sorts the column's values by what strictType would do to them; values it stores unchanged appear
// in no figure. Nulls are never counted as refused here, which is why Reason checks key columns
// for them separately.
TStrictOutcome TStrictColumnPlan::OutcomeFor(TSQLiteStrictType strictType) const
{
    const TStrictColumnCounts &c = FCounts;
    TStrictOutcome outcome;
    switch (strictType) {
    case TSQLiteStrictType::stAny:
        break;
    // Refused are reals with a fraction, texts that are not whole numbers, and blobs. With 5 reals
    // (3 whole), 4 texts (1 integral) and 2 blobs, that is 2 + 3 + 2 = 7 refused and 3 + 1 = 4
    // converted.
    case TSQLiteStrictType::stInt:
        outcome.Refused =
            CheckedAdd(CheckedAdd(CheckedSub(c.Reals, c.WholeReals), CheckedSub(c.Texts, c.IntegralTexts)), c.Blobs);
        outcome.Converted = CheckedAdd(c.WholeReals, c.IntegralTexts);
        break;
    // Integers beyond 2^53 are accepted but may be rounded, as 9007199254740993 becomes
    // 9007199254740992, so they count as damaged instead of converted. With 10 integers (2 big)
    // and 3 numeric texts, 11 are converted and 2 damaged.
    case TSQLiteStrictType::stReal:
        outcome.Refused = CheckedAdd(CheckedSub(c.Texts, c.NumericTexts), c.Blobs);
        outcome.Converted = CheckedAdd(CheckedSub(c.Integers, c.BigIntegers), c.NumericTexts);
        outcome.Damaged = c.BigIntegers;
        break;
    case TSQLiteStrictType::stText:
        outcome.Refused = c.Blobs;
        outcome.Converted = CheckedAdd(c.Integers, c.Reals);
        break;
    // Nothing is converted to a blob, so whatever is neither null nor blob is refused: 10 rows
    // with 2 nulls and 5 blobs leave 3.
    case TSQLiteStrictType::stBlob:
        outcome.Refused = CheckedSub(CheckedSub(c.Rows, c.Nulls), c.Blobs);
        break;
    case TSQLiteStrictType::stNone:
        outcome.Refused = CheckedSub(c.Rows, c.Nulls);
        break;
    }
    return outcome;
}

// Takes the type the declaration names, or else the one its affinity suggests, but only when the
// counts show a clean outcome; otherwise ANY, which takes every value. A VARCHAR(20) column thus
// becomes TEXT, or ANY once it holds a blob.
TSQLiteStrictType TStrictColumnPlan::SuggestedType() const
{
    TSQLiteStrictType named = StrictTypeFromDeclaredType(FDeclaredType);
    if (named == TSQLiteStrictType::stNone) {
        switch (FAffinity) {
        case TSQLiteAffinity::afText:
            named = TSQLiteStrictType::stText;
            break;
        case TSQLiteAffinity::afInteger:
            named = TSQLiteStrictType::stInt;
            break;
        case TSQLiteAffinity::afReal:
            named = TSQLiteStrictType::stReal;
            break;
        // Neither affinity points to one strict type, NUMERIC for instance holding integers and
        // reals side by side, so such a column ends as ANY.
        case TSQLiteAffinity::afBlob:
        case TSQLiteAffinity::afNumeric:
            break;
        }
    }
    if (named != TSQLiteStrictType::stNone && OutcomeFor(named).Clean())
        return named;
    return TSQLiteStrictType::stAny;
}

// --- table plans ---

TStrictTablePlan::TStrictTablePlan(QString databaseName, QString tableName)
    : FDatabaseName(std::move(databaseName)), FTableName(std::move(tableName))
{}

TStrictTablePlan::~TStrictTablePlan() = default;

// The plan owns the column. The returned reference stays valid when more columns are added,
// because only the pointers to them move.
TStrictColumnPlan &TStrictTablePlan::AddColumn(std::unique_ptr<TStrictColumnPlan> column)
{
    FColumns.push_back(std::move(column));
    return *FColumns.back();
}

// Returns the first obstacle found, table-wide ones before those of single columns, and an empty
// string when nothing prevents the conversion. Damaged values are not an obstacle here;
// DamagedRows reports them.
QString TStrictTablePlan::Reason() const
{
    if (!FStopper.isEmpty())
        return FStopper;
    if (FAlreadyStrict)
        return QStringLiteral("This table is already STRICT.");
    for (const auto &column : FColumns) {
        const TStrictOutcome outcome = column->Outcome();
        if (outcome.Refused > 0)
            return QStringLiteral("%1 holds %2 value(s) that %3 would refuse.")
                .arg(column->ColumnName())
                .arg(outcome.Refused)
                .arg(StrictTypeName(column->Proposed()));
        // An ordinary SQLite table can hold nulls in its primary key, but a STRICT one cannot.
        if (column->IsPrimaryKey() && column->Counts().Nulls > 0)
            return QStringLiteral("%1 is part of the primary key and holds %2 null(s); a primary key cannot be "
                                  "null in a STRICT table.")
                .arg(column->ColumnName())
                .arg(column->Counts().Nulls);
    }
    return QString();
}

// Adds up values, not distinct rows: 3 converted in one column and 4 in another give 7, even in a
// table of 5 rows.
qint64 TStrictTablePlan::ConvertedRows() const
{
    qint64 sum = 0;
    for (const auto &column : FColumns)
        sum = CheckedAdd(sum, column->Outcome().Converted);
    return sum;
}

qint64 TStrictTablePlan::DamagedRows() const
{
    qint64 sum = 0;
    for (const auto &column : FColumns)
        sum = CheckedAdd(sum, column->Outcome().Damaged);
    return sum;
}

// --- the census ---

QString StrictTypeName(TSQLiteStrictType strictType)
{
    switch (strictType) {
    case TSQLiteStrictType::stAny:
        return QStringLiteral("ANY");
    case TSQLiteStrictType::stInt:
        return QStringLiteral("INTEGER");
    case TSQLiteStrictType::stReal:
        return QStringLiteral("REAL");
    case TSQLiteStrictType::stText:
        return QStringLiteral("TEXT");
    case TSQLiteStrictType::stBlob:
        return QStringLiteral("BLOB");
    case TSQLiteStrictType::stNone:
        break;
    }
    return QString();
}

// Each of the nine sums starts with a comma, to follow count(*) or the previous column's sums.
// Their order is the order in which ExamineTableForStrict reads them back, so both must change
// together. The coalesce is for an empty table, where sum gives null.
QString GetColumnCensusSQL(const QString &columnName)
{
    // A text counts as numeric only when SQLite's own conversion takes it whole, as a STRICT
    // column's would: comparing it without affinity against its numeric cast applies numeric
    // affinity to it. A real is whole when its integer cast equals it and it is above -2^63,
    // which a STRICT INTEGER column refuses.
    const QString c = QuoteIdentifier(columnName);
    // '12' equals its cast and counts; '12abc' also casts to 12 but stays text in the comparison,
    // so it does not.
    const QString numericText = QStringLiteral("typeof(%1) = 'text' and +%1 = cast(%1 as numeric)").arg(c);
    // '3.0' counts as numeric and integral, '3.5' as numeric only. The three arguments are filled
    // in by one arg call, so a column name containing "%2" is not taken for a placeholder.
    return QStringLiteral(", coalesce(sum(typeof(%1) = 'null'), 0)"
                          ", coalesce(sum(typeof(%1) = 'integer'), 0)"
                          ", coalesce(sum(typeof(%1) = 'integer' and (%1 > %2 or %1 < -%2)), 0)"
                          ", coalesce(sum(typeof(%1) = 'real'), 0)"
                          ", coalesce(sum(typeof(%1) = 'real' and %1 = cast(%1 as integer) and "
                          "%1 > -9223372036854775808), 0)"
                          ", coalesce(sum(typeof(%1) = 'text'), 0)"
                          ", coalesce(sum(%3), 0)"
                          ", coalesce(sum(%3 and cast(%1 as numeric) = cast(cast(%1 as numeric) as integer)), 0)"
                          ", coalesce(sum(typeof(%1) = 'blob'), 0)")
        .arg(c, QLatin1String(DoubleIntegerLimit), numericText);
}

QString GetTableCensusSQL(const TStrictTablePlan &plan)
{
    QString sql = QStringLiteral("select count(*)");
    for (const auto &column : plan.Columns())
        sql += GetColumnCensusSQL(column->ColumnName());
    return sql + QStringLiteral(" from ") + QuoteObjectName(plan.DatabaseName(), plan.TableName());
}

std::unique_ptr<TStrictTablePlan> ExamineTableForStrict(TDLSQLiteDatabase &database, const QString &databaseName,
                                                        const QString &tableName)
{
    auto plan = std::make_unique<TStrictTablePlan>(databaseName, tableName);
    const QString table = SQLStringLiteral(tableName);
    const QString schema = SQLStringLiteral(databaseName);
    const bool qualified = !databaseName.isEmpty();

    ReadQuery(
        database,
        qualified
            ? QStringLiteral("select strict from pragma_table_list where name = %1 and schema = %2").arg(table, schema)
            : QStringLiteral("select strict from pragma_table_list where name = %1").arg(table),
        [&](TDLQuery &query) { plan->SetAlreadyStrict(query.Field(0)->AsString().trimmed() == QLatin1String("1")); });

    bool hidden = false;
    ReadQuery(database,
              qualified
                  ? QStringLiteral("select name, type, pk, hidden from pragma_table_xinfo(%1, %2)").arg(table, schema)
                  : QStringLiteral("select name, type, pk, hidden from pragma_table_xinfo(%1)").arg(table),
              [&](TDLQuery &query) {
                  if (CountFromField(*query.Field(3)) != 0) {
                      hidden = true;
                      return;
                  }
                  // The pk field is the column's position in the key, starting at 1, or 0 outside
                  // it, so every part of a composite key is marked.
                  plan->AddColumn(std::make_unique<TStrictColumnPlan>(
                      query.Field(0)->AsString(), query.Field(1)->AsString(), CountFromField(*query.Field(2)) > 0));
              });

    if (hidden) {
        plan->SetStopper(HiddenColumnsStopper());
        return plan;
    }
    if (plan->Columns().empty()) {
        plan->SetStopper(NoColumnsStopper());
        return plan;
    }
    ReadQuery(database, GetTableCensusSQL(*plan), [&](TDLQuery &query) {
        const qint64 rows = CountFromField(*query.Field(0));
        plan->SetRows(rows);
        // Field 0 is the row count; the first column takes fields 1 to 9, the second 10 to 18.
        // Each next() moves on by one, so the assignments below must keep the order of the census
        // SQL.
        int field = 1;
        const auto next = [&] { return CountFromField(*query.Field(field++)); };
        for (const auto &column : plan->Columns()) {
            TStrictColumnCounts counts;
            counts.Rows = rows;
            counts.Nulls = next();
            counts.Integers = next();
            counts.BigIntegers = next();
            counts.Reals = next();
            counts.WholeReals = next();
            counts.Texts = next();
            counts.NumericTexts = next();
            counts.IntegralTexts = next();
            counts.Blobs = next();
            column->SetCounts(counts);
        }
    });
    // Must follow the census, because SuggestedType judges by the counts.
    for (const auto &column : plan->Columns())
        column->SetProposed(column->SuggestedType());
    return plan;
}

// --- the script ---

bool GetStrictConversionScript(const TDLSQLiteMetadata &model, const TStrictTablePlan &plan, QStringList &sql)
{
    // False, with sql untouched, when the model has no such table or it is of another kind. Reason
    // is not consulted, so a caller has to check it first.
    auto *table =
        qobject_cast<TSQLiteTableInfo *>(model.FindTable(QuoteObjectName(plan.DatabaseName(), plan.TableName())));
    if (!table)
        return false;
    // The type changes go to a clone, leaving the model's own table as it is; the clone has to
    // live until GetSQL returns.
    const std::unique_ptr<TSQLiteTableInfo> copy = CloneObject(*table);
    copy->SetStrict(true);

    // INTEGER on a row-id table's only key column makes that column the row id, and the copied
    // key would then overwrite the row id; "INT" is the same STRICT type without that rule.
    int keyColumns = 0;
    for (const auto &column : plan.Columns())
        keyColumns += column->IsPrimaryKey() ? 1 : 0;
    for (const auto &column : plan.Columns()) {
        TBaseFieldInfo *field = copy->FieldByName(column->ColumnName());
        if (!field)
            continue;
        QString typeName = StrictTypeName(column->Proposed());
        // A sole key declared INT or BIGINT thus becomes INT, while one declared INTEGER is the
        // row id already and stays INTEGER.
        if (column->Proposed() == TSQLiteStrictType::stInt && column->IsPrimaryKey() && keyColumns == 1 &&
            !copy->WithoutRowID() && column->DeclaredType().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
            typeName = QStringLiteral("INT");
        field->SetSQLType(typeName);
        // STRICT tables accept only bare type names, so VARCHAR(20) must become TEXT, not
        // TEXT(20).
        field->SetSize(QString());
        field->SetPrecision(QString());
        field->SetScale(QString());
    }
    TSQLiteTableEditor editor;
    editor.SetSourceTableInfo(table);
    editor.SetDestTableInfo(copy.get());
    editor.GetSQL(sql);
    return true;
}

} // namespace Tallowin
