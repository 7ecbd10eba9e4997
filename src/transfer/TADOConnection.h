// The connection to an ADO data source, which ODBC stands in for: its connection string, the
// Connected switch and the transaction level.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace Tallowin {

class TAdoRowset;
class TOdbcConnection;

/// A data source connection. ConnectionString is in ODBC form; a string beginning
/// "FILE NAME=" (a data link file) opens that file as an ODBC file DSN. ConnectionObject exists
/// only while connected. Transactions do not nest (ODBC has no nesting): the level is 0 or 1.
/// Owned by its database; main thread only.
class TADOConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)

public:
    explicit TADOConnection(QObject *parent = nullptr);
    ~TADOConnection() override;

    const QString &ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString &value) { FConnectionString = value; }
    /// The open ODBC connection; null while disconnected.
    const std::shared_ptr<TOdbcConnection> &ConnectionObject() const { return FConnectionObject; }
    bool Connected() const { return FConnectionObject != nullptr; }
    /// true opens the connection string (on failure nothing stays and the driver's error
    /// propagates); false releases the connection. Setting the current value does nothing.
    void SetConnected(bool value);
    int TransactionLevel() const { return FTransactionLevel; }

    /// Autocommit off; returns the new level. Raises while a transaction is open.
    int BeginTrans();
    /// SQLEndTran, autocommit back on; the level goes down by one when above 0.
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return FTransactionLevel > 0; }

    /// OpenSchema of the TABLES, COLUMNS and INDEXES rowsets (ADOSchemaRowsets.h); an empty
    /// schema restricts nothing. Raise while disconnected.
    std::unique_ptr<TAdoRowset> OpenSchemaTables();
    std::unique_ptr<TAdoRowset> OpenSchemaColumns(const QString &schema, const QString &table);
    std::unique_ptr<TAdoRowset> OpenSchemaIndexes(const QString &schema, const QString &table);

    /// The ODBC form of a connection string: "FILE NAME=<file>" becomes "FILEDSN=<file>".
    static QString OdbcConnectionString(const QString &connectionString);

private:
    void EndTrans(bool commit);
    std::shared_ptr<TOdbcConnection> &CheckedConnection();

    QString FConnectionString;
    std::shared_ptr<TOdbcConnection> FConnectionObject; // shared with the statements made on it
    int FTransactionLevel = 0;
};

} // namespace Tallowin
