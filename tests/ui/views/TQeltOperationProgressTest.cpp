// The operation panel driven through its replaceable tick count: when it shows, what it says,
// cancellation across operations, and what it lets through while it pumps.

#include "ui/views/TQeltOperationProgress.h"

#include "foundation/BusyCursor.h"
#include "ui/views/OverrideBusyCursor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Tallowin;

namespace {

// A window with an edit box, another button and the panel, on a clock the test moves.
struct TPanelFixture
{
    // The edit box gets the focus in an activated window, because several tests check that the
    // focus is there again after an operation. The final processEvents lets show and focus events
    // settle before an operation starts filtering them.
    TPanelFixture()
    {
        auto *layout = new QVBoxLayout(&Window);
        Edit = new QLineEdit(&Window);
        Other = new QPushButton(QStringLiteral("Other"), &Window);
        layout->addWidget(Edit);
        layout->addWidget(Other);
        Panel = new TQeltOperationProgress(&Window);
        layout->addWidget(Panel);
        // The panel takes its time from Tick, so the reveal delay, the report interval and the
        // elapsed seconds move only when a test adds to it. Qt's own timers, such as the one that
        // ends the hold, still run in real time.
        Panel->SetTickSource([this] { return Tick; });
        QObject::connect(Other, &QPushButton::clicked, [this] { ++OtherClicks; });
        Window.resize(500, 200);
        Window.show();
        QApplication::setActiveWindow(&Window);
        Edit->setFocus();
        QCoreApplication::processEvents();
    }

    // Begins an operation at the current tick and reports after `ms` more.
    void BeginAndReportAfter(quint32 ms, const QString &text = QStringLiteral("Working"))
    {
        Panel->BeginOperation();
        Tick += ms;
        Panel->Report(text);
    }

    // Posts the click instead of sending it, so it waits in the queue until the panel pumps or the
    // test calls processEvents. The events must be on the heap, as the queue takes ownership. The
    // release carries no pressed buttons, which is how Qt describes the state after the button
    // went up.
    void PostClick(QWidget *target)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        const QPointF global = target->mapToGlobal(at);
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    }

    // Queued for the same reason as in PostClick: the key has to meet the panel's pump, not reach
    // the target directly.
    void PostKey(QWidget *target, int key, const QString &text = QString())
    {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }

    QWidget Window;
    QLineEdit *Edit = nullptr;
    QPushButton *Other = nullptr;
    TQeltOperationProgress *Panel = nullptr;
    quint32 Tick = 100000;
    int OtherClicks = 0;
};

} // namespace

// Each test moves Tick, calls Report to make the panel update and pump events, and then looks at
// the panel, the override cursor and the widgets. Events have to be posted before the Report that
// should handle them, and Tick must have moved far enough for that Report to count.
class TQeltOperationProgressTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function. Override cursors form a stack shared by the whole
    // application, and a failed check returns early from its test, so a leftover cursor would
    // otherwise show up in the next test.
    void cleanup()
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void ShortOperationShowsNothing()
    {
        TPanelFixture fixture;
        // 150 ms is below the 200 ms at which the panel is first seen revealed in
        // LabelShowsTheSecondsAfterTwo, so the report leaves the panel, the cursor and the focus
        // untouched.
        fixture.BeginAndReportAfter(150);
        QVERIFY(fixture.Panel->Active());
        QVERIFY(!fixture.Panel->Revealed());
        QVERIFY(!fixture.Panel->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        fixture.Panel->EndOperation();
        QVERIFY(!fixture.Panel->Active());
        QCOMPARE(QApplication::focusWidget(), fixture.Edit);
    }

    void LabelShowsTheSecondsAfterTwo_data()
    {
        QTest::addColumn<quint32>("elapsed");
        QTest::addColumn<QString>("label");
        // The rows sit at the edges: 200 ms already reveals the panel, 1999 ms still shows the
        // bare text, and from two seconds on whole seconds are appended, cut off and not rounded
        // up, so 2400 ms reads 2s.
        QTest::newRow("just revealed") << 200u << "Working";
        QTest::newRow("under two seconds") << 1999u << "Working";
        QTest::newRow("2.4 s") << 2400u << "Working  2s";
        QTest::newRow("61 s") << 61000u << "Working  61s";
    }
    void LabelShowsTheSecondsAfterTwo()
    {
        QFETCH(quint32, elapsed);
        QFETCH(QString, label);
        TPanelFixture fixture;
        fixture.BeginAndReportAfter(elapsed);
        QVERIFY(fixture.Panel->Revealed());
        QVERIFY(fixture.Panel->isVisible());
        QCOMPARE(fixture.Panel->Text(), label);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        fixture.Panel->EndOperation();
    }

    void ReportsCloserThanTheIntervalChangeNothing()
    {
        TPanelFixture fixture;
        fixture.BeginAndReportAfter(300, QStringLiteral("first"));
        fixture.PostKey(fixture.Edit, Qt::Key_A, QStringLiteral("a"));
        int delivered = 0;
        // This arrives as a queued call, which the pump delivers during the operation, unlike the
        // running QTimer in TimerDueDuringTheOperationFiresAfterIt, which has to wait for the end.
        QTimer::singleShot(0, fixture.Panel, [&delivered] { ++delivered; });
        // 249 ms after the accepted report the next one is ignored; one more millisecond makes 250
        // and the third is taken. An ignored report leaves the old text in place.
        fixture.Tick += 249;
        fixture.Panel->Report(QStringLiteral("second"));
        QCOMPARE(fixture.Panel->Text(), QStringLiteral("first"));
        fixture.Tick += 1;
        fixture.Panel->Report(QStringLiteral("third"));
        QCOMPARE(fixture.Panel->Text(), QStringLiteral("third"));
        // The queued call ran in the pump; the typed key was dropped there.
        QCOMPARE(delivered, 1);
        QCOMPARE(fixture.Edit->text(), QString());
        fixture.Panel->EndOperation();
    }

    void StopCancelsOperationsThatFollowSoon_data()
    {
        QTest::addColumn<quint32>("gap");
        QTest::addColumn<bool>("cancelled");
        // The gap runs from Stop to the next BeginOperation, since Tick does not move in between.
        // With 500 and 1200 ms the next operation begins already cancelled, so one Stop ends a
        // whole series; with 1600 ms it begins afresh.
        QTest::newRow("same run, 500 ms") << 500u << true;
        QTest::newRow("new run within 1.5 s") << 1200u << true;
        QTest::newRow("after 1.5 s") << 1600u << false;
    }
    void StopCancelsOperationsThatFollowSoon()
    {
        QFETCH(quint32, gap);
        QFETCH(bool, cancelled);
        TPanelFixture fixture;
        int raised = 0;
        fixture.Panel->SetOnCancelled(TNotifyEvent(fixture.Panel, "counter", [&raised](QObject *) { ++raised; }));
        fixture.BeginAndReportAfter(300);
        fixture.Panel->Stop();
        QCOMPARE(fixture.Panel->Text(), QStringLiteral("Stopping..."));
        QVERIFY(fixture.Panel->Cancelled());
        // A second Stop in the same operation must not raise the event again, so the counter stays
        // at 1.
        fixture.Panel->Stop();
        QCOMPARE(raised, 1);
        fixture.Panel->EndOperation();
        // A cancelled operation hides at once and forgets the cancellation.
        QVERIFY(!fixture.Panel->Revealed());
        QVERIFY(!fixture.Panel->Cancelled());
        QVERIFY(!QGuiApplication::overrideCursor());
        fixture.Tick += gap;
        fixture.Panel->BeginOperation();
        QCOMPARE(fixture.Panel->Cancelled(), cancelled);
        fixture.Panel->EndOperation();
    }

    void OperationsCloseTogetherContinueTheBusyTime_data()
    {
        QTest::addColumn<quint32>("gap");
        QTest::addColumn<QString>("label");
        // With 800 ms between them both operations count as one busy period: 1900 ms before and
        // 100 ms after the gap already make two seconds, so the first report reveals the panel.
        // With 1200 ms the count starts anew, and 100 ms is too short to show anything.
        QTest::newRow("800 ms apart") << 800u << "Working  2s";
        QTest::newRow("1200 ms apart") << 1200u << "";
    }
    void OperationsCloseTogetherContinueTheBusyTime()
    {
        QFETCH(quint32, gap);
        QFETCH(QString, label);
        TPanelFixture fixture;
        // 1.9 s of work that never reported, so the panel stayed hidden.
        fixture.Panel->BeginOperation();
        fixture.Tick += 1900;
        fixture.Panel->EndOperation();
        QVERIFY(!fixture.Panel->Revealed());
        fixture.Tick += gap;
        fixture.BeginAndReportAfter(100);
        QCOMPARE(fixture.Panel->Revealed(), !label.isEmpty());
        QCOMPARE(fixture.Panel->Text(), label);
        fixture.Panel->EndOperation();
    }

    // Begin and End are counted, and the operation stays active until the count is back at zero.
    // The count does not go below zero, so a surplus End cannot swallow a later Begin, and a
    // Report outside an operation is ignored.
    void NestedOperationsEndWithTheOutermost()
    {
        TPanelFixture fixture;
        fixture.Panel->BeginOperation();
        fixture.Panel->BeginOperation();
        fixture.Panel->EndOperation();
        QVERIFY(fixture.Panel->Active());
        fixture.Panel->EndOperation();
        QVERIFY(!fixture.Panel->Active());
        // An end too many changes nothing.
        fixture.Panel->EndOperation();
        fixture.Panel->Report(QStringLiteral("ignored"));
        QVERIFY(!fixture.Panel->Revealed());
    }

    void PumpDropsInputButLetsTheStopButtonBeClicked()
    {
        TPanelFixture fixture;
        fixture.BeginAndReportAfter(300);
        fixture.PostKey(fixture.Edit, Qt::Key_X, QStringLiteral("x"));
        fixture.PostClick(fixture.Other);
        // 300 ms is more than the 250 ms report interval, so the next Report really pumps. Without
        // this step it would return early and the posted input would stay in the queue.
        fixture.Tick += 300;
        fixture.Panel->Report(QStringLiteral("Working"));
        QCOMPARE(fixture.Edit->text(), QString());
        QCOMPARE(fixture.OtherClicks, 0);
        QVERIFY(!fixture.Panel->Cancelled());
        // The stop button is the exception to the input filter: its click passes through the same
        // pump that has just dropped the click on the other button.
        fixture.PostClick(fixture.Panel->StopButton());
        fixture.Tick += 300;
        fixture.Panel->Report(QStringLiteral("Working"));
        QVERIFY(fixture.Panel->Cancelled());
        QCOMPARE(fixture.Panel->Text(), QStringLiteral("Stopping..."));
        fixture.Panel->EndOperation();
        // Outside an operation input reaches the window again.
        fixture.PostClick(fixture.Other);
        QCoreApplication::processEvents();
        // Exactly one click is counted, which also shows that the earlier one was discarded and
        // not merely held back until the operation ended.
        QCOMPARE(fixture.OtherClicks, 1);
    }

    void EscapeInTheActiveWindowActsAsStop()
    {
        TPanelFixture fixture;
        fixture.BeginAndReportAfter(300);
        // The key goes to the edit box, not to the panel, so Escape is recognised by the pump
        // wherever the focus is in the window.
        fixture.PostKey(fixture.Edit, Qt::Key_Escape);
        fixture.Tick += 300;
        fixture.Panel->Report(QStringLiteral("Working"));
        QVERIFY(fixture.Panel->Cancelled());
        fixture.Panel->EndOperation();
    }

    void WindowCloseRequestsAreDropped()
    {
        TPanelFixture fixture;
        fixture.BeginAndReportAfter(300);
        // If the pump let this event through, the window would accept it and hide in the middle of
        // the operation.
        QCoreApplication::postEvent(&fixture.Window, new QCloseEvent);
        fixture.Tick += 300;
        fixture.Panel->Report(QStringLiteral("Working"));
        QVERIFY(fixture.Window.isVisible());
        fixture.Panel->EndOperation();
    }

    void TimerDueDuringTheOperationFiresAfterIt()
    {
        TPanelFixture fixture;
        fixture.BeginAndReportAfter(300);
        QTimer timer;
        timer.setSingleShot(true);
        int fired = 0;
        connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
        // A zero interval makes the timer due at once, so both reports below pump while it is
        // waiting. It is put off and not lost: it fires once the operation has ended and the event
        // loop runs.
        timer.start(0);
        fixture.Tick += 300;
        fixture.Panel->Report(QStringLiteral("Working"));
        fixture.Tick += 300;
        fixture.Panel->Report(QStringLiteral("Working"));
        QCOMPARE(fired, 0);
        fixture.Panel->EndOperation();
        QTRY_COMPARE(fired, 1);
    }

    void HidingPutsBackCursorAndFocus()
    {
        TPanelFixture fixture;
        fixture.BeginAndReportAfter(300);
        QVERIFY(QGuiApplication::overrideCursor());
        // Moves the focus away while the panel is up, so that the last check can tell restored
        // focus from focus that never left the edit box.
        fixture.Other->setFocus();
        QCoreApplication::processEvents();
        fixture.Panel->EndOperation();
        // Held for a moment after the end, then hidden by the hold timer.
        QVERIFY(fixture.Panel->Revealed());
        // The hold runs on a real timer, so the test has to spin the event loop here; adding to
        // Tick would not end it.
        QTRY_VERIFY(!fixture.Panel->Revealed());
        QVERIFY(!fixture.Panel->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(QApplication::focusWidget(), fixture.Edit);
    }

    // The busy-cursor routines show the hourglass through the override cursor once installed.
    void BusyCursorNestsOnTheOverrideCursor()
    {
        // The hook is shared by the whole process, so the test removes it again at its end. Two
        // Begins need two Ends before the cursor goes, and a third End finds nothing to undo.
        InstallOverrideBusyCursor();
        BeginBusyCursor();
        BeginBusyCursor();
        EndBusyCursor();
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EndBusyCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
        EndBusyCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
        SetBusyCursorHook({});
    }

    void NewOperationDuringTheHoldKeepsThePanelUp()
    {
        TPanelFixture fixture;
        fixture.BeginAndReportAfter(300);
        fixture.Panel->EndOperation();
        fixture.Tick += 100;
        fixture.Panel->BeginOperation();
        // Waits in real time beyond the point where the first operation's hold would have hidden
        // the panel. The second Begin has to call that hiding off, or the panel would vanish
        // during a running operation.
        QTest::qWait(int(TQeltOperationProgress::HoldMs) + 100);
        QVERIFY(fixture.Panel->Revealed());
        fixture.Panel->EndOperation();
        QTRY_VERIFY(!fixture.Panel->Revealed());
    }
};

QTEST_MAIN(TQeltOperationProgressTest)
#include "TQeltOperationProgressTest.moc"
