// The insert statement of one row being written: its text and its parameters.
#pragma once

#include <QString>

namespace Tallowin {

class TDLTypeMappings;
class TParams;
struct TRowWrite;

/// "insert into <table>(<columns>) values(?, ...)" over the row's columns that hold a value (all
/// of them with insertNulls), their values appended to params in column order. "Could not
/// insert empty record" when no column is left.
QString RowInsertStatement(const TRowWrite &row, const QString &tableName, bool insertNulls,
                           const TDLTypeMappings &mappings, TParams &params);

} // namespace Tallowin
