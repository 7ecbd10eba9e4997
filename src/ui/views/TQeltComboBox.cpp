/*
 * Maps styles, items and text onto Qt's combo box and reports a change of index or typed text
 * through signals and OnChange.
 */
#include "ui/views/TQeltComboBox.h"

#include <QCompleter>
#include <QLineEdit>

namespace Tallowin {

TQeltComboBox::TQeltComboBox(QWidget *parent) : TQeltCustomComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        Q_EMIT ItemIndexChanged(index);
        Q_EMIT TextChanged(currentText());
        OnChange()(this);
    });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // Choosing an item also changes the edit text; it then equals the current item's text, and
        // the index handler alone reports the change.
        if (text != itemText(currentIndex())) {
            Q_EMIT TextChanged(text);
            OnChange()(this);
        }
    });
}

TQeltComboBox::TComboBoxStyle TQeltComboBox::Style() const
{
    return isEditable() ? TComboBoxStyle::csDropDown : TComboBoxStyle::csDropDownList;
}

void TQeltComboBox::SetStyle(TComboBoxStyle value)
{
    setEditable(value != TComboBoxStyle::csDropDownList);
    // Becoming editable creates a new line edit with Qt's default completer, so a switched-off
    // FAutoComplete must be applied again.
    SetAutoComplete(FAutoComplete);
}

void TQeltComboBox::SetAutoComplete(bool value)
{
    FAutoComplete = value;
    if (isEditable() && lineEdit())
        lineEdit()->setCompleter(value ? completer() : nullptr);
}

QStringList TQeltComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TQeltComboBox::SetItems(const QStringList &value)
{
    // clear() also empties the edit text, so it is saved first and put back afterwards.
    const QString text = currentText();
    clear();
    addItems(value);
    if (isEditable())
        setEditText(text);
}

void TQeltComboBox::SetText(const QString &value)
{
    const int index = findText(value);
    if (index >= 0)
        setCurrentIndex(index);
    else if (isEditable())
        setEditText(value);
}

void TQeltCustomComboBox::showPopup()
{
    // Runs before the list opens, so a handler can still fill it.
    FOnDropDown(this);
    FDroppedDown = true;
    QComboBox::showPopup();
}

void TQeltCustomComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // Cleared only once the events of the closing key have been handled.
    QMetaObject::invokeMethod(
        this, [this] { FDroppedDown = false; }, Qt::QueuedConnection);
}

} // namespace Tallowin
