/*
 * Maps a range, page size and position onto Qt's slider, whose maximum is the highest reachable
 * position, not the end of the range. Moves by the user come out as Scrolled, while SetParams and
 * SetPosition block signals so that code moving the bar gets no echo.
 */
#include "values/views/TEditorScrollBar.h"

#include <algorithm>

namespace Tallowin {

TEditorScrollBar::TEditorScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // Page clicks move by the large change, not by the thumb's length (the slider has
        // already taken its own page step; value() is still the old position).
        if (action == SliderPageStepAdd)
            setSliderPosition(std::min(MaxPosition(), value() + FLargeChange));
        else if (action == SliderPageStepSub)
            setSliderPosition(std::max(FMin, value() - FLargeChange));
    });
    connect(this, &QAbstractSlider::valueChanged, this, [this](int position) {
        // During a drag sliderMoved reports the position, so emitting here as well would report it
        // twice.
        if (isSliderDown() || signalsBlocked())
            return;
        Q_EMIT Scrolled(position);
    });
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int position) { Q_EMIT Scrolled(position); });
}

int TEditorScrollBar::MaxPosition() const
{
    // With 0 to 99 and a page of 10 the last position is 90, showing 90 to 99. A page longer than
    // the range gives FMin.
    return FPageSize > 0 ? std::max(FMin, FMax - FPageSize + 1) : FMax;
}

void TEditorScrollBar::SetParams(int min, int max, int pageSize)
{
    FMin = min;
    FMax = std::max(min, max);
    FPageSize = std::max(0, pageSize);
    const QSignalBlocker block(this);
    setRange(FMin, MaxPosition());
    setPageStep(std::max(1, FPageSize));
}

void TEditorScrollBar::SetPosition(int value)
{
    const QSignalBlocker block(this);
    setValue(std::clamp(value, FMin, MaxPosition()));
}

void TEditorScrollBar::SetSmallChange(int value)
{
    FSmallChange = value;
    setSingleStep(value);
}

} // namespace Tallowin
