/*
 * Passes Qt's resize, click, row and value notifications on to the On... handlers and property
 * signals of these controls, giving each handler the control itself.
 */
#include "ui/views/TQeltPanel.h"

namespace Tallowin {

TQeltPanel::TQeltPanel(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TQeltPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FOnResize(this);
}

TQeltListBox::TQeltListBox(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::currentRowChanged, this, &TQeltListBox::ItemIndexChanged);
    // itemClicked needs an item under the mouse, so a click on empty space or a row set in code
    // does not run OnClick.
    connect(this, &QListWidget::itemClicked, this, [this] { FOnClick(this); });
}

QStringList TQeltListBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << item(i)->text();
    return items;
}

void TQeltListBox::SetItems(const QStringList &value)
{
    // The current row goes with the old items; a caller that wants to keep ItemIndex has to set it
    // again.
    clear();
    addItems(value);
}

TQeltScrollBar::TQeltScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    connect(this, &QScrollBar::valueChanged, this, [this](int position) {
        Q_EMIT PositionChanged(position);
        FOnChange(this);
    });
}

} // namespace Tallowin
