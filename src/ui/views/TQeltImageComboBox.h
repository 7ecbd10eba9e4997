// The image combo box: items of text, value and image index.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QComboBox>
#include <QVariant>

namespace Tallowin {

/// A fixed-list combo box whose items carry a value and an image index; Value is the selected
/// item's value; IsDroppedDown as for TQeltComboBox. Owned by its parent widget; main thread.
class TQeltImageComboBox : public QComboBox
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue NOTIFY ValueChanged)
    Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex NOTIFY ValueChanged)
    Q_PROPERTY(Tallowin::TNotifyEvent OnDropDown READ OnDropDown WRITE SetOnDropDown)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TQeltImageComboBox(QWidget *parent = nullptr);

    void AddItem(const QString &text, const QVariant &value, int imageIndex = -1);
    int ImageIndex(int item) const;
    QVariant Value() const { return currentData(); }
    void SetValue(const QVariant &value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnDropDown)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnChange)

    bool IsDroppedDown() const { return FDroppedDown; }
    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void ValueChanged();

private:
    bool FDroppedDown = false;
};

} // namespace Tallowin
