#include "transfer/DataMigrationRegistration.h"

#include "transfer/TBaseDatabaseToSQLite.h"
#include "transfer/TDataMigrationService.h"
#include "transfer/TSQLiteToSQLiteDb.h"

namespace Tallowin {

void RegisterDataMigrationServices()
{
    RegisterDataMigrationService(TDataMigrationServiceClass::Of<TDataMigrationService>());
    RegisterDataMigrationService(TDataMigrationServiceClass::Of<TSQLiteToSQLiteDb>());
    RegisterDataMigrationService(TDataMigrationServiceClass::Of<TBaseDatabaseToSQLite>());
}

} // namespace Tallowin
