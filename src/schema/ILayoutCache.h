// Layout texts per database that the query builder and the diagram keep in memory.
#pragma once

#include <QString>

namespace Tallowin {

class ILayoutCache
{
public:
    virtual ~ILayoutCache() = default;
    /// The stored text, or empty.
    virtual QString GetLayout(const QString &alias) const = 0;
    /// Stores or replaces the text.
    virtual void SetLayout(const QString &alias, const QString &value) = 0;
};

} // namespace Tallowin
