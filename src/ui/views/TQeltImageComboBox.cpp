/*
 * Stores each item's value and image index under separate item roles and reports a change of the
 * current index as a signal and an OnChange call.
 */
#include "ui/views/TQeltImageComboBox.h"

namespace Tallowin {

namespace {

constexpr int ImageIndexRole = Qt::UserRole + 1;

} // namespace

TQeltImageComboBox::TQeltImageComboBox(QWidget *parent) : TQeltCustomComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        Q_EMIT ValueChanged();
        OnChange()(this);
    });
}

void TQeltImageComboBox::AddItem(const QString &text, const QVariant &value, int imageIndex)
{
    addItem(text, value);
    setItemData(count() - 1, imageIndex, ImageIndexRole);
}

int TQeltImageComboBox::ImageIndex(int item) const
{
    const QVariant index = itemData(item, ImageIndexRole);
    return index.isValid() ? index.toInt() : -1;
}

void TQeltImageComboBox::SetValue(const QVariant &value)
{
    // findData gives the first item with the value, or -1, which clears the selection.
    setCurrentIndex(findData(value));
}

} // namespace Tallowin
