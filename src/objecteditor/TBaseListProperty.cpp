/*
 * Keeps choices and ordinals in two parallel lists of equal length; display texts are separate and
 * may be fewer.
 */
#include "objecteditor/TBaseListProperty.h"

namespace Tallowin {

void TBaseListProperty::SetItems(const QStringList &value)
{
    FItems = value;
    FOrdinals = QList<int>(value.size(), -1);
}

void TBaseListProperty::SetItems(const QStringList &value, const QList<int> &ordinals)
{
    FItems = value;
    FOrdinals = ordinals;
    // Evens out the lengths: three choices with ordinals 0 and 1 get 0, 1, -1, and surplus
    // ordinals are dropped.
    FOrdinals.resize(value.size(), -1);
}

int TBaseListProperty::ItemOrdinal(int index) const
{
    return index >= 0 && index < FOrdinals.size() ? FOrdinals.at(index) : -1;
}

QString TBaseListProperty::GetDisplayValue(int index) const
{
    if (index >= 0 && index < FDisplayValues.size())
        return FDisplayValues.at(index);
    return FItems.value(index);
}

void TBaseListProperty::ClearItems()
{
    FItems.clear();
    FOrdinals.clear();
}

} // namespace Tallowin
