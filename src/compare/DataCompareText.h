// How the data comparison shows values (kinds, control characters, column blocks) and how the
// synchronisation script writes quote()'s literals so that every statement stays on one line.
// Pure functions, any thread.
#pragma once

#include <QString>

namespace Tallowin {

/// "BLOB, n bytes" for "blob", "NULL" for "null", "text, n characters" for "text" (kinds
/// compared ignoring case); any other kind unchanged.
QString ValueKindText(const QString &kind, qint64 size);

/// A tab as "\t", a line feed as "\n", a carriage return as "\r", every other character below 32
/// as "\x" and two upper-case hexadecimal digits; all else unchanged.
QString ShowControlCharacters(const QString &text);

/// "-- " and the column, a line break, the value with every control character except CR and LF
/// made visible, and two line breaks (each CR LF).
QString ColumnTextBlock(const QString &column, const QString &value);

/// quote()'s output unchanged, except a quoted text holding CR or LF: its pieces stay quoted
/// texts and each run of line-break characters becomes "char(13, 10)" and the like, joined with
/// " || " (empty pieces left out).
QString SQLLiteral(const QString &quoted);

} // namespace Tallowin
