// How the object editor reads enumerations and sets from the meta-object system.
#pragma once

#include <QList>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QStringList>

namespace Tallowin {

/// Whether the property is an enumeration (a Q_ENUM, bool not counting).
bool IsEnumerationProperty(const QMetaProperty &propInfo);
/// Whether the property is a set (a Q_FLAG).
bool IsSetProperty(const QMetaProperty &propInfo);

/// The values of an enumeration or the members of a set in ordinal order: for a set, the single
/// bits only, the ordinal of 1 << n being n.
struct TEnumerationValues
{
    QStringList Names;
    QList<int> Ordinals;

    int Lowest() const { return Ordinals.isEmpty() ? 0 : Ordinals.first(); }
    int Highest() const { return Ordinals.isEmpty() ? -1 : Ordinals.last(); }
};

TEnumerationValues EnumerationValues(const QMetaEnum &enumerator);

} // namespace Tallowin
