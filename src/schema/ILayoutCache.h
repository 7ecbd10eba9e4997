// Layout texts per database that the query builder and the diagram keep in memory.
#pragma once

#include <QString>

#include <string_view>

namespace Tallowin {

class ILayoutCache
{
public:
    static constexpr std::string_view InterfaceId = "{5C0E2B7A-93D4-4F61-A8B2-6E1D7C3F9A40}";

    virtual ~ILayoutCache() = default;
    /// The stored text, or empty.
    virtual QString GetLayout(const QString &alias) const = 0;
    /// Stores or replaces the text.
    virtual void SetLayout(const QString &alias, const QString &value) = 0;
};

} // namespace Tallowin
