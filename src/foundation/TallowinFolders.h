// The product side of the application folders: this version's folder names, the portable
// switch, and finding and copying the settings that older versions left behind.
#pragma once

#include "foundation/TAppFolders.h"

#include <QStringList>

namespace Tallowin {

/// This version's folder below the known folders: "Tallowin/Professional 6 - 64bit/"
/// (the bitness is that of the build).
QString TallowinAppDir();

/// The folders of this product version; portable when the program's ini file says so.
/// Immutable; any thread.
class TTallowinAppFolders : public TAppFolders
{
public:
    explicit TTallowinAppFolders(bool portable) : FPortable(portable) {}

    bool IsPortable() const override { return FPortable; }
    QString GetAppDir() const override { return TallowinAppDir(); }

private:
    bool FPortable = false;
};

/// The ini file next to the executable: its file name followed by ".ini".
QString GetProgramIniFileName();

/// "Portable" in section "Settings" of the ini file; false when missing or unreadable.
bool ReadPortableSwitch(const QString &iniFileName);
bool ReadPortableSwitch();

/// Start-up: reads the portable switch once and installs the product's folders service.
void InitializeTallowinFolders();

/// The portable switch read at start-up.
bool IsPortableInstallation();

/// The per-user data folder (trailing '/'): the program folder when portable.
QString GetUserDataFolder();
/// The machine-wide data folder (trailing '/'): the program folder when portable.
QString GetCommonDataFolder();

/// The folders of older versions, below the per-user known folder, newest first.
QStringList OlderSettingsFolders();

/// Empty when portable or when "Settings/Settings.json" exists in the user data folder;
/// otherwise FindOlderSettingsFolder().
QString FindSettingsToMigrate();

/// The first older settings folder holding "Settings.json" (trailing '/'), else empty.
QString FindOlderSettingsFolder();

/// Copies every file directly inside `folder` into "Settings/" of the user data folder,
/// overwriting. Throws ECustomException when the folder cannot be made or a file cannot be copied.
void CopyLegacySettings(const QString &folder);

} // namespace Tallowin
