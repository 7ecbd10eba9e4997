#include "shell/MainCommandTable.h"

#include "ui/Localization.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/TQeltMenu.h"

#include <QKeyCombination>
#include <QScopeGuard>

namespace Tallowin {

namespace {

int CtrlKey(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier, key).toCombined();
}

int ShiftKey(Qt::Key key)
{
    return QKeyCombination(Qt::ShiftModifier, key).toCombined();
}

// The add and subtract keys of the numeric keypad.
int CtrlKeypadKey(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, key).toCombined();
}

const int KeyDelete = QKeyCombination(Qt::Key_Delete).toCombined();

/// Clears a menu inside one update block, closed however the builder ends.
class TMenuFill
{
public:
    explicit TMenuFill(TQeltMenu &menu) : FMenu(menu)
    {
        FMenu.BeginUpdate();
        FMenu.Clear();
    }
    ~TMenuFill() { FMenu.EndUpdate(); }
    TMenuFill(const TMenuFill &) = delete;
    TMenuFill &operator=(const TMenuFill &) = delete;

private:
    TQeltMenu &FMenu;
};

// The groups of items that several menus share.
void AddPrintingSubmenu(TQeltMenu &menu)
{
    menu.AddSubItem(QStringLiteral("miPrinting"), QString(), Localize(QStringLiteral("Printing")),
                    QStringLiteral("pngPrint"));
    menu.Add(QStringLiteral("miPrint"), QStringLiteral("miPrinting"), QStringLiteral("acPrint"), QString());
    menu.Add(QStringLiteral("miPreview"), QStringLiteral("miPrinting"), QStringLiteral("acPreview"), QString());
    menu.Add(QStringLiteral("miPrintSetup"), QStringLiteral("miPrinting"), QStringLiteral("acPrintSetup"), QString());
    menu.Add(QStringLiteral("miPageSetup"), QStringLiteral("miPrinting"), QStringLiteral("acPageSetup"), QString());
}

void AddExportSubmenu(TQeltMenu &menu)
{
    menu.AddSubItem(QStringLiteral("miExport"), QString(), Localize(QStringLiteral("Export to")),
                    QStringLiteral("pngTableExport"));
    menu.Add(QStringLiteral("miExportToHTML"), QStringLiteral("miExport"), QStringLiteral("acExportToHTML"),
             Localize(QStringLiteral("HTML")));
    menu.Add(QStringLiteral("miExportToXML"), QStringLiteral("miExport"), QStringLiteral("acExportToXML"),
             Localize(QStringLiteral("XML")));
    menu.Add(QStringLiteral("miExportToJSON"), QStringLiteral("miExport"), QStringLiteral("acExportToJSON"),
             Localize(QStringLiteral("JSON")));
    menu.Add(QStringLiteral("miExportToExcel"), QStringLiteral("miExport"), QStringLiteral("acExportToExcel"),
             Localize(QStringLiteral("Excel")));
    menu.Add(QStringLiteral("miExportToODS"), QStringLiteral("miExport"), QStringLiteral("acExportToODS"),
             Localize(QStringLiteral("Open Document Spreadsheet (ODS)")));
    menu.Add(QStringLiteral("miExportToTextFile"), QStringLiteral("miExport"), QStringLiteral("acExportToTextFile"),
             Localize(QStringLiteral("Text File (CSV, TSV)")));
    menu.Add(QStringLiteral("miExportToSQL"), QStringLiteral("miExport"), QStringLiteral("acExportToSQL"),
             Localize(QStringLiteral("SQL")));
}

/// Find, next and previous, and with withReplace the replace command.
void AddFindItems(TQeltMenu &menu, bool withReplace)
{
    menu.Add(QStringLiteral("miFind"), QString(), QStringLiteral("acFind"), QString());
    menu.Add(QStringLiteral("miFindNext"), QString(), QStringLiteral("acFindNext"), QString());
    menu.Add(QStringLiteral("miFindPrev"), QString(), QStringLiteral("acFindPrev"), QString());
    if (withReplace)
        menu.Add(QStringLiteral("miReplace"), QString(), QStringLiteral("acReplace"), QString());
}

void AddImportItems(TQeltMenu &menu, const QString &parent)
{
    menu.Add(QStringLiteral("miDataTransferWizard"), parent, QStringLiteral("acDataTransferWizard"), QString());
    menu.Add(QStringLiteral("miImportTextFile"), parent, QStringLiteral("acImportTextFile"), QString());
    menu.Add(QStringLiteral("miImportJSONFile"), parent, QStringLiteral("acImportJSONFile"), QString());
    menu.Add(QStringLiteral("miImportXMLFile"), parent, QStringLiteral("acImportXMLFile"), QString());
    menu.Add(QStringLiteral("miImportHTMLFile"), parent, QStringLiteral("acImportHTMLFile"), QString());
    menu.Add(QStringLiteral("miImportODSFile"), parent, QStringLiteral("acImportODSFile"), QString());
}

void AddTextEditItems(TQeltMenu &menu, const QString &parent)
{
    menu.Add(QStringLiteral("miCutText"), parent, QStringLiteral("acCutText"), QString());
    menu.Add(QStringLiteral("miCopyText"), parent, QStringLiteral("acCopyText"), QString());
    menu.Add(QStringLiteral("miPasteText"), parent, QStringLiteral("acPasteText"), QString());
    menu.Add(QStringLiteral("miSelectAllText"), parent, QStringLiteral("acSelectAllText"), QString());
    menu.Add(QStringLiteral("miDeleteText"), parent, QStringLiteral("acDeleteText"), QString());
}

} // namespace

void FillMainCommandTable(TQeltActionList &actions, const TCommandHandlerFactory &handlerFor)
{
    actions.BeginUpdate();
    const auto endUpdate = qScopeGuard([&actions]() { actions.EndUpdate(); });
    actions.Clear();
    actions.Add(QStringLiteral("acFileNew"), Localize(QStringLiteral("New Database")), QStringLiteral("pngFileNew"),
                handlerFor(QStringLiteral("acFileNew")), 0);
    actions.Add(QStringLiteral("acFileNewMemory"), Localize(QStringLiteral("New In-Memory Database")),
                QStringLiteral("pngFileNew"), handlerFor(QStringLiteral("acFileNewMemory")), 0);
    actions.Add(QStringLiteral("acFileOpen"), Localize(QStringLiteral("Open Database")), QStringLiteral("pngFileOpen"),
                handlerFor(QStringLiteral("acFileOpen")), 0);
    actions.Add(QStringLiteral("acFileOpenDemo"), Localize(QStringLiteral("Open Demo Database")),
                QStringLiteral("pngFileOpen"), handlerFor(QStringLiteral("acFileOpenDemo")), 0);
    actions.Add(QStringLiteral("acFileClose"), Localize(QStringLiteral("Close Database")),
                QStringLiteral("pngFileClose"), handlerFor(QStringLiteral("acFileClose")), 0);
    actions.Add(QStringLiteral("acFileCloseAll"), Localize(QStringLiteral("Close All Databases")),
                QStringLiteral("pngFileCloseAll"), handlerFor(QStringLiteral("acFileCloseAll")), 0);
    actions.Add(QStringLiteral("acFileRenameAlias"), Localize(QStringLiteral("Rename Database Alias")),
                QStringLiteral("pngRenameDatabase"), handlerFor(QStringLiteral("acFileRenameAlias")), 0);
    actions.Add(QStringLiteral("acFileAttach"), Localize(QStringLiteral("Attach Database")),
                QStringLiteral("pngFileAttach"), handlerFor(QStringLiteral("acFileAttach")), 0);
    actions.Add(QStringLiteral("acFileDetach"), Localize(QStringLiteral("Detach Database")), QString(),
                handlerFor(QStringLiteral("acFileDetach")), 0);
    actions.Add(QStringLiteral("acFileSetEncryptionKey"), Localize(QStringLiteral("Set/Modify Encryption Key")),
                QStringLiteral("pngFileSetEncryptionKey"), handlerFor(QStringLiteral("acFileSetEncryptionKey")), 0);
    actions.Add(QStringLiteral("acFileSetDefaultEncryptionKey"), Localize(QStringLiteral("Set Default Encryption Key")),
                QStringLiteral("pngFileSetEncryptionKey"), handlerFor(QStringLiteral("acFileSetDefaultEncryptionKey")),
                0);
    actions.Add(QStringLiteral("acFileExit"), Localize(QStringLiteral("Exit")), QStringLiteral("pngFileExit"),
                handlerFor(QStringLiteral("acFileExit")), 0);
    actions.Add(QStringLiteral("acViewTreePanel"), Localize(QStringLiteral("Tree panel")), QStringLiteral("pngTree"),
                handlerFor(QStringLiteral("acViewTreePanel")), 0);
    actions.Add(QStringLiteral("acViewDatabaseTab"), Localize(QStringLiteral("Database tab")), QStringLiteral("pngTab"),
                handlerFor(QStringLiteral("acViewDatabaseTab")), 0);
    actions.Add(QStringLiteral("acViewExtensionsTab"), Localize(QStringLiteral("Extensions tab")),
                QStringLiteral("pngTab"), handlerFor(QStringLiteral("acViewExtensionsTab")), 0);
    actions.Add(QStringLiteral("acViewSchemaTab"), Localize(QStringLiteral("Schema tab")), QStringLiteral("pngTab"),
                handlerFor(QStringLiteral("acViewSchemaTab")), 0);
    actions.Add(QStringLiteral("acViewDataTab"), Localize(QStringLiteral("Data tab")), QStringLiteral("pngTab"),
                handlerFor(QStringLiteral("acViewDataTab")), 0);
    actions.Add(QStringLiteral("acViewDDLTab"), Localize(QStringLiteral("DDL tab")), QStringLiteral("pngTab"),
                handlerFor(QStringLiteral("acViewDDLTab")), 0);
    actions.Add(QStringLiteral("acViewDesignTab"), Localize(QStringLiteral("Design tab")), QStringLiteral("pngTab"),
                handlerFor(QStringLiteral("acViewDesignTab")), 0);
    actions.Add(QStringLiteral("acViewSQLBuilderTab"), Localize(QStringLiteral("SQL Builder tab")),
                QStringLiteral("pngTab"), handlerFor(QStringLiteral("acViewSQLBuilderTab")), 0);
    actions.Add(QStringLiteral("acViewSQLTab"), Localize(QStringLiteral("SQL tab")), QStringLiteral("pngTab"),
                handlerFor(QStringLiteral("acViewSQLTab")), 0);
    actions.Add(QStringLiteral("acViewScriptingTab"), Localize(QStringLiteral("Scripting tab")),
                QStringLiteral("pngTab"), handlerFor(QStringLiteral("acViewScriptingTab")), 0);
    actions.Add(QStringLiteral("acDatabaseRefresh"), Localize(QStringLiteral("Refresh")),
                QStringLiteral("pngDatabaseRefresh"), 0);
    actions
        .Add(QStringLiteral("acIntegrityCheck"), Localize(QStringLiteral("Integrity Check")),
             QStringLiteral("pngDatabaseCheck"), 0)
        ->SetDescription(Localize(QStringLiteral("Look for damage: pages, indexes, orphaned foreign keys,\nand views "
                                                 "and triggers naming things that are gone.")));
    actions.Add(QStringLiteral("acVacuum"), Localize(QStringLiteral("Vacuum")), QStringLiteral("pngDatabaseVacuum"), 0)
        ->SetDescription(
            Localize(QStringLiteral("Rebuild the whole file, reclaiming free pages and\nstoring the data in order.")));
    actions
        .Add(QStringLiteral("acVacuumInto"), Localize(QStringLiteral("Vacuum Into...")),
             QStringLiteral("pngDatabaseVacuum"), 0)
        ->SetDescription(Localize(QStringLiteral("Write a compacted copy to another file, leaving this one\nas it is. "
                                                 "The only way to compact a read-only database.")));
    actions
        .Add(QStringLiteral("acReindexAllTables"), Localize(QStringLiteral("Reindex All Tables")),
             QStringLiteral("pngReindexAllTables"), 0)
        ->SetDescription(Localize(QStringLiteral(
            "Rebuild every index from the table data. The repair for\nan index out of step with its table.")));
    actions.Add(QStringLiteral("acAnalyze"), Localize(QStringLiteral("Analyze")), QStringLiteral("pngChart"), 0)
        ->SetDescription(
            Localize(QStringLiteral("Record what the query planner needs to choose between\na table's indexes.")));
    actions.Add(QStringLiteral("acOptimize"), Localize(QStringLiteral("Optimize")), QStringLiteral("pngChart"), 0)
        ->SetDescription(Localize(
            QStringLiteral("Analyze, but only the tables that would gain by it.\nThe one to run habitually.")));
    actions
        .Add(QStringLiteral("acIncrementalVacuum"), Localize(QStringLiteral("Incremental Vacuum")),
             QStringLiteral("pngDatabaseVacuum"), 0)
        ->SetDescription(Localize(QStringLiteral("Release the free pages without rewriting the file.\nOnly on a "
                                                 "database created with auto_vacuum = incremental.")));
    actions.Add(QStringLiteral("acCheckpointPassive"), Localize(QStringLiteral("Passive")), QString(), 0);
    actions.Add(QStringLiteral("acCheckpointFull"), Localize(QStringLiteral("Full")), QString(), 0);
    actions.Add(QStringLiteral("acCheckpointRestart"), Localize(QStringLiteral("Restart")), QString(), 0);
    actions.Add(QStringLiteral("acCheckpointTruncate"), Localize(QStringLiteral("Truncate")), QString(), 0);
    actions.Add(QStringLiteral("acRepair"), Localize(QStringLiteral("Repair")), QStringLiteral("pngDatabaseRepair"), 0)
        ->SetDescription(Localize(QStringLiteral(
            "Copy what can still be read into a new database, through\nSQL. For a file whose schema still parses.")));
    actions
        .Add(QStringLiteral("acRecover"), Localize(QStringLiteral("Recover")), QStringLiteral("pngDatabaseRepair"), 0)
        ->SetDescription(Localize(QStringLiteral(
            "Read the file page by page rather than through SQL,\nreaching rows no query can. Rebuilds the schema.")));
    actions.Add(QStringLiteral("acBackup"), Localize(QStringLiteral("Backup")), QStringLiteral("pngDatabaseBackup"), 0)
        ->SetDescription(Localize(QStringLiteral("Copy the database to another file while it stays in use.")));
    actions.Add(QStringLiteral("acApplyDbProperties"), Localize(QStringLiteral("Apply")), QStringLiteral("pngApply"),
                0);
    actions.Add(QStringLiteral("acCancelDbProperties"), Localize(QStringLiteral("Cancel")), QStringLiteral("pngCancel"),
                0);
    actions.Add(QStringLiteral("acLoadExtension"), Localize(QStringLiteral("Load Extension")),
                QStringLiteral("pngFileLoadExtension"), handlerFor(QStringLiteral("acLoadExtension")), 0);
    actions.Add(QStringLiteral("acUnloadExtension"), Localize(QStringLiteral("Unload Extension")),
                QStringLiteral("pngUnloadExtension"), handlerFor(QStringLiteral("acUnloadExtension")), 0);
    actions.Add(QStringLiteral("acExtensionForDatabase"), Localize(QStringLiteral("Load With This Database")),
                QString(), handlerFor(QStringLiteral("acExtensionForDatabase")), 0);
    actions.Add(QStringLiteral("acBrowseExtensions"), Localize(QStringLiteral("Available Extensions...")),
                QStringLiteral("pngBrowseExtensions"), handlerFor(QStringLiteral("acBrowseExtensions")), 0);
    actions.Add(QStringLiteral("acDataTransferWizard"), Localize(QStringLiteral("Data Transfer Wizard")),
                QStringLiteral("pngDataTransferWizard"), handlerFor(QStringLiteral("acDataTransferWizard")), 0);
    actions.Add(QStringLiteral("acImportTextFile"), Localize(QStringLiteral("Import Text File (CSV, TSV)")),
                QStringLiteral("pngTableImport"), handlerFor(QStringLiteral("acImportTextFile")), 0);
    actions.Add(QStringLiteral("acImportJSONFile"), Localize(QStringLiteral("Import JSON File")),
                QStringLiteral("pngTableImport"), handlerFor(QStringLiteral("acImportJSONFile")), 0);
    actions.Add(QStringLiteral("acImportXMLFile"), Localize(QStringLiteral("Import XML File")),
                QStringLiteral("pngTableImport"), handlerFor(QStringLiteral("acImportXMLFile")), 0);
    actions.Add(QStringLiteral("acImportHTMLFile"), Localize(QStringLiteral("Import HTML File")),
                QStringLiteral("pngTableImport"), handlerFor(QStringLiteral("acImportHTMLFile")), 0);
    actions.Add(QStringLiteral("acImportODSFile"), Localize(QStringLiteral("Import Spreadsheet (ODS, XLSX, XLS)")),
                QStringLiteral("pngTableImport"), handlerFor(QStringLiteral("acImportODSFile")), 0);
    actions.Add(QStringLiteral("acExportToHTML"), Localize(QStringLiteral("Export To HTML")),
                QStringLiteral("pngTableExport"), handlerFor(QStringLiteral("acExportToHTML")), 0);
    actions.Add(QStringLiteral("acExportToXML"), Localize(QStringLiteral("Export To XML")),
                QStringLiteral("pngTableExport"), handlerFor(QStringLiteral("acExportToXML")), 0);
    actions.Add(QStringLiteral("acExportToJSON"), Localize(QStringLiteral("Export To JSON")),
                QStringLiteral("pngTableExport"), handlerFor(QStringLiteral("acExportToJSON")), 0);
    actions.Add(QStringLiteral("acExportToExcel"), Localize(QStringLiteral("Export To Excel (XLS, XLSX)")),
                QStringLiteral("pngTableExport"), handlerFor(QStringLiteral("acExportToExcel")), 0);
    actions.Add(QStringLiteral("acExportToODS"), Localize(QStringLiteral("Export To Open Document Spreadsheet (ODS)")),
                QStringLiteral("pngExportToODS"), handlerFor(QStringLiteral("acExportToODS")), 0);
    actions.Add(QStringLiteral("acExportToTextFile"), Localize(QStringLiteral("Export To Text File (CSV, TSV)")),
                QStringLiteral("pngTableExport"), handlerFor(QStringLiteral("acExportToTextFile")), 0);
    actions.Add(QStringLiteral("acExportToSQL"), Localize(QStringLiteral("Export To SQL")),
                QStringLiteral("pngExportToSQL"), handlerFor(QStringLiteral("acExportToSQL")), 0);
    actions.Add(QStringLiteral("acNewTable"), Localize(QStringLiteral("New Table")), QStringLiteral("pngNewTable"),
                handlerFor(QStringLiteral("acNewTable")), 0);
    actions.Add(QStringLiteral("acNewView"), Localize(QStringLiteral("New View")), QStringLiteral("pngNewView"),
                handlerFor(QStringLiteral("acNewView")), 0);
    actions.Add(QStringLiteral("acNewVirtualTable"), Localize(QStringLiteral("New Virtual Table")),
                QStringLiteral("pngNewVirtualTable"), handlerFor(QStringLiteral("acNewVirtualTable")), 0);
    actions.Add(QStringLiteral("acRenameTable"), Localize(QStringLiteral("Rename Table")),
                QStringLiteral("pngRenameTable"), handlerFor(QStringLiteral("acRenameTable")), 0);
    actions.Add(QStringLiteral("acReindexTable"), Localize(QStringLiteral("Reindex Table")),
                QStringLiteral("pngReindexTable"), handlerFor(QStringLiteral("acReindexTable")), 0);
    actions.Add(QStringLiteral("acConvertToStrict"), Localize(QStringLiteral("Convert to STRICT...")),
                QStringLiteral("pngConvertToStrict"), handlerFor(QStringLiteral("acConvertToStrict")), 0);
    actions.Add(QStringLiteral("acEmptyTable"), Localize(QStringLiteral("Empty Table")),
                QStringLiteral("pngEmptyTable"), handlerFor(QStringLiteral("acEmptyTable")), 0);
    actions.Add(QStringLiteral("acDeleteItem"), Localize(QStringLiteral("Delete")), QStringLiteral("pngDeleteItem"),
                handlerFor(QStringLiteral("acDeleteItem")), KeyDelete);
    actions.Add(QStringLiteral("acDeleteItem_Menu"), Localize(QStringLiteral("Delete")),
                QStringLiteral("pngDeleteItem"), handlerFor(QStringLiteral("acDeleteItem_Menu")), 0);
    actions.Add(QStringLiteral("acCopyItem"), Localize(QStringLiteral("Copy")), QStringLiteral("pngCopy"),
                handlerFor(QStringLiteral("acCopyItem")), CtrlKey(Qt::Key_C));
    actions.Add(QStringLiteral("acPasteItem"), Localize(QStringLiteral("Paste")), QStringLiteral("pngPaste"),
                handlerFor(QStringLiteral("acPasteItem")), CtrlKey(Qt::Key_V));
    actions.Add(QStringLiteral("acClearText"), Localize(QStringLiteral("Clear")), QStringLiteral("pngClear"),
                handlerFor(QStringLiteral("acClearText")), 0);
    actions.Add(QStringLiteral("acCutText"), Localize(QStringLiteral("Cut")), QStringLiteral("pngCut"),
                handlerFor(QStringLiteral("acCutText")), CtrlKey(Qt::Key_X));
    actions.Add(QStringLiteral("acCopyText"), Localize(QStringLiteral("Copy")), QStringLiteral("pngCopy"),
                handlerFor(QStringLiteral("acCopyText")), CtrlKey(Qt::Key_C));
    actions.Add(QStringLiteral("acPasteText"), Localize(QStringLiteral("Paste")), QStringLiteral("pngPaste"),
                handlerFor(QStringLiteral("acPasteText")), CtrlKey(Qt::Key_V));
    actions.Add(QStringLiteral("acSelectAllText"), Localize(QStringLiteral("Select All")),
                QStringLiteral("pngSelectAll"), handlerFor(QStringLiteral("acSelectAllText")), CtrlKey(Qt::Key_A));
    actions.Add(QStringLiteral("acDeleteText"), Localize(QStringLiteral("Delete")), QStringLiteral("pngDeleteItem"),
                handlerFor(QStringLiteral("acDeleteText")), KeyDelete);
    actions.Add(QStringLiteral("acRecordEditor"), Localize(QStringLiteral("Record Editor")),
                QStringLiteral("pngRecordEditor"), handlerFor(QStringLiteral("acRecordEditor")), 0);
    actions.Add(QStringLiteral("acTextEditor"), Localize(QStringLiteral("Text Editor")),
                QStringLiteral("pngTextEditor"), handlerFor(QStringLiteral("acTextEditor")), 0);
    actions.Add(QStringLiteral("acJsonEditor"), Localize(QStringLiteral("JSON Editor")),
                QStringLiteral("pngTextEditor"), handlerFor(QStringLiteral("acJsonEditor")), 0);
    actions.Add(QStringLiteral("acNumericEditor"), Localize(QStringLiteral("Numeric Editor")),
                QStringLiteral("pngTextEditor"), handlerFor(QStringLiteral("acNumericEditor")), 0);
    actions.Add(QStringLiteral("acValueInspector"), Localize(QStringLiteral("Value Inspector")),
                QStringLiteral("pngRecordEditor"), handlerFor(QStringLiteral("acValueInspector")), 0);
    actions.Add(QStringLiteral("acImageEditor"), Localize(QStringLiteral("Image Editor")),
                QStringLiteral("pngImageEditor"), handlerFor(QStringLiteral("acImageEditor")), 0);
    actions.Add(QStringLiteral("acHexEditor"), Localize(QStringLiteral("Hex Editor")), QStringLiteral("pngHexEditor"),
                handlerFor(QStringLiteral("acHexEditor")), 0);
    actions.Add(QStringLiteral("acToggleCellSelect"), Localize(QStringLiteral("Switch to Cell Select Mode")), QString(),
                handlerFor(QStringLiteral("acToggleCellSelect")), 0);
    actions.Add(QStringLiteral("acSetCellsToValue"), Localize(QStringLiteral("Set Cells To Value")),
                QStringLiteral("pngSetCellsToValue"), handlerFor(QStringLiteral("acSetCellsToValue")), 0);
    actions.Add(QStringLiteral("acSetCellsToNull"), Localize(QStringLiteral("Set Cells To Null")),
                QStringLiteral("pngSetCellsToNull"), handlerFor(QStringLiteral("acSetCellsToNull")), 0);
    actions.Add(QStringLiteral("acDeleteSelectedRows"), Localize(QStringLiteral("Delete Selected Rows")),
                QStringLiteral("pngDeleteItem"), handlerFor(QStringLiteral("acDeleteSelectedRows")), 0);
    actions.Add(QStringLiteral("acSelectColumns"), Localize(QStringLiteral("Select Columns")),
                QStringLiteral("pngSelectColumns"), handlerFor(QStringLiteral("acSelectColumns")), 0);
    actions.Add(QStringLiteral("acGenerateRandomData"), Localize(QStringLiteral("Generate Random Data")),
                QStringLiteral("pngGenerateRandomData"), handlerFor(QStringLiteral("acGenerateRandomData")), 0);
    actions.Add(QStringLiteral("acCopyRecords"), Localize(QStringLiteral("Copy Records")), QStringLiteral("pngCopy"),
                handlerFor(QStringLiteral("acCopyRecords")), CtrlKey(Qt::Key_C));
    actions.Add(QStringLiteral("acPasteRecords"), Localize(QStringLiteral("Paste Records")), QStringLiteral("pngPaste"),
                handlerFor(QStringLiteral("acPasteRecords")), CtrlKey(Qt::Key_V));
    actions.Add(QStringLiteral("acCloneRecord"), Localize(QStringLiteral("Clone Record")), QStringLiteral("pngCopy"),
                handlerFor(QStringLiteral("acCloneRecord")), 0);
    actions.Add(QStringLiteral("acShowCustomFormatDialog"), Localize(QStringLiteral("Custom Format Cells")), QString(),
                handlerFor(QStringLiteral("acShowCustomFormatDialog")), 0);
    actions.Add(QStringLiteral("acPrint"), Localize(QStringLiteral("Print")), QStringLiteral("pngPrint"),
                handlerFor(QStringLiteral("acPrint")), 0);
    actions.Add(QStringLiteral("acPreview"), Localize(QStringLiteral("Preview")), QStringLiteral("pngPreview"),
                handlerFor(QStringLiteral("acPreview")), 0);
    actions.Add(QStringLiteral("acPrintSetup"), Localize(QStringLiteral("Print Setup")),
                QStringLiteral("pngPrintSetup"), handlerFor(QStringLiteral("acPrintSetup")), 0);
    actions.Add(QStringLiteral("acPageSetup"), Localize(QStringLiteral("Page Setup")), QStringLiteral("pngPageSetup"),
                handlerFor(QStringLiteral("acPageSetup")), 0);
    actions.Add(QStringLiteral("acViewSQLResults"), Localize(QStringLiteral("Show results window")),
                QStringLiteral("pngTab"), handlerFor(QStringLiteral("acViewSQLResults")), 0);
    actions
        .Add(QStringLiteral("acFormatSQL"), Localize(QStringLiteral("Format SQL")), QStringLiteral("pngFormatSQL"),
             handlerFor(QStringLiteral("acFormatSQL")), 0)
        ->SetDescription(
            Localize(QStringLiteral("Lay the statement out again: keywords, indentation\nand line breaks.")));
    actions
        .Add(QStringLiteral("acExecuteSQL"), Localize(QStringLiteral("Execute SQL")), QStringLiteral("pngExecuteSQL"),
             handlerFor(QStringLiteral("acExecuteSQL")), int(Qt::Key_F5))
        ->SetDescription(Localize(
            QStringLiteral("Run every statement in order, showing the results of\nthe last one that returns rows.")));
    actions
        .Add(QStringLiteral("acExecuteCurrentSQLLine"), Localize(QStringLiteral("Execute SQL (current line)")),
             QStringLiteral("pngExecuteSQL"), handlerFor(QStringLiteral("acExecuteCurrentSQLLine")),
             ShiftKey(Qt::Key_F5))
        ->SetDescription(Localize(QStringLiteral("Run the line the cursor is on and nothing else.")));
    actions
        .Add(QStringLiteral("acExecuteCurrentSQLStatement"),
             Localize(QStringLiteral("Execute SQL (current statement)")), QStringLiteral("pngExecuteSQL"),
             handlerFor(QStringLiteral("acExecuteCurrentSQLStatement")), CtrlKey(Qt::Key_F5))
        ->SetDescription(
            Localize(QStringLiteral("Run the statement the cursor is in, however many\nlines it covers.")));
    actions
        .Add(QStringLiteral("acExplainQueryPlan"), Localize(QStringLiteral("Explain Query Plan")),
             QStringLiteral("pngExplainQueryPlan"), handlerFor(QStringLiteral("acExplainQueryPlan")),
             CtrlKey(Qt::Key_L))
        ->SetDescription(Localize(QStringLiteral(
            "Show which indexes SQLite would use and which tables it\nwould scan, without running the statement.")));
    actions
        .Add(QStringLiteral("acBuildSQL"), Localize(QStringLiteral("Build SQL")), QStringLiteral("pngBuildSQL"),
             handlerFor(QStringLiteral("acBuildSQL")), int(Qt::Key_F4))
        ->SetDescription(Localize(QStringLiteral("Open the statement in the visual query builder.")));
    actions
        .Add(QStringLiteral("acBuildAndExecuteSQL"), Localize(QStringLiteral("Build and Execute SQL")),
             QStringLiteral("pngBuildAndExecuteSQL"), handlerFor(QStringLiteral("acBuildAndExecuteSQL")),
             int(Qt::Key_F6))
        ->SetDescription(Localize(QStringLiteral("Build a statement visually and run it.")));
    actions
        .Add(QStringLiteral("acStopQuery"), Localize(QStringLiteral("Stop Query")), QStringLiteral("pngStopQuery"),
             handlerFor(QStringLiteral("acStopQuery")), 0)
        ->SetDescription(
            Localize(QStringLiteral("Interrupt the running statement. What it has written\nso far is rolled back.")));
    actions
        .Add(QStringLiteral("acNewSQLTab"), Localize(QStringLiteral("New SQL Tab")), QStringLiteral("pngNewSQLTab"),
             handlerFor(QStringLiteral("acNewSQLTab")), 0)
        ->SetDescription(Localize(QStringLiteral("Another editor, with its own results and its own file.")));
    actions.Add(QStringLiteral("acCloseSQLTab"), Localize(QStringLiteral("Close SQL Tab")),
                QStringLiteral("pngCloseSQLTab"), handlerFor(QStringLiteral("acCloseSQLTab")), 0);
    actions.Add(QStringLiteral("acCloseSQLTabFromTab"), Localize(QStringLiteral("Close SQL Tab")),
                QStringLiteral("pngCloseSQLTab"), handlerFor(QStringLiteral("acCloseSQLTabFromTab")), 0);
    actions.Add(QStringLiteral("acCloseOtherSQLTabsFromTab"), Localize(QStringLiteral("Close Other SQL Tabs")),
                QStringLiteral("pngCloseSQLTab"), handlerFor(QStringLiteral("acCloseOtherSQLTabsFromTab")), 0);
    actions.Add(QStringLiteral("acOpenSQLScript"), Localize(QStringLiteral("Open SQL Script")),
                QStringLiteral("pngLoadSQLScript"), handlerFor(QStringLiteral("acOpenSQLScript")), 0);
    actions.Add(QStringLiteral("acSaveSQLScript"), Localize(QStringLiteral("Save SQL Script")),
                QStringLiteral("pngSaveSQLScript"), handlerFor(QStringLiteral("acSaveSQLScript")), CtrlKey(Qt::Key_S));
    actions.Add(QStringLiteral("acSaveSQLScriptAs"), Localize(QStringLiteral("Save SQL Script as...")),
                QStringLiteral("pngSaveSQLScript"), handlerFor(QStringLiteral("acSaveSQLScriptAs")), 0);
    actions.Add(QStringLiteral("acFind"), Localize(QStringLiteral("Find...")), QStringLiteral("pngFind"),
                handlerFor(QStringLiteral("acFind")), CtrlKey(Qt::Key_F));
    actions.Add(QStringLiteral("acFindNext"), Localize(QStringLiteral("Find next...")), QStringLiteral("pngFindNext"),
                handlerFor(QStringLiteral("acFindNext")), int(Qt::Key_F3));
    actions.Add(QStringLiteral("acFindPrev"), Localize(QStringLiteral("Find previous...")),
                QStringLiteral("pngFindPrev"), handlerFor(QStringLiteral("acFindPrev")), ShiftKey(Qt::Key_F3));
    actions.Add(QStringLiteral("acReplace"), Localize(QStringLiteral("Replace...")), QStringLiteral("pngReplace"),
                handlerFor(QStringLiteral("acReplace")), CtrlKey(Qt::Key_H));
    actions.Add(QStringLiteral("acCommentText"), Localize(QStringLiteral("Comment/Uncomment Text")),
                QStringLiteral("pngCommentText"), handlerFor(QStringLiteral("acCommentText")), CtrlKey(Qt::Key_Slash));
    actions.Add(QStringLiteral("acLoadIntoSQLBuilder"), Localize(QStringLiteral("Load into SQL builder")),
                QStringLiteral("pngLoadSQLScript"), handlerFor(QStringLiteral("acLoadIntoSQLBuilder")), 0);
    actions.Add(QStringLiteral("acSaveLayout"), Localize(QStringLiteral("Save Layout")),
                QStringLiteral("pngSaveLayout"), handlerFor(QStringLiteral("acSaveLayout")), 0);
    actions.Add(QStringLiteral("acLoadLayout"), Localize(QStringLiteral("Load Layout")),
                QStringLiteral("pngLoadLayout"), handlerFor(QStringLiteral("acLoadLayout")), 0);
    actions
        .Add(QStringLiteral("acBeginTransaction"), Localize(QStringLiteral("Begin Transaction")),
             QStringLiteral("pngBeginTransaction"), handlerFor(QStringLiteral("acBeginTransaction")), 0)
        ->SetDescription(
            Localize(QStringLiteral("Open a transaction. Nothing reaches the file until\nit is committed.")));
    actions.Add(QStringLiteral("acSavepoint"), Localize(QStringLiteral("New Savepoint")),
                QStringLiteral("pngSavepoint"), handlerFor(QStringLiteral("acSavepoint")), 0);
    actions
        .Add(QStringLiteral("acCommit"), Localize(QStringLiteral("Commit")), QStringLiteral("pngCommit"),
             handlerFor(QStringLiteral("acCommit")), 0)
        ->SetDescription(Localize(QStringLiteral("Write everything done since the transaction began.")));
    actions.Add(QStringLiteral("acReleaseSavepoint"), Localize(QStringLiteral("Release Savepoint")),
                QStringLiteral("pngReleaseSavepoint"), handlerFor(QStringLiteral("acReleaseSavepoint")), 0);
    actions
        .Add(QStringLiteral("acRollback"), Localize(QStringLiteral("Rollback")), QStringLiteral("pngRollback"),
             handlerFor(QStringLiteral("acRollback")), 0)
        ->SetDescription(Localize(QStringLiteral("Undo everything done since the transaction began.")));
    actions.Add(QStringLiteral("acRollbackToSavepoint"), Localize(QStringLiteral("Rollback To Savepoint")),
                QStringLiteral("pngRollbackToSavepoint"), handlerFor(QStringLiteral("acRollbackToSavepoint")), 0);
    actions.Add(QStringLiteral("acNewScript"), Localize(QStringLiteral("New Script")), QStringLiteral("pngNewScript"),
                handlerFor(QStringLiteral("acNewScript")), 0);
    actions.Add(QStringLiteral("acExecuteScript"), Localize(QStringLiteral("Execute Script")),
                QStringLiteral("pngExecuteScript"), handlerFor(QStringLiteral("acExecuteScript")), 0);
    actions.Add(QStringLiteral("acOpenScript"), Localize(QStringLiteral("Open Script")),
                QStringLiteral("pngLoadScript"), handlerFor(QStringLiteral("acOpenScript")), 0);
    actions.Add(QStringLiteral("acSaveScript"), Localize(QStringLiteral("Save Script")),
                QStringLiteral("pngSaveScript"), handlerFor(QStringLiteral("acSaveScript")), 0);
    actions.Add(QStringLiteral("acSaveScriptAs"), Localize(QStringLiteral("Save Script as...")),
                QStringLiteral("pngSaveScript"), handlerFor(QStringLiteral("acSaveScriptAs")), 0);
    actions.Add(QStringLiteral("acToolsOptions"), Localize(QStringLiteral("Options")),
                QStringLiteral("pngToolsOptions"), handlerFor(QStringLiteral("acToolsOptions")), 0);
    actions.Add(QStringLiteral("acDatabaseCompare"), Localize(QStringLiteral("Compare...")),
                QStringLiteral("pngDatabaseCompare"), handlerFor(QStringLiteral("acDatabaseCompare")), 0);
    actions.Add(QStringLiteral("acRunAnalyzer"), Localize(QStringLiteral("Run sqlite3_analyzer")),
                QStringLiteral("pngChart"), handlerFor(QStringLiteral("acRunAnalyzer")), 0);
    actions.Add(QStringLiteral("acShowOpenStatements"), Localize(QStringLiteral("Open Statements")),
                QStringLiteral("pngChart"), handlerFor(QStringLiteral("acShowOpenStatements")), 0);
    actions.Add(QStringLiteral("acIncreaseFontSize"), Localize(QStringLiteral("Increase Font Size")),
                QStringLiteral("pngIncreaseFontSize"), handlerFor(QStringLiteral("acIncreaseFontSize")),
                CtrlKeypadKey(Qt::Key_Plus));
    actions.Add(QStringLiteral("acDecreaseFontSize"), Localize(QStringLiteral("Decrease Font Size")),
                QStringLiteral("pngDecreaseFontSize"), handlerFor(QStringLiteral("acDecreaseFontSize")),
                CtrlKeypadKey(Qt::Key_Minus));
    actions.Add(QStringLiteral("acHelpContents"), Localize(QStringLiteral("Contents")),
                QStringLiteral("pngHelpContents"), handlerFor(QStringLiteral("acHelpContents")), 0);
    actions.Add(QStringLiteral("acTallowinHomepage"), Localize(QStringLiteral("Tallowin Homepage")),
                QStringLiteral("pngTallowinHomepage"), handlerFor(QStringLiteral("acTallowinHomepage")), 0);
    actions.Add(QStringLiteral("acSQLiteOnlineHelp"), Localize(QStringLiteral("SQLite Online Help")),
                QStringLiteral("pngSQLiteOnlineHelp"), handlerFor(QStringLiteral("acSQLiteOnlineHelp")), 0);
    actions.Add(QStringLiteral("acSQLiteHomepage"), Localize(QStringLiteral("SQLite Homepage")),
                QStringLiteral("pngSQLiteHomepage"), handlerFor(QStringLiteral("acSQLiteHomepage")), 0);
    actions.Add(QStringLiteral("acSendFeedback"), Localize(QStringLiteral("Send Feedback")),
                QStringLiteral("pngSendFeedback"), handlerFor(QStringLiteral("acSendFeedback")), 0);
    actions.Add(QStringLiteral("acCheckForNewVersion"), Localize(QStringLiteral("Check For New Version")),
                QStringLiteral("pngCheckForNewVersion"), handlerFor(QStringLiteral("acCheckForNewVersion")), 0);
    actions.Add(QStringLiteral("acGenerateSelectStatementToClipboard"), Localize(QStringLiteral("SELECT")), QString(),
                handlerFor(QStringLiteral("acGenerateSelectStatementToClipboard")), 0);
    actions.Add(QStringLiteral("acGenerateUpdateStatementToClipboard"), Localize(QStringLiteral("UPDATE")), QString(),
                handlerFor(QStringLiteral("acGenerateUpdateStatementToClipboard")), 0);
    actions.Add(QStringLiteral("acGenerateInsertStatementToClipboard"), Localize(QStringLiteral("INSERT")), QString(),
                handlerFor(QStringLiteral("acGenerateInsertStatementToClipboard")), 0);
    actions.Add(QStringLiteral("acGenerateDeleteStatementToClipboard"), Localize(QStringLiteral("DELETE")), QString(),
                handlerFor(QStringLiteral("acGenerateDeleteStatementToClipboard")), 0);
    actions.Add(QStringLiteral("acHelpAbout"), Localize(QStringLiteral("About Tallowin")),
                QStringLiteral("pngHelpAbout"), handlerFor(QStringLiteral("acHelpAbout")), 0);
}

const QSet<QString> &CommandsAwaitingHandlers()
{
    static const QSet<QString> names{
        // Executed by the database-properties tab.
        QStringLiteral("acDatabaseRefresh"),
        QStringLiteral("acIntegrityCheck"),
        QStringLiteral("acVacuum"),
        QStringLiteral("acVacuumInto"),
        QStringLiteral("acReindexAllTables"),
        QStringLiteral("acAnalyze"),
        QStringLiteral("acOptimize"),
        QStringLiteral("acIncrementalVacuum"),
        QStringLiteral("acCheckpointPassive"),
        QStringLiteral("acCheckpointFull"),
        QStringLiteral("acCheckpointRestart"),
        QStringLiteral("acCheckpointTruncate"),
        QStringLiteral("acRepair"),
        QStringLiteral("acRecover"),
        QStringLiteral("acBackup"),
        QStringLiteral("acApplyDbProperties"),
        QStringLiteral("acCancelDbProperties"),
        // Database, object, tab, file, tool, grid and text commands.
        QStringLiteral("acFileNew"),
        QStringLiteral("acFileNewMemory"),
        QStringLiteral("acFileOpen"),
        QStringLiteral("acFileOpenDemo"),
        QStringLiteral("acFileClose"),
        QStringLiteral("acFileCloseAll"),
        QStringLiteral("acFileRenameAlias"),
        QStringLiteral("acFileAttach"),
        QStringLiteral("acFileDetach"),
        QStringLiteral("acFileSetEncryptionKey"),
        QStringLiteral("acFileSetDefaultEncryptionKey"),
        QStringLiteral("acFileExit"),
        QStringLiteral("acLoadExtension"),
        QStringLiteral("acUnloadExtension"),
        QStringLiteral("acExtensionForDatabase"),
        QStringLiteral("acBrowseExtensions"),
        QStringLiteral("acDataTransferWizard"),
        QStringLiteral("acImportTextFile"),
        QStringLiteral("acImportJSONFile"),
        QStringLiteral("acImportXMLFile"),
        QStringLiteral("acImportHTMLFile"),
        QStringLiteral("acImportODSFile"),
        QStringLiteral("acExportToHTML"),
        QStringLiteral("acExportToXML"),
        QStringLiteral("acExportToJSON"),
        QStringLiteral("acExportToExcel"),
        QStringLiteral("acExportToODS"),
        QStringLiteral("acExportToTextFile"),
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
        QStringLiteral("acToggleCellSelect"),
        QStringLiteral("acSetCellsToValue"),
        QStringLiteral("acSetCellsToNull"),
        QStringLiteral("acDeleteSelectedRows"),
        QStringLiteral("acSelectColumns"),
        QStringLiteral("acGenerateRandomData"),
        QStringLiteral("acCopyRecords"),
        QStringLiteral("acPasteRecords"),
        QStringLiteral("acCloneRecord"),
        QStringLiteral("acShowCustomFormatDialog"),
        QStringLiteral("acPrint"),
        QStringLiteral("acPreview"),
        QStringLiteral("acPrintSetup"),
        QStringLiteral("acPageSetup"),
        QStringLiteral("acViewSQLResults"),
        QStringLiteral("acFormatSQL"),
        QStringLiteral("acExecuteSQL"),
        QStringLiteral("acExecuteCurrentSQLLine"),
        QStringLiteral("acExecuteCurrentSQLStatement"),
        QStringLiteral("acExplainQueryPlan"),
        QStringLiteral("acBuildSQL"),
        QStringLiteral("acBuildAndExecuteSQL"),
        QStringLiteral("acStopQuery"),
        QStringLiteral("acNewSQLTab"),
        QStringLiteral("acCloseSQLTab"),
        QStringLiteral("acCloseSQLTabFromTab"),
        QStringLiteral("acCloseOtherSQLTabsFromTab"),
        QStringLiteral("acOpenSQLScript"),
        QStringLiteral("acSaveSQLScript"),
        QStringLiteral("acSaveSQLScriptAs"),
        QStringLiteral("acFind"),
        QStringLiteral("acFindNext"),
        QStringLiteral("acFindPrev"),
        QStringLiteral("acReplace"),
        QStringLiteral("acCommentText"),
        QStringLiteral("acLoadIntoSQLBuilder"),
        QStringLiteral("acSaveLayout"),
        QStringLiteral("acLoadLayout"),
        QStringLiteral("acBeginTransaction"),
        QStringLiteral("acSavepoint"),
        QStringLiteral("acCommit"),
        QStringLiteral("acReleaseSavepoint"),
        QStringLiteral("acRollback"),
        QStringLiteral("acRollbackToSavepoint"),
        QStringLiteral("acNewScript"),
        QStringLiteral("acExecuteScript"),
        QStringLiteral("acOpenScript"),
        QStringLiteral("acSaveScript"),
        QStringLiteral("acSaveScriptAs"),
        QStringLiteral("acToolsOptions"),
        QStringLiteral("acDatabaseCompare"),
        QStringLiteral("acRunAnalyzer"),
        QStringLiteral("acShowOpenStatements"),
        QStringLiteral("acIncreaseFontSize"),
        QStringLiteral("acDecreaseFontSize"),
        QStringLiteral("acHelpContents"),
        QStringLiteral("acTallowinHomepage"),
        QStringLiteral("acSQLiteOnlineHelp"),
        QStringLiteral("acSQLiteHomepage"),
        QStringLiteral("acSendFeedback"),
        QStringLiteral("acCheckForNewVersion"),
        QStringLiteral("acGenerateSelectStatementToClipboard"),
        QStringLiteral("acGenerateUpdateStatementToClipboard"),
        QStringLiteral("acGenerateInsertStatementToClipboard"),
        QStringLiteral("acGenerateDeleteStatementToClipboard"),
        QStringLiteral("acHelpAbout"),
    };
    return names;
}

void BuildMainMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miFile"), QString(), QString(), Localize(QStringLiteral("File")));
    menu.Add(QStringLiteral("miFileNew"), QStringLiteral("miFile"), QStringLiteral("acFileNew"), QString());
    menu.Add(QStringLiteral("miFileNewMemory"), QStringLiteral("miFile"), QStringLiteral("acFileNewMemory"), QString());
    menu.Add(QStringLiteral("miFileOpen"), QStringLiteral("miFile"), QStringLiteral("acFileOpen"), QString());
    menu.AddSubItem(QStringLiteral("miFileReopen"), QStringLiteral("miFile"),
                    Localize(QStringLiteral("Open Recent Database")), QStringLiteral("pngFileOpen"));
    menu.Add(QStringLiteral("miFileOpenDemo"), QStringLiteral("miFile"), QStringLiteral("acFileOpenDemo"), QString());
    menu.Add(QStringLiteral("miFileClose"), QStringLiteral("miFile"), QStringLiteral("acFileClose"), QString());
    menu.Add(QStringLiteral("miFileCloseAll"), QStringLiteral("miFile"), QStringLiteral("acFileCloseAll"), QString());
    menu.Add(QStringLiteral("miFileRenameAlias"), QStringLiteral("miFile"), QStringLiteral("acFileRenameAlias"),
             QString());
    menu.AddSeparator(QStringLiteral("miFile"));
    menu.Add(QStringLiteral("miFileAttach"), QStringLiteral("miFile"), QStringLiteral("acFileAttach"), QString());
    menu.Add(QStringLiteral("miFileDetach"), QStringLiteral("miFile"), QStringLiteral("acFileDetach"),
             Localize(QStringLiteral("Detach Database")));
    menu.AddSeparator(QStringLiteral("miFile"));
    menu.Add(QStringLiteral("miFileSetEncryptionKey"), QStringLiteral("miFile"),
             QStringLiteral("acFileSetEncryptionKey"), QString());
    menu.Add(QStringLiteral("miFileSetDefaultEncryptionKey"), QStringLiteral("miFile"),
             QStringLiteral("acFileSetDefaultEncryptionKey"), QString());
    menu.AddSeparator(QStringLiteral("miFile"));
    menu.Add(QStringLiteral("miFileExit"), QStringLiteral("miFile"), QStringLiteral("acFileExit"), QString());
    menu.Add(QStringLiteral("miView"), QString(), QString(), Localize(QStringLiteral("View")));
    menu.Add(QStringLiteral("miViewTreePanel"), QStringLiteral("miView"), QStringLiteral("acViewTreePanel"), QString());
    menu.Add(QStringLiteral("miViewDatabaseTab"), QStringLiteral("miView"), QStringLiteral("acViewDatabaseTab"),
             QString());
    menu.Add(QStringLiteral("miViewExtensionsTab"), QStringLiteral("miView"), QStringLiteral("acViewExtensionsTab"),
             QString());
    menu.Add(QStringLiteral("miViewSchemaTab"), QStringLiteral("miView"), QStringLiteral("acViewSchemaTab"), QString());
    menu.Add(QStringLiteral("miViewDataTab"), QStringLiteral("miView"), QStringLiteral("acViewDataTab"), QString());
    menu.Add(QStringLiteral("miViewDDLTab"), QStringLiteral("miView"), QStringLiteral("acViewDDLTab"), QString());
    menu.Add(QStringLiteral("miViewDesignTab"), QStringLiteral("miView"), QStringLiteral("acViewDesignTab"), QString());
    menu.Add(QStringLiteral("miViewSQLBuilderTab"), QStringLiteral("miView"), QStringLiteral("acViewSQLBuilderTab"),
             QString());
    menu.Add(QStringLiteral("miViewSQLTab"), QStringLiteral("miView"), QStringLiteral("acViewSQLTab"), QString());
    menu.Add(QStringLiteral("miViewSQLResults"), QStringLiteral("miView"), QStringLiteral("acViewSQLResults"),
             Localize(QStringLiteral("SQL tab results")));
    menu.Add(QStringLiteral("miViewScriptingTab"), QStringLiteral("miView"), QStringLiteral("acViewScriptingTab"),
             QString());
    menu.Add(QStringLiteral("miDatabase"), QString(), QString(), Localize(QStringLiteral("Database")));
    menu.Add(QStringLiteral("miDatabaseRefresh"), QStringLiteral("miDatabase"), QStringLiteral("acDatabaseRefresh"),
             QString());
    menu.Add(QStringLiteral("miIntegrityCheck"), QStringLiteral("miDatabase"), QStringLiteral("acIntegrityCheck"),
             QString());
    menu.Add(QStringLiteral("miVacuum"), QStringLiteral("miDatabase"), QStringLiteral("acVacuum"), QString());
    menu.Add(QStringLiteral("miVacuumInto"), QStringLiteral("miDatabase"), QStringLiteral("acVacuumInto"), QString());
    menu.Add(QStringLiteral("miReindexAllTables"), QStringLiteral("miDatabase"), QStringLiteral("acReindexAllTables"),
             QString());
    menu.Add(QStringLiteral("miAnalyze"), QStringLiteral("miDatabase"), QStringLiteral("acAnalyze"), QString());
    menu.Add(QStringLiteral("miOptimize"), QStringLiteral("miDatabase"), QStringLiteral("acOptimize"), QString());
    menu.Add(QStringLiteral("miIncrementalVacuum"), QStringLiteral("miDatabase"), QStringLiteral("acIncrementalVacuum"),
             QString());
    menu.Add(QStringLiteral("miCheckpointWAL"), QStringLiteral("miDatabase"), QString(),
             Localize(QStringLiteral("Checkpoint WAL")));
    menu.Add(QStringLiteral("miCheckpointPassive"), QStringLiteral("miCheckpointWAL"),
             QStringLiteral("acCheckpointPassive"), QString());
    menu.Add(QStringLiteral("miCheckpointFull"), QStringLiteral("miCheckpointWAL"), QStringLiteral("acCheckpointFull"),
             QString());
    menu.Add(QStringLiteral("miCheckpointRestart"), QStringLiteral("miCheckpointWAL"),
             QStringLiteral("acCheckpointRestart"), QString());
    menu.Add(QStringLiteral("miCheckpointTruncate"), QStringLiteral("miCheckpointWAL"),
             QStringLiteral("acCheckpointTruncate"), QString());
    menu.Add(QStringLiteral("miRepair"), QStringLiteral("miDatabase"), QStringLiteral("acRepair"), QString());
    menu.Add(QStringLiteral("miRecover"), QStringLiteral("miDatabase"), QStringLiteral("acRecover"), QString());
    menu.Add(QStringLiteral("miBackup"), QStringLiteral("miDatabase"), QStringLiteral("acBackup"), QString());
    menu.Add(QStringLiteral("miImportExport"), QString(), QString(), Localize(QStringLiteral("Import/Export")));
    AddImportItems(menu, QStringLiteral("miImportExport"));
    menu.Add(QStringLiteral("miExportToHTML"), QStringLiteral("miImportExport"), QStringLiteral("acExportToHTML"),
             QString());
    menu.Add(QStringLiteral("miExportToXML"), QStringLiteral("miImportExport"), QStringLiteral("acExportToXML"),
             QString());
    menu.Add(QStringLiteral("miExportToJSON"), QStringLiteral("miImportExport"), QStringLiteral("acExportToJSON"),
             QString());
    menu.Add(QStringLiteral("miExportToExcel"), QStringLiteral("miImportExport"), QStringLiteral("acExportToExcel"),
             QString());
    menu.Add(QStringLiteral("miExportToODS"), QStringLiteral("miImportExport"), QStringLiteral("acExportToODS"),
             QString());
    menu.Add(QStringLiteral("miExportToTextFile"), QStringLiteral("miImportExport"),
             QStringLiteral("acExportToTextFile"), QString());
    menu.Add(QStringLiteral("miExportToSQL"), QStringLiteral("miImportExport"), QStringLiteral("acExportToSQL"),
             QString());
    menu.Add(QStringLiteral("miObject"), QString(), QString(), Localize(QStringLiteral("Object")));
    menu.Add(QStringLiteral("miNewTable"), QStringLiteral("miObject"), QStringLiteral("acNewTable"), QString());
    menu.Add(QStringLiteral("miNewView"), QStringLiteral("miObject"), QStringLiteral("acNewView"), QString());
    menu.Add(QStringLiteral("miNewVirtualTable"), QStringLiteral("miObject"), QStringLiteral("acNewVirtualTable"),
             QString());
    menu.Add(QStringLiteral("miRenameTable"), QStringLiteral("miObject"), QStringLiteral("acRenameTable"), QString());
    menu.Add(QStringLiteral("miReindexTable"), QStringLiteral("miObject"), QStringLiteral("acReindexTable"), QString());
    menu.Add(QStringLiteral("miConvertToStrict"), QStringLiteral("miObject"), QStringLiteral("acConvertToStrict"),
             QString());
    menu.Add(QStringLiteral("miEmptyTable"), QStringLiteral("miObject"), QStringLiteral("acEmptyTable"), QString());
    menu.Add(QStringLiteral("miDeleteItem"), QStringLiteral("miObject"), QStringLiteral("acDeleteItem_Menu"),
             QString());
    menu.Add(QStringLiteral("miSQL"), QString(), QString(), Localize(QStringLiteral("SQL")));
    menu.Add(QStringLiteral("miExecuteSQL"), QStringLiteral("miSQL"), QStringLiteral("acExecuteSQL"), QString());
    menu.Add(QStringLiteral("miExecuteCurrentSQLLine"), QStringLiteral("miSQL"),
             QStringLiteral("acExecuteCurrentSQLLine"), QString());
    menu.Add(QStringLiteral("miExecuteCurrentSQLStatement"), QStringLiteral("miSQL"),
             QStringLiteral("acExecuteCurrentSQLStatement"), QString());
    menu.Add(QStringLiteral("miExplainQueryPlan"), QStringLiteral("miSQL"), QStringLiteral("acExplainQueryPlan"),
             QString());
    menu.AddSeparator(QStringLiteral("miSQL"));
    menu.Add(QStringLiteral("miFormatSQL"), QStringLiteral("miSQL"), QStringLiteral("acFormatSQL"), QString());
    menu.AddSeparator(QStringLiteral("miSQL"));
    menu.Add(QStringLiteral("miBuildSQL"), QStringLiteral("miSQL"), QStringLiteral("acBuildSQL"), QString());
    menu.Add(QStringLiteral("miBuildAndExecuteSQL"), QStringLiteral("miSQL"), QStringLiteral("acBuildAndExecuteSQL"),
             QString());
    menu.AddSeparator(QStringLiteral("miSQL"));
    menu.Add(QStringLiteral("miLoadIntoSQLBuilder"), QStringLiteral("miSQL"), QStringLiteral("acLoadIntoSQLBuilder"),
             QString());
    menu.AddSeparator(QStringLiteral("miSQL"));
    menu.Add(QStringLiteral("miLoadLayout"), QStringLiteral("miSQL"), QStringLiteral("acLoadLayout"), QString());
    menu.Add(QStringLiteral("miSaveLayout"), QStringLiteral("miSQL"), QStringLiteral("acSaveLayout"), QString());
    menu.AddSeparator(QStringLiteral("miSQL"));
    menu.Add(QStringLiteral("miNewSQLTab"), QStringLiteral("miSQL"), QStringLiteral("acNewSQLTab"), QString());
    menu.Add(QStringLiteral("miCloseSQLTab"), QStringLiteral("miSQL"), QStringLiteral("acCloseSQLTab"), QString());
    menu.AddSeparator(QStringLiteral("miSQL"));
    menu.Add(QStringLiteral("miOpenSQLScript"), QStringLiteral("miSQL"), QStringLiteral("acOpenSQLScript"), QString());
    menu.AddSubItem(QStringLiteral("miOpenRecentSQLScript"), QStringLiteral("miSQL"),
                    Localize(QStringLiteral("Open Recent SQL Script")), QStringLiteral("pngLoadSQLScript"));
    menu.Add(QStringLiteral("miSaveSQLScript"), QStringLiteral("miSQL"), QStringLiteral("acSaveSQLScript"), QString());
    menu.Add(QStringLiteral("miSaveSQLScriptAs"), QStringLiteral("miSQL"), QStringLiteral("acSaveSQLScriptAs"),
             QString());
    menu.Add(QStringLiteral("miTransaction"), QString(), QString(), Localize(QStringLiteral("Transaction")));
    menu.Add(QStringLiteral("miBeginTransaction"), QStringLiteral("miTransaction"),
             QStringLiteral("acBeginTransaction"), QString());
    menu.Add(QStringLiteral("miSavepoint"), QStringLiteral("miTransaction"), QStringLiteral("acSavepoint"), QString());
    menu.Add(QStringLiteral("miCommit"), QStringLiteral("miTransaction"), QStringLiteral("acCommit"), QString());
    menu.Add(QStringLiteral("miReleaseSavepoint"), QStringLiteral("miTransaction"),
             QStringLiteral("acReleaseSavepoint"), QString());
    menu.Add(QStringLiteral("miRollback"), QStringLiteral("miTransaction"), QStringLiteral("acRollback"), QString());
    menu.Add(QStringLiteral("miRollbackToSavepoint"), QStringLiteral("miTransaction"),
             QStringLiteral("acRollbackToSavepoint"), QString());
    menu.Add(QStringLiteral("miScripting"), QString(), QString(), Localize(QStringLiteral("Scripting")));
    menu.Add(QStringLiteral("miNewScript"), QStringLiteral("miScripting"), QStringLiteral("acNewScript"), QString());
    menu.Add(QStringLiteral("miExecuteScript"), QStringLiteral("miScripting"), QStringLiteral("acExecuteScript"),
             QString());
    menu.Add(QStringLiteral("miOpenScript"), QStringLiteral("miScripting"), QStringLiteral("acOpenScript"), QString());
    menu.AddSubItem(QStringLiteral("miOpenRecentScript"), QStringLiteral("miScripting"),
                    Localize(QStringLiteral("Open Recent Script")), QStringLiteral("pngLoadScript"));
    menu.Add(QStringLiteral("miSaveScript"), QStringLiteral("miScripting"), QStringLiteral("acSaveScript"), QString());
    menu.Add(QStringLiteral("miSaveScriptAs"), QStringLiteral("miScripting"), QStringLiteral("acSaveScriptAs"),
             QString());
    menu.Add(QStringLiteral("miTools"), QString(), QString(), Localize(QStringLiteral("Tools")));
    menu.Add(QStringLiteral("miToolsOptions"), QStringLiteral("miTools"), QStringLiteral("acToolsOptions"), QString());
    menu.AddSeparator(QStringLiteral("miTools"));
    menu.Add(QStringLiteral("miDatabaseCompare"), QStringLiteral("miTools"), QStringLiteral("acDatabaseCompare"),
             QString());
    menu.Add(QStringLiteral("miRunAnalyzer"), QStringLiteral("miTools"), QStringLiteral("acRunAnalyzer"), QString());
    menu.Add(QStringLiteral("miShowOpenStatements"), QStringLiteral("miTools"), QStringLiteral("acShowOpenStatements"),
             QString());
    menu.AddSeparator(QStringLiteral("miTools"));
    menu.Add(QStringLiteral("miIncreaseFontSize"), QStringLiteral("miTools"), QStringLiteral("acIncreaseFontSize"),
             QString());
    menu.Add(QStringLiteral("miDecreaseFontSize"), QStringLiteral("miTools"), QStringLiteral("acDecreaseFontSize"),
             QString());
    menu.Add(QStringLiteral("miHelp"), QString(), QString(), Localize(QStringLiteral("Help")));
    menu.Add(QStringLiteral("miHelpContents"), QStringLiteral("miHelp"), QStringLiteral("acHelpContents"), QString());
    menu.Add(QStringLiteral("miTallowinHomepage"), QStringLiteral("miHelp"), QStringLiteral("acTallowinHomepage"),
             QString());
    menu.Add(QStringLiteral("miSQLiteOnlineHelp"), QStringLiteral("miHelp"), QStringLiteral("acSQLiteOnlineHelp"),
             QString());
    menu.Add(QStringLiteral("miSQLiteHomepage"), QStringLiteral("miHelp"), QStringLiteral("acSQLiteHomepage"),
             QString());
    menu.Add(QStringLiteral("miSendFeedback"), QStringLiteral("miHelp"), QStringLiteral("acSendFeedback"), QString());
    menu.Add(QStringLiteral("miCheckForNewVersion"), QStringLiteral("miHelp"), QStringLiteral("acCheckForNewVersion"),
             QString());
    menu.AddSeparator(QStringLiteral("miHelp"));
    menu.Add(QStringLiteral("miHelpAbout"), QStringLiteral("miHelp"), QStringLiteral("acHelpAbout"), QString());
}

void BuildToolbarMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miFile"), QString(), QString(), Localize(QStringLiteral("File")));
    menu.Add(QStringLiteral("miFileNew"), QStringLiteral("miFile"), QStringLiteral("acFileNew"), QString());
    menu.Add(QStringLiteral("miFileNewMemory"), QStringLiteral("miFile"), QStringLiteral("acFileNewMemory"), QString());
    menu.Add(QStringLiteral("miFileOpen"), QStringLiteral("miFile"), QStringLiteral("acFileOpen"), QString());
    menu.Add(QStringLiteral("miFileClose"), QStringLiteral("miFile"), QStringLiteral("acFileClose"), QString());
    menu.Add(QStringLiteral("miFileRenameAlias"), QStringLiteral("miFile"), QStringLiteral("acFileRenameAlias"),
             QString());
    menu.Add(QStringLiteral("miFileAttach"), QStringLiteral("miFile"), QStringLiteral("acFileAttach"), QString());
    menu.Add(QStringLiteral("miFileLoadExtension"), QStringLiteral("miFile"), QStringLiteral("acLoadExtension"),
             QString());
    menu.Add(QStringLiteral("miFileUnloadExtension"), QStringLiteral("miFile"), QStringLiteral("acUnloadExtension"),
             QString());
    menu.Add(QStringLiteral("miFileExit"), QStringLiteral("miFile"), QStringLiteral("acFileExit"), QString());
    menu.Add(QStringLiteral("miDatabase"), QString(), QString(), Localize(QStringLiteral("Database")));
    menu.Add(QStringLiteral("miDatabaseRefresh"), QStringLiteral("miDatabase"), QStringLiteral("acDatabaseRefresh"),
             QString());
    menu.Add(QStringLiteral("miIntegrityCheck"), QStringLiteral("miDatabase"), QStringLiteral("acIntegrityCheck"),
             QString());
    menu.Add(QStringLiteral("miVacuum"), QStringLiteral("miDatabase"), QStringLiteral("acVacuum"), QString());
    menu.Add(QStringLiteral("miAnalyze"), QStringLiteral("miDatabase"), QStringLiteral("acAnalyze"), QString());
    menu.Add(QStringLiteral("miOptimize"), QStringLiteral("miDatabase"), QStringLiteral("acOptimize"), QString());
    menu.Add(QStringLiteral("miIncrementalVacuum"), QStringLiteral("miDatabase"), QStringLiteral("acIncrementalVacuum"),
             QString());
    menu.Add(QStringLiteral("miVacuumInto"), QStringLiteral("miDatabase"), QStringLiteral("acVacuumInto"), QString());
    menu.Add(QStringLiteral("miReindexAllTables"), QStringLiteral("miDatabase"), QStringLiteral("acReindexAllTables"),
             QString());
    menu.Add(QStringLiteral("miRepair"), QStringLiteral("miDatabase"), QStringLiteral("acRepair"), QString());
    menu.Add(QStringLiteral("miRecover"), QStringLiteral("miDatabase"), QStringLiteral("acRecover"), QString());
    menu.Add(QStringLiteral("miBackup"), QStringLiteral("miDatabase"), QStringLiteral("acBackup"), QString());
    menu.Add(QStringLiteral("miImportExport"), QString(), QString(), Localize(QStringLiteral("Import/Export")));
    AddImportItems(menu, QStringLiteral("miImportExport"));
    menu.Add(QStringLiteral("miTable"), QString(), QString(), Localize(QStringLiteral("Table")));
    menu.Add(QStringLiteral("miNewTable"), QStringLiteral("miTable"), QStringLiteral("acNewTable"), QString());
    menu.Add(QStringLiteral("miReindexTable"), QStringLiteral("miTable"), QStringLiteral("acReindexTable"), QString());
    menu.Add(QStringLiteral("miNewView"), QStringLiteral("miTable"), QStringLiteral("acNewView"), QString());
    menu.Add(QStringLiteral("miSQL"), QString(), QString(), Localize(QStringLiteral("SQL")));
    menu.Add(QStringLiteral("miExecuteSQL"), QStringLiteral("miSQL"), QStringLiteral("acExecuteSQL"), QString());
    menu.Add(QStringLiteral("miExplainQueryPlan"), QStringLiteral("miSQL"), QStringLiteral("acExplainQueryPlan"),
             QString());
    menu.Add(QStringLiteral("miBuildSQL"), QStringLiteral("miSQL"), QStringLiteral("acBuildSQL"), QString());
    menu.Add(QStringLiteral("miBuildAndExecuteSQL"), QStringLiteral("miSQL"), QStringLiteral("acBuildAndExecuteSQL"),
             QString());
    menu.Add(QStringLiteral("miTransaction"), QString(), QString(), Localize(QStringLiteral("Transaction")));
    menu.Add(QStringLiteral("miBeginTransaction"), QStringLiteral("miTransaction"),
             QStringLiteral("acBeginTransaction"), QString());
    menu.Add(QStringLiteral("miCommit"), QStringLiteral("miTransaction"), QStringLiteral("acCommit"), QString());
    menu.Add(QStringLiteral("miRollback"), QStringLiteral("miTransaction"), QStringLiteral("acRollback"), QString());
    menu.Add(QStringLiteral("miScripting"), QString(), QString(), Localize(QStringLiteral("Scripting")));
    menu.Add(QStringLiteral("miNewScript"), QStringLiteral("miScripting"), QStringLiteral("acNewScript"), QString());
    menu.Add(QStringLiteral("miExecuteScript"), QStringLiteral("miScripting"), QStringLiteral("acExecuteScript"),
             QString());
    menu.Add(QStringLiteral("miOpenScript"), QStringLiteral("miScripting"), QStringLiteral("acOpenScript"), QString());
    menu.Add(QStringLiteral("miSaveScript"), QStringLiteral("miScripting"), QStringLiteral("acSaveScript"), QString());
    menu.Add(QStringLiteral("miSaveScriptAs"), QStringLiteral("miScripting"), QStringLiteral("acSaveScriptAs"),
             QString());
    menu.Add(QStringLiteral("miTools"), QString(), QString(), Localize(QStringLiteral("Tools")));
    menu.Add(QStringLiteral("miToolsOptions"), QStringLiteral("miTools"), QStringLiteral("acToolsOptions"), QString());
    menu.Add(QStringLiteral("miDatabaseCompare"), QStringLiteral("miTools"), QStringLiteral("acDatabaseCompare"),
             QString());
    menu.Add(QStringLiteral("miRunAnalyzer"), QStringLiteral("miTools"), QStringLiteral("acRunAnalyzer"), QString());
    menu.Add(QStringLiteral("miIncreaseFontSize"), QStringLiteral("miTools"), QStringLiteral("acIncreaseFontSize"),
             QString());
    menu.Add(QStringLiteral("miDecreaseFontSize"), QStringLiteral("miTools"), QStringLiteral("acDecreaseFontSize"),
             QString());
    menu.Add(QStringLiteral("miHelp"), QString(), QString(), Localize(QStringLiteral("Help")));
    menu.Add(QStringLiteral("miHelpContents"), QStringLiteral("miHelp"), QStringLiteral("acHelpContents"), QString());
    menu.Add(QStringLiteral("miCheckForNewVersion"), QStringLiteral("miHelp"), QStringLiteral("acCheckForNewVersion"),
             QString());
    menu.Add(QStringLiteral("miHelpAbout"), QStringLiteral("miHelp"), QStringLiteral("acHelpAbout"), QString());
}

void BuildTreePopupMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miFileNew"), QString(), QStringLiteral("acFileNew"), QString());
    menu.Add(QStringLiteral("miFileNewMemory"), QString(), QStringLiteral("acFileNewMemory"), QString());
    menu.Add(QStringLiteral("miFileOpen"), QString(), QStringLiteral("acFileOpen"), QString());
    menu.AddSubItem(QStringLiteral("miFileReopen"), QString(), Localize(QStringLiteral("Open Recent Database")),
                    QStringLiteral("pngDatabaseReopen"));
    menu.Add(QStringLiteral("miFileOpenDemo"), QString(), QStringLiteral("acFileOpenDemo"), QString());
    menu.Add(QStringLiteral("miFileClose"), QString(), QStringLiteral("acFileClose"), QString());
    menu.Add(QStringLiteral("miFileCloseAll"), QString(), QStringLiteral("acFileCloseAll"), QString());
    menu.Add(QStringLiteral("miFileRenameAlias"), QString(), QStringLiteral("acFileRenameAlias"), QString());
    menu.Add(QStringLiteral("miDatabaseRefresh"), QString(), QStringLiteral("acDatabaseRefresh"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miFileAttach"), QString(), QStringLiteral("acFileAttach"), QString());
    menu.Add(QStringLiteral("miFileDetach"), QString(), QStringLiteral("acFileDetach"),
             Localize(QStringLiteral("Detach Database")));
    menu.AddSeparator(QString());
    menu.AddSubItem(QStringLiteral("miExtensions"), QString(), Localize(QStringLiteral("Extensions")),
                    QStringLiteral("pngFileLoadExtension"));
    menu.Add(QStringLiteral("miFileLoadExtension"), QStringLiteral("miExtensions"), QStringLiteral("acLoadExtension"),
             QString());
    menu.Add(QStringLiteral("miFileUnloadExtension"), QStringLiteral("miExtensions"),
             QStringLiteral("acUnloadExtension"), Localize(QStringLiteral("Unload Extension")));
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miFileSetEncryptionKey"), QString(), QStringLiteral("acFileSetEncryptionKey"), QString());
    menu.Add(QStringLiteral("miFileSetDefaultEncryptionKey"), QString(),
             QStringLiteral("acFileSetDefaultEncryptionKey"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miNewTable"), QString(), QStringLiteral("acNewTable"), QString());
    menu.Add(QStringLiteral("miNewVirtualTable"), QString(), QStringLiteral("acNewVirtualTable"), QString());
    menu.Add(QStringLiteral("miRenameTable"), QString(), QStringLiteral("acRenameTable"), QString());
    menu.Add(QStringLiteral("miReindexTable"), QString(), QStringLiteral("acReindexTable"), QString());
    menu.Add(QStringLiteral("miConvertToStrict"), QString(), QStringLiteral("acConvertToStrict"), QString());
    menu.Add(QStringLiteral("miEmptyTable"), QString(), QStringLiteral("acEmptyTable"), QString());
    menu.Add(QStringLiteral("miDeleteItem"), QString(), QStringLiteral("acDeleteItem"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miNewView"), QString(), QStringLiteral("acNewView"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miCopyItem"), QString(), QStringLiteral("acCopyItem"), QString());
    menu.Add(QStringLiteral("miPasteItem"), QString(), QStringLiteral("acPasteItem"), QString());
    menu.AddSeparator(QString());
    menu.AddSubItem(QStringLiteral("miImportExport"), QString(), Localize(QStringLiteral("Import/Export")),
                    QStringLiteral("pngTableImport"));
    AddImportItems(menu, QStringLiteral("miImportExport"));
}

void BuildMainDataPopupMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miRecordEditor"), QString(), QStringLiteral("acRecordEditor"), QString());
    menu.Add(QStringLiteral("miTextEditor"), QString(), QStringLiteral("acTextEditor"), QString());
    menu.Add(QStringLiteral("miJsonEditor"), QString(), QStringLiteral("acJsonEditor"), QString());
    menu.Add(QStringLiteral("miNumericEditor"), QString(), QStringLiteral("acNumericEditor"), QString());
    menu.Add(QStringLiteral("miImageEditor"), QString(), QStringLiteral("acImageEditor"), QString());
    menu.Add(QStringLiteral("miHexEditor"), QString(), QStringLiteral("acHexEditor"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miValueInspector"), QString(), QStringLiteral("acValueInspector"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miSetCellsToValue"), QString(), QStringLiteral("acSetCellsToValue"), QString());
    menu.Add(QStringLiteral("miSetCellsToNull"), QString(), QStringLiteral("acSetCellsToNull"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miDeleteSelectedRows"), QString(), QStringLiteral("acDeleteSelectedRows"), QString());
    menu.Add(QStringLiteral("miGenerateRandomData"), QString(), QStringLiteral("acGenerateRandomData"), QString());
    menu.AddSubItem(QStringLiteral("miGenerateStatementToClipboard"), QString(),
                    Localize(QStringLiteral("Generate statement to Clipboard")),
                    QStringLiteral("pngGenerateStatement"));
    menu.Add(QStringLiteral("miGenerateSelectStatementToClipboard"), QStringLiteral("miGenerateStatementToClipboard"),
             QStringLiteral("acGenerateSelectStatementToClipboard"), QStringLiteral("SELECT"));
    menu.Add(QStringLiteral("miGenerateUpdateStatementToClipboard"), QStringLiteral("miGenerateStatementToClipboard"),
             QStringLiteral("acGenerateUpdateStatementToClipboard"), QStringLiteral("UPDATE"));
    menu.Add(QStringLiteral("miGenerateInsertStatementToClipboard"), QStringLiteral("miGenerateStatementToClipboard"),
             QStringLiteral("acGenerateInsertStatementToClipboard"), QStringLiteral("INSERT"));
    menu.Add(QStringLiteral("miGenerateDeleteStatementToClipboard"), QStringLiteral("miGenerateStatementToClipboard"),
             QStringLiteral("acGenerateDeleteStatementToClipboard"), QStringLiteral("DELETE"));
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miToggleCellSelect"), QString(), QStringLiteral("acToggleCellSelect"), QString());
    menu.Add(QStringLiteral("miSelectColumns"), QString(), QStringLiteral("acSelectColumns"), QString());
    menu.Add(QStringLiteral("miShowCustomFormatDialog"), QString(), QStringLiteral("acShowCustomFormatDialog"),
             QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miCopyRecords"), QString(), QStringLiteral("acCopyRecords"), QString());
    menu.Add(QStringLiteral("miPasteRecords"), QString(), QStringLiteral("acPasteRecords"), QString());
    menu.Add(QStringLiteral("miCloneRecord"), QString(), QStringLiteral("acCloneRecord"), QString());
    menu.AddSeparator(QString());
    AddFindItems(menu, false);
    menu.AddSeparator(QString());
    AddPrintingSubmenu(menu);
    menu.AddSeparator(QString());
    AddExportSubmenu(menu);
}

void BuildDataPopupMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miCopyRecords"), QString(), QStringLiteral("acCopyRecords"), QString());
    menu.AddSeparator(QString());
    AddFindItems(menu, false);
    menu.AddSeparator(QString());
    AddPrintingSubmenu(menu);
    menu.AddSeparator(QString());
    AddExportSubmenu(menu);
}

void BuildSQLPopupMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miViewSQLResults"), QString(), QStringLiteral("acViewSQLResults"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miExecuteSQL"), QString(), QStringLiteral("acExecuteSQL"), QString());
    menu.Add(QStringLiteral("miExecuteCurrentSQLLine"), QString(), QStringLiteral("acExecuteCurrentSQLLine"),
             QString());
    menu.Add(QStringLiteral("miExecuteCurrentSQLStatement"), QString(), QStringLiteral("acExecuteCurrentSQLStatement"),
             QString());
    menu.Add(QStringLiteral("miExplainQueryPlan"), QString(), QStringLiteral("acExplainQueryPlan"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miFormatSQL"), QString(), QStringLiteral("acFormatSQL"), QString());
    menu.Add(QStringLiteral("miCommentText"), QString(), QStringLiteral("acCommentText"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miLoadIntoSQLBuilder"), QString(), QStringLiteral("acLoadIntoSQLBuilder"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miNewSQLTab"), QString(), QStringLiteral("acNewSQLTab"), QString());
    menu.Add(QStringLiteral("miCloseSQLTab"), QString(), QStringLiteral("acCloseSQLTab"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miOpenSQLScript"), QString(), QStringLiteral("acOpenSQLScript"), QString());
    menu.AddSubItem(QStringLiteral("miOpenRecentSQLScript"), QString(),
                    Localize(QStringLiteral("Open Recent SQL Script")), QStringLiteral("pngLoadSQLScript"));
    menu.Add(QStringLiteral("miSaveSQLScript"), QString(), QStringLiteral("acSaveSQLScript"), QString());
    menu.Add(QStringLiteral("miSaveSQLScriptAs"), QString(), QStringLiteral("acSaveSQLScriptAs"), QString());
    menu.AddSeparator(QString());
    AddFindItems(menu, true);
    menu.AddSeparator(QString());
    menu.AddSubItem(QStringLiteral("miEdit"), QString(), Localize(QStringLiteral("Edit")));
    AddTextEditItems(menu, QStringLiteral("miEdit"));
    menu.AddSeparator(QString());
    AddPrintingSubmenu(menu);
}

void BuildSQLTabPopupMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miNewSQLTab"), QString(), QStringLiteral("acNewSQLTab"), QString());
    menu.Add(QStringLiteral("miCloseSQLTab"), QString(), QStringLiteral("acCloseSQLTabFromTab"), QString());
    menu.Add(QStringLiteral("miCloseOtherSQLTabs"), QString(), QStringLiteral("acCloseOtherSQLTabsFromTab"), QString());
    menu.Add(QStringLiteral("miOpenSQLScript"), QString(), QStringLiteral("acOpenSQLScript"), QString());
    menu.AddSubItem(QStringLiteral("miOpenRecentSQLScript"), QString(),
                    Localize(QStringLiteral("Open Recent SQL Script")), QStringLiteral("pngLoadSQLScript"));
}

void BuildLogTabPopupMenu(TQeltMenu &menu)
{
    // The log tab offers no commands of its own.
    const TMenuFill fill(menu);
}

void BuildScriptingPopupMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miExecuteScript"), QString(), QStringLiteral("acExecuteScript"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miOpenScript"), QString(), QStringLiteral("acOpenScript"), QString());
    menu.AddSubItem(QStringLiteral("miOpenRecentScript"), QString(), Localize(QStringLiteral("Open Recent Script")),
                    QStringLiteral("pngLoadScript"));
    menu.Add(QStringLiteral("miSaveScript"), QString(), QStringLiteral("acSaveScript"), QString());
    menu.Add(QStringLiteral("miSaveScriptAs"), QString(), QStringLiteral("acSaveScriptAs"), QString());
    menu.AddSeparator(QString());
    AddFindItems(menu, true);
    menu.AddSeparator(QString());
    AddTextEditItems(menu, QString());
    menu.AddSeparator(QString());
    AddPrintingSubmenu(menu);
}

void BuildScriptingOutputPopupMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miClear"), QString(), QStringLiteral("acClearText"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miCopyText"), QString(), QStringLiteral("acCopyText"), QString());
    menu.Add(QStringLiteral("miSelectAllText"), QString(), QStringLiteral("acSelectAllText"), QString());
    menu.AddSeparator(QString());
    AddFindItems(menu, true);
    menu.AddSeparator(QString());
    AddPrintingSubmenu(menu);
}

void BuildTextPopupMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miCopyText"), QString(), QStringLiteral("acCopyText"), QString());
    menu.Add(QStringLiteral("miSelectAllText"), QString(), QStringLiteral("acSelectAllText"), QString());
    menu.AddSeparator(QString());
    AddFindItems(menu, true);
    menu.AddSeparator(QString());
    AddPrintingSubmenu(menu);
}

void BuildExtensionPopupMenu(TQeltMenu &menu)
{
    const TMenuFill fill(menu);
    menu.Add(QStringLiteral("miLoadExtension"), QString(), QStringLiteral("acLoadExtension"), QString());
    menu.Add(QStringLiteral("miUnloadExtension"), QString(), QStringLiteral("acUnloadExtension"), QString());
    menu.AddSeparator(QString());
    menu.Add(QStringLiteral("miExtensionForDatabase"), QString(), QStringLiteral("acExtensionForDatabase"), QString());
}

} // namespace Tallowin
