// SQL datasets for the tests of the SQL dataset and its parts: a file database filled from inline
// SQL with a connection to it, a dataset opened on a statement, and a receiver of row counts.
#pragma once

#include "PagerTestSupport.h"
#include "datasets/TDLSQLDataSet.h"
#include "datasets/TRecordCountMailbox.h"
#include "support/TTestSQLite.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace Tallowin::Test {

/// A file database in a temporary folder, filled by setupSQL, and a connection to it.
struct TFileDatabase
{
    explicit TFileDatabase(const QString &setupSQL, const QString &name = QStringLiteral("data.db"))
    {
        FileName = Folder.filePath(name);
        {
            TTestSQLiteConnection setup(FileName);
            const QString error = setup.Exec(setupSQL);
            if (!error.isEmpty())
                qFatal("setup failed: %s", qPrintable(error));
        }
        Database = std::make_unique<TDLSQLiteDatabase>(nullptr, &PagerDriver());
        Database->SetFileName(FileName);
        Database->SetConnected(true);
    }

    QTemporaryDir Folder;
    QString FileName;
    std::unique_ptr<TDLSQLiteDatabase> Database;
};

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
