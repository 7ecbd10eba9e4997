/*
 * Maps the label's two alignment enums onto the one alignment value that QLabel keeps, so no
 * separate state is stored. Each getter looks at one half of the flags, and each setter replaces
 * its half and puts the other back. A resize is passed on to the OnResize handler.
 */
#include "ui/views/TQeltLabel.h"

namespace Tallowin {

TQeltLabel::TQeltLabel(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // QLabel starts out vertically centred, so the top has to be set for Layout to read tlTop.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

TQeltLabel::TAlignment TQeltLabel::Alignment() const
{
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        return TAlignment::taRightJustify;
    if (horizontal & Qt::AlignHCenter)
        return TAlignment::taCenter;
    // Justified text, too, reads as left.
    return TAlignment::taLeftJustify;
}

void TQeltLabel::SetAlignment(TAlignment value)
{
    const Qt::Alignment horizontal = value == TAlignment::taRightJustify ? Qt::AlignRight
                                     : value == TAlignment::taCenter     ? Qt::AlignHCenter
                                                                         : Qt::AlignLeft;
    setAlignment(horizontal | (alignment() & Qt::AlignVertical_Mask));
}

TQeltLabel::TTextLayout TQeltLabel::Layout() const
{
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    if (vertical == Qt::AlignTop)
        return TTextLayout::tlTop;
    if (vertical == Qt::AlignBottom)
        return TTextLayout::tlBottom;
    return TTextLayout::tlCenter;
}

void TQeltLabel::SetLayout(TTextLayout value)
{
    const Qt::Alignment vertical = value == TTextLayout::tlTop      ? Qt::AlignTop
                                   : value == TTextLayout::tlBottom ? Qt::AlignBottom
                                                                    : Qt::AlignVCenter;
    setAlignment(vertical | (alignment() & Qt::AlignHorizontal_Mask));
}

void TQeltLabel::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first, so the handler runs after QLabel has adjusted
    // itself.
    QLabel::resizeEvent(event);
    FOnResize(this);
}

} // namespace Tallowin
