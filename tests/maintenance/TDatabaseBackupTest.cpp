/*
 * Runs backups of database files and checks what the user would see against what is left on disk.
 * A fake view supplies the target name and the answer to the overwrite question, and records
 * texts, notices and questions. The order is fixed: fill in the view, build the backup on it, call
 * Show, then Start. Start returns when the copy is complete, cancelled or failed, and lets the
 * view handle events on the way. A second Start made from that event hook cancels the running
 * copy.
 */
#include "maintenance/TDatabaseBackup.h"

#include "TFakeBackupView.h"
#include "sqlite/ESQLiteException.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"
#include "support/TTestSQLite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// About 1000 pages of 4096 bytes.
const QString LargeSetup =
    QStringLiteral("PRAGMA page_size=4096; CREATE TABLE t(b);"
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 990)"
                   " INSERT INTO t SELECT randomblob(3900) FROM c;");

// A file that cannot be opened gives the same empty array as an empty file, so the tests compare
// with content that is not empty.
QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TDatabaseBackupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void CompletesABareNameWithTheInitialFolder_data();
    void CompletesABareNameWithTheInitialFolder();
    void StartNeedsAName();
    void AsksBeforeOverwriting_data();
    void AsksBeforeOverwriting();
    void FailsWhenTheTargetCannotBeDeleted();
    void RefusesTheDatabasesOwnFile_data();
    void RefusesTheDatabasesOwnFile();
    void CopiesAllPagesWithThrottledDisplays();
    void CancelHalfwayLeavesNoFile();
    void LockedSourceNeverShowsCompleteAndCancels();
    void EngineErrorLeavesNoFile();
    void EmptyDatabaseEndsComplete();
};

// A folder is put before a bare name only: a separator already there is not doubled, a name with a
// folder stays as it is, and an empty name stays empty instead of turning into the folder.
void TDatabaseBackupTest::CompletesABareNameWithTheInitialFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("completed");
    QTest::newRow("bare name") << "copy.db"
                               << "/home/user/backups"
                               << "/home/user/backups/copy.db";
    QTest::newRow("folder with separator") << "copy.db"
                                           << "/backups/"
                                           << "/backups/copy.db";
    QTest::newRow("name with folder") << "/tmp/copy.db"
                                      << "/backups"
                                      << "/tmp/copy.db";
    QTest::newRow("empty") << ""
                           << "/backups"
                           << "";
}

void TDatabaseBackupTest::CompletesABareNameWithTheInitialFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, completed);
    // Nothing is copied in this test. Show alone completes the name and sets the button, so an
    // empty memory database will do.
    auto db = OpenMemoryDatabase();
    TFakeBackupView view;
    view.Name = name;
    view.Folder = folder;
    TDatabaseBackup backup(*db, view);
    backup.Show();
    QCOMPARE(view.Name, completed);
    QCOMPARE(view.StartEnabled, !completed.isEmpty());
}

void TDatabaseBackupTest::StartNeedsAName()
{
    TTestDatabaseFile source(QStringLiteral("CREATE TABLE t(x);"));
    TFakeBackupView view;
    TDatabaseBackup backup(*source.Database, view);
    backup.Show();
    QVERIFY(!backup.CanStart());
    QVERIFY(!view.StartEnabled);
    // Without a name Start returns without a text shown and without an error.
    backup.Start();
    QVERIFY(view.Texts.isEmpty());
    view.Name = source.Folder.filePath("copy.db");
    // The name was changed behind the backup's back, so the button follows only once the controls
    // are updated.
    backup.UpdateControls();
    QVERIFY(view.StartEnabled);
}

void TDatabaseBackupTest::AsksBeforeOverwriting_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the file") << false;
    QTest::newRow("Yes replaces it") << true;
}

void TDatabaseBackupTest::AsksBeforeOverwriting()
{
    QFETCH(bool, yes);
    TTestDatabaseFile source(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
    const QString target = source.Folder.filePath("copy.db");
    {
        // The block closes the file and so writes its content before the backup finds it.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("user data");
    }
    TFakeBackupView view;
    view.Name = target;
    view.Answer = yes;
    TDatabaseBackup backup(*source.Database, view);
    backup.Show();
    backup.Start();
    // The comparison with a list of one also shows that the question is asked just once.
    QCOMPARE(view.Questions, QStringList{"Overwrite existing file?"});
    if (yes) {
        // A SQLite database file begins with these words, so the user's bytes are gone and a
        // database stands in their place.
        QVERIFY(Contents(target).startsWith("SQLite format 3"));
        QCOMPARE(view.Text, QString("Backup complete!"));
    } else {
        QCOMPARE(Contents(target), QByteArray("user data"));
        QVERIFY(view.Texts.isEmpty());
    }
}

void TDatabaseBackupTest::FailsWhenTheTargetCannotBeDeleted()
{
    TTestDatabaseFile source(QStringLiteral("CREATE TABLE t(x);"));
    const QString target = source.Folder.filePath("folder.db");
    // A folder that holds another folder cannot be deleted as a file, which makes the deletion
    // fail whatever rights the test runs with.
    QVERIFY(QDir().mkpath(target + "/inside"));
    TFakeBackupView view;
    view.Name = target;
    view.Answer = true;
    TDatabaseBackup backup(*source.Database, view);
    backup.Show();
    QCOMPARE(RaisedMessage([&] { backup.Start(); }), "Could not delete file " + target);
    QVERIFY(QFileInfo(target).isDir());
    // The error leaves Start as an exception, and the backup must not count as running afterwards.
    QVERIFY(!backup.Running());
}

// The rows carry a keyword rather than a path, because the temporary folder is not known until the
// test makes its database.
void TDatabaseBackupTest::RefusesTheDatabasesOwnFile_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("the same path") << "same";
    QTest::newRow("another spelling") << "dotted";
    QTest::newRow("a symlink") << "link";
}

void TDatabaseBackupTest::RefusesTheDatabasesOwnFile()
{
    QFETCH(QString, spelling);
    TTestDatabaseFile source(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (42);"));
    QString target = source.FileName;
    if (spelling == "dotted")
        target = source.Folder.path() + "/./data.db";
    if (spelling == "link") {
        target = source.Folder.filePath("link.db");
        QVERIFY(QFile::link(source.FileName, target));
    }
    const QByteArray before = Contents(source.FileName);
    TFakeBackupView view;
    view.Name = target;
    // With a yes prepared, only the refusal itself can keep the source from being overwritten.
    view.Answer = true;
    TDatabaseBackup backup(*source.Database, view);
    backup.Show();
    backup.Start();
    // The source is recognised before the overwrite question, by the file and not by the spelling
    // of its path: the dotted path and the symlink are refused like the plain one.
    QVERIFY(view.Questions.isEmpty());
    QCOMPARE(view.Notices, QStringList{"The backup cannot be written over the database it copies."});
    QCOMPARE(view.Kinds.first(), IBackupView::TNotice::Warning);
    QCOMPARE(Contents(source.FileName), before);
    // An empty error text means that the statement could be prepared, so the source still opens as
    // a database and has its table.
    QCOMPARE(TTestSQLiteConnection(source.FileName).PrepareError("SELECT x FROM t"), QString());
}

void TDatabaseBackupTest::CopiesAllPagesWithThrottledDisplays()
{
    TTestDatabaseFile source(LargeSetup);
    const QString target = source.Folder.filePath("copy.db");
    TFakeBackupView view;
    view.Name = target;
    TDatabaseBackup backup(*source.Database, view);
    qint64 now = 0;
    QList<qint64> displays;
    // Each reading of the clock moves it on by 60, so time depends on the number of readings and
    // not on the speed of the machine.
    backup.SetClock([&] { return now += 60; });
    view.OnEvents = [&] {
        // Records the time of an event pass in which a new text has appeared since the last one
        // recorded. The checks after it hold on each pass, that is while the copy is running.
        if (displays.size() < view.Texts.size())
            displays.append(now);
        QVERIFY(!view.CloseEnabled);
        QCOMPARE(view.StartCaption, QString("Cancel"));
        QVERIFY(!backup.CanClose());
    };
    backup.Show();
    backup.Start();
    QCOMPARE(view.Text, QString("Backup complete!"));
    // Two blobs of 3900 bytes do not fit into one page of 4096, so 990 rows need at least 990
    // pages.
    QVERIFY(view.Maximum >= 990);
    QCOMPARE(view.Position, view.Maximum);
    QVERIFY(view.Texts.size() >= 2);
    QVERIFY(view.Texts.first().startsWith("Copying "));
    // The times are multiples of 60, so the smallest gap that passes is 240, four readings. The
    // last recorded display is left out, since the end of the copy need not wait for the interval.
    for (int i = 1; i + 1 < displays.size(); ++i)
        QVERIFY(displays.at(i) - displays.at(i - 1) >= 200);
    QCOMPARE(view.StartCaption, QString("Start"));
    QVERIFY(view.CloseEnabled);
    QVERIFY(!view.Busy);
    QVERIFY(backup.CanClose());
    // The copy is a whole database with the table of the source.
    QCOMPARE(TTestSQLiteConnection(target).Exec("PRAGMA integrity_check; SELECT count(*) FROM t;"), QString());
    QCOMPARE(QFileInfo(target).size(), QFileInfo(source.FileName).size());
}

void TDatabaseBackupTest::CancelHalfwayLeavesNoFile()
{
    TTestDatabaseFile source(LargeSetup);
    const QString target = source.Folder.filePath("copy.db");
    TFakeBackupView view;
    view.Name = target;
    TDatabaseBackup backup(*source.Database, view);
    view.OnEvents = [&] {
        // Acts on one pass only. The copy has about 1000 pages, so it is still under way on the
        // second pass, and this nested call of Start cancels it instead of beginning another.
        if (view.EventPasses == 2)
            backup.Start(); // the button reads "Cancel" now
    };
    backup.Show();
    backup.Start();
    QCOMPARE(view.Notices, QStringList{"Backup operation was canceled."});
    QCOMPARE(view.Kinds.first(), IBackupView::TNotice::Information);
    QVERIFY(!QFileInfo::exists(target));
    // Neither the half-written copy nor its rollback journal may stay behind.
    QVERIFY(!QFileInfo::exists(target + "-journal"));
    // After a cancel the bar and the text go back to their empty state, as if no backup had begun.
    QCOMPARE(view.Position, 0);
    QCOMPARE(view.Text, QString());
    QVERIFY(!view.Texts.contains("Backup complete!"));
    QCOMPARE(view.StartCaption, QString("Start"));
}

void TDatabaseBackupTest::LockedSourceNeverShowsCompleteAndCancels()
{
    TTestDatabaseFile source(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
    TTestSQLiteConnection holder(source.FileName);
    // The open exclusive transaction keeps the source from being read, so the copy cannot get
    // ahead and has to keep handling events while it waits.
    QCOMPARE(holder.Exec("BEGIN EXCLUSIVE; INSERT INTO t VALUES (2);"), QString());
    const QString target = source.Folder.filePath("copy.db");
    TFakeBackupView view;
    view.Name = target;
    TDatabaseBackup backup(*source.Database, view);
    view.OnEvents = [&] {
        // Cancelling from the third pass is what ends the wait, as the lock is not released until
        // after Start has returned.
        if (view.EventPasses == 3)
            backup.Start();
    };
    backup.Show();
    backup.Start();
    QVERIFY(!view.Texts.contains("Backup complete!"));
    QCOMPARE(view.Notices, QStringList{"Backup operation was canceled."});
    QVERIFY(!QFileInfo::exists(target));
    holder.Exec("ROLLBACK;");
}

void TDatabaseBackupTest::EngineErrorLeavesNoFile()
{
    TTestDatabaseFile source(QStringLiteral("CREATE TABLE t(x);"));
    // The folder in this path does not exist, so SQLite cannot create the target in it.
    const QString target = source.Folder.filePath("missing/copy.db");
    TFakeBackupView view;
    view.Name = target;
    TDatabaseBackup backup(*source.Database, view);
    backup.Show();
    // Without this flag the test would also pass if Start raised nothing at all.
    bool raised = false;
    try {
        backup.Start();
    } catch (const ESQLiteException &error) {
        raised = true;
        QCOMPARE(error.ErrorCode(), 14); // SQLITE_CANTOPEN
        QVERIFY(!error.Message().isEmpty());
    }
    QVERIFY(raised);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(view.Notices.isEmpty());
    // The view must be usable again although Start was left by an exception.
    QCOMPARE(view.StartCaption, QString("Start"));
    QVERIFY(view.CloseEnabled);
}

void TDatabaseBackupTest::EmptyDatabaseEndsComplete()
{
    QTemporaryDir folder;
    const QString empty = folder.filePath("empty.db");
    // SQLite takes a file of no bytes for a valid database without pages.
    QFile(empty).open(QIODevice::WriteOnly);
    auto db = OpenDatabase(empty);
    TFakeBackupView view;
    view.Name = folder.filePath("copy.db");
    TDatabaseBackup backup(*db, view);
    backup.Show();
    backup.Start();
    QCOMPARE(view.Text, QString("Backup complete!"));
    // Even with no page to copy the bar has to end full, and on a maximum above 0, so that
    // complete does not appear beside an empty bar.
    QCOMPARE(view.Position, view.Maximum);
    QVERIFY(view.Maximum > 0);
}

QTEST_GUILESS_MAIN(TDatabaseBackupTest)
#include "TDatabaseBackupTest.moc"
