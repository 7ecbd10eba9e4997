// Shared by the run-time type helpers and the property comparers: which published properties a
// class has and how each one is handled.
#pragma once

#include <QMetaObject>
#include <QMetaProperty>

namespace Tallowin::Detail {

/// How a published property is copied and compared.
enum class TPropertyKind { Value, StringList, Object, Unsupported };

TPropertyKind PropertyKindOf(const QMetaProperty &property);

/// Index of the first published property (QObject's own properties are not published).
int FirstPublishedProperty();

} // namespace Tallowin::Detail
