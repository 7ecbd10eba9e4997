// Cutting scripts into single statements (CREATE TRIGGER bodies kept whole), with a small
// process-wide cache of recent results, and the re-layout of SQL text into normalised lines.
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

/// The statements of a script, in order, each exactly as written (an empty text gives none).
/// A text holding both "CREATE" and "TRIGGER" (any case) goes through `SplitTriggerScript`,
/// any other through `SplitPlainScript`. Results are cached (64 scripts, oldest evicted first)
/// under one lock; safe to call from any thread.
QStringList SplitSQLScript(const QString &text);

/// The statements SplitSQLScript gives, without the cache: for a text that is split once, such
/// as the pieces of a long script read in turn.
QStringList SplitSQLScriptUncached(const QString &text);

/// The statement under a caret, cut at the caret: head is the last statement of before (empty
/// when it ends with ";", the caret then stands behind a complete statement) and tail is what
/// follows it of the first statement of head + after. Blanks that the token splitter gives as
/// an item of their own after an unfinished statement belong to that statement.
void SplitStatementAtCaret(const QString &before, const QString &after, QString &head, QString &tail);

/// The character splitter: cuts at ";" outside quotes ("", '', []) and comments (--, /* */, //);
/// leading whitespace and comments belong to the next statement. Backquotes are ordinary here.
/// Used by `SplitSQLScript`; public for its tests.
QStringList SplitPlainScript(const QString &text);

/// The token splitter: keeps a CREATE TRIGGER from its head through its closing END; whole and
/// drops whitespace and comments between statements (trailing text is an item of its own).
/// Used by `SplitSQLScript`; public for its tests.
QStringList SplitTriggerScript(const QString &text);

/// The text re-laid from its tokens (comments dropped, single blanks, a CR LF after every 21
/// tokens, no blank around "."), trimmed.
QString ReflowSQLText(const QString &text);

/// The number of scripts in the split cache (for tests).
int SplitCacheCount();

/// Whether the split cache holds the script (for tests).
bool SplitCacheContains(const QString &text);

/// Empties the split cache (for tests and benchmarks).
void ClearSplitCache();

} // namespace Tallowin
