// Start-up registration of the data migration services.
#pragma once

namespace Tallowin {

/// Registers, in this order: the service base, the SQLite-to-SQLite transfer, the
/// connection-to-SQLite entry and the script export. Called once by main during start-up.
void RegisterDataMigrationServices();

} // namespace Tallowin
