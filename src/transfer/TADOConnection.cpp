/*
 * Opens and closes one ODBC connection and keeps a transaction level of 0 or 1 beside it. The
 * shared pointer FConnectionObject is itself the connected state, so filling or emptying it is
 * what switches Connected. Transactions and schema reads first go through CheckedConnection, which
 * raises while disconnected.
 */
#include "transfer/TADOConnection.h"

#include "foundation/ECustomException.h"
#include "platform/odbc/TOdbcConnection.h"
#include "transfer/ADOSchemaRowsets.h"
#include "transfer/TAdoRecordset.h"

namespace Tallowin {

TADOConnection::TADOConnection(QObject *parent) : QObject(parent) {}

TADOConnection::~TADOConnection()
{
    SetConnected(false);
}

QString TADOConnection::OdbcConnectionString(const QString &connectionString)
{
    static const QString dataLinkPrefix = QStringLiteral("FILE NAME=");
    if (connectionString.startsWith(dataLinkPrefix))
        return QStringLiteral("FILEDSN=") + connectionString.mid(dataLinkPrefix.size());
    return connectionString;
}

void TADOConnection::SetConnected(bool value)
{
    if (value == Connected())
        return;
    // Opening and closing both start from level 0, so a level left by an ended connection cannot
    // block the next BeginTrans.
    FTransactionLevel = 0;
    if (!value) {
        // Because the pointer is moved out first, this object already counts as disconnected if
        // Disconnect raises.
        const std::shared_ptr<TOdbcConnection> connection = std::move(FConnectionObject);
        connection->Disconnect();
        return;
    }
    // A connection that failed to open is simply dropped.
    std::shared_ptr<TOdbcConnection> connection = TOdbcConnection::Create();
    connection->Open(OdbcConnectionString(FConnectionString));
    FConnectionObject = std::move(connection);
}

std::shared_ptr<TOdbcConnection> &TADOConnection::CheckedConnection()
{
    if (!FConnectionObject)
        throw ECustomException(QStringLiteral("Operation is not allowed when the object is closed."));
    return FConnectionObject;
}

int TADOConnection::BeginTrans()
{
    std::shared_ptr<TOdbcConnection> &connection = CheckedConnection();
    if (FTransactionLevel > 0)
        throw ECustomException(QStringLiteral("A transaction is already open on this connection."));
    // Autocommit goes off before the level rises: if this raises, the level is still 0.
    connection->SetAutoCommit(false);
    FTransactionLevel = 1;
    return FTransactionLevel;
}

void TADOConnection::EndTrans(bool commit)
{
    std::shared_ptr<TOdbcConnection> &connection = CheckedConnection();
    connection->EndTransaction(commit);
    // Level 1 drops to 0 and autocommit returns; at level 0 nothing changes here. An error from
    // EndTransaction skips this step, so the transaction still counts as open.
    if (FTransactionLevel > 0 && --FTransactionLevel == 0)
        connection->SetAutoCommit(true);
}

void TADOConnection::CommitTrans()
{
    EndTrans(true);
}

void TADOConnection::RollbackTrans()
{
    EndTrans(false);
}

std::unique_ptr<TAdoRowset> TADOConnection::OpenSchemaTables()
{
    return ReadTablesRowset(*CheckedConnection());
}

std::unique_ptr<TAdoRowset> TADOConnection::OpenSchemaColumns(const QString &schema, const QString &table)
{
    return ReadColumnsRowset(*CheckedConnection(), schema, table);
}

std::unique_ptr<TAdoRowset> TADOConnection::OpenSchemaIndexes(const QString &schema, const QString &table)
{
    return ReadIndexesRowset(*CheckedConnection(), schema, table);
}

} // namespace Tallowin
