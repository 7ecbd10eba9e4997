// One ODBC statement: a query or catalog call, its column descriptions, the fetch of rows and
// the typed values of the current row.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace Tallowin {

class TOdbcConnection;

/// One column of a result set as the driver describes it.
struct TOdbcColumn
{
    QString Name;
    /// The concise SQL type (SQL_INTEGER, SQL_TYPE_DATE, SQL_WVARCHAR, ...).
    int SqlType = 0;
    /// The column size: characters, digits or bytes by type.
    qint64 Size = 0;
    int DecimalDigits = 0;
    bool Nullable = true;
    bool Unsigned = false;
};

/// A statement handle on a connection, which it keeps alive. Execute and the catalog calls
/// replace the current result set (the cursor of the last one is closed first). Values of the
/// current row are read in column order, each once (ODBC's SQLGetData rule); ReadRow reads them
/// all. Main thread only.
class TOdbcStatement
{
public:
    explicit TOdbcStatement(std::shared_ptr<TOdbcConnection> connection);
    ~TOdbcStatement();
    TOdbcStatement(const TOdbcStatement &) = delete;
    TOdbcStatement &operator=(const TOdbcStatement &) = delete;

    /// SQLExecDirectW.
    void Execute(const QString &sql);
    /// SQLTablesW without restrictions.
    void Tables();
    /// SQLColumnsW of one table; the names are taken literally (search-pattern characters are
    /// escaped where the driver has an escape), an empty schema passes null.
    void Columns(const QString &schema, const QString &table);
    /// SQLStatisticsW with SQL_INDEX_ALL and SQL_QUICK.
    void Statistics(const QString &schema, const QString &table);
    /// SQLPrimaryKeysW.
    void PrimaryKeys(const QString &schema, const QString &table);

    /// The columns of the current result set (none for a statement that returns no rows).
    const std::vector<TOdbcColumn> &Columns() const { return FColumns; }
    /// SQLFetch: false at the end of the rows.
    bool Fetch();
    /// The value of the column (0-based) in the current row by its SQL type: integers as
    /// qint64 (quint64 for unsigned BIGINT values above qint64's range), BIT as bool, floats as
    /// double, DECIMAL and NUMERIC as their text, dates and times as QDate, QTime and QDateTime,
    /// GUID as QUuid, binary as QByteArray, everything else as QString; NULL as an invalid
    /// QVariant.
    QVariant Value(int column);
    /// Every value of the current row.
    std::vector<QVariant> ReadRow();
    /// Closes the cursor of the current result set.
    void CloseCursor();

    void *Handle() const { return FStatement; }

private:
    friend class TOdbcConnection;
    /// Called by the connection's Disconnect: frees the handle.
    void Release();
    void CheckAlive() const;
    void Prepare();
    void Describe();

    std::shared_ptr<TOdbcConnection> FConnection;
    void *FStatement = nullptr; // SQLHSTMT, owned
    std::vector<TOdbcColumn> FColumns;
};

} // namespace Tallowin
