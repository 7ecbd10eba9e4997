/*
 * Checks how the application settings are loaded from JSON, repaired, themed and saved again. A
 * test usually writes a settings file, either by hand or by saving a filled object, loads it into
 * a fresh TTallowinSettings, and compares properties or the bytes of the file. The folders,
 * message dialog, secret store and desktop theme reader are shared by the whole process.
 * initTestCase therefore sets up what lasts for the run, and init empties the folders and renews
 * the secret store and dialog state before each test. Tests that install another theme reader put
 * the light one back themselves.
 */
#include "shell/SettingsPersistence.h"

#include "SettingsTestSupport.h"
#include "foundation/ECustomException.h"
#include "foundation/JSONSerialization.h"
#include "foundation/TallowinFolders.h"
#include "shell/ProtectedSettingText.h"
#include "shell/TTallowinSettings.h"
#include "ui/views/SkinThemes.h"

#include <QMetaProperty>
#include <QRegularExpression>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

QString UserFolder()
{
    // No separator is added, so this relies on GetUserDataFolder() ending in a slash.
    return GetUserDataFolder() + QStringLiteral("Settings/");
}

// A settings file holding the members given (JSON text of the "Value" object's inside).
QByteArray SettingsFile(const QByteArray &members)
{
    // The members are pasted in as they are, so the caller supplies quotes, escapes and the commas
    // between them. For example, "Language":"German" becomes
    // {"Type":"TTallowinSettings","Value":{"Language":"German"}} and a line end.
    return "{\"Type\":\"TTallowinSettings\",\"Value\":{" + members + "}}\r\n";
}

// Gives every published property a value other than its default (in file order, as a load
// would set them), and fills every list key.
void ChangeEveryKey(TTallowinSettings &settings)
{
    const QMetaObject *classRef = settings.metaObject();
    // Starting at QObject's own property count skips inherited properties such as objectName,
    // which are not settings.
    for (int i = QObject::staticMetaObject.propertyCount(); i < classRef->propertyCount(); ++i) {
        const QMetaProperty property = classRef->property(i);
        const QVariant value = property.read(&settings);
        if (property.isEnumType()) {
            // Takes the current value, adds one and uses the result, modulo the number of keys, as
            // the index of the new key. With three keys valued 0, 1 and 2, a current 2 gives index
            // 3 % 3 = 0. This relies on enum values that run from 0 in key order.
            const QMetaEnum enumerator = property.enumerator();
            property.write(&settings,
                           enumerator.value((enumerator.keysToValue(enumerator.valueToKey(value.toInt())) + 1) %
                                            enumerator.keyCount()));
            continue;
        }
        switch (property.metaType().id()) {
        case QMetaType::Bool:
            property.write(&settings, !value.toBool());
            break;
        case QMetaType::Int:
            property.write(&settings, value.toInt() + 3);
            break;
        case QMetaType::QString:
            // The suffix holds a non-ASCII letter, a quote, a slash, a tab and a backslash, which
            // are the characters a JSON writer has to escape or may escape. A mistake in either
            // direction changes the value read back.
            property.write(&settings, value.toString() + QStringLiteral("\u00e9\"/\t\\x"));
            break;
        case QMetaType::QStringList:
            // This list is worked out again from the file associations while loading, so a value
            // written here would not survive and would show up as a false difference.
            if (qstrcmp(property.name(), "DefaultDBExtensions") != 0)
                property.write(&settings, QStringList{QStringLiteral("a=1"), QStringLiteral("\u00fc")});
            break;
        // Properties of other types, such as the nested lists and fonts, are not touched by the
        // loop; the code below fills them by hand.
        default:
            break;
        }
    }
    // Each font gets a different change (name, style, size), so one round trip covers three font
    // attributes.
    settings.ApplicationFont()->SetName(QStringLiteral("Font A"));
    settings.MenuFont()->SetStyle(TFont::TFontStyles(TFont::TFontStyle::fsBold) | TFont::TFontStyle::fsItalic);
    settings.EditorFont()->SetSize(17);
    settings.TypeMappings()->AddTypeMapping(QStringLiteral("TALLOWIN_MONEY"), TFieldType::ftCurrency);
    settings.FileAssociations()->Add(std::make_unique<TFileAssociation>(QStringLiteral(".sdb"), false));

    // One cached database with a key of its own and two attached databases, each with another key,
    // so that keys are tested at both levels of nesting.
    auto entry = std::make_unique<TDbCacheItem>();
    entry->SetFileName(QStringLiteral("/data/main.db"));
    entry->SetAliasName(QStringLiteral("main db"));
    entry->SetEncryptionKey(QStringLiteral("x'A1B2C3D4E5'"));
    entry->SetOpenReadOnly(true);
    entry->SetLayout(QStringLiteral("layout"));
    entry->SetDiagramLayout(QStringLiteral("diagram\r\n"));
    for (const QString &name : {QStringLiteral("one"), QStringLiteral("two")}) {
        auto attached = std::make_unique<TDbItem>();
        attached->SetFileName(QStringLiteral("/data/") + name + QStringLiteral(".db"));
        attached->SetAliasName(name);
        // Gives 'onekey' and 'twokey' with the single quotes included; the round trip test looks
        // for the second by its exact text.
        attached->SetEncryptionKey(QStringLiteral("'") + name + QStringLiteral("key'"));
        entry->DbItems()->Add(std::move(attached));
    }
    entry->Extensions()->Add(
        std::make_unique<TSQLiteExtension>(QStringLiteral("/ext/a.so"), QStringLiteral("init_a"), true));
    settings.DbCache()->Add(std::move(entry));
    // An empty entry point, in contrast to the extension above, so both forms pass through the
    // file.
    settings.AutoExtensions()->Add(std::make_unique<TSQLiteExtension>(QStringLiteral("/ext/b.so"), QString(), false));
    settings.ExtensionProfiles()->Remember(QStringLiteral("/data/a.db"), QStringLiteral("/ext/c.so"),
                                           QStringLiteral("init_c"));
    settings.ColumnsCache()->SetColumns(QStringLiteral("main db"), QStringLiteral("t"),
                                        {QStringLiteral("a"), QStringLiteral("b")});
}

} // namespace

class SettingsPersistenceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // QTest calls this slot once before the others. The folders are initialised first because
        // init asks for their paths before every test.
        InitializeTallowinFolders();
        RegisterSettingsClasses();
        // The same dialog object stays registered for the whole run; init only clears its
        // questions and resets its answer.
        SetMessageDialog(FDialog);
        // A fixed answer keeps the theme of the machine running the tests from deciding the
        // results.
        SetSystemAppsThemeReader([] { return TSystemAppsTheme::Light; });
    }

    void init()
    {
        // A new store for each test, so a key sealed in one test cannot be opened by accident in
        // the next.
        FStore = InstallFakeSecretStore();
        FDialog->Questions.clear();
        // No is the standing answer: a test that wants the import from an older version has to ask
        // for it by setting mrYes.
        FDialog->Answer = TModalResult::mrNo;
        RemoveFolder(GetUserDataFolder());
        RemoveFolder(GetCommonDataFolder());
        // Older settings left behind by one test would bring up the import question in the tests
        // after it.
        for (const QString &folder : OlderSettingsFolders())
            RemoveFolder(folder);
    }

    void NoFilesGiveTheDefaultsAndTheFixUps()
    {
        TTallowinSettings settings;
        LoadSettings(settings);
        // With no older folders there is nothing to offer, so the user must not be asked.
        QCOMPARE(FDialog->Questions, QStringList());
        QVERIFY(!SettingsFileLoaded());
        QCOMPARE(settings.Language(), QStringLiteral("English"));
        QCOMPARE(settings.CheckUpdateDays(), 14);
        QCOMPARE(settings.QuoteChars(), SettingsTypes::TQuoteChars::qcBrackets);
        QCOMPARE(settings.HorzAlignment(), TQeltHorzAlignment::taDefault);
        QCOMPARE(settings.VertAlignment(), TQeltVertAlignment::taVDefault);
        QVERIFY(settings.ShowConstraintNames());
        // These two flags record that one-time fix-ups were made; they are set even when no file
        // was read.
        QVERIFY(settings.AlignmentFixed());
        QVERIFY(settings.ConstraintNamesDefaulted());

        SaveSettingsToFile(settings, UserSettingsFileName());
        const QByteArray text = ReadFile(UserSettingsFileName());
        // The prefix also pins the order of the first two members, since members are written in
        // property order.
        QVERIFY(text.startsWith(
            "{\"Type\":\"TTallowinSettings\",\"Value\":{\"Language\":\"English\",\"GridPageSetup\":\"\","));
        QVERIFY(text.endsWith("}}\r\n"));
        // The whole object sits on a single line, so the closing line end is the only one, and
        // line ends inside values must appear escaped.
        QCOMPARE(text.count('\n'), 1);
        QCOMPARE(text.count('\r'), 1);
        // Text outside ASCII must be written as escapes. The cast matters because plain char may
        // be signed, and a byte such as 0xE9 would then be negative and pass the comparison.
        for (const char byte : text)
            QVERIFY(uchar(byte) < 128);
        // The fix-ups gave the eight default colour schemes.
        QCOMPARE(settings.Highlighters()->Count(), 8);
        QVERIFY(text.contains("\"Highlighters\":{\"Type\":\"TQeltSyntaxHighlighterList\",\"Value\":"
                              "{\"Type\":\"TQeltSyntaxHighlighterList\",\"Items\":[{\"Type\":\"TQeltSynSQLiteSyn\","));
        QCOMPARE(text.count("{\"Type\":\"TSynLuaSyn\",\"Value\":{"), 2);
    }

    void EveryKeySurvivesARoundTrip()
    {
        TTallowinSettings written;
        ChangeEveryKey(written);
        const QString file = UserSettingsFileName();
        SaveSettingsToFile(written, file);
        TTallowinSettings read;
        // Reads exactly this file and reports success directly, without the search through user,
        // common and older files that LoadSettings makes.
        QVERIFY(LoadSettingsFromFile(read, file));
        QStringList differences;
        // Collects the names of the properties that differ, so a failure prints which keys were
        // lost rather than a bare false.
        ListDifferentProperties(&written, &read, differences);
        // The diagnostics level is kept in its own ini file; a load ignores it.
        differences.removeAll(QStringLiteral("DiagnosticLevel"));
        QCOMPARE(differences, QStringList());
        // Spot checks inside the nested lists, written out so that the count, the order of the
        // attached databases and the opened keys are pinned without leaning on the generic
        // comparison.
        QCOMPARE(read.DbCache()->Items(0)->DbItems()->Count(), 2);
        QCOMPARE(read.DbCache()->Items(0)->DbItems()->Items(1)->EncryptionKey(), QStringLiteral("'twokey'"));
        QCOMPARE(read.DbCache()->Items(0)->EncryptionKey(), QStringLiteral("x'A1B2C3D4E5'"));
        QCOMPARE(read.DefaultEncryptionKey(), written.DefaultEncryptionKey());
        // A second save of what was read writes the same members (protected keys aside).
        const QRegularExpression sealed(QStringLiteral("protected:v1:[A-Za-z0-9+\\/\\\\=]*"));
        const QString before = QString::fromLatin1(ReadFile(file)).replace(sealed, QString());
        SaveSettingsToFile(read, file);
        QCOMPARE(QString::fromLatin1(ReadFile(file)).replace(sealed, QString()), before);
    }

    void DefaultDBExtensionsOfTheFileLastOnlyUntilTheAssociationsAreRead()
    {
        // The file sets the list to .x, but the associations that follow rebuild it: .x is gone,
        // and the selected .sdb appears in sorted place among the built-in extensions.
        WriteFile(
            UserSettingsFileName(),
            SettingsFile("\"DefaultDBExtensions\":{\"Type\":\"TStringList\",\"Value\":{\"Items\":[\".x\"]}},"
                         "\"FileAssociations\":{\"Type\":\"TFileAssociationList\",\"Value\":{\"Items\":["
                         "{\"Type\":\"TFileAssociation\",\"Value\":{\"Selected\":true,\"Extension\":\".sdb\"}}]}}"));
        TTallowinSettings settings;
        LoadSettings(settings);
        QCOMPARE(settings.DefaultDBExtensions(),
                 (QStringList{".db", ".db3", ".dbsqlite", ".sdb", ".sqlite", ".sqlite3"}));
    }

    void TheCommonFileIsReadWhenTheUserFileIsMissing()
    {
        WriteFile(CommonSettingsFileName(), SettingsFile("\"Language\":\"German\""));
        TTallowinSettings settings;
        LoadSettings(settings);
        QVERIFY(SettingsFileLoaded());
        QCOMPARE(settings.Language(), QStringLiteral("German"));
        // Loading alone must not create the user's file; only the save below does, and it carries
        // over the values taken from the common file.
        QVERIFY(!QFile::exists(UserSettingsFileName()));
        SaveSettingsToFile(settings, UserSettingsFileName());
        QVERIFY(ReadFile(UserSettingsFileName()).contains("\"Language\":\"German\""));
    }

    void AnUnreadableFileIsKeptAndTheCommonFileNotTried_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("checkUpdateDays");
        // Tells whether the next save must first put the original contents aside as a .bak file.
        QTest::addColumn<bool>("kept");
        // Cut off in the middle of a string. Nothing of it is applied, so Language keeps its
        // default, yet the file counts as loaded and is kept as a backup.
        QTest::newRow("not JSON") << QByteArray("{\"Type\":\"TTallowinSettings\",\"Value\":{\"Language\":\"Fr") << true
                                  << "English" << 14 << true;
        // The explicit length is needed because the data starts with a zero byte; without it the
        // array would end up empty.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12) << true << "English" << 14 << true;
        // Members are applied in file order until one fails. French is therefore already set when
        // "soon" cannot be read as a number, and the days stay at 14.
        QTest::newRow("wrong type part way")
            << SettingsFile("\"Language\":\"French\",\"CheckUpdateDays\":\"soon\",\"ShowToolbar\":false") << false
            << "French" << 14 << true;
        // The valid CheckUpdateDays of 3 comes after the bad identifier and is not applied, which
        // shows that reading stops at the first error.
        QTest::newRow("unknown identifier")
            << SettingsFile("\"Language\":\"French\",\"QuoteChars\":\"qcBackticks\",\"CheckUpdateDays\":3") << false
            << "French" << 14 << true;
        // The class name at the top is checked before any member is used, so all settings keep
        // their defaults.
        QTest::newRow("other class at the top")
            << QByteArray("{\"Type\":\"TOther\",\"Value\":{}}") << false << "English" << 14 << true;
        // Unknown members are skipped whatever they contain, even nested objects. Reading goes on
        // to the 3 at the end, and no backup is made.
        QTest::newRow("unknown keys are ignored")
            << SettingsFile("\"Gone\":1,\"Language\":\"French\",\"AlsoGone\":{\"x\":[]},\"CheckUpdateDays\":3") << true
            << "French" << 3 << false;
        // An empty file counts as loaded with defaults, and there is nothing in it to keep.
        QTest::newRow("empty file") << QByteArray() << true << "English" << 14 << false;
    }
    void AnUnreadableFileIsKeptAndTheCommonFileNotTried()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, loaded);
        QFETCH(QString, language);
        QFETCH(int, checkUpdateDays);
        QFETCH(bool, kept);
        WriteFile(UserSettingsFileName(), contents);
        // Serves as bait: no row expects German, so a load that falls back to the common file
        // fails the language check.
        WriteFile(CommonSettingsFileName(), SettingsFile("\"Language\":\"German\""));
        TTallowinSettings settings;
        LoadSettings(settings);
        QCOMPARE(SettingsFileLoaded(), loaded);
        QCOMPARE(settings.Language(), language);
        QCOMPARE(settings.CheckUpdateDays(), checkUpdateDays);
        // The fix-ups run after a broken load too.
        QVERIFY(settings.AlignmentFixed());

        SaveSettingsToFile(settings, UserSettingsFileName());
        const QString backup = UserSettingsFileName() + QStringLiteral(".bak");
        QCOMPARE(QFile::exists(backup), kept);
        if (kept)
            QCOMPARE(ReadFile(backup), contents);
        // The next save leaves the copy alone.
        QFile::remove(backup);
        // The backup was just deleted, so a save that made it a second time would be noticed here.
        SaveSettingsToFile(settings, UserSettingsFileName());
        QVERIFY(!QFile::exists(backup));
    }

    void OffersTheNewestEarlierVersion()
    {
        const QStringList older = OlderSettingsFolders();
        const QString fourSixtyFour = older.at(2);
        const QString fiveThirtyTwo = older.at(1);
        // The list runs from newest to oldest. These two checks guard the indexes used above, so a
        // change in that list fails here and not in a confusing way further down.
        QVERIFY(fourSixtyFour.contains(QLatin1String("Professional 4 - 64bit")));
        QVERIFY(fiveThirtyTwo.contains(QLatin1String("Professional 5 - 32bit")));
        WriteFile(fourSixtyFour + QStringLiteral("Settings.json"), SettingsFile("\"Language\":\"Four\""));
        // Both versions have settings. Version 5 must win although it is the 32-bit one, which
        // shows that the version counts before the word size.
        WriteFile(fiveThirtyTwo + QStringLiteral("Settings.json"), SettingsFile("\"Language\":\"Five\""));
        WriteFile(fiveThirtyTwo + QStringLiteral("debug.ini"), "[Debug]\r\nLevel=1\r\n");
        FDialog->Answer = TModalResult::mrYes;
        TTallowinSettings settings;
        LoadSettings(settings);
        // Comparing the whole list also proves that the question came once, not once for each
        // older folder found.
        QCOMPARE(FDialog->Questions,
                 QStringList{"Tallowin|Import your settings and registered databases from a previous version of "
                             "Tallowin?"});
        QCOMPARE(settings.Language(), QStringLiteral("Five"));
        // The import brings the other files of the older folder along, not just Settings.json.
        QVERIFY(QFile::exists(UserFolder() + QStringLiteral("debug.ini")));
    }

    void NoCopyWhenTheUserSaysNo()
    {
        WriteFile(OlderSettingsFolders().at(0) + QStringLiteral("Settings.json"), SettingsFile("\"Language\":\"Old\""));
        TTallowinSettings settings;
        LoadSettings(settings);
        // The answer is the mrNo set in init, so the question is asked but nothing is copied, and
        // the load ends with defaults.
        QCOMPARE(FDialog->Questions.size(), 1);
        QCOMPARE(settings.Language(), QStringLiteral("English"));
        QVERIFY(!QFile::exists(UserSettingsFileName()));
        // Once the user file exists the question does not come again.
        SaveSettingsToFile(settings, UserSettingsFileName());
        LoadSettings(settings);
        QCOMPARE(FDialog->Questions.size(), 1);
    }

    void TheCompareWindowsLoseTheirPlacements()
    {
        WriteFile(
            UserSettingsFileName(),
            SettingsFile("\"Placements\":{\"Type\":\"TStringList\",\"Value\":{\"Items\":["
                         "\"Main=0A\",\"SchemaCompare=0B\",\"DDLCompare=0C\",\"Options=0D\",\"DataCompare=0E\"]}}"));
        TTallowinSettings settings;
        LoadSettings(settings);
        // SchemaCompare, DDLCompare and DataCompare are removed by name; the remaining entries
        // keep their order and values.
        QCOMPARE(settings.Placements(), (QStringList{"Main=0A", "Options=0D"}));
    }

    void TheDiagnosticLevelIsIgnoredWhileLoading()
    {
        TTallowinSettings settings;
        const SettingsTypes::TDiagnosticLevel level = settings.DiagnosticLevel();
        // Picks a level that surely differs from the current one: dlOff if it is dlDeep, otherwise
        // dlDeep. The test then holds whatever level the process started with.
        const SettingsTypes::TDiagnosticLevel other = level == SettingsTypes::TDiagnosticLevel::dlDeep
                                                          ? SettingsTypes::TDiagnosticLevel::dlOff
                                                          : SettingsTypes::TDiagnosticLevel::dlDeep;
        WriteFile(UserSettingsFileName(),
                  SettingsFile(QByteArray("\"DiagnosticLevel\":\"") +
                               QMetaEnum::fromType<SettingsTypes::TDiagnosticLevel>().valueToKey(int(other)) + "\""));
        LoadSettings(settings);
        QCOMPARE(settings.DiagnosticLevel(), level);
        // Only loading ignores the level. Setting it afterwards must work, so the block has to be
        // lifted when the load ends.
        settings.SetDiagnosticLevel(other);
        QCOMPARE(settings.DiagnosticLevel(), other);
    }

    void ADarkSkinOfTheFileBecomesTheDarkTheme_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<int>("desktop");
        QTest::addColumn<QString>("darkTheme");
        QTest::addColumn<QString>("lookAndFeel");
        QTest::addColumn<QString>("themeMode");
        // A file without a theme mode: its dark skin is turned into the dark theme DeepBlack and
        // the mode becomes System. The light desktop then selects DeepWhite as the skin in use.
        QTest::newRow("dark skin, light desktop") << QByteArray("\"LookAndFeel\":\"OstrelBlack\",\"DarkTheme\":\"\"")
                                                  << int(TSystemAppsTheme::Light) << "DeepBlack"
                                                  << "DeepWhite"
                                                  << "System";
        QTest::newRow("dark skin, dark desktop") << QByteArray("\"LookAndFeel\":\"DeepBlack\",\"DarkTheme\":\"\"")
                                                 << int(TSystemAppsTheme::Dark) << "DeepBlack"
                                                 << "DeepBlack"
                                                 << "System";
        // A mode stored in the file is respected: Light gives DeepWhite even though the desktop is
        // dark.
        QTest::newRow("mode already chosen")
            << QByteArray("\"LookAndFeel\":\"DeepBlack\",\"ThemeMode\":\"Light\",\"LightTheme\":\"DeepWhite\","
                          "\"DarkTheme\":\"DeepBlack\"")
            << int(TSystemAppsTheme::Dark) << "DeepBlack"
            << "DeepWhite"
            << "Light";
    }
    void ADarkSkinOfTheFileBecomesTheDarkTheme()
    {
        QFETCH(QByteArray, members);
        QFETCH(int, desktop);
        QFETCH(QString, darkTheme);
        QFETCH(QString, lookAndFeel);
        QFETCH(QString, themeMode);
        SetSystemAppsThemeReader([desktop] { return TSystemAppsTheme(desktop); });
        // The desktop theme is cached once read, so a new reader takes effect only after a reset.
        // Each change of reader in these tests is followed by one.
        ResetSystemThemeCache();
        WriteFile(UserSettingsFileName(), SettingsFile(members));
        TTallowinSettings settings;
        LoadSettings(settings);
        // The skin in use is settled by this call, which needs the loaded values and so must come
        // after LoadSettings.
        settings.ApplyThemeAtStartup();
        QCOMPARE(settings.DarkTheme(), darkTheme);
        QCOMPARE(settings.LookAndFeel(), lookAndFeel);
        QCOMPARE(settings.ThemeMode(), themeMode);
        SetSystemAppsThemeReader([] { return TSystemAppsTheme::Light; });
        ResetSystemThemeCache();
    }

    void WithoutAFileTheDesktopDecides()
    {
        SetSystemAppsThemeReader([] { return TSystemAppsTheme::Dark; });
        ResetSystemThemeCache();
        TTallowinSettings settings;
        LoadSettings(settings);
        settings.ApplyThemeAtStartup();
        QCOMPARE(settings.ThemeMode(), QStringLiteral("System"));
        QCOMPARE(settings.LookAndFeel(), QStringLiteral("DeepBlack"));
        // The light theme is filled in although the desktop is dark, so the later switch has a
        // skin to go to.
        QCOMPARE(settings.LightTheme(), QStringLiteral("DeepWhite"));
        SetSystemAppsThemeReader([] { return TSystemAppsTheme::Light; });
        ResetSystemThemeCache();
        // Stands for the desktop changing while the program runs. In System mode the skin follows
        // at once, from DeepBlack to DeepWhite.
        settings.OnSystemThemeChanged();
        QCOMPARE(settings.LookAndFeel(), QStringLiteral("DeepWhite"));
    }

    // --- remembered keys ---

    void RememberedKeysNeverReachTheFileInTheClear()
    {
        TTallowinSettings settings;
        // The three places that can hold a key each get one: the default key, a cached database,
        // and a database attached to it.
        settings.SetDefaultEncryptionKey(QStringLiteral("letmein"));
        auto entry = std::make_unique<TDbCacheItem>();
        entry->SetEncryptionKey(QStringLiteral("x'A1B2C3D4E5F6'"));
        auto attached = std::make_unique<TDbItem>();
        attached->SetEncryptionKey(QStringLiteral("'inner secret'"));
        entry->DbItems()->Add(std::move(attached));
        settings.DbCache()->Add(std::move(entry));
        SaveSettingsToFile(settings, UserSettingsFileName());
        const QByteArray text = ReadFile(UserSettingsFileName());
        // The searches leave out the quotes and the x prefix, so a key is found however it might
        // be wrapped or escaped.
        QVERIFY(!text.contains("letmein"));
        QVERIFY(!text.contains("A1B2C3D4E5F6"));
        QVERIFY(!text.contains("inner secret"));
        // One marker for each of the three keys; a key that was dropped instead of sealed would
        // make the count fall short.
        QCOMPARE(text.count(ProtectedSettingMarker), 3);
        // In memory the plain forms stay.
        QCOMPARE(settings.DefaultEncryptionKey(), QStringLiteral("letmein"));

        TTallowinSettings read;
        LoadSettings(read);
        QCOMPARE(read.DefaultEncryptionKey(), QStringLiteral("letmein"));
        QCOMPARE(read.DbCache()->Items(0)->EncryptionKey(), QStringLiteral("x'A1B2C3D4E5F6'"));
        QCOMPARE(read.DbCache()->Items(0)->DbItems()->Items(0)->EncryptionKey(), QStringLiteral("'inner secret'"));

        // The file in another keyring (another account or machine): the keys read as empty.
        InstallFakeSecretStore();
        TTallowinSettings elsewhere;
        LoadSettings(elsewhere);
        // Keys that cannot be opened do not make the load fail: the cached database is still
        // listed and just its key is empty.
        QVERIFY(SettingsFileLoaded());
        QCOMPARE(elsewhere.DefaultEncryptionKey(), QString());
        QCOMPARE(elsewhere.DbCache()->Items(0)->EncryptionKey(), QString());
        QCOMPARE(elsewhere.DbCache()->Count(), 1);
    }

    void KeysOfAnEarlierVersionLoadAndAreProtectedOnSave()
    {
        // Neither value carries the marker, so both are taken as plain text. The \/ in the file
        // name is the JSON escape for a slash.
        WriteFile(
            UserSettingsFileName(),
            SettingsFile(
                "\"DefaultEncryptionKey\":\"legacy-key-7\",\"DbCache\":{\"Type\":\"TDbCache\",\"Value\":{\"Items\":["
                "{\"Type\":\"TDbCacheItem\",\"Value\":{\"FileName\":\"\\/a.db\",\"EncryptionKey\":\"x'00FF'\"}}]}}"));
        TTallowinSettings settings;
        LoadSettings(settings);
        QCOMPARE(settings.DefaultEncryptionKey(), QStringLiteral("legacy-key-7"));
        QCOMPARE(settings.DbCache()->Items(0)->EncryptionKey(), QStringLiteral("x'00FF'"));
        SaveSettingsToFile(settings, UserSettingsFileName());
        const QByteArray text = ReadFile(UserSettingsFileName());
        QVERIFY(!text.contains("00FF"));
        QVERIFY(!text.contains("legacy-key-7"));
        // The next save seals both keys, the default one and the nested one, without any separate
        // conversion step.
        QCOMPARE(text.count(ProtectedSettingMarker), 2);
    }

    void WithoutASecretServiceNothingOfTheKeyIsWritten()
    {
        // The argument gives a store that cannot be used. Saving must still succeed, writing an
        // empty key rather than the plain one.
        InstallFakeSecretStore(false);
        TTallowinSettings settings;
        settings.SetDefaultEncryptionKey(QStringLiteral("letmein"));
        auto entry = std::make_unique<TDbCacheItem>();
        entry->SetEncryptionKey(QStringLiteral("x'A1B2C3'"));
        settings.DbCache()->Add(std::move(entry));
        SaveSettingsToFile(settings, UserSettingsFileName());
        const QByteArray text = ReadFile(UserSettingsFileName());
        QVERIFY(!text.contains("letmein"));
        QVERIFY(!text.contains("A1B2C3"));
        QVERIFY(!text.contains(ProtectedSettingMarker));
        // The member stays in the file with an empty value, so after a reload the user has to
        // enter the key again.
        QVERIFY(text.contains("\"DefaultEncryptionKey\":\"\""));
    }

    void ADamagedProtectedValueReadsAsEmpty()
    {
        const QString sealed = ProtectSettingText(QStringLiteral("k"));
        QVERIFY(IsProtectedSettingText(sealed));
        QCOMPARE(UnprotectSettingText(sealed), QStringLiteral("k"));
        QString damaged = sealed;
        // Changes the third character from the end, because the last two may be base64 padding. A
        // and B are both valid base64 digits, so the text still decodes and the damage has to be
        // noticed in the sealed content itself.
        damaged[damaged.size() - 3] = damaged.at(damaged.size() - 3) == QLatin1Char('A') ? 'B' : 'A';
        QCOMPARE(UnprotectSettingText(damaged), QString());
        // Here the marker is right but what follows is not base64 at all; the result is empty, as
        // with damaged content.
        QCOMPARE(UnprotectSettingText(QLatin1String(ProtectedSettingMarker) + QStringLiteral("!!")), QString());
        // An empty key stays empty and gets no marker, so an unset key does not look like a stored
        // one.
        QCOMPARE(ProtectSettingText(QString()), QString());
        // Sealing the same text again gives another result, so sealed values cannot be compared to
        // find out whether two keys are equal.
        QVERIFY(ProtectSettingText(QStringLiteral("k")) != sealed);
    }

    // --- saving ---

    void SavingCreatesMissingFoldersOrSaysWhichFailed()
    {
        TTallowinSettings settings;
        // None of a, b and c exists yet, so the whole chain of folders has to be created.
        const QString deep = GetUserDataFolder() + QStringLiteral("a/b/c/Settings.json");
        SaveSettingsToFile(settings, deep);
        QVERIFY(QFile::exists(deep));
        // A plain file now stands where a folder is needed, so creating blocker/sub beneath it
        // must fail.
        WriteFile(GetUserDataFolder() + QStringLiteral("blocker"), "x");
        const QString blocked = GetUserDataFolder() + QStringLiteral("blocker/sub/Settings.json");
        try {
            SaveSettingsToFile(settings, blocked);
            // Reached only if the save did not throw; QFAIL records the failure and leaves the
            // test.
            QFAIL("no error");
        } catch (const ECustomException &error) {
            // The message names the folder that could not be made, not the settings file.
            QCOMPARE(error.Message(), QStringLiteral("Failed to create folder: ") + QFileInfo(blocked).absolutePath());
        }
    }

private:
    // Created together with the test object because initTestCase already hands it out. The shared
    // pointer lets the tests read the questions and change the answer on the very object the
    // program uses.
    std::shared_ptr<TFakeMessageDialog> FDialog = std::make_shared<TFakeMessageDialog>();
    std::shared_ptr<TFakeSecretStore> FStore;
};

QTEST_MAIN(SettingsPersistenceTest)
#include "SettingsPersistenceTest.moc"
