// The per-database caches of the settings object.
#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

namespace Tallowin {

class TDbCache;
class TExtensionListExt;
class TColumnsCache;
class TExtensionProfileList;

/// Implemented by the settings object of the application shell (registered by main); every
/// key also notifies its name. List objects belong to the settings: a setter copies. Main thread.
class ITallowinDbCacheSettings
{
public:
    static constexpr std::string_view InterfaceId = "{C486D268-AA75-439B-94D6-74246D607EEE}";

    virtual ~ITallowinDbCacheSettings() = default;

    virtual TDbCache *DbCache() const = 0;
    virtual void SetDbCache(TDbCache *value) = 0;
    virtual TExtensionListExt *AutoExtensions() const = 0;
    virtual void SetAutoExtensions(TExtensionListExt *value) = 0;
    virtual TColumnsCache *ColumnsCache() const = 0;
    virtual void SetColumnsCache(TColumnsCache *value) = 0;
    virtual TExtensionProfileList *ExtensionProfiles() const = 0;
    virtual void SetExtensionProfiles(TExtensionProfileList *value) = 0;
};

} // namespace Tallowin
