/*
 * Tests a dialog that offers a list of options as buttons and reports the index of the chosen one.
 * Some tests go through the service from OptionDialog(), others build a TfrmOptionDialog directly
 * so that its layout and indexes can be read. Where a window runs modally, the action on it is
 * arranged first, because the call that opens it returns only after the window has ended. One fake
 * guide, installed before the first test and removed after the last, supplies the measures from
 * which the layout test computes its expected positions.
 */
#include "ui/views/TOptionDialogVcl.h"

#include "support/RaisedMessage.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TfrmOptionDialog.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const QStringList ApplyOptions = {QStringLiteral("Apply"), QStringLiteral("Do not apply"), QStringLiteral("Cancel")};

} // namespace

class TOptionDialogVclTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The failing look-up can be observed only while no factory is registered, so registration
    // comes last. The tests that call OptionDialog() depend on it.
    void initTestCase()
    {
        FGuide = std::make_shared<TFakeUxGuide>(7, 16);
        UseUxGuide(FGuide);
        // The look-up is required: without a factory it raises the registry's error.
        QCOMPARE(RaisedMessage([] { OptionDialog(); }),
                 QStringLiteral("Service factory not found for {8FC01EC9-D644-45AF-8DAD-968E0E7DF81E}"));
        RegisterOptionDialogService();
    }
    void cleanupTestCase() { UseUxGuide({}); }

    void ReturnsTheChosenOrTheCancelIndex_data()
    {
        QTest::addColumn<int>("defaultAction");
        QTest::addColumn<int>("cancelAction");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("the Cancel button") << 0 << 2 << "btnOption2" << 2;
        QTest::newRow("Esc") << 0 << 2 << "Esc" << 2;
        QTest::newRow("closing the window") << 0 << 2 << "close" << 2;
        // The cancel index is handed back as given, without being matched to the three buttons:
        // closing returns -1 here and 7 in the next row.
        QTest::newRow("closing when the cancel index names no button") << 0 << -1 << "close" << -1;
        QTest::newRow("closing with a cancel index past the buttons") << 0 << 7 << "close" << 7;
        QTest::newRow("Enter gives the default") << 0 << 2 << "Enter" << 0;
        QTest::newRow("Enter with another default") << 1 << 2 << "Enter" << 1;
        QTest::newRow("Enter on a default that is also the cancel button") << 2 << 2 << "Enter" << 2;
        QTest::newRow("the middle button") << 0 << 2 << "btnOption1" << 1;
        QTest::newRow("the first button") << 1 << 2 << "btnOption0" << 0;
    }
    void ReturnsTheChosenOrTheCancelIndex()
    {
        QFETCH(int, defaultAction);
        QFETCH(int, cancelAction);
        QFETCH(QString, action);
        QFETCH(int, result);
        // Has to come before GetOption, which blocks until the window ends and would otherwise
        // wait for input that never arrives.
        ActOnNextModalWindow(action);
        QSignalSpy modalBegins(&TModalNotifier::Instance(), &TModalNotifier::ModalBegin);
        QCOMPARE(OptionDialog()->GetOption(QStringLiteral("Tallowin"), QStringLiteral("Apply pending changes?"),
                                           ApplyOptions, defaultAction, cancelAction),
                 result);
        QCOMPARE(modalBegins.count(), 1);
    }

    // Index 5 names neither of the two buttons, so Esc has no button to trigger. Closing the
    // window still returns 5.
    void EscDoesNothingWithoutACancelButton()
    {
        bool openAfterEsc = false;
        OnNextModalWindow([&openAfterEsc](QWidget *window) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
            // Visibility is noted between the key and the close. The result alone could not tell
            // them apart, since leaving by Esc would also give the cancel index.
            openAfterEsc = window->isVisible();
            window->close();
        });
        QCOMPARE(OptionDialog()->GetOption(QString(), QStringLiteral("Save all modified files?"),
                                           {QStringLiteral("Save"), QStringLiteral("Discard")}, 0, 5),
                 5);
        QVERIFY(openAfterEsc);
    }

    void LaysOutOneButtonPerOption_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("three") << ApplyOptions;
        QTest::newRow("one") << QStringList{QStringLiteral("OK")};
        QTest::newRow("a long caption") << QStringList{QStringLiteral("Commit all active transactions now"),
                                                       QStringLiteral("Rollback")};
    }
    void LaysOutOneButtonPerOption()
    {
        QFETCH(QStringList, options);
        // The last option is the cancel button. With the single option "OK" that is index 0, so
        // one button is both default and cancel.
        TfrmOptionDialog form(QStringLiteral("Tallowin"), QStringLiteral("Commit or rollback active transactions?"),
                              options, 0, int(options.size()) - 1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Tallowin"));
        QCOMPARE(form.PromptLabel()->text(), QStringLiteral("Commit or rollback active transactions?"));
        QCOMPARE(form.PromptLabel()->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        QCOMPARE(form.PromptLabel()->geometry(), QRect(0, 0, form.width(), 5 * FGuide->GetTextLabelHeight()));
        const std::vector<TQeltButton *> &buttons = form.Buttons();
        QCOMPARE(int(buttons.size()), int(options.size()));
        int x = FGuide->GetSpacingDialogBoxMarginHorz();
        const int top = 5 * FGuide->GetTextLabelHeight() + FGuide->GetSpacingSmallestSpaceBetweenControlsVert();
        // x walks along the row and ends at the expected form width: for three buttons, two
        // margins, three button widths and two gaps.
        for (size_t i = 0; i < buttons.size(); ++i) {
            TQeltButton *button = buttons[i];
            QCOMPARE(button->Caption(), options[qsizetype(i)]);
            QCOMPARE(button->width(), button->GetOptimalWidth());
            QVERIFY(button->width() >= FGuide->GetCommandButtonWidth());
            // Mapped to the form because pos() would be relative to the button's direct parent,
            // which need not be the form.
            QCOMPARE(button->mapTo(&form, QPoint(0, 0)), QPoint(x, top));
            QCOMPARE(button->height(), FGuide->GetCommandButtonHeight());
            const bool last = i + 1 == buttons.size();
            QCOMPARE(button->Cancel(), last);
            QCOMPARE(button->ModalResult(), last ? 2 : 1);
            QCOMPARE(button->Default(), i == 0);
            x += button->width() +
                 (last ? FGuide->GetSpacingDialogBoxMarginHorz() : FGuide->GetSpacingBetweenButtonsHorz());
        }
        // Exactly as wide as the button row, and as high as the prompt and the buttons.
        QCOMPARE(form.width(), x);
        QCOMPARE(form.minimumWidth(), x);
        QCOMPARE(form.maximumWidth(), x);
        QCOMPARE(form.height(), top + FGuide->GetCommandButtonHeight() + FGuide->GetSpacingDialogBoxMarginVert());
        QCOMPARE(form.focusWidget(), buttons.front());
    }

    // The result index is -1 until a button is clicked. "Do not apply" is entry 1 of ApplyOptions,
    // so Run returns 1 and ResultIndex keeps it afterwards.
    void RecordsTheClickedIndex()
    {
        TfrmOptionDialog form(QString(), QStringLiteral("Which?"), ApplyOptions, 0, 2);
        QCOMPARE(form.ResultIndex(), -1);
        QCOMPARE(form.DefaultIndex(), 0);
        QCOMPARE(form.CancelIndex(), 2);
        QCOMPARE(form.Prompt(), QStringLiteral("Which?"));
        ClickOnNextModalWindow(QStringLiteral("Do not apply"));
        QCOMPARE(form.Run(), 1);
        QCOMPARE(form.ResultIndex(), 1);
    }

private:
    // Shared with the installed guide, so that expected sizes come from the same measures the form
    // uses.
    std::shared_ptr<TFakeUxGuide> FGuide;
};

QTEST_MAIN(TOptionDialogVclTest)
#include "TOptionDialogVclTest.moc"
