// The base of the system's database connections: the alias under which the application
// shows a database, and the transaction and table operations every connection offers.
#pragma once

#include "platform/dataaccess/TCustomConnection.h"

#include <QString>

#include <functional>

namespace Tallowin {

class TBaseDatabase;

/// Fired after the alias changed, with the old alias.
using TRenameAliasEvent = std::function<void(TBaseDatabase *sender, const QString &oldAlias)>;

/// A connection with an alias, transactions and table operations. A QObject owned by its
/// creator; used on the thread that created it.
class TBaseDatabase : public TCustomConnection
{
    Q_OBJECT
    Q_PROPERTY(QString AliasName READ AliasName WRITE SetAliasName)

public:
    using TCustomConnection::TCustomConnection;

    const QString &AliasName() const { return FAliasName; }
    /// Stores the alias and fires OnRenameAlias when it changed.
    void SetAliasName(const QString &value);

    virtual bool GetInTransaction() const = 0;
    virtual void BeginTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    /// Whether a table of that name (possibly "schema.name") exists.
    virtual bool TableExists(const QString &tableName) = 0;
    virtual void DropTable(const QString &tableName) = 0;
    virtual void DropView(const QString &viewName) = 0;

    TRenameAliasEvent OnRenameAlias;

protected:
    /// Raises OnRenameAlias; descendants that publish events of their own raise them here too.
    virtual void DoRenameAlias(const QString &oldAlias);

private:
    QString FAliasName;
};

} // namespace Tallowin
