// Stepping the comparer's statements on its own connection: one compiled statement read row by
// row as text, the engine's error raised with its plain message. Only inside compare.
#pragma once

#include "sqlite/TStatementGuards.h"

#include <QString>

namespace Tallowin {

class TDLSQLiteDatabase;
class TSQLite3Driver;

/// One statement of the connection, compiled on creation and finalized with the object. A
/// failing compile or step raises ESQLiteException with the engine's message and codes, so that
/// the message can stand as a table's reason. The connection's thread.
class TCompareQuery
{
public:
    TCompareQuery(TDLSQLiteDatabase &database, const QString &sql);

    /// Steps to the next row; false at the end.
    bool Next();
    int ColumnCount() const;
    /// The column's value as the engine's text form; empty for NULL.
    QString Text(int column) const;
    bool IsNull(int column) const;

    /// The first column of the first row as an integer (0 without a row).
    static qint64 Count(TDLSQLiteDatabase &database, const QString &sql);

private:
    void Check(int code) const;

    TDLSQLiteDatabase &FDatabase;
    const TSQLite3Driver &FDriver;
    TStatementGuard FStatement;
};

} // namespace Tallowin
