// The tab view models of this folder that take the place of the shell's stand-ins.
#pragma once

namespace Tallowin {

/// Makes the main view model create TTallowinDDLViewModel for the DDL tab and TTallowinSQLViewModel
/// for SQL tabs, and registers the SQL tab's event adapters. Start-up, before the main view model;
/// idempotent; main thread.
void RegisterTabViewModels();

} // namespace Tallowin
