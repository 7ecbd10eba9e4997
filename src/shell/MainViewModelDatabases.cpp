#include "schema/TDLSQLiteMetadata.h"
#include "shell/MainViewModelDatabases_p.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "values/TDLTypeMappingsExt.h"

namespace Tallowin {

int CountAttachedSchemas(const TDLSQLiteDatabase &database)
{
    int count = 0;
    for (const QString &name : database.GetDatabases()) {
        if (name.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("temp"), Qt::CaseInsensitive) != 0)
            ++count;
    }
    return count;
}

void ApplyTypeMappingsTo(TDLSQLiteMetadata &metadata, const TDLTypeMappingsExt &mappings)
{
    if (TDLSQLiteDatabase *database = metadata.Database())
        mappings.AssignTo(database->TypeMappings());
    metadata.Refresh();
}

} // namespace Tallowin
