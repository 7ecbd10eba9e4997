// The driver that keeps its own list of auto-extensions: listed, suspended and resumed,
// re-registered after a reset, their libraries freed only after the engine is gone.
#pragma once

#include "sqlite/TExtensionList.h"
#include "sqlite/TSQLite3DriverHack.h"

#include <vector>

namespace Tallowin {

/// Auto-extension bookkeeping on top of the API capture. Owned like its base; main thread.
///
/// Invariants:
/// 1. Every entry of AutoExtensions holds a loaded library and its entry-point address.
/// 2. While Suspended, the engine's auto-extension list is empty; otherwise it holds exactly the
///    addresses of AutoExtensions, in list order.
/// 3. A library handle leaves AutoExtensions only into the retired list, which is freed after the
///    engine library has been shut down and freed.
///
///     running --suspend--> suspended(1) --suspend--> suspended(2) ...
///     suspended(1) --resume--> running (entries registered again)
class TSQLite3DriverHackExtensions : public TSQLite3DriverHack
{
    Q_OBJECT

public:
    Q_INVOKABLE TSQLite3DriverHackExtensions() = default;
    ~TSQLite3DriverHackExtensions() override;

    /// The auto-extensions registered through this driver, in registration order.
    const TExtensionList &AutoExtensions() const { return FAutoExtensions; }
    bool Suspended() const { return FSuspended; }
    int SuspendCount() const { return FSuspendCount; }

    void sqlite3drv_unload_library() override;
    /// Registers the library's entry point as an auto-extension (once per file and entry point).
    /// Throws ECustomException when the library does not load or lacks the entry point.
    void sqlite3drv_auto_load_extension(const QString &fileName, const QString &entryPoint) override;
    void sqlite3drv_reset_auto_extension() override;
    /// Nested: only the outermost suspend empties the engine's list.
    void sqlite3drv_suspend_auto_extensions() override;
    /// The matching resume of the outermost suspend registers every entry again.
    void sqlite3drv_resume_auto_extensions() override;

    void ClearAutoExtensions();
    void RetireHandle(void *handle);
    void FreeRetiredHandles();

protected:
    void BeforeUnloadLibrary() override;
    /// Registers every listed entry point with the engine, in list order.
    void RegisterListedExtensions();

private:
    TExtensionList FAutoExtensions;
    bool FSuspended = false;
    int FSuspendCount = 0;
    std::vector<void *> FRetiredHandles;
};

} // namespace Tallowin
