// The driver that captures the engine's extension API table right after a library is loaded.
#pragma once

#include "sqlite/TSQLite3Driver.h"

namespace Tallowin {

/// A driver that knows the engine's own `sqlite3_api_routines` table (read, never written).
/// Owned like its base; main thread. Lock/Unlock serialise the capture and the extension
/// inventory, both of which replace the engine's process-wide auto-extension list for a moment.
class TSQLite3DriverHack : public TSQLite3Driver
{
    Q_OBJECT

public:
    Q_INVOKABLE TSQLite3DriverHack() = default;
    ~TSQLite3DriverHack() override;

    /// The engine's extension API table; nullptr when not captured (or no library is loaded).
    const sqlite3_api_routines *ApiRoutines() const { return FApiRoutines; }

    static void Lock();
    static void Unlock();

protected:
    void AfterLoadLibrary() override;
    void BeforeUnloadLibrary() override;
    /// Registers a capture entry point, opens ":memory:" so that the engine runs it, keeps the
    /// table it was handed and resets the engine's auto-extension list.
    virtual void CaptureApiRoutines();

private:
    const sqlite3_api_routines *FApiRoutines = nullptr;
};

} // namespace Tallowin
