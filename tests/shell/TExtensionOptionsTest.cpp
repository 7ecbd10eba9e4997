// The extension options: the entry point guessed from real libraries (test builds under the
// names the guess reads, Debian's pcre.so), the notifications, the validation and the dialog's
// model.

#include "shell/TExtensionOptions.h"

#include "../sqlite/SQLiteTestLibraries.h"
#include "SettingsTestSupport.h"
#include "objecteditor/TFileNameProperty.h"
#include "shell/TTallowinSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Only joins the path and doesn't check that the library was built, so a caller expecting an empty
// entry point must check existence itself.
QString GuessLib(const QString &folder, const QString &file)
{
    return TestLibFolder() + QLatin1Char('/') + folder + QLatin1Char('/') + file;
}

// Counts the loads of the guess and passes them on to the real loader.
struct TCountingLoader
{
    // The installed loader is global to TExtensionOptions and captures this object's address, so a
    // counter must stay where it was constructed and be destroyed before the next one is made.
    TCountingLoader()
    {
        TExtensionOptions::SetLibraryLoader([this](const QString &fileName) {
            ++Loads;
            return TExtensionOptions::OpenWithDefaultLoader(fileName);
        });
    }
    // Without this reset the loader would keep a pointer to a dead stack object, and the next test
    // to set a file name would increment freed memory.
    ~TCountingLoader() { TExtensionOptions::SetLibraryLoader(nullptr); }
    int Loads = 0;
};

} // namespace

class TExtensionOptionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The dialog test reads and writes ApplicationSettings(), so the settings have to exist
        // before any test runs.
        StartApplicationSettings();
        QVERIFY(FDir.isValid());
    }

    void GuessesTheEntryPointFromTheLibrary_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("entryPoint");
        QTest::newRow("fixed name before derivation")
            << GuessLib(QStringLiteral("guess"), QStringLiteral("mod_spatialite.so")) << "sqlite3_modspatialite_init";
        // The leading "lib" and the suffix go: libsqlitefunctions.so becomes sqlitefunctions,
        // which is then set between "sqlite3_" and "_init".
        QTest::newRow("derived from lib name")
            << GuessLib(QStringLiteral("guess"), QStringLiteral("libsqlitefunctions.so"))
            << "sqlite3_sqlitefunctions_init";
        // Only a lower-case "lib" counts as a prefix. "LibFoo" keeps all its letters and is merely
        // lower-cased to "libfoo".
        QTest::newRow("capital Lib is kept")
            << GuessLib(QStringLiteral("guess"), QStringLiteral("LibFoo.so")) << "sqlite3_libfoo_init";
        QTest::newRow("letters only, exported")
            << GuessLib(QStringLiteral("guess"), QStringLiteral("json1-x64.so")) << "sqlite3_jsonx_init";
        // Same file name as the row above, so the derived name is the same too. The empty result
        // shows that a derived name is accepted only if the library exports it.
        QTest::newRow("letters only, not exported")
            << GuessLib(QStringLiteral("guess-none"), QStringLiteral("json1-x64.so")) << "";
        QTest::newRow("not derivable") << TestLib(QStringLiteral("testext")) << "";
        QTest::newRow("missing file") << TestLibFolder() + QStringLiteral("/missing.so") << "";
        // A folder passes the existence check in the test, yet must still end with an empty entry
        // point.
        QTest::newRow("folder") << TestLibFolder() << "";
    }
    void GuessesTheEntryPointFromTheLibrary()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, entryPoint);
        // A test library that was not built would also give an empty entry point, and the rows
        // expecting one would pass for the wrong reason. Only the "missing" row is exempt.
        if (!fileName.contains(QLatin1String("missing")))
            QVERIFY2(QFileInfo::exists(fileName), qPrintable(fileName));
        TExtensionOptions options;
        // Starting from a typed value makes the empty rows meaningful: they pass only if
        // SetFileName clears the old entry point when the guess fails.
        options.SetEntryPoint(QStringLiteral("typed before"));
        options.SetFileName(fileName);
        QCOMPARE(options.EntryPoint(), entryPoint);
    }

    void DebiansPcreExtensionIsRecognised()
    {
        if (!QFileInfo::exists(PcreExtension()))
            QSKIP("sqlite3-pcre is not installed");
        TExtensionOptions options;
        options.SetFileName(PcreExtension());
        // This is SQLite's generic entry point name, not one built from the letters of the file
        // name.
        QCOMPARE(options.EntryPoint(), QStringLiteral("sqlite3_extension_init"));
    }

    void AFileThatIsNoLibraryGivesNoEntryPoint()
    {
        // The name alone would derive to sqlite3_notes_init, so an empty result must come from the
        // failed load and not from an unusable name.
        const QString text = FDir.filePath(QStringLiteral("libnotes.so"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
        // Closing flushes the buffered text, so the loader sees the real content and not an empty
        // file.
        file.close();
        TCountingLoader loader;
        TExtensionOptions options;
        options.SetFileName(text);
        QCOMPARE(options.EntryPoint(), QString());
        // One load shows that the file did reach the loader and that a failure is not retried.
        QCOMPARE(loader.Loads, 1);
    }

    void TheSameFileNameTwiceLoadsAndNotifiesNothing()
    {
        TCountingLoader loader;
        TExtensionOptions options;
        QStringList names;
        QObject owner;
        options.AddObserver(
            TPropertyChangedEvent{&owner, "Record", [&](QObject *, const QString &name) { names.append(name); }});
        const QString library = GuessLib(QStringLiteral("guess"), QStringLiteral("LibFoo.so"));
        options.SetFileName(library);
        QCOMPARE(loader.Loads, 1);
        // A single call reports both properties, because the guess that follows the new file name
        // changes the entry point as well. The file name comes first.
        QCOMPARE(names, (QStringList{"FileName", "EntryPoint"}));
        // Emptied so that the check at the end sees only what the second call reports.
        names.clear();
        options.SetFileName(library);
        QCOMPARE(loader.Loads, 1);
        QVERIFY(names.isEmpty());
    }

    void EachSetterNotifiesOnlyOnAChange_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Auto") << "Auto" << QVariant(true);
        QTest::newRow("EntryPoint") << "EntryPoint" << QVariant(QStringLiteral("sqlite3_x_init"));
        QTest::newRow("LoadWithDatabase") << "LoadWithDatabase" << QVariant(true);
    }
    void EachSetterNotifiesOnlyOnAChange()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        TExtensionOptions options;
        QStringList names;
        QObject owner;
        options.AddObserver(
            TPropertyChangedEvent{&owner, "Record", [&](QObject *, const QString &name) { names.append(name); }});
        // setProperty returns true only for a declared property whose value converts, so a
        // misspelt name in a row fails here instead of creating a dynamic property.
        QVERIFY(options.setProperty(qPrintable(property), value));
        QVERIFY(options.setProperty(qPrintable(property), value));
        // Two identical calls leave one entry, which also shows that setting this property reports
        // no other one.
        QCOMPARE(names, QStringList{property});
    }

    void PropertiesAreInDeclarationOrder()
    {
        const QMetaObject &meta = TExtensionOptions::staticMetaObject;
        QStringList names;
        // Starting at propertyOffset() leaves out inherited properties such as objectName.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            names.append(QString::fromLatin1(meta.property(i).name()));
        QCOMPARE(names, (QStringList{"FileName", "Auto", "EntryPoint", "LoadWithDatabase"}));
    }

    void ValidationAsksForTheFileThenTheEntryPoint_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("entryPoint");
        QTest::addColumn<QStringList>("errors");
        // Both fields are empty but only the file is reported; the entry point is asked for once a
        // file name is present.
        QTest::newRow("nothing") << ""
                                 << "" << QStringList{"File name is required"};
        QTest::newRow("entry only") << ""
                                    << "sqlite3_x_init" << QStringList{"File name is required"};
        QTest::newRow("file only") << "/nowhere/x.so"
                                   << "" << QStringList{"Entry point is required"};
        // Validation looks at whether the fields are filled, not at the disk: a path that doesn't
        // exist passes.
        QTest::newRow("both") << "/nowhere/x.so"
                              << "sqlite3_x_init" << QStringList{};
    }
    void ValidationAsksForTheFileThenTheEntryPoint()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, entryPoint);
        QFETCH(QStringList, errors);
        TExtensionOptions options;
        options.SetFileName(fileName);
        // Must follow SetFileName, which overwrites the entry point with its guess. In the reverse
        // order "sqlite3_x_init" would be lost for /nowhere/x.so and the "both" row would fail.
        options.SetEntryPoint(entryPoint);
        TExtensionOptionsContext context;
        // The leftover entry proves that Validate replaces the list instead of appending to it;
        // the "both" row expects it to end up empty.
        QStringList found{QStringLiteral("stale")};
        context.Validate(&options, found);
        QCOMPARE(found, errors);
        QCOMPARE(context.GetValidatorRows(), 0);
    }

    void TheDialogModelHasFourRowsAndNoApply()
    {
        // Stored before the model is built, so that the file row can take it as its initial
        // folder.
        ApplicationSettings()->SetValues(QStringLiteral("LastExtensionDirectory"), FDir.path());
        TExtensionOptionsViewModel model;
        QCOMPARE(model.Title(), QStringLiteral("Select extension options"));
        QVERIFY(!model.ShowApplyButton());
        QCOMPARE(&model.SourceClassType(), &TExtensionOptions::staticMetaObject);
        QStringList rows;
        for (int i = 0; i < model.Properties().Count(); ++i)
            rows.append(model.Properties().Items(i)->Name() + QLatin1Char('=') +
                        model.Properties().Items(i)->GetValue(QStringLiteral("Label")));
        // The dialog has its own row order: EntryPoint comes before Auto here, while the class
        // declares Auto first.
        QCOMPARE(rows, (QStringList{"FileName=File Name", "EntryPoint=Entry Point", "Auto=Auto",
                                    "LoadWithDatabase=Load whenever this database is opened"}));
        auto *fileRow = qobject_cast<TFileNameProperty *>(model.GetPropertyByName(QStringLiteral("FileName")));
        // The cast gives null if the row is missing or of another class, so this has to pass
        // before the row is dereferenced.
        QVERIFY(fileRow);
        QVERIFY(fileRow->Options.testFlag(TOpenOption::ofFileMustExist));
        QCOMPARE(fileRow->DefaultExt, QStringLiteral(".so"));
        // Descriptions and patterns alternate between bars. The second pattern, *.so.*, admits
        // versioned names such as libfoo.so.0, which *.so would miss.
        QCOMPARE(fileRow->Filter, QStringLiteral("Shared libraries (*.so)|*.so;*.so.*|All files (*.*)|*.*"));
        QCOMPARE(fileRow->InitialDir, FDir.path());
    }

    void DerivedNamesKeepLettersOnly_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("entryPoint");
        // Folder and everything from the first dot are dropped, then "lib": libfoo.so.0 gives
        // "foo". Cutting only the last suffix would leave "fooso".
        QTest::newRow("versioned") << "/usr/lib/libfoo.so.0"
                                   << "sqlite3_foo_init";
        QTest::newRow("digits and dashes") << "json1-x64.so"
                                           << "sqlite3_jsonx_init";
        QTest::newRow("capital Lib") << "LibFoo.so"
                                     << "sqlite3_libfoo_init";
        // "lib" is removed at the start of the name only, so "mylib" stays whole.
        QTest::newRow("lib in the middle") << "mylib.so"
                                           << "sqlite3_mylib_init";
    }
    void DerivedNamesKeepLettersOnly()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, entryPoint);
        // Works on the text alone, so none of these files has to exist.
        QCOMPARE(TExtensionOptions::DerivedEntryPoint(fileName), entryPoint);
    }

private:
    // Shared by all tests; the folder and its files are deleted with the test object.
    QTemporaryDir FDir;
};

// A QCoreApplication is enough, so even the dialog's model is tested without widgets or a display.
QTEST_GUILESS_MAIN(TExtensionOptionsTest)
#include "TExtensionOptionsTest.moc"
