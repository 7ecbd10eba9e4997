// The engine's UTF-16 texts as QString: names, declared types and messages (zero-terminated)
// and column values (with their byte length).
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

} // namespace Tallowin
