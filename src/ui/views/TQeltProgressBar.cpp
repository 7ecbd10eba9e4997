/*
 * Each setter stores its value and then calls Update, which works out the range, the bar's value
 * and the percent text afresh from the stored fields. The setters can therefore be called in any
 * order.
 */
#include "ui/views/TQeltProgressBar.h"

#include <cmath>

namespace Tallowin {

namespace {

// The bar's own range is in these steps, so that a fractional position still moves it.
constexpr int StepsPerUnit = 100;

int Steps(double value)
{
    return int(std::nearbyint(value * StepsPerUnit));
}

} // namespace

TQeltProgressBar::TQeltProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    Update();
}

void TQeltProgressBar::SetMin(int value)
{
    FMin = value;
    Update();
}

void TQeltProgressBar::SetMax(int value)
{
    FMax = value;
    Update();
}

void TQeltProgressBar::SetMarquee(bool value)
{
    FMarquee = value;
    Update();
}

void TQeltProgressBar::SetPosition(double value)
{
    FPosition = value;
    Update();
}

void TQeltProgressBar::SetPercentText(bool value)
{
    FPercentText = value;
    setTextVisible(value);
    Update();
}

void TQeltProgressBar::Update()
{
    if (FMarquee) {
        // QProgressBar shows its busy indicator when both ends of the range are 0.
        setRange(0, 0);
    } else {
        const int low = Steps(FMin);
        // A Max below Min is raised to Min, because std::clamp needs low <= high.
        const int high = std::max(low, Steps(FMax));
        setRange(low, high);
        setValue(std::clamp(Steps(FPosition), low, high));
    }
    const double span = FMax - FMin;
    if (FPercentText && !FMarquee && span > 0) {
        // In 0..100, Position 12.5 gives 12 and 13.5 gives 14.
        const int percent = int(std::nearbyint((FPosition - FMin) * 100 / span));
        FShownText = QStringLiteral("%1%").arg(percent);
    } else {
        FShownText.clear();
    }
    // The text can change while the bar's value stays the same, so the repaint is requested here.
    update();
}

} // namespace Tallowin
