// Private to the connection's statement runs: a write that ran while this connection held the
// write lock of every database it has open cannot have moved a schema or data version.
#pragma once

#include <QStringList>

struct sqlite3;

namespace Tallowin {
class TSQLite3Driver;
}

namespace Tallowin::ChangeCheck {

/// Whether the connection holds the write lock of every database in its list ("name=file"
/// lines) but the temporary one, which is its own; false without the engine's txn_state.
bool HoldsEveryWriteLock(const TSQLite3Driver &driver, sqlite3 *handle, const QStringList &databases);

/// The connection whose current change check may take its last seen versions as they are;
/// set only around the end of such a write and cleared before any other statement runs.
extern thread_local const void *VersionsUnchangedFor;

/// Sets VersionsUnchangedFor for a scope and clears it on every way out.
class TVersionsUnchangedScope
{
public:
    explicit TVersionsUnchangedScope(const void *connection) { VersionsUnchangedFor = connection; }
    ~TVersionsUnchangedScope() { VersionsUnchangedFor = nullptr; }
    TVersionsUnchangedScope(const TVersionsUnchangedScope &) = delete;
    TVersionsUnchangedScope &operator=(const TVersionsUnchangedScope &) = delete;
};

} // namespace Tallowin::ChangeCheck
