// What the maintenance windows share of their layout.
#pragma once

class QWidget;

namespace Tallowin {

/// Moves the form so that its centre is the main window's (the primary screen's work area while
/// there is none).
void CentreOnMainForm(QWidget *form);

} // namespace Tallowin
