/*
 * Finds the monitor a rectangle belongs to, using a replaceable source of monitors. MonitorNearest
 * asks the current list once, looks for the largest overlap and measures distances only when
 * nothing overlaps. The default list reads the screens anew on each call, so it follows monitors
 * being added or removed.
 */
#include "ui/views/TScreenList.h"

#include <QGuiApplication>
#include <QScreen>

#include <limits>

namespace Tallowin {

namespace {

class TQtScreenList : public IScreenList
{
public:
    std::vector<TMonitor> Monitors() const override
    {
        std::vector<TMonitor> monitors;
        QList<QScreen *> screens = QGuiApplication::screens();
        for (QScreen *screen : screens)
            monitors.push_back({screen->geometry(), screen->availableGeometry()});
        return monitors;
    }
};

std::shared_ptr<IScreenList> &Current()
{
    static std::shared_ptr<IScreenList> list = std::make_shared<TQtScreenList>();
    return list;
}

qint64 Distance(const QRect &a, const QRect &b)
{
    // The gap on each axis, 0 where the rectangles overlap: right edge 99 and left edge 150 give
    // 51. The squares, summed in 64 bits, order distances just as their root would.
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

const IScreenList &ScreenList()
{
    // Don't keep the reference across SetScreenList, which may destroy the list.
    return *Current();
}

void SetScreenList(std::shared_ptr<IScreenList> list)
{
    Current() = list ? std::move(list) : std::make_shared<TQtScreenList>();
}

std::optional<TMonitor> MonitorNearest(const QRect &rect)
{
    const std::vector<TMonitor> monitors = ScreenList().Monitors();
    std::optional<TMonitor> best;
    qint64 bestArea = 0;
    for (const TMonitor &monitor : monitors) {
        const QRect common = monitor.Bounds.intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        // The strict comparison lets the earlier monitor win a tie.
        if (!common.isEmpty() && area > bestArea) {
            bestArea = area;
            best = monitor;
        }
    }
    if (best)
        return best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const TMonitor &monitor : monitors) {
        const qint64 distance = Distance(monitor.Bounds, rect);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = monitor;
        }
    }
    return best;
}

} // namespace Tallowin
