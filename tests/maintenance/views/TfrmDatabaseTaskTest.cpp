/*
 * Runs the task window over a fresh database and checks it while its command is running and after
 * it ended. The handle on the worker is the clock handed to the task: it reports zero each time
 * and can hold the worker at a chosen call. A test waits for the gate to be reached, looks at the
 * window while the command stands still, then releases it and waits for the task to finish. The
 * last test goes through the static call instead, which shows the window modally and returns the
 * result.
 */
#include "maintenance/views/TfrmDatabaseTask.h"

#include "TaskWindowTestSupport.h"
#include "maintenance/EstimateTestSupport.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltButton.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Of the 3000 rows the delete removes those with an even key, leaving 1500 and gaps for a vacuum
// to close. The index gives a reindex something to rebuild.
const QString Setup = QStringLiteral("create table t(a integer primary key, b blob);"
                                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)"
                                     " insert into t(b) select randomblob(200) from n;"
                                     "create index t_b on t(b);"
                                     "delete from t where a % 2 = 0;");

/// Holds the worker inside the command at its n-th progress call until released.
struct TWorkerGate
{
    explicit TWorkerGate(int blockAt) : BlockAt(blockAt), MainThread(QThread::currentThread()) {}

    // Serves as the task's clock. As it returns 0 at each call, elapsed times stay at 0:00 however
    // long the worker is held, so the tests can compare status texts exactly.
    TMillisecondClock Function()
    {
        return [this] {
            // The thread is tested first, so calls from the main thread are neither counted nor
            // held; blocking that thread would leave nobody to release the gate. The worker stops
            // when its count equals BlockAt, so once: with 60 it passes 59 calls, waits in the
            // 60th and runs on freely afterwards. With 0 it is not held, as the first count is
            // already 1.
            if (QThread::currentThread() != MainThread && ++Calls == BlockAt) {
                Reached.store(true);
                while (!Released.load())
                    QThread::msleep(1);
            }
            return qint64(0);
        };
    }

    const int BlockAt;
    // The thread that creates the gate, which must therefore be the one the window lives in.
    QThread *const MainThread;
    std::atomic<int> Calls{0};
    std::atomic<bool> Reached{false};
    std::atomic<bool> Released{false};
};

// Processes events while waiting, which the task needs to report its end. False means it had not
// finished within 20 seconds.
bool WaitForEnd(TfrmDatabaseTask &form)
{
    return QTest::qWaitFor([&form] { return form.Task().Finished(); }, 20000);
}

/// The window shown over a fresh database, its worker held at the gate's call (0: never).
struct TShownForm
{
    TShownForm(const TDatabaseTaskArgs &args, int blockAt)
        : File(MakeTaskTestFile(Setup)), Gate(blockAt),
          Form(*File.Database, args, std::make_shared<TFakeKeyValueSettings>())
    {
        // No test starts the command by hand, so the clock has to be in place before the window is
        // shown.
        Form.Task().SetClock(Gate.Function());
        Form.show();
    }
    // Opens the gate before waiting, so a test that failed while the worker was held does not
    // leave it stuck.
    ~TShownForm()
    {
        Gate.Released.store(true);
        WaitForEnd(Form);
    }

    // The window is declared last and so destroyed first, before the gate its clock points to and
    // the database it uses.
    TTaskTestFile File;
    TWorkerGate Gate;
    TfrmDatabaseTask Form;
};

} // namespace

class TfrmDatabaseTaskTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { UseUxGuide(std::make_shared<TFakeUxGuide>(8, 16)); }

    void EscapeStopsARunningCommand()
    {
        TShownForm shown(VacuumTaskArgs(), 1);
        TfrmDatabaseTask &form = shown.Form;
        TWorkerGate &gate = shown.Gate;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Vacuum"));
        // 70 dialog units of 8 / 4 pixels at the least, as wide as the widest status line.
        const QString widest = QStringLiteral("Rebuilding the database file...  9:59:59  --  about 9:59:59 remaining");
        QVERIFY(form.width() >= 140);
        QVERIFY(form.StatusLabel()->width() >= form.StatusLabel()->fontMetrics().horizontalAdvance(widest));
        QCOMPARE(form.Button()->Caption(), QStringLiteral("Stop"));
        QVERIFY(form.Button()->Cancel());
        QVERIFY(form.Button()->Default());
        QTRY_VERIFY(gate.Reached.load());
        QTest::keyClick(&form, Qt::Key_Escape);
        // The request shows at once, although the worker is still held. The outcome is settled
        // only after the release, when the command itself comes to an end.
        QVERIFY(form.Task().Stopping());
        QVERIFY(!form.Button()->isEnabled());
        QCOMPARE(form.StatusLabel()->text(), QStringLiteral("Stopping..."));
        gate.Released.store(true);
        QVERIFY(WaitForEnd(form));
        QCOMPARE(int(form.Task().Result().Outcome), int(TTaskOutcome::toStopped));
        QCOMPARE(form.StatusLabel()->text(), QStringLiteral("Stopped. Nothing was changed."));
        // One button serves both states: it stops a running command and closes the window
        // afterwards, and Esc follows it.
        QCOMPARE(form.Button()->Caption(), QStringLiteral("Close"));
        QVERIFY(form.Button()->isEnabled());
        QVERIFY(form.ProgressBar()->isHidden());
        // Esc now closes.
        QTest::keyClick(&form, Qt::Key_Escape);
        QTRY_VERIFY(!form.isVisible());
    }

    void RefusesToCloseWhileRunning()
    {
        TShownForm shown(ReindexTaskArgs(), 1);
        TfrmDatabaseTask &form = shown.Form;
        TWorkerGate &gate = shown.Gate;
        QTRY_VERIFY(gate.Reached.load());
        // The worker is held, so the refusal cannot be mixed up with a command that had just
        // ended.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        gate.Released.store(true);
        QVERIFY(WaitForEnd(form));
        QCOMPARE(form.StatusLabel()->text(), QStringLiteral("Reindex completed OK\nTotal time: 0:00"));
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
    }

    void WrapsTheFinalTextAndGrowsForALongError()
    {
        TDatabaseTaskArgs args = VacuumTaskArgs();
        // No table has this name, so the command fails at once. The message repeats the 300
        // letters without a space, far too long for the one line the window starts with.
        args.SQL = QStringLiteral("select * from ") + QString(300, u'x');
        TShownForm shown(args, 0);
        TfrmDatabaseTask &form = shown.Form;
        // Measured before any event runs: the end of the command comes through the event loop.
        const int heightBefore = form.height();
        const int widthBefore = form.width();
        QVERIFY(WaitForEnd(form));
        QCOMPARE(int(form.Task().Result().Outcome), int(TTaskOutcome::toFailed));
        QVERIFY(form.StatusLabel()->text().startsWith(QStringLiteral("no such table: xxx")));
        QVERIFY(form.StatusLabel()->wordWrap());
        QVERIFY(form.height() > heightBefore);
        // The label must be as high as its wrapped text needs at this width, so no line is cut
        // off. The window grows downwards only, as the next check shows.
        QVERIFY(form.StatusLabel()->height() >= form.StatusLabel()->heightForWidth(form.StatusLabel()->width()));
        QCOMPARE(form.width(), widthBefore);
    }

    void RunsTheBarAsAMarqueeWhileTheFractionIsUnknown_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("marquee");
        QTest::newRow("an operation of ratio 0") << "SchemaCheck" << true;
        QTest::newRow("vacuum") << "Vacuum" << false;
    }
    void RunsTheBarAsAMarqueeWhileTheFractionIsUnknown()
    {
        QFETCH(QString, operation);
        QFETCH(bool, marquee);
        TDatabaseTaskArgs args = VacuumTaskArgs();
        // Both rows run the same vacuum command; only the operation name differs, and it decides
        // whether a fraction can be worked out.
        args.Operation = operation;
        // Held at the 60th call, so the command is under way and not just begun when the bar is
        // examined.
        TShownForm shown(args, 60);
        TfrmDatabaseTask &form = shown.Form;
        TWorkerGate &gate = shown.Gate;
        QVERIFY(form.ProgressBar()->maximum() == 0); // a marquee at first
        QTRY_VERIFY(gate.Reached.load());
        form.Task().Refresh();
        // Neither the clock nor the worker moves between the two refreshes, so the second has
        // nothing new to show and must not set the label again.
        const int sets = form.LabelTextSets();
        form.Task().Refresh();
        QCOMPARE(form.LabelTextSets(), sets);
        QCOMPARE(form.StatusLabel()->text(), QStringLiteral("Rebuilding the database file...  0:00"));
        QCOMPARE(form.ProgressBar()->maximum() == 0, marquee);
        // The bar shows whole percent: a fraction of 0.426 gives 42.6 and is rounded to 43. The
        // held worker keeps the fraction the same for both sides of the comparison.
        if (!marquee)
            QCOMPARE(form.ProgressBar()->value(), int(std::nearbyint(form.Task().Fraction() * 100)));
        gate.Released.store(true);
        QVERIFY(WaitForEnd(form));
        form.close();
    }

    void RunReturnsWhenTheUserCloses()
    {
        const TTaskTestFile file = MakeTaskTestFile(Setup);
        // Registered before the call to Run, which does not return until the window is closed. The
        // callback waits for the command to finish first, since the same click during the run
        // would stop it.
        OnNextModalWindow([](QWidget *window) {
            auto *form = qobject_cast<TfrmDatabaseTask *>(window);
            QVERIFY(form != nullptr);
            QVERIFY(QTest::qWaitFor([form] { return form->Task().Finished(); }, 20000));
            form->Button()->click();
        });
        const TTaskResult result = TfrmDatabaseTask::Run(
            *file.Database, QStringLiteral("Reindex All Tables"), QStringLiteral("Rebuilding every index..."),
            QStringLiteral("Reindex completed OK"), QStringLiteral("Reindex"), QStringLiteral("REINDEX"));
        QCOMPARE(int(result.Outcome), int(TTaskOutcome::toDone));
        QCOMPARE(result.Elapsed, QStringLiteral("0:00"));
        QVERIFY(result.ErrorMessage.isEmpty());
    }
};

QTEST_MAIN(TfrmDatabaseTaskTest)
#include "TfrmDatabaseTaskTest.moc"
