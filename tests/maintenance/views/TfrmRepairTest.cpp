// The repair window as a user meets it: destination, "...", the overwrite and stop questions, a
// run on a damaged file with its log and bar, what the estimate learns, errors, in place, closing.
#include "maintenance/views/TfrmRepair.h"

#include "MessageBoxAnswer.h"
#include "RebuildWindowTestSupport.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/TServices.h"
#include "maintenance/EstimateTestSupport.h"
#include "support/views/TFakeOpenDialog.h"
#include "support/views/TFakeViewServices.h"
#include "ui/IOpenDialog.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// One dialog shared by the tests and the window: a test sets the answer beforehand and reads
// afterwards what it was given. The reference lets initTestCase fill the pointer.
std::shared_ptr<TFakeOpenDialog> &OpenDialog()
{
    static std::shared_ptr<TFakeOpenDialog> dialog;
    return dialog;
}

// Counts what reaches the application's exception handler; init sets it back before each test and
// data row.
int HandledErrors = 0;

// Handed to the window before it is shown and expected back unchanged in the save dialog.
const QString Filter = QStringLiteral("SQLite databases|*.db;*.db3|All files|*.*");

/// 5,000 rows in "big", 400 in "small", and "hurt" with a zeroed page in its middle.
const QString DamagedSetup =
    QStringLiteral("create table big(id integer primary key, v text);"
                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000)"
                   " insert into big(v) select 'row ' || i from n;"
                   "create table small(id integer primary key, v text);"
                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400)"
                   " insert into small(v) select 'row ' || i from n;"
                   "create table hurt(id integer primary key, b blob);"
                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < 60)"
                   " insert into hurt(b) select randomblob(600) from n;");

// The setup SQL runs first, then the callback spoils the finished file. The 60 blobs of 600 bytes
// make 36,000 bytes, about ten pages at SQLite's default size, so one zeroed page costs some rows
// of "hurt" and leaves the rest readable.
TRebuildTestFile DamagedFile()
{
    return MakeRebuildTestFile(DamagedSetup, QString(),
                               [](const QString &fileName) { return DamageTable(fileName, QStringLiteral("hurt")); });
}

/// Runs action on every pass of the event loop while it lives, in particular from inside a run.
class TDuringRun
{
public:
    // Works because a run lets the event loop turn while it copies; a zero-interval timer then
    // fires on each pass. An action that captures locals by reference needs them declared before
    // this object, so that they outlive it.
    explicit TDuringRun(std::function<void()> action)
    {
        QObject::connect(&FTimer, &QTimer::timeout, std::move(action));
        FTimer.start(0);
    }

private:
    QTimer FTimer;
};

/// The window shown over a file, with settings of its own.
struct TShownRepair
{
    explicit TShownRepair(const TRebuildTestFile &file)
        : File(file), Settings(std::make_shared<TFakeKeyValueSettings>()), Form(*File.Database, Settings)
    {
        Form.SetDatabaseFileFilter(Filter);
        Form.show();
    }

    // The memo keeps one text block for each line, so the result can be compared directly with
    // Log().Lines(). An empty document still has one block and gives one empty line, not an empty
    // list.
    QStringList MemoLines() const
    {
        QStringList lines;
        for (QTextBlock block = Form.LogMemo()->document()->begin(); block.isValid(); block = block.next())
            lines.append(block.text());
        return lines;
    }

    TRebuildTestFile File;
    std::shared_ptr<TFakeKeyValueSettings> Settings;
    // Last on purpose: the window uses the file's database and the settings, and is destroyed
    // before either of them.
    TfrmRepair Form;
};

} // namespace

// A click on Start returns only when the run has ended, so the tests have two viewpoints: a
// TDuringRun action looks at or acts on the window while it works, and the lines after the click
// check what is left behind. Questions are answered by AnswerNextBox, which has to be called
// before the click that raises them.
class TfrmRepairTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 16));
        OpenDialog() = std::make_shared<TFakeOpenDialog>();
        // The factory hands out the shared dialog instead of a new one; otherwise the window would
        // talk to an object the test cannot see.
        RegisterServiceFactory<TFakeOpenDialog, IOpenDialog>([] { return OpenDialog(); });
        SetApplicationExceptionHandler([](std::exception_ptr) { ++HandledErrors; });
    }
    // The dialog is reset in place, so its answers and its count of executions start afresh for
    // every data row.
    void init()
    {
        HandledErrors = 0;
        *OpenDialog() = TFakeOpenDialog();
    }

    void ShowsTheDestinationTheLogAndTheBottomRow()
    {
        TShownRepair shown(MakeRebuildTestFile(QStringLiteral("create table t(v);")));
        TfrmRepair &form = shown.Form;
        // The sizes and positions below mean something only once the window has been laid out and
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Repair database"));
        QCOMPARE(form.PlacementKey(), QStringLiteral("Repair"));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form.DestinationGroup()->title(), QStringLiteral("Destination"));
        QCOMPARE(form.SameFileButton()->text(), QStringLiteral("Same file"));
        QCOMPARE(form.NewFileButton()->text(), QStringLiteral("New file:"));
        QVERIFY(form.NewFileButton()->isChecked());
        QCOMPARE(form.FileNameEdit()->Text(), QDir(shown.File.Folder).filePath(QStringLiteral("x_repaired.db")));
        QCOMPARE(form.FileNameButton()->Caption(), QStringLiteral("..."));
        QCOMPARE(form.LogGroup()->title(), QStringLiteral(" Log "));
        QVERIFY(form.LogMemo()->isReadOnly());
        QCOMPARE(form.LogMemo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(form.Log().IsEmpty());
        QCOMPARE(form.StartButton()->Caption(), QStringLiteral("Start"));
        QVERIFY(form.StartButton()->isEnabled());
        QVERIFY(form.CloseButton()->Cancel());
        // Close is both the Cancel and the Default button, so Esc and Enter lead to the same place
        // while nothing runs.
        QVERIFY(form.CloseButton()->Default());
        // isHidden() asks about the bar itself, so the check does not depend on whether the window
        // is visible.
        QVERIFY(form.ProgressBar()->isHidden());
        QVERIFY(form.ProgressBar()->isTextVisible());
        // 90 dialog units of 8 / 4 pixels; the log ten text boxes tall, four at the least.
        const int textBox = UxGuide().GetTextBoxHeight();
        QVERIFY(form.width() >= 180);
        QVERIFY(form.LogMemo()->height() >= 10 * textBox);
        QCOMPARE(form.LogMemo()->minimumHeight(), 4 * textBox);
        QVERIFY(form.StartButton()->x() < form.CloseButton()->x());
        // The buttons stand at the right: in a window 180 pixels wide, the right edge of Close
        // must lie beyond 135.
        QVERIFY(form.CloseButton()->geometry().right() > form.width() * 3 / 4);
    }

    void KeepsItsPlacementUnderItsKey()
    {
        auto placements = std::make_shared<TFakePlacementSettings>();
        UsePlacementSettings(placements);
        // Takes the fake out again even when a failed check leaves the test early, so later tests
        // do not store into it.
        const auto noPlacements = qScopeGuard([] { UsePlacementSettings(nullptr); });
        const TRebuildTestFile file = MakeRebuildTestFile(QStringLiteral("create table t(v);"));
        QSize stored;
        {
            // This window lives in a block of its own. Closing it writes the placement, and it is
            // gone before the second window reads that back.
            TfrmRepair form(*file.Database, std::make_shared<TFakeKeyValueSettings>());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(!form.PlacementApplied());
            // Moves away from the default size, so the match at the end can only come from the
            // stored placement.
            form.resize(form.width() + 120, form.height() + 60);
            stored = form.size();
            QVERIFY(form.close());
        }
        // One window closed once leaves one line, which begins with the placement key.
        QCOMPARE(placements->Lines.size(), 1);
        QVERIFY(placements->Lines.first().startsWith(QStringLiteral("Repair")));
        TfrmRepair again(*file.Database, std::make_shared<TFakeKeyValueSettings>());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(again.PlacementApplied());
        QCOMPARE(again.size(), stored);
    }

    // In the first row the edit names the database itself, yet Start is enabled, because "Same
    // file" ignores the edit. The last row reaches the database under another name, so comparing
    // the names as typed would not be enough.
    void EnablesStartForADestinationOtherThanTheDatabase_data()
    {
        QTest::addColumn<bool>("sameFile");
        QTest::addColumn<QString>("newFile");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("same file") << true << "x.db" << true;
        QTest::newRow("a new file") << false << "y.db" << true;
        QTest::newRow("an empty name") << false << "" << false;
        QTest::newRow("the database's own name") << false << "x.db" << false;
        QTest::newRow("the database through a link") << false << "link.db" << false;
    }
    void EnablesStartForADestinationOtherThanTheDatabase()
    {
        QFETCH(bool, sameFile);
        QFETCH(QString, newFile);
        QFETCH(bool, enabled);
        TShownRepair shown(MakeRebuildTestFile(QStringLiteral("create table t(v);")));
        TfrmRepair &form = shown.Form;
        // Creates link.db as a link to the database, in the same folder.
        QVERIFY(QFile::link(shown.File.FileName, QDir(shown.File.Folder).filePath(QStringLiteral("link.db"))));
        (sameFile ? form.SameFileButton() : form.NewFileButton())->click();
        // The empty name is passed on as it is, since QDir::filePath would turn it into the path
        // of the folder.
        form.FileNameEdit()->SetText(newFile.isEmpty() ? QString() : QDir(shown.File.Folder).filePath(newFile));
        // The 200 ms timer follows.
        QTRY_COMPARE(form.FileNameEdit()->isEnabled(), !sameFile);
        // Waits again, because this state also follows on the timer and not with the change of the
        // text.
        QTRY_COMPARE(form.StartButton()->isEnabled(), enabled);
        QCOMPARE(form.FileNameButton()->isEnabled(), !sameFile);
        if (enabled)
            return;
        // A click that comes before the timer runs nothing either.
        form.StartButton()->setEnabled(true);
        // The button had to be enabled by hand, as click() ignores a disabled one. The empty log
        // shows that the click checks the destination itself.
        form.StartButton()->click();
        QVERIFY(form.Log().IsEmpty());
    }

    void HandsTheSaveDialogTheNameTheFolderAndTheFilter_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("a file chosen") << "/elsewhere/z.db";
        QTest::newRow("cancelled") << "";
    }
    void HandsTheSaveDialogTheNameTheFolderAndTheFilter()
    {
        QFETCH(QString, chosen);
        TShownRepair shown(MakeRebuildTestFile(QStringLiteral("create table t(v);")));
        TfrmRepair &form = shown.Form;
        form.FileNameEdit()->SetText(QStringLiteral("typed.db"));
        // An empty choice plays the user who cancels.
        OpenDialog()->Chosen = chosen;
        QTest::mouseClick(form.FileNameButton(), Qt::LeftButton);
        const TFakeOpenDialog &dialog = *OpenDialog();
        QCOMPARE(dialog.Executions, 1);
        QVERIFY(dialog.IsSaveDialog);
        QCOMPARE(dialog.GivenFileName, QStringLiteral("typed.db"));
        // The typed name has no folder, so the dialog opens in the folder of the database.
        QCOMPARE(dialog.InitialDir, QFileInfo(shown.File.FileName).absolutePath());
        QCOMPARE(dialog.Filter, Filter);
        // The dialog gets the default options. The question about overwriting an existing file
        // comes from the window itself, on Start.
        QCOMPARE(dialog.Options, TOpenOptions());
        // Cancelling must leave the typed name alone and not clear it.
        QCOMPARE(form.FileNameEdit()->Text(), chosen.isEmpty() ? QStringLiteral("typed.db") : chosen);
    }

    void AnExistingTargetAnsweredNoRunsNothing()
    {
        TShownRepair shown(DamagedFile());
        TfrmRepair &form = shown.Form;
        const QString target = form.FileNameEdit()->Text();
        {
            // The block closes the file, so its content is on disk before the run could touch it.
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        QString question;
        // Set up first, because the click blocks until the box has been answered.
        AnswerNextBox(QStringLiteral("No"), &question);
        form.StartButton()->click();
        QCOMPARE(question, QStringLiteral("Overwrite existing file?"));
        QVERIFY(form.Log().IsEmpty());
        // No estimate was made, so the click ended before any preparation for the run.
        QVERIFY(form.Estimate() == nullptr);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The size or the mere existence of the file would not prove enough; the old content must
        // still be there.
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        QCOMPARE(HandledErrors, 0);
        QCOMPARE(form.StartButton()->Caption(), QStringLiteral("Start"));
    }

    void AFolderOfTheTargetsNameStopsTheClick()
    {
        TShownRepair shown(DamagedFile());
        TfrmRepair &form = shown.Form;
        const QString target = form.FileNameEdit()->Text();
        // A folder counts as an existing target, so the question comes up, but it cannot be
        // deleted as a file. That makes the step after "Yes" fail.
        QVERIFY(QDir().mkdir(target));
        QString question;
        AnswerNextBox(QStringLiteral("Yes"), &question);
        form.StartButton()->click();
        QCOMPARE(question, QStringLiteral("Overwrite existing file?"));
        QCOMPARE(form.Log().Lines(), QStringList(QStringLiteral("Could not delete file ") + target));
        QCOMPARE(shown.MemoLines(), form.Log().Lines());
        // The failure goes both ways: one line in the log and one call of the error handler.
        QCOMPARE(HandledErrors, 1);
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(form.Estimate() == nullptr);
        QVERIFY(form.ProgressBar()->isHidden());
    }

    // Follows one whole run on the damaged file: samples are taken while it copies, then the log,
    // the estimate and the controls are checked after the click has returned.
    void RepairsADamagedFileWithProgressLinesInPlaceOfEachOther()
    {
        TShownRepair shown(DamagedFile());
        TfrmRepair &form = shown.Form;
        QList<qsizetype> countsWhileCopying;
        bool barMoved = false;
        bool stopShown = false;
        bool destinationLocked = true;
        TDuringRun watch([&] {
            // The timer may also fire outside the run, when the caption and the groups have their
            // idle state.
            if (!form.Running())
                return;
            stopShown = form.StartButton()->Caption() == QStringLiteral("Stop");
            // Gathers with "and", so a single pass with the destination unlocked fails the test.
            destinationLocked = destinationLocked && !form.DestinationGroup()->isEnabled();
            // constLast() needs a list that is not empty, so this relies on the log having a line
            // as soon as the window is running.
            if (form.Log().Lines().constLast().startsWith(QStringLiteral("Copied ")))
                countsWhileCopying.append(form.LogMemo()->document()->blockCount());
            // A maximum of 100 means the bar shows a percentage. Qt draws a bar with a range of 0
            // to 0 as merely busy, and that would not count as having moved.
            if (form.ProgressBar()->maximum() == 100 && form.ProgressBar()->value() > 0)
                barMoved = true;
        });
        // Returns after the run, so everything below looks at the final state.
        form.StartButton()->click();

        QCOMPARE(HandledErrors, 0);
        const QStringList lines = form.Log().Lines();
        // Replacing the progress line must happen in the log and in the memo alike, or the two
        // would differ here.
        QCOMPARE(shown.MemoLines(), lines);
        const qsizetype big = lines.indexOf(QStringLiteral("Copying table big"));
        QVERIFY(big >= 0);
        // The progress line replaces itself, so only its last state is left between the heading
        // and the totals.
        QCOMPARE(lines.at(big + 1), QStringLiteral("Copied 5000 records."));
        QCOMPARE(lines.at(big + 2), QStringLiteral("Records copied: 5000, skipped: 0"));
        const qsizetype small = lines.indexOf(QStringLiteral("Copying table small"));
        QVERIFY(small >= 0);
        // 400 rows are too few for a progress line, so the totals follow the heading directly.
        QCOMPARE(lines.at(small + 1), QStringLiteral("Records copied: 400, skipped: 0"));
        // Looks for a whole line that is a single space; spaces inside other lines do not matter.
        QVERIFY(!lines.contains(QStringLiteral(" ")));
        // The zeroed page of "hurt" must cost at least one record; how many depends on the layout
        // of the file.
        QVERIFY(lines.filter(QStringLiteral("Skipped record")).size() >= 1);
        QVERIFY(lines.constLast().contains(
            QRegularExpression(QStringLiteral("^Total time: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))));
        // While "big" was copied its progress line stayed one line.
        QVERIFY(countsWhileCopying.size() >= 5);
        // True only when all samples are equal: 7, 7, 7 gives 3 of 3, but 7, 8, 8 gives 1 of 3. A
        // progress line appended each time would make the number of blocks grow.
        QCOMPARE(countsWhileCopying.count(countsWhileCopying.first()), countsWhileCopying.size());
        QVERIFY(stopShown);
        QVERIFY(destinationLocked);
        QVERIFY(barMoved);
        // The counted rows became the estimate's units, and the completed run taught it.
        QVERIFY(form.Estimate() != nullptr);
        // 5000 and 400 rows make 5400. "hurt" may add to that, but how many of its rows can be
        // counted is left open.
        QVERIFY(form.Estimate()->Units() >= 5400);
        QVERIFY(form.Estimate()->Done());
        QVERIFY(!shown.Settings->GetValues(QStringLiteral("ProgressEstimate.Repair")).isEmpty());
        QVERIFY(QFileInfo::exists(form.FileNameEdit()->Text()));
        // Afterwards: Start again, the bar hidden.
        QCOMPARE(form.StartButton()->Caption(), QStringLiteral("Start"));
        QVERIFY(form.ProgressBar()->isHidden());
        QVERIFY(!form.Running());
        QVERIFY(form.DestinationGroup()->isEnabled());
    }

    // "No" lets the run reach its end, which is "with problems" because the file is damaged, and a
    // run that ended teaches the estimate. "Yes" aborts it, and nothing is learned.
    void AsksBeforeStopping_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("learned");
        QTest::newRow("no, go on") << "No"
                                   << "Repair finished with problems" << true;
        QTest::newRow("yes, stop") << "Yes"
                                   << "Repair aborted!" << false;
    }
    void AsksBeforeStopping()
    {
        QFETCH(QString, answer);
        QFETCH(QString, ending);
        QFETCH(bool, learned);
        TShownRepair shown(DamagedFile());
        TfrmRepair &form = shown.Form;
        bool asked = false;
        QString question;
        TDuringRun watch([&] {
            // Waits for a progress line, so the question comes in the middle of copying a table.
            // The asked flag keeps it to one question.
            if (asked || !form.Running() || !form.Log().Lines().constLast().startsWith(QStringLiteral("Copied ")))
                return;
            // Must be set before the click: the box runs an event loop, in which this action is
            // called again while the first call is still waiting.
            asked = true;
            AnswerNextBox(answer, &question);
            form.StartButton()->click();
        });
        form.StartButton()->click();
        QVERIFY(asked);
        QCOMPARE(question, QStringLiteral("Stop repair?"));
        const QStringList lines = form.Log().Lines();
        // Exactly one ending may be logged, and the whole log is printed if that is not so.
        QVERIFY2(lines.filter(ending).size() == 1, qPrintable(lines.join(u'\n')));
        QCOMPARE(shown.Settings->GetValues(QStringLiteral("ProgressEstimate.Repair")).isEmpty(), !learned);
        // Stopping is the user's choice and does not count as an error.
        QCOMPARE(HandledErrors, 0);
    }

    void AnUnreadableSourceGoesToTheLogAndTheErrorHandler()
    {
        TShownRepair shown(DamagedFile());
        TfrmRepair &form = shown.Form;
        // The header is spoiled after the window has opened, so the failure comes from the run.
        // The helper returns a text that must be empty, which means it succeeded.
        QCOMPARE(SpoilHeader(shown.File.FileName), QString());
        form.StartButton()->click();
        QCOMPARE(HandledErrors, 1);
        QVERIFY2(form.Log().Lines().constLast().contains(QStringLiteral("not a database")),
                 qPrintable(form.Log().Text()));
        // A failed run must not teach the estimate, or its short time would spoil later
        // predictions.
        QVERIFY(shown.Settings->GetValues(QStringLiteral("ProgressEstimate.Repair")).isEmpty());
        QCOMPARE(form.StartButton()->Caption(), QStringLiteral("Start"));
        QVERIFY(form.ProgressBar()->isHidden());
        QVERIFY(!form.Running());
    }

    void InPlaceRaisesTheOpenersEventsOnceEach()
    {
        // This file is undamaged, so the run can end with "Repair successful!".
        TShownRepair shown(MakeRebuildTestFile(QStringLiteral("create table t(v); insert into t values (1), (2);")));
        TfrmRepair &form = shown.Form;
        int before = 0;
        int after = 0;
        form.SetBeforeRepair([&] { ++before; });
        form.SetAfterRepair([&] {
            // Checks the order from inside the second event. A failure here leaves only the
            // lambda, so after stays 0 and the check behind the click fails too.
            QCOMPARE(before, 1);
            ++after;
        });
        form.SameFileButton()->click();
        // The choice of the same file takes effect on the timer, so the click has to wait for it.
        QTRY_VERIFY(form.StartButton()->isEnabled());
        form.StartButton()->click();
        QVERIFY2(before == 1 && after == 1, qPrintable(form.Log().Text()));
        QVERIFY2(form.Log().Lines().contains(QStringLiteral("Repair successful!")), qPrintable(form.Log().Text()));
        QCOMPARE(HandledErrors, 0);
    }

    void EscClosesAnIdleWindowAndNothingClosesARunningOne()
    {
        TShownRepair shown(DamagedFile());
        TfrmRepair &form = shown.Form;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        bool tried = false;
        bool closed = false;
        TDuringRun watch([&] {
            if (tried || !form.Running())
                return;
            tried = true;
            QTest::keyClick(&form, Qt::Key_Escape);
            // Escape was tried one line earlier; if the window is still visible, close() is tried
            // as well. It returns false when the window refuses, so closed stays false only if
            // both ways were blocked.
            closed = !form.isVisible() || form.close();
        });
        form.StartButton()->click();
        QVERIFY(tried);
        QVERIFY(!closed);
        QVERIFY(form.isVisible());
        // The same key on the same window, now idle, has to close it.
        QTest::keyClick(&form, Qt::Key_Escape);
        QTRY_VERIFY(!form.isVisible());
        // Esc ends here with Accepted, where a plain QDialog would give Rejected.
        QCOMPARE(form.ModalResult(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TfrmRepairTest)
#include "TfrmRepairTest.moc"
