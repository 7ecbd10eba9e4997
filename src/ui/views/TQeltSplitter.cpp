/*
 * Turns a mouse drag into a new size for the tied control. The press records the mouse position
 * and the control's size, and moves and the release hand the distance from that start to MoveBy.
 * With live update off, the release alone resizes.
 */
#include "ui/views/TQeltSplitter.h"

#include <QMouseEvent>

#include <algorithm>

namespace Tallowin {

namespace {

bool Vertical(TAlign align)
{
    return align == TAlign::alTop || align == TAlign::alBottom;
}

} // namespace

TQeltSplitter::TQeltSplitter(QWidget *parent) : QWidget(parent)
{
    SetAlign(TAlign::alLeft);
}

void TQeltSplitter::SetAlign(TAlign value)
{
    // Neither value names a side to drag along, so the previous alignment and cursor stay.
    if (value == TAlign::alNone || value == TAlign::alClient)
        return;
    SetControlAlign(this, value);
    setCursor(Vertical(value) ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void TQeltSplitter::mousePressEvent(QMouseEvent *event)
{
    if (!FControl || event->button() != Qt::LeftButton)
        return;
    // Global coordinates are used because the splitter itself can shift as the control is resized,
    // which would distort positions relative to it.
    const QPoint global = event->globalPosition().toPoint();
    FPressed = Vertical(Align()) ? global.y() : global.x();
    FStartSize = Vertical(Align()) ? FControl->height() : FControl->width();
}

void TQeltSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (FPressed < 0 || !FLiveUpdate)
        return;
    const QPoint global = event->globalPosition().toPoint();
    MoveBy((Vertical(Align()) ? global.y() : global.x()) - FPressed);
}

void TQeltSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (FPressed < 0)
        return;
    const QPoint global = event->globalPosition().toPoint();
    // This runs under live update too, so the final mouse position counts even if no move event
    // reported it.
    MoveBy((Vertical(Align()) ? global.y() : global.x()) - FPressed);
    FPressed = -1;
}

void TQeltSplitter::MoveBy(int delta)
{
    // Dragging towards the control's side shrinks it.
    const TAlign align = Align();
    const int sign = align == TAlign::alTop || align == TAlign::alLeft ? 1 : -1;
    // The size comes from the one at the press, not the current one, so repeated moves do not add
    // up. A right-aligned control 200 wide dragged 30 to the right becomes 170; dragged 180, it
    // would be 20 and stops at a MinSize of 30.
    const int size = std::max(FMinSize, FStartSize + sign * delta);
    if (Vertical(align))
        SetControlHeight(FControl, size);
    else
        SetControlWidth(FControl, size);
    if (QWidget *container = parentWidget(); container && container->layout())
        container->layout()->invalidate();
    // OnMoved also runs when the size came out unchanged, for example while held at MinSize.
    FOnMoved(this);
}

} // namespace Tallowin
