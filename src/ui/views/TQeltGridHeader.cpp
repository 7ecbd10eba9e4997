/*
 * Extends the standard header with a row of filter editors and with sort marks, and reports
 * clicks, filter edits and caption space through callbacks that may be left empty. The editors are
 * held by logical index and are plain children of the viewport, which the base class does not lay
 * out, so a change to the sections' place or size has to end in PlaceEditors. The extra row gets
 * its room from sizeHint, and painting and placing both divide the header at CaptionHeight.
 */
#include "ui/views/TQeltGridHeader.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace Tallowin {

TQeltGridHeader::TQeltGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // sectionClicked comes on release and carries no modifier keys, so the ones mousePressEvent
    // stored are passed on.
    connect(this, &QHeaderView::sectionClicked, this, [this](int logicalIndex) {
        if (OnSectionClick)
            OnSectionClick(logicalIndex, FPressModifiers);
    });
    connect(this, &QHeaderView::sectionResized, this, [this] { PlaceEditors(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { PlaceEditors(); });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { PlaceEditors(); });
}

int TQeltGridHeader::EditorHeight() const
{
    return fontMetrics().height() + 8;
}

int TQeltGridHeader::CaptionHeight() const
{
    // The base class must be named here: this class's own sizeHint adds the editor row, which
    // would push the editors one row too low.
    return QHeaderView::sizeHint().height();
}

QSize TQeltGridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (FFilterRowVisible)
        size.rheight() += EditorHeight();
    return size;
}

void TQeltGridHeader::SetFilterRowVisible(bool value)
{
    if (FFilterRowVisible == value)
        return;
    FFilterRowVisible = value;
    updateGeometry();
    // The view takes the header's height from its size hint when it lays out.
    if (auto *view = qobject_cast<QAbstractItemView *>(parentWidget()))
        QMetaObject::invokeMethod(view, "updateGeometries");
    PlaceEditors();
    viewport()->update();
}

// Going from five columns to {true, false, true} deletes editors 3 and 4, removes 1, and keeps or
// creates 0 and 2. An editor that stays is only placed again, so its text and connections survive.
void TQeltGridHeader::SetFilterCells(const std::vector<bool> &hasCell)
{
    if (FEditors.size() > hasCell.size()) {
        for (std::size_t i = hasCell.size(); i < FEditors.size(); ++i)
            delete FEditors[i];
        FEditors.resize(hasCell.size());
    }
    FEditors.resize(hasCell.size(), nullptr);
    for (std::size_t i = 0; i < hasCell.size(); ++i) {
        QLineEdit *&editor = FEditors[i];
        if (!hasCell[i]) {
            delete editor;
            editor = nullptr;
            continue;
        }
        if (editor)
            continue;
        editor = new QLineEdit(viewport());
        editor->setObjectName(QStringLiteral("FilterCell%1").arg(i));
        editor->setFrame(true);
        editor->setClearButtonEnabled(false);
        const int logicalIndex = static_cast<int>(i);
        // textEdited comes from typing and not from setText, so SetFilterText and ClearFilterTexts
        // do not call OnFilterEdit through it.
        connect(editor, &QLineEdit::textEdited, this, [this, logicalIndex](const QString &text) {
            if (OnFilterEdit)
                OnFilterEdit(logicalIndex, text, false);
        });
        // The capture copies the pointer itself and not the reference into FEditors, so it does
        // not depend on the vector's storage, which a resize may move.
        connect(editor, &QLineEdit::editingFinished, this, [this, logicalIndex, editor] {
            if (OnFilterEdit)
                OnFilterEdit(logicalIndex, editor->text(), true);
        });
    }
    PlaceEditors();
}

QLineEdit *TQeltGridHeader::FilterEditor(int logicalIndex) const
{
    if (!FFilterRowVisible || logicalIndex < 0 || logicalIndex >= static_cast<int>(FEditors.size()))
        return nullptr;
    return FEditors[static_cast<std::size_t>(logicalIndex)];
}

// Unlike FilterEditor, this also works while the filter row is hidden, so a text can be set before
// the row is shown.
void TQeltGridHeader::SetFilterText(int logicalIndex, const QString &text)
{
    if (logicalIndex >= 0 && logicalIndex < static_cast<int>(FEditors.size()))
        if (QLineEdit *editor = FEditors[static_cast<std::size_t>(logicalIndex)])
            editor->setText(text);
}

void TQeltGridHeader::ClearFilterTexts()
{
    for (QLineEdit *editor : FEditors)
        if (editor)
            editor->clear();
}

bool TQeltGridHeader::FilterRowFocused() const
{
    for (QLineEdit *editor : FEditors)
        if (editor && editor->hasFocus())
            return true;
    return false;
}

void TQeltGridHeader::PlaceEditors()
{
    const int top = CaptionHeight();
    const int height = EditorHeight();
    for (std::size_t i = 0; i < FEditors.size(); ++i) {
        QLineEdit *editor = FEditors[i];
        if (!editor)
            continue;
        const int logicalIndex = static_cast<int>(i);
        // There may be more cells than sections, so the index is tested against the count before
        // the section is asked about. An editor hidden here keeps its text.
        const bool shown = FFilterRowVisible && logicalIndex < count() && !isSectionHidden(logicalIndex);
        editor->setVisible(shown);
        if (shown)
            editor->setGeometry(sectionViewportPosition(logicalIndex), top, sectionSize(logicalIndex), height);
    }
}

void TQeltGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The captions keep their own height; the filter row's part below them shows the editors.
    QRect caption = rect;
    // With a section 48 high and captions of 24, the lower 24 are filled with the base colour,
    // also under columns that have no editor.
    if (FFilterRowVisible) {
        caption.setHeight(CaptionHeight());
        painter->fillRect(QRect(rect.left(), caption.bottom() + 1, rect.width(), rect.height() - caption.height()),
                          palette().base());
    }
    QHeaderView::paintSection(painter, caption, logicalIndex);
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = caption;
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    if (OnOverhead)
        OnOverhead(caption.width() - label.width());
    bool descending = false;
    const int place = SortPlace ? SortPlace(logicalIndex, descending) : -1;
    if (place < 0)
        return;
    // A triangle at the right of the caption, and the column's place when several columns sort;
    // the base leaves the painter clipped to nothing.
    painter->save();
    painter->setClipRect(caption);
    // A caption 24 high gives a size of 12, a half of 6 and a centre 10 pixels in from the right
    // edge. For a descending column the flat side lies 3 above the centre and the tip 6 below it;
    // ascending is the mirror image.
    const int size = std::max(8, caption.height() / 2);
    const QPoint centre(caption.right() - size / 2 - 4, caption.center().y());
    const int half = size / 2;
    QPolygon triangle;
    if (descending)
        triangle << QPoint(centre.x() - half, centre.y() - half / 2) << QPoint(centre.x() + half, centre.y() - half / 2)
                 << QPoint(centre.x(), centre.y() + half);
    else
        triangle << QPoint(centre.x() - half, centre.y() + half / 2) << QPoint(centre.x() + half, centre.y() + half / 2)
                 << QPoint(centre.x(), centre.y() - half);
    painter->setPen(palette().color(QPalette::WindowText));
    painter->setBrush(palette().color(QPalette::WindowText));
    painter->drawPolygon(triangle);
    bool ignored = false;
    int sorted = 0;
    // Every section is asked for its place, because the number is drawn only when at least two
    // columns sort.
    for (int i = 0; i < count() && SortPlace; ++i)
        if (SortPlace(i, ignored) >= 0)
            ++sorted;
    if (sorted > 1) {
        QFont small = font();
        // A font set in pixels reports a point size of -1, so the floor of 6 covers that case as
        // well as very small fonts.
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
        painter->setFont(small);
        painter->setPen(palette().windowText().color());
        // The box ends 2 pixels left of the triangle. Places count from 0, so the first sorted
        // column shows 1.
        const QRect number(centre.x() - half - 2 - size, caption.top(), size, caption.height());
        painter->drawText(number, Qt::AlignRight | Qt::AlignVCenter, QString::number(place + 1));
    }
    painter->restore();
}

void TQeltGridHeader::mousePressEvent(QMouseEvent *event)
{
    // Stored on the press, so a modifier key let go before the button is released still counts for
    // the click.
    FPressModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

void TQeltGridHeader::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    PlaceEditors();
}

bool TQeltGridHeader::viewportEvent(QEvent *event)
{
    // Scrolling the columns moves the editors with the viewport's content; a relayout puts them
    // back where the sections are.
    const bool result = QHeaderView::viewportEvent(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        PlaceEditors();
    return result;
}

} // namespace Tallowin
