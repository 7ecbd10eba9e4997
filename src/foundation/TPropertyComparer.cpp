/*
 * Compares one property of two objects according to its kind, and keeps the comparers that serve
 * particular types by other rules. A lookup goes by exact type and falls back on one shared base
 * comparer, so callers get a usable comparer for types nobody registered.
 */
#include "foundation/TPropertyComparer.h"

#include "foundation/ECustomException.h"
#include "foundation/TRtti.h"
#include "foundation/TRtti_p.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace Tallowin {

namespace {

// Filled during start-up registration only, read afterwards from any thread (no lock).
std::vector<std::shared_ptr<const TPropertyComparer>> &Comparers()
{
    static std::vector<std::shared_ptr<const TPropertyComparer>> comparers;
    return comparers;
}

} // namespace

QMetaType TPropertyComparer::GetTypeInfo() const
{
    return QMetaType();
}

bool TPropertyComparer::SameProperty(const QObject &source, const QObject &target, const QString &propertyName) const
{
    const QMetaObject *classRef = source.metaObject();
    const int index = classRef->indexOfProperty(propertyName.toLatin1().constData());
    if (index < 0)
        return true; // no getter and no setter
    // The property comes from the class of source but is read from both objects, so target must be
    // of that class or a descendant.
    const QMetaProperty property = classRef->property(index);
    if (!property.isReadable() || !property.isWritable())
        return true;
    const QVariant a = property.read(&source);
    const QVariant b = property.read(&target);
    switch (Detail::PropertyKindOf(property)) {
    case Detail::TPropertyKind::Value:
        return a == b;
    case Detail::TPropertyKind::StringList: {
        const QStringList linesA = a.toStringList();
        const QStringList linesB = b.toStringList();
        // The counts are needed beside the text: the one line "a\nb" and the two lines "a" and "b"
        // join to the same string, as do an empty list and a single empty line.
        return linesA.size() == linesB.size() && linesA.join(QLatin1Char('\n')) == linesB.join(QLatin1Char('\n'));
    }
    case Detail::TPropertyKind::Object:
        return ObjectsEqual(a.value<QObject *>(), b.value<QObject *>());
    case Detail::TPropertyKind::Unsupported:
        break;
    }
    // A property that cannot be read or written has returned true above, so an unsupported type
    // throws only when it is both readable and writable.
    throw ECustomException(QStringLiteral("Unsupported property type"));
}

void TPropertyComparer::RegisterComparer(std::shared_ptr<const TPropertyComparer> comparer)
{
    if (!comparer)
        return;
    const QMetaType type = comparer->GetTypeInfo();
    for (const auto &registered : Comparers())
        if (registered->GetTypeInfo() == type)
            throw ECustomException(QStringLiteral("Property comparer already registered"));
    Comparers().push_back(std::move(comparer));
}

const TPropertyComparer &TPropertyComparer::GetComparer(QMetaType typeInfo)
{
    for (const auto &registered : Comparers())
        if (registered->GetTypeInfo() == typeInfo)
            return *registered;
    static const TPropertyComparer base;
    return base;
}

} // namespace Tallowin
