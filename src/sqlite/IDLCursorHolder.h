// A reader that keeps an engine statement of a connection open (an open result grid).
#pragma once

struct sqlite3_stmt;

namespace Tallowin {

/// Implemented by the SQL dataset, which registers itself with its connection while attached
/// to it and unregisters before it goes. Called on the connection's thread only.
class IDLCursorHolder
{
public:
    virtual ~IDLCursorHolder() = default;

    /// Gives the statement up (finalize or reset) unless a load is running.
    virtual void ReleaseCursor() = 0;
    /// The reader is stepping its statement right now.
    virtual bool IsLoading() const = 0;
    /// The statement the reader holds, null when none.
    virtual sqlite3_stmt *CursorStatement() const = 0;
};

} // namespace Tallowin
