// The name=value store of the settings object, for small values any part remembers.
#pragma once

#include <QString>

#include <string_view>

namespace Tallowin {

/// Lines of name=value; names match ignoring case. Implemented by the settings object of the
/// application shell and registered by main; reached through the service registry. Main thread.
class IKeyValueSettings
{
public:
    static constexpr std::string_view InterfaceId = "{B56ABFF2-A096-40D9-A9E4-49588B8C73BB}";

    virtual ~IKeyValueSettings() = default;

    /// The value of the first line named key; empty when there is none.
    virtual QString GetValues(const QString &key) const = 0;
    /// Replaces or appends the line; an empty value deletes it.
    virtual void SetValues(const QString &key, const QString &value) = 0;
};

} // namespace Tallowin
