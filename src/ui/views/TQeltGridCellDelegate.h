// How the data grid paints and edits a cell: editors by field type and value, the null and blob
// labels, pictures in binary cells, links, suspicious values in the inactive colours, row heights
// with the line cap, and the overheads measured while painting.
#pragma once

#include "ui/views/IImageTools.h"

#include <QCache>
#include <QStyledItemDelegate>

namespace Tallowin {

class TField;
class TQeltDBGridDX;

/// The grid's one delegate. Owned by its grid (a child); main thread.
class TQeltGridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TQeltGridCellDelegate(TQeltDBGridDX &grid);

    /// The picture format of a cell that shows one, ifUnknown otherwise (ShowImages, the size
    /// limit and the first 128 bytes decide).
    TImageFormat CellImageFormat(const QModelIndex &index) const;
    /// Whether a cell is drawn as a three-state check box.
    bool ShowsCheckBox(const QModelIndex &index) const;
    /// Whether a cell is drawn as a link.
    bool ShowsLink(const QModelIndex &index) const;
    /// The height of one text line in the grid's font.
    int LineHeight() const;
    void ClearPictures() { FPictures.clear(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    TField *FieldOf(const QModelIndex &index) const;
    const QImage *Picture(const QModelIndex &index, TImageFormat format) const;

    TQeltDBGridDX &FGrid;
    mutable QCache<QString, QImage> FPictures; // decoded pictures of the window, by record and column
};

} // namespace Tallowin
