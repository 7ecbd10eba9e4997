#include "tabs/views/TabViewSupport.h"

#include "ui/views/TAlignLayout.h"

#include <QWidget>

namespace Tallowin {

void FillContainer(QWidget *container, QWidget *view)
{
    QLayout *layout = container->layout();
    if (!layout)
        layout = new TAlignLayout(container);
    if (auto *align = qobject_cast<TAlignLayout *>(layout))
        align->AddWidget(view, TAlign::alClient);
    else
        layout->addWidget(view);
}

} // namespace Tallowin
