/*
 * Passes the four migration service classes to the registry one after the other,
 * TDataMigrationService first. A further service joins with its include and one more call here,
 * placed where its turn should be.
 */
#include "transfer/DataMigrationRegistration.h"

#include "transfer/TBaseDatabaseToSQLite.h"
#include "transfer/TDataMigrationService.h"
#include "transfer/TSQLiteToSQLiteDb.h"
#include "transfer/TSQLiteToSQLiteScript.h"

namespace Tallowin {

void RegisterDataMigrationServices()
{
    RegisterDataMigrationService(TDataMigrationServiceClass::Of<TDataMigrationService>());
    RegisterDataMigrationService(TDataMigrationServiceClass::Of<TSQLiteToSQLiteDb>());
    RegisterDataMigrationService(TDataMigrationServiceClass::Of<TBaseDatabaseToSQLite>());
    RegisterDataMigrationService(TDataMigrationServiceClass::Of<TSQLiteToSQLiteScript>());
}

} // namespace Tallowin
