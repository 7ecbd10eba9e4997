// The hourglass of the busy-cursor routines, shown as the application's override cursor.
#pragma once

namespace Tallowin {

/// Installs the busy-cursor hook that pushes the hourglass as an override cursor at the outermost
/// begin and pops it at the matching end. Main thread, at start-up.
void InstallOverrideBusyCursor();

} // namespace Tallowin
