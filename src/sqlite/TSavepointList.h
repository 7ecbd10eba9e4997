// The names of the savepoints a connection has open, kept in step with the SAVEPOINT,
// RELEASE, ROLLBACK and COMMIT statements it executes.
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

/// Open savepoints in the order they were opened, innermost last. Owned by its connection and
/// used on the connection's thread.
///
/// Invariants:
///  1. Names may repeat; every lookup takes the last (innermost) entry, comparing ignoring case.
///  2. RELEASE removes the found entry and everything after it; ROLLBACK TO keeps the found entry
///     (the savepoint stays open) and removes everything after it; a name not in the list
///     changes nothing.
///  3. A plain ROLLBACK and a COMMIT empty the list; so does every statement that leaves the
///     connection in autocommit mode (the connection takes care of that).
class TSavepointList
{
public:
    int Count() const { return static_cast<int>(FNames.size()); }
    /// The name at index (0 is the outermost).
    const QString &Item(int index) const { return FNames.at(index); }
    const QStringList &Names() const { return FNames; }
    /// Index of the last entry equal to name (ignoring case), -1 when absent.
    int IndexOfSavepoint(const QString &name) const;

    void Savepoint(const QString &name);
    void Release(const QString &name);
    /// An empty name is a plain ROLLBACK: the list is emptied.
    void Rollback(const QString &name);
    void Clear() { FNames.clear(); }

private:
    QStringList FNames;
};

} // namespace Tallowin
