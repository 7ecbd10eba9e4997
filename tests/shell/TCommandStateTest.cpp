/*
 * Checks how a set of terms describing the program's situation decides which main commands are
 * enabled, visible, captioned and bound to a key. The first cases build the terms from words in
 * their rows, apply them to a fresh command table with ApplyCommandState and need neither a window
 * nor a database. The later cases let a real TTallowinMainViewModel gather the terms from opened
 * databases, current objects and callbacks. Settings and the SQLite driver are shared by the
 * process: initTestCase must start the settings, init names the library before each row, and the
 * case that switches libraries runs last.
 */
#include "shell/TCommandState.h"

#include "SettingsTestSupport.h"
#include "datasets/TDLRecData.h"
#include "platform/dataaccess/TField.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "shell/MainCommandTable.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/TTestSQLite.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/TViewModelList.h"

#include <QHash>
#include <QKeyCombination>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The Boolean terms by name, so rows can state a situation as a list of what holds.
const QHash<QString, bool TCommandStateTerms::*> &BooleanTerms()
{
    // Built once and handed out by reference; TermsOf compares an iterator from one call with
    // end() from another, which works only on the same hash. D and NotRecNo have no entry because
    // their flags clear a term instead of setting it. EverythingHolds takes its flags from these
    // keys, so a term added here also holds there unless it is excluded.
    static const QHash<QString, bool TCommandStateTerms::*> terms{
        {"Db", &TCommandStateTerms::Db},
        {"Connected", &TCommandStateTerms::Connected},
        {"AnyDb", &TCommandStateTerms::AnyDb},
        {"Mem", &TCommandStateTerms::Mem},
        {"FileBacked", &TCommandStateTerms::FileBacked},
        {"InTx", &TCommandStateTerms::InTx},
        {"Sp", &TCommandStateTerms::Sp},
        {"Att", &TCommandStateTerms::Att},
        {"ExtSel", &TCommandStateTerms::ExtSel},
        {"ExtSelIsAuto", &TCommandStateTerms::ExtSelIsAuto},
        {"ExtSelInProfile", &TCommandStateTerms::ExtSelInProfile},
        {"Sql", &TCommandStateTerms::Sql},
        {"Line", &TCommandStateTerms::Line},
        {"SqlTab", &TCommandStateTerms::SqlTab},
        {"ScriptingTab", &TCommandStateTerms::ScriptingTab},
        {"PopupTabIsSql", &TCommandStateTerms::PopupTabIsSql},
        {"OtherSqlTabExists", &TCommandStateTerms::OtherSqlTabExists},
        {"SelectionExists", &TCommandStateTerms::SelectionExists},
        {"AllSelectedAreObjects", &TCommandStateTerms::AllSelectedAreObjects},
        {"CurTable", &TCommandStateTerms::CurTable},
        {"CurDeletable", &TCommandStateTerms::CurDeletable},
        {"DsActive", &TCommandStateTerms::DsActive},
        {"DsRows", &TCommandStateTerms::DsRows},
        {"DsEditable", &TCommandStateTerms::DsEditable},
        {"DsEditing", &TCommandStateTerms::DsEditing},
        {"Filter", &TCommandStateTerms::Filter},
        {"GridEditing", &TCommandStateTerms::GridEditing},
        {"GridKeys", &TCommandStateTerms::GridKeys},
        {"EditTarget", &TCommandStateTerms::EditTarget},
        {"DataSearchHasText", &TCommandStateTerms::DataSearchHasText},
        {"TreeFocus", &TCommandStateTerms::TreeFocus},
        {"TreeMenu", &TCommandStateTerms::TreeMenu},
        {"Blob", &TCommandStateTerms::Blob},
        {"Textual", &TCommandStateTerms::Textual},
        {"Numeric", &TCommandStateTerms::Numeric},
        {"ScriptReady", &TCommandStateTerms::ScriptReady},
        {"ClipboardHasObjects", &TCommandStateTerms::ClipboardHasObjects},
        {"SupportsEncryption", &TCommandStateTerms::SupportsEncryption},
        {"LibraryLoaded", &TCommandStateTerms::LibraryLoaded},
        {"SupportsRecover", &TCommandStateTerms::SupportsRecover},
        {"DefaultKeySet", &TCommandStateTerms::DefaultKeySet},
    };
    return terms;
}

// "Db", "!D" (a modified design), "RecNo" (the record-number column), "Find" (a find target
// that can do everything), "Tables=2" and the like for the counts.
TCommandStateTerms TermsOf(const QStringList &flags)
{
    // The terms start from their defaults and each flag changes just its own, so the order of the
    // flags doesn't matter.
    TCommandStateTerms terms;
    for (const QString &flag : flags) {
        if (flag == QLatin1String("!D")) {
            terms.D = false;
        } else if (flag == QLatin1String("RecNo")) {
            terms.NotRecNo = false;
        } else if (flag == QLatin1String("Find")) {
            terms.FindTarget = {true, true, true, true, true};
        } else if (flag == QLatin1String("DbProperties")) {
            terms.DbProperties = {true, true, true};
        } else if (flag.contains(QLatin1Char('='))) {
            // "Tables=2" splits into the name "Tables" and the count 2. Text that isn't a number
            // would count as 0, since toInt reports no error here.
            const QString name = flag.section(QLatin1Char('='), 0, 0);
            const int count = flag.section(QLatin1Char('='), 1).toInt();
            if (name == QLatin1String("Tables"))
                terms.SelectedTables = count;
            else if (name == QLatin1String("Strictable"))
                terms.SelectedStrictable = count;
            else if (name == QLatin1String("TablesVt"))
                terms.SelectedTablesVt = count;
            else if (name == QLatin1String("Deletable"))
                terms.SelectedDeletable = count;
            else
                qFatal("unknown count %s", qPrintable(name));
        } else {
            // An unknown word ends the program through qFatal. If it were ignored, a misspelt term
            // would leave the row testing a weaker situation than it states.
            const auto term = BooleanTerms().find(flag);
            if (term == BooleanTerms().end())
                qFatal("unknown term %s", qPrintable(flag));
            // The iterator yields a pointer to a member, which is then applied to this particular
            // set of terms.
            terms.*(*term) = true;
        }
    }
    return terms;
}

// Every term that can hold at once with a database, a dataset and a focused editor.
QStringList EverythingHolds()
{
    QStringList flags = BooleanTerms().keys();
    // Mem contradicts FileBacked. The other four take commands away: Filter, GridEditing and
    // GridKeys withhold grid commands or their keys, and ExtSelIsAuto disables
    // acExtensionForDatabase.
    for (const char *excluded : {"Mem", "Filter", "GridEditing", "GridKeys", "ExtSelIsAuto"})
        flags.removeAll(QLatin1String(excluded));
    // These are no plain Booleans and so are missing from the hash. Counts of 1 describe a single
    // selected table, which satisfies the commands for one object as well as those for a
    // selection.
    flags << "Find"
          << "DbProperties"
          << "Tables=1"
          << "Strictable=1"
          << "TablesVt=1"
          << "Deletable=1";
    return flags;
}

// Each call gives a table in its initial state. That matters because ApplyCommandState also reads
// what an earlier pass left behind, such as the enabled state behind the encryption key caption.
std::unique_ptr<TQeltActionList> NewTable()
{
    auto actions = std::make_unique<TQeltActionList>();
    // Every command gets an empty handler, since these cases look at the state of the actions and
    // execute none.
    FillMainCommandTable(*actions, [](const QString &) { return TNotifyEvent(); });
    return actions;
}

// The names come in table order, so a caller that compares them with a list has to sort both.
QStringList EnabledNames(const TQeltActionList &actions)
{
    QStringList names;
    for (int i = 0; i < actions.Count(); ++i)
        if (actions.Items(i)->Enabled())
            names.append(actions.Items(i)->Name());
    return names;
}

// No enabled rule touches these commands, so they keep the state they had before a pass. In a
// fresh table that state is enabled, which is why the modified-design case expects all of them;
// another case disables them first and expects them to stay so.
const QStringList KeptCommands{
    "acFileNewMemory",     "acFileExit",         "acViewTreePanel",    "acViewDatabaseTab",  "acViewExtensionsTab",
    "acViewSchemaTab",     "acViewDataTab",      "acViewDDLTab",       "acViewDesignTab",    "acViewSQLBuilderTab",
    "acViewSQLTab",        "acViewScriptingTab", "acViewSQLResults",   "acCommentText",      "acClearText",
    "acStopQuery",         "acLoadLayout",       "acSaveLayout",       "acToggleCellSelect", "acPrint",
    "acPreview",           "acPrintSetup",       "acPageSetup",        "acToolsOptions",     "acShowOpenStatements",
    "acAnalyze",           "acOptimize",         "acIncreaseFontSize", "acDecreaseFontSize", "acHelpContents",
    "acHelpAbout",         "acSendFeedback",     "acTallowinHomepage", "acSQLiteHomepage",   "acSQLiteOnlineHelp",
    "acCheckForNewVersion"};

// These commands are shown and hidden as a group: visible over a grid with rows, hidden while its
// filter row has the focus.
const QStringList RecordCommands{
    "acRecordEditor",       "acTextEditor",   "acJsonEditor",      "acNumericEditor",  "acValueInspector",
    "acImageEditor",        "acHexEditor",    "acSetCellsToValue", "acSetCellsToNull", "acDeleteSelectedRows",
    "acGenerateRandomData", "acPasteRecords", "acCopyRecords",     "acCloneRecord"};

// Gives the integer form that an action's Shortcut() returns, with modifiers and key in one
// number. An action without a shortcut has 0, which no real key produces.
int Key(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return QKeyCombination(modifiers, key).toCombined();
}

TSQLite3Driver &ProcessDriver()
{
    return *TSQLite3DriverList::Instance().SQLite3Driver();
}

// Counts the announcements of one property.
class TPropertyCounter : public QObject
{
public:
    TPropertyCounter(TNotifyPropertyChanged &source, QString name) : FName(std::move(name))
    {
        // Counting starts here, so changes announced while the source was being constructed are
        // not included.
        source.AddObserver(this, &TPropertyCounter::Changed);
    }
    // The source announces all its properties through one signal, so other names have to be
    // filtered out.
    void Changed(QObject *, const QString &name) { Count += name == FName ? 1 : 0; }
    int Count = 0;

private:
    QString FName;
};

} // namespace

// The command-state rules, over stated terms and over the real main view model.
class TCommandStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        StartApplicationSettings();
        // A failure in initTestCase makes Qt Test skip the cases, which would otherwise
        // dereference a null settings object.
        QVERIFY(ApplicationSettings());
    }

    // Runs before every row, so a model built in a case starts from the plain library whatever an
    // earlier case selected.
    void init() { ApplicationSettings()->SetSQLiteLibrary(QStringLiteral("libsqlite3.so.0")); }

    // A row names commands that must be enabled and commands that must be disabled in its
    // situation. Commands it doesn't mention are not checked, so a new rule needs a row that names
    // its command.
    void EnabledRules_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("nothing open") << QStringList{}
                                      << QStringList{"acFileOpen", "acNewSQLTab", "acCloseSQLTabFromTab"}
                                      << QStringList{"acFileClose",   "acNewTable",         "acBeginTransaction",
                                                     "acRunAnalyzer", "acCopyItem",         "acFind",
                                                     "acExportToSQL", "acIncrementalVacuum"};
        QTest::newRow("a file database")
            << QStringList{"Db", "Connected", "AnyDb", "FileBacked", "LibraryLoaded", "SupportsRecover"}
            << QStringList{"acNewTable", "acSavepoint",   "acRepair",    "acBackup",
                           "acRecover",  "acRunAnalyzer", "acFileClose", "acBeginTransaction"}
            << QStringList{"acCommit", "acRollback", "acReleaseSavepoint", "acFileDetach", "acFileSetEncryptionKey"};
        // Differs from the row above in having Mem instead of FileBacked. Creating a table still
        // works, but what needs a file on disk, such as repair, backup or the analyzer, is off.
        QTest::newRow("an in-memory database")
            << QStringList{"Db", "Connected", "AnyDb", "Mem", "LibraryLoaded", "SupportsRecover"}
            << QStringList{"acNewTable", "acFileClose"}
            << QStringList{"acRepair", "acBackup", "acRecover", "acRunAnalyzer", "acExtensionForDatabase"};
        // Repair and recover part here: acRecover also needs SupportsRecover from the loaded
        // library, acRepair doesn't.
        QTest::newRow("a library without recover") << QStringList{"Db", "AnyDb", "FileBacked", "LibraryLoaded"}
                                                   << QStringList{"acRepair"} << QStringList{"acRecover"};
        QTest::newRow("in a transaction with a savepoint")
            << QStringList{"Db", "AnyDb", "InTx", "Sp"}
            << QStringList{"acCommit", "acRollback", "acReleaseSavepoint", "acRollbackToSavepoint"}
            << QStringList{"acBeginTransaction"};
        QTest::newRow("an attached database")
            << QStringList{"Db", "Att"} << QStringList{"acFileDetach"} << QStringList{};
        QTest::newRow("a key library") << QStringList{"Db", "SupportsEncryption"}
                                       << QStringList{"acFileSetEncryptionKey"} << QStringList{};
        QTest::newRow("an extension selected")
            << QStringList{"Db", "FileBacked", "ExtSel"} << QStringList{"acUnloadExtension", "acExtensionForDatabase"}
            << QStringList{};
        // An extension that loads automatically can be unloaded, but tying it to this one database
        // is refused.
        QTest::newRow("an auto extension selected")
            << QStringList{"Db", "FileBacked", "ExtSel", "ExtSelIsAuto"} << QStringList{"acUnloadExtension"}
            << QStringList{"acExtensionForDatabase"};
        // The index makes AllSelectedAreObjects false, which blocks acCopyItem. Deleting stays
        // possible because one selected item counts as deletable, and the table commands work
        // because the table is current.
        QTest::newRow("a table and an index, tree focused")
            << QStringList{"Db",           "SelectionExists", "CurTable",    "CurDeletable", "Tables=1",
                           "Strictable=1", "TablesVt=1",      "Deletable=1", "TreeFocus"}
            << QStringList{"acDeleteItem",   "acDeleteItem_Menu", "acRenameTable",
                           "acReindexTable", "acEmptyTable",      "acConvertToStrict"}
            << QStringList{"acCopyItem"};
        // Two deletable objects but no table: the count of tables stays 0, so the commands that
        // work on tables are disabled while delete and copy apply to both views.
        QTest::newRow("two views, tree focused")
            << QStringList{"Db", "SelectionExists", "AllSelectedAreObjects", "CurDeletable", "Deletable=2", "TreeFocus"}
            << QStringList{"acDeleteItem", "acCopyItem"}
            << QStringList{"acRenameTable", "acReindexTable", "acEmptyTable", "acConvertToStrict"};
        // acDeleteItem needs the tree to have the focus, while its menu twin does not. Otherwise
        // Delete pressed elsewhere could drop a table.
        QTest::newRow("a table, the tree not focused")
            << QStringList{"Db",         "SelectionExists", "AllSelectedAreObjects",
                           "CurTable",   "CurDeletable",    "Tables=1",
                           "TablesVt=1", "Deletable=1"}
            << QStringList{"acDeleteItem_Menu", "acCopyItem"} << QStringList{"acDeleteItem"};
        // An open popup counts like focus in the tree, so TreeMenu enables acDeleteItem without
        // TreeFocus.
        QTest::newRow("a table, the tree's popup showing")
            << QStringList{"Db", "SelectionExists", "CurTable", "CurDeletable", "Tables=1", "Deletable=1", "TreeMenu"}
            << QStringList{"acDeleteItem"} << QStringList{};
        // A focused text editor wins over the tree's selection: copy and paste then mean the text,
        // although objects are selected and on the clipboard too.
        QTest::newRow("objects selected in a text editor")
            << QStringList{"Db", "SelectionExists", "AllSelectedAreObjects", "ClipboardHasObjects", "EditTarget"}
            << QStringList{"acCutText", "acCopyText", "acPasteText", "acSelectAllText", "acDeleteText"}
            << QStringList{"acCopyItem", "acPasteItem"};
        QTest::newRow("objects on the clipboard")
            << QStringList{"ClipboardHasObjects"} << QStringList{"acPasteItem"} << QStringList{};
        QTest::newRow("selected SQL on a SQL tab")
            << QStringList{"Db", "Sql", "Line", "SqlTab"}
            << QStringList{"acFormatSQL",        "acExecuteSQL",         "acExecuteCurrentSQLStatement",
                           "acExplainQueryPlan", "acLoadIntoSQLBuilder", "acExecuteCurrentSQLLine",
                           "acCloseSQLTab"}
            << QStringList{"acCloseOtherSQLTabsFromTab"};
        QTest::newRow("the popup over one of two SQL tabs")
            << QStringList{"PopupTabIsSql", "OtherSqlTabExists"} << QStringList{"acCloseOtherSQLTabsFromTab"}
            << QStringList{};
        QTest::newRow("a ready script on the Scripting tab")
            << QStringList{"ScriptReady", "ScriptingTab"}
            << QStringList{"acExecuteScript", "acSaveScript", "acSaveScriptAs"} << QStringList{};
        QTest::newRow("a find target") << QStringList{"Find"}
                                       << QStringList{"acFind", "acFindNext", "acFindPrev", "acReplace"}
                                       << QStringList{};
        // acFind works without a search text because it is where one is entered; finding the next
        // or previous match needs one. The dataset isn't editable here, so pasting and setting
        // cells to null are off.
        QTest::newRow("a grid with rows, no search text")
            << QStringList{"DsActive", "DsRows"}
            << QStringList{"acFind",          "acCopyRecords",  "acRecordEditor", "acTextEditor",
                           "acSelectColumns", "acExportToHTML", "acExportToSQL"}
            << QStringList{"acFindNext",     "acFindPrev",       "acReplace",
                           "acPasteRecords", "acSetCellsToNull", "acGenerateSelectStatementToClipboard"};
        QTest::newRow("an editable grid with a search text")
            << QStringList{"DsActive", "DsRows", "DsEditable", "DataSearchHasText", "Textual", "Blob", "Numeric"}
            << QStringList{"acFindNext",        "acFindPrev",           "acPasteRecords",
                           "acSetCellsToValue", "acSetCellsToNull",     "acDeleteSelectedRows",
                           "acCloneRecord",     "acJsonEditor",         "acImageEditor",
                           "acNumericEditor",   "acGenerateRandomData", "acGenerateDeleteStatementToClipboard"}
            << QStringList{};
        // Only the number belongs to this column, so acNumericEditor stays while the text, blob
        // and value editors are off, even though Textual and Blob hold.
        QTest::newRow("the record-number column")
            << QStringList{"DsActive", "DsRows", "Textual", "Blob", "Numeric", "RecNo"}
            << QStringList{"acRecordEditor", "acNumericEditor"}
            << QStringList{"acTextEditor", "acValueInspector", "acHexEditor", "acJsonEditor", "acImageEditor"};
        // There is no stored row yet, but DsEditing marks the one being inserted, which is enough
        // for the record editor. Copying and exporting still need DsRows.
        QTest::newRow("an empty dataset being inserted into")
            << QStringList{"DsActive", "DsEditable", "DsEditing"} << QStringList{"acRecordEditor", "acPasteRecords"}
            << QStringList{"acCopyRecords", "acSetCellsToValue", "acExportToHTML"};
        // An open cell editor takes copy and paste for its own text, so the commands for whole
        // records give way.
        QTest::newRow("a grid cell being edited")
            << QStringList{"DsActive", "DsRows", "DsEditable", "GridEditing"} << QStringList{"acSetCellsToValue"}
            << QStringList{"acCopyRecords", "acPasteRecords"};
        // The dataset is active, editable and has rows, yet the filter row is not a record, so
        // commands that act on the current record or export the data are off.
        QTest::newRow("the grid's filter row")
            << QStringList{"DsActive", "DsRows", "DsEditable", "Filter"} << QStringList{"acSelectColumns"}
            << QStringList{"acFind",         "acRecordEditor",   "acCopyRecords", "acShowCustomFormatDialog",
                           "acExportToJSON", "acSetCellsToValue"};
        QTest::newRow("the database-properties tab")
            << QStringList{"DbProperties"}
            << QStringList{"acIncrementalVacuum", "acCheckpointPassive", "acCheckpointTruncate", "acApplyDbProperties",
                           "acCancelDbProperties"}
            << QStringList{};
    }
    void EnabledRules()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        // The empty last argument means that no command is waiting for a handler, so the result
        // comes from the rules alone.
        ApplyCommandState(*actions, TermsOf(terms), {});
        for (const QString &name : enabled)
            QVERIFY2(actions->GetItemByName(name)->Enabled(), qPrintable(name));
        for (const QString &name : disabled)
            QVERIFY2(!actions->GetItemByName(name)->Enabled(), qPrintable(name));
    }

    void AModifiedDesignLeavesOnlyWhatIsOutsideTheDesign()
    {
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        QStringList flags = EverythingHolds();
        // Takes the database-properties state out, so the expected list needs none of the commands
        // that go with that tab.
        flags.removeAll(QStringLiteral("DbProperties"));
        flags << "!D";
        ApplyCommandState(*actions, TermsOf(flags), {});
        QStringList expected = KeptCommands;
        // The whole set is compared, so one command too many fails the case just as a missing one
        // does.
        expected << "acExportToHTML"
                 << "acExportToXML"
                 << "acExportToJSON"
                 << "acExportToExcel"
                 << "acExportToODS"
                 << "acExportToTextFile"
                 << "acExportToSQL"
                 << "acRunAnalyzer"
                 << "acCutText"
                 << "acCopyText"
                 << "acPasteText"
                 << "acSelectAllText"
                 << "acDeleteText"
                 << "acFind"
                 << "acFindNext"
                 << "acFindPrev"
                 << "acReplace"
                 // Named by no enabled rule; hidden instead while the design is modified.
                 << "acFileSetDefaultEncryptionKey";
        QStringList enabled = EnabledNames(*actions);
        // The one list is in table order and the other in the order written above; only their
        // contents should count.
        enabled.sort();
        expected.sort();
        QCOMPARE(enabled, expected);
    }

    void CommandsOutsideTheRulesKeepTheirState()
    {
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        // Fresh commands are enabled, so a rule that enabled one of these by mistake would go
        // unnoticed. Disabling them first makes it visible.
        for (const QString &name : KeptCommands)
            actions->GetItemByName(name)->SetEnabled(false);
        ApplyCommandState(*actions, TermsOf(EverythingHolds()), {});
        for (const QString &name : KeptCommands)
            QVERIFY2(!actions->GetItemByName(name)->Enabled(), qPrintable(name));
    }

    void ACommandAwaitingItsHandlerStaysDisabled()
    {
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        // With nearly every term holding, the rules alone would enable these commands; the set in
        // the last argument has to override them.
        ApplyCommandState(*actions, TermsOf(EverythingHolds()), CommandsAwaitingHandlers());
        for (int i = 0; i < actions->Count(); ++i) {
            const TQeltAction &action = *actions->Items(i);
            if (CommandsAwaitingHandlers().contains(action.Name()))
                QVERIFY2(!action.Enabled(), qPrintable(action.Name()));
        }
        // A command outside the set shows that the pass didn't simply disable everything.
        QVERIFY(actions->GetItemByName(QStringLiteral("acViewSQLTab"))->Enabled());
        QVERIFY(CommandsAwaitingHandlers().contains(QStringLiteral("acDataTransferWizard")));
        // These have their handlers, so putting one back into the set would silently switch off a
        // working command.
        for (const char *name : {"acLoadExtension", "acBrowseExtensions", "acUnloadExtension", "acExtensionForDatabase",
                                 "acCopyRecords", "acPasteRecords", "acFind", "acFindNext", "acFindPrev", "acReplace"})
            QVERIFY2(!CommandsAwaitingHandlers().contains(QLatin1String(name)), name);
        // Until the schema tree's Delete has its handler, plain Delete there must not reach the grid.
        QVERIFY(CommandsAwaitingHandlers().contains(QStringLiteral("acDeleteSelectedRows")));
        QVERIFY(!CommandsAwaitingHandlers().contains(QStringLiteral("acIntegrityCheck")));
        QVERIFY(!CommandsAwaitingHandlers().contains(QStringLiteral("acViewTreePanel")));
    }

    // Visibility follows rules of its own, and a hidden command says nothing about its enabled
    // state, so both are checked separately.
    void VisibleRules_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        const QStringList keyCommands{"acFileSetEncryptionKey", "acFileSetDefaultEncryptionKey"};
        QTest::newRow("a key library") << QStringList{"SupportsEncryption"} << keyCommands << QStringList{};
        QTest::newRow("a library without key functions") << QStringList{} << QStringList{} << keyCommands;
        // A modified design hides the key commands just as a library without key functions does.
        QTest::newRow("a key library, design modified")
            << QStringList{"SupportsEncryption", "!D"} << QStringList{} << keyCommands;
        QTest::newRow("a grid") << QStringList{"DsActive", "DsRows"} << RecordCommands << QStringList{};
        QTest::newRow("the grid's filter row")
            << QStringList{"DsActive", "DsRows", "Filter"} << QStringList{} << RecordCommands;
    }
    void VisibleRules()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        ApplyCommandState(*actions, TermsOf(terms), {});
        for (const QString &name : visible)
            QVERIFY2(actions->GetItemByName(name)->Visible(), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!actions->GetItemByName(name)->Visible(), qPrintable(name));
    }

    // Several commands share Del, Ctrl+C, Ctrl+V and Ctrl+X, and the situation decides which one
    // holds the key. A row expects either the key on the holder or 0 on a command that has to give
    // it up.
    void Shortcuts_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("key");
        const int del = Key(Qt::NoModifier, Qt::Key_Delete);
        const int copy = Key(Qt::ControlModifier, Qt::Key_C);
        const int paste = Key(Qt::ControlModifier, Qt::Key_V);
        const int cut = Key(Qt::ControlModifier, Qt::Key_X);
        const QStringList tree{
            "Db",          "SelectionExists", "AllSelectedAreObjects", "ClipboardHasObjects", "CurDeletable",
            "Deletable=1", "TreeFocus"};
        const QStringList editor{"EditTarget"};
        const QStringList grid{"DsActive", "DsRows", "DsEditable"};
        // The copy matters: << appends to its left operand and would otherwise add the flag to
        // grid for the later rows.
        const QStringList filterRow = QStringList(grid) << "Filter";
        QTest::newRow("tree: Del") << tree << "acDeleteItem" << del;
        QTest::newRow("tree: Ctrl+C") << tree << "acCopyItem" << copy;
        QTest::newRow("tree: Ctrl+V") << tree << "acPasteItem" << paste;
        // Goes with the first row: once acDeleteItem has Del, the text command must not keep it as
        // well.
        QTest::newRow("tree: no Del on the text command") << tree << "acDeleteText" << 0;
        QTest::newRow("editor: Del") << editor << "acDeleteText" << del;
        QTest::newRow("editor: Ctrl+C") << editor << "acCopyText" << copy;
        QTest::newRow("editor: Ctrl+X") << editor << "acCutText" << cut;
        QTest::newRow("editor: no Ctrl+C on the object command") << editor << "acCopyItem" << 0;
        QTest::newRow("grid: Del") << grid << "acDeleteSelectedRows" << del;
        QTest::newRow("grid: Ctrl+C") << grid << "acCopyRecords" << copy;
        QTest::newRow("grid: Ctrl+V") << grid << "acPasteRecords" << paste;
        QTest::newRow("grid: no Ctrl+C on the text command") << grid << "acCopyText" << 0;
        // Here the grid handles the keys itself, and a shortcut on the action would take them
        // before the grid sees them.
        QTest::newRow("grid that takes the keys") << (QStringList(grid) << "GridKeys") << "acCopyRecords" << 0;
        QTest::newRow("grid cell editor") << (QStringList(grid) << "GridEditing") << "acDeleteSelectedRows" << 0;
        // Adds ten rows, one for each command that shares an editing key. All of them have to let
        // go, so that Del or Ctrl+C typed in the filter row edits the filter text.
        for (const char *command :
             {"acDeleteSelectedRows", "acDeleteItem", "acDeleteText", "acCopyRecords", "acPasteRecords", "acCutText",
              "acCopyText", "acPasteText", "acCopyItem", "acPasteItem"})
            QTest::newRow(qPrintable(QStringLiteral("filter row: ") + QLatin1String(command)))
                << filterRow << command << 0;
        // A key keeps a holder even when no candidate is enabled, and the first in the table gets
        // it.
        QTest::newRow("nothing focused: the first holder keeps Del") << QStringList{} << "acDeleteItem" << del;
    }
    void Shortcuts()
    {
        QFETCH(QStringList, terms);
        QFETCH(QString, command);
        QFETCH(int, key);
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        ApplyCommandState(*actions, TermsOf(terms), {});
        QCOMPARE(actions->GetItemByName(command)->Shortcut(), key);
    }

    void NoTwoEnabledCommandsShareAKey_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("tree") << QStringList{
            "Db",          "SelectionExists", "AllSelectedAreObjects", "ClipboardHasObjects", "CurDeletable",
            "Deletable=1", "TreeFocus"};
        QTest::newRow("SQL editor") << QStringList{"Db", "Sql", "SqlTab", "EditTarget", "Find", "ClipboardHasObjects"};
        // The tree's selection remains while the grid is in use, so this row meets conditions of
        // both acCopyItem and acCopyRecords, which compete for Ctrl+C.
        QTest::newRow("grid") << QStringList{"Db",          "DsActive",        "DsRows",
                                             "DsEditable",  "SelectionExists", "AllSelectedAreObjects",
                                             "Deletable=1", "CurDeletable"};
        QTest::newRow("grid filter row") << QStringList{"Db", "DsActive", "DsRows", "DsEditable", "Filter"};
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("every command enabled") << EverythingHolds();
    }
    void NoTwoEnabledCommandsShareAKey()
    {
        QFETCH(QStringList, terms);
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        // Two passes: the second starts from the keys the first left.
        ApplyCommandState(*actions, TermsOf(terms), {});
        // Taking keys away in the first pass must not stop the second from assigning them again.
        ApplyCommandState(*actions, TermsOf(terms), {});
        QHash<int, QString> owners;
        for (int i = 0; i < actions->Count(); ++i) {
            const TQeltAction &action = *actions->Items(i);
            // A disabled command doesn't react to its key, and 0 is no key, so neither can cause a
            // clash.
            if (!action.Enabled() || action.Shortcut() == 0)
                continue;
            // The message names both commands, the one that already owns the key and the one that
            // claims it too.
            QVERIFY2(!owners.contains(action.Shortcut()),
                     qPrintable(owners.value(action.Shortcut()) + QLatin1Char(' ') + action.Name()));
            owners.insert(action.Shortcut(), action.Name());
        }
        // A shared key sits on the first enabled command of the table that may hold it.
        for (const auto &[key, holders] :
             {std::pair{Key(Qt::NoModifier, Qt::Key_Delete),
                        QStringList{"acDeleteItem", "acDeleteText", "acDeleteSelectedRows"}},
              std::pair{Key(Qt::ControlModifier, Qt::Key_C), QStringList{"acCopyItem", "acCopyText", "acCopyRecords"}},
              std::pair{Key(Qt::ControlModifier, Qt::Key_V),
                        QStringList{"acPasteItem", "acPasteText", "acPasteRecords"}}}) {
            // In the filter row all the shared keys are withdrawn, so enabled commands hold none
            // of them and the rule below doesn't apply. The terms are the same for each key, hence
            // break instead of continue.
            if (TermsOf(terms).Filter)
                break;
            QString first;
            // Walks the table, not the holders list, because the order of the table decides who
            // comes first. The loop ends at the first match.
            for (int i = 0; i < actions->Count() && first.isEmpty(); ++i)
                if (holders.contains(actions->Items(i)->Name()) && actions->Items(i)->Enabled())
                    first = actions->Items(i)->Name();
            // With no enabled holder there is no entry in owners to compare, as disabled commands
            // were skipped above.
            if (!first.isEmpty())
                QCOMPARE(owners.value(key), first);
        }
    }

    void Captions_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        // One table that is current and selected. Captions depend on the counts: with 0 selected
        // "Reindex Table" stands alone, with 1 it gets the name orders, and with 2 it becomes
        // "Reindex Selected Tables".
        const QStringList table{"CurTable", "CurDeletable", "Tables=1", "Strictable=1", "TablesVt=1", "Deletable=1"};
        QTest::newRow("rename, a table") << table << "acRenameTable"
                                         << "Rename Table orders";
        QTest::newRow("rename, nothing") << QStringList{} << "acRenameTable"
                                         << "Rename Table";
        QTest::newRow("reindex, a table") << table << "acReindexTable"
                                          << "Reindex Table orders";
        QTest::newRow("reindex, none") << QStringList{} << "acReindexTable"
                                       << "Reindex Table";
        QTest::newRow("reindex, two") << QStringList{"Tables=2"} << "acReindexTable"
                                      << "Reindex Selected Tables";
        QTest::newRow("empty, a table") << table << "acEmptyTable"
                                        << "Empty Table orders";
        QTest::newRow("empty, two") << QStringList{"Tables=2", "Deletable=2"} << "acEmptyTable"
                                    << "Empty Selected Tables";
        // Unlike its neighbours this command doesn't name the table; the count only chooses
        // between the singular and plural wording.
        QTest::newRow("strict, one") << table << "acConvertToStrict"
                                     << "Convert to STRICT...";
        QTest::newRow("strict, two") << QStringList{"Strictable=2"} << "acConvertToStrict"
                                     << "Convert Selected Tables to STRICT...";
        QTest::newRow("delete, a table") << table << "acDeleteItem"
                                         << "Delete Table orders";
        QTest::newRow("delete menu, a table") << table << "acDeleteItem_Menu"
                                              << "Delete Table orders";
        QTest::newRow("delete, none") << QStringList{} << "acDeleteItem"
                                      << "Delete";
        // The plural says objects, not tables, although both selected items are tables, because a
        // selection to delete may be mixed.
        QTest::newRow("delete, two tables") << QStringList{"Tables=2", "Deletable=2"} << "acDeleteItem"
                                            << "Delete Selected Objects";
        QTest::newRow("delete menu, two tables") << QStringList{"Tables=2", "Deletable=2"} << "acDeleteItem_Menu"
                                                 << "Delete Selected Objects";
        QTest::newRow("default key, none") << QStringList{} << "acFileSetDefaultEncryptionKey"
                                           << "Set Default Encryption Key";
        QTest::newRow("default key, set") << QStringList{"DefaultKeySet"} << "acFileSetDefaultEncryptionKey"
                                          << "Modify Default Encryption Key";
        // The caption tells what a click would do, so it turns to "Do Not Load" once the extension
        // is in the profile.
        QTest::newRow("extension, not in the profile") << QStringList{"Db", "ExtSel"} << "acExtensionForDatabase"
                                                       << "Load With This Database";
        QTest::newRow("extension, in the profile")
            << QStringList{"Db", "ExtSel", "ExtSelInProfile"} << "acExtensionForDatabase"
            << "Do Not Load With This Database";
    }
    void Captions()
    {
        QFETCH(QStringList, terms);
        QFETCH(QString, command);
        QFETCH(QString, caption);
        TCommandStateTerms state = TermsOf(terms);
        // The name is set in every row, so "rename, nothing" also shows that it stays out of the
        // caption while no table is current.
        state.CurrentObjectName = QStringLiteral("orders");
        state.CurrentObjectKind = state.CurTable ? QStringLiteral("Table") : QString();
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        ApplyCommandState(*actions, state, {});
        QCOMPARE(actions->GetItemByName(command)->Caption(), caption);
    }

    void TheDeleteCaptionNamesAView()
    {
        // CurTable is left out, so the word View has to come from the object's kind and can't be a
        // fixed "Table".
        TCommandStateTerms state = TermsOf({"CurDeletable", "Deletable=1"});
        state.CurrentObjectKind = QStringLiteral("View");
        state.CurrentObjectName = QStringLiteral("recent");
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        ApplyCommandState(*actions, state, {});
        QCOMPARE(actions->GetItemByName(QStringLiteral("acDeleteItem"))->Caption(),
                 QStringLiteral("Delete View recent"));
    }

    void TheKeyCaptionFollowsThePreviousPass()
    {
        const std::unique_ptr<TQeltActionList> actions = NewTable();
        // The reference points into the list and follows its action through all four passes below.
        TQeltAction &key = *actions->GetItemByName(QStringLiteral("acFileSetEncryptionKey"));
        ApplyCommandState(*actions, TermsOf({}), {});
        QVERIFY(!key.Enabled());
        QCOMPARE(key.Caption(), QStringLiteral("Enter Encryption Key"));
        const TCommandStateTerms connected = TermsOf({"Db", "Connected", "SupportsEncryption"});
        // The caption is made before this pass enables the command.
        ApplyCommandState(*actions, connected, {});
        QVERIFY(key.Enabled());
        QCOMPARE(key.Caption(), QStringLiteral("Enter Encryption Key"));
        // Now the command enters the pass already enabled, left so by the pass before, and the
        // caption changes. A situation therefore needs two passes before this caption settles.
        ApplyCommandState(*actions, connected, {});
        QCOMPARE(key.Caption(), QStringLiteral("Set/Modify Encryption Key"));
        // The command was enabled before this pass too, but without Connected there is no open key
        // to modify, so the caption returns at once.
        ApplyCommandState(*actions, TermsOf({"Db", "SupportsEncryption"}), {});
        QCOMPARE(key.Caption(), QStringLiteral("Enter Encryption Key"));
    }

    // --- the real main view model ---

    void TheModelReadsTheTermsOfItsDatabase()
    {
        TTallowinMainViewModel model;
        QStringList failures;
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("orders.db"));
        // The connection is a temporary and ends with this statement, so the model later opens a
        // finished file that already has a table.
        QVERIFY(TTestSQLiteConnection(fileName).Exec(QStringLiteral("create table orders(a)")).isEmpty());
        TCommandStateTerms terms = model.CommandStateTerms();
        QVERIFY(!terms.Db && !terms.AnyDb && terms.D);

        QVERIFY(
            model.MetadataList()->OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("mem"), false, {}, failures));
        // Opening adds the database to the list but doesn't make it current; the terms describe
        // the current metadata, so the case has to select it.
        model.SetCurrentMetadata(model.MetadataList()->Items(0));
        terms = model.CommandStateTerms();
        QVERIFY(terms.Db && terms.AnyDb && terms.Mem && !terms.FileBacked && !terms.InTx);

        QVERIFY(model.MetadataList()->OpenDatabase(fileName, QStringLiteral("orders"), false, {}, failures));
        // Index 1, because the in-memory database opened first is still in the list at 0.
        model.SetCurrentMetadata(model.MetadataList()->Items(1));
        TDLSQLiteDatabase &database = *model.MetadataList()->Items(1)->Database();
        database.Attach(QStringLiteral(":memory:"), QStringLiteral("other"));
        // Reads the list of databases again after the attach, so that "other" is in it when the
        // terms are gathered.
        database.RefreshDatabases();
        // Blanks around the statement don't hide it, so Sql holds, while the line below consists
        // of blanks alone and leaves Line false.
        model.SetSelectedSQL(QStringLiteral("  select 1 "));
        model.SetCurrentSQLLine(QStringLiteral("   "));
        model.SetScript(QStringLiteral("print(1)"));
        model.SetDesignModified(true);
        terms = model.CommandStateTerms();
        QVERIFY(terms.Db && !terms.Mem && terms.FileBacked && terms.Att && terms.Sql && !terms.Line);
        // There is a script but no language chosen yet; ScriptReady needs both and turns true once
        // Lua is set.
        QVERIFY(!terms.ScriptReady && !terms.D);
        model.SetScriptLanguage(QStringLiteral("Lua"));
        QVERIFY(model.CommandStateTerms().ScriptReady);
        // The folder is declared after the model and is therefore removed before it, so the
        // database file has to be closed by now.
        model.MetadataList()->CloseAllDatabases();
    }

    void TheModelClassifiesTheSelection()
    {
        TTallowinMainViewModel model;
        TSQLiteTableInfo table;
        table.SetTableName(QStringLiteral("orders"));
        TSQLiteTableInfo strictTable;
        strictTable.SetStrict(true);
        TSQLiteIndexInfo index;
        TSQLiteViewInfo view;
        QList<QObject *> selection{&table, &index};
        TTallowinMainViewModel::TCommandStateSources sources;
        // Captures the list by reference, so assigning a new selection further down reaches the
        // model without setting the sources again.
        sources.Selection = [&selection]() { return selection; };
        model.SetCommandStateSources(sources);
        model.SetCurrentObject(&table);

        TCommandStateTerms terms = model.CommandStateTerms();
        // The index is what makes AllSelectedAreObjects false. It also adds nothing to the counts,
        // so two selected items give one table and one deletable object.
        QVERIFY(terms.SelectionExists && !terms.AllSelectedAreObjects && terms.CurTable && terms.CurDeletable);
        QCOMPARE(terms.SelectedTables, 1);
        QCOMPARE(terms.SelectedDeletable, 1);
        QCOMPARE(terms.CurrentObjectKind, QStringLiteral("Table"));
        QCOMPARE(terms.CurrentObjectName, QStringLiteral("orders"));

        // Two tables and a view: the tables count is 2, strictable is 1 because strictTable is
        // strict already, and all 3 can be deleted.
        selection = {&table, &strictTable, &view};
        terms = model.CommandStateTerms();
        QVERIFY(terms.AllSelectedAreObjects);
        QCOMPARE(terms.SelectedTables, 2);
        QCOMPARE(terms.SelectedStrictable, 1);
        QCOMPARE(terms.SelectedTablesVt, 2);
        QCOMPARE(terms.SelectedDeletable, 3);
        // The table is destroyed before the model, so the model must not go on pointing at it.
        model.SetCurrentObject(nullptr);
    }

    void TheModelAsksItsSourcesForTheFocusedControl()
    {
        TTallowinMainViewModel model;
        QObject grid;
        QObject control;
        TTallowinMainViewModel::TCommandStateSources sources;
        sources.IsFilterRowFocused = [&grid](QObject *focusedGrid) { return focusedGrid == &grid; };
        sources.HasEditTarget = [&control](QObject *focused) { return focused == &control; };
        // Answers true whatever it is asked, so the false TreeFocus below shows that the model
        // needs an active control before this answer counts.
        sources.IsTreeControl = [](QObject *) { return true; };
        sources.FindTarget = [](QObject *) { return TFindAbilities{true, true, false, false, false}; };
        sources.ClipboardHasObjects = []() { return true; };
        sources.DbProperties = []() { return TDbPropertiesState{false, true, false}; };
        model.SetCommandStateSources(sources);
        TCommandStateTerms terms = model.CommandStateTerms();
        QVERIFY(!terms.Filter && !terms.EditTarget && !terms.TreeFocus && !terms.FindTarget.Present);
        // The clipboard and the database properties don't depend on the focus, so their terms hold
        // before any grid or control is set.
        QVERIFY(terms.ClipboardHasObjects && terms.DbProperties.CanCheckpoint);
        model.SetCurrentGrid(&grid);
        model.SetActiveControl(&control);
        terms = model.CommandStateTerms();
        // Setting the grid and the control is the sole change since the last reading, so the model
        // must pass both to the callbacks when it gathers the terms.
        QVERIFY(terms.Filter && terms.EditTarget && terms.TreeFocus && terms.FindTarget.CanFind);
        // The control is a local declared after the model and goes first, so the model has to let
        // go of it.
        model.SetActiveControl(nullptr);
    }

    void TheModelClassifiesTheCurrentField_data()
    {
        // The field type travels as an int and is cast back in the case, so the enum needs no
        // registration as a meta type.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("recNo");
        QTest::addColumn<bool>("blob");
        QTest::addColumn<bool>("textual");
        QTest::newRow("a text") << int(FieldTypes::TFieldType::ftWideString) << false << false << true;
        // A blob counts as textual as well, so both its image and its text can be opened; a number
        // is neither.
        QTest::newRow("a blob") << int(FieldTypes::TFieldType::ftBlob) << false << true << true;
        QTest::newRow("a picture") << int(FieldTypes::TFieldType::ftGraphic) << false << true << true;
        QTest::newRow("a number") << int(FieldTypes::TFieldType::ftInteger) << false << false << false;
        QTest::newRow("the record number") << int(FieldTypes::TFieldType::ftInteger) << true << false << false;
    }
    void TheModelClassifiesTheCurrentField()
    {
        QFETCH(int, type);
        QFETCH(bool, recNo);
        QFETCH(bool, blob);
        QFETCH(bool, textual);
        TTallowinMainViewModel model;
        TField field(static_cast<FieldTypes::TFieldType>(type));
        // The name alone marks the record-number column: both integer rows have the same type and
        // differ only here.
        field.SetFieldName(recNo ? RecordNumberFieldName : QStringLiteral("amount"));
        TTallowinMainViewModel::TCommandStateSources sources;
        sources.CurrentField = [&field]() { return &field; };
        // Whether a field is numeric is decided by this callback, not by the model, so the record
        // number counts as numeric too.
        sources.IsNumericField = [](const TField *current) {
            return current->DataType() == FieldTypes::TFieldType::ftInteger;
        };
        model.SetCommandStateSources(sources);
        const TCommandStateTerms terms = model.CommandStateTerms();
        QCOMPARE(terms.NotRecNo, !recNo);
        QCOMPARE(terms.Blob, blob);
        QCOMPARE(terms.Textual, textual);
        QCOMPARE(terms.Numeric, type == int(FieldTypes::TFieldType::ftInteger));
        // Without a field there is no record-number column, so null must be accepted and answered
        // with false.
        QVERIFY(!IsRecNoField(nullptr));
    }

    void OnTheModelACommandAwaitingItsHandlerStaysDisabled()
    {
        TTallowinMainViewModel model;
        QStringList failures;
        QVERIFY(
            model.MetadataList()->OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("mem"), false, {}, failures));
        model.SetCurrentMetadata(model.MetadataList()->Items(0));
        // Unlike the cases above, this goes through the model, which has to bring in the set of
        // commands awaiting handlers by itself.
        model.EnableActions();
        const TQeltActionList &actions = *model.Actions();
        QVERIFY(model.CommandStateTerms().Db);
        // With Db holding the rules would enable acNewTable, as the in-memory row of EnabledRules
        // shows; it is off because it awaits its handler.
        QVERIFY(!actions.GetItemByName(QStringLiteral("acNewTable"))->Enabled());
        QVERIFY(actions.GetItemByName(QStringLiteral("acBrowseExtensions"))->Enabled());
        QVERIFY(actions.GetItemByName(QStringLiteral("acLoadExtension"))->Enabled());
        QVERIFY(actions.GetItemByName(QStringLiteral("acViewSQLTab"))->Enabled());
        model.MetadataList()->CloseAllDatabases();
    }

    void SaveShortcutFollowsTheSelectedTab()
    {
        TTallowinMainViewModel model;
        // Both save commands want Ctrl+S, so the selected tab decides which gets it, and the other
        // has to drop it in the same step.
        const int save = Key(Qt::ControlModifier, Qt::Key_S);
        TQeltAction &sqlSave = *model.Actions()->GetItemByName(QStringLiteral("acSaveSQLScript"));
        TQeltAction &scriptSave = *model.Actions()->GetItemByName(QStringLiteral("acSaveScript"));
        model.SetSelectedViewModel(model.FindTab(TTallowinSQLTabStandIn::staticMetaObject));
        QCOMPARE(sqlSave.Shortcut(), save);
        QCOMPARE(scriptSave.Shortcut(), 0);
        model.SetSelectedViewModel(model.FindTab(TTallowinScriptingViewModel::staticMetaObject));
        QCOMPARE(sqlSave.Shortcut(), 0);
        QCOMPARE(scriptSave.Shortcut(), save);
        // This tab has nothing to save, so neither command may keep the key from the tab selected
        // before.
        model.SetSelectedViewModel(model.FindTab(FixedTabClass(TTallowinDDLTabStandIn::staticMetaObject)));
        QCOMPARE(sqlSave.Shortcut(), 0);
        QCOMPARE(scriptSave.Shortcut(), 0);
    }

    void Descriptions()
    {
        TTallowinMainViewModel model;
        model.RefreshDescriptions();
        QCOMPARE(model.DatabaseDescription(), QStringLiteral("No database"));
        QCOMPARE(model.FileDescription(), QString());
        QCOMPARE(model.ItemDescription(), QString());

        QStringList failures;
        QVERIFY(
            model.MetadataList()->OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("mem"), false, {}, failures));
        model.SetCurrentMetadata(model.MetadataList()->Items(0));
        model.RefreshDescriptions();
        QCOMPARE(model.DatabaseDescription(), QStringLiteral("Database: mem"));
        // An in-memory database has no file, which is shown as a placeholder; the empty text is
        // kept for having no database at all.
        QCOMPARE(model.FileDescription(), QStringLiteral("File: <none>"));

        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("db1.db"));
        QVERIFY(TTestSQLiteConnection(fileName).Exec(QStringLiteral("create table orders(a)")).isEmpty());
        // The third argument opens the file read-only, which the database description then has to
        // mention.
        QVERIFY(model.MetadataList()->OpenDatabase(fileName, QStringLiteral("db1"), true, {}, failures));
        model.SetCurrentMetadata(model.MetadataList()->Items(1));
        model.RefreshDescriptions();
        QCOMPARE(model.DatabaseDescription(), QStringLiteral("Database: db1 (read-only)"));
        QCOMPARE(model.FileDescription(), QStringLiteral("File: ") + fileName);

        // The item description follows the current object a moment after it changes.
        TSQLiteTableInfo table;
        table.SetTableName(QStringLiteral("orders"));
        model.SetCurrentObject(&table);
        // Still empty right after the change, since the update is delayed. QTRY_COMPARE on the
        // next line keeps the event loop running until it arrives.
        QCOMPARE(model.ItemDescription(), QString());
        QTRY_COMPARE(model.ItemDescription(), QStringLiteral("Table: orders"));
        model.SetCurrentObject(nullptr);
        // Clearing the object is delayed in the same way, so the case waits for that as well.
        QTRY_COMPARE(model.ItemDescription(), QString());
        model.MetadataList()->CloseAllDatabases();
    }

    void TheTreePopupUpdatesAtOnce()
    {
        TTallowinMainViewModel model;
        // Taken as a starting value because constructing the model may already have run updates;
        // the case needs the difference.
        const int before = model.EnableActionsCount();
        model.TreePopupMenuPopup(&model);
        // Compared without returning to the event loop, so the popup has to update the commands
        // itself before its menu is drawn.
        QCOMPARE(model.EnableActionsCount(), before + 1);
        QVERIFY(model.CommandStateTerms().TreeMenu);
        model.TreePopupMenuCloseUp(&model);
        QVERIFY(!model.CommandStateTerms().TreeMenu);
    }

    void EncryptionSupportFollowsTheLibrary()
    {
        TTallowinMainViewModel model;
        // Confirms the library that init chose; the counts below mean nothing if another one is
        // loaded.
        QCOMPARE(ProcessDriver().DLLFileName(), QStringLiteral("libsqlite3.so.0"));
        QVERIFY(!model.SupportsEncryption());
        TPropertyCounter supports(model, QStringLiteral("SupportsEncryption"));
        model.EnableActions();
        // An update that finds the same answer must not announce the property, or its observers
        // would run on each refresh.
        QCOMPARE(supports.Count, 0);
        QVERIFY(!model.Actions()->GetItemByName(QStringLiteral("acFileSetEncryptionKey"))->Visible());
        QVERIFY(!model.Actions()->GetItemByName(QStringLiteral("acFileSetDefaultEncryptionKey"))->Visible());

        // SQLCipher stays loaded to the end: unloading it again leaves its exit handlers dangling.
        model.SetSQLiteLibrary(QStringLiteral("libsqlcipher.so.0"));
        QVERIFY(model.SupportsEncryption());
        // Compared with the driver's own answer instead of a fixed value, because it depends on
        // the SQLCipher that is installed.
        QVERIFY(model.SupportsEncryptionV2() == ProcessDriver().sqlite3drv_supports_encryption_v2());
        QCOMPARE(supports.Count, 1);
        model.EnableActions();
        model.UpdateEncryptionSupport();
        // Still 1 after two further updates: only the change from unsupported to supported was
        // announced.
        QCOMPARE(supports.Count, 1);
        QVERIFY(model.Actions()->GetItemByName(QStringLiteral("acFileSetEncryptionKey"))->Visible());
        QVERIFY(model.Actions()->GetItemByName(QStringLiteral("acFileSetDefaultEncryptionKey"))->Visible());
    }
};

QTEST_MAIN(TCommandStateTest)
#include "TCommandStateTest.moc"
