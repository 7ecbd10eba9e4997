// Where the settings file lives, when it is read and written, taking over the settings of an
// earlier version, and the fix-ups that run after every load.
#pragma once

#include <QString>

namespace Tallowin {

class TTallowinSettings;

/// The user data folder + "Settings/Settings.json": read first, always written.
QString UserSettingsFileName();
/// The common data folder + "Settings/Settings.json": read only when the user file is missing.
QString CommonSettingsFileName();

/// True while a settings file is being read.
bool SettingsLoading();
/// Whether a settings file was found and read without an exception at start-up.
bool SettingsFileLoaded();

/// The start-up load of the application's settings: the migration offer, the user file (else
/// the common file), then the fix-ups. Failures of the reading are swallowed; a file that could
/// not be read whole is copied to "Settings.json.bak" before the next save writes over it.
void LoadSettings(TTallowinSettings &settings);
/// LoadSettings of the application's instance.
void LoadSettings();

/// The fix-ups after a load (also when no file was read): type mappings completed, default
/// highlighters added, the one-time alignment and constraint-name defaults, and the placements
/// of the compare windows dropped.
void ApplySettingsFixUps(TTallowinSettings &settings);

/// Reads the file into settings when it exists (remembered keys turned back); false when it does
/// not. Errors of the filling propagate (ECustomException).
bool LoadSettingsFromFile(TTallowinSettings &settings, const QString &fileName);

/// Writes settings as one ASCII line plus CR LF, without byte-order mark, remembered keys
/// protected; creates missing folders ("Failed to create folder: " + folder otherwise) and
/// replaces an existing file.
void SaveSettingsToFile(const TTallowinSettings &settings, const QString &fileName);

/// SaveSettingsToFile of the application's instance into UserSettingsFileName (nothing without one).
void SaveSettings();

} // namespace Tallowin
