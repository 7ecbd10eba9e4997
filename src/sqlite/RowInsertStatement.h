// The insert statement of one row being written: its text and its parameters.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace Tallowin {

class TDLTypeMappings;
class TParam;
class TParams;
struct TRowWrite;

/// "insert into <table>(<columns>) values(?, ...)" over the row's columns that hold a value (all
/// of them with insertNulls), their values appended to params in column order. "Could not
/// insert empty record" when no column is left.
QString RowInsertStatement(const TRowWrite &row, const QString &tableName, bool insertNulls,
                           const TDLTypeMappings &mappings, TParams &params);

/// The columns RowInsertStatement names, their values appended to params in the same order.
QStringList RowInsertColumns(const TRowWrite &row, bool insertNulls, const TDLTypeMappings &mappings, TParams &params);

/// The parameter as the type mappings can store it: a wide text the mappings do not support goes
/// as an 8-bit string type with the same text. Each parameter RowInsertColumns appends is fitted so.
void FitParamType(TParam &param, const TDLTypeMappings &mappings);

/// RowInsertStatement's text for row after row: made again only for a table and columns not
/// among the last few asked for (rows that leave out a column in turn alternate between texts).
class TRowInsertText
{
public:
    static constexpr int Capacity = 4;

    const QString &For(const QString &tableName, const QStringList &columns);

private:
    struct TEntry
    {
        QString TableName;
        QStringList Columns;
        QString Text;
    };
    // The most recently asked for first.
    std::vector<TEntry> FEntries;
};

} // namespace Tallowin
