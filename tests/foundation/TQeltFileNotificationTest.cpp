/*
 * Exercises a file system watcher in two ways: by calling NotifyChange directly to see how a burst
 * of messages becomes one OnChanged call, and by changing real files in temporary folders while
 * the watcher runs. TCountingNotification counts both stages, so a test can show that no message
 * was sent and not merely that no change was raised. The data rows describe file changes and
 * options as short texts, which Act and OptionsFrom turn into calls. Tests that expect a report
 * from a real file wait for IsWatching before they act, because an earlier change could go unseen.
 */
#include "foundation/TQeltFileNotification.h"

#include <QTest>

using namespace Tallowin;

namespace {

// Counts change messages as well as OnChanged, so a test can tell what the watcher thread sent.
class TCountingNotification : public TQeltFileNotification
{
public:
    // Raised in ChangeNotified, ahead of the merging: after a burst of 50 it is 50 while Changes
    // is 1.
    int Messages = 0;
    int Changes = 0;

    TCountingNotification()
    {
        SetOnChanged([this](TQeltFileNotification &sender) {
            QVERIFY(&sender == this);
            ++Changes;
        });
    }

protected:
    // Counts first, then hands on to the base class; without that call the messages would be
    // counted but the normal handling that leads to OnChanged would be cut off.
    void ChangeNotified() override
    {
        ++Messages;
        TQeltFileNotification::ChangeNotified();
    }
};

// Creates the file when missing and empties it otherwise. The QFile destructor flushes and closes
// it, so the content is written out when the function returns. A failed QVERIFY2 returns from this
// helper, not from the test that called it.
void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
}

// How long a test waits to show that a change is not reported.
constexpr int QuietMs = 150;

// Turns a comma-separated list into option flags: "filename,dirname,lastwrite" sets three. An
// empty text gives no flags, and an unknown name is skipped without a report, so a misspelt row
// would run with fewer options.
TQeltFileNotifyOptions OptionsFrom(const QString &text)
{
    TQeltFileNotifyOptions options;
    const QStringList names = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (name == "filename")
            options |= TQeltFileNotifyOption::foNotifyFilename;
        else if (name == "dirname")
            options |= TQeltFileNotifyOption::foNotifyDirname;
        else if (name == "attributes")
            options |= TQeltFileNotifyOption::foNotifyAttributes;
        else if (name == "size")
            options |= TQeltFileNotifyOption::foNotifySize;
        else if (name == "lastwrite")
            options |= TQeltFileNotifyOption::foNotifyLastWrite;
    }
    return options;
}

// Does one change to the test folder: "create a", "delete a", "write a", "mkdir d", "chmod a", ...
void Act(const QDir &dir, const QString &action)
{
    // The action splits at the first space: "create d/b" gives the verb "create" and the path d/b
    // inside dir. The path section runs to the end of the text, so further spaces stay part of it.
    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const QString path = dir.filePath(action.section(QLatin1Char(' '), 1));
    // Both verbs truncate the file; "write" then puts in 11 bytes. A watched file that held "old"
    // thus grows from 3 to 11 bytes, which the row asking for size relies on.
    if (verb == "create" || verb == "write")
        WriteFile(path, verb == "create" ? QByteArray() : QByteArray("new content"));
    else if (verb == "delete")
        QVERIFY(QFile::remove(path));
    else if (verb == "rename")
        QVERIFY(QFile::rename(path, path + QStringLiteral(".renamed")));
    else if (verb == "mkdir")
        QVERIFY(QDir().mkpath(path));
    else if (verb == "chmod")
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    else
        QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
}

} // namespace

class TQeltFileNotificationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void CoalescesABurstOfMessagesIntoOneChange_data()
    {
        QTest::addColumn<int>("burst");
        QTest::newRow("one message") << 1;
        QTest::newRow("five messages") << 5;
        QTest::newRow("fifty messages") << 50;
    }
    void CoalescesABurstOfMessagesIntoOneChange()
    {
        QFETCH(int, burst);
        TCountingNotification watcher;
        // The loop does not return to the event loop, so the whole burst is in before a timer can
        // fire; QTRY_COMPARE then processes events until the single change arrives.
        for (int i = 0; i < burst; ++i)
            watcher.NotifyChange();
        QTRY_COMPARE(watcher.Changes, 1);
        QCOMPARE(watcher.Messages, burst);
        // The timer switched itself off: nothing follows.
        QTest::qWait(20);
        QCOMPARE(watcher.Changes, 1);
        watcher.NotifyChange();
        QTRY_COMPARE(watcher.Changes, 2);
    }

    void StartsStoppedWithTheDefaultOptions()
    {
        TQeltFileNotification watcher;
        QVERIFY(!watcher.Enabled());
        QVERIFY(!watcher.Subtree());
        QCOMPARE(watcher.Options(), TQeltFileNotifyOptions(TQeltFileNotifyOption::foNotifyFilename) |
                                        TQeltFileNotifyOption::foNotifyDirname |
                                        TQeltFileNotifyOption::foNotifyLastWrite);
    }

    void KeepsEitherAFolderOrAFile_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("fileName");
        // Setting one kind clears the other: after "dir:/a" and "file:/b/c" the directory is empty
        // and the file name is /b/c.
        QTest::newRow("folder then file") << QStringList{"dir:/a", "file:/b/c"} << ""
                                          << "/b/c";
        QTest::newRow("file then folder") << QStringList{"file:/b/c", "dir:/a"} << "/a"
                                          << "";
        QTest::newRow("same file again keeps it") << QStringList{"file:/b/c", "file:/b/c"} << ""
                                                  << "/b/c";
    }
    void KeepsEitherAFolderOrAFile()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, directory);
        QFETCH(QString, fileName);
        TQeltFileNotification watcher;
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("dir:")))
                watcher.SetDirectory(step.mid(4));
            else
                watcher.SetFileName(step.mid(5));
        }
        QCOMPARE(watcher.Directory(), directory);
        QCOMPARE(watcher.FileName(), fileName);
    }

    void ReportsFolderChangesTheOptionsAskFor_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("subtree");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("reported");
        const QString defaults = QStringLiteral("filename,dirname,lastwrite");
        QTest::newRow("file created") << QStringList{} << defaults << false << "create a" << true;
        QTest::newRow("file deleted") << QStringList{"create a"} << defaults << false << "delete a" << true;
        QTest::newRow("file renamed") << QStringList{"create a"} << defaults << false << "rename a" << true;
        QTest::newRow("file written") << QStringList{"create a"} << defaults << false << "write a" << true;
        QTest::newRow("file written, names only")
            << QStringList{"create a"} << "filename" << false << "write a" << false;
        QTest::newRow("folder created") << QStringList{} << defaults << false << "mkdir d" << true;
        QTest::newRow("folder created, file names only") << QStringList{} << "filename" << false << "mkdir d" << false;
        QTest::newRow("file in a subfolder, no subtree")
            << QStringList{"mkdir d"} << defaults << false << "create d/b" << false;
        // Same action as in the row before; the subtree flag alone turns it from silent to
        // reported.
        QTest::newRow("file in a subfolder, subtree")
            << QStringList{"mkdir d"} << defaults << true << "create d/b" << true;
        QTest::newRow("permissions, attributes asked")
            << QStringList{"create a"} << "attributes" << false << "chmod a" << true;
        QTest::newRow("permissions, not asked") << QStringList{"create a"} << defaults << false << "chmod a" << false;
    }
    void ReportsFolderChangesTheOptionsAskFor()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, options);
        QFETCH(bool, subtree);
        QFETCH(QString, action);
        QFETCH(bool, reported);
        QTemporaryDir temp;
        const QDir dir(temp.path());
        // The setup runs before the watcher exists, so these changes cannot be counted.
        for (const QString &step : setup)
            Act(dir, step);
        // Created after temp, so it is destroyed first and the folder is removed once the watcher
        // is gone.
        TCountingNotification watcher;
        watcher.SetDirectory(temp.path());
        watcher.SetOptions(OptionsFrom(options));
        watcher.SetSubtree(subtree);
        watcher.SetEnabled(true);
        QVERIFY(watcher.Enabled());
        // Enabled() is expected at once, but the watch itself is polled for; acting before it
        // stands could lose the change.
        QTRY_VERIFY(watcher.IsWatching());
        Act(dir, action);
        if (reported) {
            // One action may cause several messages, as a write truncates the file and then fills
            // it, so the test asks for at least one change and not exactly one.
            QTRY_VERIFY(watcher.Changes >= 1);
        } else {
            QTest::qWait(QuietMs);
            QCOMPARE(watcher.Messages, 0);
            QCOMPARE(watcher.Changes, 0);
        }
    }

    void ReportsOnlyChangesOfTheWatchedFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("reported");
        const QString defaults = QStringLiteral("filename,dirname,lastwrite");
        QTest::newRow("file written") << true << defaults << "write watched" << true;
        QTest::newRow("file written, size asked") << true << "size"
                                                  << "write watched" << true;
        QTest::newRow("file deleted") << true << defaults << "delete watched" << true;
        QTest::newRow("file deleted, size only asked") << true << "size"
                                                       << "delete watched" << true;
        // The file need not exist when the watch starts; its folder does.
        QTest::newRow("file appears") << false << defaults << "create watched" << true;
        QTest::newRow("other file created") << true << defaults << "create other" << false;
        QTest::newRow("folder created beside it") << true << defaults << "mkdir sub" << false;
        QTest::newRow("permissions, not asked") << true << defaults << "chmod watched" << false;
        QTest::newRow("permissions, attributes asked") << true << "attributes"
                                                       << "chmod watched" << true;
    }
    void ReportsOnlyChangesOfTheWatchedFile()
    {
        QFETCH(bool, exists);
        QFETCH(QString, options);
        QFETCH(QString, action);
        QFETCH(bool, reported);
        QTemporaryDir temp;
        const QDir dir(temp.path());
        if (exists)
            WriteFile(dir.filePath(QStringLiteral("watched")), "old");
        // Written before the start, so the later writes touch an existing file beside the watched
        // one. In the rows that expect silence they must leave Messages at 0.
        WriteFile(dir.filePath(QStringLiteral("busy")), "x");
        TCountingNotification watcher;
        watcher.SetFileName(dir.filePath(QStringLiteral("watched")));
        watcher.SetOptions(OptionsFrom(options));
        watcher.Start();
        QTRY_VERIFY(watcher.IsWatching());
        // Unrelated traffic in the same folder first.
        for (int i = 0; i < 5; ++i)
            Act(dir, QStringLiteral("write busy"));
        Act(dir, action);
        if (reported) {
            QTRY_VERIFY(watcher.Changes >= 1);
        } else {
            QTest::qWait(QuietMs);
            QCOMPARE(watcher.Messages, 0);
        }
    }

    void ReportsNothingOnceStopped()
    {
        QTemporaryDir temp;
        TCountingNotification watcher;
        watcher.SetDirectory(temp.path());
        watcher.Start();
        QTRY_VERIFY(watcher.IsWatching());
        // Start() switched the watcher on, and SetEnabled(false) must undo it. The checks below do
        // not poll, so the watch has to be over by the time this call returns.
        watcher.SetEnabled(false);
        QVERIFY(!watcher.Enabled());
        QVERIFY(!watcher.IsWatching());
        WriteFile(QDir(temp.path()).filePath(QStringLiteral("a")), "x");
        QTest::qWait(QuietMs);
        QCOMPARE(watcher.Messages, 0);
    }

    void KeepsWatchingTheOldFolderUntilRestarted()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        TCountingNotification watcher;
        watcher.SetDirectory(first.path());
        watcher.Start();
        QTRY_VERIFY(watcher.IsWatching());
        // Changing the directory of a running watcher does not move the watch: the write to the
        // first folder is still reported, and the second folder is watched after Stop and Start.
        watcher.SetDirectory(second.path());
        WriteFile(QDir(first.path()).filePath(QStringLiteral("a")), "x");
        QTRY_VERIFY(watcher.Changes >= 1);
        watcher.Stop();
        // Let messages already on their way arrive before counting.
        QTest::qWait(20);
        // A restart is not expected to reset the count, so the write to the second folder is
        // measured against this number.
        const int beforeRestart = watcher.Changes;
        watcher.Start();
        QTRY_VERIFY(watcher.IsWatching());
        WriteFile(QDir(second.path()).filePath(QStringLiteral("b")), "x");
        QTRY_VERIFY(watcher.Changes > beforeRestart);
    }

    void QuietlyWatchesNothingWhenTheFolderIsMissing()
    {
        QTemporaryDir temp;
        TCountingNotification watcher;
        watcher.SetDirectory(QDir(temp.path()).filePath(QStringLiteral("missing")));
        watcher.Start();
        QVERIFY(watcher.Enabled());
        QTest::qWait(QuietMs);
        QVERIFY(!watcher.IsWatching());
        // The watcher is enabled but has no watch, and creating the folder afterwards must neither
        // bring the watch to life nor send a message.
        QVERIFY(QDir().mkpath(watcher.Directory()));
        QTest::qWait(QuietMs);
        QCOMPARE(watcher.Messages, 0);
        watcher.Stop();
    }
};

// Runs with a QCoreApplication, which supplies the event handling the waits depend on.
QTEST_GUILESS_MAIN(TQeltFileNotificationTest)
#include "TQeltFileNotificationTest.moc"
