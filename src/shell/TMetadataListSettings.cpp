#include "shell/TMetadataListSettings.h"

#include "foundation/JSONSerialization.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "values/TDLTypeMappingsExt.h"

namespace Tallowin {

namespace {

const QByteArray ObserverCode = QByteArrayLiteral("TMetadataListSettings::SettingsChanged");

} // namespace

TMetadataListSettings::TMetadataListSettings(TTallowinSettings *settings)
{
    SetSettings(settings);
}

TMetadataListSettings::~TMetadataListSettings()
{
    SetSettings(nullptr);
}

void TMetadataListSettings::SetSettings(TTallowinSettings *settings)
{
    if (settings == FSettings.data())
        return;
    if (FSettings)
        FSettings->RemoveObserver(TPropertyChangedEvent{nullptr, ObserverCode, {}});
    FSettings = settings;
    if (FSettings)
        FSettings->AddObserver(TPropertyChangedEvent{
            nullptr, ObserverCode, [this](QObject *sender, const QString &name) { SettingsChanged(sender, name); }});
}

bool TMetadataListSettings::SortDatabases() const
{
    return FSettings && FSettings->SortDatabases();
}

bool TMetadataListSettings::AutoInstallGenericCollations() const
{
    return FSettings && FSettings->AutoInstallGenericCollations();
}

void TMetadataListSettings::ApplyExtensionProfiles(TDLSQLiteDatabase &database, QStringList &failures)
{
    if (const TExtensionProfileList *profiles = FSettings ? FSettings->ExtensionProfiles() : nullptr)
        profiles->Apply(&database, &failures);
}

QString TMetadataListSettings::ObjectToJSONString(const QObject *object) const
{
    return Tallowin::ObjectToJSONString(object);
}

void TMetadataListSettings::ApplyTypeMappings(TDLSQLiteDatabase &database) const
{
    if (const TDLTypeMappingsExt *mappings = FSettings ? FSettings->TypeMappings() : nullptr)
        mappings->AssignTo(database.TypeMappings());
}

void TMetadataListSettings::SetOnTypeMappingsChanged(std::function<void()> handler)
{
    FOnTypeMappingsChanged = std::move(handler);
}

void TMetadataListSettings::SettingsChanged(QObject *, const QString &propertyName)
{
    if (FOnTypeMappingsChanged && propertyName == QLatin1String("TypeMappings"))
        FOnTypeMappingsChanged();
}

IMetadataListSettings &MetadataListSettings()
{
    static TMetadataListSettings settings(nullptr);
    settings.SetSettings(ApplicationSettings());
    return settings;
}

} // namespace Tallowin
