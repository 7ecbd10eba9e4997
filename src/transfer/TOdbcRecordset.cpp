/*
 * Presents an executed ODBC statement as a recordset that reads one row ahead. Run executes the
 * SQL, converts the column descriptions and fetches the first row; FetchRow then keeps the current
 * row's values in FRow, from which Value answers. Going back to the start means executing the SQL
 * again.
 */
#include "transfer/TOdbcRecordset.h"

#include "platform/odbc/TOdbcStatement.h"
#include "transfer/ADOTypes.h"

#include <algorithm>
#include <limits>

namespace Tallowin {

namespace {

int ClampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

// Precision and scale are bytes in ADO.
int ClampToByte(qint64 value)
{
    // A size of 300 becomes 255 and a negative one 0.
    return int(std::clamp<qint64>(value, 0, 255));
}

TAdoFieldInfo ToAdoField(const TOdbcColumn &column)
{
    TAdoFieldInfo field;
    field.Name = column.Name;
    field.Type = OdbcTypeToADOType(column.SqlType, column.Unsigned);
    field.DefinedSize = ClampToInt(column.Size);
    if (IsOdbcNumericType(column.SqlType))
        field.Precision = ClampToByte(column.Size);
    if (IsOdbcExactNumericType(column.SqlType))
        field.NumericScale = ClampToByte(column.DecimalDigits);
    return field;
}

} // namespace

TOdbcRecordset::TOdbcRecordset(std::shared_ptr<TOdbcStatement> statement, const QString &sql)
    : FStatement(std::move(statement)), FSQL(sql)
{
    Run();
}

void TOdbcRecordset::Run()
{
    // Cleared before Execute, so if that throws, the recordset reports Eof and not a stale row.
    FHasRow = false;
    FMoves = 0;
    FStatement->Execute(FSQL);
    FFields.clear();
    for (const TOdbcColumn &column : FStatement->Columns())
        FFields.push_back(ToAdoField(column));
    FetchRow();
    // Set only here: Bof tells whether the last run gave no rows and does not change as rows are
    // read.
    FEmpty = !FHasRow;
}

void TOdbcRecordset::FetchRow()
{
    FHasRow = FStatement->Fetch();
    FRow = FHasRow ? FStatement->ReadRow() : std::vector<QVariant>();
}

QVariant TOdbcRecordset::Value(int index) const
{
    if (!FHasRow)
        RaiseNoCurrentRecord();
    return FRow.at(size_t(index));
}

void TOdbcRecordset::MoveFirst()
{
    // On the untouched first row nothing happens, so a caller that starts with MoveFirst does not
    // execute the SQL twice.
    if (FMoves > 0 || !FHasRow)
        Run();
}

void TOdbcRecordset::MoveNext()
{
    if (!FHasRow)
        RaiseNoCurrentRecord();
    ++FMoves;
    FetchRow();
}

} // namespace Tallowin
