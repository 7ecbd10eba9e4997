#include "maintenance/views/MaintenanceForms_p.h"

#include "ui/views/TApplicationForms.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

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

} // namespace Tallowin
