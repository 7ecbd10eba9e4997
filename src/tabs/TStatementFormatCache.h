// The SQL formatter over a script, one statement at a time, keeping each statement's rendering
// so that a schema change re-renders only the statements it touched.
#pragma once

#include <QHash>
#include <QString>

namespace Tallowin {

/// Renders a script as ReformatSQL does: every statement parsed and rendered again, each followed
/// by ";" and two CR LF. The script is cut with SplitSQLScript and each statement's rendering is
/// kept under its exact text; after each call only the statements of that script are kept. When a
/// statement does not parse, the whole text goes through ReformatSQL, so the error raised is the
/// one of the whole script (ECustomException); the statements rendered before it stay kept. Main
/// thread (not thread-safe).
class TStatementFormatCache
{
public:
    /// The rendering of sql; throws as ReformatSQL.
    QString Format(const QString &sql);
    /// The statements whose rendering is kept.
    int Count() const { return int(FRenderings.size()); }
    /// Statements rendered (parsed) by the last Format call.
    int LastParsedCount() const { return FLastParsedCount; }
    void Clear();

private:
    QHash<QString, QString> FRenderings;
    int FLastParsedCount = 0;
};

} // namespace Tallowin
