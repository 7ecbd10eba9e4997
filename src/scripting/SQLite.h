// The database classes under the names scripts know them by: the driver, the database and the
// query, and the process-wide driver object.
#pragma once

#include "foundation/ECustomException.h"
#include "scripting/SQLiteAdapter.h"

#include <QString>

namespace Tallowin {

class TField;

/// A cast to a class the object is not of ("Invalid class typecast").
class EInvalidCast : public ECustomException
{
public:
    using ECustomException::ECustomException;
};

/// The driver object scripts see; FileName as in TDLSQLiteDriver.
class TSQLiteDriver : public TDLSQLiteDriver
{};

/// A database a script opens or creates. Connected, FileName and Execute are the connection's own
/// (Execute runs every statement of a text in turn, without parameters). Owned by its creator (the
/// script, or the engine for the databases it hands out); main thread.
class TSQLiteDatabase : public SQLiteAdapter::TDLSQLiteDatabase
{
    Q_OBJECT
    Q_PROPERTY(bool InTransaction READ InTransaction)

public:
    explicit TSQLiteDatabase(QObject *owner = nullptr) : SQLiteAdapter::TDLSQLiteDatabase(owner) {}

    using SQLiteAdapter::TDLSQLiteDatabase::CreateDatabase;
    /// Creates the file FileName and connects: auto-vacuum off, page size 1024, no key, "UTF-8".
    /// The connection's errors: "Already connected", "SQLite Library not loaded", "File %s already
    /// exists" (":memory:" exempt).
    void CreateDatabase();
    /// Connected and not in autocommit mode.
    bool InTransaction() const { return GetInTransaction(); }
};

/// A query a script runs: set Database and SQL, open it, walk its records and read its fields.
/// Owned by its creator; main thread.
class TSQLiteQuery : public TDLSQLiteQuery
{
    Q_OBJECT

public:
    explicit TSQLiteQuery(QObject *owner = nullptr) : TDLSQLiteQuery(owner) {}

    using TDLSQLiteQuery::Fields;
    /// The field at index, counted from 0; "Field index out of range (%d)" outside the list.
    TField *Fields(int index) const;
    /// The connection as a TSQLiteDatabase; EInvalidCast ("Invalid class typecast") for a connection
    /// of another class; null without one.
    TSQLiteDatabase *Database() const;
    /// The SQL lines as one text, joined by CR LF.
    QString SQL() const { return SQLText(); }
    using TDLSQLiteQuery::SetSQL;
    /// Splits the text into the SQL lines (at CR LF, LF or CR).
    void SetSQL(const QString &value);
};

/// The process-wide driver object, created on first use and kept until the process ends.
TSQLiteDriver &SQLiteDriver();

} // namespace Tallowin
