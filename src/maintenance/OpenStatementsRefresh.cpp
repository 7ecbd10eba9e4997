/*
 * Builds the rows, counts and summary of the open statements window in one pass. StatementSources
 * turns the metadata list into pairs of alias and connection; CollectOpenStatements walks their
 * statements and then the lock holds, and both feed the same counters, holder list and row filter.
 * Timing goes through the caller's TStatementHoldTimes, between one BeginPass and one EndPass.
 */
#include "maintenance/OpenStatementsRefresh.h"

#include "maintenance/TStatementHoldTimes.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace Tallowin {

namespace {

// The context name is part of the lookup key; translations are found only under the same name.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TfrmOpenStatements", text);
}

const QString HolderSeparator = QStringLiteral(", ");

void AddHolder(QString &holders, const QString &name)
{
    // Whole names are compared after splitting, because a substring test would find "main" inside
    // "main2" and drop it.
    if (holders.split(HolderSeparator).contains(name))
        return;
    if (!holders.isEmpty())
        holders += HolderSeparator;
    holders += name;
}

} // namespace

std::vector<TStatementSource> StatementSources(const TMetadataList *list)
{
    std::vector<TStatementSource> sources;
    if (!list)
        return sources;
    for (int i = 0; i < list->Count(); ++i) {
        const TDLSQLiteMetadata *metadata = list->Items(i);
        sources.push_back({metadata->AliasName(), metadata->Database()});
    }
    return sources;
}

TOpenStatementsState CollectOpenStatements(const std::vector<TStatementSource> &sources,
                                           const std::vector<TLockHold> &holds, bool showAll,
                                           TStatementHoldTimes &times, double now)
{
    TOpenStatementsState state;
    times.BeginPass();
    // The guard closes the pass even when reading a connection throws.
    const auto endPass = qScopeGuard([&times] { times.EndPass(); });
    const auto addRow = [&state, showAll](const QString &database, const QString &held, const QString &sql, bool own,
                                          bool busy) {
        // The filter drops only the row; the caller has already counted the entry.
        if (!own && !busy && !showAll)
            return;
        state.Rows.append(TOpenStatementRow{database, busy ? QStringLiteral("yes") : QString(), held, sql});
    };
    for (const TStatementSource &source : sources) {
        if (!source.Database)
            continue;
        for (const TOpenStatement &statement : source.Database->GetOpenStatements()) {
            ++state.Open;
            const bool busy = source.Database->StatementIsBusy(statement.Statement);
            const bool own = source.Database->IsOwnStatement(statement.Statement);
            const QString key = TStatementHoldTimes::KeyFor(source.Alias, statement.SQL, statement.Statement);
            if (busy) {
                ++state.Holding;
                AddHolder(state.Holders, source.Alias);
            } else if (!own) {
                // An idle statement of the connection itself counts as open only. With one busy,
                // one own idle and three cached statements, Open is 5, Holding 1 and Hidden 3, and
                // two rows appear unless showAll is set.
                ++state.Hidden;
            }
            addRow(source.Alias, HeldText(times, key, busy, now), statement.SQL, own, busy);
        }
    }
    for (const TLockHold &hold : holds) {
        ++state.Open;
        ++state.Holding;
        AddHolder(state.Holders, hold.Owner);
        // Passing own and busy as true gets a lock hold past the filter whatever showAll says. Its
        // token serves as the timing key.
        addRow(hold.Owner, HeldText(times, QString::number(hold.Token), true, now, hold.Since), hold.What, true, true);
    }
    // The holding text takes its three values in a single arg call, so a "%1" inside an alias is
    // not replaced in turn.
    if (state.Holding < 1)
        state.Summary =
            Tr("%1 open, none holding. Another application can read and write every open database.").arg(state.Open);
    else
        state.Summary = Tr("%1 open, %2 holding. Another application cannot write to: %3")
                            .arg(QString::number(state.Open), QString::number(state.Holding), state.Holders);
    if (!showAll && state.Hidden > 0)
        state.Summary += QLatin1Char(' ') + Tr("(%1 not shown, holding nothing)").arg(state.Hidden);
    return state;
}

} // namespace Tallowin
