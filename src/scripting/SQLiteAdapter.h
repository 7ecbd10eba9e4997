// The bases of the database classes scripts use: a driver object over the process's SQLite
// driver, a connection bound to that driver, and the query dataset.
#pragma once

#include "datasets/TDLQuery.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QString>

namespace Tallowin {

/// Names (and replaces) the SQLite library the whole process uses. A plain object without state:
/// every call reads or changes the process driver (TSQLite3DriverList), so it always reflects the
/// library in use, whoever loaded it. Main thread.
class TDLSQLiteDriver
{
public:
    virtual ~TDLSQLiteDriver() = default;

    /// The file name of the library the process driver has loaded (the last one loaded).
    QString FileName() const;
    /// Makes the process driver load the library at value, for the whole application. Refused
    /// with "The SQLite library cannot be changed while databases are open." while any connection
    /// of that driver is open (swapping the library under an open connection would crash it);
    /// "Could not load the SQLite library %s" when the file is no usable SQLite library, which
    /// leaves no library loaded.
    void SetFileName(const QString &value);
};

namespace SQLiteAdapter {

/// The system's connection bound, when created, to the current process driver. Named like the
/// system's connection, which it is for the script classes; the namespace tells the two apart.
/// Owned by its creator; main thread.
class TDLSQLiteDatabase : public Tallowin::TDLSQLiteDatabase
{
    Q_OBJECT

public:
    explicit TDLSQLiteDatabase(QObject *owner = nullptr);
};

} // namespace SQLiteAdapter

/// The system's query dataset under the name the script classes build on; adds nothing.
class TDLSQLiteQuery : public TDLQuery
{
    Q_OBJECT

public:
    explicit TDLSQLiteQuery(QObject *owner = nullptr) : TDLQuery(owner) {}
};

} // namespace Tallowin
