// The product's user-interface keys: schema tree, themes, toolbars.
#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

namespace Tallowin {

/// Implemented by the settings object of the application shell (registered by main); every
/// key also notifies its name. List objects belong to the settings: a setter copies. Main thread.
class ITallowinUISettings
{
public:
    static constexpr std::string_view InterfaceId = "{71552478-CD31-4497-BDF7-A3CABB18F61B}";

    virtual ~ITallowinUISettings() = default;

    virtual QStringList ExpandedNodes() const = 0;
    virtual void SetExpandedNodes(const QStringList &value) = 0;
    virtual QString LookAndFeel() const = 0;
    virtual void SetLookAndFeel(const QString &value) = 0;
    virtual QString ThemeMode() const = 0;
    virtual void SetThemeMode(const QString &value) = 0;
    virtual QString LightTheme() const = 0;
    virtual void SetLightTheme(const QString &value) = 0;
    virtual QString DarkTheme() const = 0;
    virtual void SetDarkTheme(const QString &value) = 0;
    virtual bool ShowObjectDetails() const = 0;
    virtual void SetShowObjectDetails(bool value) = 0;
    virtual bool ShowRecordCounts() const = 0;
    virtual void SetShowRecordCounts(bool value) = 0;
    virtual bool GroupObjectsByType() const = 0;
    virtual void SetGroupObjectsByType(bool value) = 0;
    virtual bool ShowSystemTables() const = 0;
    virtual void SetShowSystemTables(bool value) = 0;
    virtual bool ShowShadowTables() const = 0;
    virtual void SetShowShadowTables(bool value) = 0;
    virtual bool ShowConstraintNames() const = 0;
    virtual void SetShowConstraintNames(bool value) = 0;
    virtual QStringList DataTransferWizardState() const = 0;
    virtual void SetDataTransferWizardState(const QStringList &value) = 0;
    virtual QStringList HiddenToolbars() const = 0;
    virtual void SetHiddenToolbars(const QStringList &value) = 0;
};

} // namespace Tallowin
