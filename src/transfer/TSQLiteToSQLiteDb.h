// The SQLite-to-SQLite transfer into an open destination database: every statement executed
// there, every row inserted there, inside the destination frame.
#pragma once

#include "transfer/TSQLiteToSQLite.h"

#include <memory>

namespace Tallowin {

class TRepeatedStatement;

/// Executes the transfer on DestDatabase (not owned; a connection separate from the source's,
/// nothing is attached). Main thread.
class TSQLiteToSQLiteDb : public TSQLiteToSQLite
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSQLiteToSQLiteDb(QObject *parent = nullptr);
    ~TSQLiteToSQLiteDb() override;

    const QMetaObject *DestClass() const override;
    TDLSQLiteDatabase *DestDatabase() const;
    void SetDestDatabase(TDLSQLiteDatabase *value);

    /// Sorts, then runs the passes inside the destination frame.
    void Execute() override;
    void ExecuteSQL(const QString &sql) override;
    /// The row with every data field (the row-id alias included), one bound parameter each.
    void InsertRecord(TDLDataSet &dataSet, const QString &tableName) override;
    /// "savepoint tallowin_object" with ContinueOnError.
    void BeginObject() override;
    void EndObject(bool failed) override;

private:
    // The row insert of the current run, kept compiled between rows of one table.
    std::unique_ptr<TRepeatedStatement> FInsert;
};

} // namespace Tallowin
