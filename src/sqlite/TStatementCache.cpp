/*
 * Keeps compiled statements and remembered script splits in two small vectors whose oldest entries
 * stand at the front. A statement leaves with Take and comes back through GiveBack, so ownership
 * moves with its guard; lookups go by exact text.
 */
#include "sqlite/TStatementCache.h"

#include "sqlite/TSQLite3Driver.h"

#include <algorithm>

#include <sqlite3.h>

namespace Tallowin {

bool TStatementCache::Holds(const sqlite3_stmt *statement) const
{
    return std::any_of(FEntries.begin(), FEntries.end(),
                       [statement](const TEntry &entry) { return entry.Statement.Get() == statement; });
}

TStatementGuard TStatementCache::Take(const QString &sql, const TSQLite3Driver &driver)
{
    // Searched from the most recently returned end: a statement run per row is found first.
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
        if (it->SQL == sql) {
            TStatementGuard statement = std::move(it->Statement);
            // The base() of a reverse iterator points one element past it, so stepping on first
            // gives the forward iterator of this very entry.
            FEntries.erase(std::next(it).base());
            return statement;
        }
    }
    return TStatementGuard(driver);
}

void TStatementCache::GiveBack(const QString &sql, TStatementGuard statement, const TSQLite3Driver &driver)
{
    if (!statement)
        return;
    const auto kept =
        std::find_if(FEntries.begin(), FEntries.end(), [&sql](const TEntry &entry) { return entry.SQL == sql; });
    // Nested uses of one text can both come back; returning before the eviction below avoids
    // dropping another entry for nothing.
    if (kept != FEntries.end())
        return;
    sqlite3_stmt *handle = statement.Get();
    // The reset comes first, because binding to a statement still being stepped fails, and a reset
    // alone leaves the old values bound.
    driver.sqlite3_reset(handle);
    // A kept statement holds no copies of its last values; a library without clear_bindings
    // gets the same effect one parameter at a time.
    if (driver.sqlite3_clear_bindings != nullptr) {
        driver.sqlite3_clear_bindings(handle);
    } else {
        const int parameters = driver.sqlite3_bind_parameter_count(handle);
        for (int i = 1; i <= parameters; ++i)
            driver.sqlite3_bind_null(handle, i);
    }
    if (static_cast<int>(FEntries.size()) >= Capacity)
        FEntries.erase(FEntries.begin());
    FEntries.push_back({sql, std::move(statement)});
}

const QString *TStatementCache::FindSplit(const QString &script) const
{
    for (auto it = FSplits.rbegin(); it != FSplits.rend(); ++it) {
        // The pointer leads into FSplits, so a later RememberSplit can invalidate it.
        if (it->Script == script)
            return &it->Statement;
    }
    return nullptr;
}

void TStatementCache::RememberSplit(const QString &script, const QString &statement)
{
    if (static_cast<int>(FSplits.size()) >= SplitCapacity)
        FSplits.erase(FSplits.begin());
    FSplits.push_back({script, statement});
}

} // namespace Tallowin
