/*
 * Checks which version values a file name leads to, where the program's own values come from, and
 * how objects are cached by name. The source of the program's values is a replaceable function
 * shared by the whole process, so tests that replace it rely on cleanup to remove it again.
 */
#include "shell/TVersion.h"

#include <QCoreApplication>
#include <QTest>

using namespace Tallowin;

// The version values of files: the running program's from the build, nothing for other files.
class TVersionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this after each test, failed ones included, so a replaced source cannot reach
    // the next test.
    void cleanup() { SetProgramVersionSource(nullptr); }

    void TheProgramCarriesTheCompiledInVersionAndDescription()
    {
        TVersion version(ProgramFileName());
        QCOMPARE(version.FileVersion(), QStringLiteral(TALLOWIN_VERSION_STRING));
        // The version text and the three numbers are separate macros; this fails if they drift
        // apart.
        QCOMPARE(version.FileVersion(), QStringLiteral("%1.%2.%3")
                                            .arg(TALLOWIN_VERSION_MAJOR)
                                            .arg(TALLOWIN_VERSION_MINOR)
                                            .arg(TALLOWIN_VERSION_PATCH));
        QCOMPARE(version.FileDescription(),
                 QStringLiteral("Tallowin Professional, a desktop database manager for SQLite files"));
        QCOMPARE(version.ProductName(), QStringLiteral("Tallowin Professional"));
        QVERIFY(version.CompanyName().isEmpty());
    }

    void OtherFilesHaveEmptyValues_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("another program") << "/usr/bin/env";
        QTest::newRow("missing file") << "/nonexistent/tallowin";
        QTest::newRow("no name") << "";
    }
    void OtherFilesHaveEmptyValues()
    {
        QFETCH(QString, fileName);
        TVersion version(fileName);
        QVERIFY(version.FileVersion().isEmpty());
        QVERIFY(version.FileDescription().isEmpty());
        QVERIFY(version.ProductName().isEmpty());
        QVERIFY(version.Language().isEmpty());
    }

    void TheSourceOfTheProgramsValuesCanBeReplaced()
    {
        // Sets the file version alone. The description must then be empty, which shows that a
        // replaced source is not topped up with the built-in values.
        SetProgramVersionSource([]() {
            TVersionValues values;
            values.FileVersion = QStringLiteral("6.1.3.400");
            return values;
        });
        TVersion version(QStringLiteral("/nonexistent"));
        QVERIFY(version.FileVersion().isEmpty());
        // Setting the name reads the values again.
        version.SetFileName(ProgramFileName());
        QCOMPARE(version.FileVersion(), QStringLiteral("6.1.3.400"));
        QVERIFY(version.FileDescription().isEmpty());
    }

    // Compares addresses, so equal values in two separate objects would not be enough.
    void NamesThatDifferInCaseGiveTheSameCachedObject()
    {
        TFileList files;
        TVersion &first = files.GetFileItem(QStringLiteral("/opt/Tallowin/Tallowin"));
        QCOMPARE(&files.GetFileItem(QStringLiteral("/OPT/tallowin/TALLOWIN")), &first);
        QVERIFY(&files.GetFileItem(QStringLiteral("/opt/other")) != &first);
        QCOMPARE(&GetFileVersion(ProgramFileName().toUpper()), &GetFileVersion(ProgramFileName()));
    }

    void ACachedEntryIsNotReadAgain()
    {
        // Fetched before the source is replaced, so the entry is already in the cache. The later
        // lookup must still give the old version and not 9.9.
        TVersion &program = GetFileVersion(ProgramFileName());
        const QString before = program.FileVersion();
        SetProgramVersionSource([]() {
            TVersionValues values;
            values.FileVersion = QStringLiteral("9.9");
            return values;
        });
        QCOMPARE(GetFileVersion(ProgramFileName()).FileVersion(), before);
    }
};

QTEST_GUILESS_MAIN(TVersionTest)
#include "TVersionTest.moc"
