// The extensions remembered per database file, loaded again whenever that file is opened.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "sqlite/TExtensionListExt.h"

#include <QStringList>

namespace Tallowin {

class TDLSQLiteDatabase;

/// The extensions one database file needs. Owns Extensions; setting it copies. Registered for
/// creation by name. Owned by its list; main thread.
class TExtensionProfile : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseFileName READ DatabaseFileName WRITE SetDatabaseFileName)
    Q_PROPERTY(Tallowin::TExtensionListExt *Extensions READ Extensions WRITE SetExtensions)
public:
    Q_INVOKABLE explicit TExtensionProfile(QObject *parent = nullptr);

    QString DatabaseFileName() const { return FDatabaseFileName; }
    void SetDatabaseFileName(const QString &value);
    TExtensionListExt *Extensions() const { return FExtensions; }
    void SetExtensions(TExtensionListExt *value);

private:
    QString FDatabaseFileName;
    // Owned (a child of this object).
    TExtensionListExt *FExtensions = nullptr;
};

/// The profiles. Database file names compare exactly (two names that differ in case are two
/// files here); extensions match by TExtensionListExt::Find. Owned by the settings.
class TExtensionProfileList : public TQeltObjectList<TExtensionProfile>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TExtensionProfileList(QObject *parent = nullptr);

    TExtensionProfile *Find(const QString &databaseFileName) const;
    bool Contains(const QString &databaseFileName, const QString &extensionFileName, const QString &entryPoint) const;
    /// Nothing for an empty or ":memory:" database name (any case) or an empty extension name;
    /// otherwise lists the extension in the file's profile (made when missing) unless it is
    /// there already, then reports qnListModified.
    void Remember(const QString &databaseFileName, const QString &extensionFileName, const QString &entryPoint);
    /// Removes the extension from the file's profile; a profile left empty goes; then reports
    /// qnListModified. Nothing when the profile does not list it.
    void Forget(const QString &databaseFileName, const QString &extensionFileName, const QString &entryPoint);
    /// Loads every extension of the database's profile into it, in order. A failing extension
    /// does not stop the others: with failures given, the line "%1 could not be loaded for this
    /// database: %2" (file name, error message) is added. Nothing for a missing database, an
    /// empty or ":memory:" file name, or a file without profile. Extension loading must be
    /// enabled on the connection.
    void Apply(TDLSQLiteDatabase *database, QStringList *failures) const;
};

/// Whether the name names a database file (not empty, not ":memory:" in any case).
bool IsFileDatabaseName(const QString &databaseFileName);

} // namespace Tallowin
