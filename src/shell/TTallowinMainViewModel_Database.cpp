// The database commands of the main view model: opening, creating, attaching, closing and
// renaming databases, their keys, the remembered databases, extensions, transactions and
// savepoints, the web-page commands and the command line.
//
// Keys travel as bytes (SQLLiteralToBytes of what the user typed or the settings hold) and are
// never logged. The engine reports a missing or wrong key as error 26 ("file is not a
// database"); only that code leads to the key prompt, and only while the library can decrypt.

#include "foundation/BusyCursor.h"
#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/TAppFolders.h"
#include "foundation/TUpdateScope.h"
#include "foundation/TallowinFolders.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TPickAlias.h"
#include "objecteditor/TSelectAttachedDatabase.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/ProductWebSite.h"
#include "shell/SplashScreen.h"
#include "shell/TColumnsCache.h"
#include "shell/TDbCache.h"
#include "shell/TExtensionProfiles.h"
#include "shell/TFileAssociation.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/ToolRoutines.h"
#include "sql/SQLQuoting.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "sqlite/TExtensionList.h"
#include "sqlite/TExtensionListExt.h"
#include "sqlite/TSQLite3DriverHackExtensions.h"
#include "sqlite/TSQLite3DriverList.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/Localization.h"
#include "values/SQLBlobLiterals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <exception>
#include <utility>
#include <vector>

namespace Tallowin {

namespace {

// SQLite's SQLITE_NOTADB result code.
constexpr int NotADatabase = 26;

// One set of prompts for the whole process, built on the first call. SetDefaultDatabasePrompts
// writes through the returned reference, and PromptOf reads it whenever a model has no prompt of
// its own.
TTallowinMainViewModel::TDatabasePrompts &DefaultPrompts()
{
    static TTallowinMainViewModel::TDatabasePrompts prompts;
    return prompts;
}

// The model's prompt, else the process's default one.
template <class F> const F &PromptOf(const F &own, const F &fallback)
{
    // Returns a reference to one of the two arguments, so both must outlive its use. The fallback
    // may be empty as well, which is why callers test the result before calling it.
    return own ? own : fallback;
}

// Needs the driver list to supply a driver object. Whether that driver has its library loaded is a
// separate question, which LoadAutoExtensions asks through DriverLoaded.
TSQLite3Driver &Driver()
{
    return *TSQLite3DriverList::Instance().SQLite3Driver();
}

// The driver's list of auto extensions; null when the loaded driver keeps none.
TSQLite3DriverHackExtensions *AutoExtensionDriver()
{
    return dynamic_cast<TSQLite3DriverHackExtensions *>(&Driver());
}

using TExtensionEntries = std::vector<std::pair<QString, QString>>;

// Copies the names as strings because both callers go on to reset the driver's list; a reference
// to that list would have nothing left to register again.
TExtensionEntries CopyAutoExtensions(const TSQLite3DriverHackExtensions &driver)
{
    TExtensionEntries entries;
    const TExtensionList &list = driver.AutoExtensions();
    for (int i = 0; i < list.Count(); ++i)
        entries.emplace_back(list.Item(i)->FileName(), list.Item(i)->EntryPoint());
    return entries;
}

// Registers the entries again; one that no longer loads is dropped (it loaded a moment ago).
void RegisterAutoExtensions(TSQLite3DriverHackExtensions &driver, const TExtensionEntries &entries)
{
    for (const auto &[fileName, entryPoint] : entries) {
        // The try sits inside the loop, so one library that fails does not keep the ones after it
        // from being registered.
        try {
            driver.sqlite3drv_auto_load_extension(fileName, entryPoint);
        } catch (const std::exception &) {
            // Nothing to restore for a library that has gone in the meantime.
        }
    }
}

// Matches the whole name in either case, so ":MEMORY:" counts too. Such a database has no file,
// and callers therefore skip the checks for an existing file and the lookups by file name.
bool IsMemoryName(const QString &fileName)
{
    return fileName.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) == 0;
}

// These two schemas belong to every SQLite connection. They are not attached files, so they must
// not be saved, attached again or offered for detaching.
bool IsMainOrTemp(const QString &name)
{
    return SameObjectName(name, QStringLiteral("main")) || SameObjectName(name, QStringLiteral("temp"));
}

// Tells a missing or wrong key from other failures. Callers ask for a key only on true; other
// errors go up to their own caller.
bool IsNotADatabaseError(const ESQLiteException &error)
{
    return error.ErrorCode() == NotADatabase;
}

// Without a settings object the result is an empty array, the same value the open commands pass
// when they try a file with no key.
QByteArray DefaultKeyBytes()
{
    const TTallowinSettings *settings = ApplicationSettings();
    return settings ? SQLLiteralToBytes(settings->DefaultEncryptionKey()) : QByteArray();
}

// With no settings object the answer is true, so ChooseAlias takes the generated alias and shows
// no dialog.
bool UseDefaultAliasSetting()
{
    const TTallowinSettings *settings = ApplicationSettings();
    return !settings || settings->UseDefaultAlias();
}

// Does nothing when no message dialog is available, so callers must not rely on the user having
// seen the text.
void ShowWarning(const QString &text)
{
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, std::nullopt);
}

void ShowInformation(const QString &text)
{
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(text, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, 0, std::nullopt);
}

// Yes and No with No the default; only Yes agrees.
bool AskYesNoDefaultNo(const QString &text, TMsgDlgType type)
{
    // A missing dialog counts as No, so a key is not removed or cleared unless somebody has
    // actually agreed to it.
    IMessageDialog *dialog = MessageDialog();
    return dialog && dialog->MessageDlg(text, type, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0, TMsgDlgBtn::mbNo) ==
                         int(TModalResult::mrYes);
}

// Both lists describe databases that did open, only without some of their extensions. Each list
// gets one message and an empty list gets none. DoOpenDatabase reports after each file, whereas
// ReopenDatabases collects the lines of all its entries and reports once at the end.
void ShowOpenFailures(const QStringList &profileFailures, const QStringList &autoFailures)
{
    if (!profileFailures.isEmpty())
        ShowWarning(QStringLiteral("These extensions could not be loaded with the database:\r\n\r\n%1")
                        .arg(profileFailures.join(QStringLiteral("\r\n"))));
    if (!autoFailures.isEmpty())
        ShowWarning(
            QStringLiteral("Databases opened without the extensions that could not initialise on them:\r\n\r\n%1")
                .arg(autoFailures.join(QStringLiteral("\r\n"))));
}

// The schema entries "name=file" of the connection other than main and temp.
std::vector<std::pair<QString, QString>> AttachedDatabases(const TDLSQLiteDatabase &database)
{
    // An entry is split at its first "=" only, and the file part takes all that follows, so a path
    // may contain the sign: "aux=C:/a=b.db" gives the name "aux" and the file "C:/a=b.db".
    std::vector<std::pair<QString, QString>> attached;
    for (const QString &entry : database.GetDatabases()) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        if (!IsMainOrTemp(name))
            attached.emplace_back(name, entry.section(QLatin1Char('='), 1));
    }
    return attached;
}

// No key gives an empty string instead of the literal of an empty blob. SaveDatabaseCache stores
// the result, and ReopenDatabases turns it back into bytes with SQLLiteralToBytes.
QString KeyLiteral(const QByteArray &key)
{
    return key.isEmpty() ? QString() : BytesToBlobLiteral(key);
}

void CreateEmptyFile(const QString &fileName)
{
    // NewOnly makes the open fail if the file exists, so a file that appears after the caller's
    // own check is not overwritten. The handle closes when this function returns, before the
    // engine opens the file.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw ECustomException(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

} // namespace

// --- helpers ------------------------------------------------------------------------------------

TDLSQLiteDatabase *TTallowinMainViewModel::CurrentDatabase() const
{
    // Null means that no database is current or that the current metadata has none. A non-null
    // result may still be disconnected, so commands that need a live connection test for that
    // themselves.
    return FCurrentMetadata ? FCurrentMetadata->Database() : nullptr;
}

// Replaces the whole set, including prompts left empty in the new one. A prompt set on the model
// itself still takes precedence.
void TTallowinMainViewModel::SetDefaultDatabasePrompts(TDatabasePrompts prompts)
{
    DefaultPrompts() = std::move(prompts);
}

bool TTallowinMainViewModel::PromptPassword(const QString &caption, const QString &prompt, const QString &confirmPrompt,
                                            bool confirm, QString &value)
{
    // With no prompt available the result is false, which callers treat exactly like a cancelled
    // dialog.
    const auto &password = PromptOf(FDatabasePrompts.Password, DefaultPrompts().Password);
    return password && password(caption, prompt, confirmPrompt, confirm, value);
}

// Asks for the key of a file that was reported as not a database. On cancel it returns false and
// leaves the key as it was, and the retry loops of the open and attach commands end on that. There
// is no confirmation field, because an existing key is being entered, not a new one chosen.
bool TTallowinMainViewModel::PromptFileKey(const QString &fileName, QByteArray &key)
{
    // The splash screen has to be gone before a dialog waits for the user's input.
    CloseSplashScreen(QStringLiteral("key prompt"));
    QString text;
    const QString caption = Localize(QStringLiteral("File is encrypted or not a database")) + QStringLiteral(": ") +
                            QFileInfo(fileName).fileName();
    if (!PromptPassword(caption, Localize(QStringLiteral("Enter Encryption Key")), QString(), false, text))
        return false;
    key = SQLLiteralToBytes(text);
    return true;
}

bool TTallowinMainViewModel::EditObject(QObject &source, const std::shared_ptr<IObjectEditorContext> &context)
{
    // A prompt set on the model or for the process stands in for the object editor completely; the
    // editor is used only when neither exists.
    if (const auto &edit = PromptOf(FDatabasePrompts.EditObject, DefaultPrompts().EditObject))
        return edit(source, context);
    return ObjectEditorClass().EditObject(source, context);
}

// Returns false on cancel and then leaves both the file name and the remembered folder unchanged.
// The folder is stored only for an accepted file, and the next call starts there.
bool TTallowinMainViewModel::SelectDatabaseFile(bool fileMustExist, QString &fileName)
{
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    TTallowinSettings *settings = ApplicationSettings();
    dialog->SetDefaultExt(DefaultDatabaseExtension());
    dialog->SetFilter(DatabaseFileFilter(FFileAssociations->AssociatedExtensions(),
                                         settings ? settings->DefaultDBExtensions() : QStringList()));
    if (settings)
        dialog->SetInitialDir(settings->GetValues(QStringLiteral("LastDatabaseFolder")));
    // Opening and attaching need a file that is already there. acFileNewExecute passes false,
    // since the name it asks for should not exist yet.
    if (fileMustExist)
        dialog->SetOptions(dialog->GetOptions() | TOpenOption::ofFileMustExist);
    if (!dialog->Execute())
        return false;
    fileName = dialog->GetFileName();
    if (settings)
        settings->SetValues(QStringLiteral("LastDatabaseFolder"), QFileInfo(fileName).absolutePath());
    return true;
}

bool TTallowinMainViewModel::ConfirmKeyRemoval(const TDLSQLiteDatabase &database, const QString &schema,
                                               const QString &text)
{
    // The question comes up only when an empty text would take an existing key away. A new key, or
    // an empty text for a schema without a key, needs no confirmation.
    if (!text.isEmpty() || database.GetEncryptionKeys(schema).isEmpty())
        return true;
    return AskYesNoDefaultNo(Localize(QStringLiteral("Remove encryption key?")), TMsgDlgType::mtWarning);
}

// Gives one schema a new key, with an empty text meaning no key. It asks nothing itself, so
// ConfirmKeyRemoval has to come first wherever a key could be lost.
void TTallowinMainViewModel::SetSchemaKey(TDLSQLiteDatabase &database, const QString &schema, const QString &text)
{
    const TBusyCursorScope busy;
    const QByteArray key = SQLLiteralToBytes(text);
    // A re-key cannot encrypt a file that has none: a main database without pages yet (a new
    // file) takes the key the way it is opened instead, and is written encrypted from the start.
    if (database.Connected() && SameObjectName(schema, QStringLiteral("main")) && !key.isEmpty() &&
        database.GetEncryptionKeys(schema).isEmpty() &&
        database.GetStringValue(QStringLiteral("pragma main.page_count")).toInt() == 0)
        database.SetConnected(false);
    // The key is set before connecting, so a database that is closed at this point, either by the
    // lines above or before the call, opens with the new key.
    database.SetEncryptionKeys(schema, key);
    database.SetConnected(true);
}

// --- aliases ------------------------------------------------------------------------------------

QString TTallowinMainViewModel::MakeDefaultAlias(const QString &fileName)
{
    // There is no file to take a name from, so memory databases share one stem and FreeAlias keeps
    // them apart.
    if (IsMemoryName(fileName))
        return QStringLiteral("memory");
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Cuts only the last extension: "sales.2024.db3" becomes "sales.2024". A name without a dot,
    // or with its only dot in front as in ".data", is kept whole, so the alias does not come out
    // empty.
    return dot > 0 ? name.left(dot) : name;
}

QString TTallowinMainViewModel::FreeAlias(const QString &stem, const QStringList &taken)
{
    // Compares with SameObjectName, the comparison used for schema names, and not with plain
    // string equality.
    const auto isTaken = [&taken](const QString &candidate) {
        return std::any_of(taken.begin(), taken.end(),
                           [&candidate](const QString &name) { return SameObjectName(name, candidate); });
    };
    // The number is added to the stem and not to the previous candidate. With "sales" and
    // "sales(1)" taken, the first pass makes "sales(1)", the second makes "sales(2)", and the loop
    // ends there.
    QString candidate = stem;
    for (int n = 1; isTaken(candidate); ++n)
        candidate = QStringLiteral("%1(%2)").arg(stem).arg(n);
    return candidate;
}

QStringList TTallowinMainViewModel::ListOpenAliases() const
{
    QStringList aliases;
    for (int i = 0; i < FMetadataList->Count(); ++i)
        aliases.append(FMetadataList->Items(i)->AliasName());
    return aliases;
}

// main and temp are put in without asking the connection, so they count as taken in any case.
// AttachedDatabases leaves both out, so neither is listed twice.
QStringList TTallowinMainViewModel::ListSchemaNames(const TDLSQLiteDatabase &database)
{
    QStringList names{QStringLiteral("main"), QStringLiteral("temp")};
    for (const auto &[name, file] : AttachedDatabases(database))
        names.append(name);
    return names;
}

// Lets the user edit the candidate and writes the alias only when the dialog is accepted. The
// candidate may itself be among the taken names: a rename passes the current alias together with
// the aliases of all open databases.
bool TTallowinMainViewModel::EditAlias(const QString &candidate, const QStringList &taken, QString &alias)
{
    TPickAlias pick;
    pick.SetAlias(candidate);
    auto context = std::make_shared<TPickAliasContext>();
    context->SetAliases(taken);
    context->SetDefaultAlias(candidate);
    context->SetAcceptSameValue(true);
    if (!EditObject(pick, context))
        return false;
    alias = pick.Alias();
    return true;
}

bool TTallowinMainViewModel::ChooseAlias(const QString &fileName, const QStringList &taken, QString &alias)
{
    // The caller decides what counts as taken: the open aliases for a new database, the schema
    // names of the connection for an attached file. The free name found here is either used
    // directly or offered as the starting value of the dialog, so false can only mean that the
    // dialog was cancelled.
    const QString candidate = FreeAlias(MakeDefaultAlias(fileName), taken);
    if (UseDefaultAliasSetting()) {
        alias = candidate;
        return true;
    }
    return EditAlias(candidate, taken, alias);
}

// --- opening ------------------------------------------------------------------------------------

void TTallowinMainViewModel::OpenWithAutoExtensionRetry(const QString &fileName, const QString &alias,
                                                        QStringList &autoFailures, QStringList &profileFailures,
                                                        const QByteArray &key, bool readOnly)
{
    // When the driver keeps no auto extensions, or none are registered, there is nothing to leave
    // out in a second attempt. The single open then reports its error straight to the caller.
    TSQLite3DriverHackExtensions *driver = AutoExtensionDriver();
    if (!driver || driver->AutoExtensions().IsEmpty()) {
        FMetadataList->OpenDatabase(fileName, alias, readOnly, key, profileFailures);
        return;
    }
    // The list may already hold lines of databases opened earlier, as it does in ReopenDatabases.
    // With 2 lines on entry and 1 added by the failed attempt, the resize below goes back to 2, so
    // the retry does not report the same extension twice.
    const qsizetype profileLines = profileFailures.size();
    std::exception_ptr firstFailure;
    try {
        FMetadataList->OpenDatabase(fileName, alias, readOnly, key, profileFailures);
        return;
    } catch (const std::exception &) {
        // Kept as an exception pointer so that a later rethrow has its original type. The callers
        // rely on this: they catch ESQLiteException and look for the code that leads to the key
        // prompt.
        firstFailure = std::current_exception();
    }
    // If the metadata list holds this file in spite of the failure, it is not opened a second
    // time. A memory database is exempt because its name does not identify a particular database.
    if (!IsMemoryName(fileName) && FMetadataList->GetMetadata(fileName))
        std::rethrow_exception(firstFailure);
    profileFailures.resize(profileLines);

    // Once more without the auto extensions; they are registered again however it ends.
    const TExtensionEntries copied = CopyAutoExtensions(*driver);
    // The copy above must be complete by now, because this call empties the driver's list.
    driver->sqlite3drv_reset_auto_extension();
    bool opened = false;
    {
        // The inner block ends before the result is examined, so the extensions are registered
        // again both before the first failure is rethrown and before the report is put together.
        const TClosingScope restore([&]() { RegisterAutoExtensions(*driver, copied); });
        try {
            FMetadataList->OpenDatabase(fileName, alias, readOnly, key, profileFailures);
            opened = true;
        } catch (const std::exception &) {
            // The first failure is the one the user needs to see.
        }
    }
    // Both attempts failed, so the extensions were not the only obstacle. A wrong key ends up
    // here, for example, and the caller still sees the error of the first attempt.
    if (!opened)
        std::rethrow_exception(firstFailure);
    const QString databaseName = alias.isEmpty() ? QFileInfo(fileName).completeBaseName() : alias;
    // The retry leaves out all auto extensions together, so each of them is reported and not just
    // the one that failed. A line reads like "sales  ->  spell.dll". One library registered with
    // two entry points would give the same line twice, which the contains check prevents.
    for (const auto &[extensionFile, entryPoint] : copied) {
        const QString line = QStringLiteral("%1  ->  %2").arg(databaseName, QFileInfo(extensionFile).fileName());
        if (!autoFailures.contains(line))
            autoFailures.append(line);
    }
}

// The common path of the commands that open a single file. False means that the user cancelled the
// alias; a failure to open arrives as an exception, which callers use to decide about the next
// key.
bool TTallowinMainViewModel::DoOpenDatabase(const QString &fileName, const QString &alias, const QByteArray &key,
                                            bool readOnly)
{
    QString chosen = alias;
    // A file that is already in the list goes on without an alias and without a question. A memory
    // database is always given a new alias, because each one is a separate database even though
    // the file names are equal.
    if (chosen.isEmpty() && (IsMemoryName(fileName) || !FMetadataList->GetMetadata(fileName))) {
        if (!ChooseAlias(fileName, ListOpenAliases(), chosen))
            return false;
    }
    QStringList profileFailures;
    QStringList autoFailures;
    OpenWithAutoExtensionRetry(fileName, chosen, autoFailures, profileFailures, key, readOnly);
    // Reached only after a successful open, so a file that failed, or whose key was not accepted,
    // does not enter the recent list here.
    if (TTallowinSettings *settings = ApplicationSettings()) {
        QStringList recent = settings->RecentDatabases();
        AddToRecentList(fileName, recent);
        settings->SetRecentDatabases(recent);
    }
    ShowOpenFailures(profileFailures, autoFailures);
    return true;
}

// Tries the file without a key, then with the default key, and then asks. Each further round tries
// the typed key first. The loop ends when the file opens, when the alias or the key prompt is
// cancelled, or when the second attempt of a round fails for another reason than the key.
void TTallowinMainViewModel::OpenDatabase(const QString &fileName, const QString &alias, bool readOnly)
{
    // Empty in the first round, which is the attempt without a key; PromptFileKey fills it for the
    // rounds after that.
    QByteArray key;
    for (;;) {
        try {
            DoOpenDatabase(fileName, alias, key, readOnly);
            return;
        } catch (const std::exception &) {
            // The default key is tried next.
        }
        try {
            DoOpenDatabase(fileName, alias, DefaultKeyBytes(), readOnly);
            return;
        } catch (const ESQLiteException &error) {
            // Without decryption in the library no key could help, so the error is passed on and
            // the user is not asked. Exceptions of other types are not caught here and leave the
            // loop as well.
            if (!IsNotADatabaseError(error) || !FSupportsEncryption)
                throw;
        }
        if (!PromptFileKey(fileName, key))
            return;
    }
}

void TTallowinMainViewModel::acFileOpenExecute(QObject *)
{
    QString fileName;
    if (!SelectDatabaseFile(true, fileName))
        return;
    // A plain file opens here without the default key being used. When the library cannot decrypt,
    // this first error is already the final one.
    try {
        DoOpenDatabase(fileName, QString(), QByteArray(), false);
        return;
    } catch (const std::exception &) {
        if (!FSupportsEncryption)
            throw;
    }
    // The loop starts with the default key and continues with whatever the user types. An attempt
    // that fails for another reason than the key leaves through the exception.
    QByteArray key = DefaultKeyBytes();
    for (;;) {
        try {
            DoOpenDatabase(fileName, QString(), key, false);
            return;
        } catch (const ESQLiteException &error) {
            if (!IsNotADatabaseError(error))
                throw;
        }
        if (!PromptFileKey(fileName, key))
            return;
    }
}

void TTallowinMainViewModel::OpenRecentDatabase(QObject *, const QString &fileName)
{
    // A missing file ends here with a warning, before any attempt to open it and before a key
    // prompt. Memory databases have no file that could be checked.
    if (!IsMemoryName(fileName) && !QFileInfo::exists(fileName)) {
        ShowWarning(Localize(QStringLiteral("File not found")) + QStringLiteral(":") + QStringLiteral("\r\n\r\n") +
                    fileName);
        return;
    }
    try {
        OpenDatabase(fileName, QString(), false);
    } catch (const std::exception &) {
        const QByteArray defaultKey = DefaultKeyBytes();
        if (defaultKey.isEmpty())
            throw;
        DoOpenDatabase(fileName, QString(), defaultKey, false);
    }
}

void TTallowinMainViewModel::acFileNewExecute(QObject *)
{
    QString fileName;
    if (!SelectDatabaseFile(false, fileName))
        return;
    // The dialog was told not to insist on an existing file, but it may still return one. Stopping
    // here keeps an existing database from being treated as new.
    if (QFileInfo::exists(fileName))
        throw ECustomException(Localize(QStringLiteral("File already exists:")) + QLatin1Char(' ') + fileName);
    // The engine takes an empty file for a new database.
    CreateEmptyFile(fileName);
    // No key is passed. The new file has no pages yet, which is the case SetSchemaKey handles by
    // reopening, so a key set before anything is written still encrypts the file from the start.
    DoOpenDatabase(fileName, QString(), QByteArray(), false);
}

void TTallowinMainViewModel::acFileNewMemoryExecute(QObject *)
{
    // Each call opens another database. With default aliases the first is called "memory" and the
    // second "memory(1)".
    DoOpenDatabase(QStringLiteral(":memory:"), QString(), QByteArray(), false);
}

QString TTallowinMainViewModel::DemoDatabaseFileName()
{
    return ShippedDataFileName(QStringLiteral("Data/dbdemos.db3"));
}

void TTallowinMainViewModel::acFileOpenDemoExecute(QObject *)
{
    DoOpenDatabase(DemoDatabaseFileName(), QString(), QByteArray(), false);
}

void TTallowinMainViewModel::OpenCommandLineFiles(const QStringList &arguments)
{
    // Acts only on a single argument that names an existing file. Options, several arguments or a
    // folder are ignored without a message.
    if (arguments.size() != 1 || !QFileInfo(arguments.first()).isFile())
        return;
    try {
        OpenDatabase(arguments.first(), QString(), false);
    } catch (const std::exception &) {
        // The program goes on after showing why the file did not open.
        PassToApplicationExceptionHandler(std::current_exception());
    }
}

// --- attach and detach --------------------------------------------------------------------------

void TTallowinMainViewModel::AttachDatabase(const QString &fileName)
{
    // Attaches to the current connection only and does nothing when that is closed.
    TDLSQLiteDatabase *database = CurrentDatabase();
    if (!database || !database->Connected())
        return;
    QString alias;
    // The alias has to be free within this connection, so it is compared with the schema names and
    // not with the aliases of the open databases. A file "main.db" therefore gets "main(1)". It is
    // chosen once, ahead of the key attempts, so that a wrong key does not bring the question
    // back.
    if (!ChooseAlias(fileName, ListSchemaNames(*database), alias))
        return;
    try {
        database->Attach(fileName, alias);
        return;
    } catch (const std::exception &) {
        if (!FSupportsEncryption)
            throw;
    }
    // Follows the order of acFileOpenExecute: no key first, then the default key, then typed keys
    // until the file attaches or the prompt is cancelled.
    QByteArray key = DefaultKeyBytes();
    for (;;) {
        try {
            database->Attach(fileName, alias, key);
            return;
        } catch (const ESQLiteException &error) {
            if (!IsNotADatabaseError(error))
                throw;
        }
        if (!PromptFileKey(fileName, key))
            return;
    }
}

void TTallowinMainViewModel::acFileAttachExecute(QObject *)
{
    const TDLSQLiteDatabase *database = CurrentDatabase();
    // Checked before the file dialog, so the user is not asked for a file that could not be
    // attached anyway.
    if (!database || !database->Connected())
        return;
    QString fileName;
    if (SelectDatabaseFile(true, fileName))
        AttachDatabase(fileName);
}

void TTallowinMainViewModel::acFileDetachExecute(QObject *)
{
    TDLSQLiteDatabase *database = CurrentDatabase();
    if (!database || !database->Connected())
        return;
    // main and temp are missing from the choice because SQLite cannot detach them.
    QStringList aliases;
    for (const auto &[name, file] : AttachedDatabases(*database))
        aliases.append(name);
    TSelectAttachedDatabase select;
    auto context = std::make_shared<TSelectAttachedDatabaseContext>();
    context->SetAliases(aliases);
    // An accepted dialog with nothing selected counts as a cancel.
    if (!EditObject(select, context) || select.Alias().isEmpty())
        return;
    database->Detach(select.Alias());
}

// --- close and rename ---------------------------------------------------------------------------

void TTallowinMainViewModel::acFileCloseExecute(QObject *)
{
    if (!FCurrentMetadata)
        return;
    // The alias is read from the current metadata, so this has to happen before the database is
    // closed. Only the column layouts of this alias are dropped; those of other open databases
    // stay.
    if (TTallowinSettings *settings = ApplicationSettings())
        settings->ColumnsCache()->ClearAlias(FCurrentMetadata->AliasName());
    FMetadataList->CloseCurrentDatabase();
}

void TTallowinMainViewModel::acFileCloseAllExecute(QObject *)
{
    if (TTallowinSettings *settings = ApplicationSettings())
        settings->ColumnsCache()->Clear();
    FMetadataList->CloseAllDatabases();
}

void TTallowinMainViewModel::acFileRenameAliasExecute(QObject *)
{
    TDLSQLiteDatabase *database = CurrentDatabase();
    if (!database)
        return;
    // The old alias is noted before anything changes, because the column layouts are stored under
    // it and have to be moved to the new name. Without the move they would no longer be found for
    // this database.
    const QString oldAlias = FCurrentMetadata->AliasName();
    QString newAlias;
    if (!EditAlias(oldAlias, ListOpenAliases(), newAlias))
        return;
    if (TTallowinSettings *settings = ApplicationSettings())
        settings->ColumnsCache()->RenameAlias(oldAlias, newAlias);
    database->SetAliasName(newAlias);
    RefreshDatabaseDescription();
}

void TTallowinMainViewModel::acFileExitExecute(QObject *)
{
    FOnClose(this);
}

// --- remembered databases -----------------------------------------------------------------------

void TTallowinMainViewModel::ReopenDatabases()
{
    // Opens again what SaveDatabaseCache stored, in stored order. Each entry is first copied out
    // of the settings, then opened, given its own extensions, and last its attached files. Entries
    // are independent of each other.
    TTallowinSettings *settings = ApplicationSettings();
    if (!settings)
        return;
    // One remembered database as plain values. AttachedKeys runs parallel to Attached: the key at
    // index d belongs to the file at index d.
    struct TEntry
    {
        QString FileName, AliasName, EncryptionKey, Layout, DiagramLayout;
        bool ReadOnly = false;
        TExtensionEntries Extensions;
        std::vector<std::pair<QString, QString>> Attached;
        QStringList AttachedKeys;
    };
    // A copy: opening may rewrite the settings' lists.
    std::vector<TEntry> entries;
    const TDbCache *cache = settings->DbCache();
    for (int i = 0; i < cache->Count(); ++i) {
        const TDbCacheItem *item = cache->Items(i);
        TEntry entry{item->FileName(),
                     item->AliasName(),
                     item->EncryptionKey(),
                     item->Layout(),
                     item->DiagramLayout(),
                     item->OpenReadOnly(),
                     {},
                     {},
                     {}};
        for (int e = 0; e < item->Extensions()->Count(); ++e) {
            const TSQLiteExtension *extension = item->Extensions()->Items(e);
            // Auto extensions are left out because the driver's own list brings them to new
            // connections; loading them here as well would do the work twice.
            if (!extension->Auto())
                entry.Extensions.emplace_back(extension->FileName(), extension->EntryPoint());
        }
        for (int d = 0; d < item->DbItems()->Count(); ++d) {
            const TDbItem *attached = item->DbItems()->Items(d);
            // The pair holds the alias first and the file second, whereas Attach takes the file
            // first. That is why the call further down passes second before first.
            entry.Attached.emplace_back(attached->AliasName(), attached->FileName());
            entry.AttachedKeys.append(attached->EncryptionKey());
        }
        entries.push_back(std::move(entry));
    }

    // Shared by all entries, so that the user sees one message for each kind of failure at the end
    // and not one for each database.
    QStringList profileFailures;
    QStringList autoFailures;
    for (const TEntry &entry : entries) {
        try {
            // A remembered file that has since been moved or deleted is passed over without a
            // message.
            if (!IsMemoryName(entry.FileName) && !QFileInfo::exists(entry.FileName))
                continue;
            // The layouts are stored under the alias and under the diagram key derived from it,
            // the same two keys SaveDatabaseCache reads them from. They are in place before the
            // open begins.
            FMetadataList->SetLayout(entry.AliasName, entry.Layout);
            FMetadataList->SetLayout(TMetadataList::DiagramLayoutKey(entry.AliasName), entry.DiagramLayout);
            try {
                OpenWithAutoExtensionRetry(entry.FileName, entry.AliasName, autoFailures, profileFailures,
                                           SQLLiteralToBytes(entry.EncryptionKey), entry.ReadOnly);
            } catch (const ESQLiteException &error) {
                // The stored key is empty when keys are not remembered, and it may be outdated.
                // OpenDatabase then takes over with its own sequence of no key, default key and
                // prompt, keeping the remembered alias and the read-only flag.
                if (!IsNotADatabaseError(error) || !FSupportsEncryption)
                    throw;
                OpenDatabase(entry.FileName, entry.AliasName, entry.ReadOnly);
            }
            // A cancelled key prompt leaves the file closed: it gets nothing of the entry.
            TDLSQLiteMetadata *metadata = IsMemoryName(entry.FileName) ? FMetadataList->FindAlias(entry.AliasName)
                                                                       : FMetadataList->GetMetadata(entry.FileName);
            // Loading an extension needs the extended database type. If the open gave no such
            // connected database, the entry's extensions and attached files are skipped.
            auto *database = metadata ? dynamic_cast<TDLSQLiteDatabaseExt *>(metadata->Database()) : nullptr;
            if (!database || !database->Connected())
                continue;
            for (const auto &[extensionFile, entryPoint] : entry.Extensions) {
                // A failing extension is shown, but the remaining extensions and the attached
                // files still follow.
                try {
                    database->LoadExtension(extensionFile, entryPoint);
                } catch (const std::exception &) {
                    PassToApplicationExceptionHandler(std::current_exception());
                }
            }
            // Runs after the extensions. There is no try around the single file, so one that fails
            // ends the rest of this entry, and the handler below shows the error and goes on to
            // the next entry.
            for (size_t d = 0; d < entry.Attached.size(); ++d)
                database->Attach(entry.Attached[d].second, entry.Attached[d].first,
                                 SQLLiteralToBytes(entry.AttachedKeys[qsizetype(d)]));
        } catch (const std::exception &) {
            // One entry's failure is shown; the next entry still opens.
            PassToApplicationExceptionHandler(std::current_exception());
        }
    }
    ShowOpenFailures(profileFailures, autoFailures);
}

void TTallowinMainViewModel::SaveDatabaseCache()
{
    TTallowinSettings *settings = ApplicationSettings();
    // The metadata list is tested too, so a call without one leaves the stored databases as they
    // are and does not replace them with an empty list.
    if (!settings || !FMetadataList)
        return;
    // Decides for main and attached keys alike. With the setting off the new items carry no key,
    // and since the cache is rebuilt from nothing, keys stored earlier disappear from it as well.
    const bool rememberKeys = settings->RememberEncryptionKeys();
    TDbCache *cache = settings->DbCache();
    cache->BeginUpdate();
    {
        // Pairs EndUpdate with BeginUpdate even if building an item throws. The block ends before
        // the column layouts are cleaned up, so the cache is complete by then.
        const TClosingScope endUpdate([cache]() { cache->EndUpdate(); });
        // The cache is rebuilt from the databases open now, which means one that was closed is no
        // longer reopened.
        cache->Clear();
        for (int i = 0; i < FMetadataList->Count(); ++i) {
            const TDLSQLiteMetadata *metadata = FMetadataList->Items(i);
            const TDLSQLiteDatabase *database = metadata->Database();
            if (!database)
                continue;
            auto item = std::make_unique<TDbCacheItem>();
            item->SetFileName(database->FileName());
            item->SetAliasName(metadata->AliasName());
            if (rememberKeys)
                item->SetEncryptionKey(KeyLiteral(database->GetEncryptionKeys(QStringLiteral("main"))));
            // The loaded list is assigned whole, with no filter for auto extensions;
            // ReopenDatabases sorts those out when it reads the entry.
            if (const auto *extended = dynamic_cast<const TDLSQLiteDatabaseExt *>(database))
                item->Extensions()->Assign(extended->LoadedExtensions());
            item->SetLayout(FMetadataList->GetLayout(metadata->AliasName()));
            item->SetDiagramLayout(FMetadataList->GetLayout(TMetadataList::DiagramLayoutKey(metadata->AliasName())));
            for (const auto &[name, file] : AttachedDatabases(*database)) {
                auto attached = std::make_unique<TDbItem>();
                attached->SetAliasName(name);
                attached->SetFileName(file);
                if (rememberKeys)
                    attached->SetEncryptionKey(KeyLiteral(database->GetEncryptionKeys(name)));
                item->DbItems()->Add(std::move(attached));
            }
            cache->Add(std::move(item));
        }
    }
    // Column layouts stay only for tables of open databases.
    TColumnsCache *columns = settings->ColumnsCache();
    // Walks backwards because deleting an entry moves the later ones down. Going forwards, the
    // entry after a deleted one would be skipped.
    for (int i = columns->Count() - 1; i >= 0; --i) {
        const TColumnsCacheItem *entry = columns->Items(i);
        const TDLSQLiteMetadata *metadata = FMetadataList->FindAlias(entry->AliasName());
        if (!metadata || !metadata->FindObject(entry->TableName()))
            columns->Delete(i);
    }
}

void TTallowinMainViewModel::LoadAutoExtensions()
{
    TTallowinSettings *settings = ApplicationSettings();
    // Extensions can only be registered with a driver whose library is loaded, so nothing is
    // attempted before that.
    if (!settings || !Driver().DriverLoaded())
        return;
    const TExtensionListExt *list = settings->AutoExtensions();
    TExtensionEntries entries;
    for (int i = 0; i < list->Count(); ++i)
        entries.emplace_back(list->Items(i)->FileName(), list->Items(i)->EntryPoint());
    for (const auto &[fileName, entryPoint] : entries) {
        try {
            // Each entry has its own try: a library that fails is shown to the user and the next
            // one is still registered.
            Driver().sqlite3drv_auto_load_extension(fileName, entryPoint);
        } catch (const std::exception &) {
            PassToApplicationExceptionHandler(std::current_exception());
        }
    }
}

// The reverse of LoadAutoExtensions. A driver that keeps no such list leaves the stored one
// untouched, so the remembered extensions are not lost while such a driver is in use.
void TTallowinMainViewModel::SaveAutoExtensions()
{
    TTallowinSettings *settings = ApplicationSettings();
    const TSQLite3DriverHackExtensions *driver = AutoExtensionDriver();
    if (settings && driver)
        settings->AutoExtensions()->Assign(driver->AutoExtensions());
}

// --- encryption keys ----------------------------------------------------------------------------

void TTallowinMainViewModel::acFileSetEncryptionKeyExecute(QObject *)
{
    TDLSQLiteDatabase *database = CurrentDatabase();
    if (!database)
        return;
    const QString keyPrompt = Localize(QStringLiteral("Enter Encryption Key")) + QLatin1Char(':');
    const QString confirmPrompt = Localize(QStringLiteral("Confirm Encryption Key")) + QLatin1Char(':');
    // Recognised by the file name of the library alone, in any case and any folder. This library
    // is offered only the plain prompt for the main database.
    const bool interop =
        QFileInfo(FSQLiteLibrary).fileName().compare(QLatin1String("SQLite.Interop.dll"), Qt::CaseInsensitive) == 0;
    const bool connected = database->GetStatus() == TDatabaseStatus::dsConnected;
    // The plain prompt always concerns main. The choice of a schema appears only for a connected
    // database that has attached files, with a library that supports it and is not the interop
    // one.
    if (!connected || CountAttachedDatabases(*database) == 0 || !FSupportsEncryptionV2 || interop) {
        const QString caption = connected ? Localize(QStringLiteral("Set/Modify Encryption Key"))
                                          : Localize(QStringLiteral("Enter Encryption Key to access the database"));
        QString text;
        if (!PromptPassword(caption, keyPrompt, connected ? confirmPrompt : QString(), connected, text))
            return;
        // A database that is not connected gets a key to open it with, not a changed one. So it
        // has neither a confirmation field nor the question about removing the key.
        if (connected && !ConfirmKeyRemoval(*database, QStringLiteral("main"), text))
            return;
        SetSchemaKey(*database, QStringLiteral("main"), text);
    } else {
        // The choice contains main and the attached files. temp is left out because it is not a
        // file whose key could be set.
        QStringList names;
        for (const QString &entry : database->GetDatabases()) {
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            if (!SameObjectName(name, QStringLiteral("temp")))
                names.append(name);
        }
        QString text;
        QString schema;
        const QString caption = Localize(QStringLiteral("Set/Modify Encryption Key"));
        const QString aliasPrompt = Localize(QStringLiteral("Alias")) + QLatin1Char(':');
        const auto &prompt = PromptOf(FDatabasePrompts.AliasPassword, DefaultPrompts().AliasPassword);
        const bool confirmed =
            prompt && prompt(caption, aliasPrompt, keyPrompt, true, text, schema, names, confirmPrompt);
        // The tests run from left to right, so the question about removing a key comes up only
        // after the prompt was confirmed and a schema was chosen.
        if (!confirmed || schema.isEmpty() || !ConfirmKeyRemoval(*database, schema, text))
            return;
        SetSchemaKey(*database, schema, text);
    }
    ScheduleEnableActions();
}

void TTallowinMainViewModel::acFileSetDefaultEncryptionKeyExecute(QObject *)
{
    TTallowinSettings *settings = ApplicationSettings();
    if (!settings)
        return;
    const bool hasKey = !settings->DefaultEncryptionKey().isEmpty();
    const QString caption = hasKey ? Localize(QStringLiteral("Modify Default Encryption Key"))
                                   : Localize(QStringLiteral("Set Default Encryption Key"));
    QString text;
    if (!PromptPassword(caption, Localize(QStringLiteral("Enter Encryption Key")) + QLatin1Char(':'),
                        Localize(QStringLiteral("Confirm Encryption Key")) + QLatin1Char(':'), true, text))
        return;
    // An empty text clears the default key, so it needs a Yes when there is one. With no key
    // stored there is nothing to lose and no question is asked.
    if (text.isEmpty() && hasKey &&
        !AskYesNoDefaultNo(Localize(QStringLiteral("Clear the default encryption key?")), TMsgDlgType::mtConfirmation))
        return;
    // Stored as typed; DefaultKeyBytes converts it each time a file is tried.
    settings->SetDefaultEncryptionKey(text);
    ScheduleEnableActions();
}

// --- extensions ---------------------------------------------------------------------------------

namespace {

// What a reconnect gives back to a connection: its attached files with their keys and the
// extensions it loaded itself.
struct TConnectionState
{
    // Pairs of schema name and file, without main and temp.
    std::vector<std::pair<QString, QString>> Attached;
    // Runs parallel to Attached: Keys[i] opens the file of Attached[i], so both must be filled in
    // the same order.
    std::vector<QByteArray> Keys;
    // Only what was loaded for this connection alone; auto extensions are not noted.
    TExtensionEntries Extensions;
};

// Must run while the connection is still open, since the attached files and loaded extensions are
// read from it. An empty exceptFile excludes nothing; otherwise the one extension named by file
// and entry point is left out of the state.
TConnectionState NoteConnection(const TDLSQLiteDatabase &database, bool withExtensions,
                                const QString &exceptFile = QString(), const QString &exceptEntryPoint = QString())
{
    TConnectionState state;
    state.Attached = AttachedDatabases(database);
    // The keys of the attached files go with them: without them a keyed file would not attach.
    for (const auto &[name, file] : state.Attached)
        state.Keys.push_back(database.GetEncryptionKeys(name));
    const auto *extended = dynamic_cast<const TDLSQLiteDatabaseExt *>(&database);
    if (withExtensions && extended) {
        const TExtensionList &loaded = extended->LoadedExtensions();
        for (int i = 0; i < loaded.Count(); ++i) {
            const TSQLiteExtension *extension = loaded.Item(i);
            // Both parts have to match: the same library loaded through another entry point stays
            // in the state.
            const bool excepted = !exceptFile.isEmpty() && SameFileName(extension->FileName(), exceptFile) &&
                                  extension->EntryPoint().compare(exceptEntryPoint, Qt::CaseInsensitive) == 0;
            if (!extension->Auto() && !excepted)
                state.Extensions.emplace_back(extension->FileName(), extension->EntryPoint());
        }
    }
    return state;
}

// Closes and opens the connection, then restores what the state holds. This is how a change to the
// auto extensions reaches an open database, because SQLite runs those only when a connection is
// opened. An error from any step goes to the caller and leaves the remaining steps undone.
void Reconnect(TDLSQLiteDatabase &database, const TConnectionState &state)
{
    database.SetConnected(false);
    database.SetConnected(true);
    for (size_t i = 0; i < state.Attached.size(); ++i)
        database.Attach(state.Attached[i].second, state.Attached[i].first, state.Keys[i]);
    if (auto *extended = dynamic_cast<TDLSQLiteDatabaseExt *>(&database)) {
        for (const auto &[fileName, entryPoint] : state.Extensions)
            extended->LoadExtension(fileName, entryPoint);
    }
}

// Takes the entry out of the driver's auto extensions, keeping the order of the others.
void RemoveAutoExtension(const QString &fileName, const QString &entryPoint)
{
    TSQLite3DriverHackExtensions *driver = AutoExtensionDriver();
    if (!driver)
        return;
    // The whole list is reset and the remaining entries are registered again in their old order.
    // File and entry point must both match, so another entry point of the same library stays
    // registered.
    TExtensionEntries kept;
    for (const auto &entry : CopyAutoExtensions(*driver)) {
        if (!(SameFileName(entry.first, fileName) && entry.second.compare(entryPoint, Qt::CaseInsensitive) == 0))
            kept.push_back(entry);
    }
    driver->sqlite3drv_reset_auto_extension();
    // Unlike RegisterAutoExtensions, an error here is not caught, so the caller learns that the
    // list was not fully restored.
    for (const auto &[file, entry] : kept)
        driver->sqlite3drv_auto_load_extension(file, entry);
}

} // namespace

// Drops the extensions the connection loaded itself and keeps its attached files. The state is an
// argument of the call, so it is noted before Reconnect closes the connection.
void TTallowinMainViewModel::ReconnectKeepingAttachments(TDLSQLiteDatabase &database)
{
    Reconnect(database, NoteConnection(database, false));
}

// Keeps the connection's own extensions as well, so only changes to the auto extensions make a
// difference afterwards.
void TTallowinMainViewModel::ReconnectWithExtensions(TDLSQLiteDatabase &database)
{
    Reconnect(database, NoteConnection(database, true));
}

// Loads an extension in one of two ways. An auto extension is registered with the driver and
// brought to all open connections by reconnecting them, or to none of them. Otherwise it goes into
// the current database only, and loadWithDatabase matters only in that case.
void TTallowinMainViewModel::LoadExtension(const QString &fileName, const QString &entryPoint, bool isAuto,
                                           bool loadWithDatabase)
{
    QString aliasName;
    QString itemName;
    FMetadataList->GetCurrentItemName(aliasName, itemName);
    // Reconnecting can disturb the selected item, so the selection is noted first and restored
    // however this method ends, including by an exception.
    const TClosingScope reselect([&]() { FMetadataList->SelectItem(aliasName, itemName); });
    if (!QFileInfo::exists(fileName))
        throw ECustomException(QStringLiteral("Could not open file: %1.").arg(fileName));
    TTallowinSettings *settings = ApplicationSettings();
    if (settings)
        settings->SetValues(QStringLiteral("LastExtensionDirectory"), QFileInfo(fileName).absolutePath());
    if (isAuto) {
        // Every open connection is noted first, so that each can come back as it was.
        std::vector<std::pair<TDLSQLiteDatabase *, TConnectionState>> connections;
        for (int i = 0; i < FMetadataList->Count(); ++i) {
            if (TDLSQLiteDatabase *database = FMetadataList->Items(i)->Database(); database && database->Connected())
                connections.emplace_back(database, NoteConnection(*database, true));
        }
        // Registration comes before the reconnects, because a connection takes up auto extensions
        // only while it is being opened.
        Driver().sqlite3drv_auto_load_extension(fileName, entryPoint);
        QString failure;
        // Stops at the first connection that refuses the extension, since the registration is then
        // taken back for all of them anyway.
        for (const auto &[database, state] : connections) {
            try {
                Reconnect(*database, state);
            } catch (const ECustomException &error) {
                failure = error.Message();
                break;
            }
        }
        if (failure.isEmpty())
            return;
        // Unregistered again, every connection returns without the extension.
        try {
            // The entry must be gone before the connections are opened again, or they would meet
            // the same extension once more. The loop covers all noted connections, including those
            // the first loop did not reach.
            RemoveAutoExtension(fileName, entryPoint);
            for (const auto &[database, state] : connections)
                Reconnect(*database, state);
        } catch (const std::exception &) {
            // The error below is what the user needs to see.
        }
        throw ECustomException(QStringLiteral("The extension %1 could not be loaded into every connection, so it has "
                                              "not been registered.\r\n\r\n%2\r\n\r\nYou can load it for a single "
                                              "database instead.")
                                   .arg(fileName, failure));
    }
    // The cast gives null both when no database is current and when the current one cannot load
    // extensions; the same message answers both.
    auto *database = dynamic_cast<TDLSQLiteDatabaseExt *>(CurrentDatabase());
    if (!database) {
        ShowWarning(QStringLiteral("Only auto extensions are allowed if no database is opened."));
        return;
    }
    database->LoadExtension(fileName, entryPoint);
    // Remembered only after the load has succeeded, so an extension that fails is not tried again
    // each time this file is opened.
    if (loadWithDatabase && settings)
        settings->ExtensionProfiles()->Remember(database->FileName(), fileName, entryPoint);
}

void TTallowinMainViewModel::UnregisterAutoExtension(const QString &fileName, const QString &entryPoint)
{
    // Removed first, so the connections opened in the loop below come up without the extension.
    RemoveAutoExtension(fileName, entryPoint);
    for (int i = 0; i < FMetadataList->Count(); ++i) {
        // Closed databases need nothing: they are opened later with whatever is registered by
        // then.
        if (TDLSQLiteDatabase *database = FMetadataList->Items(i)->Database(); database && database->Connected())
            ReconnectWithExtensions(*database);
    }
}

void TTallowinMainViewModel::UnloadDatabaseExtension(TDLSQLiteDatabase &database, const QString &fileName,
                                                     const QString &entryPoint)
{
    // SQLite cannot take a single extension out of an open connection. So the file's profile
    // forgets it, and the connection is opened anew with its attached files and its other
    // extensions.
    if (TTallowinSettings *settings = ApplicationSettings())
        settings->ExtensionProfiles()->Forget(database.FileName(), fileName, entryPoint);
    Reconnect(database, NoteConnection(database, true, fileName, entryPoint));
}

// Answers for the current database only, and with false when there is none or when there are no
// settings.
bool TTallowinMainViewModel::IsExtensionRemembered(const QString &fileName, const QString &entryPoint) const
{
    const TDLSQLiteDatabase *database = CurrentDatabase();
    const TTallowinSettings *settings = ApplicationSettings();
    return database && settings && settings->ExtensionProfiles()->Contains(database->FileName(), fileName, entryPoint);
}

// --- transactions and savepoints ----------------------------------------------------------------

void TTallowinMainViewModel::acBeginTransactionExecute(QObject *)
{
    // SQLite does not nest BEGIN, so the command does nothing while a transaction is already open.
    if (TDLSQLiteDatabase *database = CurrentDatabase(); database && !database->GetInTransaction())
        database->BeginTransaction();
    // Commit, Rollback and the savepoint commands follow the transaction state at once.
    EnableActions();
}

void TTallowinMainViewModel::acCommitExecute(QObject *)
{
    // A commit without an open transaction would be an error in SQLite, so the state is tested
    // first.
    if (TDLSQLiteDatabase *database = CurrentDatabase(); database && database->GetInTransaction())
        database->Commit();
    // Commit, Rollback and the savepoint commands follow the transaction state at once.
    EnableActions();
}

void TTallowinMainViewModel::acRollbackExecute(QObject *)
{
    if (TDLSQLiteDatabase *database = CurrentDatabase(); database && database->GetInTransaction())
        database->Rollback();
    // Commit, Rollback and the savepoint commands follow the transaction state at once.
    EnableActions();
}

namespace {

// The values are offered for choice, and the name serves as both starting value and result. With
// no prompt set, the answer is the same as for a cancelled one.
bool AskSavepointName(const TTallowinMainViewModel::TDatabasePrompts &prompts, const QStringList &values, QString &name)
{
    const QString caption = Localize(QStringLiteral("Savepoint"));
    const QString prompt = Localize(QStringLiteral("Savepoint name"));
    const auto &input = PromptOf(prompts.TextInput, DefaultPrompts().TextInput);
    return input && input(caption, prompt, values, name);
}

// Runs "<verb> <name>" for one of the open savepoints, the name chosen or typed. The name is
// quoted, so that whatever was typed names a savepoint and never adds a statement.
void RunSavepointCommand(TDLSQLiteDatabase *database, const TTallowinMainViewModel::TDatabasePrompts &prompts,
                         const QString &verb)
{
    if (!database || database->GetStatus() != TDatabaseStatus::dsConnected)
        return;
    QStringList savepoints;
    for (int i = 0; i < database->GetSavepointCount(); ++i)
        savepoints.append(database->GetSavepoint(i));
    // A single open savepoint is filled in as the name, so the user only has to confirm it. With
    // several, or none, the name starts empty.
    QString name = savepoints.size() == 1 ? savepoints.first() : QString();
    if (!AskSavepointName(prompts, savepoints, name))
        return;
    // The quotes are taken off before new ones are put on. A name typed as "sp1" with its quotes
    // therefore still means the savepoint sp1; otherwise the typed quotes would become part of the
    // name. The verb brings its own trailing space.
    database->Execute(verb + QuoteIdentifier(DequoteIdentifier(name)));
}

} // namespace

void TTallowinMainViewModel::acSavepointExecute(QObject *)
{
    TDLSQLiteDatabase *database = CurrentDatabase();
    if (!database || database->GetStatus() != TDatabaseStatus::dsConnected)
        return;
    QString name;
    // A new savepoint needs a new name, so there is no list of existing ones to offer.
    if (!AskSavepointName(FDatabasePrompts, QStringList(), name))
        return;
    database->Execute(QStringLiteral("SAVEPOINT ") + QuoteIdentifier(name));
    // In SQLite a SAVEPOINT outside a transaction starts one, so Commit and Rollback may become
    // available here too.
    EnableActions();
}

void TTallowinMainViewModel::acReleaseSavepointExecute(QObject *)
{
    RunSavepointCommand(CurrentDatabase(), FDatabasePrompts, QStringLiteral("RELEASE "));
    // Releasing the outermost savepoint ends the transaction it started, which changes the state
    // of the transaction commands. They are updated even if the prompt was cancelled.
    EnableActions();
}

void TTallowinMainViewModel::acRollbackToSavepointExecute(QObject *)
{
    // SQLite undoes the changes made since the savepoint but keeps both it and the transaction
    // open, so the same savepoint can be rolled back to again.
    RunSavepointCommand(CurrentDatabase(), FDatabasePrompts, QStringLiteral("ROLLBACK TO "));
    EnableActions();
}

// --- web pages ----------------------------------------------------------------------------------

void TTallowinMainViewModel::acTallowinHomepageExecute(QObject *)
{
    const QString site = ProductSiteURL();
    // The product may have no web site set; the user then gets a message and no empty address is
    // opened.
    if (site.isEmpty()) {
        ShowInformation(NoProductSiteMessage());
        return;
    }
    OpenURL(QUrl(site));
}

void TTallowinMainViewModel::acSQLiteHomepageExecute(QObject *)
{
    OpenURL(QUrl(SQLiteHomepageURL()));
}

void TTallowinMainViewModel::acSQLiteOnlineHelpExecute(QObject *)
{
    OpenURL(QUrl(SQLiteOnlineHelpURL()));
}

} // namespace Tallowin
