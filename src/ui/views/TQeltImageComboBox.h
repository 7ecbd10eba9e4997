// The image combo box: items of text, value and image index.
#pragma once

#include "ui/views/TQeltComboBox.h"

#include <QVariant>

namespace Tallowin {

/// A fixed-list combo box whose items carry a value and an image index; Value is the selected
/// item's value. Owned by its parent widget; main thread.
class TQeltImageComboBox : public TQeltCustomComboBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue NOTIFY ValueChanged)
    Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex NOTIFY ValueChanged)
public:
    explicit TQeltImageComboBox(QWidget *parent = nullptr);

    void AddItem(const QString &text, const QVariant &value, int imageIndex = -1);
    int ImageIndex(int item) const;
    QVariant Value() const { return currentData(); }
    void SetValue(const QVariant &value);

Q_SIGNALS:
    void ValueChanged();
};

} // namespace Tallowin
