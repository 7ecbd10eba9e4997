/*
 * Links the open databases to the application's settings and type mappings. The settings adapter
 * looks the settings up on each call, so a change shows at the next question, and it answers false
 * while there are none.
 */
#include "foundation/JSONSerialization.h"
#include "schema/IMetadataListSettings.h"
#include "schema/TDLSQLiteMetadata.h"
#include "shell/MainViewModelDatabases_p.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "values/TDLTypeMappingsExt.h"

namespace Tallowin {

namespace {

class TMainMetadataListSettings : public IMetadataListSettings
{
public:
    bool SortDatabases() const override
    {
        const TTallowinSettings *settings = ApplicationSettings();
        return settings && settings->SortDatabases();
    }
    bool AutoInstallGenericCollations() const override
    {
        const TTallowinSettings *settings = ApplicationSettings();
        return settings && settings->AutoInstallGenericCollations();
    }
    void ApplyExtensionProfiles(TDLSQLiteDatabase &, QStringList &) override {}
    // The qualified name reaches the free function; unqualified, it would find this method and
    // recurse without end.
    QString ObjectToJSONString(const QObject *object) const override { return Tallowin::ObjectToJSONString(object); }
};

} // namespace

IMetadataListSettings &MainMetadataListSettings()
{
    static TMainMetadataListSettings settings;
    return settings;
}

int CountAttachedSchemas(const TDLSQLiteDatabase &database)
{
    int count = 0;
    // The connection lists its schemas as "name=file".
    for (const QString &entry : database.GetDatabases()) {
        // An entry without "=" is taken whole as the name. The entries "main=a.db", "TEMP=" and
        // "aux=b.db" give 1.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        if (name.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("temp"), Qt::CaseInsensitive) != 0)
            ++count;
    }
    return count;
}

void ApplyTypeMappingsTo(TDLSQLiteMetadata &metadata, const TDLTypeMappingsExt &mappings)
{
    // The mappings go in before the refresh so that it runs with them; without a connection only
    // the refresh happens.
    if (TDLSQLiteDatabase *database = metadata.Database())
        mappings.AssignTo(database->TypeMappings());
    metadata.Refresh();
}

} // namespace Tallowin
