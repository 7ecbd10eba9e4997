/*
 * Derives the data folders from the environment and the executable's location, and holds the
 * folders object that the process shares. Data paths are joined by plain concatenation, so the
 * folder helpers return either nothing or a path ending in a slash. The lock guards the shared
 * pointer, not calls on the object.
 */
#include "TAppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace Tallowin {

namespace {

std::mutex GFoldersLock;
std::shared_ptr<IAppFolders> GFolders;

} // namespace

QString TAppFolders::GetCommonDataPath() const
{
    if (IsPortable()) {
        return GetProgramFolder();
    }
    return GetCommonKnownFolder() + GetAppDir();
}

QString TAppFolders::GetUserDataPath() const
{
    if (IsPortable()) {
        return GetProgramFolder();
    }
    return GetUserKnownFolder() + GetAppDir();
}

QString IncludeTrailingSlash(const QString &path)
{
    // Empty stays empty: a slash added to an unknown folder would turn it into the file system
    // root.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) {
        return path;
    }
    return path + QLatin1Char('/');
}

QString GetProgramFileName()
{
    // /proc/self/exe works before the application object exists and names the real file.
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!target.isEmpty()) {
        return target;
    }
    return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationFilePath() : QString();
}

QString GetProgramFolder()
{
    const QString fileName = GetProgramFileName();
    return fileName.isEmpty() ? QString() : IncludeTrailingSlash(QFileInfo(fileName).absolutePath());
}

QString GetUserKnownFolder()
{
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (!configured.isEmpty()) {
        return IncludeTrailingSlash(QDir::fromNativeSeparators(configured));
    }
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        // No known folder: the result then starts with the application folder itself.
        return QString();
    }
    return IncludeTrailingSlash(home) + QStringLiteral(".local/share/");
}

QString GetCommonKnownFolder()
{
    // Empty entries are skipped: ":/opt/share:/usr/share" gives "/opt/share/", and ":" alone falls
    // through to the default.
    const QStringList entries = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (!entries.isEmpty()) {
        return IncludeTrailingSlash(entries.first());
    }
    return QStringLiteral("/usr/local/share/");
}

std::shared_ptr<IAppFolders> AppFolders()
{
    // Held across both the test and the creation, so that simultaneous first callers get the same
    // object.
    std::lock_guard<std::mutex> guard(GFoldersLock);
    if (!GFolders) {
        GFolders = std::make_shared<TAppFolders>();
    }
    return GFolders;
}

void SetAppFolders(std::shared_ptr<IAppFolders> folders)
{
    std::lock_guard<std::mutex> guard(GFoldersLock);
    // Callers that hold the former object keep it alive; after a null, the next AppFolders call
    // makes a new default one.
    GFolders = std::move(folders);
}

} // namespace Tallowin
