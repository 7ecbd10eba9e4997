// What happens to a file once an export has written it: opened with its default application,
// else shown selected in the file manager, as the setting OpenExportedFile asks.
#pragma once

#include <QString>

#include <functional>

namespace Tallowin {

/// Opens or shows an existing file; replaceable (tests install a recording one).
using TExportedFileOpener = std::function<void(const QString &fileName)>;

/// Nothing for an empty name, a missing file or the setting OpenExportedFile off (read by name
/// from the settings object behind IKeyValueSettings; no settings service counts as off);
/// otherwise the installed opener gets the file. Main thread.
void OpenExportedFile(const QString &fileName);

/// Installs the opener (empty restores the desktop's: DesktopOpenExportedFile).
void SetExportedFileOpener(TExportedFileOpener opener);

/// The desktop's opener: a file whose type has a default application (the MIME type the XDG
/// database gives it, looked up in the mimeapps.list files) opens through the desktop services;
/// otherwise the file manager shows it selected (org.freedesktop.FileManager1.ShowItems on the
/// session bus), and when no file manager answers, its folder is opened. Nothing is started
/// through a command line.
void DesktopOpenExportedFile(const QString &fileName);

/// The desktop file of the default application of the MIME type (or one of its aliases) in the
/// mimeapps.list files, searched in the XDG order; empty when none names one.
QString DefaultApplicationForMimeType(const QString &mimeType);

/// ShowItems of the session bus's file manager for the file; false when no file manager
/// answered.
bool ShowInFileManager(const QString &fileName);

} // namespace Tallowin
