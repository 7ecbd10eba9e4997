/*
 * Builds the rows of the options window over the properties of TTallowinSettings. The constructor
 * walks one table, turns each entry into attribute text and adds a row for it, then finds the
 * pick-list rows again by key and gives them their choices. The Fill functions do that last step
 * and depend only on the row passed in, apart from the theme and library ones, which also ask the
 * skin list or the SQLite driver list. The library folder is one value for the process, so it has
 * to be set before a view model is constructed for the first fill to use it.
 */
#include "shell/TTallowinSettingsViewModel.h"

#include "foundation/DiagnosticsPurge.h"
#include "objecteditor/TCommandProperty.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/TPropertyEditor.h"
#include "objecteditor/TStringProperty.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/TSQLite3DriverList.h"
#include "ui/Localization.h"
#include "ui/views/SkinThemes.h"

#include <QList>

#include <initializer_list>
#include <mutex>

namespace Tallowin {

namespace {

using TEditorType = TPickListProperty::TPickListEditorType;

// Function-local static, so it exists from the first call on, whatever the order of static
// initialisation. It is returned by reference because SetLibraryFolder writes through it; access
// takes no lock.
QString &LibraryFolder()
{
    static QString folder;
    return folder;
}

// Serves both as the delimiter around an attribute item and, doubled, as the escape for a quote
// inside one.
const QString Quote = QStringLiteral("\"");

// Replaces the row's choices by texts; for an enumeration each text carries its position as the
// ordinal.
void SetChoices(TPickListProperty &prop, TEditorType editorType, const QStringList &texts, bool enumeration)
{
    // Both lists are emptied before the editor type changes, so that a row being filled again
    // never pairs display values of the earlier fill with the new items.
    prop.SetItems({});
    prop.SetDisplayValues({});
    prop.SetEditorType(editorType);
    // Without ordinals the text itself is the value, as needed for string properties such as
    // ThemeMode and LightTheme.
    if (!enumeration) {
        prop.SetItems(texts);
        return;
    }
    // Ordinals run from 0 in list order: three texts get 0, 1 and 2. The order of the texts is
    // therefore part of the setting's meaning, and inserting or moving one changes the value that
    // the texts after it stand for.
    QList<int> ordinals;
    for (int i = 0; i < texts.size(); ++i)
        ordinals.append(i);
    prop.SetItems(texts, ordinals);
}

// Translates each text separately and keeps the order given, which SetChoices relies on when it
// numbers the texts.
QStringList Localized(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(Localize(QString::fromUtf8(text)));
    return result;
}

// The editor registered under that class name; null when none is (the widget half is not linked).
const QMetaObject *RegisteredEditorClass(const char *className)
{
    // The comparison is exact and includes the namespace, so callers pass the name as the
    // meta-object spells it, such as Tallowin::TVclThemePropertyEditor.
    for (const QMetaObject *editorClass : RegisteredPropertyEditors()) {
        if (qstrcmp(editorClass->className(), className) == 0)
            return editorClass;
    }
    return nullptr;
}

// One row as the table gives it: kind, key, page, group, label (may be empty), the further
// attributes (already "Name=Value" items) and the hint (may be empty).
struct TRow
{
    const QMetaObject *Kind;
    // Name of the settings property, and also the key by which the constructor finds the row again
    // to fill it.
    const char *Key;
    // Page, Group and Label hold untranslated text, which AttributeText localizes.
    const char *Page;
    const char *Group;
    const char *Label;
    // Further and Hint are written as they stand, so any text in them that the user sees must
    // already be translated when the table is built.
    QStringList Further;
    QString Hint;
};

// Collects the row's attributes as Name=Value items and leaves the quoting to JoinAttributeItems.
// Untranslated, the TabWidth row gives Page=Editors,Group=Editors,Label=Tab width.
QString AttributeText(const TRow &row)
{
    QStringList items = {QStringLiteral("Page=") + Localize(QString::fromUtf8(row.Page)),
                         QStringLiteral("Group=") + Localize(QString::fromUtf8(row.Group))};
    // A null and an empty label both leave the item out; the font rows use this, as their group
    // title already names them.
    if (row.Label && *row.Label)
        items.append(QStringLiteral("Label=") + Localize(QString::fromUtf8(row.Label)));
    items += row.Further;
    if (!row.Hint.isEmpty())
        items.append(QStringLiteral("Hint=") + row.Hint);
    return TTallowinSettingsViewModel::JoinAttributeItems(items);
}

} // namespace

TTallowinSettingsViewModel::TTallowinSettingsViewModel(QObject *parent) : TObjectViewModel(parent)
{
    SetTitle(Localize(QStringLiteral("Options")));
    SetShowApplyButton(false);
    SetShowResetButton(true);

    const QMetaObject *plain = &TProperty::staticMetaObject;
    const QMetaObject *pick = &TPickListProperty::staticMetaObject;
    const QMetaObject *text = &TStringProperty::staticMetaObject;
    const QMetaObject *command = &TCommandProperty::staticMetaObject;
    // The captions are translated here because AttributeText does not localize the Further items
    // they go into.
    const QString refresh = QStringLiteral("RefreshCaption=") + Localize(QStringLiteral("Refresh"));
    const QString clear = QStringLiteral("ButtonCaption=") + Localize(QStringLiteral("Clear"));
    const QString explainHint =
        Localize(QStringLiteral("The sentence under a command name that says what the command does. The name itself is "
                                "always shown."));
    // Commas in a translated hint do no harm, since JoinAttributeItems quotes an item whose value
    // contains one.
    const QString levelHint = Localize(QStringLiteral(
        "Diagnostic logging records what the program is doing -- the database it opened; a refresh; an error -- and "
        "costs nothing worth measuring. Deep adds memory checking that catches an object used after it was released; "
        "it makes the program slower to start and hungrier so turn it on while reproducing a fault and off again "
        "afterwards. Everything goes to the Diagnostics folder beside your settings. Takes effect when Tallowin is "
        "restarted."));
    const QString filesHint = Localize(
        QStringLiteral("What the diagnostics have written so far. They are kept within a size limit on their own -- "
                       "the oldest goes first -- so there is no need to clear them; the button is for starting a "
                       "test from nothing."));

    // Rows are added in table order. A key may belong to the base settings class, as SortDatabases
    // does. A new entry of kind pick also needs its own fill call after the loop, because the
    // table carries no choices.
    const QList<TRow> rows = {
        {plain, "ExplainCommands", "General", "Tooltips", "Explain commands in tooltips", {}, explainHint},
        {plain, "ShowToolbar", "General", "Toolbar", "Show Toolbar", {}, {}},
        {plain, "LargeToolbarIcons", "General", "Toolbar", "Use large icons", {}, {}},
        {plain, "GroupObjectsByType", "Tree panel", "Tree panel", "Group objects by type", {}, {}},
        {plain, "GroupObjectsByAttached", "Tree panel", "Tree panel", "Group objects by attached databases", {}, {}},
        {plain, "ShowObjectDetails", "Tree panel", "Tree panel", "Show object details", {}, {}},
        {plain, "ShowRecordCounts", "Tree panel", "Tree panel", "Show record counts", {}, {}},
        {plain, "ShowSystemTables", "Tree panel", "Tree panel", "Show system tables", {}, {}},
        {plain, "ShowShadowTables", "Tree panel", "Tree panel", "Show shadow tables", {}, {}},
        {plain, "SortDatabases", "Tree panel", "Tree panel", "Sort databases", {}, {}},
        {plain, "SingleInstance", "General", "Startup", "Application is single instance", {}, {}},
        {plain, "RememberOpenDatabases", "General", "Startup", "Remember open databases", {}, {}},
        {plain, "RememberEncryptionKeys", "General", "Startup", "Remember encryption keys", {}, {}},
        {plain, "AutoSaveFiles", "Editors", "Editors", "Auto-save files", {}, {}},
        {plain, "WordWrap", "Editors", "Editors", "Word wrap", {}, {}},
        {plain, "TabWidth", "Editors", "Editors", "Tab width", {}, {}},
        {plain, "SmartTabs", "Editors", "Editors", "Smart tabs", {}, {}},
        {plain, "ShowConstraintNames", "Designer", "Table Designer", "Show constraint names", {}, {}},
        {plain, "ApplicationFont", "Fonts", "Application Font", "", {}, {}},
        {plain, "MenuFont", "Fonts", "Menu Font", "", {}, {}},
        {plain, "EditorFont", "Fonts", "Editor Font", "", {}, {}},
        {plain, "UseDefaultAlias", "Data", "General", "Use default alias", {}, {}},
        {plain, "AutoInstallGenericCollations", "Data", "General", "Auto install generic collations", {}, {}},
        {plain, "OpenExportedFile", "Data", "Import/Export", "Open the file after exporting", {}, {}},
        {pick, "ShowResults", "Data", "Results", "Display results", {}, {}},
        {plain, "MaxTextSize", "Data", "Results", "Max text size (MB):", {}, {}},
        {pick, "TimeType", "Values", "Date/Time", "Store DateTime values as", {}, {}},
        {pick, "NumTimeType", "Values", "Date/Time", "Numeric DateTime values are", {}, {}},
        {plain, "BooleanTrueValues", "Values", "Boolean", "Text values meaning TRUE (separated by \";\")", {}, {}},
        {plain, "BooleanFalseValues", "Values", "Boolean", "Text values meaning FALSE (separated by \";\")", {}, {}},
        {pick, "GuidType", "Values", "GUID", "Store GUID values as", {}, {}},
        {plain, "AutoRefreshData", "Grids", "Grids", "Auto refresh data", {}, {}},
        {plain, "ShowFilter", "Grids", "Grids", "Show Filter", {}, {}},
        {plain, "CellSelect", "Grids", "Grids", "Cell Select Mode", {}, {}},
        {plain, "ImmediateEditor", "Grids", "Grids", "Immediate editor", {}, {}},
        {plain, "DblClickOpensRecordEditor", "Grids", "Grids", "Dbl-click opens record editor", {}, {}},
        {plain, "ThumbTracking", "Grids", "Grids", "Thumb Tracking", {}, {}},
        {plain, "CellAutoHeight", "Grids", "Grids", "Cell Auto Height", {}, {}},
        {pick, "HorzAlignment", "Grids", "Grids", "Horizontal Alignment", {}, {}},
        {pick, "VertAlignment", "Grids", "Grids", "Vertical Alignment", {}, {}},
        {plain, "ShowRecordNumbers", "Grid contents", "Grid contents", "Show record numbers", {}, {}},
        {plain, "ShowRowid", "Grid contents", "Grid contents", "Show \"rowid\" on Data tab", {}, {}},
        {plain, "ShowNullValues", "Grid contents", "Grid contents", "Show Null Values", {}, {}},
        {plain, "ShowImages", "Grid contents", "Grid contents", "Show Images", {}, {}},
        {plain,
         "ShowJsonbAsText",
         "Grid contents",
         "Grid contents",
         "Show JSONB as readable JSON in the grid (slower)",
         {},
         {}},
        {plain, "FormatJsonbText", "Grid contents", "Grid contents", "Indent the JSON shown for JSONB values", {}, {}},
        {plain, "ShowHyperlinks", "Grid contents", "Grid contents", "Show hyperlinks (slower)", {}, {}},
        {plain, "ShowEditButtons", "Grid contents", "Grid contents", "Show edit buttons", {}, {}},
        {plain, "ShowCellHints", "Grid contents", "Grid contents", "Show Cell Hints", {}, {}},
        {plain,
         "HighlightSuspiciousValues",
         "Grid contents",
         "Grid contents",
         "Highlight values having possibly incorrect storage classes",
         {},
         {}},
        {plain, "MaxBlobSize", "Grid contents", "Grid contents", "Max BLOB size to load in grids (bytes)", {}, {}},
        {plain,
         "MaxTextLength",
         "Grid contents",
         "Grid contents",
         "Max TEXT size to show in grids (characters)",
         {QStringLiteral("Min=128"), QStringLiteral("Max=100000")},
         {}},
        {plain,
         "MaxCellLines",
         "Grid contents",
         "Grid contents",
         "Max cell height in grids (lines)",
         {QStringLiteral("Min=1"), QStringLiteral("Max=1000")},
         {}},
        {pick, "TableRestructureMode", "Code generation", "Compatibility", "", {}, {}},
        {pick, "Capitalization", "Code generation", "Capitalization", "", {}, {}},
        {pick, "QuoteChars", "Code generation", "Quote identifiers", "", {}, {}},
        {plain,
         "RestoreQuotingStyle",
         "Code generation",
         "Quote identifiers",
         "Restore quoting style in DDL rewritten by SQLite",
         {},
         {}},
        {plain, "CodeCompletionEnabled", "Code completion", "Code completion", "Enabled", {}, {}},
        {plain, "CodeCompletionAutoInvoke", "Code completion", "Code completion", "Auto invoke", {}, {}},
        {plain,
         "CodeCompletionDelay",
         "Code completion",
         "Code completion",
         "Delay (ms)",
         {QStringLiteral("Min=0"), QStringLiteral("Max=10000")},
         {}},
        {plain, "CodeTemplateEnabled", "Code completion", "Code templates", "Enabled", {}, {}},
        {text,
         "CodeTemplates",
         "Code completion",
         "Code templates",
         "Code templates",
         {QStringLiteral("MultiLine=True"), QStringLiteral("Syntax=SQL"), QStringLiteral("AlignToClient=True")},
         {}},
        {pick, "SQLiteLibrary", "SQLite library", "SQLite library", "", {refresh}, {}},
        {plain,
         "TypeMappings",
         "Type mappings",
         "Type mappings",
         "",
         {QStringLiteral("AlignToClient=True"), QStringLiteral("AllowReset=True")},
         {}},
        {plain,
         "FileAssociations",
         "File associations",
         "File associations",
         "",
         {QStringLiteral("AlignToClient=True")},
         {}},
        {pick, "ThemeMode", "Themes", "Themes", "Theme", {}, {}},
        {pick, "LightTheme", "Themes", "Themes", "Default light theme", {}, {}},
        {pick, "DarkTheme", "Themes", "Themes", "Default dark theme", {}, {}},
        {pick, "DiagnosticLevel", "Diagnostics", "Logging", "Record", {}, levelHint},
        {command, "DiagnosticFiles", "Diagnostics", "Files", "Diagnostic files", {clear}, filesHint},
        {plain, "CheckUpdateDays", "Updates", "Check for updates", "Days to check for updates (0 = never)", {}, {}},
    };
    for (const TRow &row : rows)
        Add(*row.Kind, QString::fromLatin1(row.Key), AttributeText(row));

    // Precondition: the key belongs to a row added above with kind pick. The cast result is
    // dereferenced untested, so renaming a key or changing its kind in the table must be matched
    // in the calls below.
    const auto pickRow = [this](const char *key) -> TPickListProperty & {
        return *qobject_cast<TPickListProperty *>(GetPropertyByName(QString::fromLatin1(key)));
    };
    FillShowResultsChoices(pickRow("ShowResults"));
    FillTimeTypeChoices(pickRow("TimeType"));
    FillNumTimeTypeChoices(pickRow("NumTimeType"));
    FillGuidTypeChoices(pickRow("GuidType"));
    FillHorzAlignmentChoices(pickRow("HorzAlignment"));
    FillVertAlignmentChoices(pickRow("VertAlignment"));
    FillRestructureChoices(pickRow("TableRestructureMode"));
    FillCapitalizationChoices(pickRow("Capitalization"));
    FillQuoteChoices(pickRow("QuoteChars"));
    FillThemeModeChoices(pickRow("ThemeMode"));
    // The flag picks the skin family: false lists the light skins, true the dark ones, so each
    // default can only be chosen from its own kind.
    FillSkinChoices(pickRow("LightTheme"), false);
    FillSkinChoices(pickRow("DarkTheme"), true);
    FillDiagnosticLevelChoices(pickRow("DiagnosticLevel"));

    TPickListProperty &library = pickRow("SQLiteLibrary");
    // Uses the folder as it is at this moment; a folder set later reaches this row only through
    // its refresh button.
    FillLibraryChoices(library, LibraryFolder());
    // Lets the user have the folder scanned again while the window is open, for instance after
    // copying a library into it.
    library.SetOnRefreshItems(TRefreshItemsEvent::FromMethod(this, &TTallowinSettingsViewModel::RefreshLibraries));

    // The row must have kind command in the table, as the cast result is used untested. Its
    // button, captioned by the ButtonCaption attribute, runs ClearDiagnostics.
    auto *files = qobject_cast<TCommandProperty *>(GetPropertyByName(QStringLiteral("DiagnosticFiles")));
    files->SetOnExecute(TNotifyEvent::FromMethod(this, &TTallowinSettingsViewModel::ClearDiagnostics));
}

// Names the class whose properties the row keys refer to. The static meta-object lives as long as
// the program, so returning a reference is fine.
const QMetaObject &TTallowinSettingsViewModel::SourceClassType() const
{
    return TTallowinSettings::staticMetaObject;
}

// Only stores the folder: rows already built keep their choices until they are refreshed, while
// view models constructed afterwards read the new value.
void TTallowinSettingsViewModel::SetLibraryFolder(const QString &folder)
{
    LibraryFolder() = folder;
}

// Writes the items as comma-separated text. The items Page=Data and Hint=a, b become
// Page=Data,"Hint=a, b": the quotes enclose the whole item, name included, not just its value. An
// empty list gives an empty string.
QString TTallowinSettingsViewModel::JoinAttributeItems(const QStringList &items)
{
    QStringList written;
    for (const QString &item : items) {
        // Splits at the first equals sign, so a value may contain more of them. An item without
        // one is examined whole.
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString value = equals < 0 ? item : item.mid(equals + 1);
        // Quoting is needed when a comma in the value would split the item, or when a leading
        // quote would look like a delimiter. A quote further inside needs none, so Label=Show
        // "rowid" on Data tab is written unchanged. A comma before the equals sign is not looked
        // for, so attribute names must not contain one.
        if (value.contains(QLatin1Char(',')) || value.startsWith(Quote) || item.startsWith(Quote)) {
            QString quoted = item;
            // Inner quotes are doubled before the outer ones are added; in the other order the
            // delimiters would be doubled too. Hint=say "x", y becomes "Hint=say ""x"", y".
            quoted.replace(Quote, Quote + Quote);
            written.append(Quote + quoted + Quote);
        } else {
            written.append(item);
        }
    }
    return written.join(QLatin1Char(','));
}

// The sender is the row whose refresh was asked for; null or an object of another class is
// ignored. The folder is read afresh, so a change since construction takes effect here.
void TTallowinSettingsViewModel::RefreshLibraries(QObject *sender)
{
    if (auto *prop = qobject_cast<TPickListProperty *>(sender))
        FillLibraryChoices(*prop, LibraryFolder());
}

// The sender is unused, because the action concerns the files on disk and not the row that started
// it.
void TTallowinSettingsViewModel::ClearDiagnostics(QObject *)
{
    ClearDiagnosticsFiles();
}

// The texts must stay in the order of TShowResults, as their positions 0 to 2 become the ordinals.
void FillShowResultsChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plDropDownList, Localized({"In grid", "As text", "As text, one field per line"}),
               true);
}

// Ordinal 0 is the text form with a T between date and time, 1 the form with a space, and 2 a
// number, whose unit is the subject of the separate NumTimeType row.
void FillTimeTypeChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plDropDownList,
               Localized({"ISO 8601 Text (YYYY-MM-DDTHH:MM:SS.SSS)", "Text (YYYY-MM-DD HH:MM:SS.SSS)", "Numeric"}),
               true);
}

// Positions 0 to 5 are the ordinals, with the three Unix Time units at 1 to 3. Another unit placed
// beside them would renumber the last two choices.
void FillNumTimeTypeChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plDropDownList,
               Localized({"Julian Day", "Unix Time (seconds)", "Unix Time (milliseconds)", "Unix Time (microseconds)",
                          "Borland TDateTime", "Microsoft Ticks"}),
               true);
}

// The examples in the texts show the stored form: 32 hexadecimal digits and 4 hyphens make 36
// characters, and the braces bring it to 38, against 16 bytes for the BLOB.
void FillGuidTypeChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plDropDownList,
               Localized({"16 bytes BLOB", "Text (no braces) 123E4567-E89B-12D3-A456-426655440000",
                          "Text (with braces) {123E4567-E89B-12D3-A456-426655440000}"}),
               true);
}

void FillCapitalizationChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plRadioGroup, Localized({"Upper case", "Lower case"}), true);
}

// The choices rise in cost with their ordinals: 0 records nothing, 1 logs, 2 logs and checks
// memory.
void FillDiagnosticLevelChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plRadioGroup,
               Localized({"Nothing", "Diagnostic logging", "Diagnostic logging and memory checking (slower)"}), true);
}

void FillRestructureChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plRadioGroup,
               Localized({"Use ALTER TABLE when supported (recommended, faster)",
                          "Always rebuild the table (legacy, slower)"}),
               true);
}

// Only the words go through Localize. The quote characters are appended afterwards, so a
// translation cannot alter the marks shown to the user.
void FillQuoteChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plRadioGroup,
               {Localize(QStringLiteral("Double quotes")) + QStringLiteral(" (\"\")"),
                Localize(QStringLiteral("Square brackets")) + QStringLiteral(" ([])")},
               true);
}

// Default comes last, at ordinal 3, after the three real alignments; the vertical list follows the
// same pattern.
void FillHorzAlignmentChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plDropDownList, Localized({"Left", "Right", "Center", "Default"}), true);
}

void FillVertAlignmentChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plDropDownList, Localized({"Top", "Bottom", "Center", "Default"}), true);
}

// These names are deliberately neither translated nor numbered: the text is itself the value of
// the string property ThemeMode, and a translated System would no longer match the name the
// settings use.
void FillThemeModeChoices(TPickListProperty &prop)
{
    SetChoices(prop, TEditorType::plDropDownList,
               {QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")}, false);
}

// Offers the skins of one mode by name; the chosen name is the value, so the names are not
// localized.
void FillSkinChoices(TPickListProperty &prop, bool dark)
{
    QStringList skins;
    ListSkinsForThemeMode(dark ? TThemeMode::Dark : TThemeMode::Light, skins);
    SetChoices(prop, TEditorType::plDropDownList, skins, false);
    // The editor is looked up by name, so this code needs no link to the widget that implements
    // it. When it is not registered, the row is handed null.
    prop.SetEditorClass(RegisteredEditorClass("Tallowin::TVclThemePropertyEditor"));
}

// Fills the row itself instead of calling SetChoices, because here the value and the text shown
// differ: names[i] is the value and descriptions[i] is what the user reads. The two lists must
// therefore stay parallel.
void FillLibraryChoices(TPickListProperty &prop, const QString &folder)
{
    QStringList names;
    QStringList descriptions;
    TSQLite3DriverList::Instance().ListSQLiteLibraries(folder, names, &descriptions);
    prop.SetItems({});
    prop.SetDisplayValues({});
    prop.SetEditorType(TEditorType::plRadioGroup);
    // Items go in before their display values, which describe them position by position.
    prop.SetItems(names);
    prop.SetDisplayValues(descriptions);
}

// May be called repeatedly and from several threads; call_once lets a single registration through,
// and the other callers wait until it has finished.
void RegisterTallowinSettingsViewModel()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterObjectViewModel(TTallowinSettingsViewModel::staticMetaObject); });
}

} // namespace Tallowin
