// The data grids' style: the platform's, with the focus rectangle drawn as a solid one-pixel
// black outline.
#pragma once

#include <QProxyStyle>

namespace Tallowin {

/// A proxy over the application style; owned by the grid whose view uses it.
class TQeltGridStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TQeltGridStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace Tallowin
