/*
 * Decides where the program keeps its data and carries settings over from older versions.
 * InitializeTallowinFolders reads the ini switch once into an atomic flag, and the folder
 * functions branch on that flag, so it has to run before them; until then they answer as for a
 * non-portable installation. FindSettingsToMigrate yields a source folder or an empty string, and
 * CopyLegacySettings accepts either.
 */
#include "TallowinFolders.h"

#include "foundation/ECustomException.h"
#include "foundation/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace Tallowin {

namespace {

std::atomic<bool> GPortable{false};

} // namespace

QString TallowinAppDir()
{
    // An 8-byte pointer marks a 64-bit build. The trailing slash lets callers append names
    // directly.
    return sizeof(void *) == 8 ? QStringLiteral("Tallowin/Professional 6 - 64bit/")
                               : QStringLiteral("Tallowin/Professional 6 - 32bit/");
}

QString GetProgramIniFileName()
{
    const QString exe = GetProgramFileName();
    // An unknown program file name stays empty instead of becoming the bare name ".ini";
    // ReadPortableSwitch turns that into false.
    return exe.isEmpty() ? QString() : exe + QStringLiteral(".ini");
}

bool ReadPortableSwitch(const QString &iniFileName)
{
    if (iniFileName.isEmpty()) {
        return false;
    }
    return TIniFile(iniFileName).ReadBool(QStringLiteral("Settings"), QStringLiteral("Portable"), false);
}

bool ReadPortableSwitch()
{
    return ReadPortableSwitch(GetProgramIniFileName());
}

void InitializeTallowinFolders()
{
    const bool portable = ReadPortableSwitch();
    GPortable.store(portable);
    SetAppFolders(std::make_shared<TTallowinAppFolders>(portable));
}

bool IsPortableInstallation()
{
    return GPortable.load();
}

QString GetUserDataFolder()
{
    if (IsPortableInstallation()) {
        return GetProgramFolder();
    }
    return GetUserKnownFolder() + TallowinAppDir();
}

QString GetCommonDataFolder()
{
    if (IsPortableInstallation()) {
        return GetProgramFolder();
    }
    return GetCommonKnownFolder() + TallowinAppDir();
}

QStringList OlderSettingsFolders()
{
    const QString known = GetUserKnownFolder();
    QStringList folders;
    for (const char *version :
         {"Tallowin/Professional 5 - 64bit/", "Tallowin/Professional 5 - 32bit/", "Tallowin/Professional 4 - 64bit/",
          "Tallowin/Professional 4 - 32bit/", "Tallowin/Professional 3/"}) {
        folders.append(known + QLatin1String(version) + QStringLiteral("Settings/"));
    }
    return folders;
}

QString FindSettingsToMigrate()
{
    if (IsPortableInstallation()) {
        return QString();
    }
    // Settings of this version end the search, since CopyLegacySettings would overwrite them with
    // older ones.
    if (QFileInfo::exists(GetUserDataFolder() + QStringLiteral("Settings/Settings.json"))) {
        return QString();
    }
    return FindOlderSettingsFolder();
}

QString FindOlderSettingsFolder()
{
    for (const QString &folder : OlderSettingsFolders()) {
        if (QFileInfo(folder + QStringLiteral("Settings.json")).isFile()) {
            return folder;
        }
    }
    return QString();
}

void CopyLegacySettings(const QString &folder)
{
    const QString target = GetUserDataFolder() + QStringLiteral("Settings/");
    if (!QDir().mkpath(target)) {
        ECustomException error(QStringLiteral("Could not create the settings folder \"%1\".").arg(target));
        error.SetParam(QStringLiteral("Folder"), target);
        throw error;
    }
    const QDir source(folder);
    // The empty name needs its own test: QDir takes it as the current directory, whose files would
    // then be copied. The target folder has been made by now even when there is nothing to copy.
    if (folder.isEmpty() || !source.exists()) {
        return;
    }
    const QFileInfoList files = source.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files) {
        const QString destination = target + file.fileName();
        // QFile::copy refuses an existing destination, so the old file goes first. A failed
        // removal shows up as a failed copy; files copied before the throw stay.
        QFile::remove(destination);
        if (!QFile::copy(file.absoluteFilePath(), destination)) {
            ECustomException error(QStringLiteral("Could not copy the settings file \"%1\" to \"%2\".")
                                       .arg(file.absoluteFilePath(), destination));
            error.SetParam(QStringLiteral("File"), file.absoluteFilePath());
            throw error;
        }
    }
}

} // namespace Tallowin
