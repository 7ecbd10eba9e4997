// The image control: shows a picture, stretched or not, inside its own rectangle.
#pragma once

#include "ui/views/IImageTools.h"

#include <QWidget>

namespace Tallowin {

/// A picture on a widget. Unknown or broken data empties it and raises nothing. Owned by its
/// parent; main thread.
class TQeltImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)

public:
    explicit TQeltImage(QWidget *parent = nullptr);

    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    /// Filling the parent (the stretch fit mode).
    bool AlignClient() const { return FAlignClient; }
    void SetAlignClient(bool value);
    const TPicture &Picture() const { return FPicture; }
    void SetPicture(const TPicture &picture);
    bool HasGraphic() const { return !FPicture.IsEmpty(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPicture FPicture;
    bool FStretch = false;
    bool FProportional = false;
    bool FCenter = false;
    bool FAlignClient = false;
};

} // namespace Tallowin
