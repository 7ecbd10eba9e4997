/*
 * Checks how a view panel links being selected with showing itself and holding the focus.
 * Selecting it brings its tab page to the front, moves the focus to a suitable input unless one
 * inside already has it, and fires an event if the state changed. Focus entering the panel selects
 * it in turn, so the two paths meet and must still report once. The tests with a fixture wait
 * until the form is the active window, since keyboard focus depends on that.
 */
#include "ui/views/TViewPanel.h"

#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TViewForm.h"

#include <QTest>

using namespace Tallowin;

class TViewPanelTest : public QObject
{
    Q_OBJECT
private:
    /// A form with a page control of two pages; the view panel sits on the second.
    struct TFixture
    {
        TViewForm Form;
        TQeltPageControl *Pages = nullptr;
        TQeltEdit *FirstPageEdit = nullptr;
        TViewPanel *Panel = nullptr;
        TQeltEdit *Lower = nullptr;
        TQeltEdit *Upper = nullptr;
        TQeltRadioButton *Radio = nullptr;
        int SelectedChanges = 0;

        // Lower is created before Upper and lies further left, so Upper can win neither by
        // creation order nor by its x position; it wins because y 40 is above y 100. The radio
        // button at y 10 is above both.
        TFixture()
        {
            Form.resize(400, 300);
            Pages = new TQeltPageControl(&Form);
            Pages->setGeometry(0, 0, 400, 300);
            TQeltTabSheet *first = Pages->AddTab(QStringLiteral("First"));
            FirstPageEdit = new TQeltEdit(first);
            TQeltTabSheet *second = Pages->AddTab(QStringLiteral("Second"));
            Panel = new TViewPanel(second);
            Panel->setGeometry(0, 0, 380, 250);
            Lower = new TQeltEdit(Panel);
            Lower->setGeometry(10, 100, 100, 20);
            Upper = new TQeltEdit(Panel);
            Upper->setGeometry(150, 40, 100, 20);
            Radio = new TQeltRadioButton(Panel);
            Radio->setGeometry(10, 10, 100, 20);
            // The handler captures the fixture's address, so a fixture has to stay where it was
            // constructed and must not be copied.
            Panel->SetOnSelectedChange(TNotifyEvent(&Form, "changed", [this](QObject *) { ++SelectedChanges; }));
            Form.show();
            Form.activateWindow();
        }
    };

private Q_SLOTS:
    void ShowsTheHiddenPageAndFocusesTheTopLeftInput()
    {
        TFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.Form));
        f.FirstPageEdit->setFocus();
        QCOMPARE(f.Pages->TabIndex(), 0);
        // The panel is on the hidden second page, so the page has to change before an input on it
        // can take the focus. The focus then enters the panel, which selects by itself too, yet
        // the change is counted once.
        f.Panel->SetSelected(true);
        QCOMPARE(f.Pages->TabIndex(), 1);
        // The unchecked radio button above is never chosen.
        QCOMPARE(f.Form.focusWidget(), f.Upper);
        QCOMPARE(f.SelectedChanges, 1);
    }

    void PrefersACheckedRadioButtonAboveTheEdits()
    {
        TFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.Form));
        f.Pages->SetTabIndex(1);
        // Asks for the candidate without moving the focus. Checking the radio button is enough to
        // change the answer from Upper to the button above it.
        QCOMPARE(f.Panel->GetFirstFocusControl(), f.Upper);
        f.Radio->SetChecked(true);
        QCOMPARE(f.Panel->GetFirstFocusControl(), f.Radio);
    }

    void KeepsTheFocusOfAnInputInsideThePanel()
    {
        TFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.Form));
        f.Pages->SetTabIndex(1);
        f.Lower->setFocus();
        QTRY_VERIFY(f.Lower->hasFocus());
        // Focus entering the panel selected it already; select again after clearing.
        f.Panel->SetSelected(false);
        // The change from false to true runs the selection again. Lower is not the default choice,
        // so finding it still focused proves that the panel did not pick Upper anew.
        f.Panel->SetSelected(true);
        QCOMPARE(f.Form.focusWidget(), f.Lower);
    }

    void APanelDeletedWithTheFocusInsideReportsNothing()
    {
        TFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.Form));
        f.Pages->SetTabIndex(1);
        f.Lower->setFocus();
        QTRY_VERIFY(f.Lower->hasFocus());
        bool deleting = false;
        int reportsWhileDeleting = 0;
        // Replaces the fixture's handler. The flag is set right before the delete, so earlier
        // reports are not counted.
        f.Panel->SetOnSelectedChange(TNotifyEvent(&f.Form, "changed", [&](QObject *) {
            if (deleting)
                ++reportsWhileDeleting;
        }));
        deleting = true;
        // The edits go with the panel and the focus leaves them while it is half destroyed.
        delete f.Panel;
        QCOMPARE(reportsWhileDeleting, 0);
    }

    // A plain panel takes no input, so there is no candidate and the focus stays on the edit
    // outside. The event still fires for a real change: true counts 1, a second true adds nothing,
    // false makes 2.
    void FiresWithoutMovingTheFocusWhenThereIsNoInput()
    {
        TViewForm form;
        auto *edit = new TQeltEdit(&form);
        auto *panel = new TViewPanel(&form);
        panel->setGeometry(0, 50, 100, 100);
        new TQeltPanel(panel);
        int changes = 0;
        panel->SetOnSelectedChange(TNotifyEvent(&form, "changed", [&](QObject *) { ++changes; }));
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        panel->SetSelected(true);
        QCOMPARE(changes, 1);
        QCOMPARE(form.focusWidget(), edit);
        panel->SetSelected(true);
        QCOMPARE(changes, 1);
        panel->SetSelected(false);
        QCOMPARE(changes, 2);
    }

    // The host is never shown, so what counts is the panel's own hidden state, not whether it is
    // on screen. One hide and show gives 1, and repeating the show gives nothing.
    void FiresOnShowOnlyWhenVisibleChanges()
    {
        QWidget host;
        auto *panel = new TViewPanel(&host);
        int shows = 0;
        panel->SetOnShow(TNotifyEvent(&host, "show", [&](QObject *) { ++shows; }));
        panel->SetVisible(true);
        QCOMPARE(shows, 0); // a child is visible (not hidden) from the start
        panel->SetVisible(false);
        panel->SetVisible(true);
        panel->SetVisible(true);
        QCOMPARE(shows, 1);
    }

    // Both searches walk up through the parents. From the check box the group box comes first,
    // then the view panel; the panel itself has no group box above it, because its box is a child.
    // A widget without a view panel above it gets the top-level widget.
    void FindsTheViewContainerAndTheGroupBox()
    {
        QWidget top;
        auto *panel = new TViewPanel(&top);
        auto *box = new TQeltGroupBox(panel);
        auto *check = new TQeltCheckBox(box);
        QCOMPARE(FindViewContainer(check), panel);
        QCOMPARE(FindEnclosingGroupBox(check), box);
        QCOMPARE(FindEnclosingGroupBox(panel), nullptr);
        auto *loose = new QWidget(&top);
        QCOMPARE(FindViewContainer(loose), &top);
    }
};

QTEST_MAIN(TViewPanelTest)
#include "TViewPanelTest.moc"
