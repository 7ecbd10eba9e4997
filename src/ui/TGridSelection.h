// The selected records of a windowed grid: ranges of record numbers in the order the user made
// them, kept apart from the window of rows the view shows, so a selection of a million records
// costs a few ranges and copying takes the rows in the order they were picked.
#pragma once

#include <QList>

#include <vector>

namespace Tallowin {

/// Ranges of 0-based record numbers, each record at most once, in the order they were added.
/// A plain value; main thread.
class TGridSelection
{
public:
    struct TRange
    {
        int First = 0;
        int Last = 0; // inclusive
        int Count() const { return Last - First + 1; }
    };

    bool IsEmpty() const { return FRanges.empty(); }
    /// The number of selected records.
    int Count() const;
    bool Contains(int record) const;
    /// Adds the records first..last (in either order) that are not yet selected, after the
    /// others; a range touching the last one added merges with it.
    void Add(int first, int last);
    void Add(int record) { Add(record, record); }
    /// Unselects the records first..last.
    void Remove(int first, int last);
    void Remove(int record) { Remove(record, record); }
    void Clear() { FRanges.clear(); }
    /// Exactly the records 0..count-1.
    void SelectAll(int count);
    const std::vector<TRange> &Ranges() const { return FRanges; }
    /// Every selected record in selection order.
    std::vector<int> Records() const;
    /// The same as 1-based record numbers, what the exporters take.
    QList<qint32> RecordNumbers() const;
    /// The selected records in first..last, ascending.
    std::vector<int> RecordsIn(int first, int last) const;

private:
    std::vector<TRange> FRanges;
};

} // namespace Tallowin
