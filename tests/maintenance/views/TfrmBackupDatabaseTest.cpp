/*
 * Drives the backup window against temporary source databases, with a fake open dialog for
 * browsing and a recorder in place of the message boxes. The view services are installed once for
 * the run, while the recorder is replaced before each test, so its lists hold the messages of one
 * test. The tests set a target through the window or its controls, click Start and read back
 * button states and recorded messages. The copy is expected to process events while it runs, which
 * is how one test gets to act in the middle of it.
 */
#include "maintenance/views/TfrmBackupDatabase.h"

#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "support/views/TFakeOpenDialog.h"
#include "support/views/TFakeViewServices.h"
#include "ui/IMessageDialog.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Each 3900 byte blob leaves no room for a second one on a 4096 byte page, so the 990 rows spread
// over at least 990 pages, roughly 4 MB. That keeps the copy going long enough to be interrupted.
// The page size has to be set before the table is created, since it does not change a database
// that already has content.
const QString LargeSetup =
    QStringLiteral("PRAGMA page_size=4096; CREATE TABLE t(b);"
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 990)"
                   " INSERT INTO t SELECT randomblob(3900) FROM c;");

} // namespace

class TfrmBackupDatabaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
    }
    // Qt Test calls this before every test function and data row. A fresh recorder is what lets a
    // test compare the complete list of messages.
    void init()
    {
        FMessages = std::make_shared<TRecordingMessageDialog>();
        SetMessageDialog(FMessages);
    }
    void cleanupTestCase()
    {
        SetMessageDialog(nullptr);
        UseUxGuide({});
    }

    void ShowsItsControls();
    void BrowseStartsInTheFolderOfTheDialogsFile();
    void CannotBeClosedWhileCopying();
    void AsksAndNotifiesWithTypesAndButtons_data();
    void AsksAndNotifiesWithTypesAndButtons();

private:
    std::shared_ptr<TRecordingMessageDialog> FMessages;
};

void TfrmBackupDatabaseTest::ShowsItsControls()
{
    TTestDatabaseFile source(QStringLiteral("CREATE TABLE t(x);"));
    auto dialog = std::make_shared<TFakeOpenDialog>();
    TfrmBackupDatabase form(*source.Database, dialog);
    form.show();
    QApplication::processEvents();
    QCOMPARE(form.windowTitle(), QString("Backup database"));
    QCOMPARE(form.findChild<TQeltLabel *>("lblSaveAs")->Caption(), QString("Save to:"));
    QCOMPARE(form.findChild<TQeltEdit *>("edFileName")->Text(), QString());
    auto *start = form.findChild<TQeltButton *>("btnStart");
    auto *close = form.findChild<TQeltButton *>("btnClose");
    QCOMPARE(start->Caption(), QString("Start"));
    QCOMPARE(close->Caption(), QString("Close"));
    QVERIFY(!start->isEnabled());
    QVERIFY(start->x() < close->x());
    // A name typed into the edit is enough to enable Start; no such file has to exist.
    form.findChild<TQeltEdit *>("edFileName")->SetText("copy.db");
    QVERIFY(start->isEnabled());
}

void TfrmBackupDatabaseTest::BrowseStartsInTheFolderOfTheDialogsFile()
{
    TTestDatabaseFile source(QStringLiteral("CREATE TABLE t(x);"));
    auto dialog = std::make_shared<TFakeOpenDialog>();
    // The old and the chosen folder differ, so the start folder is proved to come from the
    // dialog's previous file and not from the file picked.
    dialog->FileName = "/data/old/last.db";
    dialog->Chosen = "/data/new/copy.db";
    TfrmBackupDatabase form(*source.Database, dialog);
    form.show();
    form.findChild<TQeltButton *>("btnFileName")->click();
    QCOMPARE(dialog->InitialDirAtExecute, QString("/data/old"));
    QCOMPARE(form.FileName(), QString("/data/new/copy.db"));
    QVERIFY(form.findChild<TQeltButton *>("btnStart")->isEnabled());
}

void TfrmBackupDatabaseTest::CannotBeClosedWhileCopying()
{
    TTestDatabaseFile source(LargeSetup);
    auto dialog = std::make_shared<TFakeOpenDialog>();
    TfrmBackupDatabase form(*source.Database, dialog);
    form.show();
    QApplication::processEvents();
    form.SetFileName(source.Folder.filePath("copy.db"));
    auto *start = form.findChild<TQeltButton *>("btnStart");
    QString captionMeanwhile;
    // The starting values are the opposite of what is expected, so the checks fail if the timer
    // below never fires during the copy.
    bool closeEnabledMeanwhile = true;
    bool visibleAfterClose = false;
    // Queued before Start is clicked, so it fires once the copy processes events, inside the click
    // below. The locals captured by reference are still alive then.
    QTimer::singleShot(0, &form, [&] {
        captionMeanwhile = start->Caption();
        closeEnabledMeanwhile = form.findChild<TQeltButton *>("btnClose")->isEnabled();
        form.close();
        visibleAfterClose = form.isVisible();
        start->click(); // Cancel
    });
    // Returns when the copy has ended, here by the cancel from the timer, so the results can be
    // read without waiting.
    start->click();
    QCOMPARE(captionMeanwhile, QString("Cancel"));
    QVERIFY(!closeEnabledMeanwhile);
    QVERIFY(visibleAfterClose);
    QCOMPARE(start->Caption(), QString("Start"));
    // Comparing the whole list also proves that the refused close showed no message of its own.
    QCOMPARE(FMessages->Texts, QStringList{"Backup operation was canceled."});
    // A canceled copy must leave no partial file behind.
    QVERIFY(!QFileInfo::exists(source.Folder.filePath("copy.db")));
    QVERIFY(form.close());
}

// Types and buttons travel as int, so the columns need no metatype of their own. A %1 in the text
// stands for the target path, which is known only once the test has made its folder.
void TfrmBackupDatabaseTest::AsksAndNotifiesWithTypesAndButtons_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("buttons");
    QTest::newRow("overwrite") << "existing"
                               << "Overwrite existing file?" << int(TMsgDlgType::mtWarning)
                               << int(TMsgDlgButtons(TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo));
    QTest::newRow("not deletable") << "folder"
                                   << "Could not delete file %1" << int(TMsgDlgType::mtError)
                                   << int(TMsgDlgButtons(TMsgDlgBtn::mbOK));
    QTest::newRow("own file") << "own"
                              << "The backup cannot be written over the database it copies."
                              << int(TMsgDlgType::mtWarning) << int(TMsgDlgButtons(TMsgDlgBtn::mbOK));
}

void TfrmBackupDatabaseTest::AsksAndNotifiesWithTypesAndButtons()
{
    QFETCH(QString, situation);
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(int, buttons);
    TTestDatabaseFile source(QStringLiteral("CREATE TABLE t(x);"));
    QString target = source.Folder.filePath("copy.db");
    if (situation == "existing") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (situation == "folder") {
        // A folder that is not empty cannot be removed as a file, which forces the delete to fail.
        // The Yes gets past the overwrite question, so the error and not the question is the last
        // message.
        QVERIFY(QDir().mkpath(target + "/inside"));
        FMessages->Answer = TModalResult::mrYes;
    } else {
        target = source.FileName;
    }
    TfrmBackupDatabase form(*source.Database, std::make_shared<TFakeOpenDialog>());
    form.show();
    form.SetFileName(target);
    form.findChild<TQeltButton *>("btnStart")->click();
    // Only the last message counts, as the folder case asks before it fails. The path is filled in
    // just where the text has a marker, because arg() warns about a text without one.
    QCOMPARE(FMessages->Texts.last(), text.contains("%1") ? text.arg(target) : text);
    QCOMPARE(int(FMessages->Types.last()), type);
    QCOMPARE(int(FMessages->Buttons.last()), buttons);
}

QTEST_MAIN(TfrmBackupDatabaseTest)
#include "TfrmBackupDatabaseTest.moc"
