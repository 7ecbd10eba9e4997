// The toggle switch: a capsule track with a round thumb, sized from the font, drawn by us.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QAbstractButton>
#include <QColor>

namespace Tallowin {

/// A checkable switch with an optional caption to its right. Checked announces through the
/// Checked NOTIFY signal and OnClick. Its switch is h × 9 / 5 by h, h being the font's character
/// height. Owned by its parent widget; main thread.
class TQeltToggleSwitch : public QAbstractButton
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked NOTIFY CheckedChanged)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(Tallowin::TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
public:
    explicit TQeltToggleSwitch(QWidget *parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
    QString Caption() const { return text(); }
    void SetCaption(const QString &value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnClick)

    /// The switch for a character height: (MulDiv(h, 9, 5), h).
    static QSize SwitchSizeForHeight(int height);
    /// The switch for this control's font.
    QSize SwitchSize() const;
    /// Content offsets + switch width, + the gap and the caption's width when there is a caption.
    int NaturalWidth() const;
    /// The thumb inside a switch rectangle: a square of side h − 2p, p = round(h / 10) (ties to
    /// even, at least 1), centred vertically, p from the left when off, from the right when on.
    static QRect ThumbRect(const QRect &switchRect, bool on);
    /// min(255, b × (100 − p) / 100 + a × p / 100) per channel, each product rounded.
    static QColor Blend(const QColor &a, const QColor &b, int percent);
    QColor TrackColor() const;
    QColor ThumbColor() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void CheckedChanged(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect SwitchRect() const;
};

} // namespace Tallowin
