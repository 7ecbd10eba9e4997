/*
 * Checks how the driver list creates its one driver, finds SQLite libraries in a folder and on the
 * system, and picks a library at start. The listing tests build a temporary folder of links,
 * copies and decoys, then compare the names and descriptions returned with lists worked out from
 * that folder. An in-memory settings object stands behind the start-up tests, so they can see both
 * the stored library name and how often it was written. Every test makes its own driver list, so
 * no driver carries over from one to the next.
 */
#include "sqlite/TSQLite3DriverList.h"

#include "SQLiteTestHelpers.h"
#include "SQLiteTestLibraries.h"
#include "sqlite/IBaseSettings.h"
#include "sqlite/TSQLite3DriverHack.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Keeps the library name in memory and counts the writes, which lets a test tell a setting that
// was left alone from one rewritten with the same value.
class TFakeSettings : public IBaseSettings
{
public:
    explicit TFakeSettings(const QString &library) : FLibrary(library) {}
    QString SQLiteLibrary() const override { return FLibrary; }
    void SetSQLiteLibrary(const QString &value) override
    {
        FLibrary = value;
        ++Writes;
    }
    int Writes = 0;

private:
    QString FLibrary;
};

// Both links made by FillFolder point at this file, so the listing tests need it to exist at
// exactly this path.
const QString GRealSQLite = QStringLiteral("/usr/lib/x86_64-linux-gnu/libsqlite3.so.0.8.6");

/// A program folder with two names of Debian's SQLite, a copied SQLite build (left out where the
/// engine in use is watched: the shim runs on that same engine), a library that is no SQLite and
/// a file that is no library.
void FillFolder(const QString &dir, bool withOwnBuild = true)
{
    QVERIFY(QFile::link(GRealSQLite, dir + "/libsqlite3.so"));
    QVERIFY(QFile::link(GRealSQLite, dir + "/libsqlite3.so.0.8.6"));
    if (withOwnBuild)
        QVERIFY(QFile::copy(TestLib("shim_nofts5"), dir + "/libmysqlite.so"));
    QVERIFY(QFile::copy(TestLib("notsqlite"), dir + "/libother.so.1"));
    // The name does not match "*.so*", so DirectoryOrder leaves this file out of the expected
    // order as well.
    QFile text(dir + "/notes.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a library");
}

/// The .so files of the folder in the order the file system returns them.
QStringList DirectoryOrder(const QString &dir)
{
    // Sorting here would break the comparison, because the listing is expected to follow the raw
    // file system order. QDir::Files keeps links that lead to files, and the pattern also matches
    // versioned names such as libother.so.1.
    return QDir(dir).entryList({QStringLiteral("*.so*")}, QDir::Files, QDir::Unsorted);
}

} // namespace

class TSQLite3DriverListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void CreatesOneDriverThroughTheRegisteredClass()
    {
        TSQLite3DriverList list;
        QCOMPARE(list.DriverClass(), &TSQLite3Driver::staticMetaObject);
        list.SetDriverClass(&TSQLite3DriverHack::staticMetaObject);
        // Registering a class creates nothing; the first SQLite3Driver() call does, and from then
        // on the class is fixed.
        QVERIFY(!list.HasDriver());
        TSQLite3Driver *driver = list.SQLite3Driver();
        QVERIFY(qobject_cast<TSQLite3DriverHack *>(driver) != nullptr);
        QCOMPARE(list.SQLite3Driver(), driver);
        QVERIFY(!driver->DriverLoaded());
        QVERIFY(driver->FeedsKeywordList());

        // Too late to change the class now.
        list.SetDriverClass(&TSQLite3Driver::staticMetaObject);
        QCOMPARE(list.DriverClass(), &TSQLite3DriverHack::staticMetaObject);
        QCOMPARE(list.SQLite3Driver(), driver);
    }

    void ListsEverySQLiteFileOnceInDirectoryOrder()
    {
        QTemporaryDir dir;
        FillFolder(dir.path());
        TSQLite3DriverList list;
        QStringList names;
        QStringList descriptions;
        list.ListSQLiteLibraries(dir.path(), names, &descriptions);

        QStringList expected;
        QStringList expectedDescriptions;
        bool sqliteListed = false;
        // Whichever link to the real SQLite comes first stands for both. If the folder returns
        // libsqlite3.so.0.8.6 before libsqlite3.so, the first is expected under its own name and
        // the second is skipped.
        for (const QString &file : DirectoryOrder(dir.path())) {
            if (file == "libmysqlite.so") {
                expected << file;
                expectedDescriptions << "libmysqlite.so 3.40.1 [FTS3 FTS4 RTREE]";
            } else if (file.startsWith("libsqlite3") && !sqliteListed) {
                sqliteListed = true;
                expected << file;
                expectedDescriptions << file + " 3.40.1 [FTS3 FTS4 FTS5 RTREE]";
            }
        }
        // libsqlite3.so.0 is the file already listed; SQLCipher is new.
        expected << DebianSQLCipher();
        expectedDescriptions << "libsqlcipher.so.0 3.15.2 [FTS3 FTS4 RTREE ENC2]";
        QCOMPARE(names, expected);
        QCOMPARE(descriptions, expectedDescriptions);
        // Listing must not load anything into the list's own driver. HasDriver() is asked first
        // because SQLite3Driver() would create the driver.
        QVERIFY(!list.HasDriver() || !list.SQLite3Driver()->DriverLoaded());
    }

    void NeverTestLoadsTheLibraryInUse()
    {
        QTemporaryDir dir;
        FillFolder(dir.path(), false);
        TSQLite3DriverList list;
        TSQLite3Driver *driver = list.SQLite3Driver();
        QVERIFY(driver->sqlite3drv_load_library(DebianSQLite()));
        TScratchDatabase db(*driver);
        QCOMPARE(db.Exec("create table t(a); insert into t values (7)"), 0);
        // Taken before the listing, so the later comparison shows that the entry for the library
        // in use matches what its running driver reports.
        const QString description = driver->GetDescription();

        QStringList names;
        QStringList descriptions;
        list.ListSQLiteLibraries(dir.path(), names, &descriptions);
        QCOMPARE(names.count(DebianSQLite()), 1);
        QCOMPARE(descriptions.at(names.indexOf(DebianSQLite())), description);
        QVERIFY(!names.contains("libsqlite3.so"));
        QVERIFY(!names.contains("libsqlite3.so.0.8.6"));
        // The two entries are the library in use and SQLCipher. Both links in the folder lead to
        // the file already in use, so neither gets an entry.
        QCOMPARE(names.size(), 2);
        QVERIFY(names.contains(DebianSQLCipher()));

        // The engine in use still runs.
        QCOMPARE(db.Value("select a from t"), QStringLiteral("7"));
        // An unload or a reload would each have raised the generation above 1.
        QCOMPARE(driver->LoadGeneration(), 1);
    }

    void ListsOnlyTheSystemLibrariesForAFolderWithoutCandidates()
    {
        QTemporaryDir dir;
        TSQLite3DriverList list;
        // The stale entries prove that both lists are replaced, not appended to.
        QStringList names{QStringLiteral("stale")};
        QStringList descriptions{QStringLiteral("stale")};
        list.ListSQLiteLibraries(dir.path(), names, &descriptions);
        QCOMPARE(names, SystemSQLiteLibraries());
        QCOMPARE(descriptions.size(), 2);
        names.clear();
        // The description list is optional; the names come out the same without it.
        list.ListSQLiteLibraries(dir.path(), names);
        QCOMPARE(names, SystemSQLiteLibraries());
    }

    void ChoosesTheLibraryAtStart_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("settingAfter");
        QTest::addColumn<int>("writes");
        // Only this row expects a write: the library chosen for an empty setting is stored. In the
        // last row a failed load neither falls back to another library nor changes the setting.
        QTest::newRow("empty setting takes the first usable library") << QString() << true << DebianSQLite() << 1;
        QTest::newRow("the setting's library") << DebianSQLCipher() << true << DebianSQLCipher() << 0;
        QTest::newRow("a library that does not load")
            << QStringLiteral("libmissing.so") << false << QStringLiteral("libmissing.so") << 0;
    }
    void ChoosesTheLibraryAtStart()
    {
        QFETCH(QString, setting);
        QFETCH(bool, loaded);
        QFETCH(QString, settingAfter);
        QFETCH(int, writes);
        TSQLite3DriverList list;
        TFakeSettings settings(setting);
        QCOMPARE(list.LoadConfiguredLibrary(settings), loaded);
        QCOMPARE(list.SQLite3Driver()->DriverLoaded(), loaded);
        QCOMPARE(settings.SQLiteLibrary(), settingAfter);
        QCOMPARE(settings.Writes, writes);
        if (loaded)
            QCOMPARE(list.SQLite3Driver()->DLLFileName(), settingAfter);
    }

    void TellsWhetherALibrarySettingNamesAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("system library by bare name") << DebianSQLCipher() << true;
        QTest::newRow("missing bare name") << QStringLiteral("libnothing.so") << false;
        // With a path the file itself decides, while a bare name can also be found among the
        // system libraries.
        QTest::newRow("existing path") << TestLib("shim_plain") << true;
        QTest::newRow("missing path") << TestLibFolder() + "/libnothing.so" << false;
        QTest::newRow("a folder is no file") << TestLibFolder() << false;
    }
    void TellsWhetherALibrarySettingNamesAFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QCOMPARE(SQLiteLibraryExists(name), exists);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include must follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TSQLite3DriverListTest)
#include "TSQLite3DriverListTest.moc"
