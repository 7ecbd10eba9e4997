/*
 * Connects the busy-cursor hook to Qt's stack of override cursors.
 */
#include "ui/views/OverrideBusyCursor.h"

#include "foundation/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace Tallowin {

void InstallOverrideBusyCursor()
{
    // Each true needs one matching false to restore the cursor.
    SetBusyCursorHook([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace Tallowin
