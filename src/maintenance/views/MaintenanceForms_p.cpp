#include "maintenance/views/MaintenanceForms_p.h"

#include "ui/views/TApplicationForms.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace Tallowin {

void CentreOnMainForm(QWidget *form)
{
    const QWidget *owner = ApplicationMainForm();
    QRect area = owner != nullptr ? owner->frameGeometry() : QRect();
    if (area.isEmpty() && QGuiApplication::primaryScreen() != nullptr)
        area = QGuiApplication::primaryScreen()->availableGeometry();
    if (!area.isEmpty())
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
}

void ShowProgressFraction(QProgressBar *bar, double fraction)
{
    if (fraction < 0) {
        if (bar->maximum() != 0)
            bar->setRange(0, 0);
        return;
    }
    if (bar->maximum() != 100)
        bar->setRange(0, 100);
    bar->setValue(int(std::nearbyint(fraction * 100)));
}

} // namespace Tallowin
