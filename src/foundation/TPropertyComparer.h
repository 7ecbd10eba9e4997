// Comparers of published properties, one per property type, used by the deep comparison.
#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

class QObject;

namespace Tallowin {

/// Compares one published property of two objects. The base class serves every type by the
/// standard rules; a descendant serves one type (GetTypeInfo) by rules of its own. Comparers are
/// registered during start-up, shared by the registry for the process and read from any thread.
class TPropertyComparer
{
public:
    virtual ~TPropertyComparer() = default;

    /// The property type this comparer serves; invalid in the base class.
    virtual QMetaType GetTypeInfo() const;

    /// True when source and target agree on the property. Base rules: a property that cannot be
    /// read or written counts as equal; values are compared as variants (QVariant equality);
    /// QStringList values are equal with equal counts and equal joined text; object properties by
    /// ObjectsEqual of the two referenced objects; another type throws "Unsupported property type".
    virtual bool SameProperty(const QObject &source, const QObject &target, const QString &propertyName) const;

    /// Appends a comparer; throws "Property comparer already registered" when one for the same
    /// type is registered already. Start-up only (the list is not locked).
    static void RegisterComparer(std::shared_ptr<const TPropertyComparer> comparer);

    /// The first registered comparer for that type, else the base comparer.
    static const TPropertyComparer &GetComparer(QMetaType typeInfo);
};

} // namespace Tallowin
