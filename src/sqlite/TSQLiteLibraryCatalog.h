// What the loaded SQLite library can tell about itself on one connection: the capability set
// (probed once per driver load), and the functions, collations, modules and pragmas it offers.
#pragma once

#include "sqlite/TSQLiteRoutine.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Tallowin {

class ISQLiteQueryConnection;

enum class TSQLiteLibraryCapability {
    lcFunctionList,         ///< "pragma function_list" answers with columns
    lcFunctionListBuiltin,  ///< ... with the column "builtin"
    lcFunctionListKind,     ///< ... with the column "type"
    lcFunctionListEncoding, ///< ... with the column "enc"
    lcFunctionListArgCount, ///< ... with the column "narg"
    lcFunctionListFlags,    ///< ... with the column "flags"
    lcCollationList,        ///< "pragma collation_list" answers with columns
    lcModuleList,           ///< "pragma module_list" answers with columns
    lcPragmaList,           ///< "pragma pragma_list" answers with columns
    lcTableList,            ///< the driver reports table_list support
    lcAuthorizer,           ///< the library exports sqlite3_set_authorizer
};

/// A set of capabilities in 16 bits, one per ordinal.
class TSQLiteLibraryCapabilities
{
public:
    /// False for a value beyond the 16 bits.
    bool Contains(TSQLiteLibraryCapability capability) const
    {
        const int bit = static_cast<int>(capability);
        return bit >= 0 && bit < 16 && (FBits >> bit) & 1u;
    }
    void Include(TSQLiteLibraryCapability capability)
    {
        const int bit = static_cast<int>(capability);
        if (bit >= 0 && bit < 16)
            FBits = static_cast<std::uint16_t>(FBits | (1u << bit));
    }
    bool IsEmpty() const { return FBits == 0; }
    std::uint16_t Bits() const { return FBits; }
    bool operator==(const TSQLiteLibraryCapabilities &other) const = default;

private:
    std::uint16_t FBits = 0;
};

/// The library catalogue of one connection. Owned by the connection it reads through (the
/// connection forwards its catalogue operations here); used on that connection's thread.
class TSQLiteLibraryCatalog
{
public:
    explicit TSQLiteLibraryCatalog(ISQLiteQueryConnection &database);
    TSQLiteLibraryCatalog(const TSQLiteLibraryCatalog &) = delete;
    TSQLiteLibraryCatalog &operator=(const TSQLiteLibraryCatalog &) = delete;

    /// The capability set, probed again when unknown or when the driver's load generation moved.
    /// While the connection is closed only the driver's capabilities are reported, and the set
    /// stays unknown.
    TSQLiteLibraryCapabilities GetCapabilities();
    bool HasCapability(TSQLiteLibraryCapability capability);

    /// Whether "pragma table_list" is usable; asked of the driver once after each open.
    bool GetSupportsTableList();
    /// Switches the table_list path on or off (off when it proves unusable).
    void SetSupportsTableList(bool value) { FSupportsTableList = value ? 1 : 0; }
    /// Marks table_list support unknown; every open of the connection calls it.
    void ResetSupportsTableList() { FSupportsTableList = -1; }

    /// Append names to the list (which is not cleared); an empty database name uses the
    /// connection's default. Read afresh each time: an extension loaded later adds names.
    void GetCollationNames(const QString &databaseName, QStringList &list);
    void GetFunctionNames(const QString &databaseName, QStringList &list);
    /// Leaves out the table-valued pragma functions (names beginning with "pragma_").
    void GetModuleNames(const QString &databaseName, QStringList &list);
    void GetPragmaNames(const QString &databaseName, QStringList &list);

    /// Appends the routines of the database: functions (one routine per name and kind, with every
    /// argument count), then collations and modules, as far as the library's pragmas tell.
    void GetRoutines(const QString &databaseName, TSQLiteRoutineList &list);

private:
    void DetectCapabilities();
    QStringList ReadNames(const QString &pragma, const QString &databaseName);

    ISQLiteQueryConnection &FDatabase;
    TSQLiteLibraryCapabilities FCapabilities;
    int FCapabilitiesGeneration = 0;
    bool FCapabilitiesKnown = false;
    int FSupportsTableList = -1;
};

} // namespace Tallowin
