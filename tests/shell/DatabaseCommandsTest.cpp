// The database commands of the main view model on real files: aliases, opening, keys (with
// Debian's SQLCipher build), attachments, the remembered databases, extensions, transactions,
// savepoints, the web-page commands and the command line. Dialogs are answered by fakes.

#include "../sqlite/SQLiteTestLibraries.h"
#include "SettingsTestSupport.h"
#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/TServices.h"
#include "objecteditor/TPickAlias.h"
#include "objecteditor/TSelectAttachedDatabase.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/ProductWebSite.h"
#include "shell/SettingsPersistence.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "sqlite/TExtensionList.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "sqlite/TSQLite3DriverHackExtensions.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "support/views/TFakeOpenDialog.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Bare library file names leave the search to the dynamic loader. init() selects Plain before a
// test starts, so a test that needs keys selects Cipher itself, and does so before it creates its
// model.
const QString Cipher = QStringLiteral("libsqlcipher.so.0");
const QString Plain = QStringLiteral("libsqlite3.so.0");

// The file dialog the commands get; a test sets Chosen before the command.
std::shared_ptr<TFakeOpenDialog> &CurrentOpenDialog()
{
    // One dialog object serves the whole run. init() resets it by assigning a fresh value into it
    // and not by replacing the pointer, so a holder of the shared pointer sees the reset as well.
    static std::shared_ptr<TFakeOpenDialog> dialog = std::make_shared<TFakeOpenDialog>();
    return dialog;
}

// Takes the driver for Cipher directly, so the library chosen in the settings does not matter
// here. WithoutKeyFunctionsAnEncryptedFileFailsAtOnce depends on that: it makes a keyed file while
// the settings still name Plain. The statement in sql gives the file content, since SQLite puts
// off writing pages until something is stored.
void MakeKeyedFile(const QString &path, const QByteArray &key, const QString &sql = QStringLiteral("create table t(a)"))
{
    auto db = MakeDatabase(path, Driver(Cipher));
    db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), key);
    db->Execute(sql);
}

// Drops what OpenDatabase returns, because callers want just the file on disk. Called twice for
// the same path with the default sql, the second create table would meet the existing t, so tests
// use separate names or look for the file first.
void MakePlainFile(const QString &path, const QString &sql = QStringLiteral("create table t(a)"))
{
    OpenDatabase(path, sql);
}

// Reads the value as text and converts it. QString::toInt() gives 0 for text that is not a whole
// number, an empty text included.
int IntValue(TDLSQLiteDatabase *db, const QString &sql)
{
    return db->GetStringValue(sql).toInt();
}

QStringList Aliases(const TTallowinMainViewModel &model)
{
    return model.ListOpenAliases();
}

// Empty when no database is current, so a comparison with an expected alias fails cleanly where a
// null metadata pointer would crash.
QString CurrentAlias(const TTallowinMainViewModel &model)
{
    return model.CurrentMetadata() ? model.CurrentMetadata()->AliasName() : QString();
}

// The pointer is borrowed from the model's metadata and must not outlive the model or the closing
// of that database. It is null when no database is current.
TDLSQLiteDatabase *CurrentConnection(const TTallowinMainViewModel &model)
{
    return model.CurrentMetadata() ? model.CurrentMetadata()->Database() : nullptr;
}

// Answers the key prompt with the queued texts in turn; an empty queue cancels.
struct TKeyPrompts
{
    // Consumed from the front. For example {"wrong", "private"} answers two prompts, and a third
    // would be cancelled.
    QStringList Answers;
    QStringList Captions;
    // Counts cancelled prompts too, so a test can tell "asked and cancelled" (1) from "not asked"
    // (0).
    int Shown = 0;

    // The stored callback captures this, so the object must stay alive and in place for as long as
    // the model may ask for a key.
    void Install(TTallowinMainViewModel &model)
    {
        // Starts from the prompts the model already has and replaces just the password one, which
        // leaves the model's other prompts as they were.
        TTallowinMainViewModel::TDatabasePrompts prompts = model.DatabasePrompts();
        prompts.Password = [this](const QString &caption, const QString &, const QString &, bool, QString &value) {
            // Counting and recording come before the check for an empty queue; after it, a
            // cancelled prompt would leave no trace.
            ++Shown;
            Captions.append(caption);
            if (Answers.isEmpty())
                return false;
            // Written just on acceptance; on cancel the caller's text keeps the value it came
            // with.
            value = Answers.takeFirst();
            return true;
        };
        model.SetDatabasePrompts(prompts);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test and each data row. The settings, the driver list, the dialogs and the temporary folder
// are shared by the whole run, so a test that changes something init() does not reset has to put
// it back itself.
class DatabaseCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, ahead of the first init(). The settings must be started here because init() reads
    // ApplicationSettings() straight away, and the driver classes must be registered before a
    // model asks the driver list for a driver.
    void initTestCase()
    {
        RegisterSQLiteDriverClasses(TSQLite3DriverList::Instance());
        StartApplicationSettings();
        // The factory hands out the shared fake, so a test can set Chosen before a command and
        // afterwards read the options, filter and extension that the command put on the same
        // object.
        RegisterServiceFactory<TFakeOpenDialog, IOpenDialog>([]() { return CurrentOpenDialog(); });
        SetMessageDialog(FMessages);
        // Keeps the messages of errors that the program passes to its application handler instead
        // of throwing them to the caller. Rethrowing the exception_ptr is the way to get at its
        // type; an exception that is not an ECustomException leaves this handler again.
        SetApplicationExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const ECustomException &e) {
                FHandled.append(e.Message());
            }
        });
    }

    // Brings the shared settings and fakes back to one known state before each test and each data
    // row: plain SQLite, automatic aliases, no default key, nothing remembered. Two things carry
    // over: the files in FDir, which is why tests use distinct file names, and the column layouts,
    // which the tests that store them remove again.
    void init()
    {
        QVERIFY(FDir.isValid());
        TTallowinSettings *settings = ApplicationSettings();
        settings->SetSQLiteLibrary(Plain);
        settings->SetUseDefaultAlias(true);
        settings->SetDefaultEncryptionKey(QString());
        settings->SetRememberOpenDatabases(false);
        settings->SetRememberEncryptionKeys(false);
        settings->SetRecentDatabases({});
        settings->DbCache()->Clear();
        settings->AutoExtensions()->Clear();
        *CurrentOpenDialog() = TFakeOpenDialog();
        FMessages->Texts.clear();
        // A confirmation that a test did not prepare for is thus declined.
        FMessages->Answer = TModalResult::mrNo;
        FHandled.clear();
    }

    // Runs after a failed test as well. SQLite keeps auto extensions for the whole process, so one
    // left registered would load into the connections of the next tests. The cast skips the reset
    // when the current driver does not offer it.
    void cleanup()
    {
        if (auto *driver = dynamic_cast<TSQLite3DriverHackExtensions *>(TSQLite3DriverList::Instance().SQLite3Driver()))
            driver->sqlite3drv_reset_auto_extension();
        SetProductSiteURLSource(nullptr);
        // The opener set by the web test holds a reference to a local list of that test, so it
        // must not stay installed after the test has returned.
        SetURLOpener(nullptr);
    }

    void ChoosesTheFirstFreeAlias_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("alias");
        // The taken alias is a different name, so the base name of the file is used without a
        // number.
        QTest::newRow("free") << "/x/test.db" << QStringList{"other"} << "test";
        // Counting starts at 1: "test" and "test(1)" are both taken, which makes "test(2)" the
        // first free one.
        QTest::newRow("two taken") << "/x/test.db" << QStringList{"test", "test(1)"} << "test(2)";
        // Aliases are compared without regard to case, so "TEST" blocks "Test", yet the result
        // keeps the spelling of the file name.
        QTest::newRow("taken in other case") << "/x/Test.db" << QStringList{"TEST"} << "Test(1)";
        QTest::newRow("memory") << ":memory:" << QStringList{} << "memory";
        // The special memory name is recognised in upper case too, and its alias is the lower-case
        // word without the colons.
        QTest::newRow("second memory") << ":MEMORY:" << QStringList{"memory"} << "memory(1)";
        // Just the part after the last dot goes: "shop.2024.db3" gives "shop.2024" and not "shop".
        QTest::newRow("last dot only") << "/x/shop.2024.db3" << QStringList{} << "shop.2024";
    }
    // init() has turned default aliases on, so ChooseAlias decides without a prompt, returns true
    // and writes its result to the last argument.
    void ChoosesTheFirstFreeAlias()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, taken);
        QFETCH(QString, alias);
        TTallowinMainViewModel model;
        QString chosen;
        QVERIFY(model.ChooseAlias(fileName, taken, chosen));
        QCOMPARE(chosen, alias);
    }

    // With default aliases off, ChooseAlias puts its suggestion into the Alias property of the
    // edited object and the taken names into the context. As "test" is taken, the suggestion is
    // "test(1)". Returning false plays a cancelled dialog, which must make ChooseAlias return
    // false and leave the output argument alone.
    void TheAliasPickerStartsFromTheFreeAliasWhenDefaultsAreOff()
    {
        ApplicationSettings()->SetUseDefaultAlias(false);
        TTallowinMainViewModel model;
        QString shown;
        QStringList offered;
        TTallowinMainViewModel::TDatabasePrompts prompts;
        prompts.EditObject = [&](QObject &source, const std::shared_ptr<IObjectEditorContext> &context) {
            shown = source.property("Alias").toString();
            // The static_cast has no check of its own. It relies on ChooseAlias passing a
            // TPickAliasContext to this prompt.
            offered = static_cast<TPickAliasContext *>(context.get())->Aliases();
            return false;
        };
        model.SetDatabasePrompts(prompts);
        QString chosen = QStringLiteral("unchanged");
        QVERIFY(!model.ChooseAlias(QStringLiteral("/x/test.db"), {"test"}, chosen));
        QCOMPARE(shown, QStringLiteral("test(1)"));
        QCOMPARE(offered, QStringList{"test"});
        QCOMPARE(chosen, QStringLiteral("unchanged"));
    }

    // A memory database has no file to recognise it by, so a second one is a new database and not
    // a switch to the first. The recent list still holds ":memory:" once, because the same name is
    // not entered twice. Opening that entry brings the count from 2 to 3.
    void MemoryTwiceOpensTwoDatabasesAndIsRemembered()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        model.acFileNewMemoryExecute(nullptr);
        QCOMPARE(Aliases(model), (QStringList{"memory", "memory(1)"}));
        QCOMPARE(ApplicationSettings()->RecentDatabases(), QStringList{":memory:"});
        // The recent entry opens a further database.
        model.OpenRecentDatabase(nullptr, QStringLiteral(":memory:"));
        QCOMPARE(model.MetadataList()->Count(), 3);
    }

    // Opening b after a gives the recent list {b, a}. Opening a again adds no third entry to the
    // metadata list, makes "first" current and turns the recent list into {a, b}.
    void OpeningAnOpenFileMakesItCurrentAndMovesItToTheTop()
    {
        const QString a = FDir.filePath(QStringLiteral("first.db"));
        const QString b = FDir.filePath(QStringLiteral("second.db"));
        MakePlainFile(a);
        MakePlainFile(b);
        TTallowinMainViewModel model;
        model.OpenDatabase(a, QString(), false);
        model.OpenDatabase(b, QString(), false);
        QCOMPARE(CurrentAlias(model), QStringLiteral("second"));
        QCOMPARE(ApplicationSettings()->RecentDatabases(), (QStringList{b, a}));
        model.OpenDatabase(a, QString(), false);
        QCOMPARE(model.MetadataList()->Count(), 2);
        QCOMPARE(CurrentAlias(model), QStringLiteral("first"));
        QCOMPARE(ApplicationSettings()->RecentDatabases(), (QStringList{a, b}));
    }

    // Paths are compared with case and aliases without it. So a.db and A.db are two open files and
    // two recent entries, while the alias of the second becomes "A(1)" because "a" already blocks
    // "A". The test needs a file system that tells the two names apart.
    void NamesThatDifferInCaseAreTwoFiles()
    {
        const QString lower = FDir.filePath(QStringLiteral("a.db"));
        const QString upper = FDir.filePath(QStringLiteral("A.db"));
        MakePlainFile(lower);
        MakePlainFile(upper);
        TTallowinMainViewModel model;
        model.OpenDatabase(lower, QString(), false);
        model.OpenDatabase(upper, QString(), false);
        QCOMPARE(Aliases(model), (QStringList{"a", "A(1)"}));
        QCOMPARE(ApplicationSettings()->RecentDatabases(), (QStringList{upper, lower}));
    }

    // The fake dialog keeps what the command set on it, so the options can be checked after the
    // command is done. The remembered folder is the path of the chosen file without its name.
    void FileOpenUsesTheDatabaseDialogAndRemembersItsFolder()
    {
        const QString file = FDir.filePath(QStringLiteral("shop.db3"));
        MakePlainFile(file);
        TTallowinMainViewModel model;
        CurrentOpenDialog()->Chosen = file;
        model.acFileOpenExecute(nullptr);
        QCOMPARE(CurrentAlias(model), QStringLiteral("shop"));
        const TFakeOpenDialog &dialog = *CurrentOpenDialog();
        QCOMPARE(dialog.DefaultExt, QStringLiteral(".db3"));
        QVERIFY(dialog.Options.testFlag(TOpenOption::ofFileMustExist));
        QVERIFY(dialog.Filter.startsWith(QStringLiteral("SQLite database files (")));
        QCOMPARE(ApplicationSettings()->GetValues(QStringLiteral("LastDatabaseFolder")), FDir.path());
        // Cancel opens nothing.
        CurrentOpenDialog()->Chosen.clear();
        // Closing the first database beforehand brings the count to 0, so the final check shows
        // that the cancelled dialog added nothing.
        model.acFileCloseExecute(nullptr);
        model.acFileOpenExecute(nullptr);
        QCOMPARE(model.MetadataList()->Count(), 0);
    }

    // The refusal has to come before the engine touches the file; comparing the content afterwards
    // proves it, since "keep me" would not survive being turned into a database.
    void FileNewRefusesAnExistingFileAndLeavesItUntouched()
    {
        const QString file = FDir.filePath(QStringLiteral("existing.db"));
        {
            // The inner scope closes the file, so the text is on disk before the command looks at
            // it.
            QFile existing(file);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("keep me");
        }
        TTallowinMainViewModel model;
        CurrentOpenDialog()->Chosen = file;
        try {
            // The line after this one is reached just when the command does not throw, and QFAIL
            // then ends the test as failed. The other tests that expect an error with a certain
            // text or code are built the same way.
            model.acFileNewExecute(nullptr);
            QFAIL("no error");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("File already exists: ") + file);
        }
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("keep me"));
        QCOMPARE(model.MetadataList()->Count(), 0);
        // The dialog for a new file must accept a name that does not exist yet, so the refusal
        // above is the work of the command and not of the dialog.
        QVERIFY(!CurrentOpenDialog()->Options.testFlag(TOpenOption::ofFileMustExist));
    }

    // SQLite writes a new database file when something is first stored in it. The size is
    // therefore checked after the create table and not right after the command.
    void FileNewCreatesAnEmptyDatabase()
    {
        const QString file = FDir.filePath(QStringLiteral("brand-new.db3"));
        TTallowinMainViewModel model;
        CurrentOpenDialog()->Chosen = file;
        model.acFileNewExecute(nullptr);
        QCOMPARE(CurrentAlias(model), QStringLiteral("brand-new"));
        CurrentConnection(model)->Execute(QStringLiteral("create table t(a)"));
        QVERIFY(QFileInfo(file).size() > 0);
    }

    // The file is never created; a path without a file looks the same as a deleted one. The
    // command reports it through the message dialog as a warning and does not throw, and no
    // database is added.
    void ARecentFileThatWasDeletedShowsFileNotFound()
    {
        const QString file = FDir.filePath(QStringLiteral("gone.db"));
        TTallowinMainViewModel model;
        model.OpenRecentDatabase(nullptr, file);
        QCOMPARE(FMessages->Texts, QStringList{QStringLiteral("File not found:\r\n\r\n") + file});
        QCOMPARE(FMessages->Types, QList<TMsgDlgType>{TMsgDlgType::mtWarning});
        QCOMPARE(model.MetadataList()->Count(), 0);
    }

    // The default key is tried silently first. default-key.db was made with "shared", so no prompt
    // appears. other-key.db was made with "private": the default fails, "wrong" fails, and
    // "private" opens it, which makes two prompts.
    void KeyedFilesOpenWithTheDefaultKeyOrTheTypedOne()
    {
        ApplicationSettings()->SetSQLiteLibrary(Cipher);
        const QString byDefault = FDir.filePath(QStringLiteral("default-key.db"));
        const QString byOther = FDir.filePath(QStringLiteral("other-key.db"));
        MakeKeyedFile(byDefault, "shared");
        MakeKeyedFile(byOther, "private");
        ApplicationSettings()->SetDefaultEncryptionKey(QStringLiteral("shared"));
        TTallowinMainViewModel model;
        QVERIFY(model.SupportsEncryption());
        TKeyPrompts prompts;
        prompts.Install(model);
        model.OpenDatabase(byDefault, QString(), false);
        QCOMPARE(prompts.Shown, 0);
        QCOMPARE(CurrentAlias(model), QStringLiteral("default-key"));
        // A wrong key brings the prompt back; the right one opens the file.
        prompts.Answers = QStringList{"wrong", "private"};
        model.OpenDatabase(byOther, QString(), false);
        QCOMPARE(prompts.Shown, 2);
        QCOMPARE(prompts.Captions.first(), QStringLiteral("File is encrypted or not a database: other-key.db"));
        QCOMPARE(CurrentAlias(model), QStringLiteral("other-key"));
        // The connection holds the key that worked, stored under the schema name, and not the
        // default key that was tried before it.
        QCOMPARE(CurrentConnection(model)->GetEncryptionKeys(QStringLiteral("main")), QByteArray("private"));
        ApplicationSettings()->SetDefaultEncryptionKey(QString());
    }

    // The answer queue is empty, so the first prompt is cancelled. A cancel is a decision and not
    // an error: the command returns normally, no message is shown and no half-opened database
    // stays in the list.
    void CancellingTheKeyPromptLeavesNothingOpenAndShowsNothing()
    {
        ApplicationSettings()->SetSQLiteLibrary(Cipher);
        const QString file = FDir.filePath(QStringLiteral("cancelled.db"));
        MakeKeyedFile(file, "secret");
        TTallowinMainViewModel model;
        TKeyPrompts prompts;
        prompts.Install(model);
        CurrentOpenDialog()->Chosen = file;
        model.acFileOpenExecute(nullptr);
        QCOMPARE(prompts.Shown, 1);
        QCOMPARE(model.MetadataList()->Count(), 0);
        QVERIFY(FMessages->Texts.isEmpty());
    }

    // init() left Plain selected, and with it the model reports no support for keys. Asking for a
    // key would be pointless then, so the error of the engine goes straight to the caller, the
    // prompt stays at 0 and no database remains in the list.
    void WithoutKeyFunctionsAnEncryptedFileFailsAtOnce()
    {
        const QString file = FDir.filePath(QStringLiteral("no-key-library.db"));
        MakeKeyedFile(file, "secret");
        TTallowinMainViewModel model;
        QVERIFY(!model.SupportsEncryption());
        TKeyPrompts prompts;
        prompts.Install(model);
        CurrentOpenDialog()->Chosen = file;
        try {
            model.acFileOpenExecute(nullptr);
            QFAIL("no error");
        } catch (const ESQLiteException &error) {
            QCOMPARE(error.ErrorCode(), 26);
        }
        QCOMPARE(prompts.Shown, 0);
        QCOMPARE(model.MetadataList()->Count(), 0);
    }

    // The main database is in memory and has no key, so both keys concern attachments. For the
    // first file the queue is still empty: an unwanted prompt would raise Shown to 1. The second
    // file does not fit the default key and uses up the one queued answer.
    void AttachingAskesForAKeyOnlyWhenTheDefaultKeyDoesNotFit()
    {
        ApplicationSettings()->SetSQLiteLibrary(Cipher);
        const QString byDefault = FDir.filePath(QStringLiteral("attach-default.db"));
        const QString byOther = FDir.filePath(QStringLiteral("attach-other.db"));
        MakeKeyedFile(byDefault, "shared");
        MakeKeyedFile(byOther, "private");
        ApplicationSettings()->SetDefaultEncryptionKey(QStringLiteral("shared"));
        TTallowinMainViewModel model;
        TKeyPrompts prompts;
        prompts.Install(model);
        model.acFileNewMemoryExecute(nullptr);
        model.AttachDatabase(byDefault);
        QCOMPARE(prompts.Shown, 0);
        prompts.Answers = QStringList{"private"};
        model.AttachDatabase(byOther);
        QCOMPARE(prompts.Shown, 1);
        // Attached databases follow main and temp in the order they were attached, under aliases
        // taken from their file names.
        QCOMPARE(TTallowinMainViewModel::ListSchemaNames(*CurrentConnection(model)),
                 (QStringList{"main", "temp", "attach-default", "attach-other"}));
        ApplicationSettings()->SetDefaultEncryptionKey(QString());
    }

    // The choices come from the context, without main and temp, which SQLite cannot detach. The
    // fake picks the first one by writing the Alias property of the edited object and accepts by
    // returning true; the schema list afterwards shows that this choice was carried out.
    void DetachOffersOnlyTheAttachedDatabases()
    {
        const QString file = FDir.filePath(QStringLiteral("detachable.db"));
        MakePlainFile(file);
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        // Attached before the prompts are replaced below. Default aliases are on, so no alias
        // picker is needed for it.
        model.AttachDatabase(file);
        QStringList offered;
        TTallowinMainViewModel::TDatabasePrompts prompts;
        prompts.EditObject = [&](QObject &source, const std::shared_ptr<IObjectEditorContext> &context) {
            offered = static_cast<TSelectAttachedDatabaseContext *>(context.get())->Aliases();
            source.setProperty("Alias", offered.value(0));
            return true;
        };
        model.SetDatabasePrompts(prompts);
        model.acFileDetachExecute(nullptr);
        QCOMPARE(offered, QStringList{"detachable"});
        QCOMPARE(TTallowinMainViewModel::ListSchemaNames(*CurrentConnection(model)), (QStringList{"main", "temp"}));
    }

    // Layouts are stored by alias and table. The second memory database is current, so the first
    // close takes "memory(1)" and its layout and must leave that of "memory" alone; closing all
    // then brings the store down to 0.
    void CloseAndCloseAllForgetTheColumnLayouts()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        model.acFileNewMemoryExecute(nullptr);
        TColumnsCache *columns = ApplicationSettings()->ColumnsCache();
        columns->SetColumns(QStringLiteral("memory(1)"), QStringLiteral("t"), {"a"});
        columns->SetColumns(QStringLiteral("memory"), QStringLiteral("t"), {"a"});
        model.acFileCloseExecute(nullptr);
        QCOMPARE(Aliases(model), QStringList{"memory"});
        QVERIFY(!columns->Find(QStringLiteral("memory(1)"), QStringLiteral("t")));
        QVERIFY(columns->Find(QStringLiteral("memory"), QStringLiteral("t")));
        model.acFileCloseAllExecute(nullptr);
        QCOMPARE(model.MetadataList()->Count(), 0);
        QCOMPARE(columns->Count(), 0);
    }

    // Since the alias is part of the key under which a layout is stored, renaming has to move the
    // entry, or the widths and order saved for t would no longer be found under "scratch".
    void RenamingAnAliasMovesItsColumnLayouts()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        ApplicationSettings()->ColumnsCache()->SetColumns(QStringLiteral("memory"), QStringLiteral("t"), {"a"});
        TTallowinMainViewModel::TDatabasePrompts prompts;
        prompts.EditObject = [](QObject &source, const std::shared_ptr<IObjectEditorContext> &) {
            source.setProperty("Alias", QStringLiteral("scratch"));
            return true;
        };
        model.SetDatabasePrompts(prompts);
        model.acFileRenameAliasExecute(nullptr);
        QCOMPARE(CurrentAlias(model), QStringLiteral("scratch"));
        QVERIFY(ApplicationSettings()->ColumnsCache()->Find(QStringLiteral("scratch"), QStringLiteral("t")));
        // init() does not empty the column layouts, and CloseAndCloseAllForgetTheColumnLayouts
        // counts them, so this test removes its own.
        ApplicationSettings()->ColumnsCache()->Clear();
    }

    // The missing file comes first on purpose: if it stopped the loop, "present" would not open.
    // Here a missing file is passed over silently, with neither a message nor a handled error,
    // unlike a missing file picked from the recent list.
    void ReopeningSkipsAMissingFileAndOpensTheNext()
    {
        const QString present = FDir.filePath(QStringLiteral("present.db"));
        MakePlainFile(present);
        TDbCache *cache = ApplicationSettings()->DbCache();
        for (const QString &file : {FDir.filePath(QStringLiteral("missing.db")), present}) {
            auto item = std::make_unique<TDbCacheItem>();
            item->SetFileName(file);
            item->SetAliasName(QFileInfo(file).completeBaseName());
            cache->Add(std::move(item));
        }
        TTallowinMainViewModel model;
        model.ReopenDatabases();
        QCOMPARE(Aliases(model), QStringList{"present"});
        QVERIFY(FHandled.isEmpty());
        QVERIFY(FMessages->Texts.isEmpty());
    }

    // The attachment belongs to the entry whose key prompt is cancelled. Were it attached all the
    // same, it would land on another connection, so the check is that start-next has just main and
    // temp. The one prompt is for the keyed file; the loop then goes on to the next entry.
    void ACancelledKeyPromptAtStartGivesTheEntryNoAttachments()
    {
        ApplicationSettings()->SetSQLiteLibrary(Cipher);
        const QString keyed = FDir.filePath(QStringLiteral("start-keyed.db"));
        const QString attached = FDir.filePath(QStringLiteral("start-attached.db"));
        const QString next = FDir.filePath(QStringLiteral("start-next.db"));
        MakeKeyedFile(keyed, "secret");
        MakePlainFile(attached);
        MakePlainFile(next);
        TDbCache *cache = ApplicationSettings()->DbCache();
        for (const QString &file : {keyed, next}) {
            auto item = std::make_unique<TDbCacheItem>();
            item->SetFileName(file);
            item->SetAliasName(QFileInfo(file).completeBaseName());
            cache->Add(std::move(item));
        }
        auto dbItem = std::make_unique<TDbItem>();
        dbItem->SetFileName(attached);
        dbItem->SetAliasName(QStringLiteral("extra"));
        // Entry 0 is the keyed file, because init() emptied the cache and the loop above added
        // that file first.
        cache->Items(0)->DbItems()->Add(std::move(dbItem));
        TTallowinMainViewModel model;
        TKeyPrompts prompts;
        prompts.Install(model);
        model.ReopenDatabases();
        QCOMPARE(prompts.Shown, 1);
        QCOMPARE(Aliases(model), QStringList{"start-next"});
        QCOMPARE(TTallowinMainViewModel::ListSchemaNames(*CurrentConnection(model)), (QStringList{"main", "temp"}));
    }

    // Follows both keys through a full cycle: typed at the prompts, sealed in the settings file,
    // loaded into an emptied cache and used by a second model that may not ask. Both remember
    // settings must be on while the first model opens its databases.
    void AKeyedAttachmentComesBackWithBothKeysAfterARestart()
    {
        ApplicationSettings()->SetSQLiteLibrary(Cipher);
        const QString mainFile = FDir.filePath(QStringLiteral("restart-main.db"));
        const QString attachedFile = FDir.filePath(QStringLiteral("restart-attached.db"));
        MakeKeyedFile(mainFile, "main key");
        MakeKeyedFile(attachedFile, "attached key", QStringLiteral("create table u(b)"));
        TTallowinSettings *settings = ApplicationSettings();
        settings->SetRememberOpenDatabases(true);
        settings->SetRememberEncryptionKeys(true);
        // The desktop keyring seals the remembered keys.
        InstallFakeSecretStore(true);
        // The guard switches the fake store off even when a failed check returns early, so later
        // tests do not run with it.
        const auto noKeyring = qScopeGuard([]() { InstallFakeSecretStore(false); });
        {
            // The inner scope ends the first model before the settings are saved, as closing the
            // program would.
            TTallowinMainViewModel model;
            TKeyPrompts prompts;
            prompts.Answers = QStringList{"main key", "attached key"};
            prompts.Install(model);
            model.OpenDatabase(mainFile, QString(), false);
            model.AttachDatabase(attachedFile);
            QCOMPARE(prompts.Shown, 2);
        }
        // Through the settings file, where the keys are kept protected.
        const QString settingsFile = FDir.filePath(QStringLiteral("Settings.json"));
        SaveSettingsToFile(*settings, settingsFile);
        QFile written(settingsFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        // Looks for each key as plain text and as hex digits. Both sides are put in upper case for
        // the hex search, so either spelling of the digits is caught.
        for (const QByteArray &key : {QByteArray("main key"), QByteArray("attached key")}) {
            QVERIFY(!text.contains(key));
            QVERIFY(!text.toUpper().contains(key.toHex().toUpper()));
        }
        // Without this, the entry could still be the one in memory, and the test would prove
        // nothing about the file. The count of 1 after loading is the main file; its attachment is
        // held inside that entry.
        settings->DbCache()->Clear();
        LoadSettingsFromFile(*settings, settingsFile);
        QCOMPARE(settings->DbCache()->Count(), 1);

        TTallowinMainViewModel model;
        TKeyPrompts prompts;
        // No answers are queued, so the databases can open just with the keys from the settings; a
        // prompt would be cancelled and counted.
        prompts.Install(model);
        model.ReopenDatabases();
        QCOMPARE(prompts.Shown, 0);
        TDLSQLiteDatabase *connection = CurrentConnection(model);
        QVERIFY(connection);
        QCOMPARE(connection->GetEncryptionKeys(QStringLiteral("main")), QByteArray("main key"));
        QCOMPARE(connection->GetEncryptionKeys(QStringLiteral("restart-attached")), QByteArray("attached key"));
        // Reading a table of the attachment shows that its key works and is not merely stored. The
        // brackets quote the alias, which SQL would otherwise not accept because of its hyphen.
        QCOMPARE(IntValue(connection, QStringLiteral("select count(*) from [restart-attached].u")), 0);
        settings->SetRememberOpenDatabases(false);
        settings->SetRememberEncryptionKeys(false);
    }

    // The first flag asks for an auto extension, which has to load into the connections already
    // open before it counts as registered. When the entry point fails on one, the driver's list
    // stays at 0 and the connection remains usable.
    void AnAutoExtensionThatFailsOnAConnectionIsNotRegistered()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        const QString library = TestLib(QStringLiteral("testext"));
        try {
            model.LoadExtension(library, QStringLiteral("sqlite3_tallowinfail_init"), true, false);
            QFAIL("no error");
        } catch (const ECustomException &error) {
            // Just the start and the end of the message are compared, which leaves room for
            // details between them.
            QVERIFY2(error.Message().startsWith(QStringLiteral("The extension ") + library +
                                                QStringLiteral(" could not be loaded into every connection")),
                     qPrintable(error.Message()));
            QVERIFY(error.Message().endsWith(QStringLiteral("You can load it for a single database instead.")));
        }
        auto *driver = dynamic_cast<TSQLite3DriverHackExtensions *>(TSQLite3DriverList::Instance().SQLite3Driver());
        QVERIFY(driver);
        QCOMPARE(driver->AutoExtensions().Count(), 0);
        QVERIFY(CurrentConnection(model)->Connected());
    }

    // Registering also loads the extension into both databases that are already open, so each
    // lists one. Unregistering works on open connections as well and takes the current one back to
    // 0. The settings learn of the extension through SaveAutoExtensions.
    void AGoodAutoExtensionReachesEveryConnectionAndIsSaved()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        model.acFileNewMemoryExecute(nullptr);
        const QString library = TestLib(QStringLiteral("testext"));
        model.LoadExtension(library, QStringLiteral("sqlite3_tallowintest_init"), true, false);
        for (int i = 0; i < model.MetadataList()->Count(); ++i) {
            auto *db = dynamic_cast<TDLSQLiteDatabaseExt *>(model.MetadataList()->Items(i)->Database());
            QCOMPARE(db->LoadedExtensions().Count(), 1);
        }
        model.SaveAutoExtensions();
        QCOMPARE(ApplicationSettings()->AutoExtensions()->Count(), 1);
        model.UnregisterAutoExtension(library, QStringLiteral("sqlite3_tallowintest_init"));
        auto *db = dynamic_cast<TDLSQLiteDatabaseExt *>(CurrentConnection(model));
        QCOMPARE(db->LoadedExtensions().Count(), 0);
    }

    // No database is open in either call. The missing file still gives the file error, so the file
    // is checked before the lack of a database. An existing library then gets as far as the second
    // refusal, which is a message and not an exception.
    void AMissingExtensionFileAndAPlainExtensionWithoutDatabase()
    {
        TTallowinMainViewModel model;
        const QString missing = FDir.filePath(QStringLiteral("nothing.so"));
        try {
            model.LoadExtension(missing, QString(), false, false);
            QFAIL("no error");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Could not open file: %1.").arg(missing));
        }
        model.LoadExtension(TestLib(QStringLiteral("testext")), QString(), false, false);
        QCOMPARE(FMessages->Texts, QStringList{"Only auto extensions are allowed if no database is opened."});
    }

    // The last flag asks to remember the extension for the file. Library and entry point together
    // identify it, so the same pair must be passed for loading, asking and unloading. Unloading
    // does both halves: it removes the extension from the connection and forgets it for the file.
    void AnExtensionForOneDatabaseIsRememberedForItsFile()
    {
        const QString file = FDir.filePath(QStringLiteral("with-extension.db"));
        MakePlainFile(file);
        TTallowinMainViewModel model;
        model.OpenDatabase(file, QString(), false);
        const QString library = TestLib(QStringLiteral("testext"));
        model.LoadExtension(library, QStringLiteral("sqlite3_tallowintest_init"), false, true);
        QVERIFY(model.IsExtensionRemembered(library, QStringLiteral("sqlite3_tallowintest_init")));
        model.UnloadDatabaseExtension(*CurrentConnection(model), library, QStringLiteral("sqlite3_tallowintest_init"));
        QVERIFY(!model.IsExtensionRemembered(library, QStringLiteral("sqlite3_tallowintest_init")));
        QCOMPARE(dynamic_cast<TDLSQLiteDatabaseExt *>(CurrentConnection(model))->LoadedExtensions().Count(), 0);
    }

    void RemoveEncryptionKeyAnsweredNoKeepsTheKey_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("keyAfter");
        QTest::newRow("No") << int(TModalResult::mrNo) << QByteArray("secret");
        // SQLCipher cannot decrypt a file in place: the engine refuses and the key stays.
        QTest::newRow("Yes") << int(TModalResult::mrYes) << QByteArray("secret");
    }
    // The first queued answer opens the file and the empty second one goes to the command for
    // setting a key. An empty text on a keyed database means removal, which the command has
    // confirmed first. The key survives in both rows, by refusal of the user for No and of the
    // engine for Yes.
    void RemoveEncryptionKeyAnsweredNoKeepsTheKey()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, keyAfter);
        ApplicationSettings()->SetSQLiteLibrary(Cipher);
        // Both rows share FDir, so the answer is part of the name and each row gets its own keyed
        // file.
        const QString file = FDir.filePath(QStringLiteral("rekey-%1.db").arg(answer));
        MakeKeyedFile(file, "secret");
        TTallowinMainViewModel model;
        TKeyPrompts prompts;
        prompts.Answers = QStringList{"secret", ""};
        prompts.Install(model);
        model.OpenDatabase(file, QString(), false);
        FMessages->Answer = static_cast<TModalResult>(answer);
        // After Yes the error of the engine reaches the caller. The checks below run for both
        // rows, so they also show that the failed attempt leaves the connection open with its old
        // key.
        if (answer == int(TModalResult::mrYes))
            QVERIFY_THROWS_EXCEPTION(ESQLiteException, model.acFileSetEncryptionKeyExecute(nullptr));
        else
            model.acFileSetEncryptionKeyExecute(nullptr);
        QCOMPARE(prompts.Captions.last(), QStringLiteral("Set/Modify Encryption Key"));
        QCOMPARE(FMessages->Texts, QStringList{"Remove encryption key?"});
        QCOMPARE(CurrentConnection(model)->GetEncryptionKeys(QStringLiteral("main")), keyAfter);
        QVERIFY(CurrentConnection(model)->Connected());
    }

    // The key is set while the new file has no tables, so the create table that follows already
    // writes encrypted pages. The single prompt counted there is the one for setting the key; the
    // second model starts with its own counter and must ask once to open the file.
    void ANewKeyMakesTheFileAskForItWhenOpenedAgain()
    {
        ApplicationSettings()->SetSQLiteLibrary(Cipher);
        const QString file = FDir.filePath(QStringLiteral("newly-keyed.db"));
        {
            TTallowinMainViewModel model;
            TKeyPrompts prompts;
            prompts.Answers = QStringList{"fresh"};
            prompts.Install(model);
            CurrentOpenDialog()->Chosen = file;
            model.acFileNewExecute(nullptr);
            model.acFileSetEncryptionKeyExecute(nullptr);
            CurrentConnection(model)->Execute(QStringLiteral("create table t(a)"));
            QCOMPARE(prompts.Shown, 1);
            // Closes the connection, so the second model opens the file anew instead of finding it
            // in use.
            model.acFileCloseAllExecute(nullptr);
        }
        TTallowinMainViewModel model;
        TKeyPrompts prompts;
        prompts.Answers = QStringList{"fresh"};
        prompts.Install(model);
        model.OpenDatabase(file, QString(), false);
        QCOMPARE(prompts.Shown, 1);
        QCOMPARE(IntValue(CurrentConnection(model), QStringLiteral("select count(*) from t")), 0);
    }

    // The three answers drive three runs of the command. "abc" is stored without a question, an
    // empty text answered with No keeps "abc", and an empty text answered with Yes clears it. The
    // caption changes from Set to Modify once a key exists.
    void TheDefaultKeyIsSetAndClearedOnlyWhenConfirmed()
    {
        TTallowinMainViewModel model;
        TKeyPrompts prompts;
        prompts.Answers = QStringList{"abc", "", ""};
        prompts.Install(model);
        model.acFileSetDefaultEncryptionKeyExecute(nullptr);
        QCOMPARE(prompts.Captions.last(), QStringLiteral("Set Default Encryption Key"));
        QCOMPARE(ApplicationSettings()->DefaultEncryptionKey(), QStringLiteral("abc"));
        FMessages->Answer = TModalResult::mrNo;
        model.acFileSetDefaultEncryptionKeyExecute(nullptr);
        QCOMPARE(prompts.Captions.last(), QStringLiteral("Modify Default Encryption Key"));
        QCOMPARE(FMessages->Texts, QStringList{"Clear the default encryption key?"});
        QCOMPARE(ApplicationSettings()->DefaultEncryptionKey(), QStringLiteral("abc"));
        FMessages->Answer = TModalResult::mrYes;
        model.acFileSetDefaultEncryptionKeyExecute(nullptr);
        QVERIFY(ApplicationSettings()->DefaultEncryptionKey().isEmpty());
    }

    // The same insert is rolled back the first time and committed the second, so the count goes
    // from 0 to 1 and not to 2.
    void TransactionsBeginAndEnd()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        TDLSQLiteDatabase *db = CurrentConnection(model);
        db->Execute(QStringLiteral("create table t(a)"));
        model.acBeginTransactionExecute(nullptr);
        QVERIFY(db->GetInTransaction());
        db->Execute(QStringLiteral("insert into t values (1)"));
        model.acRollbackExecute(nullptr);
        QVERIFY(!db->GetInTransaction());
        QCOMPARE(IntValue(db, QStringLiteral("select count(*) from t")), 0);
        model.acBeginTransactionExecute(nullptr);
        db->Execute(QStringLiteral("insert into t values (1)"));
        model.acCommitExecute(nullptr);
        QCOMPARE(IntValue(db, QStringLiteral("select count(*) from t")), 1);
    }

    // "sp 1" would be a syntax error without quotes, so opening and releasing it shows that both
    // commands quote the name. The savepoint count of the connection goes to 1 and back to 0.
    void SavepointNamesAreQuotedNeverRunAsStatements()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        TDLSQLiteDatabase *db = CurrentConnection(model);
        db->Execute(QStringLiteral("create table t(a)"));
        QStringList typed{"sp 1"};
        QString preset;
        QString caption;
        TTallowinMainViewModel::TDatabasePrompts prompts;
        prompts.TextInput = [&](const QString &c, const QString &, const QStringList &, QString &value) {
            caption = c;
            // On entry value holds the preset, so it has to be read before the typed text
            // overwrites it.
            preset = value;
            if (typed.isEmpty())
                return false;
            value = typed.takeFirst();
            return true;
        };
        model.SetDatabasePrompts(prompts);
        model.acSavepointExecute(nullptr);
        QCOMPARE(caption, QStringLiteral("Savepoint"));
        QCOMPARE(db->GetSavepointCount(), 1);
        // The one open savepoint is preset; its name with a blank is released.
        typed = QStringList{"sp 1"};
        model.acReleaseSavepointExecute(nullptr);
        QCOMPARE(preset, QStringLiteral("sp 1"));
        QCOMPARE(db->GetSavepointCount(), 0);
        // A typed statement is one odd savepoint name: the engine refuses it and t stays.
        typed = QStringList{"x", "x; drop table t"};
        // Takes "x" from the queue and leaves the long text for the rollback prompt, which needs
        // an open savepoint to be worth asking.
        model.acSavepointExecute(nullptr);
        QVERIFY_THROWS_EXCEPTION(ESQLiteException, model.acRollbackToSavepointExecute(nullptr));
        QCOMPARE(IntValue(db, QStringLiteral("select count(*) from sqlite_master where name = 't'")), 1);
    }

    // Copies the demo file to the place where the program looks for it and checks that
    // DemoDatabaseFileName() gives that same path before opening it.
    void TheDemoDatabaseOpensWithItsObjects()
    {
        const QString target = QDir(GetCommonDataFolder()).filePath(QStringLiteral("Data/dbdemos.db3"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so a copy left by an earlier run would make the next
        // line fail.
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(TALLOWIN_DEMO_DATABASE_FILE), target));
        QCOMPARE(TTallowinMainViewModel::DemoDatabaseFileName(), target);
        TTallowinMainViewModel model;
        model.acFileOpenDemoExecute(nullptr);
        TDLSQLiteDatabase *db = CurrentConnection(model);
        QVERIFY(db);
        QCOMPARE(CurrentAlias(model), QStringLiteral("dbdemos"));
        // Names that begin with sqlite_ belong to the engine, such as the indexes it makes for
        // unique constraints, and would distort the counts.
        const auto count = [db](const QString &type) {
            return IntValue(db, QStringLiteral("select count(*) from sqlite_master where type = '%1' and name not "
                                               "like 'sqlite_%'")
                                    .arg(type));
        };
        QCOMPARE(count(QStringLiteral("table")), 5);
        QCOMPARE(count(QStringLiteral("view")), 1);
        QCOMPARE(count(QStringLiteral("trigger")), 1);
        QCOMPARE(count(QStringLiteral("index")), 1);
        QVERIFY(IntValue(db, QStringLiteral("select count(*) from order_items")) >= 300);
        QVERIFY(IntValue(db, QStringLiteral("pragma foreign_key_check")) == 0);
    }

    void WebCommandsWithoutASiteOpenNothing_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("messages");
        // Without a site the product command shows its message and opens no page, while the two
        // SQLite pages do not depend on the site and open in both rows.
        QTest::newRow("no site") << "" << QStringList{"https://www.sqlite.org/", "https://www.sqlite.org/docs.html"}
                                 << QStringList{"No product web site is configured."};
        QTest::newRow("a site") << "https://example.org"
                                << QStringList{"https://example.org", "https://www.sqlite.org/",
                                               "https://www.sqlite.org/docs.html"}
                                << QStringList{};
    }
    void WebCommandsWithoutASiteOpenNothing()
    {
        QFETCH(QString, site);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, messages);
        SetProductSiteURLSource([site]() { return site; });
        QStringList urls;
        // Records the address instead of starting a browser. It returns false, and the row with a
        // site expects no message even so.
        SetURLOpener([&urls](const QUrl &url) {
            urls.append(url.toString());
            return false;
        });
        TTallowinMainViewModel model;
        model.acTallowinHomepageExecute(nullptr);
        model.acSQLiteHomepageExecute(nullptr);
        model.acSQLiteOnlineHelpExecute(nullptr);
        QCOMPARE(urls, opened);
        QCOMPARE(FMessages->Texts, messages);
        // The address of a file on the site is the site followed by the path; without a site it is
        // empty and not a bare path.
        QCOMPARE(ProductSiteFile(ProductVersionPath()), site.isEmpty() ? QString() : site + "/v6/version.txt");
    }

    void TheCommandLineOpensOneExistingFileOnly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("opened");
        QTest::newRow("one file") << QStringList{"<file>"} << 1;
        // The file exists and would open by itself, so the 0 is the effect of the switch.
        QTest::newRow("-ns and a file") << QStringList{"-ns", "<file>"} << 0;
        QTest::newRow("a missing file") << QStringList{"<missing>"} << 0;
        QTest::newRow("a folder") << QStringList{"<folder>"} << 0;
        QTest::newRow("nothing") << QStringList{} << 0;
    }
    // The words in angle brackets in the rows are placeholders, replaced here by paths in the
    // temporary folder.
    void TheCommandLineOpensOneExistingFileOnly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, opened);
        const QString file = FDir.filePath(QStringLiteral("command-line.db3"));
        // The rows share the folder, so the file is there from the second row on; creating t in it
        // again would fail.
        if (!QFileInfo::exists(file))
            MakePlainFile(file);
        arguments.replaceInStrings(QStringLiteral("<file>"), file);
        arguments.replaceInStrings(QStringLiteral("<missing>"), FDir.filePath(QStringLiteral("absent.db")));
        arguments.replaceInStrings(QStringLiteral("<folder>"), FDir.path());
        TTallowinMainViewModel model;
        model.OpenCommandLineFiles(arguments);
        QCOMPARE(model.MetadataList()->Count(), opened);
    }

    // A file full of the letter x does not have the header of an SQLite database. The error must
    // not leave OpenCommandLineFiles, or the program would end at its start; it goes to the
    // handler installed in initTestCase(), which adds one text to FHandled.
    void ACommandLineFileThatFailsIsShownAndTheProgramGoesOn()
    {
        const QString file = FDir.filePath(QStringLiteral("not-a-database.db"));
        {
            QFile junk(file);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(4096, 'x'));
        }
        TTallowinMainViewModel model;
        model.OpenCommandLineFiles({file});
        QCOMPARE(model.MetadataList()->Count(), 0);
        QCOMPARE(FHandled.size(), 1);
    }

private:
    // One folder for the whole run, removed with its files when the test object is destroyed.
    QTemporaryDir FDir;
    // Shared with the program through SetMessageDialog, so what a command shows can be read here
    // and the answer it will get can be set here.
    std::shared_ptr<TRecordingMessageDialog> FMessages = std::make_shared<TRecordingMessageDialog>();
    // Filled by the application exception handler; errors thrown to a test directly do not appear
    // in it.
    QStringList FHandled;
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(DatabaseCommandsTest)
#include "DatabaseCommandsTest.moc"
