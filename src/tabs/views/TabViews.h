// The views of the document tabs of this folder.
#pragma once

namespace Tallowin {

/// Registers the view factories of the DDL and Database tabs and the tab view models that take
/// the shell's stand-ins' places (RegisterTabViewModels). Start-up, once, before the main view
/// model; main thread.
void RegisterTabViews();

} // namespace Tallowin
