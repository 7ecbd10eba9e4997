// The main window's view model: the owner of the open databases and the tabs, the context every
// command works on, the status texts, and the mirrors of the settings that other subsystems read.
#pragma once

#include "foundation/IAsync.h"
#include "foundation/TEvent.h"
#include "shell/SettingsTypes.h"
#include "shell/TCommandState.h"
#include "ui/TViewModel.h"
#include "ui/UISettingsTypes.h"
#include "values/TSQLiteStorageSettings.h"

// The classes of the published references, for the meta-object only.
Q_MOC_INCLUDE("schema/TMetadataList.h")
Q_MOC_INCLUDE("shell/TFileAssociation.h")
Q_MOC_INCLUDE("ui/TQeltActionList.h")
Q_MOC_INCLUDE("ui/TQeltMenu.h")
Q_MOC_INCLUDE("ui/TViewModelList.h")
Q_MOC_INCLUDE("values/TDLTypeMappingsExt.h")

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace Tallowin {

class IObjectEditorContext;
class TDataSet;
class TField;
class TDLSQLiteDatabase;
class TDLSQLiteMetadata;
class TDLTypeMappingsExt;
class TFileAssociationList;
class TMetadataList;
class TObjectEditorHelper;
class TQeltActionList;
class TQeltMenu;
class TTreeViewAdapter;
class TViewModelList;

/// The one main view model of the process (Q_CLASSINFO IsMainViewModel). Created by the start-up
/// through run-time type information; freed when its window closes (ViewClose). It owns the
/// command list, the twelve menus, the open-database list, the tab view models (in tab order) and
/// the working copies of the type mappings and file associations; the current database, object,
/// dataset, field, grid and tab are references into objects owned elsewhere, forgotten when those
/// go. Main thread only.
class TTallowinMainViewModel : public TViewModel
{
    Q_OBJECT
    Q_CLASSINFO("IsMainViewModel", "true")
    // Read-only references.
    Q_PROPERTY(Tallowin::TQeltActionList *Actions READ Actions)
    Q_PROPERTY(Tallowin::TQeltMenu *MainMenu READ MainMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *ToolbarMenu READ ToolbarMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *TreePopupMenu READ TreePopupMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *DataPopupMenu READ DataPopupMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *MainDataPopupMenu READ MainDataPopupMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *SQLPopupMenu READ SQLPopupMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *SQLTabPopupMenu READ SQLTabPopupMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *LogTabPopupMenu READ LogTabPopupMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *ScriptingPopupMenu READ ScriptingPopupMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *ScriptingOutputPopupMenu READ ScriptingOutputPopupMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *TextPopupMenu READ TextPopupMenu)
    Q_PROPERTY(Tallowin::TQeltMenu *ExtensionPopupMenu READ ExtensionPopupMenu)
    Q_PROPERTY(Tallowin::TMetadataList *MetadataList READ MetadataList)
    Q_PROPERTY(Tallowin::TViewModelList *ViewModels READ ViewModels)
    Q_PROPERTY(bool CanCloseTabFromTab READ CanCloseTabFromTab)
    /// The schema tree's adapter (an ITreeViewAdapter), or null when start-up registered none.
    Q_PROPERTY(QObject *TreeViewAdapter READ TreeViewAdapter)
    // Status texts.
    Q_PROPERTY(QString QueryStatus READ QueryStatus WRITE SetQueryStatus)
    Q_PROPERTY(QString DatabaseDescription READ DatabaseDescription WRITE SetDatabaseDescription)
    Q_PROPERTY(QString ItemDescription READ ItemDescription WRITE SetItemDescription)
    Q_PROPERTY(QString FileDescription READ FileDescription WRITE SetFileDescription)
    Q_PROPERTY(QString DriverDescription READ DriverDescription WRITE SetDriverDescription)
    Q_PROPERTY(QString RecordNumberStatus READ RecordNumberStatus WRITE SetRecordNumberStatus)
    Q_PROPERTY(QString RowsAffectedStatus READ RowsAffectedStatus WRITE SetRowsAffectedStatus)
    // Current context.
    Q_PROPERTY(Tallowin::TDLSQLiteMetadata *CurrentMetadata READ CurrentMetadata WRITE SetCurrentMetadata)
    Q_PROPERTY(QObject *CurrentObject READ CurrentObject WRITE SetCurrentObject)
    Q_PROPERTY(QObject *CurrentGrid READ CurrentGrid WRITE SetCurrentGrid)
    Q_PROPERTY(QObject *CurrentDataSet READ CurrentDataSetObject WRITE SetCurrentDataSetObject)
    Q_PROPERTY(QObject *CurrentExtension READ CurrentExtension WRITE SetCurrentExtension)
    Q_PROPERTY(Tallowin::TViewModel *SelectedViewModel READ SelectedViewModel WRITE SetSelectedViewModel)
    Q_PROPERTY(QString SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(QString SelectedSQL READ SelectedSQL WRITE SetSelectedSQL)
    Q_PROPERTY(QString CurrentSQLLine READ CurrentSQLLine WRITE SetCurrentSQLLine)
    Q_PROPERTY(QObject *ActiveControl READ ActiveControl WRITE SetActiveControl)
    Q_PROPERTY(QObject *Selection READ Selection WRITE SetSelection)
    Q_PROPERTY(QObject *LastPopupTab READ LastPopupTab WRITE SetLastPopupTab)
    Q_PROPERTY(bool IsGridEditing READ IsGridEditing WRITE SetIsGridEditing)
    Q_PROPERTY(bool DesignModified READ DesignModified WRITE SetDesignModified)
    Q_PROPERTY(QString Script READ Script WRITE SetScript)
    Q_PROPERTY(QString ScriptLanguage READ ScriptLanguage WRITE SetScriptLanguage)
    Q_PROPERTY(bool CanSetEncryptionKey READ CanSetEncryptionKey WRITE SetCanSetEncryptionKey)
    Q_PROPERTY(bool SupportsEncryption READ SupportsEncryption WRITE SetSupportsEncryption)
    Q_PROPERTY(bool SupportsEncryptionV2 READ SupportsEncryptionV2 WRITE SetSupportsEncryptionV2)
    // Settings mirrors.
    Q_PROPERTY(QString SQLiteLibrary READ SQLiteLibrary WRITE SetSQLiteLibrary)
    Q_PROPERTY(bool SortDatabases READ SortDatabases WRITE SetSortDatabases)
    Q_PROPERTY(bool CellSelect READ CellSelect WRITE SetCellSelect)
    Q_PROPERTY(bool ShowImages READ ShowImages WRITE SetShowImages)
    Q_PROPERTY(bool DblClickOpensRecordEditor READ DblClickOpensRecordEditor WRITE SetDblClickOpensRecordEditor)
    Q_PROPERTY(Tallowin::UITypes::TQeltHorzAlignment HorzAlignment READ HorzAlignment WRITE SetHorzAlignment)
    Q_PROPERTY(Tallowin::UITypes::TQeltVertAlignment VertAlignment READ VertAlignment WRITE SetVertAlignment)
    Q_PROPERTY(int MaxBlobSize READ MaxBlobSize WRITE SetMaxBlobSize)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(Tallowin::StorageTypes::TTimeType TimeType READ TimeType WRITE SetTimeType)
    Q_PROPERTY(Tallowin::StorageTypes::TNumTimeType NumTimeType READ NumTimeType WRITE SetNumTimeType)
    Q_PROPERTY(Tallowin::StorageTypes::TGuidType GuidType READ GuidType WRITE SetGuidType)
    Q_PROPERTY(QString BooleanTrueValues READ BooleanTrueValues WRITE SetBooleanTrueValues)
    Q_PROPERTY(QString BooleanFalseValues READ BooleanFalseValues WRITE SetBooleanFalseValues)
    Q_PROPERTY(Tallowin::SettingsTypes::TCapitalization Capitalization READ Capitalization WRITE SetCapitalization)
    Q_PROPERTY(Tallowin::SettingsTypes::TQuoteChars QuoteChars READ QuoteChars WRITE SetQuoteChars)
    Q_PROPERTY(bool RestoreQuotingStyle READ RestoreQuotingStyle WRITE SetRestoreQuotingStyle)
    Q_PROPERTY(Tallowin::SettingsTypes::TTableRestructureMode TableRestructureMode READ TableRestructureMode WRITE
                   SetTableRestructureMode)
    Q_PROPERTY(Tallowin::TDLTypeMappingsExt *TypeMappings READ TypeMappings WRITE SetTypeMappings)
    Q_PROPERTY(Tallowin::TFileAssociationList *FileAssociations READ FileAssociations WRITE SetFileAssociations)
    // Events.
    Q_PROPERTY(Tallowin::TNotifyEvent OnClose READ OnClose WRITE SetOnClose)
    Q_PROPERTY(Tallowin::TNotifyEvent OnExecute READ OnExecute WRITE SetOnExecute)
    Q_PROPERTY(Tallowin::TNotifyEvent OnViewTreePanel READ OnViewTreePanel WRITE SetOnViewTreePanel)
    Q_PROPERTY(Tallowin::TNotifyEvent OnTypeMappingsChanged READ OnTypeMappingsChanged WRITE SetOnTypeMappingsChanged)
    Q_PROPERTY(Tallowin::TSQLEvent OnLoadIntoSQLBuilder READ OnLoadIntoSQLBuilder WRITE SetOnLoadIntoSQLBuilder)

public:
    Q_INVOKABLE explicit TTallowinMainViewModel(QObject *parent = nullptr);
    ~TTallowinMainViewModel() override;

    // --- read-only references ---
    TQeltActionList *Actions() const { return FActions.get(); }
    TQeltMenu *MainMenu() const { return FMenus[mkMain].get(); }
    TQeltMenu *ToolbarMenu() const { return FMenus[mkToolbar].get(); }
    TQeltMenu *TreePopupMenu() const { return FMenus[mkTreePopup].get(); }
    TQeltMenu *MainDataPopupMenu() const { return FMenus[mkMainDataPopup].get(); }
    TQeltMenu *DataPopupMenu() const { return FMenus[mkDataPopup].get(); }
    TQeltMenu *SQLPopupMenu() const { return FMenus[mkSQLPopup].get(); }
    TQeltMenu *SQLTabPopupMenu() const { return FMenus[mkSQLTabPopup].get(); }
    TQeltMenu *LogTabPopupMenu() const { return FMenus[mkLogTabPopup].get(); }
    TQeltMenu *ScriptingPopupMenu() const { return FMenus[mkScriptingPopup].get(); }
    TQeltMenu *ScriptingOutputPopupMenu() const { return FMenus[mkScriptingOutputPopup].get(); }
    TQeltMenu *TextPopupMenu() const { return FMenus[mkTextPopup].get(); }
    TQeltMenu *ExtensionPopupMenu() const { return FMenus[mkExtensionPopup].get(); }
    TMetadataList *MetadataList() const { return FMetadataList.get(); }
    TViewModelList *ViewModels() const { return FViewModels.get(); }
    bool CanCloseTabFromTab() const { return FCanCloseTabFromTab; }
    QObject *TreeViewAdapter() const;

    // --- status texts: stored and announced only when they differ ---
    const QString &QueryStatus() const { return FQueryStatus; }
    void SetQueryStatus(const QString &value);
    const QString &DatabaseDescription() const { return FDatabaseDescription; }
    void SetDatabaseDescription(const QString &value);
    const QString &ItemDescription() const { return FItemDescription; }
    void SetItemDescription(const QString &value);
    const QString &FileDescription() const { return FFileDescription; }
    void SetFileDescription(const QString &value);
    const QString &DriverDescription() const { return FDriverDescription; }
    void SetDriverDescription(const QString &value);
    const QString &RecordNumberStatus() const { return FRecordNumberStatus; }
    void SetRecordNumberStatus(const QString &value);
    const QString &RowsAffectedStatus() const { return FRowsAffectedStatus; }
    void SetRowsAffectedStatus(const QString &value);

    // --- current context: stored, announced and EnableActions scheduled, unless noted ---
    TDLSQLiteMetadata *CurrentMetadata() const { return FCurrentMetadata; }
    void SetCurrentMetadata(TDLSQLiteMetadata *value);
    QObject *CurrentObject() const { return FCurrentObject; }
    void SetCurrentObject(QObject *value);
    /// The focused data grid; no EnableActions. Forgotten without a notification when it is freed.
    QObject *CurrentGrid() const { return FCurrentGrid; }
    void SetCurrentGrid(QObject *value);
    /// The dataset of the focused grid. The setter moves this model's handlers from the old
    /// dataset to the new one; a freed dataset is forgotten without a notification.
    TDataSet *CurrentDataSet() const { return FCurrentDataSet; }
    void SetCurrentDataSet(TDataSet *value);
    QObject *CurrentDataSetObject() const;
    void SetCurrentDataSetObject(QObject *value);
    QObject *CurrentExtension() const { return FCurrentExtension; }
    void SetCurrentExtension(QObject *value);
    TViewModel *SelectedViewModel() const { return FSelectedViewModel; }
    /// Also copies the SQL tab's texts (or clears them) and schedules EnableActions.
    void SetSelectedViewModel(TViewModel *value);
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &value);
    const QString &SelectedSQL() const { return FSelectedSQL; }
    void SetSelectedSQL(const QString &value);
    const QString &CurrentSQLLine() const { return FCurrentSQLLine; }
    void SetCurrentSQLLine(const QString &value);
    QObject *ActiveControl() const { return FActiveControl; }
    void SetActiveControl(QObject *value);
    /// The list of the objects of the selected tree nodes (the window's, not owned).
    QObject *Selection() const { return FSelection; }
    void SetSelection(QObject *value);
    /// Runs EnableActions at once.
    QObject *LastPopupTab() const { return FLastPopupTab; }
    void SetLastPopupTab(QObject *value);
    bool IsGridEditing() const { return FIsGridEditing; }
    void SetIsGridEditing(bool value);
    /// Also sets QueryStatus: "Modified - click apply to save changes." or "Ready".
    bool DesignModified() const { return FDesignModified; }
    void SetDesignModified(bool value);
    /// Script and ScriptLanguage run EnableActions at once.
    const QString &Script() const { return FScript; }
    void SetScript(const QString &value);
    const QString &ScriptLanguage() const { return FScriptLanguage; }
    void SetScriptLanguage(const QString &value);
    bool CanSetEncryptionKey() const { return FCanSetEncryptionKey; }
    void SetCanSetEncryptionKey(bool value);
    /// Announced only.
    bool SupportsEncryption() const { return FSupportsEncryption; }
    void SetSupportsEncryption(bool value);
    bool SupportsEncryptionV2() const { return FSupportsEncryptionV2; }
    void SetSupportsEncryptionV2(bool value);

    // --- settings mirrors ---
    const QString &SQLiteLibrary() const { return FSQLiteLibrary; }
    /// Switches the library when the value differs and names an existing file: the databases
    /// close, the library loads, the databases reopen and the tree selection comes back.
    void SetSQLiteLibrary(const QString &value);
    bool SortDatabases() const { return FSortDatabases; }
    void SetSortDatabases(bool value);
    bool CellSelect() const { return FCellSelect; }
    /// Also sets the caption of acToggleCellSelect.
    void SetCellSelect(bool value);
    bool ShowImages() const { return FShowImages; }
    void SetShowImages(bool value);
    bool DblClickOpensRecordEditor() const { return FDblClickOpensRecordEditor; }
    void SetDblClickOpensRecordEditor(bool value);
    UITypes::TQeltHorzAlignment HorzAlignment() const { return FHorzAlignment; }
    void SetHorzAlignment(UITypes::TQeltHorzAlignment value);
    UITypes::TQeltVertAlignment VertAlignment() const { return FVertAlignment; }
    void SetVertAlignment(UITypes::TQeltVertAlignment value);
    /// The grids' blob display limit (the process-wide option).
    int MaxBlobSize() const;
    void SetMaxBlobSize(int value);
    /// The editors' tab width (the process-wide indent width of generated SQL).
    int TabWidth() const;
    void SetTabWidth(int value);
    /// The storage options of value conversion (the process-wide storage settings).
    StorageTypes::TTimeType TimeType() const;
    void SetTimeType(StorageTypes::TTimeType value);
    StorageTypes::TNumTimeType NumTimeType() const;
    void SetNumTimeType(StorageTypes::TNumTimeType value);
    StorageTypes::TGuidType GuidType() const;
    void SetGuidType(StorageTypes::TGuidType value);
    QString BooleanTrueValues() const;
    void SetBooleanTrueValues(const QString &value);
    QString BooleanFalseValues() const;
    void SetBooleanFalseValues(const QString &value);
    /// Also both keyword-case switches of SQL generation; refreshes the designer's change script.
    SettingsTypes::TCapitalization Capitalization() const { return FCapitalization; }
    void SetCapitalization(SettingsTypes::TCapitalization value);
    /// Also the identifier quote pair of SQL generation; refreshes the designer's change script.
    SettingsTypes::TQuoteChars QuoteChars() const { return FQuoteChars; }
    void SetQuoteChars(SettingsTypes::TQuoteChars value);
    bool RestoreQuotingStyle() const { return FRestoreQuotingStyle; }
    void SetRestoreQuotingStyle(bool value);
    SettingsTypes::TTableRestructureMode TableRestructureMode() const { return FTableRestructureMode; }
    void SetTableRestructureMode(SettingsTypes::TTableRestructureMode value);
    /// The sorted working copy; replacing it refreshes every open database's schema model.
    TDLTypeMappingsExt *TypeMappings() const { return FTypeMappings.get(); }
    void SetTypeMappings(TDLTypeMappingsExt *value);
    TFileAssociationList *FileAssociations() const { return FFileAssociations.get(); }
    /// Copies the list and applies it to the desktop's file associations.
    void SetFileAssociations(TFileAssociationList *value);

    // --- the Options editor ---
    /// The Options dialog's form container "Settings_Editor"; null while no object editor is installed.
    QObject *SettingsForm() const { return FSettingsForm.get(); }
    /// The Options editor inside SettingsForm (owned by the form); null until it is built.
    TObjectEditorHelper *SettingsEditorHelper() const;
    /// Builds the Options editor for the settings class inside SettingsForm, again on each call.
    void BuildSettingsEditor();
    /// Queues BuildSettingsEditor unless it is queued; the layout metrics call it on a change.
    void ScheduleSettingsEditorRebuild(QObject *sender, const QString &propertyName);
    /// The Options editor's OK: copies into the settings each published property whose value in
    /// the buffer (target) differs from the snapshot taken when the buffer was loaded, so that
    /// what the program stored meanwhile (placements, caches) survives.
    Q_INVOKABLE void SettingsEditorApplyChanges(QObject *sender, QObject *source, QObject *target);

    // --- events ---
    const TNotifyEvent &OnClose() const { return FOnClose; }
    void SetOnClose(const TNotifyEvent &value) { FOnClose = value; }
    const TNotifyEvent &OnExecute() const { return FOnExecute; }
    void SetOnExecute(const TNotifyEvent &value) { FOnExecute = value; }
    const TNotifyEvent &OnViewTreePanel() const { return FOnViewTreePanel; }
    void SetOnViewTreePanel(const TNotifyEvent &value) { FOnViewTreePanel = value; }
    const TNotifyEvent &OnTypeMappingsChanged() const { return FOnTypeMappingsChanged; }
    void SetOnTypeMappingsChanged(const TNotifyEvent &value) { FOnTypeMappingsChanged = value; }
    const TSQLEvent &OnLoadIntoSQLBuilder() const { return FOnLoadIntoSQLBuilder; }
    void SetOnLoadIntoSQLBuilder(const TSQLEvent &value) { FOnLoadIntoSQLBuilder = value; }

    // --- published methods bound to the main window by name ---
    Q_INVOKABLE void MainViewAfterInitialization(QObject *sender);
    Q_INVOKABLE void MainViewAfterLoadSettings(QObject *sender);
    /// Frees the view model (later, since the window's event is still running).
    Q_INVOKABLE void ViewClose(QObject *sender);
    Q_INVOKABLE void ViewDestroy(QObject *sender);
    Q_INVOKABLE void ViewCloseQuery(QObject *sender, bool &canClose);
    Q_INVOKABLE void BeforeRepairDatabase(QObject *sender);
    Q_INVOKABLE void AfterRepairDatabase(QObject *sender);
    Q_INVOKABLE void QueryStarted(QObject *sender);
    Q_INVOKABLE void ScriptingBeforeExecute(QObject *sender);
    Q_INVOKABLE void AfterExecuteSQL(QObject *sender, const QString &sql);
    Q_INVOKABLE void NewSQLTabWithSQL(QObject *sender, const QString &sql);
    Q_INVOKABLE void Execute(QObject *sender);
    Q_INVOKABLE void OpenRecentDatabase(QObject *sender, const QString &fileName);
    Q_INVOKABLE void OpenRecentSQLScript(QObject *sender, const QString &fileName);
    Q_INVOKABLE void OpenRecentScript(QObject *sender, const QString &fileName);
    Q_INVOKABLE void DropFile(QObject *sender, const QString &fileName);
    Q_INVOKABLE void CopyObjects(QObject *sender, const QList<QObject *> &selection, QObject *target, QObject *source);
    Q_INVOKABLE void EditorCancelChanges(QObject *sender);
    Q_INVOKABLE void ShowCurrentObjectInDesigner(QObject *sender);
    Q_INVOKABLE void GridDblClick(QObject *sender);
    Q_INVOKABLE void TreePopupMenuPopup(QObject *sender);
    Q_INVOKABLE void TreePopupMenuCloseUp(QObject *sender);

    // --- command handlers of this model ---
    Q_INVOKABLE void acViewTreePanelExecute(QObject *sender);
    Q_INVOKABLE void acViewDatabaseTabExecute(QObject *sender);
    Q_INVOKABLE void acViewExtensionsTabExecute(QObject *sender);
    Q_INVOKABLE void acViewSchemaTabExecute(QObject *sender);
    Q_INVOKABLE void acViewDataTabExecute(QObject *sender);
    Q_INVOKABLE void acViewDDLTabExecute(QObject *sender);
    Q_INVOKABLE void acViewDesignTabExecute(QObject *sender);
    Q_INVOKABLE void acViewSQLBuilderTabExecute(QObject *sender);
    Q_INVOKABLE void acViewSQLTabExecute(QObject *sender);
    Q_INVOKABLE void acViewScriptingTabExecute(QObject *sender);
    // The name lists of the SQL editor's completion (TTallowinMainViewModel_Completion.cpp); each
    // does nothing without a current database.
    void CompletionGetDatabases(QObject *sender, QStringList &values);
    void CompletionGetSavepoints(QObject *sender, QStringList &values);
    void CompletionGetCollations(QObject *sender, QStringList &values);
    void CompletionGetFunctions(QObject *sender, QStringList &values);
    void CompletionGetPragmas(QObject *sender, QStringList &values);
    void CompletionGetTableNames(QObject *sender, QStringList &values);
    void CompletionGetViewNames(QObject *sender, QStringList &values);
    void CompletionGetFieldNames(QObject *sender, const QString &tableName, QStringList &fieldNames);
    void CompletionGetIndexNames(QObject *sender, QStringList &values);
    void CompletionGetTriggerNames(QObject *sender, QStringList &values);

    // The handlers below do nothing yet; their commands stay disabled (CommandsAwaitingHandlers)
    // until the database, object, tab, file, tool and grid commands fill them in.
    Q_INVOKABLE void acFileNewExecute(QObject *sender);
    Q_INVOKABLE void acFileNewMemoryExecute(QObject *sender);
    Q_INVOKABLE void acFileOpenExecute(QObject *sender);
    Q_INVOKABLE void acFileOpenDemoExecute(QObject *sender);
    Q_INVOKABLE void acFileCloseExecute(QObject *sender);
    Q_INVOKABLE void acFileCloseAllExecute(QObject *sender);
    Q_INVOKABLE void acFileRenameAliasExecute(QObject *sender);
    Q_INVOKABLE void acFileAttachExecute(QObject *sender);
    Q_INVOKABLE void acFileDetachExecute(QObject *sender);
    Q_INVOKABLE void acFileSetEncryptionKeyExecute(QObject *sender);
    Q_INVOKABLE void acFileSetDefaultEncryptionKeyExecute(QObject *sender);
    Q_INVOKABLE void acFileExitExecute(QObject *sender);
    Q_INVOKABLE void acLoadExtensionExecute(QObject *sender);
    Q_INVOKABLE void acUnloadExtensionExecute(QObject *sender);
    Q_INVOKABLE void acExtensionForDatabaseExecute(QObject *sender);
    Q_INVOKABLE void acBrowseExtensionsExecute(QObject *sender);
    Q_INVOKABLE void acDataTransferWizardExecute(QObject *sender);
    Q_INVOKABLE void acImportTextFileExecute(QObject *sender);
    Q_INVOKABLE void acImportJSONFileExecute(QObject *sender);
    Q_INVOKABLE void acImportXMLFileExecute(QObject *sender);
    Q_INVOKABLE void acImportHTMLFileExecute(QObject *sender);
    Q_INVOKABLE void acImportODSFileExecute(QObject *sender);
    Q_INVOKABLE void acExportToHTMLExecute(QObject *sender);
    Q_INVOKABLE void acExportToXMLExecute(QObject *sender);
    Q_INVOKABLE void acExportToJSONExecute(QObject *sender);
    Q_INVOKABLE void acExportToExcelExecute(QObject *sender);
    Q_INVOKABLE void acExportToODSExecute(QObject *sender);
    Q_INVOKABLE void acExportToTextFileExecute(QObject *sender);
    Q_INVOKABLE void acExportToSQLExecute(QObject *sender);
    Q_INVOKABLE void acNewTableExecute(QObject *sender);
    Q_INVOKABLE void acNewViewExecute(QObject *sender);
    Q_INVOKABLE void acNewVirtualTableExecute(QObject *sender);
    Q_INVOKABLE void acRenameTableExecute(QObject *sender);
    Q_INVOKABLE void acReindexTableExecute(QObject *sender);
    Q_INVOKABLE void acConvertToStrictExecute(QObject *sender);
    Q_INVOKABLE void acEmptyTableExecute(QObject *sender);
    Q_INVOKABLE void acDeleteItemExecute(QObject *sender);
    Q_INVOKABLE void acCopyItemExecute(QObject *sender);
    Q_INVOKABLE void acPasteItemExecute(QObject *sender);
    Q_INVOKABLE void acClearTextExecute(QObject *sender);
    Q_INVOKABLE void acCutTextExecute(QObject *sender);
    Q_INVOKABLE void acCopyTextExecute(QObject *sender);
    Q_INVOKABLE void acPasteTextExecute(QObject *sender);
    Q_INVOKABLE void acSelectAllTextExecute(QObject *sender);
    Q_INVOKABLE void acDeleteTextExecute(QObject *sender);
    Q_INVOKABLE void acRecordEditorExecute(QObject *sender);
    Q_INVOKABLE void acTextEditorExecute(QObject *sender);
    Q_INVOKABLE void acJsonEditorExecute(QObject *sender);
    Q_INVOKABLE void acNumericEditorExecute(QObject *sender);
    Q_INVOKABLE void acValueInspectorExecute(QObject *sender);
    Q_INVOKABLE void acImageEditorExecute(QObject *sender);
    Q_INVOKABLE void acHexEditorExecute(QObject *sender);
    Q_INVOKABLE void acToggleCellSelectExecute(QObject *sender);
    Q_INVOKABLE void acSetCellsToValueExecute(QObject *sender);
    Q_INVOKABLE void acSetCellsToNullExecute(QObject *sender);
    Q_INVOKABLE void acDeleteSelectedRowsExecute(QObject *sender);
    Q_INVOKABLE void acSelectColumnsExecute(QObject *sender);
    Q_INVOKABLE void acGenerateRandomDataExecute(QObject *sender);
    Q_INVOKABLE void acCopyRecordsExecute(QObject *sender);
    Q_INVOKABLE void acPasteRecordsExecute(QObject *sender);
    Q_INVOKABLE void acCloneRecordExecute(QObject *sender);
    Q_INVOKABLE void acShowCustomFormatDialogExecute(QObject *sender);
    Q_INVOKABLE void acPrintExecute(QObject *sender);
    Q_INVOKABLE void acPreviewExecute(QObject *sender);
    Q_INVOKABLE void acPrintSetupExecute(QObject *sender);
    Q_INVOKABLE void acPageSetupExecute(QObject *sender);
    Q_INVOKABLE void acViewSQLResultsExecute(QObject *sender);
    Q_INVOKABLE void acFormatSQLExecute(QObject *sender);
    Q_INVOKABLE void acExecuteSQLExecute(QObject *sender);
    Q_INVOKABLE void acExecuteCurrentSQLLineExecute(QObject *sender);
    Q_INVOKABLE void acExecuteCurrentSQLStatementExecute(QObject *sender);
    Q_INVOKABLE void acExplainQueryPlanExecute(QObject *sender);
    Q_INVOKABLE void acBuildSQLExecute(QObject *sender);
    Q_INVOKABLE void acBuildAndExecuteSQLExecute(QObject *sender);
    Q_INVOKABLE void acStopQueryExecute(QObject *sender);
    Q_INVOKABLE void acNewSQLTabExecute(QObject *sender);
    Q_INVOKABLE void acCloseSQLTabExecute(QObject *sender);
    Q_INVOKABLE void acCloseSQLTabFromTabExecute(QObject *sender);
    Q_INVOKABLE void acCloseOtherSQLTabsFromTabExecute(QObject *sender);
    Q_INVOKABLE void acOpenSQLScriptExecute(QObject *sender);
    Q_INVOKABLE void acSaveSQLScriptExecute(QObject *sender);
    Q_INVOKABLE void acSaveSQLScriptAsExecute(QObject *sender);
    Q_INVOKABLE void acFindExecute(QObject *sender);
    Q_INVOKABLE void acFindNextExecute(QObject *sender);
    Q_INVOKABLE void acFindPrevExecute(QObject *sender);
    Q_INVOKABLE void acReplaceExecute(QObject *sender);
    Q_INVOKABLE void acCommentTextExecute(QObject *sender);
    Q_INVOKABLE void acLoadIntoSQLBuilderExecute(QObject *sender);
    Q_INVOKABLE void acSaveLayoutExecute(QObject *sender);
    Q_INVOKABLE void acLoadLayoutExecute(QObject *sender);
    Q_INVOKABLE void acBeginTransactionExecute(QObject *sender);
    Q_INVOKABLE void acSavepointExecute(QObject *sender);
    Q_INVOKABLE void acCommitExecute(QObject *sender);
    Q_INVOKABLE void acReleaseSavepointExecute(QObject *sender);
    Q_INVOKABLE void acRollbackExecute(QObject *sender);
    Q_INVOKABLE void acRollbackToSavepointExecute(QObject *sender);
    Q_INVOKABLE void acNewScriptExecute(QObject *sender);
    Q_INVOKABLE void acExecuteScriptExecute(QObject *sender);
    Q_INVOKABLE void acOpenScriptExecute(QObject *sender);
    Q_INVOKABLE void acSaveScriptExecute(QObject *sender);
    Q_INVOKABLE void acSaveScriptAsExecute(QObject *sender);
    Q_INVOKABLE void acToolsOptionsExecute(QObject *sender);
    Q_INVOKABLE void acDatabaseCompareExecute(QObject *sender);
    Q_INVOKABLE void acRunAnalyzerExecute(QObject *sender);
    Q_INVOKABLE void acShowOpenStatementsExecute(QObject *sender);
    Q_INVOKABLE void acIncreaseFontSizeExecute(QObject *sender);
    Q_INVOKABLE void acDecreaseFontSizeExecute(QObject *sender);
    Q_INVOKABLE void acHelpContentsExecute(QObject *sender);
    Q_INVOKABLE void acTallowinHomepageExecute(QObject *sender);
    Q_INVOKABLE void acSQLiteOnlineHelpExecute(QObject *sender);
    Q_INVOKABLE void acSQLiteHomepageExecute(QObject *sender);
    Q_INVOKABLE void acSendFeedbackExecute(QObject *sender);
    Q_INVOKABLE void acCheckForNewVersionExecute(QObject *sender);
    Q_INVOKABLE void acGenerateSelectStatementToClipboardExecute(QObject *sender);
    Q_INVOKABLE void acGenerateUpdateStatementToClipboardExecute(QObject *sender);
    Q_INVOKABLE void acGenerateInsertStatementToClipboardExecute(QObject *sender);
    Q_INVOKABLE void acGenerateDeleteStatementToClipboardExecute(QObject *sender);
    Q_INVOKABLE void acHelpAboutExecute(QObject *sender);

    // --- tab operations ---
    /// The first tab of the class or of a descendant; null when none.
    TViewModel *FindTab(const QMetaObject &viewModelClass) const;
    /// A new tab of the class, appended and selected.
    TViewModel *CreateTab(const QMetaObject &viewModelClass);
    /// FindTab, else CreateTab; then selected.
    TViewModel *ShowTab(const QMetaObject &viewModelClass);
    /// The first tab of exactly the class; else one made through run-time type information,
    /// appended without being selected.
    TViewModel *FindOrCreateTab(const QMetaObject &viewModelClass);

    // --- command state ---
    /// Where the rules read the terms that other parts of the window supply (the tree's selection,
    /// the focused control's targets, the grid, the clipboard, the database-properties tab). Each
    /// is replaceable; an unset one reads false, none or empty.
    struct TCommandStateSources
    {
        std::function<QList<QObject *>()> Selection;
        /// Whether every selected schema item belongs to one database (true when unset).
        std::function<bool()> SelectionInOneDatabase;
        std::function<bool(QObject *extension)> IsAutoExtension;
        /// Whether the current database's extension profile lists the extension.
        std::function<bool(QObject *extension)> ExtensionInDatabaseProfile;
        std::function<bool()> DataSearchHasText;
        /// Whether the clipboard holds the format "Tallowin Objects".
        std::function<bool()> ClipboardHasObjects;
        std::function<TDbPropertiesState()> DbProperties;
        std::function<bool(QObject *control)> HasEditTarget;
        std::function<TFindAbilities(QObject *control)> FindTarget;
        /// Whether the grid handles the clipboard keys itself and the control is the grid or inside it.
        std::function<bool(QObject *grid, QObject *control)> GridHandlesClipboardKeys;
        std::function<bool(QObject *grid)> IsFilterRowFocused;
        /// Whether the control is a tree list (the schema tree).
        std::function<bool(QObject *control)> IsTreeControl;
        std::function<const TField *()> CurrentField;
        std::function<bool(const TField *field)> IsNumericField;
    };
    const TCommandStateSources &CommandStateSources() const { return FCommandStateSources; }
    void SetCommandStateSources(TCommandStateSources sources) { FCommandStateSources = std::move(sources); }
    /// The snapshot the rules read, taken from this model, the connection and the sources.
    TCommandStateTerms CommandStateTerms() const;
    /// Forgets the current database when its connection is being destroyed or no longer valid.
    void EnsureValidMetadata();
    /// Ctrl+S goes to acSaveSQLScript on a SQL tab and to acSaveScript on the Scripting tab.
    void UpdateSaveShortcut();
    /// SupportsEncryption and SupportsEncryptionV2 from the loaded library, each announced only on a change.
    void UpdateEncryptionSupport();
    void RefreshDescriptions();
    void RefreshItemDescription();
    void RefreshDatabaseDescription();

    // --- shared operations ---
    /// The schema names of the connection other than "main" and "temp".
    static int CountAttachedDatabases(const TDLSQLiteDatabase &database);
    /// The first table the statement names, without schema and quotes; empty when none.
    static QString FirstTableNameOf(const QString &sql);
    /// Queues one EnableActions unless one is pending.
    void ScheduleEnableActions();
    /// The command-state rules; clears the pending mark.
    void EnableActions();
    /// How many times EnableActions has run.
    int EnableActionsCount() const { return FEnableActionsCount; }
    void UpdateRecordNumberStatus();
    void UpdateDriverDescription();

    // --- routines whose bodies come with the database, tab and file commands ---
    void LoadAutoExtensions();
    void ReopenDatabases();
    void SaveDatabaseCache();
    void SaveAutoExtensions();
    void RestoreSQLTabs();
    /// Saves the open SQL tabs' and the script's texts; with ignoreErrors failures are dropped.
    void SaveOpenFiles(bool ignoreErrors);

    // --- SQL tabs (TTallowinMainViewModel_SQL.cpp) ---
    /// A new SQL tab at the end of the tab list, selected.
    TViewModel *NewSQLTab();
    /// The last SQL tab whose text is blank, else a new one; selected.
    TViewModel *GetEmptySQLTab();
    /// The SQL tab holding the file (the last one), else GetEmptySQLTab; it opens the file.
    void OpenSQLScript(const QString &fileName);
    /// The SQL tabs in tab order.
    QList<TViewModel *> SQLTabs() const;
    /// What SQLFiles stores: per SQL tab its file, or its auto-save file when untitled.
    QStringList SQLFileList() const;
    /// The tab under the tab popup is a SQL tab and another SQL tab exists.
    bool HasOtherSQLTabs() const;
    /// Asks "Set cells to the same value" (caption, prompt, value in and out, default); true on
    /// OK. Replaceable for tests; empty restores InputQuery.
    using TTextPrompt =
        std::function<bool(const QString &caption, const QString &prompt, QString &value, const QString &defaultValue)>;
    static void SetCellValuePrompt(TTextPrompt prompt);
    /// Whether a modal dialog is open (the window layer installs it; none counts as no dialog).
    static void SetModalDialogQuery(std::function<bool()> query);
    /// Toggles "--" on the selected lines of the focused code editor (the window layer installs it).
    static void SetCommentToggle(std::function<void()> toggle);

    /// The window caption for a file version: "Tallowin Professional " + the first two parts
    /// ("6.0" for an empty version, a version without a dot unchanged) + " (x86)".
    static QString TitleForVersion(const QString &fileVersion);

    /// The libraries the start-up may choose from when the setting is empty, in listing order;
    /// replaceable for tests (null restores the driver list's listing of the program folder).
    using TLibraryLister = std::function<QStringList()>;
    static void SetLibraryLister(TLibraryLister lister);

    /// Makes the schema tree's adapter over the open databases when a model is created (the
    /// schema browsing subsystem registers it at start-up; none leaves models without a tree).
    using TTreeViewAdapterFactory = std::function<std::unique_ptr<TTreeViewAdapter>(TMetadataList &list)>;
    static void SetTreeViewAdapterFactory(TTreeViewAdapterFactory factory);

    // --- database commands ---
    /// The prompts of the database commands: the password prompts, the one-line text input and
    /// the object editor (alias picker, attached-database choice). An unset member of a model's
    /// prompts falls back to the process's defaults, which the start-up sets to the real dialogs
    /// (an unset default answers Cancel; EditObject defaults to the object editor). Tests
    /// replace them.
    struct TDatabasePrompts
    {
        std::function<bool(const QString &caption, const QString &prompt, const QString &confirmPrompt, bool confirm,
                           QString &value)>
            Password;
        std::function<bool(const QString &caption, const QString &aliasPrompt, const QString &passwordPrompt,
                           bool confirm, QString &password, QString &alias, const QStringList &aliases,
                           const QString &confirmPrompt)>
            AliasPassword;
        std::function<bool(const QString &caption, const QString &prompt, const QStringList &values, QString &value)>
            TextInput;
        std::function<bool(QObject &source, const std::shared_ptr<IObjectEditorContext> &context)> EditObject;
    };
    const TDatabasePrompts &DatabasePrompts() const { return FDatabasePrompts; }
    void SetDatabasePrompts(TDatabasePrompts prompts) { FDatabasePrompts = std::move(prompts); }
    static void SetDefaultDatabasePrompts(TDatabasePrompts prompts);
    /// Writes one value (invalid: NULL) into the selected cells of a grid; the Data tab's routine,
    /// installed at start-up. Set Cells To Null does nothing without it.
    using TCellsWriter = std::function<void(QObject *grid, TDLSQLiteDatabase *database, const QVariant &value)>;
    static void SetCellsWriter(TCellsWriter writer);
    static TCellsWriter &CellsWriter();

    /// The alias stem of a file: "memory" for ":memory:", else the name without folder and extension.
    static QString MakeDefaultAlias(const QString &fileName);
    /// The stem, else "stem(n)" for the first n from 1 that no taken name uses (ignoring case).
    static QString FreeAlias(const QString &stem, const QStringList &taken);
    /// The aliases of the open databases, in list order.
    QStringList ListOpenAliases() const;
    /// "main", "temp" and the attached schemas of the connection.
    static QStringList ListSchemaNames(const TDLSQLiteDatabase &database);
    /// A free alias for the file; with UseDefaultAlias off the alias picker shows it first.
    /// False when the user cancelled.
    bool ChooseAlias(const QString &fileName, const QStringList &taken, QString &alias);
    /// The alias picker preset with candidate over the taken names; false on Cancel.
    bool EditAlias(const QString &candidate, const QStringList &taken, QString &alias);
    /// One open attempt without key prompts; raises what the engine raises. False when the user
    /// cancelled the alias choice.
    bool DoOpenDatabase(const QString &fileName, const QString &alias, const QByteArray &key, bool readOnly);
    /// Opens the file; when the registered auto extensions stop it from opening, opens it once
    /// more without them and notes "alias  ->  extension" in autoFailures.
    void OpenWithAutoExtensionRetry(const QString &fileName, const QString &alias, QStringList &autoFailures,
                                    QStringList &profileFailures, const QByteArray &key, bool readOnly);
    /// Opens the file with no key, then the default key, then (for an encrypted file, while the
    /// library can decrypt) the keys the user types until Cancel.
    void OpenDatabase(const QString &fileName, const QString &alias, bool readOnly);
    /// Attaches the file to the current database under a chosen alias, asking for its key.
    void AttachDatabase(const QString &fileName);
    /// One argument naming an existing file opens it (or makes it current); anything else does
    /// nothing. A failure goes to the application's exception handler.
    void OpenCommandLineFiles(const QStringList &arguments);
    /// The demo database: the common data folder's Data/dbdemos.db3, else the program folder's.
    static QString DemoDatabaseFileName();

    /// Loads an extension file: as an auto extension into every connection (registered only
    /// when every open connection takes it), else into the current database (remembered for
    /// its file with loadWithDatabase).
    void LoadExtension(const QString &fileName, const QString &entryPoint, bool isAuto, bool loadWithDatabase);
    /// The load-extension dialog, preset with the file (which guesses the entry point) and then
    /// the entry point when given; OK loads as above, Cancel does nothing
    /// (TTallowinMainViewModel_Extensions.cpp).
    void LoadExtension(const QString &fileName, const QString &entryPoint);
    /// The load-extension dialog for a library located through the extension catalogue: the
    /// file's SHA-256 must equal checksum before the dialog presets it and, while the dialog's
    /// file is still that one, again after OK; a mismatch warns and loads nothing
    /// (TTallowinMainViewModel_Catalog.cpp).
    void LoadCatalogueExtension(const QString &fileName, const QString &entryPoint, const QString &checksum);
    /// Removes the auto extension from the driver and reconnects every open connection.
    void UnregisterAutoExtension(const QString &fileName, const QString &entryPoint);
    /// Forgets the extension for the database's file and reconnects without it.
    void UnloadDatabaseExtension(TDLSQLiteDatabase &database, const QString &fileName, const QString &entryPoint);
    /// Disconnects and connects again, attaching the attached databases again.
    static void ReconnectKeepingAttachments(TDLSQLiteDatabase &database);
    /// As ReconnectKeepingAttachments, loading the connection's own extensions again.
    static void ReconnectWithExtensions(TDLSQLiteDatabase &database);
    /// Whether the current database file's profile lists the extension.
    bool IsExtensionRemembered(const QString &fileName, const QString &entryPoint) const;

    // --- import and export commands (TTallowinMainViewModel_Text.cpp) ---
    /// What an export of the focused grid shows as its Source: the grid's caption, else the
    /// dataset's table name, else "Query result".
    QString ExportTitle() const;
    /// The dataset's table name without * / ? [ \ ], else the grid's caption with those turned
    /// into blanks, runs of blanks made one and the ends trimmed.
    QString DefaultExportName() const;
    /// DefaultExportName + ext in the folder stored under folderKey; without a name, the file
    /// stored under fileKey.
    QString DefaultExportFile(const QString &ext, const QString &folderKey, const QString &fileKey) const;

private:
    // The Options editor (TTallowinMainViewModel_Options.cpp).
    void CreateSettingsForm();
    void FreeSettingsForm();
    void SettingsEditorBufferChange(QObject *sender);

    // Database command helpers.
    TDLSQLiteDatabase *CurrentDatabase() const;
    // The shared completion's name events and setting bindings.
    void WireCompletionCallbacks();
    void ClearCompletionCallbacks();
    TDLSQLiteMetadata *CompletionMetadata() const;
    bool PromptPassword(const QString &caption, const QString &prompt, const QString &confirmPrompt, bool confirm,
                        QString &value);
    /// The prompt for the key of an encrypted file (the splash closed first); false on Cancel.
    bool PromptFileKey(const QString &fileName, QByteArray &key);
    bool EditObject(QObject &source, const std::shared_ptr<IObjectEditorContext> &context);
    /// The database file dialog; false on Cancel. The chosen folder is remembered.
    bool SelectDatabaseFile(bool fileMustExist, QString &fileName);
    /// Whether the user agrees to remove the schema's key (asked only when one is set and text is empty).
    bool ConfirmKeyRemoval(const TDLSQLiteDatabase &database, const QString &schema, const QString &text);
    void SetSchemaKey(TDLSQLiteDatabase &database, const QString &schema, const QString &text);

    enum TMenuKind {
        mkMain,
        mkToolbar,
        mkTreePopup,
        mkMainDataPopup,
        mkDataPopup,
        mkSQLPopup,
        mkSQLTabPopup,
        mkLogTabPopup,
        mkScriptingPopup,
        mkScriptingOutputPopup,
        mkTextPopup,
        mkExtensionPopup,
        mkMenuCount
    };

    void BuildActions();
    void BuildMenus();
    TNotifyEvent CommandHandler(const QString &commandName);
    void ChooseSQLiteLibrary();
    void MetadataListChanged(QObject *sender, const QString &propertyName);
    void CreateFixedTabs();
    /// A new tab of the class, appended unselected; null when the class is no view model.
    TViewModel *AppendNewTab(const QMetaObject &viewModelClass);
    void RefreshDesignerChangeScript();
    void SetStorageOption(const std::function<void(TSQLiteStorageSettings &)> &change);
    void DetachCurrentDataSet();
    void DataSetChanged(TDataSet *dataSet);
    void SetStatusText(QString &field, const QString &value, const char *propertyName);
    bool SetContextField(QPointer<QObject> &field, QObject *value, const char *propertyName);

    // Deferred and repeating callbacks; released first on destruction.
    std::shared_ptr<IAsync> FAsync;
    TStoredBoolFunc FAutoSave;
    TStoredProc FUpdateRecordNumberStatus;
    TStoredProc FRefreshDescriptions;
    bool FAsyncEnableActionsPending = false;
    int FEnableActionsCount = 0;

    // Owned.
    std::unique_ptr<TQeltActionList> FActions;
    std::unique_ptr<TQeltMenu> FMenus[mkMenuCount];
    std::unique_ptr<TMetadataList> FMetadataList;
    // The schema tree's model over FMetadataList (freed before it).
    std::unique_ptr<TTreeViewAdapter> FTreeViewAdapter;
    std::unique_ptr<TViewModelList> FViewModels;
    std::unique_ptr<TDLTypeMappingsExt> FTypeMappings;
    std::unique_ptr<TFileAssociationList> FFileAssociations;
    // The Options dialog's form; the editor inside it is owned by the form; the snapshot is a
    // copy of the settings taken when the editor's buffer was loaded.
    std::unique_ptr<QObject> FSettingsForm;
    QPointer<TObjectEditorHelper> FSettingsEditorHelper;
    std::unique_ptr<QObject> FSettingsSnapshot;
    TStoredProc FBuildSettingsEditor;
    // While the dialog shows, a rebuild waits until it has closed.
    bool FSettingsFormShowing = false;
    bool FSettingsEditorRebuildPending = false;

    QString FQueryStatus;
    QString FDatabaseDescription;
    QString FItemDescription;
    QString FFileDescription;
    QString FDriverDescription;
    QString FRecordNumberStatus;
    QString FRowsAffectedStatus;

    // Not owned.
    TDLSQLiteMetadata *FCurrentMetadata = nullptr;
    QPointer<QObject> FCurrentObject;
    QPointer<QObject> FCurrentGrid;
    TDataSet *FCurrentDataSet = nullptr;
    QMetaObject::Connection FCurrentDataSetDestroyed;
    QPointer<QObject> FCurrentExtension;
    QPointer<TViewModel> FSelectedViewModel;
    QPointer<QObject> FActiveControl;
    QPointer<QObject> FLastPopupTab;
    QPointer<QObject> FSelection;

    QString FSQL;
    QString FSelectedSQL;
    QString FCurrentSQLLine;
    QString FScript;
    QString FScriptLanguage;
    bool FCanCloseTabFromTab = false;
    bool FIsGridEditing = false;
    bool FDesignModified = false;
    bool FCanSetEncryptionKey = false;
    bool FSupportsEncryption = false;
    bool FSupportsEncryptionV2 = false;
    bool FTreePopupMenuVisible = false;
    QString FSavedAliasName;
    QString FSavedItemName;

    QString FSQLiteLibrary;
    bool FSortDatabases = false;
    bool FCellSelect = false;
    bool FShowImages = false;
    bool FDblClickOpensRecordEditor = false;
    UITypes::TQeltHorzAlignment FHorzAlignment = UITypes::TQeltHorzAlignment::taDefault;
    UITypes::TQeltVertAlignment FVertAlignment = UITypes::TQeltVertAlignment::taVDefault;
    SettingsTypes::TCapitalization FCapitalization = SettingsTypes::TCapitalization::cpUpperCase;
    SettingsTypes::TQuoteChars FQuoteChars = SettingsTypes::TQuoteChars::qcBrackets;
    bool FRestoreQuotingStyle = false;
    SettingsTypes::TTableRestructureMode FTableRestructureMode = SettingsTypes::TTableRestructureMode::trmAlterTable;

    TCommandStateSources FCommandStateSources;
    TDatabasePrompts FDatabasePrompts;

    TNotifyEvent FOnClose;
    TNotifyEvent FOnExecute;
    TNotifyEvent FOnViewTreePanel;
    TNotifyEvent FOnTypeMappingsChanged;
    TSQLEvent FOnLoadIntoSQLBuilder;
};

} // namespace Tallowin
