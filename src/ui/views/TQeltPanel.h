// The panel every view is built on: a transparent container, plus the group box, list box and
// scroll bar pass-throughs.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QGroupBox>
#include <QListWidget>
#include <QScrollBar>
#include <QWidget>

namespace Tallowin {

/// A container that paints nothing of its own, so its parent shows through. Owned by its parent
/// widget; main thread.
class TQeltPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TNotifyEvent OnResize READ OnResize WRITE SetOnResize)
public:
    explicit TQeltPanel(QWidget *parent = nullptr);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnResize)

protected:
    void resizeEvent(QResizeEvent *event) override;
};

/// A group box with Caption.
class TQeltGroupBox : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TQeltGroupBox(QWidget *parent = nullptr) : QGroupBox(parent) {}
    QString Caption() const { return title(); }
    void SetCaption(const QString &value) { setTitle(value); }
};

/// A list box with Items, ItemIndex and OnClick.
class TQeltListBox : public QListWidget
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY ItemIndexChanged)
    Q_PROPERTY(Tallowin::TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
public:
    explicit TQeltListBox(QWidget *parent = nullptr);
    QStringList Items() const;
    void SetItems(const QStringList &value);
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int value) { setCurrentRow(value); }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnClick)

Q_SIGNALS:
    void ItemIndexChanged(int index);
};

/// A scroll bar with Position and OnChange.
class TQeltScrollBar : public QScrollBar
{
    Q_OBJECT
    Q_PROPERTY(int Position READ value WRITE setValue NOTIFY PositionChanged)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TQeltScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnChange)

Q_SIGNALS:
    void PositionChanged(int position);
};

} // namespace Tallowin
