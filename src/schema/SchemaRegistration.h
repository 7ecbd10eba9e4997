// Start-up registrations of the schema model.
#pragma once

namespace Tallowin {

/// Registers the identifier type's conversions, the identifier property comparer and the item
/// classes that are found by name. Called once by main during start-up (later calls do nothing).
void RegisterSchemaClasses();

} // namespace Tallowin
