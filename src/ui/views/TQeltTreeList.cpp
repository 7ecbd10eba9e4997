/*
 * Adds row-number access to the current item and a rounded window mask to a tree view. Changes of
 * the current item, by the user or through SetItemIndex, come back from the selection model and
 * raise ItemIndexChanged, then OnSelectionChanged. One radius hook serves all instances.
 */
#include "ui/views/TQeltTreeList.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>

namespace Tallowin {

namespace {

std::function<int()> &CornerRadiusHook()
{
    static std::function<int()> hook;
    return hook;
}

} // namespace

TQeltTreeList::TQeltTreeList(QWidget *parent) : QTreeView(parent) {}

void TQeltTreeList::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    // A new model brings a new selection model, so the connection has to follow the base call.
    if (selectionModel()) {
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
            Q_EMIT ItemIndexChanged(ItemIndex());
            FOnSelectionChanged(this);
        });
    }
}

int TQeltTreeList::ItemIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TQeltTreeList::SetItemIndex(int value)
{
    if (!model())
        return;
    if (value < 0 || value >= model()->rowCount())
        setCurrentIndex(QModelIndex());
    else
        setCurrentIndex(model()->index(value, 0));
}

// Existing masks stay as they are until their next UpdateRegion; an empty function brings the
// radius back to 0.
void TQeltTreeList::SetCornerRadiusHook(std::function<int()> hook)
{
    CornerRadiusHook() = std::move(hook);
}

int TQeltTreeList::CornerRadius()
{
    return CornerRadiusHook() ? CornerRadiusHook()() : 0;
}

void TQeltTreeList::UpdateRegion()
{
    const int r = CornerRadius();
    // A radius of 10 needs at least 21 pixels each way; otherwise the window stays rectangular.
    if (r > 0 && 2 * r < width() && 2 * r < height()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), r, r);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
}

void TQeltTreeList::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    UpdateRegion();
}

void TQeltTreeList::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        UpdateRegion();
}

} // namespace Tallowin
