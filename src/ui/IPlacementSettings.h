// The settings service that remembers where each window was left, as name=value lines saved
// with the settings file.
#pragma once

#include <QStringList>

#include <string_view>

namespace Tallowin {

/// The window placements of the settings object: one "key=placement text" line per window.
/// Implemented by the settings, reached through the service registry; main thread.
class IPlacementSettings
{
public:
    static constexpr std::string_view InterfaceId = "{80B652B5-549C-4CED-9206-6DA064889FBB}";

    virtual ~IPlacementSettings() = default;

    /// The name=value lines.
    virtual QStringList Placements() const = 0;
    virtual void SetPlacements(const QStringList &lines) = 0;
};

/// The value stored under name in name=value lines (name compared ignoring case); empty when absent.
QString PlacementValue(const QStringList &lines, const QString &name);
/// Replaces the value of name, or appends "name=value".
void SetPlacementValue(QStringList &lines, const QString &name, const QString &value);

} // namespace Tallowin
