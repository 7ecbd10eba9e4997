// The open-database list's view of the settings object.
#pragma once

#include "schema/IMetadataListSettings.h"

#include <QPointer>

namespace Tallowin {

class TTallowinSettings;

/// Answers the open-database list from one settings object: the sort and collation switches,
/// the extension profiles, the type mappings and the object writer of the settings file. Does
/// not own the settings; once they are gone it answers as empty settings would. Main thread only.
class TMetadataListSettings : public IMetadataListSettings
{
public:
    explicit TMetadataListSettings(TTallowinSettings *settings);
    ~TMetadataListSettings() override;
    TMetadataListSettings(const TMetadataListSettings &) = delete;
    TMetadataListSettings &operator=(const TMetadataListSettings &) = delete;

    bool SortDatabases() const override;
    bool AutoInstallGenericCollations() const override;
    void ApplyExtensionProfiles(TDLSQLiteDatabase &database, QStringList &failures) override;
    QString ObjectToJSONString(const QObject *object) const override;
    void ApplyTypeMappings(TDLSQLiteDatabase &database) const override;
    void SetOnTypeMappingsChanged(std::function<void()> handler) override;

    TTallowinSettings *Settings() const { return FSettings.data(); }
    /// Answers from another settings object (or none) from now on.
    void SetSettings(TTallowinSettings *settings);

private:
    void SettingsChanged(QObject *sender, const QString &propertyName);

    QPointer<TTallowinSettings> FSettings;
    std::function<void()> FOnTypeMappingsChanged;
};

/// The one adapter over ApplicationSettings(), following it when it is replaced; what the main
/// view model gives the list.
IMetadataListSettings &MetadataListSettings();

} // namespace Tallowin
