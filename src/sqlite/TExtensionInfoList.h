// The list of extensions the extensions view shows: the auto-extensions and the extensions
// loaded into the current database, each with its inventory.
#pragma once

#include "sqlite/TSQLiteExtensionInfo.h"

namespace Tallowin {

class ISQLiteExtensionHost;
class TSQLite3DriverHackExtensionDetail;

/// Observable owning list of extension infos. Owned by the extensions view model; main thread.
class TExtensionInfoList : public TQeltObjectList<TSQLiteExtensionInfo>
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TExtensionInfoList(QObject *parent = nullptr);

    /// The driver whose auto-extensions are listed when no database is given; the process
    /// driver when not set. Not owned.
    void SetProcessDriver(TSQLite3DriverHackExtensionDetail *driver) { FProcessDriver = driver; }

    /// Brings the list in line with the auto-extensions and the extensions loaded into database
    /// (may be null); an inventory is taken once per extension, when it first shows up.
    /// True when anything changed.
    bool Update(const ISQLiteExtensionHost *database);

private:
    TSQLite3DriverHackExtensionDetail *ProcessDriver() const;

    TSQLite3DriverHackExtensionDetail *FProcessDriver = nullptr;
};

} // namespace Tallowin
