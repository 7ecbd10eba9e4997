// The engine's UTF-16 texts as QString: names, declared types and messages (zero-terminated)
// and column values (with their byte length); the statement texts of the profile event.
#pragma once

#include <QString>

struct sqlite3_stmt;

namespace Tallowin {

class TSQLite3Driver;

/// A zero-terminated UTF-16 text of the engine; empty for a null pointer.
inline QString Utf16Text(const void *text)
{
    return text != nullptr ? QString::fromUtf16(static_cast<const char16_t *>(text)) : QString();
}

/// The current row's value of a column as text, embedded zeros included; empty for NULL.
QString ColumnText16(const TSQLite3Driver &driver, sqlite3_stmt *statement, int column);

/// Whether the engine's zero-terminated UTF-8 text is exactly text, answered for texts of ASCII
/// characters only: any other character gives false.
bool IsSameAsciiText(const char *utf8, const QString &text);

/// Notes sql as the text of the statement this thread compiled last, for ProfiledStatementText.
/// A text that owns no counted copy of its characters (raw or static data) or is longer than a
/// statement commonly is, is not kept: the note must neither outlive its characters nor keep a
/// large script alive.
void NoteCompiledStatementText(const QString &sql);
/// The engine's UTF-8 text of a finished statement as text: the text noted last on this thread
/// when it is the same (so the event shares its characters), else the text converted.
QString ProfiledStatementText(const char *utf8);

} // namespace Tallowin
