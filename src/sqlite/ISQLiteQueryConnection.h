// What the pragma and library catalogues and the schema queries ask of a connection: its driver,
// its open state, the small queries, execution with bound parameters and the attached databases.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

namespace Tallowin {

class IRecordSet;
class TDataSet;
class TDLTypeMappings;
class TField;
class TParam;
class TParams;
class TSQLite3Driver;

/// A connection as the catalogues and schema queries see it; the signatures are the connection's
/// own, so the connection object implements it by deriving from it. The catalogues hold a
/// reference and never own it. Used on the connection's thread only.
class ISQLiteQueryConnection
{
public:
    virtual ~ISQLiteQueryConnection() = default;

    /// The driver the connection runs on (null when none is set).
    virtual TSQLite3Driver *SQLite3Driver() const = 0;
    virtual bool GetConnected() const = 0;
    /// Raises "Database not connected." when closed.
    virtual void CheckConnected() const = 0;
    /// The engine connection, null when closed.
    virtual sqlite3 *Handle() const = 0;
    /// The declared-type mapping of this connection.
    virtual TDLTypeMappings &TypeMappings() = 0;

    /// First column of the first row as text; empty when there is no row or the connection is closed.
    virtual QString GetStringValue(const QString &sql) = 0;
    /// Appends the given column of every row as text.
    virtual void GetColumnValues(const QString &sql, QStringList &list, int column) = 0;
    /// Every row of the first statement, every value as text.
    virtual std::shared_ptr<IRecordSet> GetRecordSet(const QString &sql) = 0;
    /// Whether the statement compiles (and, for a query, steps without error).
    virtual bool IsValidSQL(const QString &sql) = 0;
    /// Runs every statement of the text with the parameters bound by name or position (params may be null).
    virtual void Execute(const QString &sql, const TParams *params) = 0;
    /// Rows changed by the last statement.
    virtual qint64 GetChanges() const = 0;

    /// The names of the connection's databases, in "pragma database_list" order.
    virtual void GetDatabaseNames(QStringList &list) const = 0;
    /// True for an empty name or a name of the connection's database list.
    virtual bool IsAttachedDatabase(const QString &name) const = 0;

    /// The library catalogue's collation names of the database (appended, sorted ignoring case).
    virtual void GetCollationNames(const QString &databaseName, QStringList &list) = 0;
    /// Whether "pragma table_list" is usable on this connection.
    virtual bool GetSupportsTableList() = 0;
};

} // namespace Tallowin
