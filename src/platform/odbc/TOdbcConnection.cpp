/*
 * Manages an ODBC environment with one connection and turns failed calls into EOdbcError through
 * Check. The constructor allocates both handles, Open connects, and CreateStatement hands out
 * statements whose raw addresses are kept in FStatements. Disconnect uses that set to release the
 * statements before the connection closes, and the destructor runs it before freeing the handles.
 */
#include "platform/odbc/TOdbcConnection.h"

#include "platform/odbc/EOdbcError.h"
#include "platform/odbc/OdbcHandles_p.h"
#include "platform/odbc/TOdbcStatement.h"

#include <QStringList>

#include <odbcinst.h>

namespace Tallowin {

namespace OdbcDetail {

void Check(SQLRETURN code, SQLSMALLINT handleType, SQLHANDLE handle, const char *call)
{
    // SQL_NO_DATA passes as well, so callers that care about an empty result must look at the code
    // themselves.
    if (Succeeded(code) || code == SQL_NO_DATA)
        return;
    QStringList records;
    QString firstState;
    // Diagnostic records count from 1, and the loop ends when no further one can be read. With a
    // null handle it is skipped.
    for (SQLSMALLINT record = 1; handle != nullptr; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN diag = SQLGetDiagRecW(handleType, handle, record, state, &nativeError, message,
                                              SQLSMALLINT(std::size(message)), &length);
        if (!Succeeded(diag))
            break;
        const QString stateText = FromWide(state, 5);
        if (firstState.isEmpty())
            firstState = stateText;
        // The length is that of the full message, which can exceed the buffer; at most 1023
        // characters were stored.
        const qsizetype shown = std::min<qsizetype>(length, qsizetype(std::size(message)) - 1);
        records.append(QLatin1Char('[') + stateText + QStringLiteral("] ") + FromWide(message, shown));
    }
    // Without records the error still names the call and its code, but its SQLSTATE stays empty.
    if (records.isEmpty())
        records.append(QStringLiteral("%1 failed with return code %2").arg(QLatin1String(call)).arg(code));
    throw EOdbcError(records.join(QLatin1Char('\n')), firstState);
}

} // namespace OdbcDetail

using namespace OdbcDetail;

// A connection has to belong to a shared_ptr, because CreateStatement calls shared_from_this.
std::shared_ptr<TOdbcConnection> TOdbcConnection::Create()
{
    return std::make_shared<TOdbcConnection>(TPrivate());
}

TOdbcConnection::TOdbcConnection(TPrivate)
{
    SQLHENV environment = SQL_NULL_HENV;
    // There is no handle yet to read diagnostics from, so the message is fixed.
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        throw EOdbcError(QStringLiteral("Could not allocate an ODBC environment"), QString());
    FEnvironment = environment;
    // Must come before the connection is allocated: the driver manager refuses that until the
    // version is set.
    Check(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, environment, "SQLSetEnvAttr");
    SQLHDBC connection = SQL_NULL_HDBC;
    // The new handle does not exist if this fails, so the records are read from its parent, the
    // environment.
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "SQLAllocHandle");
    FConnection = connection;
}

TOdbcConnection::~TOdbcConnection()
{
    // The order matters: ODBC does not free a connection that is still connected, nor an
    // environment that still has connections.
    Disconnect();
    if (FConnection != nullptr)
        SQLFreeHandle(SQL_HANDLE_DBC, FConnection);
    if (FEnvironment != nullptr)
        SQLFreeHandle(SQL_HANDLE_ENV, FEnvironment);
}

namespace {

// The driver manager's wide connect does not expand a file data source (FILEDSN=): its
// entries are read here and take the attribute's place.
QString ExpandFileDataSource(const QString &connectionString)
{
    const QStringList attributes = connectionString.split(QLatin1Char(';'));
    QStringList expanded;
    bool found = false;
    for (const QString &attribute : attributes) {
        const qsizetype equals = attribute.indexOf(QLatin1Char('='));
        // Only the first FILEDSN attribute is replaced; everything else is copied as it stands.
        // "FILEDSN=/x.dsn;UID=u" becomes the file's entries followed by "UID=u".
        if (found || equals < 0 ||
            attribute.left(equals).trimmed().compare(QLatin1String("FILEDSN"), Qt::CaseInsensitive) != 0) {
            expanded.append(attribute);
            continue;
        }
        found = true;
        const QString file = attribute.mid(equals + 1).trimmed();
        SQLWCHAR entries[4096] = {};
        WORD length = 0;
        if (!SQLReadFileDSNW(reinterpret_cast<LPCWSTR>(WideText(file)), reinterpret_cast<LPCWSTR>(u"ODBC"), nullptr,
                             reinterpret_cast<LPWSTR>(entries), WORD(std::size(entries)), &length))
            throw EOdbcError(QStringLiteral("[IM002] The file data source \"%1\" cannot be read").arg(file),
                             QStringLiteral("IM002"));
        expanded.append(FromWide(entries, std::min<qsizetype>(length, qsizetype(std::size(entries)) - 1)));
    }
    return found ? expanded.join(QLatin1Char(';')) : connectionString;
}

} // namespace

void TOdbcConnection::Open(const QString &connectionString)
{
    const QString expanded = ExpandFileDataSource(connectionString);
    SQLWCHAR completed[1024] = {};
    SQLSMALLINT completedLength = 0;
    // SQL_DRIVER_NOPROMPT keeps the driver from opening a dialog, so missing details are an error.
    Check(SQLDriverConnectW(FConnection, nullptr, WideText(expanded), SQL_NTS, completed,
                            SQLSMALLINT(std::size(completed)), &completedLength, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, FConnection, "SQLDriverConnectW");
    // Reached only when Check did not throw, so Disconnect skips SQLDisconnect after a failed
    // first attempt.
    FOpen = true;
}

void TOdbcConnection::Disconnect()
{
    // SQLDisconnect frees the statements itself; their handles must not be freed again later.
    const std::set<TOdbcStatement *> statements = FStatements;
    // Runs over a copy, so FStatements may change while statements are being released.
    for (TOdbcStatement *statement : statements)
        statement->Release();
    // Makes a second call harmless, such as the destructor's after an explicit Disconnect.
    if (FOpen) {
        FOpen = false;
        SQLDisconnect(FConnection);
    }
}

void TOdbcConnection::SetAutoCommit(bool on)
{
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    // The attribute is an integer passed in the pointer argument itself, not the address of one.
    Check(SQLSetConnectAttrW(FConnection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, FConnection, "SQLSetConnectAttrW");
}

void TOdbcConnection::EndTransaction(bool commit)
{
    // Given the connection handle, this ends the transaction of this connection alone.
    Check(SQLEndTran(SQL_HANDLE_DBC, FConnection, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, FConnection,
          "SQLEndTran");
}

QString TOdbcConnection::SearchPatternEscape() const
{
    SQLWCHAR escape[8] = {};
    SQLSMALLINT length = 0;
    // This call measures its buffer and result in bytes, not characters. A one-character escape
    // reports 2 bytes, which the division below turns into length 1.
    if (!Succeeded(SQLGetInfoW(FConnection, SQL_SEARCH_PATTERN_ESCAPE, escape, SQLSMALLINT(sizeof(escape)), &length)))
        return {};
    return FromWide(escape, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 7));
}

std::shared_ptr<TOdbcStatement> TOdbcConnection::CreateStatement()
{
    auto statement = std::make_shared<TOdbcStatement>(shared_from_this());
    // The set does not own the statement; the caller's shared_ptr does.
    FStatements.insert(statement.get());
    return statement;
}

} // namespace Tallowin
