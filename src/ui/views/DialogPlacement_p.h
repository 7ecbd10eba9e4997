// Where the small dialogs open: centred on the main form, or on the primary screen before there
// is one.
#pragma once

#include "ui/views/TApplicationForms.h"
#include "ui/views/TScreenList.h"

#include <QWidget>

namespace Tallowin {

/// Moves form (of its current size) so that it is centred on the main form or the screen.
inline void CentreOnMainForm(QWidget *form)
{
    QRect area;
    if (const QWidget *mainForm = ApplicationMainForm(); mainForm && mainForm->isVisible()) {
        area = mainForm->frameGeometry();
    } else {
        const std::vector<TMonitor> monitors = ScreenList().Monitors();
        if (monitors.empty())
            return;
        area = monitors.front().WorkArea;
    }
    form->move(area.left() + (area.width() - form->width()) / 2, area.top() + (area.height() - form->height()) / 2);
}

} // namespace Tallowin
