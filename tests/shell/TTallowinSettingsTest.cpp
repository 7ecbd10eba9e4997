/*
 * Exercises the settings object through its setters and through Qt's property system, and compares
 * both the stored value and the names it notifies. Tests build their own TTallowinSettings, so
 * they start from the constructor's defaults. A recorder attached to that object collects names
 * from then on, which makes the point of its creation part of the test. Slots ending in _data
 * supply the rows for the test of the same name. The driver list is shared by the whole process,
 * so the library loaded there outlives its test.
 */
#include "shell/TTallowinSettings.h"

#include "SettingsTestSupport.h"
#include "shell/SettingsPersistence.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"

#include <QMetaProperty>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Records the names the settings notify.
class TNotifications : public QObject
{
    Q_OBJECT
public:
    // Observing starts here, so a value set before the recorder exists leaves no trace in Names.
    // The tests declare the recorder after the settings, so it is destroyed first.
    explicit TNotifications(TNotifyPropertyChanged &source) { source.AddObserver(this, &TNotifications::Changed); }
    // Repeats are kept and the order is preserved, so a test can check how often a name came and
    // in which sequence.
    void Changed(QObject *, const QString &name) { Names.append(name); }
    QStringList Names;
};

} // namespace

class TTallowinSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot by its name once before the first test, so the registered classes
    // and the fake store are in place for the whole run.
    void initTestCase()
    {
        RegisterSettingsClasses();
        InstallFakeSecretStore();
    }

    // Rows give a value outside the range and the limit it must turn into: 500 for MaxBlobSize is
    // stored as 1000, and 2000000 as 1000000.
    void ClampsNumbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("stored");
        QTest::newRow("CheckUpdateDays below 0") << "CheckUpdateDays" << -5 << 0;
        QTest::newRow("MaxBlobSize below") << "MaxBlobSize" << 500 << 1000;
        QTest::newRow("MaxBlobSize above") << "MaxBlobSize" << 2000000 << 1000000;
        QTest::newRow("MaxTextLength below") << "MaxTextLength" << 50 << 128;
        QTest::newRow("MaxTextLength above") << "MaxTextLength" << 200000 << 100000;
        QTest::newRow("MaxCellLines below") << "MaxCellLines" << 0 << 1;
        QTest::newRow("MaxCellLines above") << "MaxCellLines" << 5000 << 1000;
        QTest::newRow("TabWidth below") << "TabWidth" << 1 << 2;
        QTest::newRow("MaxTextSize below") << "MaxTextSize" << 0 << 1;
        // The counterexample: a large number must come back as given, so clamping applies per key
        // and not to integers in general.
        QTest::newRow("CodeCompletionDelay has no limit") << "CodeCompletionDelay" << 99999 << 99999;
    }
    void ClampsNumbers()
    {
        QFETCH(QString, key);
        QFETCH(int, given);
        QFETCH(int, stored);
        TTallowinSettings settings;
        // The limit may equal the value already held. If TabWidth is 2, giving 1 clamps to 2,
        // nothing changes, and the expected list of names is empty.
        const int before = settings.property(key.toLatin1().constData()).toInt();
        TNotifications seen(settings);
        // setProperty returns true for a declared property that accepts the value. A misspelt key
        // would create a dynamic property and return false, so the row fails here.
        QVERIFY(settings.setProperty(key.toLatin1().constData(), given));
        QCOMPARE(settings.property(key.toLatin1().constData()).toInt(), stored);
        QCOMPARE(seen.Names, stored == before ? QStringList() : QStringList{key});
        // The clamped value again is no change.
        const qsizetype count = seen.Names.size();
        // The setter must compare after clamping. With 1000000 stored, giving 2000000 again
        // differs from the stored value before clamping but equals it afterwards, so no second
        // notification may follow.
        settings.setProperty(key.toLatin1().constData(), given);
        QCOMPARE(seen.Names.size(), count);
    }

    // The last column is the exact list of names expected from one write; an empty list demands
    // silence.
    void NotifiesTheKeyOnlyOnAChange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("notified");
        QTest::newRow("string") << "Language" << QVariant(QStringLiteral("German")) << QStringList{"Language"};
        QTest::newRow("string unchanged") << "Language" << QVariant(QStringLiteral("English")) << QStringList();
        QTest::newRow("string compares case") << "SQLiteLibrary" << QVariant(QString()) << QStringList();
        QTest::newRow("Boolean") << "SortDatabases" << QVariant(true) << QStringList{"SortDatabases"};
        QTest::newRow("Boolean unchanged") << "ShowToolbar" << QVariant(true) << QStringList();
        // The enumeration travels as an int in the variant, and the property system converts it
        // when writing.
        QTest::newRow("enumeration") << "ShowResults" << QVariant(int(TShowResults::srText))
                                     << QStringList{"ShowResults"};
        // The property written and the name notified differ here: observers of the key-value store
        // hear "Properties", not "StoredProperties". The next row does the same with "Values".
        QTest::newRow("stored properties")
            << "StoredProperties" << QVariant(QStringList{"a=1"}) << QStringList{"Properties"};
        QTest::newRow("stored values") << "StoredValues" << QVariant(QStringList{"a=1"}) << QStringList{"Values"};
        QTest::newRow("recent list") << "RecentDatabases" << QVariant(QStringList{"/a.db"})
                                     << QStringList{"RecentDatabases"};
        QTest::newRow("placements") << "Placements" << QVariant(QStringList{"Main=1"}) << QStringList{"Placements"};
        QTest::newRow("placements unchanged") << "Placements" << QVariant(QStringList()) << QStringList();
        QTest::newRow("fix-up flag is silent") << "AlignmentFixed" << QVariant(true) << QStringList();
        QTest::newRow("other fix-up flag") << "ConstraintNamesDefaulted" << QVariant(true) << QStringList();
        QTest::newRow("diagnostic files are read only")
            << "DiagnosticFiles" << QVariant(QStringLiteral("x")) << QStringList();
        QTest::newRow("skin name normalized")
            << "LookAndFeel" << QVariant(QStringLiteral("OstrelBlack")) << QStringList{"LookAndFeel"};
    }
    void NotifiesTheKeyOnlyOnAChange()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QStringList, notified);
        TTallowinSettings settings;
        TNotifications seen(settings);
        // The result is not checked, unlike in ClampsNumbers, because setProperty returns false
        // for a read-only property and the table has such a row.
        settings.setProperty(key.toLatin1().constData(), value);
        QCOMPARE(seen.Names, notified);
    }

    // Both setters replace the old name while storing it, so the getters return the new one. The
    // lower-case spelling in the second call shows that the match ignores case.
    void MapsTheOldSkinName()
    {
        TTallowinSettings settings;
        settings.SetLookAndFeel(QStringLiteral("OstrelBlack"));
        QCOMPARE(settings.LookAndFeel(), QStringLiteral("DeepBlack"));
        settings.SetLightTheme(QStringLiteral("ostrelblack"));
        QCOMPARE(settings.LightTheme(), QStringLiteral("DeepBlack"));
    }

    void FontChangesNotifyTheirKey()
    {
        TTallowinSettings settings;
        TNotifications seen(settings);
        // The font is changed in place, without a call to SetEditorFont, so the settings have to
        // react to changes inside the font objects they hand out. Adding to the current size
        // guarantees a real change whatever the default is.
        settings.EditorFont()->SetSize(settings.EditorFont()->Size() + 2);
        settings.MenuFont()->SetName(QStringLiteral("Other"));
        QCOMPARE(seen.Names, (QStringList{"EditorFont", "MenuFont"}));
        TFont font;
        font.SetName(QStringLiteral("Given"));
        settings.SetApplicationFont(&font);
        QCOMPARE(settings.ApplicationFont()->Name(), QStringLiteral("Given"));
        // The settings must copy the contents into their own font. The one passed in is a local
        // variable, and keeping its address would leave a dangling pointer.
        QVERIFY(settings.ApplicationFont() != &font);
    }

    void DefaultsAfterConstruction()
    {
        TTallowinSettings settings;
        QCOMPARE(settings.Language(), QStringLiteral("English"));
        QCOMPARE(settings.CheckUpdateDays(), 14);
        QCOMPARE(settings.QuoteChars(), SettingsTypes::TQuoteChars::qcBrackets);
        QCOMPARE(settings.ShowRowid(), true);
        QCOMPARE(settings.HorzAlignment(), TQeltHorzAlignment::taLeftJustify);
        QCOMPARE(settings.ThemeMode(), QString());
        QCOMPARE(settings.LookAndFeel(), QStringLiteral("DeepWhite"));
        QCOMPARE(settings.DefaultDBExtensions(), (QStringList{".db", ".db3", ".dbsqlite", ".sqlite", ".sqlite3"}));
        QVERIFY(settings.TypeMappings()->Count() > 0);
        QVERIFY(settings.CodeTemplates().startsWith(QLatin1String("[atr | ALTER TABLE RENAME]\r\n")));
        QVERIFY(settings.CodeTemplates().endsWith(QLatin1String("[vc | VACUUM]\r\nVACUUM;")));
        // This counts the opening brackets in the whole text, so adding a template, or a bracket
        // inside a template's SQL, changes the number.
        QCOMPARE(settings.CodeTemplates().count(QLatin1Char('[')), 46);
        // The expected name and size are read from the program and not written as literals, so the
        // checks hold whatever these fonts are on the machine.
        QCOMPARE(settings.EditorFont()->Name(), TTallowinSettings::DefaultEditorFontName());
        QCOMPARE(settings.EditorFont()->Size(), settings.ApplicationFont()->Size());
    }

    void SetDefaultsAssignsStorageKeysSilently()
    {
        TTallowinSettings settings;
        settings.SetTimeType(TTimeType::ttNumeric);
        settings.SetLanguage(QStringLiteral("German"));
        // Created after the two setters, so a "Language" in the list can come from SetDefaults
        // alone and not from the change to German.
        TNotifications seen(settings);
        settings.SetDefaults();
        QCOMPARE(settings.TimeType(), TTimeType::ttText);
        QVERIFY(!seen.Names.contains(QStringLiteral("TimeType")));
        QVERIFY(seen.Names.contains(QStringLiteral("Language")));
        QCOMPARE(settings.Language(), QStringLiteral("English"));
    }

    // Values are first moved away from their defaults, since a kept default could not be told from
    // a reset one. HorzAlignment, for example, starts as taLeftJustify and must still be taCenter
    // after Reset.
    void ResetKeepsWhatIsNotReset()
    {
        TTallowinSettings settings;
        settings.SetSortDatabases(true);
        settings.SetOpenExportedFile(true);
        settings.SetRecentDatabases({QStringLiteral("/a.db")});
        settings.SetSQLiteLibrary(QStringLiteral("/lib/x.so"));
        settings.SetDefaultEncryptionKey(QStringLiteral("k"));
        settings.SetPlacements({QStringLiteral("Main=1")});
        settings.SetSQLFiles({QStringLiteral("/a.sql")});
        settings.SetHorzAlignment(TQeltHorzAlignment::taCenter);
        settings.SetAlignmentFixed(true);
        settings.SetConstraintNamesDefaulted(true);
        settings.DbCache()->Add(std::make_unique<TDbCacheItem>());
        settings.SetHiddenToolbars({QStringLiteral("bar_Tools")});
        settings.SetTabWidth(8);
        settings.Reset();
        QVERIFY(settings.SortDatabases());
        QVERIFY(settings.OpenExportedFile());
        QCOMPARE(settings.RecentDatabases(), QStringList{"/a.db"});
        QCOMPARE(settings.SQLiteLibrary(), QStringLiteral("/lib/x.so"));
        QCOMPARE(settings.DefaultEncryptionKey(), QStringLiteral("k"));
        QCOMPARE(settings.Placements(), QStringList{"Main=1"});
        QCOMPARE(settings.SQLFiles(), QStringList{"/a.sql"});
        QCOMPARE(settings.HorzAlignment(), TQeltHorzAlignment::taCenter);
        QVERIFY(settings.AlignmentFixed());
        QVERIFY(settings.ConstraintNamesDefaulted());
        QCOMPARE(settings.DbCache()->Count(), 1);
        // Reset keys go back.
        QCOMPARE(settings.HiddenToolbars(), QStringList());
        QCOMPARE(settings.TabWidth(), 2);
    }

    void KeyValueStoreIgnoresCaseAndDeletesEmptyValues()
    {
        TTallowinSettings settings;
        TNotifications seen(settings);
        settings.SetValues(QStringLiteral("X"), QStringLiteral("1"));
        QCOMPARE(settings.GetValues(QStringLiteral("x")), QStringLiteral("1"));
        // The entry is found despite the other case and keeps its first spelling, giving "X=a=b".
        // Reading it back must split at the first equals sign, so that the value is "a=b".
        settings.SetValues(QStringLiteral("x"), QStringLiteral("a=b"));
        QCOMPARE(settings.StoredValues(), QStringList{"X=a=b"});
        QCOMPARE(settings.GetValues(QStringLiteral("X")), QStringLiteral("a=b"));
        QCOMPARE(settings.GetValues(QStringLiteral("missing")), QString());
        settings.SetValues(QStringLiteral("X"), QString());
        QCOMPARE(settings.StoredValues(), QStringList());
        // Two writes and one deletion give three notifications, which carry the name of the store
        // and not that of the entry.
        QCOMPARE(seen.Names, (QStringList{"Values", "Values", "Values"}));
    }

    void FileAssociationsExtendTheDatabaseExtensions()
    {
        TTallowinSettings settings;
        TNotifications seen(settings);
        // ".DB3" matches the built-in ".db3" without regard to case, so the count stays at 5. The
        // new ".sdb" below makes it 6 and is sorted in between ".dbsqlite" and ".sqlite".
        settings.FileAssociations()->Add(std::make_unique<TFileAssociation>(QStringLiteral(".DB3"), true));
        QCOMPARE(settings.DefaultDBExtensions().size(), 5);
        settings.FileAssociations()->Add(std::make_unique<TFileAssociation>(QStringLiteral(".sdb"), false));
        QCOMPARE(settings.DefaultDBExtensions(),
                 (QStringList{".db", ".db3", ".dbsqlite", ".sdb", ".sqlite", ".sqlite3"}));
        // Setting the key always notifies it, even with equal contents.
        seen.Names.clear();
        TFileAssociationList same;
        same.CopyFrom(*settings.FileAssociations());
        settings.SetFileAssociations(&same);
        QVERIFY(seen.Names.contains(QStringLiteral("FileAssociations")));
    }

    // Unlike the file associations, this setter compares contents: an equal copy is silent, and
    // one added mapping gives exactly one notification.
    void EqualTypeMappingsNotifyNothing()
    {
        TTallowinSettings settings;
        TNotifications seen(settings);
        TDLTypeMappingsExt same;
        same.CopyFrom(*settings.TypeMappings());
        settings.SetTypeMappings(&same);
        QCOMPARE(seen.Names, QStringList());
        // The copy is independent of the settings, so this addition takes effect there with the
        // next SetTypeMappings.
        same.AddTypeMapping(QStringLiteral("TALLOWIN_MONEY"), TFieldType::ftCurrency);
        settings.SetTypeMappings(&same);
        QCOMPARE(seen.Names, QStringList{"TypeMappings"});
        QVERIFY(settings.TypeMappings()->FindDeclaredType(QStringLiteral("tallowin_money")));
    }

    void CacheListsNotifyTheirKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("DbCache") << "DbCache";
        QTest::newRow("AutoExtensions") << "AutoExtensions";
        QTest::newRow("ExtensionProfiles") << "ExtensionProfiles";
        QTest::newRow("ColumnsCache") << "ColumnsCache";
    }
    void CacheListsNotifyTheirKeys()
    {
        QFETCH(QString, key);
        TTallowinSettings settings;
        TNotifications seen(settings);
        // Reading the list as a plain object and casting it to the common base lets one test body
        // serve all four keys. The cast gives null if the property holds no such list.
        auto *list =
            qobject_cast<TQeltObjectListBase *>(settings.property(key.toLatin1().constData()).value<QObject *>());
        QVERIFY(list);
        // The list itself names the class it holds, so the test creates a fitting item without
        // knowing its type. The unique_ptr then releases it to the list and no longer deletes it.
        std::unique_ptr<QObject> item = CreateInstanceByRtti(*list->ItemClass());
        list->Add(item.release());
        list->Delete(0);
        // One Add and one Delete together must give the key three times, not twice.
        QCOMPARE(seen.Names, (QStringList{key, key, key}));
    }

    void TheDriverListReadsTheConfiguredLibrary()
    {
        TTallowinSettings settings;
        // A bare file name is resolved through the system's library search, so this test needs
        // that library installed.
        settings.SetSQLiteLibrary(QStringLiteral("libsqlite3.so.0"));
        IBaseSettings &engineView = settings;
        QVERIFY(TSQLite3DriverList::Instance().LoadConfiguredLibrary(engineView));
        QVERIFY(TSQLite3DriverList::Instance().SQLite3Driver()->DriverLoaded());
        // The path is changed on the same settings object after a successful load, so the second
        // call must read it anew and report the failure.
        settings.SetSQLiteLibrary(QStringLiteral("/no/such/libsqlite.so"));
        QVERIFY(!TSQLite3DriverList::Instance().LoadConfiguredLibrary(engineView));
    }

    void TheMetaObjectOrderIsTheFileOrder()
    {
        const QMetaObject &classRef = TTallowinSettings::staticMetaObject;
        // Inherited properties come first in a meta object, so this skips those of QObject.
        // Indexes follow the order of declaration: a property inserted before BooleanFalseValues
        // shifts the fixed offsets 38 and 39, and one appended at the end breaks the last check.
        const int first = QObject::staticMetaObject.propertyCount();
        QCOMPARE(QString::fromLatin1(classRef.property(first).name()), QStringLiteral("Language"));
        QCOMPARE(QString::fromLatin1(classRef.property(first + 38).name()), QStringLiteral("BooleanFalseValues"));
        QCOMPARE(QString::fromLatin1(classRef.property(first + 39).name()), QStringLiteral("ApplicationFont"));
        QCOMPARE(QString::fromLatin1(classRef.property(classRef.propertyCount() - 1).name()),
                 QStringLiteral("ConstraintNamesDefaulted"));
    }
};

// Supplies main and runs the slots above. The .moc file must be included because classes with
// Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(TTallowinSettingsTest)
#include "TTallowinSettingsTest.moc"
