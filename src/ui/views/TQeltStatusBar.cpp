/*
 * Builds a bar whose horizontal layout is also its list of panels: counting, lookup and deletion
 * all go through the layout's items. One colour hook serves all bars. ApplyTextColor asks it for
 * the colour and writes the answer into the palettes of the bar and its panels, on construction,
 * after a panel is added and after a font change.
 */
#include "ui/views/TQeltStatusBar.h"

#include <QEvent>
#include <QHBoxLayout>

namespace Tallowin {

namespace {

// Being a local static, the hook is created on first use, so it can be installed during static
// initialisation as well.
std::function<std::optional<QColor>()> &TextColorHook()
{
    static std::function<std::optional<QColor>()> hook;
    return hook;
}

} // namespace

TQeltStatusPanel::TQeltStatusPanel(QWidget *parent) : QLabel(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setContentsMargins(2, 0, 2, 0);
}

void TQeltStatusPanel::SetPanelWidth(int value)
{
    FWidth = value;
    if (value >= 0)
        setFixedWidth(value);
    else
        setMaximumWidth(QWIDGETSIZE_MAX);
    // The stretch factor can be set only on a widget already in the layout, which is why AddPanel
    // adds the panel before it sets the width.
    if (auto *layout = parentWidget() ? qobject_cast<QHBoxLayout *>(parentWidget()->layout()) : nullptr)
        layout->setStretchFactor(this, value < 0 ? 1 : 0);
}

TQeltStatusBar::TQeltStatusBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    setAutoFillBackground(true);
    ApplyTextColor();
}

int TQeltStatusBar::PanelCount() const
{
    return layout()->count();
}

TQeltStatusPanel *TQeltStatusBar::Panel(int index) const
{
    // itemAt answers null for an index out of range, and so does this method.
    QLayoutItem *item = layout()->itemAt(index);
    return item ? qobject_cast<TQeltStatusPanel *>(item->widget()) : nullptr;
}

TQeltStatusPanel *TQeltStatusBar::AddPanel(const QString &text, int width)
{
    auto *panel = new TQeltStatusPanel(this);
    panel->setText(text);
    static_cast<QHBoxLayout *>(layout())->addWidget(panel, width < 0 ? 1 : 0);
    panel->SetPanelWidth(width);
    // The new panel has not been given the hook's colour yet.
    ApplyTextColor();
    return panel;
}

void TQeltStatusBar::DeletePanel(int index)
{
    if (TQeltStatusPanel *panel = Panel(index)) {
        layout()->removeWidget(panel);
        // The panel is destroyed at once, so pointers obtained from Panel or AddPanel must not be
        // used afterwards.
        delete panel;
    }
}

void TQeltStatusBar::SetSimplePanel(bool value)
{
    if (!value)
        return;
    if (PanelCount() == 0)
        AddPanel();
    // Deleting from the end keeps the first panel and its text. The loop relies on the layout
    // holding nothing but status panels, since DeletePanel skips other items and the count would
    // not fall.
    while (PanelCount() > 1)
        DeletePanel(PanelCount() - 1);
}

QString TQeltStatusBar::SimpleText() const
{
    return SimplePanel() ? Panel(0)->text() : QString();
}

void TQeltStatusBar::SetSimpleText(const QString &value)
{
    if (SimplePanel())
        Panel(0)->setText(value);
}

void TQeltStatusBar::SetParentFont(bool value)
{
    if (value)
        setFont(QFont());
    // ParentFont reads this attribute, and setFont can change it too, so it is set last. Passing
    // false marks the font as the bar's own without altering it.
    setAttribute(Qt::WA_SetFont, !value);
}

void TQeltStatusBar::SetTextColorHook(std::function<std::optional<QColor>()> hook)
{
    // Bars that already exist keep their colour until ApplyTextColor runs on them.
    TextColorHook() = std::move(hook);
}

void TQeltStatusBar::ApplyTextColor()
{
    // A call that comes back here from the hook or from a palette change returns at once instead
    // of recursing.
    if (FApplyingTextColor)
        return;
    FApplyingTextColor = true;
    std::optional<QColor> color;
    if (TextColorHook())
        color = TextColorHook()();
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color.value_or(QColor(Qt::black)));
    setPalette(colors);
    for (int i = 0; i < PanelCount(); ++i)
        if (TQeltStatusPanel *panel = Panel(i))
            panel->setPalette(colors);
    FApplyingTextColor = false;
}

void TQeltStatusBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ApplyTextColor();
}

} // namespace Tallowin
