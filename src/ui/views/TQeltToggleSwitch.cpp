/*
 * Draws a two-state switch with an optional caption, leaving state, text and focus to
 * QAbstractButton. Sizes start from the font: ascent plus descent gives the switch height, and the
 * switch width, the thumb and the size hint follow from it. Painting puts the caption beside the
 * switch, then draws track, thumb and focus frame over one another.
 */
#include "ui/views/TQeltToggleSwitch.h"

#include "ui/TFont.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

#include <cmath>

namespace Tallowin {

namespace {

// Gap between the switch and the caption, and the content offsets on either side.
constexpr int CaptionGap = 6;
// Also leaves room for the focus frame, which reaches one pixel beyond the switch.
constexpr int ContentOffset = 1;

} // namespace

TQeltToggleSwitch::TQeltToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::toggled, this, &TQeltToggleSwitch::CheckedChanged);
    // toggled also fires when code changes the state, clicked only on a press or click(), so
    // SetChecked can raise CheckedChanged but not OnClick.
    connect(this, &QAbstractButton::clicked, this, [this] { FOnClick(this); });
}

void TQeltToggleSwitch::SetCaption(const QString &value)
{
    setText(value);
    // The caption counts in the size hint, so a layout has to ask for it again.
    updateGeometry();
}

QSize TQeltToggleSwitch::SwitchSizeForHeight(int height)
{
    return {MulDiv(height, 9, 5), height};
}

QSize TQeltToggleSwitch::SwitchSize() const
{
    const QFontMetrics metrics(font());
    return SwitchSizeForHeight(metrics.ascent() + metrics.descent());
}

int TQeltToggleSwitch::NaturalWidth() const
{
    int width = 2 * ContentOffset + SwitchSize().width();
    if (!text().isEmpty())
        width += CaptionGap + QFontMetrics(font()).horizontalAdvance(text());
    return width;
}

QSize TQeltToggleSwitch::sizeHint() const
{
    return {NaturalWidth(), SwitchSize().height() + 2 * ContentOffset};
}

QRect TQeltToggleSwitch::ThumbRect(const QRect &switchRect, bool on)
{
    const int h = switchRect.height();
    // For a 36 by 20 switch p is 2 and the side 16, so the thumb starts 2 pixels from the left
    // when off and 36 - 2 - 16 = 18 when on. At height 25, 2.5 rounds to 2.
    const int p = std::max(1, int(std::nearbyint(double(h) / 10.0)));
    const int side = h - 2 * p;
    const int top = switchRect.top() + (h - side) / 2;
    // No animation: the offset is always 0.
    const int left = on ? switchRect.left() + switchRect.width() - p - side : switchRect.left() + p;
    return {left, top, side, side};
}

QColor TQeltToggleSwitch::Blend(const QColor &a, const QColor &b, int percent)
{
    auto channel = [percent](int ca, int cb) {
        // percent is the share of a. The products are rounded separately, so two halves of 127.5
        // could add up to 256; the cap keeps the channel valid.
        return std::min(255, MulDiv(cb, 100 - percent, 100) + MulDiv(ca, percent, 100));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

QColor TQeltToggleSwitch::TrackColor() const
{
    const QColor control = palette().color(QPalette::Button);
    QColor track = isChecked() ? QColor(53, 132, 228) : Blend(control, palette().color(QPalette::Text), 70);
    if (!isEnabled())
        track = Blend(track, control, 45);
    return track;
}

QColor TQeltToggleSwitch::ThumbColor() const
{
    return isEnabled() ? QColor(Qt::white) : Blend(QColor(Qt::white), palette().color(QPalette::Button), 45);
}

QRect TQeltToggleSwitch::SwitchRect() const
{
    const QSize size = SwitchSize();
    return {ContentOffset, (height() - size.height()) / 2, size.width(), size.height()};
}

void TQeltToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect switchRect = SwitchRect();
    if (!text().isEmpty()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // right() is the last pixel inside the rectangle, hence the + 1.
        const QRect captionRect(switchRect.right() + 1 + CaptionGap, 0, width(), height());
        painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    const QColor track = TrackColor();
    const qreal radius = switchRect.height() / 2.0;
    painter.setPen(track);
    painter.setBrush(track);
    // The half-pixel inset keeps the one-pixel outline inside the switch rectangle.
    painter.drawRoundedRect(QRectF(switchRect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const QColor thumb = ThumbColor();
    painter.setBrush(thumb);
    painter.setPen(Blend(thumb, track, 80));
    painter.drawEllipse(QRectF(ThumbRect(switchRect, isChecked())));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = switchRect.adjusted(-1, -1, 1, 1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace Tallowin
