// What the maintenance windows share of their layout.
#pragma once

class QProgressBar;
class QWidget;

namespace Tallowin {

/// Moves the form so that its centre is the main window's (the primary screen's work area while
/// there is none).
void CentreOnMainForm(QWidget *form);

/// Shows a done fraction in percent, or a running bar (marquee) while it is negative (unknown).
void ShowProgressFraction(QProgressBar *bar, double fraction);

} // namespace Tallowin
