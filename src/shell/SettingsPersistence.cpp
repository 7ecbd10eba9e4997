/*
 * Loads the settings from JSON, repairs them and writes them back. Loading goes from the migration
 * offer through the user file or, when that is missing, the common file to the fix-ups; saving
 * writes the file name it is given. Remembered keys are converted in the JSON tree between file
 * and object, so the settings object holds them plain and the file holds them protected.
 * File-level state links the two directions: a file noted as damaged while loading is backed up by
 * the next save over it.
 */
#include "shell/SettingsPersistence.h"

#include "foundation/ECustomException.h"
#include "foundation/JSONSerialization.h"
#include "foundation/TLogging.h"
#include "foundation/TallowinFolders.h"
#include "foundation/TextFiles.h"
#include "shell/ProtectedSettingText.h"
#include "shell/TTallowinSettings.h"
#include "ui/IMessageDialog.h"
#include "values/TDLTypeMappings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <exception>

namespace Tallowin {

namespace {

bool GSettingsLoading = false;
bool GSettingsFileLoaded = false;
// A settings file that could not be read whole; it is kept as ".bak" before a save replaces it.
QString GDamagedFile;

const QString SettingsSubPath = QStringLiteral("Settings/Settings.json");

// Only records the name and logs; the copy itself is made in SaveSettingsToFile.
void NoteDamagedFile(const QString &fileName, const QString &reason)
{
    GDamagedFile = fileName;
    TLogging::Log(QStringLiteral("Settings file \"%1\" could not be read whole (%2); it is kept as \"%3\" "
                                 "before the settings are saved")
                      .arg(fileName, reason, QFileInfo(fileName).fileName() + QStringLiteral(".bak")));
}

// The items of a serialized list held in member name of content.
TJSONValue *ListItems(TJSONValue &content, const char *name)
{
    // A list is expected as {"Value": {"Items": [...]}}; a missing level or an "Items" that is no
    // array gives null.
    TJSONValue *list = FindJSONMember(content, name);
    TJSONValue *value = list ? FindJSONMember(*list, "Value") : nullptr;
    TJSONValue *items = value ? FindJSONMember(*value, "Items") : nullptr;
    return items && items->is_array() ? items : nullptr;
}

// Calls change on every remembered key of a serialized settings tree: DefaultEncryptionKey and
// the EncryptionKey of every DbCache entry and of its DbItems.
template <class F> void ForEachRememberedKey(TJSONValue &root, F change)
{
    TJSONValue *content = FindJSONMember(root, "Value");
    if (!content)
        return;
    // Replaces the member inside the tree. Missing members and those that are not strings stay as
    // they are.
    auto visit = [&](TJSONValue &owner, const char *name) {
        TJSONValue *member = FindJSONMember(owner, name);
        if (member && member->is_string())
            *member = JSONString(change(JSONStringValue(*member)));
    };
    visit(*content, "DefaultEncryptionKey");
    TJSONValue *entries = ListItems(*content, "DbCache");
    if (!entries)
        return;
    for (TJSONValue &entry : *entries) {
        TJSONValue *entryContent = FindJSONMember(entry, "Value");
        if (!entryContent)
            continue;
        visit(*entryContent, "EncryptionKey");
        if (TJSONValue *attached = ListItems(*entryContent, "DbItems"))
            for (TJSONValue &item : *attached)
                if (TJSONValue *itemContent = FindJSONMember(item, "Value"))
                    visit(*itemContent, "EncryptionKey");
    }
}

void RemovePlacement(QStringList &placements, const QString &name)
{
    // Runs from the end because removeAt shifts the later entries down. For the name "DDLCompare"
    // the line "ddlcompare=1" goes, while "DDLCompare2=1" and lines without "=" stay.
    for (int i = placements.size() - 1; i >= 0; --i) {
        const QString &line = placements.at(i);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0)
            placements.removeAt(i);
    }
}

} // namespace

QString UserSettingsFileName()
{
    return GetUserDataFolder() + SettingsSubPath;
}

QString CommonSettingsFileName()
{
    return GetCommonDataFolder() + SettingsSubPath;
}

bool SettingsLoading()
{
    return GSettingsLoading;
}

bool SettingsFileLoaded()
{
    return GSettingsFileLoaded;
}

// True means that the file exists, not that it held usable settings: an empty file or one that is
// not JSON also gives true. LoadSettings then does not turn to the common file.
bool LoadSettingsFromFile(TTallowinSettings &settings, const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    const QString text = LoadTextFromFileWithAnsiDefault(fileName);
    if (text.isEmpty())
        return true;
    // With exceptions switched off, the parser reports bad input as a discarded value, tested
    // next.
    TJSONValue json = TJSONValue::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded()) {
        NoteDamagedFile(fileName, QStringLiteral("not JSON"));
        return true;
    }
    // Must come before the object is filled, or the settings would hold the protected text as the
    // key.
    ForEachRememberedKey(json, [](const QString &stored) { return UnprotectSettingText(stored); });
    JSONToObject(&json, &settings);
    return true;
}

void SaveSettingsToFile(const TTallowinSettings &settings, const QString &fileName)
{
    TJSONValue json = ObjectToJSON(&settings);
    // Changes only the JSON copy; the settings in memory keep their plain keys for the running
    // program.
    ForEachRememberedKey(json, [](const QString &plain) { return ProtectSettingText(plain); });
    const QByteArray text = JSONToText(json).toLatin1() + "\r\n";

    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw ECustomException(QStringLiteral("Failed to create folder: ") + folder);
    // The backup is made only when the damaged file is the one about to be replaced. A failed copy
    // throws before anything is written, so the unreadable original stays in place.
    if (!GDamagedFile.isEmpty() && QFileInfo(GDamagedFile) == QFileInfo(fileName) && QFile::exists(fileName)) {
        const QString backup = fileName + QStringLiteral(".bak");
        // QFile::copy does not overwrite, so an older backup has to go first.
        QFile::remove(backup);
        if (!QFile::copy(fileName, backup))
            throw ECustomException(QStringLiteral("Cannot keep the unreadable settings file as \"%1\"").arg(backup));
        // Cleared so that the next save does not replace the backup with the file written now.
        GDamagedFile.clear();
    }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves the previous file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw ECustomException(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

void SaveSettings()
{
    if (TTallowinSettings *settings = ApplicationSettings())
        SaveSettingsToFile(*settings, UserSettingsFileName());
}

void ApplySettingsFixUps(TTallowinSettings &settings)
{
    TDLTypeMappingsExt &mappings = *settings.TypeMappings();
    // An empty list starts from the defaults; the completing steps run in either case, and the
    // sort comes last so that it covers the entries they add.
    if (mappings.Count() == 0)
        mappings.Assign(DefaultTypeMappings());
    mappings.EnsureFrom(&DefaultTypeMappings());
    mappings.EnsureSQLiteTypeMappings();
    mappings.Sort();

    TQeltSyntaxHighlighterList &highlighters = *settings.Highlighters();
    if (highlighters.Count() > 0)
        AddMissingDefaultHighlighters(highlighters);
    else
        ResetDefaultHighlighters(highlighters);

    // The flag is stored with the defaults, so each setting is forced once and a later choice by
    // the user survives the next load.
    if (!settings.AlignmentFixed()) {
        settings.SetHorzAlignment(TQeltHorzAlignment::taDefault);
        settings.SetVertAlignment(TQeltVertAlignment::taVDefault);
        settings.SetAlignmentFixed(true);
    }
    if (!settings.ConstraintNamesDefaulted()) {
        settings.SetShowConstraintNames(true);
        settings.SetConstraintNamesDefaulted(true);
    }
    // The list is a copy, so the removals take effect only through SetPlacements below.
    QStringList placements = settings.Placements();
    for (const QString &name :
         {QStringLiteral("DDLCompare"), QStringLiteral("SchemaCompare"), QStringLiteral("DataCompare")})
        RemovePlacement(placements, name);
    settings.SetPlacements(placements);
}

void LoadSettings(TTallowinSettings &settings)
{
    // The offer precedes the reading so that this same load can pick up copied files. Without a
    // message dialog nothing is asked or copied.
    const QString legacyFolder = FindSettingsToMigrate();
    if (!legacyFolder.isEmpty()) {
        IMessageDialog *dialog = MessageDialog();
        if (dialog &&
            dialog->AskYesNo(
                QStringLiteral("Tallowin"),
                QStringLiteral("Import your settings and registered databases from a previous version of Tallowin?"),
                TMsgDlgType::mtConfirmation) == TModalResult::mrYes) {
            try {
                CopyLegacySettings(legacyFolder);
            } catch (const std::exception &error) {
                // The old files stay where they are; this run starts from what was copied.
                TLogging::Log(QStringLiteral("Settings of the earlier version could not be copied: ") +
                              QString::fromUtf8(error.what()));
            }
        }
    }

    GSettingsFileLoaded = false;
    GSettingsLoading = true;
    {
        // The guard ends the loading state even when reading throws, and before the fix-ups, which
        // therefore run with SettingsLoading() false.
        const auto loadingDone = qScopeGuard([] { GSettingsLoading = false; });
        const QString userFile = UserSettingsFileName();
        // Follows the file being read, so that the handler below notes the right one as damaged.
        QString readFile = userFile;
        try {
            bool exists = LoadSettingsFromFile(settings, userFile);
            if (!exists) {
                readFile = CommonSettingsFileName();
                exists = LoadSettingsFromFile(settings, readFile);
            }
            // Skipped when reading throws, so the flag then keeps the false set above.
            GSettingsFileLoaded = exists;
        } catch (const std::exception &error) {
            NoteDamagedFile(readFile, QString::fromUtf8(error.what()));
        }
    }
    // Runs after a failed read too, when the settings may be only partly filled.
    ApplySettingsFixUps(settings);
}

void LoadSettings()
{
    if (TTallowinSettings *settings = ApplicationSettings())
        LoadSettings(*settings);
}

} // namespace Tallowin
