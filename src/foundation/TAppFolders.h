// The library side of the application folders: known folders, the program folder and the
// process-wide folders service.
#pragma once

#include "foundation/IAppFolders.h"

#include <memory>

namespace Tallowin {

/// The folders of a program that has no folder of its own: the known folders themselves,
/// or the program folder when portable. Descendants name the application's folder.
/// Immutable after construction; any thread.
class TAppFolders : public IAppFolders
{
public:
    virtual bool IsPortable() const { return false; }
    /// The application's own folder below the known folders, ending with '/'.
    virtual QString GetAppDir() const { return QString(); }

    /// Portable: the program folder; otherwise the machine-wide known folder + GetAppDir().
    QString GetCommonDataPath() const override;
    /// Portable: the program folder; otherwise the per-user known folder + GetAppDir().
    QString GetUserDataPath() const override;
};

/// Appends '/' unless the text is empty or already ends with it.
QString IncludeTrailingSlash(const QString &path);

/// The folder of the running executable, with trailing '/'.
QString GetProgramFolder();
/// The full path of the running executable.
QString GetProgramFileName();

/// $XDG_DATA_HOME, else ~/.local/share; with trailing '/'.
QString GetUserKnownFolder();
/// The first entry of $XDG_DATA_DIRS, else /usr/local/share; with trailing '/'.
QString GetCommonKnownFolder();

/// The installed folders service; a plain TAppFolders until the product installs its own.
std::shared_ptr<IAppFolders> AppFolders();
/// Replaces the folders service (start-up only).
void SetAppFolders(std::shared_ptr<IAppFolders> folders);

} // namespace Tallowin
