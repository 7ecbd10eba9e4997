// The comparer of identifier properties: one name however it is quoted, two names when the
// letter case differs.
#pragma once

#include "foundation/TPropertyComparer.h"

namespace Tallowin {

/// Serves TIdentString properties. Both texts are read as possibly schema-qualified names, each
/// part unquoted and quoted again with the configured pair (an empty schema left out), and the
/// results compared exactly: Orders, [Orders] and `Orders` are one name, orders and Orders two,
/// main.t is not t. Registered once at start-up; stateless, so any thread may use it.
class TIdentifierPropertyComparer : public TPropertyComparer
{
public:
    QMetaType GetTypeInfo() const override;
    bool SameProperty(const QObject &source, const QObject &target, const QString &propertyName) const override;
};

} // namespace Tallowin
