// A scroll bar addressed by range, page size, position and separate large and small changes.
#pragma once

#include <QScrollBar>

namespace Tallowin {

/// The value editors' scroll bar (TQeltScrollBar has no page size of its own). Min to Max is the range, PageSize the
/// part a page shows (the thumb's length): the position runs from Min to Max - PageSize + 1 (to Max when PageSize is
/// 0). Clicks beside the thumb move by LargeChange, the arrows by SmallChange. Position changes by the user emit
/// Scrolled. A QWidget owned by its parent; main thread.
class TEditorScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit TEditorScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int PageSize() const { return FPageSize; }
    int Position() const { return value(); }
    int LargeChange() const { return FLargeChange; }
    int SmallChange() const { return FSmallChange; }
    void SetParams(int min, int max, int pageSize);
    void SetPosition(int value);
    void SetLargeChange(int value) { FLargeChange = value; }
    void SetSmallChange(int value);
    /// The highest position the user can reach.
    int MaxPosition() const;

Q_SIGNALS:
    void Scrolled(int position);

private:
    int FMin = 0;
    int FMax = 100;
    int FPageSize = 0;
    int FLargeChange = 1;
    int FSmallChange = 1;
};

} // namespace Tallowin
