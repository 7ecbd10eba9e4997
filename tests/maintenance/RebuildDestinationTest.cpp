// The destination rules of the repair and recover windows: the proposed new file, and when Start
// may run, a link to the database or another spelling of it counting as the database.
#include "maintenance/RebuildDestination.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

// Checks DefaultRebuiltFileName and CanStartRebuild through three table-driven tests. Qt Test runs
// each slot ending in _data first and then the slot of the same base name once per row, so the
// names must stay paired and each QFETCH must match a column's name and type. Only the destination
// test touches the disk, because links and alternative spellings need real files to resolve.
class RebuildDestinationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ProposesANewFileBesideTheDatabase_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("repaired") << "/f/x.db"
                                  << "_repaired"
                                  << "/f/x_repaired.db";
        QTest::newRow("recovered") << "/f/x.db"
                                   << "_recovered"
                                   << "/f/x_recovered.db";
        QTest::newRow("no extension") << "/f/x"
                                      << "_repaired"
                                      << "/f/x_repaired";
        // Only the part after the last dot counts as the extension, so the suffix lands between
        // "x.tar" and ".db".
        QTest::newRow("the last extension") << "/f/x.tar.db"
                                            << "_repaired"
                                            << "/f/x.tar_repaired.db";
        // Splitting at the last dot of the whole path would give "/f_recovered.d/x"; the dot must
        // be sought in the file name alone.
        QTest::newRow("a dot in the folder only") << "/f.d/x"
                                                  << "_recovered"
                                                  << "/f.d/x_recovered";
    }
    void ProposesANewFileBesideTheDatabase()
    {
        QFETCH(QString, database);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QCOMPARE(DefaultRebuiltFileName(database, suffix), expected);
    }

    void StartsOnlyWhereTheDestinationIsNotTheDatabase_data()
    {
        QTest::addColumn<bool>("sameFile");
        QTest::addColumn<QString>("newFile");
        QTest::addColumn<bool>("enabled");
        // Rebuilding in place needs no destination, so the empty name does not disable Start here
        // as it does below.
        QTest::newRow("same file") << true << "" << true;
        QTest::newRow("a new file") << false << "y.db" << true;
        QTest::newRow("an empty name") << false << "" << false;
        QTest::newRow("the database's own name") << false << "x.db" << false;
        QTest::newRow("the database through a link") << false << "link.db" << false;
        QTest::newRow("the database spelt otherwise") << false << "sub/../x.db" << false;
        // Here x.db itself is no link, only a folder above it is, so testing the last path
        // component for a link would miss this case.
        QTest::newRow("the database's folder through a link") << false << "dirlink/x.db" << false;
    }
    void StartsOnlyWhereTheDestinationIsNotTheDatabase()
    {
        QFETCH(bool, sameFile);
        QFETCH(QString, newFile);
        QFETCH(bool, enabled);
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("x.db"));
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The folder must exist for "sub/../x.db" to resolve to the database on disk.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(database, dir.filePath(QStringLiteral("link.db"))));
        // The link points back at the folder that holds it, which gives the same x.db a second
        // path.
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("dirlink"))));
        // An empty name is passed on as empty, since filePath would turn it into the path of the
        // folder.
        const QString typed = newFile.isEmpty() ? QString() : dir.filePath(newFile);
        QCOMPARE(CanStartRebuild(sameFile, typed, database), enabled);
    }

    void NeedsTheExtensionWhereAsked_data()
    {
        QTest::addColumn<bool>("sameFile");
        QTest::addColumn<bool>("hasExtension");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("same file with the extension") << true << true << true;
        QTest::newRow("same file without") << true << false << false;
        QTest::newRow("new file with the extension") << false << true << true;
        QTest::newRow("new file without") << false << false << false;
    }
    void NeedsTheExtensionWhereAsked()
    {
        QFETCH(bool, sameFile);
        QFETCH(bool, hasExtension);
        QFETCH(bool, enabled);
        // The two paths differ and the fourth argument asks for the extension, so hasExtension
        // alone decides the result, in place or not.
        QCOMPARE(CanStartRebuild(sameFile, QStringLiteral("/f/y.db"), QStringLiteral("/f/x.db"), true, hasExtension),
                 enabled);
    }
};

QTEST_GUILESS_MAIN(RebuildDestinationTest)
#include "RebuildDestinationTest.moc"
