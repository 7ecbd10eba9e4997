// One ODBC connection with its own environment: opened from a connection string without
// prompting, with autocommit switched and transactions ended.
#pragma once

#include <QString>

#include <memory>
#include <set>

namespace Tallowin {

class TOdbcStatement;

/// An environment (ODBC 3) and a connection handle. Made through Create and shared with the
/// statements made on it, which keep it alive; Disconnect first frees the handles of those
/// statements (which then refuse every call), then disconnects. Handles are freed when the last
/// owner goes. Main thread only.
class TOdbcConnection : public std::enable_shared_from_this<TOdbcConnection>
{
    struct TPrivate
    {};

public:
    /// Allocates the environment and the connection handle; raises EOdbcError when that fails.
    static std::shared_ptr<TOdbcConnection> Create();
    explicit TOdbcConnection(TPrivate);
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection &) = delete;
    TOdbcConnection &operator=(const TOdbcConnection &) = delete;

    /// SQLDriverConnectW with SQL_DRIVER_NOPROMPT; raises the driver's error.
    void Open(const QString &connectionString);
    bool IsOpen() const { return FOpen; }
    /// Frees the statements' handles, then disconnects; nothing when not open.
    void Disconnect();

    /// SQL_ATTR_AUTOCOMMIT on or off.
    void SetAutoCommit(bool on);
    /// SQLEndTran on the connection: commit or roll back.
    void EndTransaction(bool commit);
    /// The driver's escape character of catalog search patterns (SQL_SEARCH_PATTERN_ESCAPE);
    /// empty when it has none.
    QString SearchPatternEscape() const;

    /// A new statement handle on the open connection.
    std::shared_ptr<TOdbcStatement> CreateStatement();

    void *Handle() const { return FConnection; }

private:
    friend class TOdbcStatement;
    void Forget(TOdbcStatement *statement) { FStatements.erase(statement); }

    void *FEnvironment = nullptr; // SQLHENV, owned
    void *FConnection = nullptr;  // SQLHDBC, owned
    bool FOpen = false;
    std::set<TOdbcStatement *> FStatements; // not owned: they unregister when they go
};

} // namespace Tallowin
