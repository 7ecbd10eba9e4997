// The driver class of the process: auto-extension control plus the inventory of the functions
// and collations an extension registers.
#pragma once

#include "sqlite/TSQLite3DriverHackExtensions.h"

#include <QString>

#include <vector>

namespace Tallowin {

class TSQLite3DriverList;
class TSQLiteExtensionInfo;

/// One registration an extension made, as the inventory saw it.
struct TRecordedFunction
{
    QString Name;
    QString InstallFunction;
    int Args = 0;
    int TextRep = 0;
};

struct TRecordedCollation
{
    QString Name;
    QString InstallFunction;
    int TextRep = 0;
};

/// Everything one extension entry point registered.
struct TExtensionInventory
{
    std::vector<TRecordedFunction> Functions;
    std::vector<TRecordedCollation> Collations;
};

/// Adds the extension inventory. Owned by TSQLite3DriverList; main thread.
///
/// The inventory never writes into the engine's memory: it loads the extension and calls its
/// entry point on a scratch ":memory:" connection with a copy of the engine's extension API
/// table whose seven creating members are recording wrappers that forward to the engine.
/// The copy lives until the engine library is unloaded, since an extension keeps the table
/// pointer it was handed; after each inventory its members are the engine's own again.
class TSQLite3DriverHackExtensionDetail : public TSQLite3DriverHackExtensions
{
    Q_OBJECT

public:
    Q_INVOKABLE TSQLite3DriverHackExtensionDetail() = default;
    ~TSQLite3DriverHackExtensionDetail() override;

    /// Fills Functions and Collations of the info by the inventory of its file and entry point.
    void UpdateExtensionInfo(TSQLiteExtensionInfo &extensionInfo);
    /// The inventory itself: empty when the library does not load, lacks the entry point, or no
    /// API table was captured. Leaves the auto-extensions as they were (also their suspension).
    TExtensionInventory TakeInventory(const QString &fileName, const QString &entryPoint);

    void sqlite3drv_unload_library() override;

private:
    void PrepareApiCopy();

    // The copy handed to extensions, as many members as the loaded library's table has; the
    // rest of sqlite3_api_routines is zero.
    std::vector<void *> FApiCopy;
    int FApiCopyMembers = 0;
};

/// Registers the driver classes in their fixed order; the last one becomes the class of the
/// process driver. Called by main before anything asks for the driver.
void RegisterSQLiteDriverClasses(TSQLite3DriverList &list);

} // namespace Tallowin
