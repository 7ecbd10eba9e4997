// The monitors a window can be placed on: their full rectangles and work areas, from QScreen in
// the program and from a list of the test's making in tests.
#pragma once

#include <QRect>

#include <memory>
#include <optional>
#include <vector>

namespace Tallowin {

/// One monitor.
struct TMonitor
{
    QRect Bounds;
    QRect WorkArea;
    friend bool operator==(const TMonitor &a, const TMonitor &b)
    {
        return a.Bounds == b.Bounds && a.WorkArea == b.WorkArea;
    }
};

/// The monitors, the primary first. Main thread.
class IScreenList
{
public:
    virtual ~IScreenList() = default;
    virtual std::vector<TMonitor> Monitors() const = 0;
};

/// The screen list in use (QScreen based unless a test set another); null restores the default.
const IScreenList &ScreenList();
void SetScreenList(std::shared_ptr<IScreenList> list);

/// The monitor that holds most of rect, else the one nearest to it; none without monitors.
std::optional<TMonitor> MonitorNearest(const QRect &rect);

} // namespace Tallowin
