// The program's entry routine as a library, so that tests run the real start-up: the unit
// initializations in their fixed order, the start-up steps, the message loop and the way out.
#pragma once

#include <functional>

namespace Tallowin {

/// Registers the views of the window-level view models (main window and splash). The program
/// passes RegisterBareWindowViews until the main window and the about box have their own.
using TRegisterViews = std::function<void()>;

/// Runs the program from the first unit initialization to the settings save after the message
/// loop; returns the exit code (0, also when the save fails). Needs the QApplication and runs once
/// per process. The caller ends the process at once, so that nothing else happens after
/// "Program stopping normally" and the save.
int RunTallowin(const TRegisterViews &registerViews);

/// The stand-in views of the main view model (an empty window captioned with its Title, which
/// frees the view model when it closes and closes the splash one second after it shows) and of
/// the splash (an empty window).
void RegisterBareWindowViews();

} // namespace Tallowin
