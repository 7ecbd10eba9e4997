// Tells SQLite's syntax-error messages apart, so that tests can check what kind of error the
// engine reported without comparing whole texts.
#pragma once

#include <QString>

namespace Tallowin::Test {

/// The kinds of syntax error SQLite reports while preparing a statement.
enum class TSQLiteSyntaxErrorKind {
    None,              ///< not a syntax error (or no error)
    NearToken,         ///< near "X": syntax error
    UnrecognizedToken, ///< unrecognized token: "X"
    IncompleteInput,   ///< incomplete input
};

/// A classified message: its kind and the token the engine quoted (empty for incomplete input).
struct TSQLiteSyntaxError
{
    TSQLiteSyntaxErrorKind Kind = TSQLiteSyntaxErrorKind::None;
    QString Token;
};

/// Classifies an engine message (as sqlite3_errmsg gives it; a prefix before it is allowed).
TSQLiteSyntaxError ClassifySQLiteSyntaxError(const QString &message);

/// Whether the message is any of SQLite's syntax errors.
bool IsSQLiteSyntaxError(const QString &message);

} // namespace Tallowin::Test
