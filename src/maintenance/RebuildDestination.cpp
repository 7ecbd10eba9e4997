/*
 * Proposes a name for a rebuilt database and decides whether a chosen destination may be used.
 * CanStartRebuild leaves the comparison of names to SameFile, and TRebuildSource copies out of an
 * open connection what a run needs of it. Nothing here creates or changes a file.
 */
#include "maintenance/RebuildDestination.h"

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QDir>
#include <QFileInfo>

namespace Tallowin {

QString DefaultRebuiltFileName(const QString &databaseFileName, const QString &suffix)
{
    const QFileInfo info(databaseFileName);
    const QString name = info.fileName();
    // The extension is what follows the last dot of the name, as the platform's file routines see it.
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place does not count: ".hidden" with "_new" gives ".hidden_new", not
    // "_new.hidden".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // Cut from the text as typed, so a relative path stays relative.
    const QString folder = databaseFileName.left(databaseFileName.size() - name.size());
    return folder + base + suffix + extension;
}

bool SameFile(const QString &fileName, const QString &otherFileName)
{
    if (fileName == otherFileName)
        return true;
    const QFileInfo info(fileName);
    const QFileInfo other(otherFileName);
    if (QDir::cleanPath(info.absoluteFilePath()) == QDir::cleanPath(other.absoluteFilePath()))
        return true;
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist; without the first test two
    // missing files would count as one.
    return !canonical.isEmpty() && canonical == other.canonicalFilePath();
}

bool CanStartRebuild(bool sameFile, const QString &newFileName, const QString &databaseFileName, bool requireExtension,
                     bool hasExtension)
{
    // Asked before sameFile, so an in-place run is refused too when the extension is required but
    // missing.
    if (requireExtension && !hasExtension)
        return false;
    if (sameFile)
        return true;
    return !newFileName.isEmpty() && !SameFile(newFileName, databaseFileName);
}

bool TRebuildSource::SupportsRecover() const
{
    return Driver != nullptr && Driver->sqlite3drv_supports_recover();
}

TRebuildSource TRebuildSource::Of(const TDLSQLiteDatabase &database)
{
    TRebuildSource source;
    source.Driver = database.SQLite3Driver();
    source.FileName = database.FileName();
    source.EncryptionKey = database.GetEncryptionKeys(QStringLiteral("main"));
    return source;
}

} // namespace Tallowin
