// The program's entry routine as a library, so that tests run the real start-up: the unit
// initializations in their fixed order, the start-up steps, the message loop and the way out.
#pragma once

#include <functional>

namespace Tallowin {

/// Registers the views of the window-level view models (main window and splash); the program
/// passes RegisterMainWindowViews.
using TRegisterViews = std::function<void()>;

/// Runs the program from the first unit initialization to the settings save after the message
/// loop; returns the exit code (0, also when the save fails). Needs the QApplication and runs once
/// per process. The caller ends the process at once, so that nothing else happens after
/// "Program stopping normally" and the save.
int RunTallowin(const TRegisterViews &registerViews);

} // namespace Tallowin
