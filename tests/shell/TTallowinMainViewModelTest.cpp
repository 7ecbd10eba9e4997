/*
 * Drives the main view model without a window and checks what its setters, tab functions and
 * commands change, in the model itself and in process-wide state such as the SQLite driver, the
 * storage settings and the SQL builder. The tests build models of their own, but that state
 * outlives them, so init() resets the library choice and several tests put back what they changed.
 * EnableActions and the record number status are updated from the event loop, which is why tests
 * wait before reading them. QTest runs the slots in declaration order, and the library switch
 * relies on being last.
 */
#include "shell/TTallowinMainViewModel.h"

#include "SettingsTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLQuery.h"
#include "datasets/TSQLiteResultLoader.h"
#include "foundation/TallowinFolders.h"
#include "schema/TMetadataList.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinSettings.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/TTestDatabase.h"
#include "support/TTestSQLite.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/TViewModelList.h"
#include "values/TSQLiteStorageSettings.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

TSQLite3Driver &ProcessDriver()
{
    return *TSQLite3DriverList::Instance().SQLite3Driver();
}

// Records the names a view model announces.
class TNameRecorder : public QObject
{
public:
    explicit TNameRecorder(TNotifyPropertyChanged &source) { source.AddObserver(this, &TNameRecorder::Changed); }
    void Changed(QObject *, const QString &name) { Names.append(name); }
    QStringList Names;
};

} // namespace

// The main view model without its window: settings mirrors, the library choice, the tabs and the
// current context.
class TTallowinMainViewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        StartApplicationSettings();
        QVERIFY(ApplicationSettings());
    }

    // Runs before every data row. A null lister takes away one an earlier test installed, and the
    // fixed library name gives the models the same starting point whatever the last test chose.
    void init()
    {
        TTallowinMainViewModel::SetLibraryLister(nullptr);
        ApplicationSettings()->SetSQLiteLibrary(QStringLiteral("libsqlite3.so.0"));
    }

    void TitleTakesTwoPartsOfTheFileVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("title");
        QTest::newRow("four parts") << "6.1.3.400"
                                    << "Tallowin Professional 6.1 (x86)";
        // An empty version falls back to 6.0.
        QTest::newRow("empty") << ""
                               << "Tallowin Professional 6.0 (x86)";
        // With no dot there is no second part to take, and none is made up: 7 stays 7, not 7.0.
        QTest::newRow("without a dot") << "7"
                                       << "Tallowin Professional 7 (x86)";
        // Ties the compiled-in version to this title: it has to begin with 6.0 or be empty.
        // Raising it to 6.1 needs a change here and in the next test.
        QTest::newRow("compiled in") << TALLOWIN_VERSION_STRING << "Tallowin Professional 6.0 (x86)";
    }
    void TitleTakesTwoPartsOfTheFileVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, title);
        QCOMPARE(TTallowinMainViewModel::TitleForVersion(version), title);
    }

    void TheRunningProgramsTitleComesFromItsVersion()
    {
        TTallowinMainViewModel model;
        QCOMPARE(model.Title(), QStringLiteral("Tallowin Professional 6.0 (x86)"));
    }

    void TenPropertyChangesGiveOneEnableActions()
    {
        TTallowinMainViewModel model;
        // Lets the run queued by the construction finish, so that it is not counted below.
        QTest::qWait(0);
        const int before = model.EnableActionsCount();
        QObject grid;
        model.SetSQL(QStringLiteral("select 1"));
        model.SetSelectedSQL(QStringLiteral("1"));
        model.SetCurrentSQLLine(QStringLiteral("select 1"));
        model.SetIsGridEditing(true);
        model.SetDesignModified(true);
        model.SetCanSetEncryptionKey(true);
        model.SetCurrentObject(&grid);
        model.SetActiveControl(&grid);
        model.SetCurrentExtension(&grid);
        model.SetSelectedViewModel(model.ViewModels()->Items(2));
        // Ten setters later nothing has run; the changes share one queued run instead of starting
        // one each.
        QCOMPARE(model.EnableActionsCount(), before);
        QTest::qWait(20);
        QCOMPARE(model.EnableActionsCount(), before + 1);
        // The next change queues the next run.
        model.SetIsGridEditing(false);
        // Polls until the run has happened, so it does not depend on a fixed waiting time.
        QTRY_COMPARE(model.EnableActionsCount(), before + 2);
    }

    void AnEmptyLibrarySettingWithNoUsableLibraryLoadsNone()
    {
        // Unloaded first: a library left over from an earlier test would otherwise make
        // DriverLoaded() true without the constructor's doing.
        ProcessDriver().sqlite3drv_unload_library();
        // Replaces the search for libraries, so the result is the same on a system that has some.
        TTallowinMainViewModel::SetLibraryLister([]() { return QStringList(); });
        ApplicationSettings()->SetSQLiteLibrary(QString());
        TTallowinMainViewModel model;
        QCOMPARE(model.DriverDescription(), QStringLiteral("SQLite library: <none>"));
        // With nothing found, the setting stays empty, so a later start can search again.
        QVERIFY(ApplicationSettings()->SQLiteLibrary().isEmpty());
        QVERIFY(!ProcessDriver().DriverLoaded());
        QVERIFY(!model.SupportsEncryption());
    }

    void AnEmptyLibrarySettingStoresTheFirstUsableLibrary()
    {
        // The program folder has none here: Debian's two libraries follow, libsqlite3 first.
        QStringList listed;
        TSQLite3DriverList::Instance().ListSQLiteLibraries(QString(), listed);
        QVERIFY2(listed.size() >= 2, qPrintable(listed.join(QLatin1Char(','))));
        ApplicationSettings()->SetSQLiteLibrary(QString());
        TTallowinMainViewModel model;
        // The constructor's choice is written back to the settings, so model and settings name the
        // same library.
        QCOMPARE(ApplicationSettings()->SQLiteLibrary(), listed.first());
        QCOMPARE(model.SQLiteLibrary(), listed.first());
        QVERIFY(ProcessDriver().DriverLoaded());
        // The blank after the name rules out a longer name with the same beginning.
        QVERIFY(model.DriverDescription().startsWith(QStringLiteral("SQLite library: ") + listed.first() +
                                                     QLatin1Char(' ')));
    }

    void CapitalizationSetsBothKeywordCaseSwitches_data()
    {
        QTest::addColumn<int>("capitalization");
        QTest::addColumn<QString>("keyword");
        QTest::newRow("lower") << int(TCapitalization::cpLowerCase) << "select";
        QTest::newRow("upper") << int(TCapitalization::cpUpperCase) << "SELECT";
    }
    void CapitalizationSetsBothKeywordCaseSwitches()
    {
        QFETCH(int, capitalization);
        QFETCH(QString, keyword);
        TTallowinMainViewModel model;
        auto *design =
            static_cast<TTallowinDesignViewModel *>(model.FindTab(TTallowinDesignViewModel::staticMetaObject));
        QVERIFY(design);
        const int refreshes = design->RefreshCount();
        model.SetCapitalization(static_cast<TCapitalization>(capitalization));
        // Derived from the data column: select means Lower, otherwise Upper, and both switches
        // must agree.
        const TSQLCase expected = keyword == QLatin1String("select") ? TSQLCase::Lower : TSQLCase::Upper;
        QCOMPARE(TSQLBuilder::KeywordCase(), expected);
        QCOMPARE(TSQLBuilder::FunctionCase(), expected);
        QCOMPARE(TSQLBuilder::GetAsKeyword(QStringLiteral("Select")), keyword);
        // The designer's change script is generated again at once.
        QCOMPARE(design->RefreshCount(), refreshes + 1);
        // The builder's case switches are static and would carry over to the next tests.
        model.SetCapitalization(TCapitalization::cpUpperCase);
    }

    void QuoteCharsSetTheIdentifierQuotePair_data()
    {
        QTest::addColumn<int>("quoteChars");
        QTest::addColumn<QString>("pair");
        // The pair is the opening character followed by the closing one, which are the same for
        // double quotes.
        QTest::newRow("double quotes") << int(SettingsTypes::TQuoteChars::qcDoubleQuotes) << "\"\"";
        QTest::newRow("brackets") << int(SettingsTypes::TQuoteChars::qcBrackets) << "[]";
    }
    void QuoteCharsSetTheIdentifierQuotePair()
    {
        QFETCH(int, quoteChars);
        QFETCH(QString, pair);
        TTallowinMainViewModel model;
        model.SetQuoteChars(static_cast<SettingsTypes::TQuoteChars>(quoteChars));
        QCOMPARE(IdentifierQuotePair(), pair);
        // Leaves the process-wide pair at brackets for the tests that follow.
        model.SetQuoteChars(SettingsTypes::TQuoteChars::qcBrackets);
    }

    void MirrorsWriteTheProcessWideOptions()
    {
        TTallowinMainViewModel model;
        // The setters below write process-wide values that outlive the model, so the old ones are
        // kept for the end.
        const TSQLiteStorageSettings saved = StorageSettings();
        const int savedBlob = MaxBlobSize();
        const int savedIndent = TSQLBuilder::IndentWidth();
        model.SetTimeType(TTimeType::ttTextISO8601);
        model.SetNumTimeType(TNumTimeType::ntUnixTimeSec);
        model.SetGuidType(TGuidType::gtText);
        model.SetBooleanTrueValues(QStringLiteral("yes"));
        model.SetBooleanFalseValues(QStringLiteral("no"));
        model.SetMaxBlobSize(4096);
        model.SetTabWidth(4);
        const TSQLiteStorageSettings now = StorageSettings();
        QCOMPARE(now.TimeType, TTimeType::ttTextISO8601);
        QCOMPARE(now.NumTimeType, TNumTimeType::ntUnixTimeSec);
        QCOMPARE(now.GuidType, TGuidType::gtText);
        QCOMPARE(now.BooleanTrueValues, QStringLiteral("yes"));
        QCOMPARE(now.BooleanFalseValues, QStringLiteral("no"));
        QCOMPARE(model.TimeType(), TTimeType::ttTextISO8601);
        QCOMPARE(MaxBlobSize(), 4096);
        QCOMPARE(model.MaxBlobSize(), 4096);
        // The tab width also serves as the indent of the SQL builder: 4 in, 4 out.
        QCOMPARE(TSQLBuilder::IndentWidth(), 4);
        SetStorageSettings(saved);
        SetMaxBlobSize(savedBlob);
        TSQLBuilder::SetIndentWidth(savedIndent);
    }

    void CellSelectSetsTheToggleCaption()
    {
        TTallowinMainViewModel model;
        TQeltAction *toggle = model.Actions()->GetItemByName(QStringLiteral("acToggleCellSelect"));
        // The caption names the mode a click leads to, not the current one, so row select is the
        // starting mode.
        QCOMPARE(toggle->Caption(), QStringLiteral("Switch to Cell Select Mode"));
        model.SetCellSelect(true);
        QCOMPARE(toggle->Caption(), QStringLiteral("Switch to Row Select Mode"));
        model.SetCellSelect(false);
        QCOMPARE(toggle->Caption(), QStringLiteral("Switch to Cell Select Mode"));
    }

    void SortDatabasesSortsTheOpenDatabasesByAlias()
    {
        TTallowinMainViewModel model;
        QTemporaryDir folder;
        QStringList failures;
        for (const QString &alias : {QStringLiteral("zeta"), QStringLiteral("alpha")}) {
            const QString fileName = folder.filePath(alias + QStringLiteral(".db"));
            // Exec gives an error text, empty on success. The connection is a temporary that ends
            // with this statement, before the model opens the file.
            QVERIFY(TTestSQLiteConnection(fileName).Exec(QStringLiteral("create table t(a)")).isEmpty());
            QVERIFY(model.MetadataList()->OpenDatabase(fileName, alias, false, {}, failures));
        }
        QCOMPARE(model.MetadataList()->Items(0)->AliasName(), QStringLiteral("zeta"));
        // The list sorts by the setting, which the window binds to this mirror.
        ApplicationSettings()->SetSortDatabases(true);
        model.SetSortDatabases(true);
        QCOMPARE(model.MetadataList()->Items(0)->AliasName(), QStringLiteral("alpha"));
        ApplicationSettings()->SetSortDatabases(false);
        TDLSQLiteDatabase &database = *model.MetadataList()->Items(0)->Database();
        QCOMPARE(model.CountAttachedDatabases(database), 0);
        database.Attach(QStringLiteral(":memory:"), QStringLiteral("other"));
        database.RefreshDatabases();
        QCOMPARE(model.CountAttachedDatabases(database), 1);
    }

    void TheFixedTabsAndTheLogComeInOrder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("title");
        // Indices are zero-based while the row names count from 1. Other tests use these positions
        // directly, so moving a tab breaks them too: 2 is the schema, 3 the data and 8 the SQL
        // tab.
        QTest::newRow("1") << 0 << "TTallowinDbPropertiesViewModel"
                           << "Database";
        QTest::newRow("2") << 1 << "TTallowinExtensionsViewModel"
                           << "Extensions";
        QTest::newRow("3") << 2 << "TTallowinSchemaViewModel"
                           << "Schema";
        QTest::newRow("4") << 3 << "TTallowinDataTabStandIn"
                           << "Data";
        QTest::newRow("5") << 4 << "TTallowinDDLTabStandIn"
                           << "DDL";
        QTest::newRow("6") << 5 << "TTallowinDesignViewModel"
                           << "Design";
        QTest::newRow("7") << 6 << "TTallowinQueryBuilderViewModel"
                           << "SQL builder";
        QTest::newRow("8") << 7 << "TTallowinERDiagramViewModel"
                           << "Diagram";
        QTest::newRow("9") << 8 << "TTallowinSQLTabStandIn"
                           << "<Untitled>";
        QTest::newRow("10") << 9 << "TTallowinScriptingViewModel"
                            << "Scripting";
        QTest::newRow("the log after them") << 10 << "TTallowinLogViewModel"
                                            << "Log";
    }
    void TheFixedTabsAndTheLogComeInOrder()
    {
        QFETCH(int, index);
        QFETCH(QString, className);
        QFETCH(QString, title);
        TTallowinMainViewModel model;
        QCOMPARE(model.ViewModels()->Count(), 11);
        TViewModel *tab = model.ViewModels()->Items(index);
        // The Data tab's class is the placeholder's until the tab registers its own of that name.
        QCOMPARE(ClassNameOf(*tab), className);
        QCOMPARE(tab->Title(), title);
    }

    void ViewTabCommandsSelectTheirTab_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<int>("index");
        QTest::newRow("Database") << "acViewDatabaseTabExecute" << 0;
        QTest::newRow("Extensions") << "acViewExtensionsTabExecute" << 1;
        QTest::newRow("Schema") << "acViewSchemaTabExecute" << 2;
        QTest::newRow("Data") << "acViewDataTabExecute" << 3;
        QTest::newRow("DDL") << "acViewDDLTabExecute" << 4;
        QTest::newRow("Design") << "acViewDesignTabExecute" << 5;
        QTest::newRow("SQL builder") << "acViewSQLBuilderTabExecute" << 6;
        // The index skips 7, the diagram tab, which has no row here; neither has the log at 10.
        QTest::newRow("SQL") << "acViewSQLTabExecute" << 8;
        QTest::newRow("Scripting") << "acViewScriptingTabExecute" << 9;
    }
    void ViewTabCommandsSelectTheirTab()
    {
        QFETCH(QString, handler);
        QFETCH(int, index);
        TTallowinMainViewModel model;
        // Called by name through the meta-object system: invokeMethod returns false for an unknown
        // name, so a renamed handler fails here at run time, not when compiling.
        QVERIFY(QMetaObject::invokeMethod(&model, handler.toLatin1().constData(), Q_ARG(QObject *, &model)));
        QCOMPARE(model.ViewModels()->Selected(), model.ViewModels()->Items(index));
        // The count shows that the command selected the existing tab and created no second one.
        QCOMPARE(model.ViewModels()->Count(), 11);
    }

    void TreePanelCommandRaisesItsEvent()
    {
        TTallowinMainViewModel model;
        int raised = 0;
        QObject owner;
        // The model raises the event and leaves the panel to whoever handles it; here the handler
        // just counts.
        model.SetOnViewTreePanel(TNotifyEvent(&owner, "count", [&raised](QObject *) { ++raised; }));
        model.acViewTreePanelExecute(&model);
        QCOMPARE(raised, 1);
    }

    void TabOperations()
    {
        TTallowinMainViewModel model;
        // FindTab accepts descendants, FindOrCreateTab only the exact class.
        QCOMPARE(model.FindTab(TViewModel::staticMetaObject), model.ViewModels()->Items(0));
        // The tabs so far descend from TViewModel but none is exactly that class, so this creates
        // the twelfth at index 11.
        TViewModel *plain = model.FindOrCreateTab(TViewModel::staticMetaObject);
        QCOMPARE(model.ViewModels()->Count(), 12);
        QCOMPARE(model.ViewModels()->Items(11), plain);
        QVERIFY(!plain->Selected());
        QCOMPARE(model.FindOrCreateTab(TViewModel::staticMetaObject), plain);
        // CreateTab adds a further SQL tab and selects it; ShowTab selects the first one.
        TViewModel *second = model.CreateTab(TTallowinSQLTabStandIn::staticMetaObject);
        QCOMPARE(model.ViewModels()->Count(), 13);
        QCOMPARE(model.ViewModels()->Selected(), second);
        // Two SQL tabs now exist, at 8 and 12; the search runs from the front.
        QCOMPARE(model.ShowTab(TTallowinSQLTabStandIn::staticMetaObject), model.ViewModels()->Items(8));
        QCOMPARE(model.ViewModels()->Selected(), model.ViewModels()->Items(8));
    }

    void SelectingASQLTabCopiesItsTexts()
    {
        TTallowinMainViewModel model;
        // The cast rests on the fixed order, in which index 8 is the SQL tab.
        auto *sqlTab = static_cast<TTallowinSQLTabStandIn *>(model.ViewModels()->Items(8));
        sqlTab->SetSQL(QStringLiteral("select 1;\nselect 2;"));
        sqlTab->SetSelectedSQL(QStringLiteral("select 2;"));
        sqlTab->SetCurrentSQLLine(QStringLiteral("select 2;"));
        // The texts are set first, so selecting the tab has to copy what is already there rather
        // than wait for a change.
        model.SetSelectedViewModel(sqlTab);
        QCOMPARE(model.SQL(), QStringLiteral("select 1;\nselect 2;"));
        QCOMPARE(model.SelectedSQL(), QStringLiteral("select 2;"));
        QCOMPARE(model.CurrentSQLLine(), QStringLiteral("select 2;"));
        model.SetSelectedViewModel(model.ViewModels()->Items(3));
        // The data tab has no SQL texts to offer, so the copies are cleared instead of staying
        // from the tab before.
        QVERIFY(model.SQL().isEmpty());
        QVERIFY(model.SelectedSQL().isEmpty());
        QVERIFY(model.CurrentSQLLine().isEmpty());
    }

    void FirstTableNameOf_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain") << "select * from orders where id = 1"
                               << "orders";
        // The schema name and the brackets are stripped, and the blank inside the name stays.
        QTest::newRow("schema and quotes") << "select * from main.[Order Items]"
                                           << "Order Items";
        QTest::newRow("double quotes") << "select a from \"my table\""
                                       << "my table";
        // Without a from clause the result is empty, not an error.
        QTest::newRow("no table") << "select 1"
                                  << "";
    }
    void FirstTableNameOf()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QCOMPARE(TTallowinMainViewModel::FirstTableNameOf(sql), table);
    }

    void ReplacingTheTypeMappingsKeepsASortedCopyAndTellsOnlyOfChanges()
    {
        TTallowinMainViewModel model;
        // The settings' list was copied at construction.
        QVERIFY(ObjectsEqual(model.TypeMappings(), ApplicationSettings()->TypeMappings()));
        int changes = 0;
        QObject owner;
        model.SetOnTypeMappingsChanged(TNotifyEvent(&owner, "count", [&changes](QObject *) { ++changes; }));
        TDLTypeMappingsExt mappings;
        // Added in reverse alphabetical order, so BIGINT at index 0 shows that the copy was
        // sorted.
        mappings.AddTypeMapping(QStringLiteral("VARCHAR"), TFieldType::ftString);
        mappings.AddTypeMapping(QStringLiteral("BIGINT"), TFieldType::ftLargeint);
        model.SetTypeMappings(&mappings);
        QCOMPARE(changes, 1);
        // The two entries replace the whole list from the settings; nothing is merged.
        QCOMPARE(model.TypeMappings()->Count(), 2);
        QCOMPARE(model.TypeMappings()->Items(0)->DeclaredType(), QStringLiteral("BIGINT"));
        // The model keeps its own object, as the caller's list is a local that ends with the test.
        QVERIFY(model.TypeMappings() != &mappings);
        // The same list again changes nothing.
        TDLTypeMappingsExt same;
        // Added in the other order, it still equals the sorted copy, so the event count stays at
        // 1.
        same.AddTypeMapping(QStringLiteral("BIGINT"), TFieldType::ftLargeint);
        same.AddTypeMapping(QStringLiteral("VARCHAR"), TFieldType::ftString);
        model.SetTypeMappings(&same);
        QCOMPARE(changes, 1);
    }

    void DesignModifiedSetsTheQueryStatus()
    {
        TTallowinMainViewModel model;
        model.SetDesignModified(true);
        QCOMPARE(model.QueryStatus(), QStringLiteral("Modified - click apply to save changes."));
        model.SetDesignModified(false);
        QCOMPARE(model.QueryStatus(), QStringLiteral("Ready"));
    }

    void FreeingTheCurrentGridClearsItWithoutANotification()
    {
        TTallowinMainViewModel model;
        auto grid = std::make_unique<QObject>();
        model.SetCurrentGrid(grid.get());
        QCOMPARE(model.CurrentGrid(), grid.get());
        // Created after the grid was set, so an empty list means no name was announced by the
        // destruction.
        TNameRecorder recorder(model);
        grid.reset();
        // The model must notice the destruction itself, or it would hand out a dangling pointer.
        QCOMPARE(model.CurrentGrid(), nullptr);
        QVERIFY(recorder.Names.isEmpty());
    }

    void TheCurrentDataSetCarriesTheModelsHandlersWhileItIsCurrent()
    {
        TTallowinMainViewModel model;
        auto first = std::make_unique<TDLMemDataSet>();
        auto second = std::make_unique<TDLMemDataSet>();
        TNameRecorder recorder(model);
        model.SetCurrentDataSet(first.get());
        QCOMPARE(recorder.Names, QStringList{QStringLiteral("CurrentDataSet")});
        QVERIFY(first->AfterOpen && first->AfterClose && first->AfterPost);
        model.SetCurrentDataSet(second.get());
        // A dataset that is no longer current must not call back into the model, so its handlers
        // are emptied.
        QVERIFY(!first->AfterOpen && !first->AfterClose && !first->AfterPost);
        QVERIFY(second->AfterOpen);
        // A freed dataset is forgotten without a notification; the status becomes empty.
        recorder.Names.clear();
        second.reset();
        QCOMPARE(model.CurrentDataSet(), nullptr);
        QVERIFY(recorder.Names.isEmpty());
        // The status is updated from a queued call, so the event loop has to run before it is
        // read.
        QTest::qWait(20);
        QVERIFY(model.RecordNumberStatus().isEmpty());
    }

    void TheRecordNumberStatusFollowsTheCurrentSQLDataSet_data()
    {
        QTest::addColumn<int>("showResults");
        QTest::addColumn<bool>("readToTheEnd");
        QTest::addColumn<QString>("status");
        // Reading to the end makes the count final, and the cursor stands on row 3 of the 3
        // inserted.
        QTest::newRow("count known") << int(TShowResults::srGrid) << true << "Record 3 of 3";
        // The placeholder is filled with LastRecNo() at run time, as the number of rows read ahead
        // is not fixed here.
        QTest::newRow("count not known yet") << int(TShowResults::srGrid) << false << "Record 1 of at least %1";
        // With results shown as text the status stays empty, even though the rows were read to the
        // end and the count is known.
        QTest::newRow("results as text") << int(TShowResults::srText) << true << "";
    }
    void TheRecordNumberStatusFollowsTheCurrentSQLDataSet()
    {
        QFETCH(int, showResults);
        QFETCH(bool, readToTheEnd);
        QFETCH(QString, status);
        ApplicationSettings()->SetShowResults(static_cast<TShowResults>(showResults));
        // A failed check returns from the function at once; the guard resets the shared setting on
        // that path as well.
        const auto resetShowResults =
            qScopeGuard([]() { ApplicationSettings()->SetShowResults(TShowResults::srGrid); });
        auto db =
            OpenMemoryDatabase(readToTheEnd ? QStringLiteral("create table t(a); insert into t values (1), (2), (3);")
                                            : QStringLiteral("create table t(a);"));
        // The recursive query starts at 1 and adds one while i is below 100000, so it inserts
        // 100000 rows.
        if (!readToTheEnd) {
            // More rows than one window of the pager reads.
            db->Execute(
                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                               "insert into t select i from n"));
        }
        TDLQuery query;
        query.SetDatabase(db.get());
        // Rows are counted only by reading them, so the count stays open until the end is read.
        query.SetBackgroundRecordCounting(false);
        query.SetRecordCounting(false);
        query.SetSQL({QStringLiteral("select a from t")});
        TTallowinMainViewModel model;
        // Made current before it opens, so that the open event already reaches the model.
        model.SetCurrentDataSet(&query);
        query.Open();
        // Moves to the last row, which forces the remaining rows to be read.
        if (readToTheEnd)
            query.Last();
        QTest::qWait(20);
        if (status.contains(QLatin1String("%1"))) {
            // If the pager had read everything, the count would be known and the row would not
            // test what it names.
            QVERIFY(query.LastRecNo() < 100000);
            status = status.arg(query.LastRecNo());
        }
        QCOMPARE(model.RecordNumberStatus(), status);
        // Closing it is a change the status follows.
        query.Close();
        QTest::qWait(20);
        QVERIFY(model.RecordNumberStatus().isEmpty());
        model.SetCurrentDataSet(nullptr);
    }

    void StatusTextsAnnounceOnlyChanges()
    {
        TTallowinMainViewModel model;
        TNameRecorder recorder(model);
        model.SetQueryStatus(QStringLiteral("Ready"));
        model.SetQueryStatus(QStringLiteral("Ready"));
        model.SetRowsAffectedStatus(QStringLiteral("1 row affected, 1 total"));
        // Three calls, two names: the second Ready changes nothing and is not announced.
        QCOMPARE(recorder.Names, (QStringList{QStringLiteral("QueryStatus"), QStringLiteral("RowsAffectedStatus")}));
    }

    void AFreedModelRunsNoneOfItsPendingCallbacks()
    {
        auto model = std::make_unique<TTallowinMainViewModel>();
        // Clears the queue of the construction, so what is pending afterwards comes from the two
        // setters below.
        QTest::qWait(0);
        model->SetSQL(QStringLiteral("select 1"));
        auto dataSet = std::make_unique<TDLMemDataSet>();
        model->SetCurrentDataSet(dataSet.get());
        // Destroyed with callbacks still queued and with a dataset that lives on; either could
        // call into the freed model.
        model.reset();
        // The queued EnableActions and record-number update go with the model.
        QTest::qWait(20);
        // The destructor has to empty the handlers of the surviving dataset.
        QVERIFY(!dataSet->AfterOpen);
    }

    void FreeingTheModelClosesTheOpenDatabases()
    {
        auto model = std::make_unique<TTallowinMainViewModel>();
        QStringList failures;
        TDLSQLiteMetadata *metadata =
            model->MetadataList()->OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("mem"), false, {}, failures);
        // QPointer turns null when the object is destroyed, so it can be asked after the model is
        // gone.
        QPointer<TDLSQLiteMetadata> watched = metadata;
        QCOMPARE(model->CurrentMetadata(), metadata);
        model.reset();
        QVERIFY(watched.isNull());
    }

    // Last of all: SQLCipher, once loaded, stays loaded until the process ends (a process that
    // unloads it again crashes in its exit handlers; the program itself ends without running them).
    void SwitchingTheLibrary_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("switches");
        QTest::newRow("the current one") << "libsqlite3.so.0" << false;
        // A path and a bare name are both tried, since the dynamic loader looks up a bare name in
        // its search path and opens a path directly.
        QTest::newRow("a missing file") << "/nonexistent/libsqlite3.so" << false;
        QTest::newRow("a missing bare name") << "libnothing.so.0" << false;
        QTest::newRow("another library") << "libsqlcipher.so.0" << true;
    }
    void SwitchingTheLibrary()
    {
        QFETCH(QString, library);
        QFETCH(bool, switches);
        TTallowinMainViewModel model;
        QCOMPARE(model.SQLiteLibrary(), QStringLiteral("libsqlite3.so.0"));
        QStringList failures;
        QVERIFY(
            model.MetadataList()->OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("mem"), false, {}, failures));
        // The load generation tells a new load from a kept library even where the names are alike.
        const int generation = ProcessDriver().LoadGeneration();
        const QString description = model.DriverDescription();

        model.SetSQLiteLibrary(library);

        // One check for both cases: the generation must change exactly when the row expects a
        // switch.
        QCOMPARE(ProcessDriver().LoadGeneration() != generation, switches);
        // The open database comes back on the new library (a new in-memory one of the same alias).
        QCOMPARE(model.MetadataList()->Count(), 1);
        QCOMPARE(model.MetadataList()->Items(0)->AliasName(), QStringLiteral("mem"));
        if (switches) {
            QCOMPARE(model.SQLiteLibrary(), library);
            QCOMPARE(ProcessDriver().DLLFileName(), library);
            QVERIFY(model.DriverDescription().startsWith(QStringLiteral("SQLite library: libsqlcipher.so.0")));
            // SQLCipher takes keys: the key commands follow the library.
            QVERIFY(model.SupportsEncryption());
        } else {
            QCOMPARE(model.SQLiteLibrary(), QStringLiteral("libsqlite3.so.0"));
            // A library that cannot be loaded leaves name and description as they were, and the
            // open database is still listed.
            QCOMPARE(model.DriverDescription(), description);
        }
        // Closes the connection before the model goes and the next row picks a library.
        model.MetadataList()->CloseAllDatabases();
    }
};

QTEST_MAIN(TTallowinMainViewModelTest)
#include "TTallowinMainViewModelTest.moc"
