// The database check window as a user meets it: the switches, Start and Stop with its question,
// Esc and closing while running, and a run with findings shown in the grid.
#include "maintenance/views/TfrmDatabaseCheck.h"

#include "MessageBoxAnswer.h"
#include "datasets/TDLMemDataSet.h"
#include "maintenance/EstimateTestSupport.h"
#include "support/TTestDatabase.h"
#include "support/views/TFakeViewServices.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGridDX.h"
#include "ui/views/TQeltMemo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// 300 orphan child rows and an index to check.
const QString Setup = QStringLiteral("create table p(id integer primary key);"
                                     "create table c(id integer primary key, p_id references p(id));"
                                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300)"
                                     " insert into c(p_id) select i from n;"
                                     "create index c_p on c(p_id);");

/// Holds the worker at the first progress event of the index check until released.
struct TIndexGate
{
    // Set by the worker and polled by the tests, while Released goes the other way; both are
    // atomic because two threads touch them. Reached also makes sure the worker is held once.
    std::atomic<bool> Reached{false};
    std::atomic<bool> Released{false};

    // The hook keeps a pointer to this gate, so the gate has to outlive the run it is installed
    // in.
    void Install(TDatabaseCheckRun &run)
    {
        run.SetCheckerProgressHook([this](const QString &label) {
            // The label is tested first, so events of other checks leave Reached alone. For the
            // first index event exchange() returns false and the worker goes on to the wait; for
            // later ones it returns true and they pass straight through.
            if (label != QStringLiteral("Indexes") || Reached.exchange(true))
                return;
            while (!Released.load())
                QThread::msleep(1);
        });
    }
};

/// The window shown over a fresh file, its worker held at the gate when told.
struct TShownForm
{
    explicit TShownForm(bool gated) : File(Setup), Form(*File.Database, std::make_shared<TFakeKeyValueSettings>())
    {
        // The hook is in place before a test can click Start, so the first index event cannot slip
        // by.
        if (gated)
            Gate.Install(Form.Run());
        Form.show();
    }
    // Also runs when a failed check leaves the test early. The gate must open before the wait, or
    // a held worker would never finish and the wait would use up its 20 seconds.
    ~TShownForm()
    {
        Gate.Released = true;
        (void)QTest::qWaitFor([this] { return !Form.Run().Running(); }, 20000);
    }
    bool WaitForEnd()
    {
        // Waiting this way keeps the event loop turning, so the window can take in what the worker
        // reports. False means the run was still going after 20 seconds.
        return QTest::qWaitFor([this] { return !Form.Run().Running(); }, 20000);
    }

    // Members are destroyed in reverse order: the window goes first, while the gate its hook
    // points to and the database it works on still exist.
    TTestDatabaseFile File;
    TIndexGate Gate;
    TfrmDatabaseCheck Form;
};

} // namespace

class TfrmDatabaseCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { UseUxGuide(std::make_shared<TFakeUxGuide>(8, 16)); }

    void ShowsTheSwitchesAllOnAndStartNeedsOne()
    {
        TShownForm shown(false);
        TfrmDatabaseCheck &form = shown.Form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Check database"));
        QCOMPARE(form.ChecksGroup()->title(), QStringLiteral("Checks"));
        QStringList captions;
        for (TCheckKind kind : AllChecks()) {
            QVERIFY(form.Switch(kind)->isChecked());
            captions.append(form.Switch(kind)->text());
        }
        QCOMPARE(captions, (QStringList{"Integrity check", "Foreign key check",
                                        "Schema references (views and triggers)", "Index consistency"}));
        QCOMPARE(form.Pages()->tabText(0), QStringLiteral("Log"));
        QCOMPARE(form.Pages()->tabText(1), QStringLiteral("Result"));
        QVERIFY(!form.ProgressBar()->isVisible());
        QVERIFY(form.StartButton()->isEnabled());
        // With every switch off there is nothing to run and Start is disabled; turning a single
        // one back on is enough to enable it.
        for (TCheckKind kind : AllChecks())
            form.Switch(kind)->setChecked(false);
        QVERIFY(!form.StartButton()->isEnabled());
        form.Switch(TCheckKind::ckSchema)->setChecked(true);
        QVERIFY(form.StartButton()->isEnabled());
    }

    void ARunWithProblemsFillsTheGridAndShowsTheResultTab()
    {
        TShownForm shown(false);
        TfrmDatabaseCheck &form = shown.Form;
        form.StartButton()->click();
        // No events are processed between the click and these checks, so the window has to change
        // over to its running state within the click itself.
        QVERIFY(form.Run().Running());
        QCOMPARE(form.StartButton()->text().remove(u'&'), QStringLiteral("Stop"));
        QVERIFY(!form.ChecksGroup()->isEnabled());
        QVERIFY(form.ProgressBar()->isVisible());
        QCOMPARE(form.Pages()->currentWidget(), form.LogTab());
        QVERIFY(shown.WaitForEnd());
        // The parent table is empty and the child rows refer to ids 1 to 300, so each row is one
        // foreign key problem. The other three checks add none, which makes 300 in total.
        QCOMPARE(form.DataSet()->RecordCount(), 300);
        QCOMPARE(form.Grid()->Model()->RecordCount(), 300);
        QCOMPARE(form.Pages()->currentWidget(), form.ResultTab());
        QVERIFY(!form.ProgressBar()->isVisible());
        QVERIFY(form.ChecksGroup()->isEnabled());
        QCOMPARE(form.StartButton()->text().remove(u'&'), QStringLiteral("Start"));
        QVERIFY2(form.StatusLabel()->text().startsWith(QStringLiteral("Problems found: 300  --  Total time: ")),
                 qPrintable(form.StatusLabel()->text()));
        // The first and last lines of the log pin the order of the checks: integrity first,
        // indexes last.
        QVERIFY(form.LogMemo()->Text().startsWith(QStringLiteral("Starting: Integrity\n")));
        QVERIFY(form.LogMemo()->Text().endsWith(QStringLiteral("Finished: Indexes")));
        // A second run starts empty.
        form.StartButton()->click();
        // Read before any event is processed, so the old rows must be cleared by the click. A run
        // that added to them would end at 600 instead of 300.
        QCOMPARE(form.DataSet()->RecordCount(), 0);
        QVERIFY(shown.WaitForEnd());
        QCOMPARE(form.DataSet()->RecordCount(), 300);
    }

    void EscAndClosingWaitWhileRunning()
    {
        TShownForm shown(true);
        TfrmDatabaseCheck &form = shown.Form;
        form.StartButton()->click();
        // From here the worker stands still, so the run cannot end by itself between the refused
        // Esc and the refused close.
        QVERIFY(QTest::qWaitFor([&shown] { return shown.Gate.Reached.load(); }, 20000));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        shown.Gate.Released = true;
        QVERIFY(shown.WaitForEnd());
        // The same key that was ignored during the run now closes the window. The check is retried
        // because the closing may take a turn of the event loop.
        QTest::keyClick(&form, Qt::Key_Escape);
        QTRY_VERIFY(!form.isVisible());
    }

    void StopAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("no") << QStringLiteral("No") << false;
        QTest::newRow("yes") << QStringLiteral("Yes") << true;
    }
    void StopAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, stopped);
        TShownForm shown(true);
        TfrmDatabaseCheck &form = shown.Form;
        form.StartButton()->click();
        QVERIFY(QTest::qWaitFor([&shown] { return shown.Gate.Reached.load(); }, 20000));
        QString asked;
        // Has to be set up before the click, which returns only after the question has been
        // answered; the text asked is read right after it.
        AnswerNextBox(answer, &asked);
        form.StartButton()->click();
        QCOMPARE(asked, QStringLiteral("Stop the check?"));
        // The answer is given while the worker is held, so a Yes reaches a run that is certainly
        // unfinished. The release then lets the worker go on to its end, stopped or not.
        shown.Gate.Released = true;
        QVERIFY(shown.WaitForEnd());
        QCOMPARE(form.Run().Stopped(), stopped);
        // The foreign key check comes before the index check where the worker is held, so its 300
        // findings are kept even in a stopped run. The row with No expects this prefix to be
        // missing.
        QCOMPARE(form.StatusLabel()->text().startsWith(QStringLiteral("Stopped -- Problems found: 300")), stopped);
        QCOMPARE(form.LogMemo()->Text().endsWith(QStringLiteral("Stopped by the user")), stopped);
    }

    void AYesAfterTheRunEndedChangesNothing()
    {
        TShownForm shown(true);
        TfrmDatabaseCheck &form = shown.Form;
        form.StartButton()->click();
        QVERIFY(QTest::qWaitFor([&shown] { return shown.Gate.Reached.load(); }, 20000));
        QString asked;
        // The run ends while the question is open; the drain goes on under it.
        OnNextModalWindow([&shown](QWidget *window) {
            // The run is brought to its end inside the callback, before Yes is clicked, so the
            // answer comes too late to stop anything.
            shown.Gate.Released = true;
            (void)QTest::qWaitFor([&shown] { return !shown.Form.Run().Running(); }, 20000);
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
                if (button->text().remove(u'&') == QStringLiteral("Yes")) {
                    // The loop ends here because the click closes the question, and its buttons
                    // should not be touched after that.
                    button->click();
                    return;
                }
        });
        form.StartButton()->click();
        QVERIFY(shown.WaitForEnd());
        // A late Yes must neither mark the run as stopped nor put the stopped prefix before the
        // number of problems.
        QVERIFY(!form.Run().Stopped());
        QVERIFY(form.StatusLabel()->text().startsWith(QStringLiteral("Problems found: 300")));
    }
};

QTEST_MAIN(TfrmDatabaseCheckTest)
#include "TfrmDatabaseCheckTest.moc"
