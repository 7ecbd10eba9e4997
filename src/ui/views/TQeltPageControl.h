// The page control with its tab sheets, and the region of a tab with rounded outer corners.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QPainterPath>
#include <QTabWidget>

#include <vector>

namespace Tallowin {

/// One page of a page control, with Caption.
class TQeltTabSheet : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TQeltTabSheet(QWidget *parent = nullptr) : QWidget(parent) {}
    QString Caption() const;
    void SetCaption(const QString &value);
};

/// A tab widget with TabIndex (the active page) and OnChange; AddTab appends a sheet. Every living
/// page control is in PageControls(). Owned by its parent widget; main thread.
class TQeltPageControl : public QTabWidget
{
    Q_OBJECT
    Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex NOTIFY TabIndexChanged)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TQeltPageControl(QWidget *parent = nullptr);
    ~TQeltPageControl() override;

    int TabIndex() const { return currentIndex(); }
    void SetTabIndex(int value) { setCurrentIndex(value); }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnChange)

    /// A new sheet with that caption, appended to this control.
    TQeltTabSheet *AddTab(const QString &caption);

    static const std::vector<TQeltPageControl *> &PageControls();

Q_SIGNALS:
    void TabIndexChanged(int index);
};

/// The corner radius of tabs under the own skins (4; set by the skins).
int TabCornerRadius();
void SetTabCornerRadius(int value);

/// The region of a tab with rounded outer corners: the bounds are first extended by 2r towards
/// the page (down for top tabs, up for bottom, right for left, left for right), then rounded
/// with ellipse size 2r, r = radius × scale. The plain rectangle for r ≤ 0 or empty bounds.
QPainterPath RoundedTabRegion(const QRect &bounds, QTabWidget::TabPosition position, int radius, double scale);

} // namespace Tallowin
