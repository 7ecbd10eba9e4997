/*
 * Holds the application's settings, announces their changes and applies some of them to the
 * running program. Setters store a value, mostly after comparing it with the old one, and then
 * notify; fonts and the observed lists report their own changes through FontChanged and
 * ListChanged. One instance, kept in a file-wide pointer, is the application's own, and only that
 * one pushes values into process-wide state such as palettes, menu fonts and grid defaults.
 * InitializeSettings creates, registers and loads it before applying the values, and
 * FinalizeSettings saves and then deletes it. In between, the services hand out borrowed
 * references to it.
 */
#include "shell/TTallowinSettings.h"

#include "datasets/TSQLiteResultLoader.h"
#include "foundation/DebugSwitches.h"
#include "foundation/DiagnosticsPurge.h"
#include "foundation/TRtti.h"
#include "foundation/TServices.h"
#include "shell/SettingsPersistence.h"
#include "shell/THintPolicy.h"
#include "ui/GridDefaults.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltAction.h"
#include "ui/views/SkinThemes.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <memory>

namespace Tallowin {

namespace {

// These three are null until InitializeSettings fills them, and FinalizeSettings sets them back to
// null. The hint policy exists only if there is a QApplication.
TTallowinSettings *GApplicationSettings = nullptr;
THintPolicy *GHintPolicy = nullptr;
THighlighterContainer *GHighlighterContainer = nullptr;

// The cast of a null instance gives null, so this is also false before an application object
// exists. Font and palette queries need a GUI application, hence the checks before them.
bool HasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Red goes into the lowest byte and blue into the third, the reverse of Qt's usual order; alpha is
// dropped. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
TColor ToTColor(const QColor &color)
{
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QFont ToQFont(const TFont &font)
{
    QFont result(font.Name());
    // QFont accepts only point sizes above zero, so a size of 0 or less becomes 1.
    result.setPointSize(qMax(1, font.Size()));
    result.setBold(font.Style().testFlag(TFont::TFontStyle::fsBold));
    result.setItalic(font.Style().testFlag(TFont::TFontStyle::fsItalic));
    result.setUnderline(font.Style().testFlag(TFont::TFontStyle::fsUnderline));
    result.setStrikeOut(font.Style().testFlag(TFont::TFontStyle::fsStrikeOut));
    return result;
}

} // namespace

// The fonts and lists are created once and live as long as the settings. Setters copy into them
// and never replace the pointers, which keeps the observers registered below valid.
TTallowinSettings::TTallowinSettings(QObject *parent)
    : TTallowinBaseSettings(parent), FApplicationFont(new TFont(this)), FMenuFont(new TFont(this)),
      FEditorFont(new TFont(this)), FDbCache(new TDbCache(this)), FAutoExtensions(new TExtensionListExt(this)),
      FExtensionProfiles(new TExtensionProfileList(this)), FColumnsCache(new TColumnsCache(this)),
      FHighlighters(new TQeltSyntaxHighlighterList(this))
{
    // Written straight into the field, because SetDiagnosticLevel would also notify. The level
    // comes from its own saved place, not from the settings file.
    FDiagnosticLevel = SettingsTypes::TDiagnosticLevel(int(GetSavedDiagnosticLevel()));
    FMaxBlobSize = MaxBlobSize();
    ApplySystemIconTitleFont(*FApplicationFont);
    ApplySystemIconTitleFont(*FMenuFont);
    for (TFont *font : {FApplicationFont, FMenuFont, FEditorFont})
        font->AddObserver(this, &TTallowinSettings::FontChanged);
    for (TQeltObjectListBase *list :
         std::initializer_list<TQeltObjectListBase *>{FDbCache, FAutoExtensions, FExtensionProfiles, FColumnsCache})
        list->AddObserver(this, &TTallowinSettings::ListChanged);
    FShowConstraintNames = true;
    // The application pointer is assigned only after this constructor returns, so the setters
    // called from here change fields but leave process-wide state alone.
    Reset();
}

TTallowinSettings::~TTallowinSettings()
{
    // The observers go first, since the fonts and lists are child objects that outlive this
    // destructor's body and must not call back into a half-destroyed object.
    for (TFont *font : {FApplicationFont, FMenuFont, FEditorFont})
        font->RemoveObserver(this, &TTallowinSettings::FontChanged);
    for (TQeltObjectListBase *list :
         std::initializer_list<TQeltObjectListBase *>{FDbCache, FAutoExtensions, FExtensionProfiles, FColumnsCache})
        list->RemoveObserver(this, &TTallowinSettings::ListChanged);
    // The application object may already be gone at this point. Removing a filter that was never
    // installed does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// Other instances can be filled and changed without touching the running program; the setters with
// side effects ask this first.
bool TTallowinSettings::IsApplicationInstance() const
{
    return GApplicationSettings == this;
}

// The pattern of the plain setters: an equal value returns early, so listeners hear only of real
// changes, and the field is written before the notification, so they read the new value.
void TTallowinSettings::SetShowToolbar(bool value)
{
    if (value == FShowToolbar)
        return;
    FShowToolbar = value;
    NotifyPropertyChanged(QStringLiteral("ShowToolbar"));
}

void TTallowinSettings::SetLargeToolbarIcons(bool value)
{
    if (value == FLargeToolbarIcons)
        return;
    FLargeToolbarIcons = value;
    NotifyPropertyChanged(QStringLiteral("LargeToolbarIcons"));
}

void TTallowinSettings::SetShowFilter(bool value)
{
    if (value == FShowFilter)
        return;
    FShowFilter = value;
    NotifyPropertyChanged(QStringLiteral("ShowFilter"));
}

void TTallowinSettings::SetCellSelect(bool value)
{
    if (value == FCellSelect)
        return;
    FCellSelect = value;
    NotifyPropertyChanged(QStringLiteral("CellSelect"));
}

void TTallowinSettings::SetShowCellHints(bool value)
{
    if (value == FShowCellHints)
        return;
    FShowCellHints = value;
    NotifyPropertyChanged(QStringLiteral("ShowCellHints"));
}

void TTallowinSettings::SetCellAutoHeight(bool value)
{
    if (value == FCellAutoHeight)
        return;
    FCellAutoHeight = value;
    NotifyPropertyChanged(QStringLiteral("CellAutoHeight"));
}

void TTallowinSettings::SetShowImages(bool value)
{
    if (value == FShowImages)
        return;
    FShowImages = value;
    NotifyPropertyChanged(QStringLiteral("ShowImages"));
}

void TTallowinSettings::SetShowJsonbAsText(bool value)
{
    if (value == FShowJsonbAsText)
        return;
    FShowJsonbAsText = value;
    NotifyPropertyChanged(QStringLiteral("ShowJsonbAsText"));
}

void TTallowinSettings::SetFormatJsonbText(bool value)
{
    if (value == FFormatJsonbText)
        return;
    FFormatJsonbText = value;
    NotifyPropertyChanged(QStringLiteral("FormatJsonbText"));
}

void TTallowinSettings::SetMaxBlobSize(int value)
{
    // The value is limited to 1000..1000000 before the comparison. With 1000 stored, a request for
    // 500 becomes 1000 and sends no notification.
    int stored = value;
    if (stored < 1000)
        stored = 1000;
    if (stored > 1000000)
        stored = 1000000;
    if (stored == FMaxBlobSize)
        return;
    FMaxBlobSize = stored;
    NotifyPropertyChanged(QStringLiteral("MaxBlobSize"));
}

// Limits the value to 128..100000, so 50 is stored as 128. The early return also skips the push
// into the display default, which is why InitializeSettings pushes the value once itself.
void TTallowinSettings::SetMaxTextLength(int value)
{
    int stored = value;
    if (stored < 128)
        stored = 128;
    if (stored > 100000)
        stored = 100000;
    if (stored == FMaxTextLength)
        return;
    FMaxTextLength = stored;
    NotifyPropertyChanged(QStringLiteral("MaxTextLength"));
    if (IsApplicationInstance())
        SetDefaultMaxDisplayTextLength(FMaxTextLength);
}

// Limits the value to 1..1000, so 0 is stored as 1. As with the text length, only a change on the
// application's instance reaches the default for cells.
void TTallowinSettings::SetMaxCellLines(int value)
{
    int stored = value;
    if (stored < 1)
        stored = 1;
    if (stored > 1000)
        stored = 1000;
    if (stored == FMaxCellLines)
        return;
    FMaxCellLines = stored;
    NotifyPropertyChanged(QStringLiteral("MaxCellLines"));
    if (IsApplicationInstance())
        SetDefaultMaxCellLines(FMaxCellLines);
}

void TTallowinSettings::SetShowEditButtons(bool value)
{
    if (value == FShowEditButtons)
        return;
    FShowEditButtons = value;
    NotifyPropertyChanged(QStringLiteral("ShowEditButtons"));
}

void TTallowinSettings::SetShowNullValues(bool value)
{
    if (value == FShowNullValues)
        return;
    FShowNullValues = value;
    NotifyPropertyChanged(QStringLiteral("ShowNullValues"));
}

void TTallowinSettings::SetShowHyperlinks(bool value)
{
    if (value == FShowHyperlinks)
        return;
    FShowHyperlinks = value;
    NotifyPropertyChanged(QStringLiteral("ShowHyperlinks"));
}

void TTallowinSettings::SetShowResults(UITypes::TShowResults value)
{
    if (value == FShowResults)
        return;
    FShowResults = value;
    NotifyPropertyChanged(QStringLiteral("ShowResults"));
}

void TTallowinSettings::SetMaxTextSize(int value)
{
    // Only the lower end is limited: 0 and negative values become 1, and there is no upper bound.
    int stored = value;
    if (stored < 1)
        stored = 1;
    if (stored == FMaxTextSize)
        return;
    FMaxTextSize = stored;
    NotifyPropertyChanged(QStringLiteral("MaxTextSize"));
}

void TTallowinSettings::SetHighlightSuspiciousValues(bool value)
{
    if (value == FHighlightSuspiciousValues)
        return;
    FHighlightSuspiciousValues = value;
    NotifyPropertyChanged(QStringLiteral("HighlightSuspiciousValues"));
}

void TTallowinSettings::SetDblClickOpensRecordEditor(bool value)
{
    if (value == FDblClickOpensRecordEditor)
        return;
    FDblClickOpensRecordEditor = value;
    NotifyPropertyChanged(QStringLiteral("DblClickOpensRecordEditor"));
}

void TTallowinSettings::SetWordWrap(bool value)
{
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    NotifyPropertyChanged(QStringLiteral("WordWrap"));
}

void TTallowinSettings::SetTabWidth(int value)
{
    // Widths below 2 are raised to 2; larger ones are taken as they are.
    int stored = value;
    if (stored < 2)
        stored = 2;
    if (stored == FTabWidth)
        return;
    FTabWidth = stored;
    NotifyPropertyChanged(QStringLiteral("TabWidth"));
}

void TTallowinSettings::SetSmartTabs(bool value)
{
    if (value == FSmartTabs)
        return;
    FSmartTabs = value;
    NotifyPropertyChanged(QStringLiteral("SmartTabs"));
}

void TTallowinSettings::SetSingleInstance(bool value)
{
    if (value == FSingleInstance)
        return;
    FSingleInstance = value;
    NotifyPropertyChanged(QStringLiteral("SingleInstance"));
}

void TTallowinSettings::SetShowObjectDetails(bool value)
{
    if (value == FShowObjectDetails)
        return;
    FShowObjectDetails = value;
    NotifyPropertyChanged(QStringLiteral("ShowObjectDetails"));
}

void TTallowinSettings::SetShowRecordCounts(bool value)
{
    if (value == FShowRecordCounts)
        return;
    FShowRecordCounts = value;
    NotifyPropertyChanged(QStringLiteral("ShowRecordCounts"));
}

void TTallowinSettings::SetAutoSaveFiles(bool value)
{
    if (value == FAutoSaveFiles)
        return;
    FAutoSaveFiles = value;
    NotifyPropertyChanged(QStringLiteral("AutoSaveFiles"));
}

void TTallowinSettings::SetGroupObjectsByType(bool value)
{
    if (value == FGroupObjectsByType)
        return;
    FGroupObjectsByType = value;
    NotifyPropertyChanged(QStringLiteral("GroupObjectsByType"));
}

void TTallowinSettings::SetGroupObjectsByAttached(bool value)
{
    if (value == FGroupObjectsByAttached)
        return;
    FGroupObjectsByAttached = value;
    NotifyPropertyChanged(QStringLiteral("GroupObjectsByAttached"));
}

void TTallowinSettings::SetShowSystemTables(bool value)
{
    if (value == FShowSystemTables)
        return;
    FShowSystemTables = value;
    NotifyPropertyChanged(QStringLiteral("ShowSystemTables"));
}

void TTallowinSettings::SetShowShadowTables(bool value)
{
    if (value == FShowShadowTables)
        return;
    FShowShadowTables = value;
    NotifyPropertyChanged(QStringLiteral("ShowShadowTables"));
}

void TTallowinSettings::SetShowConstraintNames(bool value)
{
    if (value == FShowConstraintNames)
        return;
    FShowConstraintNames = value;
    NotifyPropertyChanged(QStringLiteral("ShowConstraintNames"));
}

void TTallowinSettings::SetDataTransferWizardState(const QStringList &value)
{
    if (value == FDataTransferWizardState)
        return;
    FDataTransferWizardState = value;
    NotifyPropertyChanged(QStringLiteral("DataTransferWizardState"));
}

void TTallowinSettings::SetHorzAlignment(UITypes::TQeltHorzAlignment value)
{
    if (value == FHorzAlignment)
        return;
    FHorzAlignment = value;
    NotifyPropertyChanged(QStringLiteral("HorzAlignment"));
}

void TTallowinSettings::SetVertAlignment(UITypes::TQeltVertAlignment value)
{
    if (value == FVertAlignment)
        return;
    FVertAlignment = value;
    NotifyPropertyChanged(QStringLiteral("VertAlignment"));
}

void TTallowinSettings::SetPlacements(const QStringList &value)
{
    if (value == FPlacements)
        return;
    FPlacements = value;
    NotifyPropertyChanged(QStringLiteral("Placements"));
}

void TTallowinSettings::SetExpandedNodes(const QStringList &value)
{
    if (value == FExpandedNodes)
        return;
    FExpandedNodes = value;
    NotifyPropertyChanged(QStringLiteral("ExpandedNodes"));
}

void TTallowinSettings::SetSQLFiles(const QStringList &value)
{
    if (value == FSQLFiles)
        return;
    FSQLFiles = value;
    NotifyPropertyChanged(QStringLiteral("SQLFiles"));
}

void TTallowinSettings::SetScriptLanguage(const QString &value)
{
    if (value == FScriptLanguage)
        return;
    FScriptLanguage = value;
    NotifyPropertyChanged(QStringLiteral("ScriptLanguage"));
}

void TTallowinSettings::SetScriptFile(const QString &value)
{
    if (value == FScriptFile)
        return;
    FScriptFile = value;
    NotifyPropertyChanged(QStringLiteral("ScriptFile"));
}

void TTallowinSettings::SetHiddenToolbars(const QStringList &value)
{
    if (value == FHiddenToolbars)
        return;
    FHiddenToolbars = value;
    NotifyPropertyChanged(QStringLiteral("HiddenToolbars"));
}

void TTallowinSettings::SetImmediateEditor(bool value)
{
    if (value == FImmediateEditor)
        return;
    FImmediateEditor = value;
    NotifyPropertyChanged(QStringLiteral("ImmediateEditor"));
}

// Unlike the setters above, this one and the next change their field without a notification, so a
// listener cannot follow them.
void TTallowinSettings::SetAlignmentFixed(bool value)
{
    if (value == FAlignmentFixed)
        return;
    FAlignmentFixed = value;
}

void TTallowinSettings::SetConstraintNamesDefaulted(bool value)
{
    if (value == FConstraintNamesDefaulted)
        return;
    FConstraintNamesDefaulted = value;
}

// --- keys with rules of their own ---

void TTallowinSettings::SetApplicationFont(TFont *value)
{
    // Copies the contents into the font owned here; null and the font itself are ignored. No
    // notification is sent at this place, because the assignment reaches FontChanged through the
    // observer.
    if (value && value != FApplicationFont)
        FApplicationFont->Assign(*value);
}

void TTallowinSettings::SetMenuFont(TFont *value)
{
    if (value && value != FMenuFont)
        FMenuFont->Assign(*value);
}

void TTallowinSettings::SetEditorFont(TFont *value)
{
    if (value && value != FEditorFont)
        FEditorFont->Assign(*value);
}

// Tells the fonts apart by the sender and reports the whole font as one changed key, whichever of
// its properties changed.
void TTallowinSettings::FontChanged(QObject *sender, const QString &name)
{
    // A font announces "Height" and then "Size" for one change of its size: the key once.
    if (name == QLatin1String("Height"))
        return;
    if (sender == FApplicationFont) {
        NotifyPropertyChanged(QStringLiteral("ApplicationFont"));
    } else if (sender == FMenuFont) {
        // The menus get the font before listeners are told of it.
        ApplyMenuFont();
        NotifyPropertyChanged(QStringLiteral("MenuFont"));
    } else if (sender == FEditorFont) {
        NotifyPropertyChanged(QStringLiteral("EditorFont"));
    }
}

void TTallowinSettings::ApplyMenuFont()
{
    // Fonts per widget class need a QApplication, not just a QGuiApplication, and only the
    // application's instance may change them for the whole process.
    if (!IsApplicationInstance() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QFont font = ToQFont(*FMenuFont);
    QApplication::setFont(font, "QMenu");
    QApplication::setFont(font, "QMenuBar");
}

// The apply step runs even if the value is unchanged, so setting the same value again refreshes
// the windows that are open now.
void TTallowinSettings::SetExplainCommands(bool value)
{
    if (value != FExplainCommands) {
        FExplainCommands = value;
        NotifyPropertyChanged(QStringLiteral("ExplainCommands"));
    }
    ApplyExplainCommands();
}

void TTallowinSettings::SetDiagnosticLevel(SettingsTypes::TDiagnosticLevel value)
{
    // While settings load, the incoming value is ignored, so a level in the settings file cannot
    // replace the separately saved one read by the constructor.
    if (SettingsLoading() || value == FDiagnosticLevel)
        return;
    FDiagnosticLevel = value;
    // The level is saved at once and not left to the save in FinalizeSettings.
    if (IsApplicationInstance())
        SaveDiagnosticLevel(Tallowin::TDiagnosticLevel(int(value)));
    NotifyPropertyChanged(QStringLiteral("DiagnosticLevel"));
}

// Computed on each read and not backed by a field.
QString TTallowinSettings::DiagnosticFiles() const
{
    return DescribeDiagnosticsFolder();
}

// The text is derived, so a value written to this key is dropped.
void TTallowinSettings::SetDiagnosticFiles(const QString &) {}

void TTallowinSettings::SetLookAndFeel(const QString &value)
{
    // The name is normalized before the comparison, so two spellings of the same skin count as no
    // change.
    const QString name = NormalizeSkinName(value);
    if (name == FLookAndFeel)
        return;
    FLookAndFeel = name;
    // The palette is installed before the notification, so listeners that ask for colors already
    // get the new skin's.
    if (IsApplicationInstance())
        InstallSkinPalette(FLookAndFeel);
    NotifyPropertyChanged(QStringLiteral("LookAndFeel"));
}

// Stores the mode as text and lets ApplyThemeMode turn it into a skin. A change can thus send two
// notifications, first for ThemeMode and then for LookAndFeel.
void TTallowinSettings::SetThemeMode(const QString &value)
{
    if (value == FThemeMode)
        return;
    FThemeMode = value;
    NotifyPropertyChanged(QStringLiteral("ThemeMode"));
    ApplyThemeMode();
}

void TTallowinSettings::SetLightTheme(const QString &value)
{
    const QString name = NormalizeSkinName(value);
    if (name == FLightTheme)
        return;
    FLightTheme = name;
    NotifyPropertyChanged(QStringLiteral("LightTheme"));
    // Selects the skin again, in case the light theme is the one in use. If the result is the same
    // skin, SetLookAndFeel returns early.
    ApplyThemeMode();
}

void TTallowinSettings::SetDarkTheme(const QString &value)
{
    const QString name = NormalizeSkinName(value);
    if (name == FDarkTheme)
        return;
    FDarkTheme = name;
    NotifyPropertyChanged(QStringLiteral("DarkTheme"));
    ApplyThemeMode();
}

void TTallowinSettings::SetThumbTracking(bool value)
{
    if (value != FThumbTracking) {
        FThumbTracking = value;
        NotifyPropertyChanged(QStringLiteral("ThumbTracking"));
    }
    // Pushed even if the field did not change, so that the process-wide flag matches it in any
    // case. The qualified name selects the free function, not this method, which would otherwise
    // call itself.
    if (IsApplicationInstance())
        Tallowin::SetThumbTracking(value);
}

// Copies the entries into the list owned here, like the next three setters, and ignores null and
// the list itself. The notification comes from ListChanged.
void TTallowinSettings::SetDbCache(TDbCache *value)
{
    if (value && value != FDbCache)
        FDbCache->CopyFrom(*value);
}

void TTallowinSettings::SetAutoExtensions(TExtensionListExt *value)
{
    if (value && value != FAutoExtensions)
        FAutoExtensions->Assign(*value);
}

void TTallowinSettings::SetExtensionProfiles(TExtensionProfileList *value)
{
    if (value && value != FExtensionProfiles)
        FExtensionProfiles->CopyFrom(*value);
}

void TTallowinSettings::SetColumnsCache(TColumnsCache *value)
{
    if (value && value != FColumnsCache)
        FColumnsCache->CopyFrom(*value);
}

void TTallowinSettings::SetHighlighters(TQeltSyntaxHighlighterList *value)
{
    // This list has no observer, so the setter compares the contents and notifies itself. Editing
    // the list in place sends no notification from this class.
    if (!value || value == FHighlighters || FHighlighters->SameAs(*value))
        return;
    FHighlighters->Assign(*value);
    NotifyPropertyChanged(QStringLiteral("Highlighters"));
}

void TTallowinSettings::ListChanged(QObject *sender, QObject *, TQeltCollectionNotification action)
{
    // The begin and end marks of a batch carry no change of their own. Other actions report the
    // whole list as one changed key.
    if (action == TQeltCollectionNotification::qnBeginUpdate || action == TQeltCollectionNotification::qnEndUpdate)
        return;
    if (sender == FDbCache)
        NotifyPropertyChanged(QStringLiteral("DbCache"));
    else if (sender == FAutoExtensions)
        NotifyPropertyChanged(QStringLiteral("AutoExtensions"));
    else if (sender == FExtensionProfiles)
        NotifyPropertyChanged(QStringLiteral("ExtensionProfiles"));
    else if (sender == FColumnsCache)
        NotifyPropertyChanged(QStringLiteral("ColumnsCache"));
}

// --- defaults ---

void TTallowinSettings::Reset()
{
    SetDefaults();
}

void TTallowinSettings::SetDefaults()
{
    TTallowinBaseSettings::SetDefaults();
    ApplySystemIconTitleFont(*FApplicationFont);
    ApplySystemIconTitleFont(*FMenuFont);
    // The editor font differs from the other two in its family only; its size and color follow the
    // application font, which must therefore be set up before it.
    FEditorFont->SetName(DefaultEditorFontName());
    FEditorFont->SetSize(FApplicationFont->Size());
    FEditorFont->SetColor(FApplicationFont->Color());
    FMenuFont->SetSize(FApplicationFont->Size());
    FMenuFont->SetColor(FApplicationFont->Color());
    // The theme fields are written directly, so a reset installs no palette and sends no
    // notification. The empty mode keeps ApplyThemeMode idle until a mode is set, which
    // ApplyThemeAtStartup does if the settings file had none.
    FThemeMode.clear();
    FLightTheme = QStringLiteral("DeepWhite");
    FDarkTheme = QStringLiteral("DeepBlack");
    FLookAndFeel = QStringLiteral("DeepWhite");
    SetShowToolbar(true);
    SetLargeToolbarIcons(false);
    SetExplainCommands(true);
    SetWordWrap(true);
    SetTabWidth(2);
    SetSmartTabs(true);
    SetHighlightSuspiciousValues(true);
    SetAutoSaveFiles(true);
    SetShowObjectDetails(false);
    SetShowEditButtons(true);
    SetShowRecordCounts(false);
    SetShowSystemTables(false);
    SetShowShadowTables(false);
    SetShowConstraintNames(true);
    SetGroupObjectsByType(false);
    SetGroupObjectsByAttached(false);
    SetShowNullValues(true);
    SetShowHyperlinks(false);
    SetCellSelect(false);
    SetShowCellHints(false);
    SetCellAutoHeight(true);
    SetShowFilter(true);
    SetShowRowid(true);
    SetShowImages(true);
    SetShowJsonbAsText(true);
    SetFormatJsonbText(true);
    SetThumbTracking(false);
    SetImmediateEditor(false);
    SetMaxTextSize(1);
    SetShowResults(TShowResults::srGrid);
    SetSingleInstance(false);
    SetMaxBlobSize(MaxBlobSize());
    SetMaxTextLength(1024);
    SetMaxCellLines(16);
    SetDblClickOpensRecordEditor(false);
    SetHiddenToolbars(QStringList());
    // A local list is enough, because SetHighlighters copies its contents. If they match the
    // current ones, nothing changes and nobody is notified.
    TQeltSyntaxHighlighterList defaults;
    ResetDefaultHighlighters(defaults);
    SetHighlighters(&defaults);
}

void TTallowinSettings::ApplySystemIconTitleFont(TFont &font)
{
    // Without a GUI application there is no system font to ask for, and the font keeps its values.
    if (!HasGuiApplication())
        return;
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFontInfo info(system);
    // Qt reports -1 for the unit a font was not defined in, so just one branch fits. 12 pixels
    // become a height of -12, while 9 points become a size of 9.
    if (system.pixelSize() > 0)
        font.SetHeight(-system.pixelSize());
    else if (system.pointSize() > 0)
        font.SetSize(system.pointSize());
    // QFontInfo gives the family really in use, where the system font itself may carry only an
    // alias.
    font.SetName(info.family());
    TFont::TFontStyles style;
    // Semi-bold lies below QFont::Bold and so counts as regular.
    if (system.weight() >= QFont::Bold)
        style |= TFont::TFontStyle::fsBold;
    if (system.italic())
        style |= TFont::TFontStyle::fsItalic;
    if (system.underline())
        style |= TFont::TFontStyle::fsUnderline;
    if (system.strikeOut())
        style |= TFont::TFontStyle::fsStrikeOut;
    font.SetStyle(style);
    font.SetPitch(info.fixedPitch() ? TFont::TFontPitch::fpFixed : TFont::TFontPitch::fpVariable);
}

QString TTallowinSettings::DefaultEditorFontName()
{
    if (!HasGuiApplication())
        return QStringLiteral("Courier New");
    const QStringList families = QFontDatabase::families();
    // The first name found wins, compared without regard to case. If neither is installed, the
    // system's fixed-width font decides.
    for (const QString &name : {QStringLiteral("Consolas"), QStringLiteral("Courier New")})
        if (families.contains(name, Qt::CaseInsensitive))
            return name;
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

// --- themes and hints ---

void TTallowinSettings::ApplyThemeMode()
{
    // An empty mode means that the skin was chosen directly, so it is left alone.
    if (FThemeMode.isEmpty())
        return;
    // Light is passed as the fallback for a text that names no mode.
    const TThemeMode mode = StringToThemeMode(FThemeMode, TThemeMode::Light);
    SetLookAndFeel(SkinNameForThemeMode(mode, FLightTheme, FDarkTheme));
}

void TTallowinSettings::ApplyThemeAtStartup()
{
    // With a mode already set, the stored skin is used as it is; only its palette has to be
    // installed.
    if (!FThemeMode.isEmpty()) {
        InstallSkinPalette(FLookAndFeel);
        return;
    }
    // A loaded file with a skin but no mode keeps its choice as the matching theme: a dark skin
    // becomes the dark theme, another the light one. This must come before the mode is set, since
    // the mode picks its skin from these two.
    if (SettingsFileLoaded() && !FLookAndFeel.isEmpty()) {
        if (IsDarkSkin(FLookAndFeel))
            SetDarkTheme(FLookAndFeel);
        else
            SetLightTheme(FLookAndFeel);
    }
    SetThemeMode(QStringLiteral("System"));
    // Installed explicitly, because SetLookAndFeel returns before its own installation if the name
    // stays the same, as with the default skin on a light system.
    InstallSkinPalette(FLookAndFeel);
}

void TTallowinSettings::OnSystemThemeChanged()
{
    // A fixed mode does not follow the system.
    if (FThemeMode.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        return;
    // The cached answer has to go first, or the mode would be resolved from the state before the
    // change.
    ResetSystemThemeCache();
    ApplyThemeMode();
}

void TTallowinSettings::ApplySkinFontColors()
{
    TColor color = SystemWindowText;
    // The palette's text color is used only for the program's own skins. For others, and without a
    // GUI application, the system's window text color stays.
    if (IsOurSkin(FLookAndFeel) && HasGuiApplication())
        color = ToTColor(QGuiApplication::palette().color(QPalette::Text));
    // Setting the colors goes through the fonts, so FontChanged can pass the change on to
    // listeners.
    for (TFont *font : {FApplicationFont, FMenuFont, FEditorFont})
        font->SetColor(color);
    ApplySkinColorsToCrashWindow();
}

bool TTallowinSettings::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of all its objects, so the check of the
    // receiver keeps this to one run per palette change and not one per widget.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        ApplySkinFontColors();
    return TTallowinBaseSettings::eventFilter(watched, event);
}

void TTallowinSettings::ApplyExplainCommands()
{
    // The flag stops a nested call, and OnActiveFormChange checks it too, so focus changes during
    // the loop do not enable hints a second time.
    if (!IsApplicationInstance() || FApplyingExplainCommands)
        return;
    FApplyingExplainCommands = true;
    // The guard clears the flag on both ways out, the early return below and the end of the loop,
    // and also on an exception.
    const auto done = qScopeGuard([this] { FApplyingExplainCommands = false; });
    Tallowin::SetExplainCommands(FExplainCommands);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *form : QApplication::topLevelWidgets())
        EnableFormHints(form);
}

// Called when the focus moves, this reaches windows that were opened after ApplyExplainCommands
// last went through the open ones.
void TTallowinSettings::OnActiveFormChange(QWidget *form)
{
    if (!FApplyingExplainCommands)
        EnableFormHints(form);
}

// --- the application's instance and its services ---

TTallowinSettings *ApplicationSettings()
{
    // Null before InitializeSettings and after FinalizeSettings.
    return GApplicationSettings;
}

void RegisterSettingsServiceFactory()
{
    // The function reads the pointer at each call, so the factory may be registered once and still
    // gives null when no instance exists.
    RegisterServiceFactory(
        std::make_shared<const TTallowinSettingsServiceFactory>([]() -> std::shared_ptr<TTallowinSettings> {
            // The instance belongs to the settings unit; the services only borrow it.
            if (!GApplicationSettings)
                return nullptr;
            // The empty deleter means that releasing the last reference deletes nothing. Holding
            // such a pointer does not extend the instance's life past FinalizeSettings.
            return std::shared_ptr<TTallowinSettings>(GApplicationSettings, [](TTallowinSettings *) {});
        }));
}

// The shared pointer ends with this statement, but the reference stays usable because the settings
// object belongs to this unit. Like the three below, it must not be kept beyond FinalizeSettings.
IUISettings &UISettings()
{
    return *GetRequiredService<IUISettings>();
}

ITallowinUISettings &TallowinUISettings()
{
    return *GetRequiredService<ITallowinUISettings>();
}

ITallowinDbCacheSettings &DbCacheSettings()
{
    return *GetRequiredService<ITallowinDbCacheSettings>();
}

ITallowinStartupSettings &StartupSettings()
{
    return *GetRequiredService<ITallowinStartupSettings>();
}

void InitializeSettings()
{
    // A second call does nothing, so bindings and filters are not set up twice.
    if (GApplicationSettings)
        return;
    // The pointer is set before loading, so setters run by the load already count as the
    // application's instance and services asked for meanwhile find it.
    GApplicationSettings = new TTallowinSettings();
    RegisterSettingsServiceFactory();
    LoadSettings(*GApplicationSettings);
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The new focus widget is null when the focus leaves the application. With the settings as
        // context object, Qt drops the connection when they are deleted.
        QObject::connect(application, &QApplication::focusChanged, GApplicationSettings, [](QWidget *, QWidget *now) {
            if (GApplicationSettings && now)
                GApplicationSettings->OnActiveFormChange(now->window());
        });
        GHintPolicy = new THintPolicy(application);
        application->installEventFilter(GHintPolicy);
        // Qt runs the filter installed last first, so the settings see an event before the hint
        // policy does.
        application->installEventFilter(GApplicationSettings);
    }
    // These calls push the values once in any case: defaults set in the constructor did not reach
    // process-wide state, and a loaded value equal to its default returned early from its setter.
    GApplicationSettings->ApplyExplainCommands();
    SetThumbTracking(GApplicationSettings->ThumbTracking());
    SetDefaultMaxDisplayTextLength(GApplicationSettings->MaxTextLength());
    SetDefaultMaxCellLines(GApplicationSettings->MaxCellLines());
    GHighlighterContainer = new THighlighterContainer();
    // Bound only after loading, when the highlighters already hold their final values.
    PropertyBinder().Add(GApplicationSettings, QStringLiteral("Highlighters"), GHighlighterContainer,
                         QStringLiteral("Highlighters"));
}

void FinalizeSettings()
{
    // Makes a second call, or one without InitializeSettings, harmless.
    if (!GApplicationSettings)
        return;
    try {
        // Saving comes first, while the settings and all their parts still exist. The exception is
        // stopped here so that the cleanup below runs in any case.
        SaveSettings();
    } catch (...) {
        // A save failure at the end of the run is ignored; the next run starts from the old file.
    }
    // The binding refers to both the settings and the container, so it is removed before either is
    // deleted.
    PropertyBinder().RemoveBindingsForObject(GApplicationSettings);
    delete GHighlighterContainer;
    GHighlighterContainer = nullptr;
    delete GHintPolicy;
    GHintPolicy = nullptr;
    // The pointer is cleared after the deletion, so the destructor still runs as the application's
    // instance; from then on the service factory returns null.
    delete GApplicationSettings;
    GApplicationSettings = nullptr;
}

} // namespace Tallowin
