/*
 * Remembers which extensions go with which database file and loads them into a connection.
 * Remember and Forget keep a profile per database, creating it for its first extension and
 * removing it with its last. Contains and Apply only look profiles up, through the same exact
 * comparison of names. Apply takes the file name from the connection and loads the entries in list
 * order, collecting failures as texts.
 */
#include "shell/TExtensionProfiles.h"

#include "foundation/ECustomException.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <memory>

namespace Tallowin {

namespace {

// Loads one extension library into the connection; the engine's message is the error.
void LoadExtensionInto(TDLSQLiteDatabase &database, const QString &fileName, const QString &entryPoint)
{
    TSQLite3Driver *driver = database.SQLite3Driver();
    // The driver's functions are pointers that may be null, so the pointer itself is tested along
    // with the connection before the call.
    if (!database.Connected() || !driver || !driver->sqlite3_load_extension)
        throw ECustomException(QStringLiteral("Extensions cannot be loaded into this database"));
    // Both byte arrays are named locals, so their data stays valid throughout the call.
    const QByteArray file = fileName.toUtf8();
    const QByteArray entry = entryPoint.toUtf8();
    char *message = nullptr;
    // A null entry point makes SQLite choose the name itself; an empty string would be taken as a
    // name to look up.
    const int result = driver->sqlite3_load_extension(database.Handle(), file.constData(),
                                                      entryPoint.isEmpty() ? nullptr : entry.constData(), &message);
    // The message is copied before it is released, as the text is still needed for the exception.
    // SQLite allocated it, so it goes back through sqlite3_free.
    const QString text = message ? QString::fromUtf8(message) : QString();
    if (message && driver->sqlite3_free)
        driver->sqlite3_free(message);
    // A failure without a message still gets a text: result 1 gives "Error 1".
    if (result != 0)
        throw ECustomException(text.isEmpty() ? QStringLiteral("Error %1").arg(result) : text);
}

} // namespace

// False for an empty name and for ":memory:" in any letter case, as neither names a file that
// could be recognised when opened again.
bool IsFileDatabaseName(const QString &databaseFileName)
{
    return !databaseFileName.isEmpty() && databaseFileName.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) != 0;
}

TExtensionProfile::TExtensionProfile(QObject *parent)
    : TNotifyPropertyChanged(parent), FExtensions(new TExtensionListExt(this))
{}

void TExtensionProfile::SetDatabaseFileName(const QString &value)
{
    if (value == FDatabaseFileName)
        return;
    FDatabaseFileName = value;
    NotifyPropertyChanged(QStringLiteral("DatabaseFileName"));
}

void TExtensionProfile::SetExtensions(TExtensionListExt *value)
{
    if (value && value != FExtensions)
        FExtensions->Assign(*value);
}

TExtensionProfileList::TExtensionProfileList(QObject *parent) : TQeltObjectList<TExtensionProfile>(parent) {}

// The comparison is exact, including letter case, so two spellings of one path are two different
// databases here. Returns null when there is no profile.
TExtensionProfile *TExtensionProfileList::Find(const QString &databaseFileName) const
{
    for (TExtensionProfile *profile : *this)
        if (profile->DatabaseFileName() == databaseFileName)
            return profile;
    return nullptr;
}

bool TExtensionProfileList::Contains(const QString &databaseFileName, const QString &extensionFileName,
                                     const QString &entryPoint) const
{
    const TExtensionProfile *profile = Find(databaseFileName);
    return profile && profile->Extensions()->Find(extensionFileName, entryPoint);
}

void TExtensionProfileList::Remember(const QString &databaseFileName, const QString &extensionFileName,
                                     const QString &entryPoint)
{
    if (!IsFileDatabaseName(databaseFileName) || extensionFileName.isEmpty())
        return;
    TExtensionProfile *profile = Find(databaseFileName);
    if (!profile) {
        auto created = std::make_unique<TExtensionProfile>();
        // The name is set before the profile joins the list, so the list never holds this one
        // without its key.
        created->SetDatabaseFileName(databaseFileName);
        // Taken before the move, which leaves created empty; the pointer is needed again below.
        profile = created.get();
        Add(std::move(created));
    }
    // The same file with the same entry point is kept once. A different entry point in the same
    // file counts as another extension.
    if (profile->Extensions()->Find(extensionFileName, entryPoint))
        return;
    profile->Extensions()->Add(std::make_unique<TSQLiteExtension>(extensionFileName, entryPoint, false));
    // The change was made in the profile's nested list, so this list reports itself as modified to
    // its own observers.
    NotifyObservers(nullptr, TQeltCollectionNotification::qnListModified);
}

void TExtensionProfileList::Forget(const QString &databaseFileName, const QString &extensionFileName,
                                   const QString &entryPoint)
{
    TExtensionProfile *profile = Find(databaseFileName);
    if (!profile)
        return;
    TSQLiteExtension *entry = profile->Extensions()->Find(extensionFileName, entryPoint);
    if (!entry)
        return;
    profile->Extensions()->Remove(entry);
    // An empty profile is not kept, so Find returns null for this database again until something
    // new is remembered. The profile pointer must not be used after this.
    if (profile->Extensions()->Count() == 0)
        Remove(profile);
    NotifyObservers(nullptr, TQeltCollectionNotification::qnListModified);
}

void TExtensionProfileList::Apply(TDLSQLiteDatabase *database, QStringList *failures) const
{
    // Null, unnamed and in-memory databases are passed over without adding to failures.
    if (!database || !IsFileDatabaseName(database->FileName()))
        return;
    const TExtensionProfile *profile = Find(database->FileName());
    if (!profile)
        return;
    for (const TSQLiteExtension *entry : *profile->Extensions()) {
        // Each entry has its own try block, so one extension that fails does not keep the later
        // ones from loading. For three entries of which the second fails, the first and third are
        // loaded and failures gains one line. With a null failures the error is dropped.
        try {
            LoadExtensionInto(*database, entry->FileName(), entry->EntryPoint());
        } catch (const ECustomException &error) {
            if (failures)
                failures->append(QStringLiteral("%1 could not be loaded for this database: %2")
                                     .arg(entry->FileName(), error.Message()));
        }
    }
}

} // namespace Tallowin
