// The data grid's column header: captions with the sort marks of every sorted column, header
// clicks with their modifier keys, and the filter row of one-line editors under the captions.
#pragma once

#include <QHeaderView>

#include <functional>
#include <vector>

class QLineEdit;

namespace Tallowin {

/// The horizontal header of the grid's view. With the filter row on, the header is one editor
/// row taller and holds one editor per column that has a filter cell, placed under its caption
/// and following the columns as they move, resize and scroll. Owned by the grid's view; main
/// thread.
class TQeltGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TQeltGridHeader(QWidget *parent);

    /// Told the space around a caption while painting.
    std::function<void(int overhead)> OnOverhead;
    /// A click on a section, with the modifier keys held when it was pressed.
    std::function<void(int logicalIndex, Qt::KeyboardModifiers modifiers)> OnSectionClick;
    /// The place of a column in the sort order (-1: not sorted) and its direction.
    std::function<int(int logicalIndex, bool &descending)> SortPlace;
    /// A filter cell's text changed by typing (leaving false) or its editor was left or its
    /// Enter pressed (leaving true).
    std::function<void(int logicalIndex, const QString &text, bool leaving)> OnFilterEdit;

    bool FilterRowVisible() const { return FFilterRowVisible; }
    void SetFilterRowVisible(bool value);
    /// Which columns have a filter cell (by logical index); the texts of cells that stay are kept.
    void SetFilterCells(const std::vector<bool> &hasCell);
    /// The editor of a column's filter cell; null when it has none or the row is hidden.
    QLineEdit *FilterEditor(int logicalIndex) const;
    void SetFilterText(int logicalIndex, const QString &text);
    void ClearFilterTexts();
    /// A filter cell has the focus.
    bool FilterRowFocused() const;
    /// The height of the captions' part.
    int CaptionHeight() const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void PlaceEditors();
    int EditorHeight() const;

    std::vector<QLineEdit *> FEditors; // children of the viewport; null where a column has no cell
    bool FFilterRowVisible = false;
    Qt::KeyboardModifiers FPressModifiers;
};

} // namespace Tallowin
