/*
 * Compares one property of two objects as identifiers: both values become text, go through
 * QuoteQualifiedName, and are tested for equality in that quoted form.
 */
#include "schema/TIdentifierPropertyComparer.h"

#include "foundation/TIdentString.h"
#include "sql/SQLQuoting.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>

namespace Tallowin {

namespace {

QString IdentifierText(const QVariant &value)
{
    // Unwrapped by hand, because QVariant::toString gives an empty string for a custom type
    // without a registered converter.
    if (value.metaType() == QMetaType::fromType<TIdentString>())
        return value.value<TIdentString>().Value;
    return value.toString();
}

} // namespace

QMetaType TIdentifierPropertyComparer::GetTypeInfo() const
{
    return QMetaType::fromType<TIdentString>();
}

bool TIdentifierPropertyComparer::SameProperty(const QObject &source, const QObject &target,
                                               const QString &propertyName) const
{
    // QObject::property takes a char pointer, so the QByteArray must outlive both reads.
    const QByteArray name = propertyName.toLatin1();
    const QVariant a = source.property(name.constData());
    const QVariant b = target.property(name.constData());
    return QuoteQualifiedName(IdentifierText(a)) == QuoteQualifiedName(IdentifierText(b));
}

} // namespace Tallowin
