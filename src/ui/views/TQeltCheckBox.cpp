/*
 * Passes Qt's signals on to the controls' own events: a toggle by user or code emits
 * CheckedChanged, while FOnClick runs on a click but not on SetChecked.
 */
#include "ui/views/TQeltCheckBox.h"

namespace Tallowin {

TQeltCheckBox::TQeltCheckBox(QWidget *parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, &TQeltCheckBox::CheckedChanged);
    connect(this, &QCheckBox::clicked, this, [this] { FOnClick(this); });
}

TQeltRadioButton::TQeltRadioButton(QWidget *parent) : QRadioButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QRadioButton::toggled, this, &TQeltRadioButton::CheckedChanged);
    connect(this, &QRadioButton::clicked, this, [this] { FOnClick(this); });
}

} // namespace Tallowin
