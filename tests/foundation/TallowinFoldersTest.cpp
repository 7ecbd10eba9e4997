/*
 * Checks where the program keeps its data, how an ini file beside the executable switches to
 * portable mode, and how settings of older versions are found and copied. Each test gets a
 * temporary home with XDG_DATA_HOME pointing into it, so the user data paths resolve there and no
 * files carry over to the next test. Portable mode depends on where the executable lies, so it is
 * tested in a child process: the test copies its own executable, starts the copy in the mode that
 * RunChild serves, and compares the printed folders.
 */
#include "foundation/TallowinFolders.h"

#include "foundation/ECustomException.h"
#include "foundation/TChildRun.h"
#include "foundation/TScopedVariable.h"
#include "foundation/TTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Tallowin;
using Tallowin::Test::ReadFile;
using Tallowin::Test::TChildRun;
using Tallowin::Test::TScopedVariable;
using Tallowin::Test::WriteFile;

namespace {

// Child side: the start-up of the folders, then what the rest of the system would see.
int RunChild(const QString &mode)
{
    // Any other mode ends with code 2, which the parent notices because it expects 0.
    if (mode != QLatin1String("folders")) {
        return 2;
    }
    InitializeTallowinFolders();
    // The parent compares this output as one string, so a change to the order, the labels or the
    // line ends must be made on both sides.
    std::printf("user=%s\ncommon=%s\nmigrate=%s\nservice=%s\n", qPrintable(GetUserDataFolder()),
                qPrintable(GetCommonDataFolder()), qPrintable(FindSettingsToMigrate()),
                qPrintable(AppFolders()->GetUserDataPath()));
    return 0;
}

} // namespace

class TallowinFoldersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, and cleanup after it, so
    // every row starts with an empty home.
    void init()
    {
        FHome = std::make_unique<QTemporaryDir>();
        QVERIFY(FHome->isValid());
        FDataHome = std::make_unique<TScopedVariable>("XDG_DATA_HOME", FHome->filePath(QStringLiteral("data")));
    }

    void cleanup()
    {
        // Reverse order of init: the variable's scope ends before the folder it points to is
        // removed.
        FDataHome.reset();
        FHome.reset();
    }

    void FoldersCarryTheProductVersionAndBitness()
    {
        QCOMPARE(TallowinAppDir(), QStringLiteral("Tallowin/Professional 6 - 64bit/"));
        // The path ends with a slash, and callers rely on it by appending names directly, as in
        // GetUserDataFolder() + "Settings/".
        QCOMPARE(GetUserDataFolder(), FHome->filePath(QStringLiteral("data/Tallowin/Professional 6 - 64bit/")));
    }

    void ReadsPortableSwitchFromIni_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("expected");

        QTest::newRow("on") << QByteArray("[Settings]\r\nPortable=1\r\n") << true;
        QTest::newRow("off") << QByteArray("[Settings]\nPortable=0\n") << false;
        // Besides the case of the names, this row covers the spaces around the equals sign.
        QTest::newRow("names ignore case") << QByteArray("[settings]\nportable = 1\n") << true;
        QTest::newRow("true as word") << QByteArray("[Settings]\nPortable=true\n") << true;
        QTest::newRow("other section") << QByteArray("[Debug]\nPortable=1\n") << false;
        // Text that is neither a number nor a word for true leaves the switch off instead of
        // raising an error.
        QTest::newRow("not a number") << QByteArray("[Settings]\nPortable=yes please\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        // The key counts only inside its own section: Portable=1 comes after [More] has begun, so
        // Settings has no such key.
        QTest::newRow("later section ignored") << QByteArray("[Settings]\nOther=2\n[More]\nPortable=1\n") << false;
    }

    void ReadsPortableSwitchFromIni()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, expected);
        const QString ini = FHome->filePath(QStringLiteral("tallowin.ini"));
        WriteFile(ini, contents);
        QCOMPARE(ReadPortableSwitch(ini), expected);
    }

    void MissingIniIsNotPortable()
    {
        QVERIFY(!ReadPortableSwitch(FHome->filePath(QStringLiteral("absent.ini"))));
        // An empty path is answered like a missing file.
        QVERIFY(!ReadPortableSwitch(QString()));
    }

    void ExecutableWithPortableIniKeepsEverythingInItsFolder_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("portable");

        QTest::newRow("portable") << QByteArray("[Settings]\r\nPortable=1\r\n") << true;
        QTest::newRow("portable off") << QByteArray("[Settings]\r\nPortable=0\r\n") << false;
        // Empty contents stand for no file at all here; the test then skips the writing.
        QTest::newRow("no ini") << QByteArray() << false;
    }

    void ExecutableWithPortableIniKeepsEverythingInItsFolder()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, portable);
        // A copy of this executable in a folder of its own, with its ini file beside it.
        const QString programFolder = FHome->filePath(QStringLiteral("program")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(programFolder));
        const QString program = programFolder + QStringLiteral("tallowin");
        // QFile::copy takes the permissions along, so the copy can be executed.
        QVERIFY(QFile::copy(Test::SelfPath(), program));
        if (!ini.isEmpty()) {
            // The ini name is the full program path with .ini appended, so it becomes tallowin.ini
            // in the same folder.
            WriteFile(program + QStringLiteral(".ini"), ini);
        }
        // Settings of an older version that an installed copy would offer to migrate.
        const QString older = FHome->filePath(QStringLiteral("data/Tallowin/Professional 5 - 64bit/Settings/"));
        WriteFile(older + QStringLiteral("Settings.json"), "{}");

        // The rows without portable mode expect paths inside the temporary home, so the child must
        // see the XDG_DATA_HOME set in init.
        const TChildRun run = TChildRun::Start(QStringLiteral("folders"), {}, program);
        QCOMPARE(run.ExitCode, 0);
        // In portable mode both data folders are the program folder itself, without the product
        // subfolder, and the older settings are not offered although they exist.
        const QString user = portable ? programFolder : FHome->filePath(QStringLiteral("data/")) + TallowinAppDir();
        const QString common = portable ? programFolder : GetCommonKnownFolder() + TallowinAppDir();
        const QString migrate = portable ? QString() : older;
        // %1 appears twice, so the path from AppFolders has to equal the user folder. Passing all
        // three values to one arg call replaces them in a single pass, so a percent sign inside a
        // path is not taken for a placeholder.
        QCOMPARE(run.Output, QStringLiteral("user=%1\ncommon=%2\nmigrate=%3\nservice=%1\n").arg(user, common, migrate));
    }

    void FindsNewestOlderSettingsFolder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing") << QStringList() << QString();
        // The version outweighs the bitness: 5 - 32bit wins over 4 - 64bit.
        QTest::newRow("version 5 before version 4")
            << QStringList{QStringLiteral("Professional 4 - 64bit/Settings/Settings.json"),
                           QStringLiteral("Professional 5 - 32bit/Settings/Settings.json")}
            << QStringLiteral("Professional 5 - 32bit/Settings/");
        QTest::newRow("64bit before 32bit")
            << QStringList{QStringLiteral("Professional 5 - 32bit/Settings/Settings.json"),
                           QStringLiteral("Professional 5 - 64bit/Settings/Settings.json")}
            << QStringLiteral("Professional 5 - 64bit/Settings/");
        // A folder qualifies only through Settings.json itself, so the search passes over version
        // 5 and goes on to version 4.
        QTest::newRow("folder without settings file skipped")
            << QStringList{QStringLiteral("Professional 5 - 64bit/Settings/Other.json"),
                           QStringLiteral("Professional 4 - 32bit/Settings/Settings.json")}
            << QStringLiteral("Professional 4 - 32bit/Settings/");
        // This folder name has no bitness part, so it cannot be built by the same pattern as the
        // later ones.
        QTest::newRow("oldest version") << QStringList{QStringLiteral("Professional 3/Settings/Settings.json")}
                                        << QStringLiteral("Professional 3/Settings/");
        QTest::newRow("settings file outside Settings folder ignored")
            << QStringList{QStringLiteral("Professional 5 - 64bit/Settings.json")} << QString();
        // Existing settings of the current version leave nothing to migrate, even though the
        // version 5 folder would qualify.
        QTest::newRow("current version present")
            << QStringList{QStringLiteral("Professional 6 - 64bit/Settings/Settings.json"),
                           QStringLiteral("Professional 5 - 64bit/Settings/Settings.json")}
            << QString();
    }

    void FindsNewestOlderSettingsFolder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        const QString root = FHome->filePath(QStringLiteral("data/Tallowin/"));
        for (const QString &file : files) {
            WriteFile(root + file, "{}");
        }
        // The expected folders are relative to the root. An empty one must stay empty, as adding
        // the root would turn "nothing found" into a path.
        QCOMPARE(FindSettingsToMigrate(), expected.isEmpty() ? QString() : root + expected);
    }

    void CopiesLegacySettingsOverwritingCurrentFiles()
    {
        const QString source = FHome->filePath(QStringLiteral("data/Tallowin/Professional 5 - 64bit/Settings/"));
        WriteFile(source + QStringLiteral("Settings.json"), "{\"old\":true}");
        WriteFile(source + QStringLiteral("debug.ini"), "[Debug]\r\nLevel=2\r\n");
        WriteFile(source + QStringLiteral("Sub/Inner.json"), "{}");
        const QString target = GetUserDataFolder() + QStringLiteral("Settings/");
        // Differs from the source contents, so the comparison below shows whether the file was
        // really overwritten.
        WriteFile(target + QStringLiteral("Settings.json"), "{\"new\":false}");

        CopyLegacySettings(source);

        QCOMPARE(ReadFile(target + QStringLiteral("Settings.json")), QByteArray("{\"old\":true}"));
        QCOMPARE(ReadFile(target + QStringLiteral("debug.ini")), QByteArray("[Debug]\r\nLevel=2\r\n"));
        // Only the files directly in the source folder are copied; Sub and what it holds stay
        // behind.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("Sub")));
    }

    void CopyingMissingFolderOnlyMakesSettingsFolder()
    {
        // A missing source is not an error, and the target folder is made all the same.
        CopyLegacySettings(FHome->filePath(QStringLiteral("nowhere/")));
        const QDir target(GetUserDataFolder() + QStringLiteral("Settings/"));
        QVERIFY(target.exists());
        QVERIFY(target.isEmpty());
    }

    void CopyErrorsReachTheCaller()
    {
        const QString source = FHome->filePath(QStringLiteral("old/"));
        WriteFile(source + QStringLiteral("Settings.json"), "{}");
        // A folder where the copy must go cannot be overwritten by a file.
        QVERIFY(QDir().mkpath(GetUserDataFolder() + QStringLiteral("Settings/Settings.json/x")));
        // The error must come out of CopyLegacySettings as an ECustomException; a copy that failed
        // quietly would leave the user without the old settings and without notice.
        QVERIFY_THROWS_EXCEPTION(ECustomException, CopyLegacySettings(source));
    }

private:
    std::unique_ptr<QTemporaryDir> FHome;
    // Declared after FHome, so that it is destroyed first even when cleanup has not run.
    std::unique_ptr<TScopedVariable> FDataHome;
};

// Takes RunChild along with the test class, so one executable serves as both the tests and the
// child program; the copied program above depends on that.
TALLOWIN_TEST_MAIN_WITH_CHILD(TallowinFoldersTest, RunChild)
#include "TallowinFoldersTest.moc"
