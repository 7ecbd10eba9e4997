/*
 * Keeps a process-wide list of living page controls and one shared corner radius, and builds the
 * outline of a rounded tab. Page controls enter the list in their constructor and leave it in
 * their destructor, so its plain pointers do not outlive them. A sheet's caption is kept both as
 * its window title and as the tab text.
 */
#include "ui/views/TQeltPageControl.h"

#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace Tallowin {

namespace {

std::vector<TQeltPageControl *> &LivingPageControls()
{
    static std::vector<TQeltPageControl *> controls;
    return controls;
}

int &CornerRadius()
{
    static int radius = 4;
    return radius;
}

} // namespace

QString TQeltTabSheet::Caption() const
{
    // QTabWidget holds its pages in an inner stacked widget, so the tab widget is the sheet's
    // grandparent, not its parent.
    if (auto *tabs = qobject_cast<QTabWidget *>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
        return tabs->tabText(tabs->indexOf(const_cast<TQeltTabSheet *>(this)));
    return windowTitle();
}

void TQeltTabSheet::SetCaption(const QString &value)
{
    setWindowTitle(value);
    if (auto *tabs = qobject_cast<QTabWidget *>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
        tabs->setTabText(tabs->indexOf(this), value);
}

TQeltPageControl::TQeltPageControl(QWidget *parent) : QTabWidget(parent)
{
    LivingPageControls().push_back(this);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        Q_EMIT TabIndexChanged(index);
        FOnChange(this);
    });
}

TQeltPageControl::~TQeltPageControl()
{
    auto &controls = LivingPageControls();
    controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
}

TQeltTabSheet *TQeltPageControl::AddTab(const QString &caption)
{
    auto *sheet = new TQeltTabSheet(this);
    sheet->setWindowTitle(caption);
    // The first tab added becomes current, so OnChange can run before AddTab returns.
    addTab(sheet, caption);
    return sheet;
}

// The list itself is returned, not a copy, so creating or destroying a page control while looping
// over it invalidates the iterators.
const std::vector<TQeltPageControl *> &TQeltPageControl::PageControls()
{
    return LivingPageControls();
}

int TabCornerRadius()
{
    return CornerRadius();
}

void SetTabCornerRadius(int value)
{
    CornerRadius() = value;
}

QPainterPath RoundedTabRegion(const QRect &bounds, QTabWidget::TabPosition position, int radius, double scale)
{
    QPainterPath path;
    const int r = int(std::lround(radius * scale));
    if (r <= 0 || bounds.isEmpty()) {
        path.addRect(bounds);
        return path;
    }
    // Radius 4 at scale 1.5 gives r = 6; a North tab then reaches 12 pixels below bounds, where
    // its lower round corners lie.
    QRect extended = bounds;
    switch (position) {
    case QTabWidget::North:
        extended.setBottom(extended.bottom() + 2 * r);
        break;
    case QTabWidget::South:
        extended.setTop(extended.top() - 2 * r);
        break;
    case QTabWidget::West:
        extended.setRight(extended.right() + 2 * r);
        break;
    case QTabWidget::East:
        extended.setLeft(extended.left() - 2 * r);
        break;
    }
    // The corners moved onto the page are covered by it; only the outer ones show round.
    path.addRoundedRect(extended, r, r);
    return path;
}

} // namespace Tallowin
