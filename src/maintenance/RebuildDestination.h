// Where a repair or recover window writes its result: the proposed new file beside the database,
// whether a destination may be started, and what the window needs of the open connection.
#pragma once

#include <QByteArray>
#include <QString>

namespace Tallowin {

class TDLSQLiteDatabase;
class TSQLite3Driver;

/// The name without its extension + suffix + the extension, in the database's folder:
/// "/f/x.db" with "_repaired" gives "/f/x_repaired.db", "/f/x" gives "/f/x_repaired".
QString DefaultRebuiltFileName(const QString &databaseFileName, const QString &suffix);

/// Whether a run may start: always into the same file; into a new file only when its name is not
/// empty, does not name the database's file (compared as typed and, where the files exist, by
/// their canonical paths, so that a link or another spelling of the database counts as the
/// database) and, when requireExtension is set, only when the library has the recover extension.
bool CanStartRebuild(bool sameFile, const QString &newFileName, const QString &databaseFileName,
                     bool requireExtension = false, bool hasExtension = true);

/// Whether fileName and otherFileName name one file: equal as typed, as absolute cleaned paths,
/// or by canonical path where both exist.
bool SameFile(const QString &fileName, const QString &otherFileName);

/// What a rebuild takes of an open connection: its library (not owned), file name and the key of
/// its "main" database. A plain value.
struct TRebuildSource
{
    TSQLite3Driver *Driver = nullptr;
    QString FileName;
    QByteArray EncryptionKey;

    /// Whether the library has the recover extension.
    bool SupportsRecover() const;

    static TRebuildSource Of(const TDLSQLiteDatabase &database);
};

} // namespace Tallowin
