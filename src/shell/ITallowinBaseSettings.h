// The keys of the settings object that the data and SQL layers need.
#pragma once

#include "shell/SettingsTypes.h"
#include "values/TSQLiteStorageSettings.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace Tallowin {

// Only pointers to these two list types appear below, so declaring them is enough and a change to
// their headers does not recompile the users of the settings. A caller that works with the members
// of a list includes its header itself.
class TDLTypeMappingsExt;
class TFileAssociationList;

/// Implemented by the settings object of the application shell (registered by main); every
/// key also notifies its name. List objects belong to the settings: a setter copies. Main thread.
class ITallowinBaseSettings
{
public:
    // Views a string literal, so it stays valid for the whole run and costs nothing at start-up.
    // The other settings interfaces of the shell carry identifiers of their own; a new interface
    // made by copying this one needs a new text as well.
    static constexpr std::string_view InterfaceId = "{F12F5DB3-460E-4E29-8FBC-4C17940CA85E}";

    // Virtual, so that an implementer destroyed through this interface runs its own destructor.
    virtual ~ITallowinBaseSettings() = default;

    virtual bool AutoRefreshData() const = 0;
    virtual void SetAutoRefreshData(bool value) = 0;
    virtual QString Language() const = 0;
    virtual void SetLanguage(const QString &value) = 0;
    virtual QString GridPageSetup() const = 0;
    virtual void SetGridPageSetup(const QString &value) = 0;
    virtual QString EditorPageSetup() const = 0;
    virtual void SetEditorPageSetup(const QString &value) = 0;
    virtual bool RememberOpenDatabases() const = 0;
    virtual void SetRememberOpenDatabases(bool value) = 0;
    virtual bool RememberEncryptionKeys() const = 0;
    virtual void SetRememberEncryptionKeys(bool value) = 0;
    virtual bool SortDatabases() const = 0;
    virtual void SetSortDatabases(bool value) = 0;
    virtual bool OpenExportedFile() const = 0;
    virtual void SetOpenExportedFile(bool value) = 0;
    virtual bool UseDefaultAlias() const = 0;
    virtual void SetUseDefaultAlias(bool value) = 0;
    virtual bool OpenDatabasesAsReadOnly() const = 0;
    virtual void SetOpenDatabasesAsReadOnly(bool value) = 0;
    virtual bool AlwaysShowOpenOptionsDialog() const = 0;
    virtual void SetAlwaysShowOpenOptionsDialog(bool value) = 0;
    virtual SettingsTypes::TCapitalization Capitalization() const = 0;
    virtual void SetCapitalization(SettingsTypes::TCapitalization value) = 0;
    virtual SettingsTypes::TQuoteChars QuoteChars() const = 0;
    virtual void SetQuoteChars(SettingsTypes::TQuoteChars value) = 0;
    virtual bool RestoreQuotingStyle() const = 0;
    virtual void SetRestoreQuotingStyle(bool value) = 0;
    virtual SettingsTypes::TTableRestructureMode TableRestructureMode() const = 0;
    virtual void SetTableRestructureMode(SettingsTypes::TTableRestructureMode value) = 0;
    virtual QString DefaultEncryptionKey() const = 0;
    virtual void SetDefaultEncryptionKey(const QString &value) = 0;
    virtual QString SQLiteLibrary() const = 0;
    virtual void SetSQLiteLibrary(const QString &value) = 0;
    // Hands out the settings' own list, not a copy: the caller does not delete it, and an edit
    // made through the pointer does not pass through SetTypeMappings.
    virtual TDLTypeMappingsExt *TypeMappings() const = 0;
    // Because the list is copied, the caller still owns what it passed and may change or free it
    // after the call; such later edits do not reach the setting.
    virtual void SetTypeMappings(TDLTypeMappingsExt *value) = 0;
    virtual int CheckUpdateDays() const = 0;
    virtual void SetCheckUpdateDays(int value) = 0;
    virtual bool ShowRecordNumbers() const = 0;
    virtual void SetShowRecordNumbers(bool value) = 0;
    virtual bool ShowRowid() const = 0;
    virtual void SetShowRowid(bool value) = 0;
    // Returned by value, so appending a name to the result changes the caller's copy alone. The
    // longer list has to be handed to SetRecentDatabases to take effect.
    virtual QStringList RecentDatabases() const = 0;
    virtual void SetRecentDatabases(const QStringList &value) = 0;
    virtual QStringList RecentSQLScripts() const = 0;
    virtual void SetRecentSQLScripts(const QStringList &value) = 0;
    virtual QStringList RecentScripts() const = 0;
    virtual void SetRecentScripts(const QStringList &value) = 0;
    virtual QStringList DefaultDBExtensions() const = 0;
    virtual void SetDefaultDBExtensions(const QStringList &value) = 0;
    // A pointer to the list the settings own, on the same terms as TypeMappings.
    virtual TFileAssociationList *FileAssociations() const = 0;
    virtual void SetFileAssociations(TFileAssociationList *value) = 0;
    virtual bool CodeCompletionEnabled() const = 0;
    virtual void SetCodeCompletionEnabled(bool value) = 0;
    virtual bool CodeCompletionAutoInvoke() const = 0;
    virtual void SetCodeCompletionAutoInvoke(bool value) = 0;
    virtual int CodeCompletionDelay() const = 0;
    virtual void SetCodeCompletionDelay(int value) = 0;
    virtual bool CodeTemplateEnabled() const = 0;
    virtual void SetCodeTemplateEnabled(bool value) = 0;
    // The templates travel as one text. Changing a single template means reading the text, editing
    // it and setting the whole of it again.
    virtual QString CodeTemplates() const = 0;
    virtual void SetCodeTemplates(const QString &value) = 0;
    virtual bool AutoInstallGenericCollations() const = 0;
    virtual void SetAutoInstallGenericCollations(bool value) = 0;
    virtual StorageTypes::TNumTimeType NumTimeType() const = 0;
    virtual void SetNumTimeType(StorageTypes::TNumTimeType value) = 0;
    virtual StorageTypes::TTimeType TimeType() const = 0;
    virtual void SetTimeType(StorageTypes::TTimeType value) = 0;
    virtual StorageTypes::TGuidType GuidType() const = 0;
    virtual void SetGuidType(StorageTypes::TGuidType value) = 0;
    // One string, not a QStringList as for DefaultDBExtensions, so the code that writes this key
    // and the code that reads it must agree on how several values are written in it.
    virtual QString BooleanTrueValues() const = 0;
    virtual void SetBooleanTrueValues(const QString &value) = 0;
    virtual QString BooleanFalseValues() const = 0;
    virtual void SetBooleanFalseValues(const QString &value) = 0;
};

} // namespace Tallowin
