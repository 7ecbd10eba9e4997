// How many connections of each SQLite driver have an engine handle open, so that nobody replaces a
// library under open connections.
#pragma once

namespace Tallowin {

class TSQLite3Driver;

/// Connections with an engine handle of driver open. Any thread.
int OpenConnectionCount(const TSQLite3Driver &driver);
/// Called by a connection right after the engine gave it a handle, and after it closed that handle.
void NoteConnectionOpened(const TSQLite3Driver &driver);
void NoteConnectionClosed(const TSQLite3Driver &driver);

} // namespace Tallowin
