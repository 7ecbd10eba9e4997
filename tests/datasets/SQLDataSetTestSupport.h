// SQL datasets for the tests of the SQL dataset and its parts (over the shared connection fixture,
// whose TTestDatabaseFile gives a file database): a dataset opened on a statement, and a receiver
// of row counts.
#pragma once

#include "PagerTestSupport.h"
#include "datasets/TDLSQLDataSet.h"
#include "datasets/TRecordCountMailbox.h"
#include "support/TTestDatabase.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace Tallowin::Test {

/// A dataset on db reading sql, opened (hidden row-id columns added unless preprocess is false).
inline std::unique_ptr<TDLSQLDataSet> OpenDataSet(TDLSQLiteDatabase &db, const QString &sql, bool preprocess = true)
{
    auto ds = std::make_unique<TDLSQLDataSet>();
    ds->SetDatabase(&db);
    ds->SetAllowPreprocess(preprocess);
    ds->SetSQLStr(sql);
    ds->Open();
    return ds;
}

/// Takes delivered row counts and remembers the last one and where it arrived.
struct TCountReceiver : IRecordCountReceiver
{
    void CountArrived(const QString &sql, int count) override
    {
        SQL = sql;
        Count = count;
        ++Calls;
        OnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    QString SQL;
    int Count = -2;
    int Calls = 0;
    bool OnMainThread = false;
};

} // namespace Tallowin::Test
