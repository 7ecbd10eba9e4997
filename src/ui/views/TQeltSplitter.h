// The splitter between aligned controls: dragging it resizes the control it is tied to.
#pragma once

#include "ui/views/TAlignLayout.h"
#include "ui/views/TControlEvents.h"

#include <QPointer>
#include <QWidget>

namespace Tallowin {

/// A bar aligned like its Control (top, bottom, left or right); dragging it changes Control's
/// height or width, never below MinSize; "update" resizes live, "none" on release. OnMoved fires
/// after each change. Owned by its parent widget; main thread.
class TQeltSplitter : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString ResizeStyle READ ResizeStyle WRITE SetResizeStyle)
    Q_PROPERTY(int MinSize READ MinSize WRITE SetMinSize)
    Q_PROPERTY(Tallowin::TNotifyEvent OnMoved READ OnMoved WRITE SetOnMoved)
public:
    explicit TQeltSplitter(QWidget *parent = nullptr);

    /// Top, bottom, left and right are taken; other values are ignored.
    void SetAlign(TAlign value);
    TAlign Align() const { return ControlAlign(this); }
    QString ResizeStyle() const { return FLiveUpdate ? QStringLiteral("update") : QStringLiteral("none"); }
    void SetResizeStyle(const QString &value) { FLiveUpdate = value == QLatin1String("update"); }
    int MinSize() const { return FMinSize; }
    void SetMinSize(int value) { FMinSize = value; }
    QWidget *Control() const { return FControl; }
    void SetControl(QWidget *value) { FControl = value; }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnMoved)

    QSize sizeHint() const override { return {5, 5}; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void MoveBy(int delta);

    QPointer<QWidget> FControl;
    bool FLiveUpdate = true;
    int FMinSize = 30;
    int FPressed = -1;
    int FStartSize = 0;
};

} // namespace Tallowin
