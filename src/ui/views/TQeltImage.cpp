/*
 * Draws a picture into the widget's rectangle, by default at its own size from the top left
 * corner. The setters for the picture and the drawing flags store the value and schedule a
 * repaint, and paintEvent works out the target from them each time. SetAlignClient instead changes
 * the geometry, following the parent's size through an event filter.
 */
#include "ui/views/TQeltImage.h"

#include <QEvent>
#include <QPainter>

namespace Tallowin {

TQeltImage::TQeltImage(QWidget *parent) : QWidget(parent) {}

void TQeltImage::SetStretch(bool value)
{
    FStretch = value;
    update();
}

void TQeltImage::SetProportional(bool value)
{
    FProportional = value;
    update();
}

void TQeltImage::SetCenter(bool value)
{
    FCenter = value;
    update();
}

void TQeltImage::SetAlignClient(bool value)
{
    if (value == FAlignClient)
        return;
    FAlignClient = value;
    if (QWidget *parent = parentWidget()) {
        if (value) {
            parent->installEventFilter(this);
            setGeometry(parent->rect());
        } else {
            parent->removeEventFilter(this);
        }
    }
}

void TQeltImage::SetPicture(const TPicture &picture)
{
    FPicture = picture;
    update();
}

bool TQeltImage::eventFilter(QObject *watched, QEvent *event)
{
    if (FAlignClient && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TQeltImage::paintEvent(QPaintEvent *)
{
    if (FPicture.IsEmpty())
        return;
    QPainter painter(this);
    const QSize own = FPicture.Image.size();
    QRect target(QPoint(0, 0), own);
    if (FStretch) {
        target = rect();
        if (FProportional) {
            // scaled also enlarges. A 200x100 picture in a 100x100 widget becomes 100x50, and
            // centring then puts its top at 25. Without stretching, the proportional flag has no
            // effect.
            const QSize fitted = own.scaled(size(), Qt::KeepAspectRatio);
            target = QRect(QPoint(0, 0), fitted);
        }
    }
    if (FCenter)
        target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, FPicture.Image);
}

} // namespace Tallowin
