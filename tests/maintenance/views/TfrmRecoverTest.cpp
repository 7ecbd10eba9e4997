// The recover window as a user meets it, built once per library: on Debian's, which has no
// recover extension, it says so and never starts; on the scripted fake of the extension it
// explains itself, starts, locks its options while running and hands them to the engine.
#include "maintenance/views/TfrmRecover.h"

#include "MessageBoxAnswer.h"
#include "RebuildWindowTestSupport.h"
#include "foundation/ExceptionHandling.h"
#include "maintenance/EstimateTestSupport.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Raised by the application's exception handler, so a test can tell an error that reached the user
// from one that stayed in the window.
int HandledErrors = 0;

// TALLOWIN_RECOVER_SHIM is fixed when the test is built, so one binary covers one library; the
// expectations below branch on the same macro.
QString Library()
{
    return TALLOWIN_RECOVER_SHIM ? RecoverShimPath() : QString();
}

#if TALLOWIN_RECOVER_SHIM
/// The options the engine gave the fake extension (-1 for one it did not set).
int ShimOption(int option)
{
    // RTLD_NOLOAD gives a handle only when the library is already in the process. The options are
    // therefore read from the copy the engine used, and never from a fresh one that nobody has
    // set.
    void *library = dlopen(RecoverShimPath().toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    auto *read = library ? reinterpret_cast<int (*)(int)>(dlsym(library, "shim_recover_option")) : nullptr;
    // -2 means the fake or its function was not found, which keeps that failure apart from the -1
    // of an option left unset.
    return read ? read(option) : -2;
}

// The text given with an option. A null pointer from the fake becomes a null QString, which
// compares equal to the empty one the test expects for an unset option.
QString ShimOptionText(int option)
{
    void *library = dlopen(RecoverShimPath().toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    auto *read = library ? reinterpret_cast<const char *(*)(int)>(dlsym(library, "shim_recover_option_text")) : nullptr;
    return read ? QString::fromUtf8(read(option)) : QString();
}
#endif

// The order of the members matters: the window is built on File's database and on Settings, so it
// comes last and is destroyed first, while both still exist.
struct TShownRecover
{
    TShownRecover()
        : File(
              MakeRebuildTestFile(QStringLiteral("create table t(v); insert into t values (1), (2), (3);"), Library())),
          Settings(std::make_shared<TFakeKeyValueSettings>()), Form(*File.Database, Settings)
    {
        Form.show();
    }

    TRebuildTestFile File;
    std::shared_ptr<TFakeKeyValueSettings> Settings;
    TfrmRecover Form;
};

} // namespace

// The tests that start a run are compiled only with the fake extension. There the click on Start
// returns when the run is over, so whatever must be seen or done during it happens in a
// zero-interval timer that the run's own event processing fires.
class TfrmRecoverTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The guide must be in place before the first window is built. The handler only counts, so an
    // error shows as a number that each test can compare.
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 16));
        SetApplicationExceptionHandler([](std::exception_ptr) { ++HandledErrors; });
    }
    void init() { HandledErrors = 0; }

    void ShowsTheOptionsAndTheFirstLogLine()
    {
        TShownRecover shown;
        TfrmRecover &form = shown.Form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Recover database"));
        QCOMPARE(form.PlacementKey(), QStringLiteral("Recover"));
        // The suggested name is the database's own with "_recovered" added, in the same folder:
        // x.db gives x_recovered.db.
        QCOMPARE(form.FileNameEdit()->Text(), QDir(shown.File.Folder).filePath(QStringLiteral("x_recovered.db")));
        QCOMPARE(form.OptionsGroup()->title(), QStringLiteral("Options"));
        QCOMPARE(form.LostAndFoundSwitch()->text(), QStringLiteral("Recover orphaned pages into table:"));
        QVERIFY(!form.LostAndFoundSwitch()->isChecked());
        QCOMPARE(form.LostAndFoundEdit()->Text(), QStringLiteral("lost_and_found"));
        QCOMPARE(form.FreelistSwitch()->text(),
                 QStringLiteral("Include pages that look free (recovers deleted rows too)"));
        QVERIFY(!form.FreelistSwitch()->isChecked());
        QCOMPARE(form.RowIDsSwitch()->text(), QStringLiteral("Preserve rowid values"));
        QVERIFY(form.RowIDsSwitch()->isChecked());
        // The options sit between the destination and the log.
        QVERIFY(form.OptionsGroup()->mapTo(&form, QPoint()).y() > form.DestinationGroup()->mapTo(&form, QPoint()).y());
        // y() counts from the parent widget, so the options group is mapped to the window before
        // its place is compared.
        QVERIFY(form.LogGroup()->y() > form.OptionsGroup()->mapTo(&form, QPoint()).y());

        // The macro is a number and QCOMPARE wants the same type on both sides, hence the bool.
        QCOMPARE(form.Supported(), bool(TALLOWIN_RECOVER_SHIM));
        const QString first =
            TALLOWIN_RECOVER_SHIM
                ? QStringLiteral("Reads the file page by page rather than through SQL, so it reaches rows a query "
                                 "cannot. The schema is rebuilt, not copied, so column order, constraints, triggers "
                                 "and views may differ. Use Repair while the schema is still readable.")
                : QStringLiteral("This SQLite library was built without the recover extension. Switch to a SQLite "
                                 "library that has it to use it.");
        // Compares the whole list, so a second line in the log would fail as well.
        QCOMPARE(form.Log().Lines(), QStringList(first));
    }

    void StartsOnlyWithTheExtension_data()
    {
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("same file") << true;
        QTest::newRow("a new file") << false;
    }
    void StartsOnlyWithTheExtension()
    {
        QFETCH(bool, sameFile);
        TShownRecover shown;
        TfrmRecover &form = shown.Form;
        (sameFile ? form.SameFileButton() : form.NewFileButton())->click();
        // The controls follow on a timer, so the test waits for the edit to settle before it looks
        // at Start.
        QTRY_COMPARE(form.FileNameEdit()->isEnabled(), !sameFile);
        QCOMPARE(form.StartButton()->isEnabled(), bool(TALLOWIN_RECOVER_SHIM));
        // With the extension the click below would begin a real run, which the later tests cover.
        if (TALLOWIN_RECOVER_SHIM)
            return;
        // Without the extension a click runs nothing and touches no file.
        form.StartButton()->setEnabled(true);
        // click() does nothing on a disabled button, so the button was enabled by hand. This tests
        // the check inside the click itself.
        form.StartButton()->click();
        // Still the one line written when the window opened.
        QCOMPARE(form.Log().Count(), 1);
        QVERIFY(!QFileInfo::exists(form.FileNameEdit()->Text()));
        QCOMPARE(HandledErrors, 0);
    }

    void TheOrphanedPagesSwitchEnablesItsEditAndTheFreePagesSwitch_data()
    {
        QTest::addColumn<bool>("lostAndFound");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void TheOrphanedPagesSwitchEnablesItsEditAndTheFreePagesSwitch()
    {
        QFETCH(bool, lostAndFound);
        TShownRecover shown;
        TfrmRecover &form = shown.Form;
        // Puts the controls in the opposite state first, so the wait below sees a real change and
        // cannot pass on the state the window opened with.
        form.LostAndFoundSwitch()->setChecked(!lostAndFound);
        form.UpdateControls();
        form.LostAndFoundSwitch()->setChecked(lostAndFound);
        QTRY_COMPARE(form.LostAndFoundEdit()->isEnabled(), lostAndFound);
        // Needs no wait of its own: the wait above ended on the update that sets both.
        QCOMPARE(form.FreelistSwitch()->isEnabled(), lostAndFound);
        // Preserving row ids does not depend on the orphaned pages, so this switch stays usable in
        // both rows.
        QVERIFY(form.RowIDsSwitch()->isEnabled());
        QVERIFY(form.OptionsGroup()->isEnabled());
    }

#if TALLOWIN_RECOVER_SHIM
    // The second row leaves free pages switched on while orphaned pages are off, to show that the
    // engine is then not given that option at all.
    void ARunLocksTheOptionsAndHandsThemToTheEngine_data()
    {
        QTest::addColumn<bool>("lostAndFound");
        QTest::addColumn<bool>("freelist");
        QTest::addColumn<bool>("rowIDs");
        QTest::newRow("orphaned pages with free pages, new row ids") << true << true << false;
        QTest::newRow("no orphaned pages, row ids kept") << false << true << true;
    }
    void ARunLocksTheOptionsAndHandsThemToTheEngine()
    {
        QFETCH(bool, lostAndFound);
        QFETCH(bool, freelist);
        QFETCH(bool, rowIDs);
        TShownRecover shown;
        TfrmRecover &form = shown.Form;
        form.LostAndFoundSwitch()->setChecked(lostAndFound);
        // The spaces must be gone when the name reaches the fake, which is expected to report
        // "lf".
        form.LostAndFoundEdit()->SetText(QStringLiteral("  lf  "));
        form.FreelistSwitch()->setChecked(freelist);
        form.RowIDsSwitch()->setChecked(rowIDs);
        // Brings the controls up to date at once instead of waiting for the timer.
        form.UpdateControls();
        bool sawRun = false;
        bool locked = true;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!form.Running())
                return;
            // Refreshed on each pass, so the states read below belong to the run and not to the
            // moment before it.
            form.UpdateControls();
            sawRun = true;
            // Once false it stays false, so a single unlocked pass fails the test. Start has to
            // stay enabled, as the same button stops the run.
            locked = locked && !form.OptionsGroup()->isEnabled() && !form.DestinationGroup()->isEnabled() &&
                     !form.LostAndFoundEdit()->isEnabled() && !form.FreelistSwitch()->isEnabled() &&
                     form.StartButton()->isEnabled();
        });
        watch.start(0);
        form.StartButton()->click();
        // Without this the test could pass with no sample taken, because locked begins as true.
        QVERIFY(sawRun);
        QVERIFY(locked);
        QCOMPARE(HandledErrors, 0);
        QVERIFY2(form.Log().Lines().constLast().startsWith(QStringLiteral("Total time: ")),
                 qPrintable(form.Log().Text()));
        // An option that was handed over reads 1 here, and one that was left out reads -1, not 0.
        QCOMPARE(ShimOption(1), lostAndFound ? 1 : -1);
        QCOMPARE(ShimOptionText(1), lostAndFound ? QStringLiteral("lf") : QString());
        // The free pages go with the orphaned pages only.
        QCOMPARE(ShimOption(2), lostAndFound ? int(freelist) : -1);
        // Set in both rows: 0 for new row ids and 1 for kept ones.
        QCOMPARE(ShimOption(3), int(rowIDs));
        QVERIFY(form.OptionsGroup()->isEnabled());
        QCOMPARE(form.LostAndFoundEdit()->isEnabled(), lostAndFound);
    }

    // A stopped run must leave no estimate behind, since its time says nothing about a whole
    // recovery.
    void AsksBeforeStopping()
    {
        TShownRecover shown;
        TfrmRecover &form = shown.Form;
        QString question;
        bool asked = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (asked || !form.Running())
                return;
            // Set before the box opens. The box runs an event loop of its own, in which this timer
            // fires again and would otherwise click a second time.
            asked = true;
            // Has to be arranged before the click, which does not return until the box is
            // answered.
            AnswerNextBox(QStringLiteral("Yes"), &question);
            form.StartButton()->click();
        });
        watch.start(0);
        form.StartButton()->click();
        QVERIFY(asked);
        QCOMPARE(question, QStringLiteral("Stop recovery?"));
        QVERIFY(shown.Settings->GetValues(QStringLiteral("ProgressEstimate.Recover")).isEmpty());
        QCOMPARE(HandledErrors, 0);
    }
#endif
};

QTEST_MAIN(TfrmRecoverTest)
#include "TfrmRecoverTest.moc"
