// The first half of the one settings object of the process: the keys the data and SQL layers
// need, and the name=value store every other part uses for small remembered values.
#pragma once

#include "foundation/IKeyValueSettings.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "shell/ITallowinBaseSettings.h"
#include "shell/SettingsTypes.h"
#include "shell/TFileAssociation.h"
#include "sqlite/IBaseSettings.h"
#include "ui/IPersistedProperties.h"
#include "values/TDLTypeMappingsExt.h"
#include "values/TSQLiteStorageSettings.h"

#include <QStringList>

namespace Tallowin {

/// Every key is a published property: its name is the key in the settings file, the name of its
/// change notification and the name views bind to; the meta-object's order is the file's order.
/// Setters compare, clamp, store, then notify, only on a change, except where said. The object
/// owns its lists; a list setter copies. The application creates one TTallowinSettings, which
/// derives from this class; other parts reach it through its interfaces. Main thread only.
class TTallowinBaseSettings : public TNotifyPropertyChanged,
                              public IKeyValueSettings,
                              public ITallowinBaseSettings,
                              public IPersistedProperties,
                              public IBaseSettings
{
    Q_OBJECT
    Q_PROPERTY(QString Language READ Language WRITE SetLanguage)
    Q_PROPERTY(QString GridPageSetup READ GridPageSetup WRITE SetGridPageSetup)
    Q_PROPERTY(QString EditorPageSetup READ EditorPageSetup WRITE SetEditorPageSetup)
    Q_PROPERTY(QStringList StoredProperties READ StoredProperties WRITE SetStoredProperties)
    Q_PROPERTY(QStringList StoredValues READ StoredValues WRITE SetStoredValues)
    Q_PROPERTY(bool RememberOpenDatabases READ RememberOpenDatabases WRITE SetRememberOpenDatabases)
    Q_PROPERTY(bool RememberEncryptionKeys READ RememberEncryptionKeys WRITE SetRememberEncryptionKeys)
    Q_PROPERTY(bool SortDatabases READ SortDatabases WRITE SetSortDatabases)
    Q_PROPERTY(bool OpenExportedFile READ OpenExportedFile WRITE SetOpenExportedFile)
    Q_PROPERTY(bool UseDefaultAlias READ UseDefaultAlias WRITE SetUseDefaultAlias)
    Q_PROPERTY(bool OpenDatabasesAsReadOnly READ OpenDatabasesAsReadOnly WRITE SetOpenDatabasesAsReadOnly)
    Q_PROPERTY(bool AlwaysShowOpenOptionsDialog READ AlwaysShowOpenOptionsDialog WRITE SetAlwaysShowOpenOptionsDialog)
    Q_PROPERTY(Tallowin::SettingsTypes::TCapitalization Capitalization READ Capitalization WRITE SetCapitalization)
    Q_PROPERTY(Tallowin::SettingsTypes::TQuoteChars QuoteChars READ QuoteChars WRITE SetQuoteChars)
    Q_PROPERTY(bool RestoreQuotingStyle READ RestoreQuotingStyle WRITE SetRestoreQuotingStyle)
    Q_PROPERTY(Tallowin::SettingsTypes::TTableRestructureMode TableRestructureMode READ TableRestructureMode WRITE
                   SetTableRestructureMode)
    Q_PROPERTY(QString DefaultEncryptionKey READ DefaultEncryptionKey WRITE SetDefaultEncryptionKey)
    Q_PROPERTY(QString SQLiteLibrary READ SQLiteLibrary WRITE SetSQLiteLibrary)
    Q_PROPERTY(Tallowin::TDLTypeMappingsExt *TypeMappings READ TypeMappings WRITE SetTypeMappings)
    Q_PROPERTY(int CheckUpdateDays READ CheckUpdateDays WRITE SetCheckUpdateDays)
    Q_PROPERTY(bool ShowRecordNumbers READ ShowRecordNumbers WRITE SetShowRecordNumbers)
    Q_PROPERTY(bool ShowRowid READ ShowRowid WRITE SetShowRowid)
    Q_PROPERTY(bool AutoRefreshData READ AutoRefreshData WRITE SetAutoRefreshData)
    Q_PROPERTY(QStringList RecentDatabases READ RecentDatabases WRITE SetRecentDatabases)
    Q_PROPERTY(QStringList RecentSQLScripts READ RecentSQLScripts WRITE SetRecentSQLScripts)
    Q_PROPERTY(QStringList RecentScripts READ RecentScripts WRITE SetRecentScripts)
    Q_PROPERTY(QStringList DefaultDBExtensions READ DefaultDBExtensions WRITE SetDefaultDBExtensions)
    Q_PROPERTY(Tallowin::TFileAssociationList *FileAssociations READ FileAssociations WRITE SetFileAssociations)
    Q_PROPERTY(bool CodeCompletionEnabled READ CodeCompletionEnabled WRITE SetCodeCompletionEnabled)
    Q_PROPERTY(bool CodeCompletionAutoInvoke READ CodeCompletionAutoInvoke WRITE SetCodeCompletionAutoInvoke)
    Q_PROPERTY(int CodeCompletionDelay READ CodeCompletionDelay WRITE SetCodeCompletionDelay)
    Q_PROPERTY(bool CodeTemplateEnabled READ CodeTemplateEnabled WRITE SetCodeTemplateEnabled)
    Q_PROPERTY(QString CodeTemplates READ CodeTemplates WRITE SetCodeTemplates)
    Q_PROPERTY(
        bool AutoInstallGenericCollations READ AutoInstallGenericCollations WRITE SetAutoInstallGenericCollations)
    Q_PROPERTY(Tallowin::StorageTypes::TTimeType TimeType READ TimeType WRITE SetTimeType)
    Q_PROPERTY(Tallowin::StorageTypes::TNumTimeType NumTimeType READ NumTimeType WRITE SetNumTimeType)
    Q_PROPERTY(Tallowin::StorageTypes::TGuidType GuidType READ GuidType WRITE SetGuidType)
    Q_PROPERTY(QString BooleanTrueValues READ BooleanTrueValues WRITE SetBooleanTrueValues)
    Q_PROPERTY(QString BooleanFalseValues READ BooleanFalseValues WRITE SetBooleanFalseValues)
public:
    /// Sets the construction defaults; does not call SetDefaults (the derived class does).
    Q_INVOKABLE explicit TTallowinBaseSettings(QObject *parent = nullptr);
    // Detaches the observers and leaves the deletion of the two lists to the QObject parent
    // relation, so nobody else may delete them.
    ~TTallowinBaseSettings() override;

    // Strings and string lists are returned by value. Changing the returned copy has no effect on
    // the settings; a change has to go back through the setter, which is also what notifies.
    QString Language() const override { return FLanguage; }
    void SetLanguage(const QString &value) override;
    QString GridPageSetup() const override { return FGridPageSetup; }
    void SetGridPageSetup(const QString &value) override;
    QString EditorPageSetup() const override { return FEditorPageSetup; }
    void SetEditorPageSetup(const QString &value) override;
    QStringList StoredProperties() const override { return FStoredProperties; }
    // Replaces the whole list without comparing, and announces it as "Properties".
    void SetStoredProperties(const QStringList &value) override;
    // Not part of any of the implemented interfaces: the raw lines are reached through this class
    // or its published property, while other code uses GetValues and SetValues by name.
    QStringList StoredValues() const { return FStoredValues; }
    // Takes the lines as they are, without merging repeated names or dropping empty values. If a
    // name occurs twice, GetValues and SetValues work on the first line. Announced as "Values",
    // the same name a single SetValues uses.
    void SetStoredValues(const QStringList &value);
    bool RememberOpenDatabases() const override { return FRememberOpenDatabases; }
    void SetRememberOpenDatabases(bool value) override;
    bool RememberEncryptionKeys() const override { return FRememberEncryptionKeys; }
    void SetRememberEncryptionKeys(bool value) override;
    bool SortDatabases() const override { return FSortDatabases; }
    void SetSortDatabases(bool value) override;
    bool OpenExportedFile() const override { return FOpenExportedFile; }
    void SetOpenExportedFile(bool value) override;
    bool UseDefaultAlias() const override { return FUseDefaultAlias; }
    void SetUseDefaultAlias(bool value) override;
    bool OpenDatabasesAsReadOnly() const override { return FOpenDatabasesAsReadOnly; }
    void SetOpenDatabasesAsReadOnly(bool value) override;
    bool AlwaysShowOpenOptionsDialog() const override { return FAlwaysShowOpenOptionsDialog; }
    void SetAlwaysShowOpenOptionsDialog(bool value) override;
    // The enumeration keys follow the same compare, store and notify pattern as the plain ones,
    // and the setters do not check that the value is a declared enumerator.
    SettingsTypes::TCapitalization Capitalization() const override { return FCapitalization; }
    void SetCapitalization(SettingsTypes::TCapitalization value) override;
    SettingsTypes::TQuoteChars QuoteChars() const override { return FQuoteChars; }
    void SetQuoteChars(SettingsTypes::TQuoteChars value) override;
    bool RestoreQuotingStyle() const override { return FRestoreQuotingStyle; }
    void SetRestoreQuotingStyle(bool value) override;
    SettingsTypes::TTableRestructureMode TableRestructureMode() const override { return FTableRestructureMode; }
    void SetTableRestructureMode(SettingsTypes::TTableRestructureMode value) override;
    QString DefaultEncryptionKey() const override { return FDefaultEncryptionKey; }
    void SetDefaultEncryptionKey(const QString &value) override;
    QString SQLiteLibrary() const override { return FSQLiteLibrary; }
    void SetSQLiteLibrary(const QString &value) override;
    // Returns the live list, not a copy. Edits made through the pointer are observed and announced
    // as "TypeMappings", so no setter call is needed after them. The pointer stays the same for
    // the life of the settings object, which owns it.
    TDLTypeMappingsExt *TypeMappings() const override { return FTypeMappings; }
    // Copies from the argument, which stays with the caller and may be a temporary, as in
    // SetDefaults.
    void SetTypeMappings(TDLTypeMappingsExt *value) override;
    // Never negative: the field starts at 14 and its setter, the one place that writes it, raises
    // negative input to 0.
    int CheckUpdateDays() const override { return FCheckUpdateDays; }
    void SetCheckUpdateDays(int value) override;
    bool ShowRecordNumbers() const override { return FShowRecordNumbers; }
    void SetShowRecordNumbers(bool value) override;
    bool ShowRowid() const override { return FShowRowid; }
    void SetShowRowid(bool value) override;
    bool AutoRefreshData() const override { return FAutoRefreshData; }
    void SetAutoRefreshData(bool value) override;
    // A copy of the list. To add an entry, take the copy, change it and pass the whole list to the
    // setter.
    QStringList RecentDatabases() const override { return FRecentDatabases; }
    // Neither this setter nor the two like it removes duplicates or limits the length; the caller
    // does that beforehand.
    void SetRecentDatabases(const QStringList &value) override;
    QStringList RecentSQLScripts() const override { return FRecentSQLScripts; }
    void SetRecentSQLScripts(const QStringList &value) override;
    QStringList RecentScripts() const override { return FRecentScripts; }
    void SetRecentScripts(const QStringList &value) override;
    // Sorted and without duplicates at all times, as the setter normalises its input and the
    // constructor stores a list already in that form.
    QStringList DefaultDBExtensions() const override { return FDefaultDBExtensions; }
    // A list set here lasts until the next change in FileAssociations, which computes the
    // extensions afresh and does not keep it.
    void SetDefaultDBExtensions(const QStringList &value) override;
    // The live, owned list, like TypeMappings. Editing it also refreshes DefaultDBExtensions, so
    // one edit can bring notifications for two keys.
    TFileAssociationList *FileAssociations() const override { return FFileAssociations; }
    // Copies the entries and rebuilds DefaultDBExtensions once, after the copy is complete,
    // instead of once for each copied entry.
    void SetFileAssociations(TFileAssociationList *value) override;
    bool CodeCompletionEnabled() const override { return FCodeCompletionEnabled; }
    void SetCodeCompletionEnabled(bool value) override;
    bool CodeCompletionAutoInvoke() const override { return FCodeCompletionAutoInvoke; }
    void SetCodeCompletionAutoInvoke(bool value) override;
    int CodeCompletionDelay() const override { return FCodeCompletionDelay; }
    void SetCodeCompletionDelay(int value) override;
    bool CodeTemplateEnabled() const override { return FCodeTemplateEnabled; }
    void SetCodeTemplateEnabled(bool value) override;
    // One string holds all the templates, so changing a single template means setting the complete
    // text again.
    QString CodeTemplates() const override { return FCodeTemplates; }
    void SetCodeTemplates(const QString &value) override;
    bool AutoInstallGenericCollations() const override { return FAutoInstallGenericCollations; }
    // This and the setters down to SetBooleanFalseValues notify on a change, in contrast to
    // AssignStorageDefaults, which writes the same six keys silently.
    void SetAutoInstallGenericCollations(bool value) override;
    StorageTypes::TTimeType TimeType() const override { return FTimeType; }
    void SetTimeType(StorageTypes::TTimeType value) override;
    StorageTypes::TNumTimeType NumTimeType() const override { return FNumTimeType; }
    void SetNumTimeType(StorageTypes::TNumTimeType value) override;
    StorageTypes::TGuidType GuidType() const override { return FGuidType; }
    void SetGuidType(StorageTypes::TGuidType value) override;
    // Several spellings in one string, separated by semicolons, as in the default "1;true;t". The
    // setter stores the text without splitting or checking it.
    QString BooleanTrueValues() const override { return FBooleanTrueValues; }
    void SetBooleanTrueValues(const QString &value) override;
    QString BooleanFalseValues() const override { return FBooleanFalseValues; }
    void SetBooleanFalseValues(const QString &value) override;
    /// Restores the keys marked for reset; others keep their values.
    virtual void SetDefaults();
    /// Clears DefaultDBExtensions and adds ".db", ".db3", ".dbsqlite", ".sqlite", ".sqlite3".
    void AddBuiltInDBExtensions();
    /// DefaultDBExtensions := the five built-in extensions united with every extension of
    /// FileAssociations, sorted, duplicates (ignoring case) dropped; notifies once.
    void RebuildDefaultDBExtensions();

    /// IKeyValueSettings over StoredValues: names ignore case; an empty value deletes the line;
    /// every change notifies "Values".
    QString GetValues(const QString &key) const override;
    // An existing line keeps its place and the spelling of its name; a new name goes to the end.
    // Writing an unchanged value notifies too, but deleting an absent name does not.
    void SetValues(const QString &key, const QString &value) override;

protected:
    /// Assigns the storage keys without notification (the defaults do so).
    void AssignStorageDefaults();

private:
    // The signature has to match what AddObserver expects. Sender and item are ignored, because
    // the key is announced as a whole and not per entry.
    void TypeMappingsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);
    // Does nothing while FAssigningFileAssociations is set. Otherwise it brings
    // DefaultDBExtensions up to date before announcing the associations.
    void FileAssociationsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    // The initialisers below give a new object usable values without SetDefaults. Where
    // SetDefaults resets a key, it repeats the value given here, so a changed default has to be
    // changed in both places.
    QString FLanguage = QStringLiteral("English");
    // The page setups start empty and SetDefaults does not touch them, so a reset keeps what the
    // user has chosen.
    QString FGridPageSetup;
    QString FEditorPageSetup;
    QStringList FStoredProperties;
    // One name=value line per entry, in the order of insertion. Lookups scan from the start, which
    // suits a small number of lines.
    QStringList FStoredValues;
    bool FRememberOpenDatabases = true;
    bool FRememberEncryptionKeys = false;
    // SetDefaults leaves this one and FOpenExportedFile as they are; false is just the value of a
    // new object.
    bool FSortDatabases = false;
    bool FOpenExportedFile = false;
    bool FUseDefaultAlias = true;
    bool FOpenDatabasesAsReadOnly = false;
    bool FAlwaysShowOpenOptionsDialog = false;
    SettingsTypes::TCapitalization FCapitalization = SettingsTypes::TCapitalization::cpUpperCase;
    SettingsTypes::TQuoteChars FQuoteChars = SettingsTypes::TQuoteChars::qcBrackets;
    bool FRestoreQuotingStyle = false;
    SettingsTypes::TTableRestructureMode FTableRestructureMode = SettingsTypes::TTableRestructureMode::trmAlterTable;
    QString FDefaultEncryptionKey;
    QString FSQLiteLibrary;
    // Set in the constructor's initialiser list and never pointed elsewhere; SetTypeMappings
    // replaces the contents. That is why the methods use it without a null test.
    TDLTypeMappingsExt *FTypeMappings = nullptr;
    int FCheckUpdateDays = 14;
    bool FShowRecordNumbers = false;
    bool FShowRowid = false;
    bool FAutoRefreshData = true;
    // The three recent lists start empty and survive SetDefaults.
    QStringList FRecentDatabases;
    QStringList FRecentSQLScripts;
    QStringList FRecentScripts;
    // Derived from the built-in extensions and FFileAssociations. The constructor fills it
    // directly, and later writes go through SetDefaultDBExtensions, which keeps it sorted.
    QStringList FDefaultDBExtensions;
    // Same lifetime rule as FTypeMappings: created once, owned through the parent, refilled but
    // never replaced.
    TFileAssociationList *FFileAssociations = nullptr;
    bool FCodeCompletionEnabled = true;
    bool FCodeCompletionAutoInvoke = true;
    int FCodeCompletionDelay = 1000;
    bool FCodeTemplateEnabled = true;
    // Has no initialiser here because the constructor loads the text from BuiltInCodeTemplates;
    // SetDefaults loads the same text again.
    QString FCodeTemplates;
    // From here to FBooleanFalseValues the initialisers mirror AssignStorageDefaults. If they
    // drift apart, a new object and a reset one would treat stored values differently.
    bool FAutoInstallGenericCollations = false;
    StorageTypes::TTimeType FTimeType = StorageTypes::TTimeType::ttText;
    StorageTypes::TNumTimeType FNumTimeType = StorageTypes::TNumTimeType::ntJulianDay;
    StorageTypes::TGuidType FGuidType = StorageTypes::TGuidType::gtBlob;
    QString FBooleanTrueValues = QStringLiteral("1;true;t");
    QString FBooleanFalseValues = QStringLiteral("0;false;f");
    // True just while SetFileAssociations copies entries, and restored by a scope guard even if
    // the copy throws. It is internal state, not a settings key, so it has no property and no
    // notification.
    bool FAssigningFileAssociations = false;
};

/// The settings' ITallowinBaseSettings (required lookup: "Service factory not found for " and the
/// interface id when none is registered).
ITallowinBaseSettings &BaseSettings();
/// The settings' IKeyValueSettings (required lookup).
IKeyValueSettings &KeyValueSettings();
/// The settings' IPersistedProperties; null when no service serves it.
IPersistedProperties *PersistedProperties();

/// Sorted, without duplicates ignoring case: the form DefaultDBExtensions keeps.
QStringList SortedUniqueExtensions(const QStringList &extensions);

} // namespace Tallowin
