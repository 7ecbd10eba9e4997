// The settings object the application uses: the base keys plus fonts, toolbars, themes, grids,
// editors, the schema tree, the per-database caches, window placements and a few tools' state.
#pragma once

#include "foundation/TServices.h"
#include "shell/ITallowinDbCacheSettings.h"
#include "shell/ITallowinStartupSettings.h"
#include "shell/ITallowinUISettings.h"
#include "shell/TColumnsCache.h"
#include "shell/TDbCache.h"
#include "shell/TExtensionProfiles.h"
#include "shell/TTallowinBaseSettings.h"
#include "sqlite/TExtensionListExt.h"
#include "ui/IPlacementSettings.h"
#include "ui/IResetable.h"
#include "ui/IUISettings.h"
#include "ui/TFont.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/UISettingsTypes.h"

class QWidget;

namespace Tallowin {

/// The one settings object of the process (ApplicationSettings()); tests make more of them,
/// which then leave the process-wide state alone (the grids' defaults, the menu font, the
/// diagnostics ini file, the hints). Keys follow the base keys in the settings file. A change of
/// any font attribute notifies the font's key; any change of DbCache, AutoExtensions,
/// ExtensionProfiles or ColumnsCache notifies that key. Main thread only.
class TTallowinSettings : public TTallowinBaseSettings,
                          public IResetable,
                          public ITallowinStartupSettings,
                          public ITallowinUISettings,
                          public ITallowinDbCacheSettings,
                          public IPlacementSettings,
                          public IUISettings
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TFont *ApplicationFont READ ApplicationFont WRITE SetApplicationFont)
    Q_PROPERTY(Tallowin::TFont *MenuFont READ MenuFont WRITE SetMenuFont)
    Q_PROPERTY(Tallowin::TFont *EditorFont READ EditorFont WRITE SetEditorFont)
    Q_PROPERTY(bool ShowToolbar READ ShowToolbar WRITE SetShowToolbar)
    Q_PROPERTY(bool ExplainCommands READ ExplainCommands WRITE SetExplainCommands)
    Q_PROPERTY(bool LargeToolbarIcons READ LargeToolbarIcons WRITE SetLargeToolbarIcons)
    Q_PROPERTY(Tallowin::SettingsTypes::TDiagnosticLevel DiagnosticLevel READ DiagnosticLevel WRITE SetDiagnosticLevel
                   STORED false)
    Q_PROPERTY(QString DiagnosticFiles READ DiagnosticFiles WRITE SetDiagnosticFiles STORED false)
    Q_PROPERTY(QString LookAndFeel READ LookAndFeel WRITE SetLookAndFeel)
    Q_PROPERTY(QString ThemeMode READ ThemeMode WRITE SetThemeMode)
    Q_PROPERTY(QString LightTheme READ LightTheme WRITE SetLightTheme)
    Q_PROPERTY(QString DarkTheme READ DarkTheme WRITE SetDarkTheme)
    Q_PROPERTY(bool ShowFilter READ ShowFilter WRITE SetShowFilter)
    Q_PROPERTY(bool CellSelect READ CellSelect WRITE SetCellSelect)
    Q_PROPERTY(bool ShowCellHints READ ShowCellHints WRITE SetShowCellHints)
    Q_PROPERTY(bool CellAutoHeight READ CellAutoHeight WRITE SetCellAutoHeight)
    Q_PROPERTY(bool ShowImages READ ShowImages WRITE SetShowImages)
    Q_PROPERTY(bool ShowJsonbAsText READ ShowJsonbAsText WRITE SetShowJsonbAsText)
    Q_PROPERTY(bool FormatJsonbText READ FormatJsonbText WRITE SetFormatJsonbText)
    Q_PROPERTY(int MaxBlobSize READ MaxBlobSize WRITE SetMaxBlobSize)
    Q_PROPERTY(int MaxTextLength READ MaxTextLength WRITE SetMaxTextLength)
    Q_PROPERTY(int MaxCellLines READ MaxCellLines WRITE SetMaxCellLines)
    Q_PROPERTY(bool ShowEditButtons READ ShowEditButtons WRITE SetShowEditButtons)
    Q_PROPERTY(bool ShowNullValues READ ShowNullValues WRITE SetShowNullValues)
    Q_PROPERTY(bool ShowHyperlinks READ ShowHyperlinks WRITE SetShowHyperlinks)
    Q_PROPERTY(Tallowin::UITypes::TShowResults ShowResults READ ShowResults WRITE SetShowResults)
    Q_PROPERTY(bool ThumbTracking READ ThumbTracking WRITE SetThumbTracking)
    Q_PROPERTY(int MaxTextSize READ MaxTextSize WRITE SetMaxTextSize)
    Q_PROPERTY(bool HighlightSuspiciousValues READ HighlightSuspiciousValues WRITE SetHighlightSuspiciousValues)
    Q_PROPERTY(bool DblClickOpensRecordEditor READ DblClickOpensRecordEditor WRITE SetDblClickOpensRecordEditor)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(bool SmartTabs READ SmartTabs WRITE SetSmartTabs)
    Q_PROPERTY(bool SingleInstance READ SingleInstance WRITE SetSingleInstance)
    Q_PROPERTY(bool ShowObjectDetails READ ShowObjectDetails WRITE SetShowObjectDetails)
    Q_PROPERTY(bool ShowRecordCounts READ ShowRecordCounts WRITE SetShowRecordCounts)
    Q_PROPERTY(bool AutoSaveFiles READ AutoSaveFiles WRITE SetAutoSaveFiles)
    Q_PROPERTY(bool GroupObjectsByType READ GroupObjectsByType WRITE SetGroupObjectsByType)
    Q_PROPERTY(bool GroupObjectsByAttached READ GroupObjectsByAttached WRITE SetGroupObjectsByAttached)
    Q_PROPERTY(bool ShowSystemTables READ ShowSystemTables WRITE SetShowSystemTables)
    Q_PROPERTY(bool ShowShadowTables READ ShowShadowTables WRITE SetShowShadowTables)
    Q_PROPERTY(bool ShowConstraintNames READ ShowConstraintNames WRITE SetShowConstraintNames)
    Q_PROPERTY(QStringList DataTransferWizardState READ DataTransferWizardState WRITE SetDataTransferWizardState)
    Q_PROPERTY(Tallowin::UITypes::TQeltHorzAlignment HorzAlignment READ HorzAlignment WRITE SetHorzAlignment)
    Q_PROPERTY(Tallowin::UITypes::TQeltVertAlignment VertAlignment READ VertAlignment WRITE SetVertAlignment)
    Q_PROPERTY(QStringList Placements READ Placements WRITE SetPlacements)
    Q_PROPERTY(Tallowin::TDbCache *DbCache READ DbCache WRITE SetDbCache)
    Q_PROPERTY(Tallowin::TExtensionListExt *AutoExtensions READ AutoExtensions WRITE SetAutoExtensions)
    Q_PROPERTY(Tallowin::TExtensionProfileList *ExtensionProfiles READ ExtensionProfiles WRITE SetExtensionProfiles)
    Q_PROPERTY(QStringList ExpandedNodes READ ExpandedNodes WRITE SetExpandedNodes)
    Q_PROPERTY(QStringList SQLFiles READ SQLFiles WRITE SetSQLFiles)
    Q_PROPERTY(Tallowin::TColumnsCache *ColumnsCache READ ColumnsCache WRITE SetColumnsCache)
    Q_PROPERTY(QString ScriptLanguage READ ScriptLanguage WRITE SetScriptLanguage)
    Q_PROPERTY(QString ScriptFile READ ScriptFile WRITE SetScriptFile)
    Q_PROPERTY(QStringList HiddenToolbars READ HiddenToolbars WRITE SetHiddenToolbars)
    Q_PROPERTY(Tallowin::TQeltSyntaxHighlighterList *Highlighters READ Highlighters WRITE SetHighlighters)
    Q_PROPERTY(bool ImmediateEditor READ ImmediateEditor WRITE SetImmediateEditor)
    Q_PROPERTY(bool AlignmentFixed READ AlignmentFixed WRITE SetAlignmentFixed)
    Q_PROPERTY(bool ConstraintNamesDefaulted READ ConstraintNamesDefaulted WRITE SetConstraintNamesDefaulted)
public:
    /// Base construction, the fonts and lists, then Reset.
    Q_INVOKABLE explicit TTallowinSettings(QObject *parent = nullptr);
    ~TTallowinSettings() override;

    TFont *ApplicationFont() const override { return FApplicationFont; }
    void SetApplicationFont(TFont *value) override;
    TFont *MenuFont() const override { return FMenuFont; }
    void SetMenuFont(TFont *value) override;
    TFont *EditorFont() const override { return FEditorFont; }
    void SetEditorFont(TFont *value) override;
    bool ShowToolbar() const { return FShowToolbar; }
    void SetShowToolbar(bool value);
    bool ExplainCommands() const { return FExplainCommands; }
    void SetExplainCommands(bool value);
    bool LargeToolbarIcons() const override { return FLargeToolbarIcons; }
    void SetLargeToolbarIcons(bool value) override;
    SettingsTypes::TDiagnosticLevel DiagnosticLevel() const { return FDiagnosticLevel; }
    void SetDiagnosticLevel(SettingsTypes::TDiagnosticLevel value);
    /// DescribeDiagnosticsFolder; read only (the setter does nothing).
    QString DiagnosticFiles() const;
    void SetDiagnosticFiles(const QString &value);
    QString LookAndFeel() const override { return FLookAndFeel; }
    void SetLookAndFeel(const QString &value) override;
    QString ThemeMode() const override { return FThemeMode; }
    void SetThemeMode(const QString &value) override;
    QString LightTheme() const override { return FLightTheme; }
    void SetLightTheme(const QString &value) override;
    QString DarkTheme() const override { return FDarkTheme; }
    void SetDarkTheme(const QString &value) override;
    bool ShowFilter() const override { return FShowFilter; }
    void SetShowFilter(bool value) override;
    bool CellSelect() const override { return FCellSelect; }
    void SetCellSelect(bool value) override;
    bool ShowCellHints() const override { return FShowCellHints; }
    void SetShowCellHints(bool value) override;
    bool CellAutoHeight() const override { return FCellAutoHeight; }
    void SetCellAutoHeight(bool value) override;
    bool ShowImages() const override { return FShowImages; }
    void SetShowImages(bool value) override;
    bool ShowJsonbAsText() const { return FShowJsonbAsText; }
    void SetShowJsonbAsText(bool value);
    bool FormatJsonbText() const { return FFormatJsonbText; }
    void SetFormatJsonbText(bool value);
    int MaxBlobSize() const { return FMaxBlobSize; }
    void SetMaxBlobSize(int value);
    int MaxTextLength() const { return FMaxTextLength; }
    void SetMaxTextLength(int value);
    int MaxCellLines() const { return FMaxCellLines; }
    void SetMaxCellLines(int value);
    bool ShowEditButtons() const override { return FShowEditButtons; }
    void SetShowEditButtons(bool value) override;
    bool ShowNullValues() const override { return FShowNullValues; }
    void SetShowNullValues(bool value) override;
    bool ShowHyperlinks() const override { return FShowHyperlinks; }
    void SetShowHyperlinks(bool value) override;
    UITypes::TShowResults ShowResults() const override { return FShowResults; }
    void SetShowResults(UITypes::TShowResults value) override;
    bool ThumbTracking() const override { return FThumbTracking; }
    void SetThumbTracking(bool value) override;
    int MaxTextSize() const override { return FMaxTextSize; }
    void SetMaxTextSize(int value) override;
    bool HighlightSuspiciousValues() const override { return FHighlightSuspiciousValues; }
    void SetHighlightSuspiciousValues(bool value) override;
    bool DblClickOpensRecordEditor() const { return FDblClickOpensRecordEditor; }
    void SetDblClickOpensRecordEditor(bool value);
    bool WordWrap() const override { return FWordWrap; }
    void SetWordWrap(bool value) override;
    int TabWidth() const override { return FTabWidth; }
    void SetTabWidth(int value) override;
    bool SmartTabs() const override { return FSmartTabs; }
    void SetSmartTabs(bool value) override;
    bool SingleInstance() const override { return FSingleInstance; }
    void SetSingleInstance(bool value) override;
    bool ShowObjectDetails() const override { return FShowObjectDetails; }
    void SetShowObjectDetails(bool value) override;
    bool ShowRecordCounts() const override { return FShowRecordCounts; }
    void SetShowRecordCounts(bool value) override;
    bool AutoSaveFiles() const override { return FAutoSaveFiles; }
    void SetAutoSaveFiles(bool value) override;
    bool GroupObjectsByType() const override { return FGroupObjectsByType; }
    void SetGroupObjectsByType(bool value) override;
    bool GroupObjectsByAttached() const { return FGroupObjectsByAttached; }
    void SetGroupObjectsByAttached(bool value);
    bool ShowSystemTables() const override { return FShowSystemTables; }
    void SetShowSystemTables(bool value) override;
    bool ShowShadowTables() const override { return FShowShadowTables; }
    void SetShowShadowTables(bool value) override;
    bool ShowConstraintNames() const override { return FShowConstraintNames; }
    void SetShowConstraintNames(bool value) override;
    QStringList DataTransferWizardState() const override { return FDataTransferWizardState; }
    void SetDataTransferWizardState(const QStringList &value) override;
    UITypes::TQeltHorzAlignment HorzAlignment() const override { return FHorzAlignment; }
    void SetHorzAlignment(UITypes::TQeltHorzAlignment value) override;
    UITypes::TQeltVertAlignment VertAlignment() const override { return FVertAlignment; }
    void SetVertAlignment(UITypes::TQeltVertAlignment value) override;
    QStringList Placements() const override { return FPlacements; }
    void SetPlacements(const QStringList &value) override;
    TDbCache *DbCache() const override { return FDbCache; }
    void SetDbCache(TDbCache *value) override;
    TExtensionListExt *AutoExtensions() const override { return FAutoExtensions; }
    void SetAutoExtensions(TExtensionListExt *value) override;
    TExtensionProfileList *ExtensionProfiles() const override { return FExtensionProfiles; }
    void SetExtensionProfiles(TExtensionProfileList *value) override;
    QStringList ExpandedNodes() const override { return FExpandedNodes; }
    void SetExpandedNodes(const QStringList &value) override;
    QStringList SQLFiles() const override { return FSQLFiles; }
    void SetSQLFiles(const QStringList &value) override;
    TColumnsCache *ColumnsCache() const override { return FColumnsCache; }
    void SetColumnsCache(TColumnsCache *value) override;
    QString ScriptLanguage() const override { return FScriptLanguage; }
    void SetScriptLanguage(const QString &value) override;
    QString ScriptFile() const override { return FScriptFile; }
    void SetScriptFile(const QString &value) override;
    QStringList HiddenToolbars() const override { return FHiddenToolbars; }
    void SetHiddenToolbars(const QStringList &value) override;
    TQeltSyntaxHighlighterList *Highlighters() const override { return FHighlighters; }
    void SetHighlighters(TQeltSyntaxHighlighterList *value) override;
    bool ImmediateEditor() const override { return FImmediateEditor; }
    void SetImmediateEditor(bool value) override;
    bool AlignmentFixed() const override { return FAlignmentFixed; }
    void SetAlignmentFixed(bool value) override;
    bool ConstraintNamesDefaulted() const { return FConstraintNamesDefaulted; }
    void SetConstraintNamesDefaulted(bool value);

    /// IResetable: SetDefaults.
    void Reset() override;
    void SetDefaults() override;

    /// Whether this is the application's instance.
    bool IsApplicationInstance() const;

    /// ThemeMode empty: nothing; else LookAndFeel := the skin for the mode (Light for an unknown name).
    void ApplyThemeMode();
    /// The theme decision of the start: a stored ThemeMode keeps its skin; otherwise a skin
    /// read from a settings file chooses DarkTheme or LightTheme, and ThemeMode becomes "System".
    void ApplyThemeAtStartup();
    /// The desktop's colours changed: with ThemeMode "System", the skin follows.
    void OnSystemThemeChanged();
    /// The fonts' colour: the palette's text colour under one of our skins, else the system
    /// window-text colour. Run on every palette change of the application's instance.
    void ApplySkinFontColors();
    /// Nothing here: the crash-report window is a dialog on the application palette.
    void ApplySkinColorsToCrashWindow() {}

    /// The hint settings of the application (application's instance only, not re-entered):
    /// hints on, hide pause 10000 ms, command descriptions per ExplainCommands, every form's hints.
    void ApplyExplainCommands();
    /// The active window changed: its hints are switched on (unless ApplyExplainCommands runs).
    void OnActiveFormChange(QWidget *form);

    /// The desktop's general font: family, size, weight, italic, underline, strike-out, pitch.
    /// Without a GUI application the font keeps its attributes.
    static void ApplySystemIconTitleFont(TFont &font);
    /// "Consolas" when installed, else "Courier New" when installed, else the desktop's fixed font.
    static QString DefaultEditorFontName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FontChanged(QObject *sender, const QString &propertyName);
    void ListChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);
    void ApplyMenuFont();

    TFont *FApplicationFont = nullptr;
    TFont *FMenuFont = nullptr;
    TFont *FEditorFont = nullptr;
    bool FShowToolbar = true;
    bool FExplainCommands = true;
    bool FLargeToolbarIcons = false;
    SettingsTypes::TDiagnosticLevel FDiagnosticLevel = SettingsTypes::TDiagnosticLevel::dlLogging;
    QString FLookAndFeel = QStringLiteral("DeepWhite");
    QString FThemeMode;
    QString FLightTheme = QStringLiteral("DeepWhite");
    QString FDarkTheme = QStringLiteral("DeepBlack");
    bool FShowFilter = true;
    bool FCellSelect = false;
    bool FShowCellHints = false;
    bool FCellAutoHeight = true;
    bool FShowImages = true;
    bool FShowJsonbAsText = true;
    bool FFormatJsonbText = true;
    int FMaxBlobSize = 100000;
    int FMaxTextLength = 1024;
    int FMaxCellLines = 16;
    bool FShowEditButtons = true;
    bool FShowNullValues = true;
    bool FShowHyperlinks = false;
    UITypes::TShowResults FShowResults = UITypes::TShowResults::srGrid;
    bool FThumbTracking = false;
    int FMaxTextSize = 1;
    bool FHighlightSuspiciousValues = true;
    bool FDblClickOpensRecordEditor = false;
    bool FWordWrap = true;
    int FTabWidth = 2;
    bool FSmartTabs = true;
    bool FSingleInstance = false;
    bool FShowObjectDetails = false;
    bool FShowRecordCounts = false;
    bool FAutoSaveFiles = true;
    bool FGroupObjectsByType = false;
    bool FGroupObjectsByAttached = false;
    bool FShowSystemTables = false;
    bool FShowShadowTables = false;
    bool FShowConstraintNames = true;
    QStringList FDataTransferWizardState;
    UITypes::TQeltHorzAlignment FHorzAlignment = UITypes::TQeltHorzAlignment::taLeftJustify;
    UITypes::TQeltVertAlignment FVertAlignment = UITypes::TQeltVertAlignment::taTopJustify;
    QStringList FPlacements;
    TDbCache *FDbCache = nullptr;
    TExtensionListExt *FAutoExtensions = nullptr;
    TExtensionProfileList *FExtensionProfiles = nullptr;
    QStringList FExpandedNodes;
    QStringList FSQLFiles;
    TColumnsCache *FColumnsCache = nullptr;
    QString FScriptLanguage;
    QString FScriptFile;
    QStringList FHiddenToolbars;
    TQeltSyntaxHighlighterList *FHighlighters = nullptr;
    bool FImmediateEditor = false;
    bool FAlignmentFixed = false;
    bool FConstraintNamesDefaulted = false;
    bool FApplyingExplainCommands = false;
};

/// The application's settings instance; null before InitializeSettings and after FinalizeSettings.
TTallowinSettings *ApplicationSettings();

/// The settings' interfaces (required lookups).
IUISettings &UISettings();
ITallowinUISettings &TallowinUISettings();
ITallowinDbCacheSettings &DbCacheSettings();
ITallowinStartupSettings &StartupSettings();

/// The factory that serves every settings interface from the application's instance (empty
/// services when there is none).
using TTallowinSettingsServiceFactory =
    TServiceFactoryFor<TTallowinSettings, IKeyValueSettings, ITallowinBaseSettings, IPersistedProperties, IBaseSettings,
                       IResetable, ITallowinStartupSettings, ITallowinUISettings, ITallowinDbCacheSettings,
                       IPlacementSettings, IUISettings>;

/// Registers a TTallowinSettingsServiceFactory.
void RegisterSettingsServiceFactory();

/// Holds the editors' highlighter list as a published property, so that the settings'
/// Highlighters can be bound to it. Main thread.
class THighlighterContainer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TQeltSyntaxHighlighterList *Highlighters READ Highlighters WRITE SetHighlighters)
public:
    explicit THighlighterContainer(QObject *parent = nullptr) : QObject(parent) {}

    TQeltSyntaxHighlighterList *Highlighters() const { return &GlobalHighlighters(); }
    void SetHighlighters(TQeltSyntaxHighlighterList *value)
    {
        if (value)
            GlobalHighlighters().Assign(*value);
    }
};

/// The settings unit's start: the application's instance, its services, LoadSettings, the hint
/// policy, ExplainCommands, the grids' thumb tracking and the highlighter binding.
void InitializeSettings();
/// The settings unit's end: SaveSettings (failures ignored), then everything freed.
void FinalizeSettings();

} // namespace Tallowin
