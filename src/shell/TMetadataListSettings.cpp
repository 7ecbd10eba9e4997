#include "shell/TMetadataListSettings.h"

#include "foundation/JSONSerialization.h"
#include "shell/TTallowinSettings.h"

namespace Tallowin {

bool TMetadataListSettings::SortDatabases() const
{
    return FSettings.SortDatabases();
}

bool TMetadataListSettings::AutoInstallGenericCollations() const
{
    return FSettings.AutoInstallGenericCollations();
}

void TMetadataListSettings::ApplyExtensionProfiles(TDLSQLiteDatabase &database, QStringList &failures)
{
    if (const TExtensionProfileList *profiles = FSettings.ExtensionProfiles())
        profiles->Apply(&database, &failures);
}

QString TMetadataListSettings::ObjectToJSONString(const QObject *object) const
{
    return Tallowin::ObjectToJSONString(object);
}

IMetadataListSettings &MetadataListSettings()
{
    static TMetadataListSettings settings(*ApplicationSettings());
    return settings;
}

} // namespace Tallowin
