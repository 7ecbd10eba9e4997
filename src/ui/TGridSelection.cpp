/*
 * Keeps a selection as disjoint inclusive ranges in the order they were picked. Add stores only
 * the parts not yet covered and Remove cuts ranges without reordering them, and the counting and
 * listing methods rely on that disjointness to see each record once.
 */
#include "ui/TGridSelection.h"

#include <algorithm>

namespace Tallowin {

int TGridSelection::Count() const
{
    // Summed in 64 bits and narrowed only at the end.
    qint64 count = 0;
    for (const TRange &range : FRanges)
        count += range.Count();
    return static_cast<int>(count);
}

bool TGridSelection::Contains(int record) const
{
    return std::any_of(FRanges.begin(), FRanges.end(),
                       [record](const TRange &range) { return record >= range.First && record <= range.Last; });
}

void TGridSelection::Add(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    // Cut the new range into the parts not covered yet, keeping their ascending order.
    std::vector<TRange> parts{{first, last}};
    for (const TRange &range : FRanges) {
        std::vector<TRange> rest;
        for (const TRange &part : parts) {
            if (range.Last < part.First || range.First > part.Last) {
                rest.push_back(part);
                continue;
            }
            // What sticks out on either side survives: adding 3..10 over an existing 5..6 leaves
            // 3..4 and 7..10.
            if (part.First < range.First)
                rest.push_back({part.First, range.First - 1});
            if (part.Last > range.Last)
                rest.push_back({range.Last + 1, part.Last});
        }
        parts = std::move(rest);
        if (parts.empty())
            return;
    }
    // Merging looks only at the last range and only upwards: after 0..4, adding 5..7 gives 0..7,
    // but adding 3..4 after 5..7 stays separate, which preserves the picking order.
    for (const TRange &part : parts) {
        if (!FRanges.empty() && FRanges.back().Last + 1 == part.First)
            FRanges.back().Last = part.Last;
        else
            FRanges.push_back(part);
    }
}

void TGridSelection::Remove(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    std::vector<TRange> kept;
    // Ranges are disjoint, so at most one can be split in two by the cut, and one extra slot is
    // enough.
    kept.reserve(FRanges.size() + 1);
    for (const TRange &range : FRanges) {
        if (range.Last < first || range.First > last) {
            kept.push_back(range);
            continue;
        }
        if (range.First < first)
            kept.push_back({range.First, first - 1});
        if (range.Last > last)
            kept.push_back({last + 1, range.Last});
    }
    FRanges = std::move(kept);
}

void TGridSelection::SelectAll(int count)
{
    FRanges.clear();
    if (count > 0)
        FRanges.push_back({0, count - 1});
}

std::vector<int> TGridSelection::Records() const
{
    std::vector<int> records;
    records.reserve(static_cast<size_t>(Count()));
    for (const TRange &range : FRanges)
        for (int record = range.First; record <= range.Last; ++record)
            records.push_back(record);
    return records;
}

QList<qint32> TGridSelection::RecordNumbers() const
{
    QList<qint32> numbers;
    numbers.reserve(Count());
    for (const TRange &range : FRanges)
        for (int record = range.First; record <= range.Last; ++record)
            numbers.append(record + 1);
    return numbers;
}

std::vector<int> TGridSelection::RecordsIn(int first, int last) const
{
    std::vector<int> records;
    for (const TRange &range : FRanges)
        for (int record = std::max(first, range.First); record <= std::min(last, range.Last); ++record)
            records.push_back(record);
    // Ranges lie in picking order, so the collected records are not yet ascending.
    std::sort(records.begin(), records.end());
    return records;
}

} // namespace Tallowin
