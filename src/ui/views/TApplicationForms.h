// The application's main form: the first form a view factory creates that is not the splash.
#pragma once

class QWidget;

namespace Tallowin {

/// The application's main form; null before the first one is created (or once it is gone).
QWidget *ApplicationMainForm();
/// Makes form the main form unless one is set and still alive. Main thread.
void SetApplicationMainForm(QWidget *form);
/// Whether the main form is the application's active form: it is the active window, or the
/// program is in the background with no modal window open (the form the user left stays the
/// active one). True while there is no main form. Main thread.
bool IsMainFormActive();

} // namespace Tallowin
