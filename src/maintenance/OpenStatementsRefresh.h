// One refresh of the open statements window as a plain function: which prepared statements and
// lock holds the program has on its open databases, which of them hold a lock and for how long,
// and the summary line that tells whether another program can write.
#pragma once

#include "sqlite/TLockWatch.h"

#include <QList>
#include <QString>

#include <vector>

namespace Tallowin {

class TDLSQLiteDatabase;
class TMetadataList;
class TStatementHoldTimes;

/// One open database as the refresh reads it: its alias and its connection (not owned; null
/// when it has none).
struct TStatementSource
{
    QString Alias;
    TDLSQLiteDatabase *Database = nullptr;
};

/// A row of the window, a value.
struct TOpenStatementRow
{
    /// The database alias, or the owner of a lock hold.
    QString Database;
    /// "yes" when holding, else empty.
    QString Holding;
    /// Seconds held as "%ds", or empty.
    QString Held;
    /// The statement's SQL, or what a lock hold guards.
    QString SQL;
};

/// What one refresh found, a value.
struct TOpenStatementsState
{
    QList<TOpenStatementRow> Rows;
    int Open = 0;
    int Holding = 0;
    /// Statements neither busy nor the connection's own (cached ones).
    int Hidden = 0;
    /// The holders, each once, joined with ", ".
    QString Holders;
    QString Summary;
};

/// The entries of the list in list order (an entry without a connection has a null Database).
std::vector<TStatementSource> StatementSources(const TMetadataList *list);

/// One refresh: every open statement of every source with a connection, then every lock hold of
/// the snapshot, timed through times (BeginPass and EndPass included) against now (a day count).
/// Rows of statements that are neither the connection's own nor busy are left out unless
/// showAll. Main thread (the connections' thread).
TOpenStatementsState CollectOpenStatements(const std::vector<TStatementSource> &sources,
                                           const std::vector<TLockHold> &holds, bool showAll,
                                           TStatementHoldTimes &times, double now);

} // namespace Tallowin
