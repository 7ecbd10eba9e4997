/*
 * Checks that data paths follow the XDG variables and the program's own folder. The table tests
 * set the environment row by row and read the two known-folder getters, then a small subclass of
 * the folder service shows what is put on top of those folders. The environment is shared by the
 * whole process, so each test sets the variables its result depends on before it calls a getter.
 */
#include "foundation/TAppFolders.h"

#include "foundation/TScopedVariable.h"

#include <QTest>

using namespace Tallowin;
using Tallowin::Test::TScopedVariable;

namespace {

// Fixes the two answers that decide a data path, portable or not and the directory below the known
// folder, while the path getters themselves are inherited and run as they are.
class TNamedFolders : public TAppFolders
{
public:
    explicit TNamedFolders(bool portable) : FPortable(portable) {}
    bool IsPortable() const override { return FPortable; }
    QString GetAppDir() const override { return QStringLiteral("Vendor/App 1/"); }

private:
    bool FPortable;
};

} // namespace

class TAppFoldersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void KnownFoldersFollowXdgVariables_data()
    {
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("dataDirs");
        QTest::addColumn<QString>("expectedUser");
        QTest::addColumn<QString>("expectedCommon");

        QTest::newRow("variables set") << "/x/data"
                                       << "/home/u"
                                       << "/opt/share"
                                       << "/x/data/"
                                       << "/opt/share/";
        QTest::newRow("trailing slashes kept single") << "/x/data/"
                                                      << "/home/u"
                                                      << "/opt/share/"
                                                      << "/x/data/"
                                                      << "/opt/share/";
        QTest::newRow("defaults") << QString() << "/home/u" << QString() << "/home/u/.local/share/"
                                  << "/usr/local/share/";
        // Empty text has to give the same result as the null strings in the row above, and the
        // slash that ends HOME must not be doubled.
        QTest::newRow("empty means default") << ""
                                             << "/home/u/"
                                             << ""
                                             << "/home/u/.local/share/"
                                             << "/usr/local/share/";
        QTest::newRow("first data dir wins") << "/d"
                                             << "/h"
                                             << "/first:/second"
                                             << "/d/"
                                             << "/first/";
        // Split at the colons, this value has two empty entries before /only, so the first entry
        // with text in it counts.
        QTest::newRow("empty entries skipped") << "/d"
                                               << "/h"
                                               << "::/only"
                                               << "/d/"
                                               << "/only/";
        // Without XDG_DATA_HOME and HOME the user folder is empty, not a lone slash, which would
        // name the root directory.
        QTest::newRow("no known folder at all") << QString() << QString() << "/s"
                                                << ""
                                                << "/s/";
    }

    void KnownFoldersFollowXdgVariables()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, home);
        QFETCH(QString, dataDirs);
        QFETCH(QString, expectedUser);
        QFETCH(QString, expectedCommon);
        // The guards are named locals so that they live through both comparisons; an unnamed
        // temporary would be destroyed at the end of its own statement.
        TScopedVariable dataHomeVariable("XDG_DATA_HOME", dataHome);
        TScopedVariable homeVariable("HOME", home);
        TScopedVariable dataDirsVariable("XDG_DATA_DIRS", dataDirs);

        QCOMPARE(GetUserKnownFolder(), expectedUser);
        QCOMPARE(GetCommonKnownFolder(), expectedCommon);
    }

    void DataPathsAreKnownFolderPlusAppDirOrProgramFolder_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::addColumn<QString>("expectedUser");
        QTest::addColumn<QString>("expectedCommon");

        QTest::newRow("installed") << false << "/x/data/Vendor/App 1/"
                                   << "/opt/share/Vendor/App 1/";
        // applicationDirPath() has no slash at its end, while the data paths do.
        const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        QTest::newRow("portable") << true << program << program;
    }

    void DataPathsAreKnownFolderPlusAppDirOrProgramFolder()
    {
        QFETCH(bool, portable);
        QFETCH(QString, expectedUser);
        QFETCH(QString, expectedCommon);
        TScopedVariable dataHomeVariable("XDG_DATA_HOME", QStringLiteral("/x/data"));
        TScopedVariable dataDirsVariable("XDG_DATA_DIRS", QStringLiteral("/opt/share"));

        const TNamedFolders folders(portable);
        QCOMPARE(folders.GetUserDataPath(), expectedUser);
        QCOMPARE(folders.GetCommonDataPath(), expectedCommon);
    }

    void DefaultServiceNamesTheKnownFolderItself()
    {
        TScopedVariable dataHomeVariable("XDG_DATA_HOME", QStringLiteral("/x/data"));
        // Nothing is appended here: the default service adds no application directory, so the
        // result is the bare known folder with its slash.
        QCOMPARE(AppFolders()->GetUserDataPath(), QStringLiteral("/x/data/"));
    }
};

QTEST_GUILESS_MAIN(TAppFoldersTest)
#include "TAppFoldersTest.moc"
