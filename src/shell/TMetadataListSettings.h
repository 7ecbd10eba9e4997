// The open-database list's view of the settings object.
#pragma once

#include "schema/IMetadataListSettings.h"

namespace Tallowin {

class TTallowinSettings;

/// Answers the open-database list from one settings object: the sort and collation switches,
/// the extension profiles, the type mappings and the object writer of the settings file. Does
/// not own the settings, which must outlive it; main thread only.
class TMetadataListSettings : public IMetadataListSettings
{
public:
    explicit TMetadataListSettings(TTallowinSettings &settings);
    ~TMetadataListSettings() override;
    TMetadataListSettings(const TMetadataListSettings &) = delete;
    TMetadataListSettings &operator=(const TMetadataListSettings &) = delete;

    bool SortDatabases() const override;
    bool AutoInstallGenericCollations() const override;
    void ApplyExtensionProfiles(TDLSQLiteDatabase &database, QStringList &failures) override;
    QString ObjectToJSONString(const QObject *object) const override;
    void ApplyTypeMappings(TDLSQLiteDatabase &database) const override;
    void SetOnTypeMappingsChanged(std::function<void()> handler) override;

private:
    void SettingsChanged(QObject *sender, const QString &propertyName);

    TTallowinSettings &FSettings;
    std::function<void()> FOnTypeMappingsChanged;
};

/// The adapter over ApplicationSettings(), made on first use; what main gives the list.
IMetadataListSettings &MetadataListSettings();

} // namespace Tallowin
