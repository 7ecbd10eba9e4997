// The sort order of a grid's columns: which columns sort, in which order and direction, changed
// by header gestures, and the ORDER BY clause the grid hands to its SQL dataset.
#pragma once

#include <QString>

#include <vector>

namespace Tallowin {

/// The sorted columns of one grid, by field name, in sort order. A click sorts by that column
/// alone and a second click reverses it; Shift+click adds a column (or reverses one already
/// sorted); Ctrl+click removes one. Owned by its grid; main thread.
class TGridSortOrder
{
public:
    struct TSortColumn
    {
        QString FieldName;
        bool Descending = false;
        friend bool operator==(const TSortColumn &, const TSortColumn &) = default;
    };
    enum class TGesture { Click, ShiftClick, CtrlClick };

    const std::vector<TSortColumn> &Columns() const { return FColumns; }
    void SetColumns(std::vector<TSortColumn> columns) { FColumns = std::move(columns); }
    /// The column's place in the sort order (0-based), or -1 when it does not sort.
    int IndexOf(const QString &fieldName) const;
    /// Applies a header gesture on the column; true when the order changed.
    bool Apply(const QString &fieldName, TGesture gesture);
    /// Keeps only the columns of the given field names; true when one was dropped.
    bool Retain(const std::vector<QString> &fieldNames);
    bool Clear();

    /// Empty when no column sorts; otherwise "order by " and each column as a double-quoted
    /// identifier (inner double quotes doubled), " DESC" when descending, separated by ", ".
    QString OrderClause() const;

private:
    std::vector<TSortColumn> FColumns;
};

} // namespace Tallowin
