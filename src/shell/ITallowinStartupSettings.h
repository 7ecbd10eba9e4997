// What start-up restores: single instance, the SQL tabs and the Scripting tab.
#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

namespace Tallowin {

/// Implemented by the settings object of the application shell (registered by main); every
/// key also notifies its name. List objects belong to the settings: a setter copies. Main thread.
class ITallowinStartupSettings
{
public:
    static constexpr std::string_view InterfaceId = "{17D3A984-AAD1-4060-BF5E-6CFC7C501BBD}";

    virtual ~ITallowinStartupSettings() = default;

    virtual bool SingleInstance() const = 0;
    virtual void SetSingleInstance(bool value) = 0;
    virtual QStringList SQLFiles() const = 0;
    virtual void SetSQLFiles(const QStringList &value) = 0;
    virtual QString ScriptLanguage() const = 0;
    virtual void SetScriptLanguage(const QString &value) = 0;
    virtual QString ScriptFile() const = 0;
    virtual void SetScriptFile(const QString &value) = 0;
};

} // namespace Tallowin
