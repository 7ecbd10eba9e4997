// What converting one table to a STRICT table would do to the rows it holds: a census of every
// column's values in one pass, the outcome of each STRICT type, the proposed types, the reasons a
// table cannot be converted, and the rebuild script with the chosen types.
#pragma once

#include "values/SQLiteValueInfo.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

class TDLSQLiteDatabase;
class TDLSQLiteMetadata;

/// The census of one column; every field counts values of the whole table.
struct TStrictColumnCounts
{
    /// All rows of the table (the same for every column).
    qint64 Rows = 0;
    qint64 Nulls = 0;
    /// Of storage class integer.
    qint64 Integers = 0;
    /// Integers above 2^53 or below -2^53.
    qint64 BigIntegers = 0;
    /// Of storage class real.
    qint64 Reals = 0;
    /// Reals a STRICT INTEGER column takes as integers.
    qint64 WholeReals = 0;
    /// Of storage class text.
    qint64 Texts = 0;
    /// Texts SQLite's numeric conversion takes whole.
    qint64 NumericTexts = 0;
    /// Numeric texts whose number is an integer.
    qint64 IntegralTexts = 0;
    qint64 Blobs = 0;
};

/// What a STRICT column type would do to a column's values.
struct TStrictOutcome
{
    /// Values the column would reject.
    qint64 Refused = 0;
    /// Values it would keep but store as another class.
    qint64 Converted = 0;
    /// Values it would keep with a loss of precision.
    qint64 Damaged = 0;

    bool Clean() const { return Refused == 0 && Converted == 0 && Damaged == 0; }
};

/// One column of a table plan: what is declared, what is stored and what is proposed. Owned by
/// its table plan.
class TStrictColumnPlan
{
public:
    TStrictColumnPlan(QString columnName, const QString &declaredType, bool isPrimaryKey);

    const QString &ColumnName() const { return FColumnName; }
    /// As declared, trimmed; may be empty.
    const QString &DeclaredType() const { return FDeclaredType; }
    TSQLiteAffinity Affinity() const { return FAffinity; }
    bool IsPrimaryKey() const { return FIsPrimaryKey; }
    const TStrictColumnCounts &Counts() const { return FCounts; }
    void SetCounts(const TStrictColumnCounts &value) { FCounts = value; }
    TSQLiteStrictType Proposed() const { return FProposed; }
    void SetProposed(TSQLiteStrictType value) { FProposed = value; }
    /// OutcomeFor(Proposed()).
    TStrictOutcome Outcome() const { return OutcomeFor(FProposed); }

    /// The outcome of the type over the counts, in 64-bit arithmetic; raises EIntOverflow when a
    /// sum or difference leaves the range.
    TStrictOutcome OutcomeFor(TSQLiteStrictType strictType) const;
    /// The type the declaration names or its affinity implies when the values all suit it
    /// unchanged, else stAny.
    TSQLiteStrictType SuggestedType() const;

private:
    QString FColumnName;
    QString FDeclaredType;
    TSQLiteAffinity FAffinity;
    bool FIsPrimaryKey;
    TStrictColumnCounts FCounts;
    TSQLiteStrictType FProposed = TSQLiteStrictType::stNone;
};

/// The examination of one table. Owned by whoever examined it; owns its column plans.
class TStrictTablePlan
{
public:
    TStrictTablePlan(QString databaseName, QString tableName);
    ~TStrictTablePlan();
    TStrictTablePlan(const TStrictTablePlan &) = delete;
    TStrictTablePlan &operator=(const TStrictTablePlan &) = delete;

    /// The schema; empty means main.
    const QString &DatabaseName() const { return FDatabaseName; }
    const QString &TableName() const { return FTableName; }
    const std::vector<std::unique_ptr<TStrictColumnPlan>> &Columns() const { return FColumns; }
    TStrictColumnPlan &AddColumn(std::unique_ptr<TStrictColumnPlan> column);
    qint64 Rows() const { return FRows; }
    void SetRows(qint64 value) { FRows = value; }
    bool AlreadyStrict() const { return FAlreadyStrict; }
    void SetAlreadyStrict(bool value) { FAlreadyStrict = value; }
    /// A reason that stops the conversion whatever the columns hold.
    const QString &Stopper() const { return FStopper; }
    void SetStopper(const QString &value) { FStopper = value; }

    /// Why the table cannot be converted as proposed; empty when it can.
    QString Reason() const;
    bool CanConvert() const { return Reason().isEmpty(); }
    /// The columns' converted values added up.
    qint64 ConvertedRows() const;
    /// The columns' damaged values added up.
    qint64 DamagedRows() const;

private:
    QString FDatabaseName;
    QString FTableName;
    std::vector<std::unique_ptr<TStrictColumnPlan>> FColumns;
    qint64 FRows = 0;
    bool FAlreadyStrict = false;
    QString FStopper;
};

/// "ANY", "INTEGER", "REAL", "TEXT", "BLOB", or empty for stNone.
QString StrictTypeName(TSQLiteStrictType strictType);

/// The nine census sums of one column (quoted here), each led by ", ", in the order of the
/// fields of TStrictColumnCounts after Rows.
QString GetColumnCensusSQL(const QString &columnName);

/// The census statement of a plan's columns: "select count(*)", every column's sums, " from "
/// and the qualified table.
QString GetTableCensusSQL(const TStrictTablePlan &plan);

/// Reads the table's STRICT flag, its columns and, unless a column is hidden or generated or
/// there is none, the census of every value in one pass, and proposes a type per column. Queries
/// run as datasets on the connection. Raises the engine's error (a library without
/// pragma_table_list, say); the plan is freed then. Main thread.
std::unique_ptr<TStrictTablePlan> ExamineTableForStrict(TDLSQLiteDatabase &database, const QString &databaseName,
                                                        const QString &tableName);

/// Appends the table editor's rebuild script of the plan's table as a STRICT table with the
/// proposed types; false when the model has no such table. A row-id table's single-column key
/// that is not its row id and is proposed INTEGER is written "INT", so the rebuild keeps the row
/// ids apart from the keys.
bool GetStrictConversionScript(const TDLSQLiteMetadata &model, const TStrictTablePlan &plan, QStringList &sql);

} // namespace Tallowin
