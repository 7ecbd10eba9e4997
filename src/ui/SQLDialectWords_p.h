// The word lists of the SQL highlighter's dialects other than SQLite's keywords.
#pragma once

#include "ui/TQeltSynSQLSyn.h"

namespace Tallowin {

/// The comma-separated words of one kind in one dialect as written (any case); empty when the
/// dialect has no list for the kind. SQLite's keywords come from the SQL layer, not from here.
QString DialectWords(TQeltSynSQLSyn::TSQLDialect dialect, TQeltSynSQLSyn::TtkTokenKind kind);

/// SQLite's built-in functions (113 names).
QString SQLiteFunctionWords();

} // namespace Tallowin
