// What result loading needs of the dataset it loads into: its fields and store, the end and
// abort marks, the last record number, and the key facts that let large values wait.
#pragma once

#include "sql/SQLiteInfoRecs.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"

#include <QString>

namespace Tallowin {

class TDLDataSet;
class TField;
class TParams;

/// The SQL dataset as result loading sees it. Implemented by the dataset (which owns itself);
/// used on the connection's thread.
class IResultSink
{
public:
    virtual ~IResultSink() = default;

    /// The dataset whose fields and record store receive the rows.
    virtual TDLDataSet *ResultDataSet() = 0;
    /// The statement returned its last row.
    virtual void SetEofReached() = 0;
    /// The load was stopped (interrupt or a cleared Continue); not an error.
    virtual void SetAborted() = 0;
    /// The highest 1-based row number stepped so far.
    virtual qint64 LastRecNo() const = 0;
    virtual void SetLastRecNo(qint64 value) = 0;
    /// Large values may be left out of the store: the dataset can fetch them by key later.
    virtual bool CanDeferLargeValue() const = 0;
    /// The result-column analysis of the dataset's statement (empty when none).
    virtual const TFieldInfoRecs &FieldInfoRecs() const = 0;
    virtual const TTableInfoRecs &TableInfoRecs() const = 0;
    /// "where <key> = ? ..." for the active record, appending the key's old values to params.
    virtual QString KeyWhereClause(TParams &params) = 0;
    /// The full value of field was loaded into the active record: controls show it again.
    virtual void FieldValueLoaded(TField *field) = 0;
    /// For a table dataset: its table's columns (false for any other dataset).
    virtual bool TableColumns(TFieldRecordArray &columns) = 0;
};

} // namespace Tallowin
