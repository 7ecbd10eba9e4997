// The recordset of a statement run on an ODBC connection: forward-only, its first row fetched.
#pragma once

#include "transfer/TAdoRecordset.h"

#include <memory>

namespace Tallowin {

class TOdbcStatement;

/// A forward-only recordset over a statement that has run. The current row's values are read
/// when the row is fetched (ODBC reads each value once), so every field can be read any number of
/// times. MoveFirst after rows were read runs the statement again, as ADO does for forward-only
/// recordsets. Shares the statement; main thread only.
class TOdbcRecordset : public TAdoRecordset
{
public:
    /// Runs sql on the statement and fetches the first row; the statement's errors propagate.
    TOdbcRecordset(std::shared_ptr<TOdbcStatement> statement, const QString &sql);

    const std::vector<TAdoFieldInfo> &Fields() const override { return FFields; }
    using TAdoRecordset::Value;
    QVariant Value(int index) const override;
    bool Bof() const override { return FEmpty; }
    bool Eof() const override { return !FHasRow; }
    void MoveFirst() override;
    void MoveNext() override;

private:
    void Run();
    void FetchRow();

    std::shared_ptr<TOdbcStatement> FStatement;
    QString FSQL;
    std::vector<TAdoFieldInfo> FFields;
    std::vector<QVariant> FRow;
    bool FHasRow = false;
    bool FEmpty = true;
    // Rows moved past since the statement last ran.
    qint64 FMoves = 0;
};

} // namespace Tallowin
