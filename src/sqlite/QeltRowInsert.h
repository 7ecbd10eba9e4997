// The insert of the current row of a data-access dataset (another data source's rows) into a
// SQLite table.
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

class IQeltDataSet;
class TRepeatedStatement;

/// "insert into <table>(<columns>) values(?, ...)" with every field of the dataset, the table
/// re-quoted part by part and one parameter per field: its type from GetDataType, its value from
/// GetAsVariant, dates, times and GUIDs in the stored form the storage settings choose. The
/// statement stays compiled while the text is the same, so a copy of many rows compiles once.
/// "Could not insert empty record" for a dataset without fields; engine errors propagate.
void InsertCurrentRecord(TRepeatedStatement &statement, IQeltDataSet &dataSet, const QString &tableName,
                         bool insertNulls);

/// InsertCurrentRecord for row after row: the statement text is made again only when the table
/// or the inserted columns change. The statement is not owned. Main thread.
class TQeltRowInserter
{
public:
    explicit TQeltRowInserter(TRepeatedStatement &statement) : FStatement(statement) {}

    void Insert(IQeltDataSet &dataSet, const QString &tableName, bool insertNulls);

private:
    TRepeatedStatement &FStatement;
    // The text of the last insert and what it was made for.
    QString FSql;
    QString FTableName;
    QStringList FColumns;
};

} // namespace Tallowin
