// Built-in English texts of the engine's result codes and the routines that turn the
// engine's byte offset of an error into a character position, a token length and an excerpt.
#pragma once

#include <QString>

namespace Tallowin {

/// The built-in text of a result code; an unlisted extended code falls back to its primary code.
QString SQLiteErrorText(int code);

/// 1-based UTF-16 index of the character at the engine's byte offset into the UTF-8 form of sql;
/// 0 when the offset is negative, sql is empty, or the offset lies beyond the text.
int Utf8OffsetToCharIndex(const QString &sql, int byteOffset);

/// Length of the token that starts at the 1-based position (quoted token, name run, else 1).
int TokenLengthAt(const QString &sql, int position);

/// "Error at line %d, column %d of the statement:" plus an indented excerpt of that line;
/// empty when position lies outside the text.
QString FormatErrorPosition(const QString &sql, int position);

} // namespace Tallowin
