/*
 * Paints the focus frame of the widgets that use this style with four plain lines and passes every
 * other primitive on to the base style.
 */
#include "ui/views/TQeltGridStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace Tallowin {

// The base is created anew from the application style's name, because a proxy takes ownership of a
// style object passed to it and would take the application's.
TQeltGridStyle::TQeltGridStyle() : QProxyStyle(QApplication::style()->name()) {}

void TQeltGridStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Along the top, right - 1, bottom - 1 and left edges, whatever the state.
    const QRect r = option->rect;
    painter->save();
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(r.left(), r.top(), r.right(), r.top());
    painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter->restore();
}

} // namespace Tallowin
