// Puts the system's own field classes into the kit's process-wide field-class table.
#pragma once

namespace Tallowin {

/// Registers TDLStringField, TDLWideStringField, the date-time, float, currency, blob, graphic,
/// memo and wide-memo classes for their field types. Idempotent; runs on the main thread at
/// start-up (the dataset base also calls it before its first dataset exists).
void RegisterDLFieldClasses();

} // namespace Tallowin
