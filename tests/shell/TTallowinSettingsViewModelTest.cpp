/*
 * Checks the view model of the settings dialog through its public interface: the rows it offers,
 * their attributes, their choice lists and the two rows that carry callbacks. A test that needs a
 * model builds its own, finds a row by settings key and compares it with literals or with the
 * published properties of TTallowinSettings. Slots ending in _data feed the slot of the same name,
 * one run per data row. The classes registered in initTestCase, the static library folder and the
 * diagnostics folder on disk are shared by all the tests, so a test that changes the library
 * folder has to put it back.
 */
#include "shell/TTallowinSettingsViewModel.h"

#include "SettingsTestSupport.h"
#include "foundation/DebugSwitches.h"
#include "objecteditor/TCommandProperty.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/TStringProperty.h"
#include "shell/TTallowinSettings.h"
#include "values/TSQLiteStorageSettings.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

using TEditorType = TPickListProperty::TPickListEditorType;

// A full path, down to architecture and library version. Where this exact file is missing,
// QFile::copy returns false and the library test stops at that check.
const QString GRealSQLite = QStringLiteral("/usr/lib/x86_64-linux-gnu/libsqlite3.so.0.8.6");

// Compared word for word with the Hint of the row, so new wording in the model has to be repeated
// here. The compiler joins the pieces, which makes the blank at the end of a piece part of the
// text.
const QString LevelHint = QStringLiteral(
    "Diagnostic logging records what the program is doing -- the database it opened; a refresh; an error -- and costs "
    "nothing worth measuring. Deep adds memory checking that catches an object used after it was released; it makes "
    "the program slower to start and hungrier so turn it on while reproducing a fault and off again afterwards. "
    "Everything goes to the Diagnostics folder beside your settings. Takes effect when Tallowin is restarted.");
const QString FilesHint = QStringLiteral(
    "What the diagnostics have written so far. They are kept within a size limit on their own -- the oldest goes "
    "first -- so there is no need to clear them; the button is for starting a test from nothing.");
const QString ExplainHint = QStringLiteral(
    "The sentence under a command name that says what the command does. The name itself is always shown.");

// Gives the row for a key as a pick list. The cast yields null both for an unknown key and for a
// row of another class, and either ends the whole test program through qFatal: a function that
// returns a reference cannot use QVERIFY, which returns without a value. Callers keep the model
// alive while they use the row.
TPickListProperty &PickRow(TObjectViewModel &model, const QString &key)
{
    auto *row = qobject_cast<TPickListProperty *>(model.GetPropertyByName(key));
    if (!row)
        qFatal("no pick-list row %s", qPrintable(key));
    return *row;
}

} // namespace

// The Options dialog's model without widgets: its rows against the table of the dialog, the
// choice lists, the library refresh and the diagnostics command.
class TTallowinSettingsViewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this once, ahead of the first test, so the settings classes and the fake secret
    // store are in place before any model or settings object is built.
    void initTestCase()
    {
        RegisterSettingsClasses();
        InstallFakeSecretStore();
    }

    void IsTheOptionsModelOfTheSettings()
    {
        TTallowinSettingsViewModel model;
        // Compares addresses: a class has one static meta-object, so the same address means the
        // same class.
        QCOMPARE(&model.SourceClassType(), &TTallowinSettings::staticMetaObject);
        QCOMPARE(model.Title(), QStringLiteral("Options"));
        QVERIFY(!model.ShowApplyButton());
        QVERIFY(model.ShowResetButton());
        QVERIFY(model.ShowOkButton());
        QVERIFY(model.ShowCancelButton());
        QVERIFY(model.ShowList());
        QVERIFY(model.ShowTabs());
        // The table in RowsFollowTheTable_data has the same number of entries. A new row needs
        // both counts raised and an entry at its position in that table.
        QCOMPARE(model.Properties().Count(), 71);
        // Registered twice on purpose: a repeated call must do no harm, and the lookup by settings
        // class must still lead to this view model.
        RegisterTallowinSettingsViewModel();
        RegisterTallowinSettingsViewModel();
        QCOMPARE(FindViewModelClass(TTallowinSettings::staticMetaObject),
                 &TTallowinSettingsViewModel::staticMetaObject);
    }

    // A row is tied to its setting by name alone, so a misspelt key would compile and show up only
    // at run time. An unknown name gives an invalid QMetaProperty. The check runs from rows to
    // settings; a published setting without a row does not fail here.
    void EveryRowIsAPublishedKey()
    {
        TTallowinSettingsViewModel model;
        for (int i = 0; i < model.Properties().Count(); ++i) {
            const QString key = model.Properties().Items(i)->Name();
            QVERIFY2(FindPublishedProperty(TTallowinSettings::staticMetaObject, key).isValid(), qPrintable(key));
        }
    }

    // Turns the table into one data row per setting, with the position in the table as the
    // expected position in the model. QTest runs this before RowsFollowTheTable and hands over the
    // columns by name.
    void RowsFollowTheTable_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("further");
        QTest::addColumn<QString>("hint");
        // Names as className() reports them, with the namespace. That call names the actual class
        // of an object, so a row expected as P must be a plain TProperty and not one of its
        // subclasses.
        const QString P = QStringLiteral("Tallowin::TProperty");
        const QString L = QStringLiteral("Tallowin::TPickListProperty");
        const QString S = QStringLiteral("Tallowin::TStringProperty");
        const QString C = QStringLiteral("Tallowin::TCommandProperty");
        // Page, Group and Label can stay plain literals because QTest turns a const char pointer
        // into a QString when it is streamed into a data row.
        struct TRow
        {
            const char *Key;
            QString Kind;
            const char *Page;
            const char *Group;
            const char *Label;
            // Items expected after the label and before the hint, in exactly this order.
            QStringList Further;
            QString Hint;
        };
        // The order is part of the expectation: ExplainCommands is row 0 and CheckUpdateDays row
        // 70. An empty label or hint means that the item must be absent. For MaxTextLength the
        // full list to be met is Page=Grid contents, Group=Grid contents, Label=Max TEXT size to
        // show in grids (characters), Min=128, Max=100000.
        const QList<TRow> rows = {
            {"ExplainCommands", P, "General", "Tooltips", "Explain commands in tooltips", {}, ExplainHint},
            {"ShowToolbar", P, "General", "Toolbar", "Show Toolbar", {}, {}},
            {"LargeToolbarIcons", P, "General", "Toolbar", "Use large icons", {}, {}},
            {"GroupObjectsByType", P, "Tree panel", "Tree panel", "Group objects by type", {}, {}},
            {"GroupObjectsByAttached", P, "Tree panel", "Tree panel", "Group objects by attached databases", {}, {}},
            {"ShowObjectDetails", P, "Tree panel", "Tree panel", "Show object details", {}, {}},
            {"ShowRecordCounts", P, "Tree panel", "Tree panel", "Show record counts", {}, {}},
            {"ShowSystemTables", P, "Tree panel", "Tree panel", "Show system tables", {}, {}},
            {"ShowShadowTables", P, "Tree panel", "Tree panel", "Show shadow tables", {}, {}},
            {"SortDatabases", P, "Tree panel", "Tree panel", "Sort databases", {}, {}},
            {"SingleInstance", P, "General", "Startup", "Application is single instance", {}, {}},
            {"RememberOpenDatabases", P, "General", "Startup", "Remember open databases", {}, {}},
            {"RememberEncryptionKeys", P, "General", "Startup", "Remember encryption keys", {}, {}},
            {"AutoSaveFiles", P, "Editors", "Editors", "Auto-save files", {}, {}},
            {"WordWrap", P, "Editors", "Editors", "Word wrap", {}, {}},
            {"TabWidth", P, "Editors", "Editors", "Tab width", {}, {}},
            {"SmartTabs", P, "Editors", "Editors", "Smart tabs", {}, {}},
            {"ShowConstraintNames", P, "Designer", "Table Designer", "Show constraint names", {}, {}},
            {"ApplicationFont", P, "Fonts", "Application Font", "", {}, {}},
            {"MenuFont", P, "Fonts", "Menu Font", "", {}, {}},
            {"EditorFont", P, "Fonts", "Editor Font", "", {}, {}},
            {"UseDefaultAlias", P, "Data", "General", "Use default alias", {}, {}},
            {"AutoInstallGenericCollations", P, "Data", "General", "Auto install generic collations", {}, {}},
            {"OpenExportedFile", P, "Data", "Import/Export", "Open the file after exporting", {}, {}},
            {"ShowResults", L, "Data", "Results", "Display results", {}, {}},
            {"MaxTextSize", P, "Data", "Results", "Max text size (MB):", {}, {}},
            {"TimeType", L, "Values", "Date/Time", "Store DateTime values as", {}, {}},
            {"NumTimeType", L, "Values", "Date/Time", "Numeric DateTime values are", {}, {}},
            {"BooleanTrueValues", P, "Values", "Boolean", "Text values meaning TRUE (separated by \";\")", {}, {}},
            {"BooleanFalseValues", P, "Values", "Boolean", "Text values meaning FALSE (separated by \";\")", {}, {}},
            {"GuidType", L, "Values", "GUID", "Store GUID values as", {}, {}},
            {"AutoRefreshData", P, "Grids", "Grids", "Auto refresh data", {}, {}},
            {"ShowFilter", P, "Grids", "Grids", "Show Filter", {}, {}},
            {"CellSelect", P, "Grids", "Grids", "Cell Select Mode", {}, {}},
            {"ImmediateEditor", P, "Grids", "Grids", "Immediate editor", {}, {}},
            {"DblClickOpensRecordEditor", P, "Grids", "Grids", "Dbl-click opens record editor", {}, {}},
            {"ThumbTracking", P, "Grids", "Grids", "Thumb Tracking", {}, {}},
            {"CellAutoHeight", P, "Grids", "Grids", "Cell Auto Height", {}, {}},
            {"HorzAlignment", L, "Grids", "Grids", "Horizontal Alignment", {}, {}},
            {"VertAlignment", L, "Grids", "Grids", "Vertical Alignment", {}, {}},
            {"ShowRecordNumbers", P, "Grid contents", "Grid contents", "Show record numbers", {}, {}},
            {"ShowRowid", P, "Grid contents", "Grid contents", "Show \"rowid\" on Data tab", {}, {}},
            {"ShowNullValues", P, "Grid contents", "Grid contents", "Show Null Values", {}, {}},
            {"ShowImages", P, "Grid contents", "Grid contents", "Show Images", {}, {}},
            {"ShowJsonbAsText",
             P,
             "Grid contents",
             "Grid contents",
             "Show JSONB as readable JSON in the grid (slower)",
             {},
             {}},
            {"FormatJsonbText", P, "Grid contents", "Grid contents", "Indent the JSON shown for JSONB values", {}, {}},
            {"ShowHyperlinks", P, "Grid contents", "Grid contents", "Show hyperlinks (slower)", {}, {}},
            {"ShowEditButtons", P, "Grid contents", "Grid contents", "Show edit buttons", {}, {}},
            {"ShowCellHints", P, "Grid contents", "Grid contents", "Show Cell Hints", {}, {}},
            {"HighlightSuspiciousValues",
             P,
             "Grid contents",
             "Grid contents",
             "Highlight values having possibly incorrect storage classes",
             {},
             {}},
            {"MaxBlobSize", P, "Grid contents", "Grid contents", "Max BLOB size to load in grids (bytes)", {}, {}},
            {"MaxTextLength",
             P,
             "Grid contents",
             "Grid contents",
             "Max TEXT size to show in grids (characters)",
             {"Min=128", "Max=100000"},
             {}},
            {"MaxCellLines",
             P,
             "Grid contents",
             "Grid contents",
             "Max cell height in grids (lines)",
             {"Min=1", "Max=1000"},
             {}},
            {"TableRestructureMode", L, "Code generation", "Compatibility", "", {}, {}},
            {"Capitalization", L, "Code generation", "Capitalization", "", {}, {}},
            {"QuoteChars", L, "Code generation", "Quote identifiers", "", {}, {}},
            {"RestoreQuotingStyle",
             P,
             "Code generation",
             "Quote identifiers",
             "Restore quoting style in DDL rewritten by SQLite",
             {},
             {}},
            {"CodeCompletionEnabled", P, "Code completion", "Code completion", "Enabled", {}, {}},
            {"CodeCompletionAutoInvoke", P, "Code completion", "Code completion", "Auto invoke", {}, {}},
            {"CodeCompletionDelay", P, "Code completion", "Code completion", "Delay (ms)", {"Min=0", "Max=10000"}, {}},
            {"CodeTemplateEnabled", P, "Code completion", "Code templates", "Enabled", {}, {}},
            {"CodeTemplates",
             S,
             "Code completion",
             "Code templates",
             "Code templates",
             {"MultiLine=True", "Syntax=SQL", "AlignToClient=True"},
             {}},
            {"SQLiteLibrary", L, "SQLite library", "SQLite library", "", {"RefreshCaption=Refresh"}, {}},
            {"TypeMappings", P, "Type mappings", "Type mappings", "", {"AlignToClient=True", "AllowReset=True"}, {}},
            {"FileAssociations", P, "File associations", "File associations", "", {"AlignToClient=True"}, {}},
            {"ThemeMode", L, "Themes", "Themes", "Theme", {}, {}},
            {"LightTheme", L, "Themes", "Themes", "Default light theme", {}, {}},
            {"DarkTheme", L, "Themes", "Themes", "Default dark theme", {}, {}},
            {"DiagnosticLevel", L, "Diagnostics", "Logging", "Record", {}, LevelHint},
            {"DiagnosticFiles", C, "Diagnostics", "Files", "Diagnostic files", {"ButtonCaption=Clear"}, FilesHint},
            {"CheckUpdateDays", P, "Updates", "Check for updates", "Days to check for updates (0 = never)", {}, {}},
        };
        // Keeps the table complete: model rows beyond its end would otherwise never be looked at,
        // since the test visits just the positions listed here.
        QCOMPARE(rows.size(), 71);
        for (int i = 0; i < rows.size(); ++i) {
            const TRow &row = rows.at(i);
            // The key becomes the tag of the data row, so a failure names the setting, and the
            // test reads the tag back as the expected name. The values must be streamed in the
            // order of the addColumn calls.
            QTest::newRow(row.Key) << i << row.Kind << row.Page << row.Group << row.Label << row.Further << row.Hint;
        }
    }
    // Rebuilds the attribute list from the table columns and compares it with the row at the given
    // position, first as a whole and then through lookups by name.
    void RowsFollowTheTable()
    {
        QFETCH(int, index);
        QFETCH(QString, kind);
        QFETCH(QString, page);
        QFETCH(QString, group);
        QFETCH(QString, label);
        QFETCH(QStringList, further);
        QFETCH(QString, hint);
        TTallowinSettingsViewModel model;
        TProperty *row = model.Properties().Items(index);
        // Checked before the attributes, so that a shifted row is reported as a wrong name and not
        // as a puzzling difference in labels.
        QCOMPARE(row->Name(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(QString::fromLatin1(row->metaObject()->className()), kind);
        // The items in their order, read back through the attribute parser.
        QStringList expected = {QStringLiteral("Page=") + page, QStringLiteral("Group=") + group};
        // A row without a label must have no Label item at all; an item with nothing after the
        // equals sign would make the lists differ.
        if (!label.isEmpty())
            expected.append(QStringLiteral("Label=") + label);
        expected += further;
        if (!hint.isEmpty())
            expected.append(QStringLiteral("Hint=") + hint);
        // Comparing lists is strict about order and number, so a surplus or misplaced item fails
        // here even if the lookups below would still find the right values.
        QCOMPARE(row->Properties(), expected);
        // For a row without a hint the expected text is empty, so this also requires that looking
        // up an absent item gives an empty text. The same holds for the label.
        QCOMPARE(row->GetValue(QStringLiteral("Hint")), hint);
        QCOMPARE(row->GetValue(QStringLiteral("Label")), label);
    }

    // Walks the rows once and notes each page, and each group of the General page, the first time
    // it is met. The rows of a page need not be adjacent: General starts the list, is interrupted
    // by the Tree panel rows and resumes with SingleInstance, yet counts once and stays first.
    void PagesAndGroupsInTheOrderTheyFirstOccur()
    {
        TTallowinSettingsViewModel model;
        QStringList pages;
        QStringList generalGroups;
        for (int i = 0; i < model.Properties().Count(); ++i) {
            const TProperty *row = model.Properties().Items(i);
            const QString page = row->GetValue(QStringLiteral("Page"));
            // A list searched before each append keeps the order of first occurrence, which a set
            // would lose.
            if (!pages.contains(page))
                pages.append(page);
            const QString group = row->GetValue(QStringLiteral("Group"));
            if (page == QLatin1String("General") && !generalGroups.contains(group))
                generalGroups.append(group);
        }
        QCOMPARE(pages, QStringList({"General", "Tree panel", "Editors", "Designer", "Fonts", "Data", "Values", "Grids",
                                     "Grid contents", "Code generation", "Code completion", "SQLite library",
                                     "Type mappings", "File associations", "Themes", "Diagnostics", "Updates"}));
        // Startup comes last because its rows stand after those of the tree panel, while Tooltips
        // and Toolbar open the table.
        QCOMPARE(generalGroups, QStringList({"Tooltips", "Toolbar", "Startup"}));
    }

    // Looks at the rows whose setting is an int and requires the listed limits for three of them
    // and no limits for the others.
    void OnlyThreeIntegersHaveLimits()
    {
        TTallowinSettingsViewModel model;
        // Key to the pair of Min and Max, held as text because attribute values are read as text.
        const QHash<QString, QPair<QString, QString>> limited = {
            {QStringLiteral("MaxTextLength"), {QStringLiteral("128"), QStringLiteral("100000")}},
            {QStringLiteral("MaxCellLines"), {QStringLiteral("1"), QStringLiteral("1000")}},
            {QStringLiteral("CodeCompletionDelay"), {QStringLiteral("0"), QStringLiteral("10000")}},
        };
        // Counts the rows that were really compared; without it the loop would also pass if the
        // type test below skipped them all.
        int integers = 0;
        for (int i = 0; i < model.Properties().Count(); ++i) {
            const TProperty *row = model.Properties().Items(i);
            const QMetaProperty info = FindPublishedProperty(TTallowinSettings::staticMetaObject, row->Name());
            // A property of an enumeration type has that type as its meta type, not int, so the
            // pick lists for enumerations are passed over.
            if (info.metaType() != QMetaType::fromType<int>())
                continue;
            ++integers;
            // For a key outside the table value() gives a pair of empty texts, so the two
            // comparisons below then demand that the row has neither Min nor Max. TabWidth is such
            // a case.
            const QPair<QString, QString> limits = limited.value(row->Name());
            QCOMPARE(row->GetValue(QStringLiteral("Min")), limits.first);
            QCOMPARE(row->GetValue(QStringLiteral("Max")), limits.second);
        }
        // TabWidth, MaxTextSize, MaxBlobSize and CheckUpdateDays besides the three.
        QCOMPARE(integers, 7);
    }

    // Expected editor and choices per setting. The order of the choices matters as much as their
    // wording, since for an enumeration the position is what gets stored.
    void ChoiceLists_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("editorType");
        QTest::addColumn<QStringList>("items");
        // Held as int to match the type of the editorType column; the test casts the row's editor
        // type in the same way.
        const int list = int(TEditorType::plDropDownList);
        const int radio = int(TEditorType::plRadioGroup);
        QTest::newRow("results") << "ShowResults" << list
                                 << QStringList({"In grid", "As text", "As text, one field per line"});
        QTest::newRow("date/time storage")
            << "TimeType" << list
            << QStringList({"ISO 8601 Text (YYYY-MM-DDTHH:MM:SS.SSS)", "Text (YYYY-MM-DD HH:MM:SS.SSS)", "Numeric"});
        // Borland TDateTime stands at position 4 here, so ItemOrdinal(4) has to be 4. Inserting a
        // choice before it without a matching enumeration value would shift what is stored.
        QTest::newRow("numeric date/time")
            << "NumTimeType" << list
            << QStringList({"Julian Day", "Unix Time (seconds)", "Unix Time (milliseconds)", "Unix Time (microseconds)",
                            "Borland TDateTime", "Microsoft Ticks"});
        QTest::newRow("GUID") << "GuidType" << list
                              << QStringList({"16 bytes BLOB", "Text (no braces) 123E4567-E89B-12D3-A456-426655440000",
                                              "Text (with braces) {123E4567-E89B-12D3-A456-426655440000}"});
        QTest::newRow("capitalization") << "Capitalization" << radio << QStringList({"Upper case", "Lower case"});
        QTest::newRow("diagnostic") << "DiagnosticLevel" << radio
                                    << QStringList({"Nothing", "Diagnostic logging",
                                                    "Diagnostic logging and memory checking (slower)"});
        QTest::newRow("restructure") << "TableRestructureMode" << radio
                                     << QStringList({"Use ALTER TABLE when supported (recommended, faster)",
                                                     "Always rebuild the table (legacy, slower)"});
        QTest::newRow("quote") << "QuoteChars" << radio
                               << QStringList({"Double quotes (\"\")", "Square brackets ([])"});
        QTest::newRow("horizontal alignment")
            << "HorzAlignment" << list << QStringList({"Left", "Right", "Center", "Default"});
        QTest::newRow("vertical alignment")
            << "VertAlignment" << list << QStringList({"Top", "Bottom", "Center", "Default"});
        QTest::newRow("theme modes") << "ThemeMode" << list << QStringList({"Light", "Dark", "System"});
        QTest::newRow("light skins") << "LightTheme" << list
                                     << QStringList(
                                            {"Flat", "Standard", "Ultra Flat", "Office", "Native", "DeepWhite"});
        QTest::newRow("dark skins") << "DarkTheme" << list << QStringList({"DeepBlack"});
    }
    // Checks a freshly built model, so the lists must be filled by building it, without a call to
    // a filler or a refresh.
    void ChoiceLists()
    {
        QFETCH(QString, key);
        QFETCH(int, editorType);
        QFETCH(QStringList, items);
        TTallowinSettingsViewModel model;
        TPickListProperty &row = PickRow(model, key);
        QCOMPARE(int(row.EditorType()), editorType);
        QCOMPARE(row.Items(), items);
        // An enumeration's choice stands for the ordinal at its position; a text is stored as itself.
        const bool enumeration = FindPublishedProperty(TTallowinSettings::staticMetaObject, key).isEnumType();
        // For QuoteChars the expected ordinals are 0 and 1. For a setting that is not an
        // enumeration each position must give -1, the mark that no ordinal belongs to the item.
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(row.ItemOrdinal(i), enumeration ? i : -1);
        // These lists must have no separate display texts, unlike the library list, where
        // TheLibraryListFollowsTheFolder expects one per item.
        QVERIFY(row.DisplayValues().isEmpty());
    }

    // A filler may meet a row that already has content, so it must replace the items, the display
    // texts and the editor type. All three are set to wrong values first, because a part left out
    // by the filler would otherwise keep a right value and go unnoticed.
    void FillersStartFromNothing()
    {
        TTallowinSettingsViewModel model;
        TPickListProperty &row = PickRow(model, QStringLiteral("QuoteChars"));
        row.SetItems({QStringLiteral("stale")});
        row.SetDisplayValues({QStringLiteral("stale text")});
        row.SetEditorType(TEditorType::plDropDown);
        FillQuoteChoices(row);
        // A filler that appended to what it found would leave three items here, the stale one and
        // its own two.
        QCOMPARE(row.Items().size(), 2);
        QVERIFY(row.DisplayValues().isEmpty());
        QCOMPARE(row.EditorType(), TEditorType::plRadioGroup);
    }

    // The choices all stand behind the first of their list, Numeric at 2, Borland TDateTime at 4
    // and the other two at 1, so a lookup that gave 0 for everything could not pass as the right
    // one.
    void AChoiceStoresItsValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("stored");
        QTest::newRow("Numeric") << "TimeType"
                                 << "Numeric" << int(StorageTypes::TTimeType::ttNumeric);
        QTest::newRow("Borland TDateTime") << "NumTimeType"
                                           << "Borland TDateTime" << int(StorageTypes::TNumTimeType::ntBorland);
        QTest::newRow("second quote choice") << "QuoteChars"
                                             << "Square brackets ([])" << int(SettingsTypes::TQuoteChars::qcBrackets);
        QTest::newRow("lower case") << "Capitalization"
                                    << "Lower case" << int(SettingsTypes::TCapitalization::cpLowerCase);
    }
    // Follows a choice from its text to the stored value: text to position, position to ordinal,
    // ordinal into the settings object by way of the meta-object. Square brackets ([]) is at
    // position 1, its ordinal is 1, and the value read back must equal qcBrackets. This ties the
    // order of the list to the real enumeration, which ChoiceLists does not do.
    void AChoiceStoresItsValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, choice);
        QFETCH(int, stored);
        TTallowinSettingsViewModel model;
        TPickListProperty &row = PickRow(model, key);
        TTallowinSettings settings;
        const QMetaProperty info = FindPublishedProperty(TTallowinSettings::staticMetaObject, key);
        // write() returns false if the property cannot take the value, so a failed conversion is
        // reported here and not as a wrong number below.
        QVERIFY(info.write(&settings, row.ItemOrdinal(row.Items().indexOf(choice))));
        QCOMPARE(info.read(&settings).toInt(), stored);
    }

    // Refreshes the list three times, with the folder empty, with one library in it and empty
    // again, and checks that items and display texts stay in step.
    void TheLibraryListFollowsTheFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The folder is static and thus applies to models built by other tests too. It is set
        // before the model is built, so this model never works with another folder.
        TTallowinSettingsViewModel::SetLibraryFolder(folder.path());
        // Resets the folder on every way out, including the early return of a failed check. Being
        // declared after the temporary directory, the guard runs before that directory is deleted.
        const auto restore = qScopeGuard([] { TTallowinSettingsViewModel::SetLibraryFolder(QString()); });
        TTallowinSettingsViewModel model;
        TPickListProperty &row = PickRow(model, QStringLiteral("SQLiteLibrary"));
        QCOMPARE(row.EditorType(), TEditorType::plRadioGroup);
        // Makes sure the callback is set, as calling an empty std::function-like object further
        // down would end the run instead of failing the test.
        QVERIFY(row.OnRefreshItems());
        // Debian's two libraries are always offered.
        QCOMPARE(row.Items(), QStringList({"libsqlite3.so.0", "libsqlcipher.so.0"}));
        QCOMPARE(row.DisplayValues().size(), 2);
        // Display texts run parallel to the items, so index 1 is the text for libsqlcipher.so.0.
        QVERIFY2(row.DisplayValues().at(1).contains(QLatin1String("ENC")), qPrintable(row.DisplayValues().at(1)));

        // A copy of Debian's SQLite: the folder's file comes first; the system's library of the same
        // name (SONAME) is then the one already listed.
        QVERIFY(QFile::copy(GRealSQLite, folder.filePath(QStringLiteral("libmine.so"))));
        // The test calls the refresh callback itself, with the row as its argument; the new file
        // has to reach the list through this call.
        row.OnRefreshItems()(&row);
        // value(0) gives an empty text for an empty list, where first() would assert, so a failed
        // refresh shows up as a plain mismatch.
        QCOMPARE(row.Items().value(0), QStringLiteral("libmine.so"));
        QVERIFY(row.Items().contains(QStringLiteral("libsqlcipher.so.0")));
        // Compared with each other and not with a fixed number: what matters is that each item has
        // its display text.
        QCOMPARE(row.DisplayValues().size(), row.Items().size());
        // The blank after the file name makes sure that the name is complete and that more text
        // follows it.
        QVERIFY2(row.DisplayValues().first().startsWith(QLatin1String("libmine.so ")),
                 qPrintable(row.DisplayValues().first()));

        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("libmine.so"))));
        // With the copy gone the list must equal the first one again: nothing of the old entry may
        // linger, and the system's libsqlite3.so.0 has to return.
        row.OnRefreshItems()(&row);
        QCOMPARE(row.Items(), QStringList({"libsqlite3.so.0", "libsqlcipher.so.0"}));
        QCOMPARE(row.DisplayValues().size(), 2);
    }

    // Runs the callback of the command row directly, with a settings object as its argument, and
    // judges the result by the summary text of the DiagnosticFiles setting.
    void TheClearCommandEmptiesTheDiagnosticsFolder()
    {
        TTallowinSettingsViewModel model;
        auto *row = qobject_cast<TCommandProperty *>(model.GetPropertyByName(QStringLiteral("DiagnosticFiles")));
        QVERIFY(row);
        QVERIFY(row->OnExecute());
        // Diagnostics are off in tests: every file of the folder goes.
        const QString folder = GetDiagnosticsFolder();
        // mkpath also succeeds if the folder is already there, so the test does not depend on an
        // earlier run having made it.
        QVERIFY(QDir().mkpath(folder));
        WriteFile(QDir(folder).filePath(QStringLiteral("old.log")), "x");
        TTallowinSettings settings;
        // Proves that the file just written is noticed. Without this step the final check could
        // pass although the command did nothing.
        QVERIFY(settings.DiagnosticFiles() != QStringLiteral("Nothing yet"));
        row->OnExecute()(&settings);
        // The same settings object now gives another text than before the command, so the summary
        // has to follow the folder and must not be kept from the first call.
        QCOMPARE(settings.DiagnosticFiles(), QStringLiteral("Nothing yet"));
    }

    // Pairs of an item list and its written form. Commas separate items, so an item is wrapped in
    // quotes only where the parser would misread it.
    void AttributeItemsAreQuotedWhereTheParserNeedsIt_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringList({"Page=A", "Label=B"}) << "Page=A,Label=B";
        // Unquoted, the text would fall apart at the comma inside the label and give three items
        // instead of two.
        QTest::newRow("comma") << QStringList({"Label=One, two", "Hint=x"}) << "\"Label=One, two\",Hint=x";
        // The value begins with a quote, so the whole item is wrapped and each quote within it is
        // doubled: Label="q" x becomes "Label=""q"" x".
        QTest::newRow("leading quote") << QStringList({"Label=\"q\" x"}) << "\"Label=\"\"q\"\" x\"";
        // Quotes further inside a value stay as they are. The label of the ShowRowid row has this
        // form.
        QTest::newRow("inner quotes only") << QStringList({"Label=Show \"rowid\""}) << "Label=Show \"rowid\"";
    }
    // Checks both directions against the literal text. The parser is given the expected text and
    // not the output of JoinAttributeItems, so matching errors in the two cannot cancel out.
    void AttributeItemsAreQuotedWhereTheParserNeedsIt()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(TTallowinSettingsViewModel::JoinAttributeItems(items), text);
        QCOMPARE(TProperty::SplitAttributeText(text), items);
    }
};

// Starts the tests with a QCoreApplication, so whatever the model does while it is built must work
// without a GUI application.
QTEST_GUILESS_MAIN(TTallowinSettingsViewModelTest)
#include "TTallowinSettingsViewModelTest.moc"
