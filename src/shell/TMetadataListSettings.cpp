/*
 * Passes the open-database list's questions on to the settings object and reports back when the
 * type mappings change. The constructor subscribes to the settings, SettingsChanged filters the
 * notifications by property name, and the handler set by the list is called for the one that
 * matters.
 */
#include "shell/TMetadataListSettings.h"

#include "foundation/JSONSerialization.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "values/TDLTypeMappingsExt.h"

namespace Tallowin {

namespace {

// Identifies the subscription: removal passes an empty callback, so it must use the same code as
// the constructor did.
const QByteArray ObserverCode = QByteArrayLiteral("TMetadataListSettings::SettingsChanged");

} // namespace

TMetadataListSettings::TMetadataListSettings(TTallowinSettings &settings) : FSettings(settings)
{
    FSettings.AddObserver(TPropertyChangedEvent{
        nullptr, ObserverCode, [this](QObject *sender, const QString &name) { SettingsChanged(sender, name); }});
}

TMetadataListSettings::~TMetadataListSettings()
{
    // The registered callback captures this and must not outlive the object.
    FSettings.RemoveObserver(TPropertyChangedEvent{nullptr, ObserverCode, {}});
}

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
    // The qualification is needed: unqualified, the name would find this method and call it
    // endlessly.
    return Tallowin::ObjectToJSONString(object);
}

void TMetadataListSettings::ApplyTypeMappings(TDLSQLiteDatabase &database) const
{
    if (const TDLTypeMappingsExt *mappings = FSettings.TypeMappings())
        mappings->AssignTo(database.TypeMappings());
}

void TMetadataListSettings::SetOnTypeMappingsChanged(std::function<void()> handler)
{
    FOnTypeMappingsChanged = std::move(handler);
}

void TMetadataListSettings::SettingsChanged(QObject *, const QString &propertyName)
{
    // An empty handler is allowed and switches the reports off.
    if (FOnTypeMappingsChanged && propertyName == QLatin1String("TypeMappings"))
        FOnTypeMappingsChanged();
}

IMetadataListSettings &MetadataListSettings()
{
    // The settings are dereferenced on the first call, so they must exist by then; later calls
    // keep using that same object.
    static TMetadataListSettings settings(*ApplicationSettings());
    return settings;
}

} // namespace Tallowin
