// Builds the plan of a text's statements from EXPLAIN QUERY PLAN on a connection, with the
// findings and the index suggestions drawn from it.
#pragma once

#include "tabs/TQueryPlan.h"

#include <QString>

#include <memory>

namespace Tallowin {

class TDLSQLiteDatabase;

/// Explains statements on a connection it is given (not owned), on that connection's thread.
/// Nothing it derives is ever run: a suggested CREATE INDEX is only text for the user.
class TQueryPlanBuilder
{
public:
    /// The plan of every statement of text, the first beginning on firstLine (1-based). A
    /// statement the engine cannot explain keeps the engine's message and adds nothing else;
    /// the others are still explained. The caller owns the plan.
    static std::unique_ptr<TQueryPlan> Build(TDLSQLiteDatabase &connection, const QString &text, int firstLine);

    /// The CREATE INDEX statement that would serve the temporary index of detail on tableName,
    /// or empty when none can be derived safely: tableName must be a plain name of a table of
    /// main only, and every column of the detail's "(a=? AND b>?)" part a column of it. Errors
    /// while reading the schema only suppress the suggestion.
    static QString SuggestIndex(TDLSQLiteDatabase &connection, const QString &tableName, const QString &detail);
};

} // namespace Tallowin
