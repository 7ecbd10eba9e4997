/*
 * Defines the commands of the application and the menus that offer them. FillMainCommandTable
 * turns a static table into actions, asking the caller's factory for a handler where the row wants
 * one. The menu builders describe their content as rows and give them to AddItems, which empties
 * the menu and refills it in one update block. Commands and menu items meet only through the
 * action name, a plain string that nothing here checks, so a renamed command has to be renamed in
 * the table, in the menu rows and in CommandsAwaitingHandlers.
 */
#include "shell/MainCommandTable.h"

#include "ui/Localization.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/TQeltMenu.h"

#include <QKeyCombination>
#include <QScopeGuard>

#include <initializer_list>
#include <vector>

namespace Tallowin {

namespace {

// Gives the integer that the Shortcut column of the command table holds: the key code with the
// modifier bits set above it. For Key_C (0x43) and the control modifier (0x04000000) the result is
// 0x04000043. On macOS Qt maps this modifier to the Command key, so the same row gives the usual
// shortcut there.
int CtrlKey(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier, key).toCombined();
}

// As CtrlKey, with the shift bit. Key_F5 (0x01000034) and the shift modifier (0x02000000) give
// 0x03000034, which differs from the plain F5 in the table by that one bit; this is how Execute
// SQL and its current-line form share a key.
int ShiftKey(Qt::Key key)
{
    return QKeyCombination(Qt::ShiftModifier, key).toCombined();
}

// The add and subtract keys of the numeric keypad.
int CtrlKeypadKey(Qt::Key key)
{
    // The keypad bit makes this another shortcut than Ctrl with the plus or minus of the main key
    // block: Key_Plus (0x2B) becomes 0x2400002B here and would be 0x0400002B without it. Dropping
    // the bit would move the font size commands to the other keys.
    return QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, key).toCombined();
}

// The bare key with no modifier bits, so the value equals int(Qt::Key_Delete). Two rows of the
// command table use it, acDeleteItem and acDeleteText; acDeleteItem_Menu has the same caption but
// deliberately no shortcut in its row.
const int KeyDelete = QKeyCombination(Qt::Key_Delete).toCombined();

// Selects the call AddItems makes for a row, and with it the columns that count. Item and
// FixedCaption use the name, parent, action and caption, and differ in whether the caption is
// localized. SubItem uses the name, parent, caption and image. Separator uses the parent alone. A
// value in a column that the kind does not use is silently ignored.
enum class TItemKind { Item, FixedCaption, SubItem, Separator };

/// One menu item: a command item (a caption of its own is localized, except the fixed ones), a
/// submenu entry or a separator. Empty texts stand for none.
struct TItemRow
{
    // Decides how the remaining columns are read, so it is the first thing to check when a caption
    // or an image of a row does not show up.
    TItemKind Kind;
    // What child rows repeat in ParentName to be placed under this item. The same name may occur
    // in several menus, since each builder fills a menu of its own; miNewTable, for example, is in
    // the main menu, the toolbar menu and the tree popup. Separators leave it empty.
    const char *Name;
    // Empty for the top level of the menu, otherwise the Name of the item that holds this one. In
    // the row lists below a parent comes before its children, and a new submenu should keep that
    // order, because rows are added strictly from first to last.
    const char *ParentName;
    // The Name of a row in the command table. Empty on rows that merely hold others, such as
    // miFile, and on submenu entries and separators.
    const char *ActionName;
    // The English source text, which is also what Localize is given, so a change of wording here
    // changes the text that is looked up. Most command rows leave it empty and pass an empty
    // caption on.
    const char *Caption;
    // Read for SubItem rows alone. The other kinds leave it empty; the image of a command is given
    // once, in the command table.
    const char *ImageName;
};

using TItemRows = std::vector<TItemRow>;

// The groups of items that several menus share.
TItemRows PrintingRows()
{
    // The submenu entry comes first and the four commands name it as their parent, so the group
    // adds a single visible entry to a menu. It brings no separators: each builder that uses it
    // puts its own around it. A change here reaches the six popup menus that include the group.
    return {
        {TItemKind::SubItem, "miPrinting", "", "", "Printing", "pngPrint"},
        {TItemKind::Item, "miPrint", "miPrinting", "acPrint", "", ""},
        {TItemKind::Item, "miPreview", "miPrinting", "acPreview", "", ""},
        {TItemKind::Item, "miPrintSetup", "miPrinting", "acPrintSetup", "", ""},
        {TItemKind::Item, "miPageSetup", "miPrinting", "acPageSetup", "", ""},
    };
}

// The Export submenu of the two data popups. The captions are short because the submenu title
// already says "Export to": acExportToHTML is "Export To HTML" in the command table and "HTML"
// here. The main menu lists the same commands with rows of its own, so a new export format has to
// be added there too.
TItemRows ExportRows()
{
    // These are Item rows, so even captions that look like plain format names go through Localize.
    return {
        {TItemKind::SubItem, "miExport", "", "", "Export to", "pngTableExport"},
        {TItemKind::Item, "miExportToHTML", "miExport", "acExportToHTML", "HTML", ""},
        {TItemKind::Item, "miExportToXML", "miExport", "acExportToXML", "XML", ""},
        {TItemKind::Item, "miExportToJSON", "miExport", "acExportToJSON", "JSON", ""},
        {TItemKind::Item, "miExportToExcel", "miExport", "acExportToExcel", "Excel", ""},
        {TItemKind::Item, "miExportToODS", "miExport", "acExportToODS", "Open Document Spreadsheet (ODS)", ""},
        {TItemKind::Item, "miExportToTextFile", "miExport", "acExportToTextFile", "Text File (CSV, TSV)", ""},
        {TItemKind::Item, "miExportToSQL", "miExport", "acExportToSQL", "SQL", ""},
    };
}

/// Find, next and previous, and with withReplace the replace command.
TItemRows FindRows(bool withReplace)
{
    // The parent is empty, so unlike the printing and export groups these items stand directly in
    // the menu that includes them and take one line each.
    TItemRows rows{
        {TItemKind::Item, "miFind", "", "acFind", "", ""},
        {TItemKind::Item, "miFindNext", "", "acFindNext", "", ""},
        {TItemKind::Item, "miFindPrev", "", "acFindPrev", "", ""},
    };
    // The data popups pass false, and the SQL, scripting, script output and text popups pass true.
    // Appending keeps Replace last, after the three search commands, so the common part looks the
    // same in all of them.
    if (withReplace)
        rows.push_back({TItemKind::Item, "miReplace", "", "acReplace", "", ""});
    // Three rows without the replace command, four with it. The caller gets a list of its own, so
    // nothing is shared between menus.
    return rows;
}

/// Clears the menu and adds the groups of rows in order inside one update block, closed however
/// the filling ends.
void AddItems(TQeltMenu &menu, std::initializer_list<TItemRows> groups)
{
    // Opened before Clear, so that emptying and refilling count as one change and not as a run of
    // small ones.
    menu.BeginUpdate();
    // Set up right after the block is opened and before anything else can raise. If a later call
    // throws, the guard still closes the block while the exception passes on; the menu then holds
    // the rows added so far, not its earlier content.
    const auto endUpdate = qScopeGuard([&menu]() { menu.EndUpdate(); });
    // Makes the builders repeatable: a second call for the same menu replaces the items and does
    // not double them. It also means that anything added to the menu by other code is gone after a
    // rebuild and has to be added again.
    menu.Clear();
    // The groups are read by reference straight from the braced list at the call, which lives
    // until AddItems returns. Their order is the order in the menu; the borders between groups
    // leave no trace, so a visible division needs a separator row.
    for (const TItemRows &rows : groups)
        for (const TItemRow &row : rows) {
            // Item, parent and action names are plain ASCII identifiers, for which Latin-1 is
            // exact and cheap. They are compared as text and never localized.
            const QString name = QLatin1String(row.Name);
            // An empty parent text becomes an empty string, the mark for the top level.
            const QString parent = QLatin1String(row.ParentName);
            // Captions are decoded as UTF-8, since they are text for the user and may one day hold
            // characters outside ASCII, where Latin-1 would give wrong letters.
            const QString caption = QString::fromUtf8(row.Caption);
            // There is no default label, so a compiler that warns about unhandled enumerators
            // points here when TItemKind gets a new value. Without a case of its own such a row
            // would add nothing.
            switch (row.Kind) {
            case TItemKind::Separator:
                // The parent matters here too: a separator row with "miFile" is placed inside the
                // File menu, while one with an empty parent lies at the top level, even when the
                // row before it belongs to a submenu.
                menu.AddSeparator(parent);
                break;
            case TItemKind::SubItem:
                // The one call that passes an image. No action goes with it, as the entry serves
                // to open its children. The caption is localized without a test for empty text, so
                // a submenu row is expected to have one.
                menu.AddSubItem(name, parent, Localize(caption), QLatin1String(row.ImageName));
                break;
            case TItemKind::FixedCaption:
                // The caption goes in as written. It is used for the SQL keywords SELECT, UPDATE,
                // INSERT and DELETE, which must read the same in every language.
                menu.Add(name, parent, QLatin1String(row.ActionName), caption);
                break;
            case TItemKind::Item:
                // Localize is asked only when the row has a text. miPrint, with none, hands over
                // an empty QString; miExportToHTML hands over the localized "HTML" in place of the
                // longer text of its command.
                menu.Add(name, parent, QLatin1String(row.ActionName),
                         caption.isEmpty() ? QString() : Localize(caption));
                break;
            }
        }
}

} // namespace

// Rebuilds the whole action list from the table below. The factory is called with the action name
// once for each row whose HasHandler is true, in table order and while the update block is open,
// so it should not expect a complete list at that moment. An exception from it passes on to the
// caller and leaves the list partly filled.
void FillMainCommandTable(TQeltActionList &actions, const TCommandHandlerFactory &handlerFor)
{
    // Covers the clearing as well as the adding, in the same way as AddItems does for menus.
    actions.BeginUpdate();
    // Needed because the loop calls code of the caller: should handlerFor raise, the update block
    // must not stay open on the list.
    const auto endUpdate = qScopeGuard([&actions]() { actions.EndUpdate(); });
    // Starts from an empty list, so that a second fill does not add the same names again. Whatever
    // was set on the actions of an earlier fill, apart from what this table provides, has to be
    // set anew.
    actions.Clear();
    // One command: how it is named, shown and triggered. The struct is local because the table is
    // its only use; the texts are kept as literals and become QStrings when the list is filled.
    struct TCommandRow
    {
        // The key by which menu rows, the handler factory and CommandsAwaitingHandlers refer to
        // the command. Unique within the table, even where two commands share a caption, as
        // acCloseSQLTab and acCloseSQLTabFromTab do.
        const char *Name;
        // English source text, localized at every fill. It may differ from what a particular menu
        // shows, because a menu row can bring its own caption.
        const char *Caption;
        // Empty for commands without a picture, such as acFileDetach; it is passed on as an empty
        // string. Several commands may share one image.
        const char *ImageName;
        // Zero means no shortcut. Otherwise it is a key code, with the modifier bits added by the
        // helper functions above or, as with int(Qt::Key_F5), with none.
        int Shortcut;
        // True asks the factory for a handler; false adds the command without one and does not
        // call the factory for it. The false rows form one run from acDatabaseRefresh to
        // acCancelDbProperties, the maintenance and property commands of a database.
        bool HasHandler;
        // A longer explanation, or null when there is none. The line breaks inside the texts are
        // placed by hand, and since the whole text is what Localize is given, moving a break makes
        // it a different source text.
        const char *Description;
    };
    // Built on the first call and kept, so later fills reuse it; nothing localized is stored in
    // it. The order of rows matters where a shortcut occurs more than once: Ctrl+C is used by
    // acCopyItem, acCopyText and acCopyRecords, Ctrl+V by the three matching paste commands and
    // Delete by acDeleteItem and acDeleteText. Put a new command beside its relatives and do not
    // sort the table.
    static const TCommandRow rows[] = {
        {"acFileNew", "New Database", "pngFileNew", 0, true, nullptr},
        {"acFileNewMemory", "New In-Memory Database", "pngFileNew", 0, true, nullptr},
        {"acFileOpen", "Open Database", "pngFileOpen", 0, true, nullptr},
        {"acFileOpenDemo", "Open Demo Database", "pngFileOpen", 0, true, nullptr},
        {"acFileClose", "Close Database", "pngFileClose", 0, true, nullptr},
        {"acFileCloseAll", "Close All Databases", "pngFileCloseAll", 0, true, nullptr},
        {"acFileRenameAlias", "Rename Database Alias", "pngRenameDatabase", 0, true, nullptr},
        {"acFileAttach", "Attach Database", "pngFileAttach", 0, true, nullptr},
        {"acFileDetach", "Detach Database", "", 0, true, nullptr},
        {"acFileSetEncryptionKey", "Set/Modify Encryption Key", "pngFileSetEncryptionKey", 0, true, nullptr},
        {"acFileSetDefaultEncryptionKey", "Set Default Encryption Key", "pngFileSetEncryptionKey", 0, true, nullptr},
        {"acFileExit", "Exit", "pngFileExit", 0, true, nullptr},
        {"acViewTreePanel", "Tree panel", "pngTree", 0, true, nullptr},
        {"acViewDatabaseTab", "Database tab", "pngTab", 0, true, nullptr},
        {"acViewExtensionsTab", "Extensions tab", "pngTab", 0, true, nullptr},
        {"acViewSchemaTab", "Schema tab", "pngTab", 0, true, nullptr},
        {"acViewDataTab", "Data tab", "pngTab", 0, true, nullptr},
        {"acViewDDLTab", "DDL tab", "pngTab", 0, true, nullptr},
        {"acViewDesignTab", "Design tab", "pngTab", 0, true, nullptr},
        {"acViewSQLBuilderTab", "SQL Builder tab", "pngTab", 0, true, nullptr},
        {"acViewSQLTab", "SQL tab", "pngTab", 0, true, nullptr},
        {"acViewScriptingTab", "Scripting tab", "pngTab", 0, true, nullptr},
        {"acDatabaseRefresh", "Refresh", "pngDatabaseRefresh", 0, false, nullptr},
        {"acIntegrityCheck", "Integrity Check", "pngDatabaseCheck", 0, false,
         "Look for damage: pages, indexes, orphaned foreign keys,\nand views and triggers naming things that are "
         "gone."},
        {"acVacuum", "Vacuum", "pngDatabaseVacuum", 0, false,
         "Rebuild the whole file, reclaiming free pages and\nstoring the data in order."},
        {"acVacuumInto", "Vacuum Into...", "pngDatabaseVacuum", 0, false,
         "Write a compacted copy to another file, leaving this one\nas it is. The only way to compact a read-only "
         "database."},
        {"acReindexAllTables", "Reindex All Tables", "pngReindexAllTables", 0, false,
         "Rebuild every index from the table data. The repair for\nan index out of step with its table."},
        {"acAnalyze", "Analyze", "pngChart", 0, false,
         "Record what the query planner needs to choose between\na table's indexes."},
        {"acOptimize", "Optimize", "pngChart", 0, false,
         "Analyze, but only the tables that would gain by it.\nThe one to run habitually."},
        {"acIncrementalVacuum", "Incremental Vacuum", "pngDatabaseVacuum", 0, false,
         "Release the free pages without rewriting the file.\nOnly on a database created with auto_vacuum = "
         "incremental."},
        {"acCheckpointPassive", "Passive", "", 0, false, nullptr},
        {"acCheckpointFull", "Full", "", 0, false, nullptr},
        {"acCheckpointRestart", "Restart", "", 0, false, nullptr},
        {"acCheckpointTruncate", "Truncate", "", 0, false, nullptr},
        {"acRepair", "Repair", "pngDatabaseRepair", 0, false,
         "Copy what can still be read into a new database, through\nSQL. For a file whose schema still parses."},
        {"acRecover", "Recover", "pngDatabaseRepair", 0, false,
         "Read the file page by page rather than through SQL,\nreaching rows no query can. Rebuilds the schema."},
        {"acBackup", "Backup", "pngDatabaseBackup", 0, false,
         "Copy the database to another file while it stays in use."},
        {"acApplyDbProperties", "Apply", "pngApply", 0, false, nullptr},
        {"acCancelDbProperties", "Cancel", "pngCancel", 0, false, nullptr},
        {"acLoadExtension", "Load Extension", "pngFileLoadExtension", 0, true, nullptr},
        {"acUnloadExtension", "Unload Extension", "pngUnloadExtension", 0, true, nullptr},
        {"acExtensionForDatabase", "Load With This Database", "", 0, true, nullptr},
        {"acBrowseExtensions", "Available Extensions...", "pngBrowseExtensions", 0, true, nullptr},
        {"acDataTransferWizard", "Data Transfer Wizard", "pngDataTransferWizard", 0, true, nullptr},
        {"acImportTextFile", "Import Text File (CSV, TSV)", "pngTableImport", 0, true, nullptr},
        {"acImportJSONFile", "Import JSON File", "pngTableImport", 0, true, nullptr},
        {"acImportXMLFile", "Import XML File", "pngTableImport", 0, true, nullptr},
        {"acImportHTMLFile", "Import HTML File", "pngTableImport", 0, true, nullptr},
        {"acImportODSFile", "Import Spreadsheet (ODS, XLSX, XLS)", "pngTableImport", 0, true, nullptr},
        {"acExportToHTML", "Export To HTML", "pngTableExport", 0, true, nullptr},
        {"acExportToXML", "Export To XML", "pngTableExport", 0, true, nullptr},
        {"acExportToJSON", "Export To JSON", "pngTableExport", 0, true, nullptr},
        {"acExportToExcel", "Export To Excel (XLS, XLSX)", "pngTableExport", 0, true, nullptr},
        {"acExportToODS", "Export To Open Document Spreadsheet (ODS)", "pngExportToODS", 0, true, nullptr},
        {"acExportToTextFile", "Export To Text File (CSV, TSV)", "pngTableExport", 0, true, nullptr},
        {"acExportToSQL", "Export To SQL", "pngExportToSQL", 0, true, nullptr},
        {"acNewTable", "New Table", "pngNewTable", 0, true, nullptr},
        {"acNewView", "New View", "pngNewView", 0, true, nullptr},
        {"acNewVirtualTable", "New Virtual Table", "pngNewVirtualTable", 0, true, nullptr},
        {"acRenameTable", "Rename Table", "pngRenameTable", 0, true, nullptr},
        {"acReindexTable", "Reindex Table", "pngReindexTable", 0, true, nullptr},
        {"acConvertToStrict", "Convert to STRICT...", "pngConvertToStrict", 0, true, nullptr},
        {"acEmptyTable", "Empty Table", "pngEmptyTable", 0, true, nullptr},
        {"acDeleteItem", "Delete", "pngDeleteItem", KeyDelete, true, nullptr},
        {"acDeleteItem_Menu", "Delete", "pngDeleteItem", 0, true, nullptr},
        {"acCopyItem", "Copy", "pngCopy", CtrlKey(Qt::Key_C), true, nullptr},
        {"acPasteItem", "Paste", "pngPaste", CtrlKey(Qt::Key_V), true, nullptr},
        {"acClearText", "Clear", "pngClear", 0, true, nullptr},
        {"acCutText", "Cut", "pngCut", CtrlKey(Qt::Key_X), true, nullptr},
        {"acCopyText", "Copy", "pngCopy", CtrlKey(Qt::Key_C), true, nullptr},
        {"acPasteText", "Paste", "pngPaste", CtrlKey(Qt::Key_V), true, nullptr},
        {"acSelectAllText", "Select All", "pngSelectAll", CtrlKey(Qt::Key_A), true, nullptr},
        {"acDeleteText", "Delete", "pngDeleteItem", KeyDelete, true, nullptr},
        {"acRecordEditor", "Record Editor", "pngRecordEditor", 0, true, nullptr},
        {"acTextEditor", "Text Editor", "pngTextEditor", 0, true, nullptr},
        {"acJsonEditor", "JSON Editor", "pngTextEditor", 0, true, nullptr},
        {"acNumericEditor", "Numeric Editor", "pngTextEditor", 0, true, nullptr},
        {"acValueInspector", "Value Inspector", "pngRecordEditor", 0, true, nullptr},
        {"acImageEditor", "Image Editor", "pngImageEditor", 0, true, nullptr},
        {"acHexEditor", "Hex Editor", "pngHexEditor", 0, true, nullptr},
        {"acToggleCellSelect", "Switch to Cell Select Mode", "", 0, true, nullptr},
        {"acSetCellsToValue", "Set Cells To Value", "pngSetCellsToValue", 0, true, nullptr},
        {"acSetCellsToNull", "Set Cells To Null", "pngSetCellsToNull", 0, true, nullptr},
        {"acDeleteSelectedRows", "Delete Selected Rows", "pngDeleteItem", 0, true, nullptr},
        {"acSelectColumns", "Select Columns", "pngSelectColumns", 0, true, nullptr},
        {"acGenerateRandomData", "Generate Random Data", "pngGenerateRandomData", 0, true, nullptr},
        {"acCopyRecords", "Copy Records", "pngCopy", CtrlKey(Qt::Key_C), true, nullptr},
        {"acPasteRecords", "Paste Records", "pngPaste", CtrlKey(Qt::Key_V), true, nullptr},
        {"acCloneRecord", "Clone Record", "pngCopy", 0, true, nullptr},
        {"acShowCustomFormatDialog", "Custom Format Cells", "", 0, true, nullptr},
        {"acPrint", "Print", "pngPrint", 0, true, nullptr},
        {"acPreview", "Preview", "pngPreview", 0, true, nullptr},
        {"acPrintSetup", "Print Setup", "pngPrintSetup", 0, true, nullptr},
        {"acPageSetup", "Page Setup", "pngPageSetup", 0, true, nullptr},
        {"acViewSQLResults", "Show results window", "pngTab", 0, true, nullptr},
        {"acFormatSQL", "Format SQL", "pngFormatSQL", 0, true,
         "Lay the statement out again: keywords, indentation\nand line breaks."},
        {"acExecuteSQL", "Execute SQL", "pngExecuteSQL", int(Qt::Key_F5), true,
         "Run every statement in order, showing the results of\nthe last one that returns rows."},
        {"acExecuteCurrentSQLLine", "Execute SQL (current line)", "pngExecuteSQL", ShiftKey(Qt::Key_F5), true,
         "Run the line the cursor is on and nothing else."},
        {"acExecuteCurrentSQLStatement", "Execute SQL (current statement)", "pngExecuteSQL", CtrlKey(Qt::Key_F5), true,
         "Run the statement the cursor is in, however many\nlines it covers."},
        {"acExplainQueryPlan", "Explain Query Plan", "pngExplainQueryPlan", CtrlKey(Qt::Key_L), true,
         "Show which indexes SQLite would use and which tables it\nwould scan, without running the statement."},
        {"acBuildSQL", "Build SQL", "pngBuildSQL", int(Qt::Key_F4), true,
         "Open the statement in the visual query builder."},
        {"acBuildAndExecuteSQL", "Build and Execute SQL", "pngBuildAndExecuteSQL", int(Qt::Key_F6), true,
         "Build a statement visually and run it."},
        {"acStopQuery", "Stop Query", "pngStopQuery", 0, true,
         "Interrupt the running statement. What it has written\nso far is rolled back."},
        {"acNewSQLTab", "New SQL Tab", "pngNewSQLTab", 0, true,
         "Another editor, with its own results and its own file."},
        {"acCloseSQLTab", "Close SQL Tab", "pngCloseSQLTab", 0, true, nullptr},
        {"acCloseSQLTabFromTab", "Close SQL Tab", "pngCloseSQLTab", 0, true, nullptr},
        {"acCloseOtherSQLTabsFromTab", "Close Other SQL Tabs", "pngCloseSQLTab", 0, true, nullptr},
        {"acOpenSQLScript", "Open SQL Script", "pngLoadSQLScript", 0, true, nullptr},
        {"acSaveSQLScript", "Save SQL Script", "pngSaveSQLScript", CtrlKey(Qt::Key_S), true, nullptr},
        {"acSaveSQLScriptAs", "Save SQL Script as...", "pngSaveSQLScript", 0, true, nullptr},
        {"acFind", "Find...", "pngFind", CtrlKey(Qt::Key_F), true, nullptr},
        {"acFindNext", "Find next...", "pngFindNext", int(Qt::Key_F3), true, nullptr},
        {"acFindPrev", "Find previous...", "pngFindPrev", ShiftKey(Qt::Key_F3), true, nullptr},
        {"acReplace", "Replace...", "pngReplace", CtrlKey(Qt::Key_H), true, nullptr},
        {"acCommentText", "Comment/Uncomment Text", "pngCommentText", CtrlKey(Qt::Key_Slash), true, nullptr},
        {"acLoadIntoSQLBuilder", "Load into SQL builder", "pngLoadSQLScript", 0, true, nullptr},
        {"acSaveLayout", "Save Layout", "pngSaveLayout", 0, true, nullptr},
        {"acLoadLayout", "Load Layout", "pngLoadLayout", 0, true, nullptr},
        {"acBeginTransaction", "Begin Transaction", "pngBeginTransaction", 0, true,
         "Open a transaction. Nothing reaches the file until\nit is committed."},
        {"acSavepoint", "New Savepoint", "pngSavepoint", 0, true, nullptr},
        {"acCommit", "Commit", "pngCommit", 0, true, "Write everything done since the transaction began."},
        {"acReleaseSavepoint", "Release Savepoint", "pngReleaseSavepoint", 0, true, nullptr},
        {"acRollback", "Rollback", "pngRollback", 0, true, "Undo everything done since the transaction began."},
        {"acRollbackToSavepoint", "Rollback To Savepoint", "pngRollbackToSavepoint", 0, true, nullptr},
        {"acNewScript", "New Script", "pngNewScript", 0, true, nullptr},
        {"acExecuteScript", "Execute Script", "pngExecuteScript", 0, true, nullptr},
        {"acOpenScript", "Open Script", "pngLoadScript", 0, true, nullptr},
        {"acSaveScript", "Save Script", "pngSaveScript", 0, true, nullptr},
        {"acSaveScriptAs", "Save Script as...", "pngSaveScript", 0, true, nullptr},
        {"acToolsOptions", "Options", "pngToolsOptions", 0, true, nullptr},
        {"acDatabaseCompare", "Compare...", "pngDatabaseCompare", 0, true, nullptr},
        {"acRunAnalyzer", "Run sqlite3_analyzer", "pngChart", 0, true, nullptr},
        {"acShowOpenStatements", "Open Statements", "pngChart", 0, true, nullptr},
        {"acIncreaseFontSize", "Increase Font Size", "pngIncreaseFontSize", CtrlKeypadKey(Qt::Key_Plus), true, nullptr},
        {"acDecreaseFontSize", "Decrease Font Size", "pngDecreaseFontSize", CtrlKeypadKey(Qt::Key_Minus), true,
         nullptr},
        {"acHelpContents", "Contents", "pngHelpContents", 0, true, nullptr},
        {"acTallowinHomepage", "Tallowin Homepage", "pngTallowinHomepage", 0, true, nullptr},
        {"acSQLiteOnlineHelp", "SQLite Online Help", "pngSQLiteOnlineHelp", 0, true, nullptr},
        {"acSQLiteHomepage", "SQLite Homepage", "pngSQLiteHomepage", 0, true, nullptr},
        {"acSendFeedback", "Send Feedback", "pngSendFeedback", 0, true, nullptr},
        {"acCheckForNewVersion", "Check For New Version", "pngCheckForNewVersion", 0, true, nullptr},
        {"acGenerateSelectStatementToClipboard", "SELECT", "", 0, true, nullptr},
        {"acGenerateUpdateStatementToClipboard", "UPDATE", "", 0, true, nullptr},
        {"acGenerateInsertStatementToClipboard", "INSERT", "", 0, true, nullptr},
        {"acGenerateDeleteStatementToClipboard", "DELETE", "", 0, true, nullptr},
        {"acHelpAbout", "About Tallowin", "pngHelpAbout", 0, true, nullptr},
    };
    // Each row becomes one action, added in table order.
    for (const TCommandRow &row : rows) {
        // Made once and used twice: as the name of the action and as the argument of the factory,
        // so that both see exactly the same text.
        const QString name = QLatin1String(row.Name);
        // Looked up again at each fill, so the actions get whatever Localize answers at that time.
        // There is no test for an empty caption as in AddItems, because every row of the table has
        // one.
        const QString caption = Localize(QString::fromUtf8(row.Caption));
        // The image goes by name as well; the table holds no picture data, and the text is handed
        // to Add unchanged.
        const QString image = QLatin1String(row.ImageName);
        // The conditional evaluates just one side, so handlerFor is not called for a row marked
        // false. For acFileOpen the factory receives "acFileOpen" and its result is stored with
        // the action; for acVacuum the shorter form of Add is used and the action starts without a
        // handler.
        TQeltAction *action = row.HasHandler ? actions.Add(name, caption, image, handlerFor(name), row.Shortcut)
                                             : actions.Add(name, caption, image, row.Shortcut);
        // Null, not empty text, marks the missing description, so rows without one skip both the
        // lookup and the call. acFileNew gets none this way, while acCommit gets its single
        // sentence.
        if (row.Description)
            action->SetDescription(Localize(QString::fromUtf8(row.Description)));
    }
}

// Answers which command names are still listed as awaiting a handler. FillMainCommandTable does
// not consult the set: all names in it belong to rows marked as having a handler, so the factory
// is asked for these commands too and must have an answer for them. Commands whose row says false,
// such as acVacuum, are not listed here.
const QSet<QString> &CommandsAwaitingHandlers()
{
    // Built on the first call; C++ makes that initialization happen once even with several
    // threads. A set has no order and drops duplicates, so the sequence below is for the reader
    // only. The names must be spelled exactly as in the command table, including case, since a
    // lookup compares them as they are.
    static const QSet<QString> names{
        // Database, object, tab, file, tool, grid and text commands.
        QStringLiteral("acDataTransferWizard"),
        QStringLiteral("acImportJSONFile"),
        QStringLiteral("acImportXMLFile"),
        QStringLiteral("acImportHTMLFile"),
        QStringLiteral("acImportODSFile"),
        QStringLiteral("acExportToHTML"),
        QStringLiteral("acExportToXML"),
        QStringLiteral("acExportToExcel"),
        QStringLiteral("acExportToODS"),
        QStringLiteral("acExportToSQL"),
        QStringLiteral("acNewTable"),
        QStringLiteral("acNewView"),
        QStringLiteral("acNewVirtualTable"),
        QStringLiteral("acRenameTable"),
        QStringLiteral("acReindexTable"),
        QStringLiteral("acConvertToStrict"),
        QStringLiteral("acEmptyTable"),
        QStringLiteral("acDeleteItem"),
        QStringLiteral("acDeleteItem_Menu"),
        QStringLiteral("acCopyItem"),
        QStringLiteral("acPasteItem"),
        QStringLiteral("acClearText"),
        QStringLiteral("acCutText"),
        QStringLiteral("acCopyText"),
        QStringLiteral("acPasteText"),
        QStringLiteral("acSelectAllText"),
        QStringLiteral("acDeleteText"),
        QStringLiteral("acRecordEditor"),
        QStringLiteral("acTextEditor"),
        QStringLiteral("acJsonEditor"),
        QStringLiteral("acNumericEditor"),
        QStringLiteral("acValueInspector"),
        QStringLiteral("acImageEditor"),
        QStringLiteral("acHexEditor"),
        QStringLiteral("acSetCellsToNull"),
        // Plain Delete would reach it from the schema tree until acDeleteItem, first in table
        // order, has its handler; the grid's own Ctrl+Delete asks and deletes meanwhile.
        QStringLiteral("acDeleteSelectedRows"),
        QStringLiteral("acSelectColumns"),
        QStringLiteral("acGenerateRandomData"),
        QStringLiteral("acCloneRecord"),
        QStringLiteral("acShowCustomFormatDialog"),
        QStringLiteral("acPrint"),
        QStringLiteral("acPreview"),
        QStringLiteral("acPrintSetup"),
        QStringLiteral("acPageSetup"),
        QStringLiteral("acBuildSQL"),
        QStringLiteral("acBuildAndExecuteSQL"),
        QStringLiteral("acLoadIntoSQLBuilder"),
        QStringLiteral("acSaveLayout"),
        QStringLiteral("acLoadLayout"),
        QStringLiteral("acNewScript"),
        QStringLiteral("acExecuteScript"),
        QStringLiteral("acOpenScript"),
        QStringLiteral("acSaveScript"),
        QStringLiteral("acSaveScriptAs"),
        QStringLiteral("acDatabaseCompare"),
        QStringLiteral("acIncreaseFontSize"),
        QStringLiteral("acDecreaseFontSize"),
        QStringLiteral("acHelpContents"),
        QStringLiteral("acSendFeedback"),
        QStringLiteral("acCheckForNewVersion"),
        QStringLiteral("acGenerateSelectStatementToClipboard"),
        QStringLiteral("acGenerateUpdateStatementToClipboard"),
        QStringLiteral("acGenerateInsertStatementToClipboard"),
        QStringLiteral("acGenerateDeleteStatementToClipboard"),
    };
    // The set lives until the program ends, so callers may keep the reference; it is const, so
    // they cannot strike a name from it.
    return names;
}

// Fills the menu bar. The top-level titles, such as miFile and miView, are ordinary Item rows with
// a caption and no action, and become menus because later rows name them as their parent.
// miCheckpointWAL does the same one level down, inside miDatabase. To move a command to another
// menu, change its ParentName and place its row among those of the new parent, since position
// within a menu follows row order.
void BuildMainMenu(TQeltMenu &menu)
{
    // All rows form one group, as the bar shares none of the popup groups; import, export and
    // transaction commands are listed one by one. The three "Open Recent" submenus (miFileReopen,
    // miOpenRecentSQLScript, miOpenRecentScript) have no child rows and are empty after this call.
    // miViewSQLResults shows a caption of its own, "SQL tab results", beside the "Show results
    // window" of its command. Delete uses acDeleteItem_Menu, the form without a shortcut, so the
    // Delete key is not tied to the bar.
    AddItems(
        menu,
        {
            TItemRows{
                {TItemKind::Item, "miFile", "", "", "File", ""},
                {TItemKind::Item, "miFileNew", "miFile", "acFileNew", "", ""},
                {TItemKind::Item, "miFileNewMemory", "miFile", "acFileNewMemory", "", ""},
                {TItemKind::Item, "miFileOpen", "miFile", "acFileOpen", "", ""},
                {TItemKind::SubItem, "miFileReopen", "miFile", "", "Open Recent Database", "pngFileOpen"},
                {TItemKind::Item, "miFileOpenDemo", "miFile", "acFileOpenDemo", "", ""},
                {TItemKind::Item, "miFileClose", "miFile", "acFileClose", "", ""},
                {TItemKind::Item, "miFileCloseAll", "miFile", "acFileCloseAll", "", ""},
                {TItemKind::Item, "miFileRenameAlias", "miFile", "acFileRenameAlias", "", ""},
                {TItemKind::Separator, "", "miFile", "", "", ""},
                {TItemKind::Item, "miFileAttach", "miFile", "acFileAttach", "", ""},
                {TItemKind::Item, "miFileDetach", "miFile", "acFileDetach", "Detach Database", ""},
                {TItemKind::Separator, "", "miFile", "", "", ""},
                {TItemKind::Item, "miFileSetEncryptionKey", "miFile", "acFileSetEncryptionKey", "", ""},
                {TItemKind::Item, "miFileSetDefaultEncryptionKey", "miFile", "acFileSetDefaultEncryptionKey", "", ""},
                {TItemKind::Separator, "", "miFile", "", "", ""},
                {TItemKind::Item, "miFileExit", "miFile", "acFileExit", "", ""},
                {TItemKind::Item, "miView", "", "", "View", ""},
                {TItemKind::Item, "miViewTreePanel", "miView", "acViewTreePanel", "", ""},
                {TItemKind::Item, "miViewDatabaseTab", "miView", "acViewDatabaseTab", "", ""},
                {TItemKind::Item, "miViewExtensionsTab", "miView", "acViewExtensionsTab", "", ""},
                {TItemKind::Item, "miViewSchemaTab", "miView", "acViewSchemaTab", "", ""},
                {TItemKind::Item, "miViewDataTab", "miView", "acViewDataTab", "", ""},
                {TItemKind::Item, "miViewDDLTab", "miView", "acViewDDLTab", "", ""},
                {TItemKind::Item, "miViewDesignTab", "miView", "acViewDesignTab", "", ""},
                {TItemKind::Item, "miViewSQLBuilderTab", "miView", "acViewSQLBuilderTab", "", ""},
                {TItemKind::Item, "miViewSQLTab", "miView", "acViewSQLTab", "", ""},
                {TItemKind::Item, "miViewSQLResults", "miView", "acViewSQLResults", "SQL tab results", ""},
                {TItemKind::Item, "miViewScriptingTab", "miView", "acViewScriptingTab", "", ""},
                {TItemKind::Item, "miDatabase", "", "", "Database", ""},
                {TItemKind::Item, "miDatabaseRefresh", "miDatabase", "acDatabaseRefresh", "", ""},
                {TItemKind::Item, "miIntegrityCheck", "miDatabase", "acIntegrityCheck", "", ""},
                {TItemKind::Item, "miVacuum", "miDatabase", "acVacuum", "", ""},
                {TItemKind::Item, "miVacuumInto", "miDatabase", "acVacuumInto", "", ""},
                {TItemKind::Item, "miReindexAllTables", "miDatabase", "acReindexAllTables", "", ""},
                {TItemKind::Item, "miAnalyze", "miDatabase", "acAnalyze", "", ""},
                {TItemKind::Item, "miOptimize", "miDatabase", "acOptimize", "", ""},
                {TItemKind::Item, "miIncrementalVacuum", "miDatabase", "acIncrementalVacuum", "", ""},
                {TItemKind::Item, "miCheckpointWAL", "miDatabase", "", "Checkpoint WAL", ""},
                {TItemKind::Item, "miCheckpointPassive", "miCheckpointWAL", "acCheckpointPassive", "", ""},
                {TItemKind::Item, "miCheckpointFull", "miCheckpointWAL", "acCheckpointFull", "", ""},
                {TItemKind::Item, "miCheckpointRestart", "miCheckpointWAL", "acCheckpointRestart", "", ""},
                {TItemKind::Item, "miCheckpointTruncate", "miCheckpointWAL", "acCheckpointTruncate", "", ""},
                {TItemKind::Item, "miRepair", "miDatabase", "acRepair", "", ""},
                {TItemKind::Item, "miRecover", "miDatabase", "acRecover", "", ""},
                {TItemKind::Item, "miBackup", "miDatabase", "acBackup", "", ""},
                {TItemKind::Item, "miImportExport", "", "", "Import/Export", ""},
                {TItemKind::Item, "miDataTransferWizard", "miImportExport", "acDataTransferWizard", "", ""},
                {TItemKind::Item, "miImportTextFile", "miImportExport", "acImportTextFile", "", ""},
                {TItemKind::Item, "miImportJSONFile", "miImportExport", "acImportJSONFile", "", ""},
                {TItemKind::Item, "miImportXMLFile", "miImportExport", "acImportXMLFile", "", ""},
                {TItemKind::Item, "miImportHTMLFile", "miImportExport", "acImportHTMLFile", "", ""},
                {TItemKind::Item, "miImportODSFile", "miImportExport", "acImportODSFile", "", ""},
                {TItemKind::Item, "miExportToHTML", "miImportExport", "acExportToHTML", "", ""},
                {TItemKind::Item, "miExportToXML", "miImportExport", "acExportToXML", "", ""},
                {TItemKind::Item, "miExportToJSON", "miImportExport", "acExportToJSON", "", ""},
                {TItemKind::Item, "miExportToExcel", "miImportExport", "acExportToExcel", "", ""},
                {TItemKind::Item, "miExportToODS", "miImportExport", "acExportToODS", "", ""},
                {TItemKind::Item, "miExportToTextFile", "miImportExport", "acExportToTextFile", "", ""},
                {TItemKind::Item, "miExportToSQL", "miImportExport", "acExportToSQL", "", ""},
                {TItemKind::Item, "miObject", "", "", "Object", ""},
                {TItemKind::Item, "miNewTable", "miObject", "acNewTable", "", ""},
                {TItemKind::Item, "miNewView", "miObject", "acNewView", "", ""},
                {TItemKind::Item, "miNewVirtualTable", "miObject", "acNewVirtualTable", "", ""},
                {TItemKind::Item, "miRenameTable", "miObject", "acRenameTable", "", ""},
                {TItemKind::Item, "miReindexTable", "miObject", "acReindexTable", "", ""},
                {TItemKind::Item, "miConvertToStrict", "miObject", "acConvertToStrict", "", ""},
                {TItemKind::Item, "miEmptyTable", "miObject", "acEmptyTable", "", ""},
                {TItemKind::Item, "miDeleteItem", "miObject", "acDeleteItem_Menu", "", ""},
                {TItemKind::Item, "miSQL", "", "", "SQL", ""},
                {TItemKind::Item, "miExecuteSQL", "miSQL", "acExecuteSQL", "", ""},
                {TItemKind::Item, "miExecuteCurrentSQLLine", "miSQL", "acExecuteCurrentSQLLine", "", ""},
                {TItemKind::Item, "miExecuteCurrentSQLStatement", "miSQL", "acExecuteCurrentSQLStatement", "", ""},
                {TItemKind::Item, "miExplainQueryPlan", "miSQL", "acExplainQueryPlan", "", ""},
                {TItemKind::Separator, "", "miSQL", "", "", ""},
                {TItemKind::Item, "miFormatSQL", "miSQL", "acFormatSQL", "", ""},
                {TItemKind::Separator, "", "miSQL", "", "", ""},
                {TItemKind::Item, "miBuildSQL", "miSQL", "acBuildSQL", "", ""},
                {TItemKind::Item, "miBuildAndExecuteSQL", "miSQL", "acBuildAndExecuteSQL", "", ""},
                {TItemKind::Separator, "", "miSQL", "", "", ""},
                {TItemKind::Item, "miLoadIntoSQLBuilder", "miSQL", "acLoadIntoSQLBuilder", "", ""},
                {TItemKind::Separator, "", "miSQL", "", "", ""},
                {TItemKind::Item, "miLoadLayout", "miSQL", "acLoadLayout", "", ""},
                {TItemKind::Item, "miSaveLayout", "miSQL", "acSaveLayout", "", ""},
                {TItemKind::Separator, "", "miSQL", "", "", ""},
                {TItemKind::Item, "miNewSQLTab", "miSQL", "acNewSQLTab", "", ""},
                {TItemKind::Item, "miCloseSQLTab", "miSQL", "acCloseSQLTab", "", ""},
                {TItemKind::Separator, "", "miSQL", "", "", ""},
                {TItemKind::Item, "miOpenSQLScript", "miSQL", "acOpenSQLScript", "", ""},
                {TItemKind::SubItem, "miOpenRecentSQLScript", "miSQL", "", "Open Recent SQL Script",
                 "pngLoadSQLScript"},
                {TItemKind::Item, "miSaveSQLScript", "miSQL", "acSaveSQLScript", "", ""},
                {TItemKind::Item, "miSaveSQLScriptAs", "miSQL", "acSaveSQLScriptAs", "", ""},
                {TItemKind::Item, "miTransaction", "", "", "Transaction", ""},
                {TItemKind::Item, "miBeginTransaction", "miTransaction", "acBeginTransaction", "", ""},
                {TItemKind::Item, "miSavepoint", "miTransaction", "acSavepoint", "", ""},
                {TItemKind::Item, "miCommit", "miTransaction", "acCommit", "", ""},
                {TItemKind::Item, "miReleaseSavepoint", "miTransaction", "acReleaseSavepoint", "", ""},
                {TItemKind::Item, "miRollback", "miTransaction", "acRollback", "", ""},
                {TItemKind::Item, "miRollbackToSavepoint", "miTransaction", "acRollbackToSavepoint", "", ""},
                {TItemKind::Item, "miScripting", "", "", "Scripting", ""},
                {TItemKind::Item, "miNewScript", "miScripting", "acNewScript", "", ""},
                {TItemKind::Item, "miExecuteScript", "miScripting", "acExecuteScript", "", ""},
                {TItemKind::Item, "miOpenScript", "miScripting", "acOpenScript", "", ""},
                {TItemKind::SubItem, "miOpenRecentScript", "miScripting", "", "Open Recent Script", "pngLoadScript"},
                {TItemKind::Item, "miSaveScript", "miScripting", "acSaveScript", "", ""},
                {TItemKind::Item, "miSaveScriptAs", "miScripting", "acSaveScriptAs", "", ""},
                {TItemKind::Item, "miTools", "", "", "Tools", ""},
                {TItemKind::Item, "miToolsOptions", "miTools", "acToolsOptions", "", ""},
                {TItemKind::Separator, "", "miTools", "", "", ""},
                {TItemKind::Item, "miDatabaseCompare", "miTools", "acDatabaseCompare", "", ""},
                {TItemKind::Item, "miRunAnalyzer", "miTools", "acRunAnalyzer", "", ""},
                {TItemKind::Item, "miShowOpenStatements", "miTools", "acShowOpenStatements", "", ""},
                {TItemKind::Separator, "", "miTools", "", "", ""},
                {TItemKind::Item, "miIncreaseFontSize", "miTools", "acIncreaseFontSize", "", ""},
                {TItemKind::Item, "miDecreaseFontSize", "miTools", "acDecreaseFontSize", "", ""},
                {TItemKind::Item, "miHelp", "", "", "Help", ""},
                {TItemKind::Item, "miHelpContents", "miHelp", "acHelpContents", "", ""},
                {TItemKind::Item, "miTallowinHomepage", "miHelp", "acTallowinHomepage", "", ""},
                {TItemKind::Item, "miSQLiteOnlineHelp", "miHelp", "acSQLiteOnlineHelp", "", ""},
                {TItemKind::Item, "miSQLiteHomepage", "miHelp", "acSQLiteHomepage", "", ""},
                {TItemKind::Item, "miSendFeedback", "miHelp", "acSendFeedback", "", ""},
                {TItemKind::Item, "miCheckForNewVersion", "miHelp", "acCheckForNewVersion", "", ""},
                {TItemKind::Separator, "", "miHelp", "", "", ""},
                {TItemKind::Item, "miHelpAbout", "miHelp", "acHelpAbout", "", ""},
            },
        });
}

// Uses the same row format for a shorter selection of commands, in which each top-level title
// gathers the buttons of one group. It is not a plain subset of the main menu: Load Extension and
// Unload Extension are under miFile here and absent there, and the object commands are grouped
// under miTable in place of miObject. A command added to the main menu therefore does not appear
// here by itself.
void BuildToolbarMenu(TQeltMenu &menu)
{
    // There are no separators and no SubItem rows in this list, so the structure is exactly two
    // levels: nine titles and their commands. miImportExport holds the wizard and the imports,
    // without the export commands. A title row that is removed must take its children with it,
    // because they would go on naming it as their parent.
    AddItems(menu, {
                       TItemRows{
                           {TItemKind::Item, "miFile", "", "", "File", ""},
                           {TItemKind::Item, "miFileNew", "miFile", "acFileNew", "", ""},
                           {TItemKind::Item, "miFileNewMemory", "miFile", "acFileNewMemory", "", ""},
                           {TItemKind::Item, "miFileOpen", "miFile", "acFileOpen", "", ""},
                           {TItemKind::Item, "miFileClose", "miFile", "acFileClose", "", ""},
                           {TItemKind::Item, "miFileRenameAlias", "miFile", "acFileRenameAlias", "", ""},
                           {TItemKind::Item, "miFileAttach", "miFile", "acFileAttach", "", ""},
                           {TItemKind::Item, "miFileLoadExtension", "miFile", "acLoadExtension", "", ""},
                           {TItemKind::Item, "miFileUnloadExtension", "miFile", "acUnloadExtension", "", ""},
                           {TItemKind::Item, "miFileExit", "miFile", "acFileExit", "", ""},
                           {TItemKind::Item, "miDatabase", "", "", "Database", ""},
                           {TItemKind::Item, "miDatabaseRefresh", "miDatabase", "acDatabaseRefresh", "", ""},
                           {TItemKind::Item, "miIntegrityCheck", "miDatabase", "acIntegrityCheck", "", ""},
                           {TItemKind::Item, "miVacuum", "miDatabase", "acVacuum", "", ""},
                           {TItemKind::Item, "miAnalyze", "miDatabase", "acAnalyze", "", ""},
                           {TItemKind::Item, "miOptimize", "miDatabase", "acOptimize", "", ""},
                           {TItemKind::Item, "miIncrementalVacuum", "miDatabase", "acIncrementalVacuum", "", ""},
                           {TItemKind::Item, "miVacuumInto", "miDatabase", "acVacuumInto", "", ""},
                           {TItemKind::Item, "miReindexAllTables", "miDatabase", "acReindexAllTables", "", ""},
                           {TItemKind::Item, "miRepair", "miDatabase", "acRepair", "", ""},
                           {TItemKind::Item, "miRecover", "miDatabase", "acRecover", "", ""},
                           {TItemKind::Item, "miBackup", "miDatabase", "acBackup", "", ""},
                           {TItemKind::Item, "miImportExport", "", "", "Import/Export", ""},
                           {TItemKind::Item, "miDataTransferWizard", "miImportExport", "acDataTransferWizard", "", ""},
                           {TItemKind::Item, "miImportTextFile", "miImportExport", "acImportTextFile", "", ""},
                           {TItemKind::Item, "miImportJSONFile", "miImportExport", "acImportJSONFile", "", ""},
                           {TItemKind::Item, "miImportXMLFile", "miImportExport", "acImportXMLFile", "", ""},
                           {TItemKind::Item, "miImportHTMLFile", "miImportExport", "acImportHTMLFile", "", ""},
                           {TItemKind::Item, "miImportODSFile", "miImportExport", "acImportODSFile", "", ""},
                           {TItemKind::Item, "miTable", "", "", "Table", ""},
                           {TItemKind::Item, "miNewTable", "miTable", "acNewTable", "", ""},
                           {TItemKind::Item, "miReindexTable", "miTable", "acReindexTable", "", ""},
                           {TItemKind::Item, "miNewView", "miTable", "acNewView", "", ""},
                           {TItemKind::Item, "miSQL", "", "", "SQL", ""},
                           {TItemKind::Item, "miExecuteSQL", "miSQL", "acExecuteSQL", "", ""},
                           {TItemKind::Item, "miExplainQueryPlan", "miSQL", "acExplainQueryPlan", "", ""},
                           {TItemKind::Item, "miBuildSQL", "miSQL", "acBuildSQL", "", ""},
                           {TItemKind::Item, "miBuildAndExecuteSQL", "miSQL", "acBuildAndExecuteSQL", "", ""},
                           {TItemKind::Item, "miTransaction", "", "", "Transaction", ""},
                           {TItemKind::Item, "miBeginTransaction", "miTransaction", "acBeginTransaction", "", ""},
                           {TItemKind::Item, "miCommit", "miTransaction", "acCommit", "", ""},
                           {TItemKind::Item, "miRollback", "miTransaction", "acRollback", "", ""},
                           {TItemKind::Item, "miScripting", "", "", "Scripting", ""},
                           {TItemKind::Item, "miNewScript", "miScripting", "acNewScript", "", ""},
                           {TItemKind::Item, "miExecuteScript", "miScripting", "acExecuteScript", "", ""},
                           {TItemKind::Item, "miOpenScript", "miScripting", "acOpenScript", "", ""},
                           {TItemKind::Item, "miSaveScript", "miScripting", "acSaveScript", "", ""},
                           {TItemKind::Item, "miSaveScriptAs", "miScripting", "acSaveScriptAs", "", ""},
                           {TItemKind::Item, "miTools", "", "", "Tools", ""},
                           {TItemKind::Item, "miToolsOptions", "miTools", "acToolsOptions", "", ""},
                           {TItemKind::Item, "miDatabaseCompare", "miTools", "acDatabaseCompare", "", ""},
                           {TItemKind::Item, "miRunAnalyzer", "miTools", "acRunAnalyzer", "", ""},
                           {TItemKind::Item, "miIncreaseFontSize", "miTools", "acIncreaseFontSize", "", ""},
                           {TItemKind::Item, "miDecreaseFontSize", "miTools", "acDecreaseFontSize", "", ""},
                           {TItemKind::Item, "miHelp", "", "", "Help", ""},
                           {TItemKind::Item, "miHelpContents", "miHelp", "acHelpContents", "", ""},
                           {TItemKind::Item, "miCheckForNewVersion", "miHelp", "acCheckForNewVersion", "", ""},
                           {TItemKind::Item, "miHelpAbout", "miHelp", "acHelpAbout", "", ""},
                       },
                   });
}

// The popup of the schema tree, which gathers database, extension, table and clipboard commands.
// Most of them lie at the top level with an empty parent, so here the separators alone divide them
// into groups. Items keep the names they have in the main menu, such as miFileOpen, although their
// parent differs.
void BuildTreePopupMenu(TQeltMenu &menu)
{
    // Delete uses acDeleteItem, the form that carries the Delete key, unlike the main menu.
    // miFileReopen starts without children, as in the main menu, but with another image. The
    // Extensions and Import/Export submenus are SubItem rows, since inside a popup they need a
    // caption and an image and have no command of their own. The import rows repeat those of the
    // main menu, so a new import format is added in both places.
    AddItems(
        menu,
        {
            TItemRows{
                {TItemKind::Item, "miFileNew", "", "acFileNew", "", ""},
                {TItemKind::Item, "miFileNewMemory", "", "acFileNewMemory", "", ""},
                {TItemKind::Item, "miFileOpen", "", "acFileOpen", "", ""},
                {TItemKind::SubItem, "miFileReopen", "", "", "Open Recent Database", "pngDatabaseReopen"},
                {TItemKind::Item, "miFileOpenDemo", "", "acFileOpenDemo", "", ""},
                {TItemKind::Item, "miFileClose", "", "acFileClose", "", ""},
                {TItemKind::Item, "miFileCloseAll", "", "acFileCloseAll", "", ""},
                {TItemKind::Item, "miFileRenameAlias", "", "acFileRenameAlias", "", ""},
                {TItemKind::Item, "miDatabaseRefresh", "", "acDatabaseRefresh", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miFileAttach", "", "acFileAttach", "", ""},
                {TItemKind::Item, "miFileDetach", "", "acFileDetach", "Detach Database", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::SubItem, "miExtensions", "", "", "Extensions", "pngFileLoadExtension"},
                {TItemKind::Item, "miFileLoadExtension", "miExtensions", "acLoadExtension", "", ""},
                {TItemKind::Item, "miFileUnloadExtension", "miExtensions", "acUnloadExtension", "Unload Extension", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miFileSetEncryptionKey", "", "acFileSetEncryptionKey", "", ""},
                {TItemKind::Item, "miFileSetDefaultEncryptionKey", "", "acFileSetDefaultEncryptionKey", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miNewTable", "", "acNewTable", "", ""},
                {TItemKind::Item, "miNewVirtualTable", "", "acNewVirtualTable", "", ""},
                {TItemKind::Item, "miRenameTable", "", "acRenameTable", "", ""},
                {TItemKind::Item, "miReindexTable", "", "acReindexTable", "", ""},
                {TItemKind::Item, "miConvertToStrict", "", "acConvertToStrict", "", ""},
                {TItemKind::Item, "miEmptyTable", "", "acEmptyTable", "", ""},
                {TItemKind::Item, "miDeleteItem", "", "acDeleteItem", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miNewView", "", "acNewView", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miCopyItem", "", "acCopyItem", "", ""},
                {TItemKind::Item, "miPasteItem", "", "acPasteItem", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::SubItem, "miImportExport", "", "", "Import/Export", "pngTableImport"},
                {TItemKind::Item, "miDataTransferWizard", "miImportExport", "acDataTransferWizard", "", ""},
                {TItemKind::Item, "miImportTextFile", "miImportExport", "acImportTextFile", "", ""},
                {TItemKind::Item, "miImportJSONFile", "miImportExport", "acImportJSONFile", "", ""},
                {TItemKind::Item, "miImportXMLFile", "miImportExport", "acImportXMLFile", "", ""},
                {TItemKind::Item, "miImportHTMLFile", "miImportExport", "acImportHTMLFile", "", ""},
                {TItemKind::Item, "miImportODSFile", "miImportExport", "acImportODSFile", "", ""},
            },
        });
}

// The popup of the Data tab's main grid, the fullest of the data menus: it edits cells and rows
// besides copying, searching, printing and exporting. BuildDataPopupMenu offers the part of it
// that changes no data, and both take the search, printing and export rows from the shared groups,
// so these stay alike in the two menus.
void BuildMainDataPopupMenu(TQeltMenu &menu)
{
    // The shared groups hold no separators, which is why one-row groups with a separator stand
    // between them and the first group ends with one. The four statement commands use
    // FixedCaption, so their menu text stays SQL in any language even though the captions of the
    // commands themselves pass through Localize. FindRows(false) leaves out Replace.
    AddItems(menu, {
                       TItemRows{
                           {TItemKind::Item, "miRecordEditor", "", "acRecordEditor", "", ""},
                           {TItemKind::Item, "miTextEditor", "", "acTextEditor", "", ""},
                           {TItemKind::Item, "miJsonEditor", "", "acJsonEditor", "", ""},
                           {TItemKind::Item, "miNumericEditor", "", "acNumericEditor", "", ""},
                           {TItemKind::Item, "miImageEditor", "", "acImageEditor", "", ""},
                           {TItemKind::Item, "miHexEditor", "", "acHexEditor", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                           {TItemKind::Item, "miValueInspector", "", "acValueInspector", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                           {TItemKind::Item, "miSetCellsToValue", "", "acSetCellsToValue", "", ""},
                           {TItemKind::Item, "miSetCellsToNull", "", "acSetCellsToNull", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                           {TItemKind::Item, "miDeleteSelectedRows", "", "acDeleteSelectedRows", "", ""},
                           {TItemKind::Item, "miGenerateRandomData", "", "acGenerateRandomData", "", ""},
                           {TItemKind::SubItem, "miGenerateStatementToClipboard", "", "",
                            "Generate statement to Clipboard", "pngGenerateStatement"},
                           {TItemKind::FixedCaption, "miGenerateSelectStatementToClipboard",
                            "miGenerateStatementToClipboard", "acGenerateSelectStatementToClipboard", "SELECT", ""},
                           {TItemKind::FixedCaption, "miGenerateUpdateStatementToClipboard",
                            "miGenerateStatementToClipboard", "acGenerateUpdateStatementToClipboard", "UPDATE", ""},
                           {TItemKind::FixedCaption, "miGenerateInsertStatementToClipboard",
                            "miGenerateStatementToClipboard", "acGenerateInsertStatementToClipboard", "INSERT", ""},
                           {TItemKind::FixedCaption, "miGenerateDeleteStatementToClipboard",
                            "miGenerateStatementToClipboard", "acGenerateDeleteStatementToClipboard", "DELETE", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                           {TItemKind::Item, "miToggleCellSelect", "", "acToggleCellSelect", "", ""},
                           {TItemKind::Item, "miSelectColumns", "", "acSelectColumns", "", ""},
                           {TItemKind::Item, "miShowCustomFormatDialog", "", "acShowCustomFormatDialog", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                           {TItemKind::Item, "miCopyRecords", "", "acCopyRecords", "", ""},
                           {TItemKind::Item, "miPasteRecords", "", "acPasteRecords", "", ""},
                           {TItemKind::Item, "miCloneRecord", "", "acCloneRecord", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       FindRows(false),
                       TItemRows{
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       PrintingRows(),
                       TItemRows{
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       ExportRows(),
                   });
}

// The popup of result grids, limited to commands that read: copying, searching, printing and
// exporting. Paste, the cell editors and row deletion are found in BuildMainDataPopupMenu.
void BuildDataPopupMenu(TQeltMenu &menu)
{
    // The groups add up to 20 rows: 2 here, 3 for searching, 1 separator, 5 for printing, 1
    // separator and 8 for exporting. The user sees 9 entries at the top level, separators
    // included, because four printing and seven export commands lie inside their submenus.
    AddItems(menu, {
                       TItemRows{
                           {TItemKind::Item, "miCopyRecords", "", "acCopyRecords", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       FindRows(false),
                       TItemRows{
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       PrintingRows(),
                       TItemRows{
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       ExportRows(),
                   });
}

// The popup of the SQL editor. It repeats the execute, format, tab and script commands of the SQL
// menu at the top level and adds commenting, searching, editing and printing. The layout commands,
// Build SQL and Build and Execute SQL are left to the main menu. Save, find and the execute
// commands carry their shortcuts from the command table, so no row mentions a key.
void BuildSQLPopupMenu(TQeltMenu &menu)
{
    // The first group ends with a separator so that the search commands start a new block. In the
    // third group the clipboard commands name miEdit as their parent, but the separator after them
    // has an empty one: it closes the Edit entry at the top level and does not end up inside the
    // submenu. miViewSQLResults brings no caption here, unlike its row in the main menu.
    // miOpenRecentSQLScript has no child rows.
    AddItems(
        menu,
        {
            TItemRows{
                {TItemKind::Item, "miViewSQLResults", "", "acViewSQLResults", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miExecuteSQL", "", "acExecuteSQL", "", ""},
                {TItemKind::Item, "miExecuteCurrentSQLLine", "", "acExecuteCurrentSQLLine", "", ""},
                {TItemKind::Item, "miExecuteCurrentSQLStatement", "", "acExecuteCurrentSQLStatement", "", ""},
                {TItemKind::Item, "miExplainQueryPlan", "", "acExplainQueryPlan", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miFormatSQL", "", "acFormatSQL", "", ""},
                {TItemKind::Item, "miCommentText", "", "acCommentText", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miLoadIntoSQLBuilder", "", "acLoadIntoSQLBuilder", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miNewSQLTab", "", "acNewSQLTab", "", ""},
                {TItemKind::Item, "miCloseSQLTab", "", "acCloseSQLTab", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::Item, "miOpenSQLScript", "", "acOpenSQLScript", "", ""},
                {TItemKind::SubItem, "miOpenRecentSQLScript", "", "", "Open Recent SQL Script", "pngLoadSQLScript"},
                {TItemKind::Item, "miSaveSQLScript", "", "acSaveSQLScript", "", ""},
                {TItemKind::Item, "miSaveSQLScriptAs", "", "acSaveSQLScriptAs", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
            },
            FindRows(true),
            TItemRows{
                {TItemKind::Separator, "", "", "", "", ""},
                {TItemKind::SubItem, "miEdit", "", "", "Edit", ""},
                {TItemKind::Item, "miCutText", "miEdit", "acCutText", "", ""},
                {TItemKind::Item, "miCopyText", "miEdit", "acCopyText", "", ""},
                {TItemKind::Item, "miPasteText", "miEdit", "acPasteText", "", ""},
                {TItemKind::Item, "miSelectAllText", "miEdit", "acSelectAllText", "", ""},
                {TItemKind::Item, "miDeleteText", "miEdit", "acDeleteText", "", ""},
                {TItemKind::Separator, "", "", "", "", ""},
            },
            PrintingRows(),
        });
}

// The popup of a tab header in the SQL view. Its close commands are the FromTab forms, which have
// rows of their own in the command table. The factory is asked for them by their own names, so
// closing from a tab header can be handled apart from the acCloseSQLTab of the main menu and the
// editor popup.
void BuildSQLTabPopupMenu(TQeltMenu &menu)
{
    // The item is still called miCloseSQLTab, as in the other menus; what differs is the action
    // name. Code that looks for the item by name finds it in each of these menus but reaches a
    // different command here.
    AddItems(menu, {
                       TItemRows{
                           {TItemKind::Item, "miNewSQLTab", "", "acNewSQLTab", "", ""},
                           {TItemKind::Item, "miCloseSQLTab", "", "acCloseSQLTabFromTab", "", ""},
                           {TItemKind::Item, "miCloseOtherSQLTabs", "", "acCloseOtherSQLTabsFromTab", "", ""},
                           {TItemKind::Item, "miOpenSQLScript", "", "acOpenSQLScript", "", ""},
                           {TItemKind::SubItem, "miOpenRecentSQLScript", "", "", "Open Recent SQL Script",
                            "pngLoadSQLScript"},
                       },
                   });
}

// With no groups the loop in AddItems does not run, so the call amounts to emptying the menu
// inside an update block. Calling it is still useful, since items from before do not stay behind.
void BuildLogTabPopupMenu(TQeltMenu &menu)
{
    // The log tab offers no commands of its own.
    AddItems(menu, {});
}

// The popup of the script editor: running, opening and saving scripts, then searching, editing and
// printing. It is built like the SQL editor's popup, but New Script is offered by the main menu
// and the toolbar menu and not here.
void BuildScriptingPopupMenu(TQeltMenu &menu)
{
    // The clipboard commands stand at the top level here, while BuildSQLPopupMenu puts the same
    // five into an Edit submenu. They use the same action names, so a change to one of these
    // commands in the table affects both editors. miOpenRecentScript has no child rows, as in the
    // main menu.
    AddItems(menu, {
                       TItemRows{
                           {TItemKind::Item, "miExecuteScript", "", "acExecuteScript", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                           {TItemKind::Item, "miOpenScript", "", "acOpenScript", "", ""},
                           {TItemKind::SubItem, "miOpenRecentScript", "", "", "Open Recent Script", "pngLoadScript"},
                           {TItemKind::Item, "miSaveScript", "", "acSaveScript", "", ""},
                           {TItemKind::Item, "miSaveScriptAs", "", "acSaveScriptAs", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       FindRows(true),
                       TItemRows{
                           {TItemKind::Separator, "", "", "", "", ""},
                           {TItemKind::Item, "miCutText", "", "acCutText", "", ""},
                           {TItemKind::Item, "miCopyText", "", "acCopyText", "", ""},
                           {TItemKind::Item, "miPasteText", "", "acPasteText", "", ""},
                           {TItemKind::Item, "miSelectAllText", "", "acSelectAllText", "", ""},
                           {TItemKind::Item, "miDeleteText", "", "acDeleteText", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       PrintingRows(),
                   });
}

// The popup of the script output. Of the editing commands it offers Clear, Copy and Select All;
// Cut, Paste and Delete are left out. Clear appears in no other menu built here.
void BuildScriptingOutputPopupMenu(TQeltMenu &menu)
{
    // The item is named miClear while its action is acClearText, a case where the names of item
    // and command do not match after the prefix. Look up the action by its own name and do not
    // derive it from that of the item.
    AddItems(menu, {
                       TItemRows{
                           {TItemKind::Item, "miClear", "", "acClearText", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                           {TItemKind::Item, "miCopyText", "", "acCopyText", "", ""},
                           {TItemKind::Item, "miSelectAllText", "", "acSelectAllText", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       FindRows(true),
                       TItemRows{
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       PrintingRows(),
                   });
}

// The general text popup, with copying, selecting, searching and printing and no command tied to
// SQL or scripts. It equals the script output popup without Clear and the separator that follows
// it.
void BuildTextPopupMenu(TQeltMenu &menu)
{
    // Gives 13 rows: 3 here, 4 for searching with Replace, 1 separator and 5 for printing. At the
    // top level that makes 9 entries, since the four printing commands are inside their submenu.
    AddItems(menu, {
                       TItemRows{
                           {TItemKind::Item, "miCopyText", "", "acCopyText", "", ""},
                           {TItemKind::Item, "miSelectAllText", "", "acSelectAllText", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       FindRows(true),
                       TItemRows{
                           {TItemKind::Separator, "", "", "", "", ""},
                       },
                       PrintingRows(),
                   });
}

// The popup for extensions. Loading and unloading use the same commands as the tree popup and the
// toolbar menu, but the items are called miLoadExtension and miUnloadExtension here and
// miFileLoadExtension and miFileUnloadExtension there, so code that searches by item name has to
// know which menu it is in.
void BuildExtensionPopupMenu(TQeltMenu &menu)
{
    // acExtensionForDatabase is offered in this menu alone, set apart by a separator from the two
    // commands that load and unload. None of the rows has a caption, so each passes an empty one
    // to the menu.
    AddItems(menu, {
                       TItemRows{
                           {TItemKind::Item, "miLoadExtension", "", "acLoadExtension", "", ""},
                           {TItemKind::Item, "miUnloadExtension", "", "acUnloadExtension", "", ""},
                           {TItemKind::Separator, "", "", "", "", ""},
                           {TItemKind::Item, "miExtensionForDatabase", "", "acExtensionForDatabase", "", ""},
                       },
                   });
}

} // namespace Tallowin
