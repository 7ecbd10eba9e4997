// The check box and the radio button.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QCheckBox>
#include <QRadioButton>

namespace Tallowin {

/// A check box with Checked, Caption and OnClick. Owned by its parent widget; main thread.
class TQeltCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked NOTIFY CheckedChanged)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(Tallowin::TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
public:
    explicit TQeltCheckBox(QWidget *parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
    QString Caption() const { return text(); }
    void SetCaption(const QString &value) { setText(value); }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnClick)

Q_SIGNALS:
    void CheckedChanged(bool checked);
};

/// A transparent radio button with Checked, Caption and OnClick; an input control only while
/// checked. Owned by its parent widget; main thread.
class TQeltRadioButton : public QRadioButton
{
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked NOTIFY CheckedChanged)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(Tallowin::TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
public:
    explicit TQeltRadioButton(QWidget *parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
    QString Caption() const { return text(); }
    void SetCaption(const QString &value) { setText(value); }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnClick)

Q_SIGNALS:
    void CheckedChanged(bool checked);
};

} // namespace Tallowin
