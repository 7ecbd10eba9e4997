// The settings service that keeps small pieces of view state across runs
// (splitter positions, active pages) as key=value lines saved with the settings file.
#pragma once

#include <QStringList>

#include <string_view>

namespace Tallowin {

/// The persisted view properties of the settings object. Implemented by the settings, reached
/// through the service registry; used on the main thread.
class IPersistedProperties
{
public:
    static constexpr std::string_view InterfaceId = "{6DF9189A-F474-4132-B69C-AABDA03A3DBF}";

    virtual ~IPersistedProperties() = default;

    /// The key=value lines, in the order the settings keep them.
    virtual QStringList StoredProperties() const = 0;
    /// Replaces every line.
    virtual void SetStoredProperties(const QStringList &lines) = 0;
};

} // namespace Tallowin
