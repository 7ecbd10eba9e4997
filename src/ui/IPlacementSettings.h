// Where the window placements of forms are kept between runs.
#pragma once

#include <QStringList>

#include <string_view>

namespace Tallowin {

/// The saved window placements, one name=value line per form key. Implemented by the settings
/// object, reached through the service registry; main thread.
class IPlacementSettings
{
public:
    static constexpr std::string_view InterfaceId = "{80B652B5-549C-4CED-9206-6DA064889FBB}";

    virtual ~IPlacementSettings() = default;

    virtual QStringList Placements() const = 0;
    virtual void SetPlacements(const QStringList &value) = 0;
};

} // namespace Tallowin
