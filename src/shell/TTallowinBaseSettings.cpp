/*
 * Holds the settings in memory and announces each change by key name; reading and writing the
 * settings file happens elsewhere. Most setters compare, store and notify, while the list setters
 * notify without a full comparison. Two owned lists, the type mappings and the file associations,
 * report their own edits through observers, which turn them into key notifications. The extension
 * list is derived: a change in the file associations rebuilds it from the built-in extensions plus
 * the associated ones. Small remembered values live as name=value lines, searched by name. The
 * free functions at the end fetch the registered settings object through its interfaces.
 */
#include "shell/TTallowinBaseSettings.h"

#include "foundation/TRtti.h"
#include "foundation/TServices.h"
#include "shell/CodeTemplates.h"
#include "values/TDLTypeMappings.h"

#include <QScopedValueRollback>

namespace Tallowin {

namespace {

// The list is built on the first call and shared afterwards. It is written in the sorted,
// duplicate-free form SortedUniqueExtensions produces, so the constructor can store it unchanged;
// keep that order when adding an entry.
const QStringList &BuiltInDBExtensions()
{
    static const QStringList extensions{QStringLiteral(".db"), QStringLiteral(".db3"), QStringLiteral(".dbsqlite"),
                                        QStringLiteral(".sqlite"), QStringLiteral(".sqlite3")};
    return extensions;
}

// The name part of a name=value line.
QString LineName(const QString &line)
{
    // The first equals sign ends the name, so "a=b=c" has the name "a" and a value may itself
    // contain equals signs. A line without one is all name.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? line : line.left(equals);
}

// Scans from the top and ignores case, so if two lines carry the same name the earlier one wins.
// Returns -1 when no line matches.
int FindLine(const QStringList &lines, const QString &key)
{
    for (int i = 0; i < lines.size(); ++i)
        if (LineName(lines.at(i)).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// The first spelling of an extension survives and later ones are dropped: ".DB", ".abc", ".db"
// gives ".abc", ".DB". Callers put the preferred spelling first.
QStringList SortedUniqueExtensions(const QStringList &extensions)
{
    QStringList sorted;
    for (const QString &extension : extensions)
        if (!sorted.contains(extension, Qt::CaseInsensitive))
            sorted.append(extension);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return sorted;
}

// The initialiser list creates both lists before the body runs, because the body registers
// observers on them and the setters use them without a null check.
TTallowinBaseSettings::TTallowinBaseSettings(QObject *parent)
    : TNotifyPropertyChanged(parent), FTypeMappings(new TDLTypeMappingsExt(this)),
      FFileAssociations(new TFileAssociationList(this))
{
    // These two fields are assigned directly rather than through their setters, so construction
    // announces nothing.
    FCodeTemplates = BuiltInCodeTemplates();
    FDefaultDBExtensions = BuiltInDBExtensions();
    FTypeMappings->AddObserver(this, &TTallowinBaseSettings::TypeMappingsChanged);
    FFileAssociations->AddObserver(this, &TTallowinBaseSettings::FileAssociationsChanged);
}

TTallowinBaseSettings::~TTallowinBaseSettings()
{
    // The destructor body does not delete the lists, so they outlive it. Detaching here keeps a
    // late list notification from calling a handler on a half-destroyed settings object.
    FTypeMappings->RemoveObserver(this, &TTallowinBaseSettings::TypeMappingsChanged);
    FFileAssociations->RemoveObserver(this, &TTallowinBaseSettings::FileAssociationsChanged);
}

void TTallowinBaseSettings::SetLanguage(const QString &value)
{
    // An exact comparison: a value that differs just in letter case counts as a change. Assigning
    // the current value returns silently, which stops a bound view that writes back what it was
    // told from looping.
    if (value == FLanguage)
        return;
    // The field is stored before the notification, so an observer that calls the getter from its
    // handler sees the new value. The other setters keep the same order.
    FLanguage = value;
    NotifyPropertyChanged(QStringLiteral("Language"));
}

void TTallowinBaseSettings::SetGridPageSetup(const QString &value)
{
    if (value == FGridPageSetup)
        return;
    FGridPageSetup = value;
    NotifyPropertyChanged(QStringLiteral("GridPageSetup"));
}

void TTallowinBaseSettings::SetEditorPageSetup(const QString &value)
{
    if (value == FEditorPageSetup)
        return;
    FEditorPageSetup = value;
    NotifyPropertyChanged(QStringLiteral("EditorPageSetup"));
}

void TTallowinBaseSettings::SetRememberOpenDatabases(bool value)
{
    if (value == FRememberOpenDatabases)
        return;
    FRememberOpenDatabases = value;
    NotifyPropertyChanged(QStringLiteral("RememberOpenDatabases"));
}

void TTallowinBaseSettings::SetRememberEncryptionKeys(bool value)
{
    if (value == FRememberEncryptionKeys)
        return;
    FRememberEncryptionKeys = value;
    NotifyPropertyChanged(QStringLiteral("RememberEncryptionKeys"));
}

void TTallowinBaseSettings::SetSortDatabases(bool value)
{
    if (value == FSortDatabases)
        return;
    FSortDatabases = value;
    NotifyPropertyChanged(QStringLiteral("SortDatabases"));
}

void TTallowinBaseSettings::SetOpenExportedFile(bool value)
{
    if (value == FOpenExportedFile)
        return;
    FOpenExportedFile = value;
    NotifyPropertyChanged(QStringLiteral("OpenExportedFile"));
}

void TTallowinBaseSettings::SetUseDefaultAlias(bool value)
{
    if (value == FUseDefaultAlias)
        return;
    FUseDefaultAlias = value;
    NotifyPropertyChanged(QStringLiteral("UseDefaultAlias"));
}

void TTallowinBaseSettings::SetOpenDatabasesAsReadOnly(bool value)
{
    if (value == FOpenDatabasesAsReadOnly)
        return;
    FOpenDatabasesAsReadOnly = value;
    NotifyPropertyChanged(QStringLiteral("OpenDatabasesAsReadOnly"));
}

void TTallowinBaseSettings::SetAlwaysShowOpenOptionsDialog(bool value)
{
    if (value == FAlwaysShowOpenOptionsDialog)
        return;
    FAlwaysShowOpenOptionsDialog = value;
    NotifyPropertyChanged(QStringLiteral("AlwaysShowOpenOptionsDialog"));
}

void TTallowinBaseSettings::SetCapitalization(SettingsTypes::TCapitalization value)
{
    if (value == FCapitalization)
        return;
    FCapitalization = value;
    NotifyPropertyChanged(QStringLiteral("Capitalization"));
}

void TTallowinBaseSettings::SetQuoteChars(SettingsTypes::TQuoteChars value)
{
    if (value == FQuoteChars)
        return;
    FQuoteChars = value;
    NotifyPropertyChanged(QStringLiteral("QuoteChars"));
}

void TTallowinBaseSettings::SetRestoreQuotingStyle(bool value)
{
    if (value == FRestoreQuotingStyle)
        return;
    FRestoreQuotingStyle = value;
    NotifyPropertyChanged(QStringLiteral("RestoreQuotingStyle"));
}

void TTallowinBaseSettings::SetTableRestructureMode(SettingsTypes::TTableRestructureMode value)
{
    if (value == FTableRestructureMode)
        return;
    FTableRestructureMode = value;
    NotifyPropertyChanged(QStringLiteral("TableRestructureMode"));
}

void TTallowinBaseSettings::SetDefaultEncryptionKey(const QString &value)
{
    if (value == FDefaultEncryptionKey)
        return;
    FDefaultEncryptionKey = value;
    NotifyPropertyChanged(QStringLiteral("DefaultEncryptionKey"));
}

void TTallowinBaseSettings::SetSQLiteLibrary(const QString &value)
{
    if (value == FSQLiteLibrary)
        return;
    FSQLiteLibrary = value;
    NotifyPropertyChanged(QStringLiteral("SQLiteLibrary"));
}

void TTallowinBaseSettings::SetCheckUpdateDays(int value)
{
    // Negative input becomes 0 before the comparison. With 0 stored, -5 changes nothing and stays
    // silent; with 14 stored, -5 stores 0 and notifies once. Comparing the raw value first would
    // announce a change from 0 to 0.
    int stored = value;
    if (stored < 0)
        stored = 0;
    if (stored == FCheckUpdateDays)
        return;
    FCheckUpdateDays = stored;
    NotifyPropertyChanged(QStringLiteral("CheckUpdateDays"));
}

void TTallowinBaseSettings::SetShowRecordNumbers(bool value)
{
    if (value == FShowRecordNumbers)
        return;
    FShowRecordNumbers = value;
    NotifyPropertyChanged(QStringLiteral("ShowRecordNumbers"));
}

void TTallowinBaseSettings::SetShowRowid(bool value)
{
    if (value == FShowRowid)
        return;
    FShowRowid = value;
    NotifyPropertyChanged(QStringLiteral("ShowRowid"));
}

void TTallowinBaseSettings::SetAutoRefreshData(bool value)
{
    if (value == FAutoRefreshData)
        return;
    FAutoRefreshData = value;
    NotifyPropertyChanged(QStringLiteral("AutoRefreshData"));
}

void TTallowinBaseSettings::SetCodeCompletionEnabled(bool value)
{
    if (value == FCodeCompletionEnabled)
        return;
    FCodeCompletionEnabled = value;
    NotifyPropertyChanged(QStringLiteral("CodeCompletionEnabled"));
}

void TTallowinBaseSettings::SetCodeCompletionAutoInvoke(bool value)
{
    if (value == FCodeCompletionAutoInvoke)
        return;
    FCodeCompletionAutoInvoke = value;
    NotifyPropertyChanged(QStringLiteral("CodeCompletionAutoInvoke"));
}

void TTallowinBaseSettings::SetCodeCompletionDelay(int value)
{
    if (value == FCodeCompletionDelay)
        return;
    FCodeCompletionDelay = value;
    NotifyPropertyChanged(QStringLiteral("CodeCompletionDelay"));
}

void TTallowinBaseSettings::SetCodeTemplateEnabled(bool value)
{
    if (value == FCodeTemplateEnabled)
        return;
    FCodeTemplateEnabled = value;
    NotifyPropertyChanged(QStringLiteral("CodeTemplateEnabled"));
}

void TTallowinBaseSettings::SetCodeTemplates(const QString &value)
{
    if (value == FCodeTemplates)
        return;
    FCodeTemplates = value;
    NotifyPropertyChanged(QStringLiteral("CodeTemplates"));
}

void TTallowinBaseSettings::SetAutoInstallGenericCollations(bool value)
{
    if (value == FAutoInstallGenericCollations)
        return;
    FAutoInstallGenericCollations = value;
    NotifyPropertyChanged(QStringLiteral("AutoInstallGenericCollations"));
}

void TTallowinBaseSettings::SetTimeType(StorageTypes::TTimeType value)
{
    if (value == FTimeType)
        return;
    FTimeType = value;
    NotifyPropertyChanged(QStringLiteral("TimeType"));
}

void TTallowinBaseSettings::SetNumTimeType(StorageTypes::TNumTimeType value)
{
    if (value == FNumTimeType)
        return;
    FNumTimeType = value;
    NotifyPropertyChanged(QStringLiteral("NumTimeType"));
}

void TTallowinBaseSettings::SetGuidType(StorageTypes::TGuidType value)
{
    if (value == FGuidType)
        return;
    FGuidType = value;
    NotifyPropertyChanged(QStringLiteral("GuidType"));
}

void TTallowinBaseSettings::SetBooleanTrueValues(const QString &value)
{
    if (value == FBooleanTrueValues)
        return;
    FBooleanTrueValues = value;
    NotifyPropertyChanged(QStringLiteral("BooleanTrueValues"));
}

void TTallowinBaseSettings::SetBooleanFalseValues(const QString &value)
{
    if (value == FBooleanFalseValues)
        return;
    FBooleanFalseValues = value;
    NotifyPropertyChanged(QStringLiteral("BooleanFalseValues"));
}

// Replaces the whole list and notifies even when it is equal to the old one. The announced name is
// "Properties", so observers have to match that and not the published property name.
void TTallowinBaseSettings::SetStoredProperties(const QStringList &value)
{
    FStoredProperties = value;
    NotifyPropertyChanged(QStringLiteral("Properties"));
}

void TTallowinBaseSettings::SetStoredValues(const QStringList &value)
{
    FStoredValues = value;
    NotifyPropertyChanged(QStringLiteral("Values"));
}

// Copies the contents into the owned list instead of taking the pointer, so the caller keeps
// ownership of its argument and pointers handed out earlier by TypeMappings stay valid. Null, the
// owned list itself and a list with equal contents are ignored.
void TTallowinBaseSettings::SetTypeMappings(TDLTypeMappingsExt *value)
{
    if (!value || value == FTypeMappings || ObjectsEqual(value, FTypeMappings))
        return;
    // The copy is announced once, below.
    FTypeMappings->RemoveObserver(this, &TTallowinBaseSettings::TypeMappingsChanged);
    FTypeMappings->Assign(*value);
    // The observer goes back on before the notification, so an edit that a handler makes to the
    // list is noticed again.
    FTypeMappings->AddObserver(this, &TTallowinBaseSettings::TypeMappingsChanged);
    NotifyPropertyChanged(QStringLiteral("TypeMappings"));
}

// Like the other two recent lists, this one is stored as given and announced without a comparison.
void TTallowinBaseSettings::SetRecentDatabases(const QStringList &value)
{
    FRecentDatabases = value;
    NotifyPropertyChanged(QStringLiteral("RecentDatabases"));
}

void TTallowinBaseSettings::SetRecentSQLScripts(const QStringList &value)
{
    FRecentSQLScripts = value;
    NotifyPropertyChanged(QStringLiteral("RecentSQLScripts"));
}

void TTallowinBaseSettings::SetRecentScripts(const QStringList &value)
{
    FRecentScripts = value;
    NotifyPropertyChanged(QStringLiteral("RecentScripts"));
}

// Normalises the input first, so the stored list is sorted and free of duplicates whatever the
// caller passes. It notifies even when the result equals the old list.
void TTallowinBaseSettings::SetDefaultDBExtensions(const QStringList &value)
{
    FDefaultDBExtensions = SortedUniqueExtensions(value);
    NotifyPropertyChanged(QStringLiteral("DefaultDBExtensions"));
}

// Copies the entries into the owned list; null and the owned list itself are ignored. Equal
// contents are not detected, so such a call still rebuilds and notifies. Observers hear
// "DefaultDBExtensions" first and "FileAssociations" second.
void TTallowinBaseSettings::SetFileAssociations(TFileAssociationList *value)
{
    if (!value || value == FFileAssociations)
        return;
    {
        // The list's own notifications rebuild the extensions; the key is announced once, below.
        const QScopedValueRollback<bool> assigning(FAssigningFileAssociations, true);
        // The observer stays attached while copying and the flag silences it. The flag is restored
        // at the end of this block, before the rebuild notifies, so a handler that edits the
        // associations is not ignored.
        FFileAssociations->CopyFrom(*value);
    }
    RebuildDefaultDBExtensions();
    NotifyPropertyChanged(QStringLiteral("FileAssociations"));
}

void TTallowinBaseSettings::TypeMappingsChanged(QObject *, QObject *, TQeltCollectionNotification action)
{
    // Forwards just these two actions as a change of the key; the others pass without a
    // notification.
    if (action == TQeltCollectionNotification::qnModified || action == TQeltCollectionNotification::qnListModified)
        NotifyPropertyChanged(QStringLiteral("TypeMappings"));
}

void TTallowinBaseSettings::FileAssociationsChanged(QObject *, QObject *, TQeltCollectionNotification action)
{
    // The start of a batch needs no rebuild; the notifications that follow it do that work.
    if (action == TQeltCollectionNotification::qnBeginUpdate)
        return;
    if (FAssigningFileAssociations)
        return;
    // The rebuild runs for every remaining action, while the key itself is announced for just the
    // two below. Observers can therefore see "DefaultDBExtensions" without a "FileAssociations"
    // after it, and when both come, the extensions are already up to date.
    RebuildDefaultDBExtensions();
    if (action == TQeltCollectionNotification::qnModified || action == TQeltCollectionNotification::qnListModified)
        NotifyPropertyChanged(QStringLiteral("FileAssociations"));
}

// Replaces the list rather than appending to it. Extensions that came from file associations drop
// out until the next RebuildDefaultDBExtensions.
void TTallowinBaseSettings::AddBuiltInDBExtensions()
{
    SetDefaultDBExtensions(BuiltInDBExtensions());
}

void TTallowinBaseSettings::RebuildDefaultDBExtensions()
{
    // The built-in entries come first so that their spelling wins. Associations ".DB" and ".abc"
    // give ".abc", ".db", ".db3", ".dbsqlite", ".sqlite", ".sqlite3". The old list is not
    // consulted, so extensions set directly through SetDefaultDBExtensions are lost here.
    QStringList extensions = BuiltInDBExtensions();
    for (const TFileAssociation *association : *FFileAssociations)
        extensions.append(association->Extension());
    SetDefaultDBExtensions(extensions);
}

// Writes the fields directly, bypassing the setters, so observers are not told. The values repeat
// the member initialisers in the header; change both together.
void TTallowinBaseSettings::AssignStorageDefaults()
{
    FAutoInstallGenericCollations = false;
    FTimeType = TTimeType::ttText;
    FNumTimeType = TNumTimeType::ntJulianDay;
    FGuidType = TGuidType::gtBlob;
    FBooleanTrueValues = QStringLiteral("1;true;t");
    FBooleanFalseValues = QStringLiteral("0;false;f");
}

void TTallowinBaseSettings::SetDefaults()
{
    // Going through the setters means a key already at its default stays silent. The storage keys
    // further down are the exception, being reset without notification, and the extension list is
    // announced every time.
    SetAutoRefreshData(true);
    SetRememberOpenDatabases(true);
    SetUseDefaultAlias(true);
    SetCapitalization(TCapitalization::cpUpperCase);
    SetQuoteChars(SettingsTypes::TQuoteChars::qcBrackets);
    SetRestoreQuotingStyle(false);
    SetTableRestructureMode(TTableRestructureMode::trmAlterTable);
    SetCheckUpdateDays(14);
    SetCodeCompletionEnabled(true);
    SetCodeCompletionAutoInvoke(true);
    SetCodeCompletionDelay(1000);
    SetCodeTemplateEnabled(true);
    SetCodeTemplates(BuiltInCodeTemplates());
    SetLanguage(QStringLiteral("English"));
    SetRememberEncryptionKeys(false);
    // A local list is enough, because SetTypeMappings copies from it and keeps no pointer. Sorting
    // this copy leaves the list returned by DefaultTypeMappings alone.
    TDLTypeMappingsExt builtIn;
    builtIn.Assign(DefaultTypeMappings());
    builtIn.Sort();
    SetTypeMappings(&builtIn);
    AssignStorageDefaults();
    AddBuiltInDBExtensions();
}

// An unknown name gives an empty string, so a caller cannot tell a missing line from one whose
// value is empty.
QString TTallowinBaseSettings::GetValues(const QString &key) const
{
    const int index = FindLine(FStoredValues, key);
    if (index < 0)
        return QString();
    const QString &line = FStoredValues.at(index);
    // Takes everything after the first equals sign: "path=a=b" yields "a=b".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

// The key must not contain an equals sign, since LineName cuts at the first one and the line could
// not be found again under the full key.
void TTallowinBaseSettings::SetValues(const QString &key, const QString &value)
{
    const int index = FindLine(FStoredValues, key);
    if (value.isEmpty()) {
        // Deleting a name that is not there changes nothing, so it returns without a notification.
        if (index < 0)
            return;
        FStoredValues.removeAt(index);
    } else if (index >= 0) {
        // Keeps the line's position and the stored spelling of its name: with "Width=10" stored,
        // setting "WIDTH" to "20" gives "Width=20". Writing the same value again still notifies.
        FStoredValues[index] = LineName(FStoredValues.at(index)) + QLatin1Char('=') + value;
    } else {
        FStoredValues.append(key + QLatin1Char('=') + value);
    }
    NotifyPropertyChanged(QStringLiteral("Values"));
}

ITallowinBaseSettings &BaseSettings()
{
    // Dereferenced without a check because the required lookup does not return when no service is
    // registered.
    return *GetRequiredService<ITallowinBaseSettings>();
}

IKeyValueSettings &KeyValueSettings()
{
    return *GetRequiredService<IKeyValueSettings>();
}

IPersistedProperties *PersistedProperties()
{
    // Returns a borrowed raw pointer: the caller must not delete it, must test it for null, and
    // does not keep the object alive by holding it.
    return GetService<IPersistedProperties>().get();
}

} // namespace Tallowin
