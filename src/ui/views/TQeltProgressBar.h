// A progress bar that can show how far it got as a percent text.
#pragma once

#include <QProgressBar>

namespace Tallowin {

/// A progress bar over Min..Max with a fractional Position. With PercentText on, a bar that is no
/// marquee and has Max above Min shows "%d%%" of the way from Min to Max, rounded to the nearest
/// whole number (halves to even); otherwise it shows no text. A marquee is the bar's busy
/// indicator. Owned by its parent widget; main thread.
class TQeltProgressBar : public QProgressBar
{
    Q_OBJECT
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(bool Marquee READ Marquee WRITE SetMarquee)
    Q_PROPERTY(double Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool PercentText READ PercentText WRITE SetPercentText)
public:
    explicit TQeltProgressBar(QWidget *parent = nullptr);

    int Min() const { return qRound(FMin); }
    void SetMin(int value);
    int Max() const { return qRound(FMax); }
    void SetMax(int value);
    bool Marquee() const { return FMarquee; }
    void SetMarquee(bool value);
    double Position() const { return FPosition; }
    void SetPosition(double value);
    bool PercentText() const { return FPercentText; }
    void SetPercentText(bool value);

    /// The text the bar shows; empty when it shows none.
    QString ShownText() const { return FShownText; }

    QString text() const override { return FShownText; }

private:
    void Update();

    double FMin = 0;
    double FMax = 100;
    double FPosition = 0;
    bool FMarquee = false;
    bool FPercentText = false;
    QString FShownText;
};

} // namespace Tallowin
