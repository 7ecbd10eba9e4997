#include "ui/views/TQeltImageComboBox.h"

namespace Tallowin {

namespace {

constexpr int ImageIndexRole = Qt::UserRole + 1;

} // namespace

TQeltImageComboBox::TQeltImageComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        Q_EMIT ValueChanged();
        FOnChange(this);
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
    setCurrentIndex(findData(value));
}

void TQeltImageComboBox::showPopup()
{
    FOnDropDown(this);
    FDroppedDown = true;
    QComboBox::showPopup();
}

void TQeltImageComboBox::hidePopup()
{
    QComboBox::hidePopup();
    QMetaObject::invokeMethod(
        this, [this] { FDroppedDown = false; }, Qt::QueuedConnection);
}

} // namespace Tallowin
