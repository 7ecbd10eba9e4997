/*
 * Keeps the widths in a list searched from the front, so names differing only in case share one
 * entry, spelled as first added.
 */
#include "ui/views/TColumnWidths.h"

namespace Tallowin {

void TColumnWidths::Clear()
{
    FItems.clear();
    FUpdated = true;
}

int TColumnWidths::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void TColumnWidths::SetWidthsByName(const QString &name, int width)
{
    const int at = IndexOf(name);
    if (at < 0)
        FItems.emplace_back(name, width);
    else
        FItems[static_cast<size_t>(at)].second = width;
    FUpdated = true;
}

int TColumnWidths::GetWidthsByName(const QString &name) const
{
    const int at = IndexOf(name);
    return at < 0 ? 0 : FItems[static_cast<size_t>(at)].second;
}

void TColumnWidths::UpdateWidth(const QString &name, int width)
{
    // An unknown name reads as 0, so its first width must be positive; with 80 recorded, 60 is
    // ignored and 95 stored.
    if (width > GetWidthsByName(name))
        SetWidthsByName(name, width);
}

} // namespace Tallowin
