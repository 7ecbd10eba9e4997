/*
 * Docks widgets to the edges of their container and gives the client controls what is left.
 * Alignment, margins and explicit sizes live as dynamic properties on the widgets themselves; the
 * free functions write them and the layout reads them afresh on each pass. setGeometry groups the
 * visible widgets by alignment, sorts each group by current position and cuts strips off a
 * shrinking rectangle, while ContentSize adds up the same properties to tell how much room is
 * needed. Positions are therefore input as well as output: the order one pass produces is what the
 * next one sorts by.
 */
#include "ui/views/TAlignLayout.h"

#include "ui/views/TQeltPanel.h"

#include <QFontMetrics>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace Tallowin {

namespace {

// Both the setters and the layout go through these names; a widget without the property returns an
// invalid QVariant, which means not set.
constexpr char AlignKey[] = "_tallowin_align";
constexpr char MarginsKey[] = "_tallowin_margins";
constexpr char HeightKey[] = "_tallowin_height";
constexpr char WidthKey[] = "_tallowin_width";

// An explicit size wins over the hint even when it is 0, since only a missing property falls back.
int Extent(const QWidget *widget, const char *key, int hint)
{
    const QVariant value = widget->property(key);
    return value.isValid() ? value.toInt() : hint;
}

// One widget during a setGeometry pass: Order is its top for top and bottom alignment, otherwise
// its left, and Added is its index in FItems, which settles ties.
struct TPlaced
{
    QWidget *Widget;
    int Order;
    int Added;
};

} // namespace

TAlign ControlAlign(const QWidget *control)
{
    const QVariant stored = control->property(AlignKey);
    return stored.isValid() ? TAlign(stored.toInt()) : TAlign::alNone;
}

void SetControlAlign(QWidget *control, TAlign align)
{
    control->setProperty(AlignKey, int(align));
    if (control->parentWidget() && control->parentWidget()->layout())
        control->parentWidget()->layout()->invalidate();
}

void SetControlMargins(QWidget *control, int left, int top, int right, int bottom)
{
    control->setProperty(MarginsKey, QVariant::fromValue(QMargins(std::max(0, left), std::max(0, top),
                                                                  std::max(0, right), std::max(0, bottom))));
    if (control->parentWidget() && control->parentWidget()->layout())
        control->parentWidget()->layout()->invalidate();
}

QMargins ControlMargins(const QWidget *control)
{
    const QVariant stored = control->property(MarginsKey);
    return stored.isValid() ? stored.value<QMargins>() : QMargins();
}

void SetControlHeight(QWidget *control, int height)
{
    control->setProperty(HeightKey, height);
    control->resize(control->width(), height);
}

void SetControlWidth(QWidget *control, int width)
{
    control->setProperty(WidthKey, width);
    control->resize(width, control->height());
}

void SetControlTop(QWidget *control, int top)
{
    // The new top acts as a sort key at the next pass, not as a final position: with top-aligned
    // controls at 0 and 30, moving the second to -1 puts it first.
    control->move(control->x(), top);
    if (control->parentWidget() && control->parentWidget()->layout())
        control->parentWidget()->layout()->invalidate();
}

void SetControlLeft(QWidget *control, int left)
{
    control->move(left, control->y());
    if (control->parentWidget() && control->parentWidget()->layout())
        control->parentWidget()->layout()->invalidate();
}

int OuterWidth(const QWidget *control)
{
    const QMargins margins = ControlMargins(control);
    return margins.left() + control->width() + margins.right();
}

int OuterHeight(const QWidget *control)
{
    const QMargins margins = ControlMargins(control);
    return margins.top() + control->height() + margins.bottom();
}

int ExtraHeight(const QWidget *outer, const QWidget *inner)
{
    return outer->height() - inner->height();
}

int ExtraWidth(const QWidget *outer, const QWidget *inner)
{
    return outer->width() - inner->width();
}

int GetRadioButtonWidth(const QWidget *button, const QFontMetrics &metrics, const QString &text, int indicatorWidth,
                        int extra)
{
    // For example, text 60, indicator 16, margins 3 and 3, an "R" of 8 and extra 4 give 94.
    const QMargins margins = ControlMargins(button);
    return metrics.horizontalAdvance(text) + indicatorWidth + margins.left() +
           metrics.horizontalAdvance(QLatin1Char('R')) + extra + margins.right();
}

TAlignLayout::TAlignLayout(QWidget *parent) : QLayout(parent)
{
    // Without this the style's default margins would count as padding. Spacing plays no part in
    // the placement; gaps come from the controls' margins.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TAlignLayout::~TAlignLayout()
{
    // QLayout leaves its items to the subclass. Deleting them does not delete the widgets, which
    // belong to their parent.
    for (QLayoutItem *item : FItems)
        delete item;
}

void TAlignLayout::AddWidget(QWidget *widget, TAlign alignment)
{
    // Stored before the widget is added, so it already has its alignment when its item enters the
    // layout.
    widget->setProperty(AlignKey, int(alignment));
    addWidget(widget);
}

void TAlignLayout::addItem(QLayoutItem *item)
{
    FItems.push_back(item);
}

int TAlignLayout::count() const
{
    return int(FItems.size());
}

QLayoutItem *TAlignLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? FItems[size_t(index)] : nullptr;
}

QLayoutItem *TAlignLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // The caller now owns the item, and the later items move down by one index.
    QLayoutItem *item = FItems[size_t(index)];
    FItems.erase(FItems.begin() + index);
    return item;
}

// Example without margins: a top control 30 high with hint width 200, a left one 80 wide with hint
// height 100 and a client hint of 300 by 150 need max(80 + 300, 200) = 380 by 30 + max(100, 150) =
// 180.
QSize TAlignLayout::ContentSize(bool minimum) const
{
    // Walk the alignments from the outside in, as setGeometry places them: top and bottom add
    // height, left and right add width, the client takes what its hint asks.
    int height = 0;
    int width = 0;
    int sideHeight = 0;
    int stackWidth = 0;
    for (QLayoutItem *item : FItems) {
        QWidget *widget = item->widget();
        // Spacers, nested layouts and hidden widgets take no room, here as in setGeometry.
        // isHidden stays false for a child that is invisible merely because its parent is not
        // shown yet, so the hint is right before the window opens.
        if (!widget || widget->isHidden())
            continue;
        const QMargins m = ControlMargins(widget);
        const QSize hint = minimum ? item->minimumSize() : item->sizeHint();
        switch (ControlAlign(widget)) {
        case TAlign::alTop:
        case TAlign::alBottom:
            height += Extent(widget, HeightKey, hint.height()) + m.top() + m.bottom();
            // Stacked controls share the same width, so the widest one decides instead of the sum.
            stackWidth = std::max(stackWidth, hint.width() + m.left() + m.right());
            break;
        case TAlign::alLeft:
        case TAlign::alRight:
            width += Extent(widget, WidthKey, hint.width()) + m.left() + m.right();
            sideHeight = std::max(sideHeight, hint.height() + m.top() + m.bottom());
            break;
        case TAlign::alClient:
            width += hint.width() + m.left() + m.right();
            sideHeight = std::max(sideHeight, hint.height() + m.top() + m.bottom());
            break;
        case TAlign::alNone:
            break;
        }
    }
    const QMargins padding = contentsMargins();
    return QSize(std::max(width, stackWidth) + padding.left() + padding.right(),
                 height + sideHeight + padding.top() + padding.bottom());
}

QSize TAlignLayout::sizeHint() const
{
    return ContentSize(false);
}

QSize TAlignLayout::minimumSize() const
{
    return ContentSize(true);
}

void TAlignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QRect free = rect.marginsRemoved(contentsMargins());
    // Indexed by the ordinal of TAlign, so a new alignment needs a larger array.
    std::vector<TPlaced> placed[6];
    for (size_t i = 0; i < FItems.size(); ++i) {
        QWidget *widget = FItems[i]->widget();
        if (!widget || widget->isHidden())
            continue;
        const TAlign alignment = ControlAlign(widget);
        const bool vertical = alignment == TAlign::alTop || alignment == TAlign::alBottom;
        // All positions are read before any widget is moved, because the placement below
        // overwrites them.
        placed[int(alignment)].push_back({widget, vertical ? widget->y() : widget->x(), int(i)});
    }
    for (auto &list : placed)
        std::stable_sort(list.begin(), list.end(), [](const TPlaced &a, const TPlaced &b) {
            return a.Order != b.Order ? a.Order < b.Order : a.Added < b.Added;
        });
    for (const TPlaced &entry : placed[int(TAlign::alTop)]) {
        const QMargins m = ControlMargins(entry.Widget);
        const int h = Extent(entry.Widget, HeightKey, entry.Widget->sizeHint().height());
        entry.Widget->setGeometry(free.left() + m.left(), free.top() + m.top(), free.width() - m.left() - m.right(), h);
        // The next control starts below this one and its margins: from 0, margins of 2 and a
        // height of 30 lead to 34.
        free.setTop(free.top() + m.top() + h + m.bottom());
    }
    // The bottom-aligned control with the greatest top sits at the very bottom.
    auto &bottoms = placed[int(TAlign::alBottom)];
    // Walking backwards places the last sorted control first; among equal tops the one added last
    // ends up lowest.
    for (auto it = bottoms.rbegin(); it != bottoms.rend(); ++it) {
        const QMargins m = ControlMargins(it->Widget);
        const int h = Extent(it->Widget, HeightKey, it->Widget->sizeHint().height());
        // QRect's bottom is the last row inside, hence the + 1: with rows 0 to 99 free and a
        // height of 20, the control starts at 80 and free then ends at 79.
        it->Widget->setGeometry(free.left() + m.left(), free.bottom() + 1 - m.bottom() - h,
                                free.width() - m.left() - m.right(), h);
        free.setBottom(free.bottom() - m.top() - h - m.bottom());
    }
    // The sides come after top and bottom, so they fill only the height left between those.
    for (const TPlaced &entry : placed[int(TAlign::alLeft)]) {
        const QMargins m = ControlMargins(entry.Widget);
        const int w = Extent(entry.Widget, WidthKey, entry.Widget->sizeHint().width());
        entry.Widget->setGeometry(free.left() + m.left(), free.top() + m.top(), w,
                                  free.height() - m.top() - m.bottom());
        free.setLeft(free.left() + m.left() + w + m.right());
    }
    auto &rights = placed[int(TAlign::alRight)];
    for (auto it = rights.rbegin(); it != rights.rend(); ++it) {
        const QMargins m = ControlMargins(it->Widget);
        const int w = Extent(it->Widget, WidthKey, it->Widget->sizeHint().width());
        // The same inclusive edge as at the bottom: with free ending at 199, a right margin of 5
        // and a width of 50, the control starts at 145 and free then ends at 144.
        it->Widget->setGeometry(free.right() + 1 - m.right() - w, free.top() + m.top(), w,
                                free.height() - m.top() - m.bottom());
        free.setRight(free.right() - m.left() - w - m.right());
    }
    // free is not cut here, so several visible client controls would all get the same area.
    for (const TPlaced &entry : placed[int(TAlign::alClient)])
        entry.Widget->setGeometry(free.marginsRemoved(ControlMargins(entry.Widget)));
}

TQeltPanel *AddAlignedPanel(QWidget *parent, const QString &name, TAlign align)
{
    auto *panel = new TQeltPanel(parent);
    panel->setObjectName(name);
    static_cast<TAlignLayout *>(parent->layout())->AddWidget(panel, align);
    // Passing the panel to the constructor installs the layout on it, and the panel then owns it.
    new TAlignLayout(panel);
    return panel;
}

} // namespace Tallowin
