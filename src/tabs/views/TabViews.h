// The views of the document tabs of this folder.
#pragma once

namespace Tallowin {

/// Registers the view factories of the DDL, Database and Data tabs and the tab view models that
/// take the shell's stand-ins' places (RegisterTabViewModels, RegisterDataTab). Start-up, once, before the main view
/// model; main thread.
void RegisterTabViews();

} // namespace Tallowin
