/*
 * Tells enumeration properties from set properties and lists the names of a QMetaEnum with their
 * ordinals in ascending order.
 */
#include "objecteditor/EnumerationInfo.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

namespace Tallowin {

bool IsEnumerationProperty(const QMetaProperty &propInfo)
{
    // Qt counts a flag type as an enumeration type too, so sets must be excluded explicitly.
    return propInfo.isEnumType() && !propInfo.isFlagType();
}

bool IsSetProperty(const QMetaProperty &propInfo)
{
    return propInfo.isFlagType();
}

TEnumerationValues EnumerationValues(const QMetaEnum &enumerator)
{
    std::vector<std::pair<int, QString>> values;
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        const int value = enumerator.value(i);
        const QString name = QString::fromLatin1(enumerator.key(i));
        if (enumerator.isFlag()) {
            const auto bits = static_cast<unsigned>(value);
            // The ordinal is the bit's position: 4 gives 2, while 0 and combinations such as 6 are
            // skipped.
            if (std::popcount(bits) == 1)
                values.emplace_back(std::countr_zero(bits), name);
        } else {
            values.emplace_back(value, name);
        }
    }
    // Stable, so names sharing a value keep their declaration order.
    std::stable_sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    TEnumerationValues result;
    for (const auto &[ordinal, name] : values) {
        result.Names.append(name);
        result.Ordinals.append(ordinal);
    }
    return result;
}

} // namespace Tallowin
