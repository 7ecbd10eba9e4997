// The Extensions tab's view model without widgets, on Debian's SQLite, the tiny test extension
// and real file and in-memory databases of the real open-database list; and the extension
// commands of the main view model with the dialog answered by a fake.

#include "shell/TTallowinExtensionsViewModel.h"

#include "../objecteditor/RecordingObjectEditor.h"
#include "../sqlite/SQLiteTestLibraries.h"
#include "SettingsTestSupport.h"
#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "objecteditor/IObjectEditorContext.h"
#include "objecteditor/TBaseObjectDataSet.h"
#include "platform/dataaccess/TField.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TExtensionOptions.h"
#include "shell/TExtensionProfiles.h"
#include "shell/TSQLiteExtensionInfoViewModel.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "sqlite/TSQLite3DriverHackExtensions.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "ui/TQeltSynSQLiteSyn.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const QString Plain = QStringLiteral("libsqlite3.so.0");
const QString TestEntry = QStringLiteral("sqlite3_tallowintest_init");

// Gives null when the process driver is not of the extension-aware class. cleanup() checks for
// that; the tests use the pointer directly, relying on the class registration in initTestCase().
TSQLite3DriverHackExtensions *ProcessDriver()
{
    return dynamic_cast<TSQLite3DriverHackExtensions *>(TSQLite3DriverList::Instance().SQLite3Driver());
}

// Gives null without a current database and also when its connection is of another class.
TDLSQLiteDatabaseExt *Connection(const TTallowinMainViewModel &model)
{
    return model.CurrentMetadata() ? qobject_cast<TDLSQLiteDatabaseExt *>(model.CurrentMetadata()->Database())
                                   : nullptr;
}

// Counts the "CurrentExtension" notifications of the tab.
struct TNotifications
{
    explicit TNotifications(TTallowinExtensionsViewModel &tab)
    {
        // Keeps every announced name, so the recorder serves for Metadata as well as
        // CurrentExtension. The lambda holds this, and the QObject member stops the struct from
        // being copied away from it.
        tab.AddObserver(
            TPropertyChangedEvent{&Owner, "Record", [this](QObject *, const QString &name) { Names.append(name); }});
    }
    // The cast gives QCOMPARE two operands of type int.
    int Count(const QString &name) const { return int(Names.count(name)); }
    QObject Owner;
    QStringList Names;
};

// The rows as "file|entry|auto|loaded|with database".
QStringList Rows(const TTallowinExtensionsViewModel &tab)
{
    QStringList rows;
    for (int i = 0; i < tab.Extensions().Count(); ++i) {
        const TSQLiteExtensionInfo *info = tab.Extensions().Items(i);
        // The folder is dropped, so the rows do not depend on where the test library lies. The
        // flags become 0 or 1: "|1|0|0" is registered as auto, not loaded and not remembered for
        // the database.
        rows.append(QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(QFileInfo(info->FileName()).fileName(), info->EntryPoint())
                        .arg(int(info->Auto()))
                        .arg(int(info->Loaded()))
                        .arg(int(info->LoadWithDatabase())));
    }
    return rows;
}

QStringList ColumnValues(TBaseObjectDataSet &dataSet, const QString &field)
{
    QStringList values;
    // A closed dataset gives an empty list, the same as an open one without rows; tests that care
    // check Active() themselves.
    if (!dataSet.Active())
        return values;
    // Walks the dataset's own cursor and leaves it at the end.
    dataSet.First();
    while (!dataSet.Eof()) {
        values.append(dataSet.FieldByName(field)->AsString());
        dataSet.Next();
    }
    return values;
}

// Lets the deferred refreshes run.
void RunDeferred()
{
    // Several passes give work that was queued during an earlier pass its turn.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The process driver, the application settings and the highlighter's name list are shared by the
// tests, while the view models are locals. init() therefore resets the settings before a test and
// cleanup() the driver's auto extensions after it.
class TTallowinExtensionsViewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        RegisterSQLiteDriverClasses(TSQLite3DriverList::Instance());
        StartApplicationSettings();
        RegisterExtensionViewModels();
        SetObjectEditorClass(std::make_shared<ObjectEditorFixtures::TRecordingObjectEditor>());
        SetMessageDialog(FMessages);
        // Collects the messages of the errors reported to the handler; cleanup() turns a collected
        // message into a failure.
        SetApplicationExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const ECustomException &e) {
                FHandled.append(e.Message());
            }
        });
        QVERIFY(FDir.isValid());
    }

    // Runs before each data row too, so a remembered profile or auto extension of one test cannot
    // show up as a row in the next.
    void init()
    {
        TTallowinSettings *settings = ApplicationSettings();
        settings->SetSQLiteLibrary(Plain);
        settings->SetUseDefaultAlias(true);
        settings->SetRememberOpenDatabases(false);
        settings->AutoExtensions()->Clear();
        settings->ExtensionProfiles()->Clear();
        FMessages->Texts.clear();
        FHandled.clear();
    }

    void cleanup()
    {
        // The driver keeps its registrations beyond a test, and the connections of the next one
        // would load them. The test's locals are already destroyed here, so the passes after the
        // reset also run whatever they left queued.
        if (TSQLite3DriverHackExtensions *driver = ProcessDriver())
            driver->sqlite3drv_reset_auto_extension();
        RunDeferred();
        // No deferred refresh may have failed on the way.
        QCOMPARE(FHandled, QStringList());
    }

    void WithoutDatabaseTheRowsAreTheAutoExtensionsAndTheNamesBuiltIn()
    {
        TTallowinMainViewModel model;
        ProcessDriver()->sqlite3drv_auto_load_extension(TestLib(QStringLiteral("testext")), TestEntry);
        TTallowinExtensionsViewModel tab;
        tab.RefreshProfiles();
        QCOMPARE(tab.Title(), QStringLiteral("Extensions"));
        QCOMPARE(Rows(tab), QStringList{"libtallowin_testext.so|sqlite3_tallowintest_init|1|0|0"});
        const QStringList names = SQLiteFunctionList()->Strings();
        // Index 112 holds zeroblob, the last function, and 113 to 115 the collations binary,
        // nocase and rtrim, which makes 116. Functions and collations thus come as two groups, one
        // after the other.
        QCOMPARE(names.size(), 116);
        QCOMPARE(names.mid(112), (QStringList{"zeroblob", "binary", "nocase", "rtrim"}));
        QCOMPARE(names.first(), QStringLiteral("abs"));
        QVERIFY(tab.ExtensionsDataSet()->ReadOnly());
        QVERIFY(tab.FunctionsDataSet()->ReadOnly());
        QVERIFY(tab.CollationsDataSet()->ReadOnly());
    }

    void AnAutoExtensionWhileADatabaseIsCurrentRefreshesOnce()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        TTallowinExtensionsViewModel tab;
        tab.SetMetadata(model.CurrentMetadata());
        // SetMetadata fills the rows at once; no deferred pass is needed here.
        QVERIFY(Rows(tab).isEmpty());
        // The database knows its own functions now, not the built-in list.
        QVERIFY(SQLiteFunctionList()->Strings().contains(QStringLiteral("json_extract")));
        int refreshes = 0;
        // Hooked up after SetMetadata, so the opening done there is not counted.
        tab.ExtensionsDataSet()->AfterOpen = [&](TDataSet *) { ++refreshes; };
        ProcessDriver()->sqlite3drv_auto_load_extension(TestLib(QStringLiteral("testext")), TestEntry);
        // A connect and a load event on top of the driver's change: still one refresh.
        tab.DatabaseAfterConnect(Connection(model));
        tab.AutoExtensionsChanged(Connection(model));
        // Nothing has run yet: the three triggers only queue, and the event loop then runs them as
        // one refresh.
        QCOMPARE(refreshes, 0);
        RunDeferred();
        QCOMPARE(refreshes, 1);
        // Auto is 1 but loaded is 0, because registering an auto extension does not load it into a
        // connection that is already open.
        QCOMPARE(Rows(tab), QStringList{"libtallowin_testext.so|sqlite3_tallowintest_init|1|0|0"});
    }

    void AnExtensionThatIsAutoAndLoadedIsOneRow()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        ProcessDriver()->sqlite3drv_auto_load_extension(TestLib(QStringLiteral("testext")), TestEntry);
        // The connection was opened before the registration, so it has to be reopened to pick the
        // extension up. File and entry point are then the same on both sides, and the two sources
        // merge into 1|1.
        model.ReconnectWithExtensions(*Connection(model));
        TTallowinExtensionsViewModel tab;
        tab.SetMetadata(model.CurrentMetadata());
        QCOMPARE(Rows(tab), QStringList{"libtallowin_testext.so|sqlite3_tallowintest_init|1|1|0"});
        // The highlighter gets the names of the extension too, and not just its functions;
        // tallowin_reverse is a collation.
        QVERIFY(SQLiteFunctionList()->Strings().contains(QStringLiteral("tallowin_half")));
        QVERIFY(SQLiteFunctionList()->Strings().contains(QStringLiteral("tallowin_reverse")));
    }

    void AnEmptyListShowsBothRoutineDataSetsOpenAndEmpty()
    {
        TTallowinMainViewModel model;
        TTallowinExtensionsViewModel tab;
        tab.RefreshProfiles();
        QVERIFY(tab.ExtensionsDataSet()->Active());
        QVERIFY(tab.ExtensionsDataSet()->IsEmpty());
        // Even without a current extension the routine datasets are open, so a view bound to them
        // has an empty dataset to show and not a closed one.
        QVERIFY(!tab.CurrentExtension());
        QVERIFY(tab.FunctionsDataSet()->Active());
        QVERIFY(tab.FunctionsDataSet()->IsEmpty());
        QVERIFY(tab.CollationsDataSet()->Active());
        QVERIFY(tab.CollationsDataSet()->IsEmpty());
    }

    void TheCurrentDatabaseClosingFallsBackToTheAutoExtensions()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        const QString library = TestLib(QStringLiteral("testext"));
        // One library through two entry points gives two rows: this one is loaded but not auto,
        // the next is auto but not loaded. A row is identified by file and entry point together.
        Connection(model)->LoadExtension(library, QStringLiteral("sqlite3_tallowinalt_init"));
        ProcessDriver()->sqlite3drv_auto_load_extension(library, TestEntry);
        TTallowinExtensionsViewModel tab;
        tab.SetMetadata(model.CurrentMetadata());
        QCOMPARE(Rows(tab).size(), 2);
        TNotifications notifications(tab);
        // The tab lets go of the metadata during this call; the checks below come before a
        // deferred pass.
        Connection(model)->SetConnected(false);
        QVERIFY(!tab.Metadata());
        QCOMPARE(notifications.Count(QStringLiteral("Metadata")), 1);
        QCOMPARE(Rows(tab), QStringList{"libtallowin_testext.so|sqlite3_tallowintest_init|1|0|0"});
        QCOMPARE(SQLiteFunctionList()->Strings(), TTallowinExtensionsViewModel::BuiltInHighlighterNames());
        // The same connection coming back is current again.
        Connection(model)->SetConnected(true);
        RunDeferred();
        QCOMPARE(tab.Metadata(), model.CurrentMetadata());
        // Reconnecting loads the auto extension, hence 1|1. The one loaded by hand belonged to the
        // old connection and is gone.
        QCOMPARE(Rows(tab), QStringList{"libtallowin_testext.so|sqlite3_tallowintest_init|1|1|0"});
    }

    void AClosedDatabaseIsNeverReadAgain()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        TTallowinExtensionsViewModel tab;
        tab.SetMetadata(model.CurrentMetadata());
        model.acFileCloseExecute(nullptr);
        RunDeferred();
        QVERIFY(!tab.Metadata());
        // An explicit refresh after the close would read through a stale pointer if the tab had
        // kept the metadata.
        tab.RefreshProfiles();
        QVERIFY(Rows(tab).isEmpty());
    }

    void RoutinesAreSortedOrdinally()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        Connection(model)->LoadExtension(TestLib(QStringLiteral("testext")),
                                         QStringLiteral("sqlite3_tallowinorder_init"));
        TTallowinExtensionsViewModel tab;
        tab.SetMetadata(model.CurrentMetadata());
        QVERIFY(tab.CurrentExtension());
        // By character code B (66) comes before a (97) and b (98); ignoring case, a would come
        // first.
        QCOMPARE(ColumnValues(*tab.FunctionsDataSet(), QStringLiteral("Name")), (QStringList{"B", "a", "b"}));
    }

    void TheColumnsFollowTheColumnModels()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        Connection(model)->LoadExtension(TestLib(QStringLiteral("testext")), TestEntry);
        TTallowinExtensionsViewModel tab;
        tab.SetMetadata(model.CurrentMetadata());
        // Takes the titles in field order and leaves hidden fields out.
        const auto visibleTitles = [](TBaseObjectDataSet &dataSet) {
            QStringList titles;
            for (const auto &field : dataSet.Fields())
                if (field->Visible())
                    titles.append(field->DisplayLabel());
            return titles;
        };
        QCOMPARE(visibleTitles(*tab.ExtensionsDataSet()),
                 (QStringList{"File Name", "Entry Point", "Auto", "Loaded", "With database"}));
        QCOMPARE(visibleTitles(*tab.FunctionsDataSet()),
                 (QStringList{"Name", "Installer Function", "Encoding", "Args"}));
        QCOMPARE(visibleTitles(*tab.CollationsDataSet()), (QStringList{"Name", "Installer Function", "Encoding"}));
        QCOMPARE(ColumnValues(*tab.CollationsDataSet(), QStringLiteral("Name")),
                 (QStringList{"tallowin_reverse", "tallowin_reverse2", "tallowin_wc"}));
    }

    void WithDatabaseFollowsTheRememberedProfile()
    {
        const QString file = FDir.filePath(QStringLiteral("profile.db"));
        OpenDatabase(file, QStringLiteral("create table t(a)"));
        TTallowinMainViewModel model;
        model.OpenDatabase(file, QString(), false);
        const QString library = TestLib(QStringLiteral("testext"));
        // The last two arguments are auto and remember for this database: false and true give
        // 0|1|1 below.
        model.LoadExtension(library, QStringLiteral("sqlite3_tallowinalt_init"), false, true);
        ProcessDriver()->sqlite3drv_auto_load_extension(library, TestEntry);
        // The model's own tab is used, not a separate one, because the command has to refresh it.
        auto *tab =
            qobject_cast<TTallowinExtensionsViewModel *>(model.FindTab(TTallowinExtensionsViewModel::staticMetaObject));
        QVERIFY(tab);
        tab->SetMetadata(model.CurrentMetadata());
        QCOMPARE(Rows(*tab), (QStringList{"libtallowin_testext.so|sqlite3_tallowintest_init|1|0|0",
                                          "libtallowin_testext.so|sqlite3_tallowinalt_init|0|1|1"}));

        // The command toggles the profile through RefreshProfiles, at once.
        tab->ExtensionsDataSet()->Last();
        // Without a window nothing passes the selection on, so the test does. The last row is the
        // loaded entry, as the auto extension comes first.
        model.SetCurrentExtension(tab->CurrentExtension());
        model.acExtensionForDatabaseExecute(nullptr);
        // Only the last flag falls from 1 to 0; the extension stays loaded in the open connection.
        QCOMPARE(Rows(*tab).last(), QStringLiteral("libtallowin_testext.so|sqlite3_tallowinalt_init|0|1|0"));
        QVERIFY(!model.IsExtensionRemembered(library, QStringLiteral("sqlite3_tallowinalt_init")));
        tab->ExtensionsDataSet()->Last();
        // Fetched again after the toggle: the refresh built new info objects, and the earlier
        // pointer is no longer valid.
        model.SetCurrentExtension(tab->CurrentExtension());
        model.acExtensionForDatabaseExecute(nullptr);
        QCOMPARE(Rows(*tab).last(), QStringLiteral("libtallowin_testext.so|sqlite3_tallowinalt_init|0|1|1"));
    }

    void DestroyedWithARefreshQueuedRunsNothing()
    {
        TTallowinMainViewModel model;
        int opens = 0;
        {
            TTallowinExtensionsViewModel tab;
            // The counter lives outside the inner block, so a refresh running after the tab's end
            // could still be counted.
            tab.ExtensionsDataSet()->AfterOpen = [&](TDataSet *) { ++opens; };
            // Only queues the refresh; the tab is destroyed before the event loop gets to it.
            tab.AutoExtensionsChanged(nullptr);
        }
        RunDeferred();
        QCOMPARE(opens, 0);
    }

    // The refresh frees every info: the routine datasets must not stay on the freed lists, and
    // the extension that was current must count as gone.
    void UnloadingTheSelectedExtensionEmptiesItsRoutines()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        const QString library = TestLib(QStringLiteral("testext"));
        Connection(model)->LoadExtension(library, TestEntry);
        TTallowinExtensionsViewModel tab;
        tab.SetMetadata(model.CurrentMetadata());
        QVERIFY(tab.CurrentExtension());
        // Makes sure there were routines to lose, otherwise the checks for emptiness below would
        // prove nothing.
        QVERIFY(!ColumnValues(*tab.FunctionsDataSet(), QStringLiteral("Name")).isEmpty());
        TNotifications notifications(tab);
        model.SetCurrentExtension(tab.CurrentExtension());
        model.acUnloadExtensionExecute(nullptr);
        RunDeferred();
        QVERIFY(Rows(tab).isEmpty());
        QVERIFY(!tab.CurrentExtension());
        // At least one, since the test does not fix the number of steps from the old extension to
        // none.
        QVERIFY(notifications.Count(QStringLiteral("CurrentExtension")) >= 1);
        QVERIFY(tab.FunctionsDataSet()->Active());
        QVERIFY(tab.FunctionsDataSet()->IsEmpty());
        QVERIFY(tab.CollationsDataSet()->IsEmpty());
        // Checks the connection itself, not just the tab's view of it.
        QCOMPARE(Connection(model)->LoadedExtensions().Count(), 0);
    }

    void AReplacedCurrentExtensionIsNotified()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        Connection(model)->LoadExtension(TestLib(QStringLiteral("testext")), TestEntry);
        TTallowinExtensionsViewModel tab;
        tab.SetMetadata(model.CurrentMetadata());
        const QStringList before = ColumnValues(*tab.FunctionsDataSet(), QStringLiteral("Name"));
        TNotifications notifications(tab);
        // A new inventory: a new info, whatever address it gets, is a new current extension.
        tab.RefreshProfiles();
        // Row and names look the same as before, so the notification is what tells listeners to
        // drop the old pointer.
        QCOMPARE(notifications.Count(QStringLiteral("CurrentExtension")), 1);
        QCOMPARE(ColumnValues(*tab.FunctionsDataSet(), QStringLiteral("Name")), before);
        // Pointer comparison: the dataset has to show the new info's list, as equal names could
        // also come from the old one.
        QCOMPARE(tab.FunctionsDataSet()->Items(), tab.CurrentExtension()->Functions());
    }

    // --- the commands ---------------------------------------------------------------------------

    void LoadExtensionShowsTheOptionsAndLoadsOnOk_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("isAuto");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("ok") << true << false << QStringList{"libtallowin_testext.so|sqlite3_tallowintest_init|0|1|0"};
        // Auto both registers the library and loads it into the current connection, hence 1|1.
        QTest::newRow("auto") << true << true << QStringList{"libtallowin_testext.so|sqlite3_tallowintest_init|1|1|0"};
        // The fake fills in the same options but answers false, so no row may appear: the edits
        // count only after a confirmation.
        QTest::newRow("cancel") << false << false << QStringList{};
    }
    void LoadExtensionShowsTheOptionsAndLoadsOnOk()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, isAuto);
        QFETCH(QStringList, rows);
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        auto *tab =
            qobject_cast<TTallowinExtensionsViewModel *>(model.FindTab(TTallowinExtensionsViewModel::staticMetaObject));
        QVERIFY(tab);
        tab->SetMetadata(model.CurrentMetadata());
        QString editedClass;
        bool validContext = false;
        TTallowinMainViewModel::TDatabasePrompts prompts;
        // Takes the place of the dialog: it writes the options through the property system and
        // returns the answer. Class name and context type are noted here and compared after the
        // command.
        prompts.EditObject = [&](QObject &source, const std::shared_ptr<IObjectEditorContext> &context) {
            editedClass = QString::fromLatin1(source.metaObject()->className());
            validContext = dynamic_cast<TExtensionOptionsContext *>(context.get()) != nullptr;
            source.setProperty("FileName", TestLib(QStringLiteral("testext")));
            source.setProperty("EntryPoint", TestEntry);
            source.setProperty("Auto", isAuto);
            return confirm;
        };
        model.SetDatabasePrompts(prompts);
        model.acLoadExtensionExecute(nullptr);
        QCOMPARE(editedClass, QStringLiteral("Tallowin::TExtensionOptions"));
        QVERIFY(validContext);
        RunDeferred();
        QCOMPARE(Rows(*tab), rows);
    }

    void UnloadingAnAutoExtensionUnregistersIt()
    {
        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        // Registered as auto and loaded at once, so unloading has two things to undo. With the
        // registration left behind, the row would remain as 1|0|0.
        model.LoadExtension(TestLib(QStringLiteral("testext")), TestEntry, true, false);
        TTallowinExtensionsViewModel tab;
        tab.SetMetadata(model.CurrentMetadata());
        QCOMPARE(Rows(tab).size(), 1);
        model.SetCurrentExtension(tab.CurrentExtension());
        model.acUnloadExtensionExecute(nullptr);
        RunDeferred();
        QCOMPARE(ProcessDriver()->AutoExtensions().Count(), 0);
        QVERIFY(Rows(tab).isEmpty());
    }

private:
    // One folder for the whole class; it is deleted with the test object.
    QTemporaryDir FDir;
    // Shared with the process-wide message dialog set in initTestCase(), and emptied by init().
    std::shared_ptr<TRecordingMessageDialog> FMessages = std::make_shared<TRecordingMessageDialog>();
    QStringList FHandled;
};

// A QCoreApplication is enough: its event loop runs the deferred refreshes, and the tests create
// no widget.
QTEST_GUILESS_MAIN(TTallowinExtensionsViewModelTest)
#include "TTallowinExtensionsViewModelTest.moc"
