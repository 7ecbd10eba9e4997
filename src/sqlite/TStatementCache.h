// Compiled statements a connection keeps for reuse, so that a statement run once per row, or a
// question the connection asks after every statement, is compiled once.
#pragma once

#include "sqlite/TStatementGuards.h"

#include <QString>

#include <vector>

struct sqlite3_stmt;

namespace Tallowin {

class TSQLite3Driver;

/// Statements kept by their text, at most Capacity of them; owned by its connection, used on
/// the connection's thread.
///
/// Invariants:
///  1. A kept statement is reset with every parameter NULL, as a freshly compiled one is.
///  2. A statement in use is out of the cache: Take hands it to the caller, GiveBack returns it.
///     A nested use of the same text finds none and compiles its own, and a Clear during the use
///     cannot finalize it.
///  3. Each statement is finalized through the driver that compiled it: by Clear, by eviction of
///     the least recently returned one when a new text finds the cache full, or when the cache
///     goes. The connection clears it before it closes its handle and whenever the list of its
///     databases or its schema changes.
class TStatementCache
{
public:
    static constexpr int Capacity = 16;

    TStatementCache() = default;
    TStatementCache(const TStatementCache &) = delete;
    TStatementCache &operator=(const TStatementCache &) = delete;

    int Count() const { return static_cast<int>(FEntries.size()); }
    /// Whether statement is one of those kept.
    bool Holds(const sqlite3_stmt *statement) const;
    /// The statement kept for sql, taken out of the cache; an empty guard when none is kept.
    TStatementGuard Take(const QString &sql, const TSQLite3Driver &driver);
    /// Resets the statement, sets its parameters to NULL and keeps it for sql; an empty guard
    /// is ignored, and a text already kept keeps its own (the one given is finalized).
    void GiveBack(const QString &sql, TStatementGuard statement, const TSQLite3Driver &driver);
    /// Finalizes every statement kept.
    void Clear() { FEntries.clear(); }

    /// The one statement the connection found in the short write text script, when script is
    /// among the last SplitCapacity remembered; null otherwise. Rows written in turn through a
    /// few texts (rows that leave out a column in turn) need not split their text again. What a
    /// text splits into depends on the text alone, so Clear leaves these.
    const QString *FindSplit(const QString &script) const;
    /// Remembers statement as the one statement of script, forgetting the least recently
    /// remembered text when SplitCapacity are.
    void RememberSplit(const QString &script, const QString &statement);
    static constexpr int SplitCapacity = 4;

private:
    struct TSplit
    {
        QString Script;
        QString Statement;
    };
    // Least recently remembered first.
    std::vector<TSplit> FSplits;

    struct TEntry
    {
        QString SQL;
        TStatementGuard Statement;
    };
    // Least recently returned first.
    std::vector<TEntry> FEntries;
};

} // namespace Tallowin
