// The password prompts as a user meets them: masked edits, the confirmation row, OK only while
// both entries agree, "Show characters", the alias choice, OK, Cancel and Esc.

#include "ui/views/TfrmPasswordInput.h"

#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Tests that need the form's state build TfrmPasswordInput directly; those that need the returned
// value call InputPassword or InputAliasPassword, which block until the dialog closes, so their
// actions are set up before the call.
class TfrmPasswordInputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        FGuide = std::make_shared<TFakeUxGuide>(7, 16);
        UseUxGuide(FGuide);
    }
    void cleanupTestCase() { UseUxGuide({}); }

    void OkNeedsTwoEqualEntries_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("one character differs") << "abc"
                                               << "abd" << false;
        // The comparison is exact: "abc" and "abC" do not agree.
        QTest::newRow("letter case differs") << "abc"
                                             << "abC" << false;
        QTest::newRow("equal") << "abC"
                               << "abC" << true;
        // Two empty entries are equal, so an empty password can be confirmed. It is also the state
        // in which the dialog opens, which is why OK starts enabled.
        QTest::newRow("both empty") << ""
                                    << "" << true;
        // No key reaches the second edit in this row, so OK must already react to a change in the
        // first one.
        QTest::newRow("second missing") << "abc"
                                        << "" << false;
    }
    void OkNeedsTwoEqualEntries()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, okEnabled);
        TfrmPasswordInput form(QStringLiteral("Set/Modify Encryption Key"), QStringLiteral("Enter Encryption Key:"),
                               QStringLiteral("Confirm Encryption Key:"), true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.focusWidget(), form.ValueEdit());
        QVERIFY(form.ConfirmPanel()->isVisible());
        QVERIFY(form.OkButton()->isEnabled());
        // The entries go in one after the other, so OK is disabled for a while even in the equal
        // row; after "abC" and "ab" they still differ, and the last key enables it again.
        QTest::keyClicks(form.ValueEdit(), first);
        QTest::keyClicks(form.ConfirmEdit(), second);
        QCOMPARE(form.OkButton()->isEnabled(), okEnabled);
        QCOMPARE(form.findChild<TQeltLabel *>(QStringLiteral("lblConfirmPrompt"))->Caption(),
                 QStringLiteral("Confirm Encryption Key:"));
    }

    void WithoutConfirmationAnEmptyValueIsAccepted()
    {
        // Both flags start with the opposite of what is expected, so the checks below fail if the
        // handler never ran.
        bool okEnabled = false;
        bool confirmShown = true;
        // The handler just records and the checks follow after the call, because a failing QVERIFY
        // returns from the function it stands in, which here would be the lambda and not the test.
        OnNextModalWindow([&](QWidget *window) {
            // The cast is not checked at run time, so the next modal window has to be this dialog.
            auto *form = static_cast<TfrmPasswordInput *>(window);
            okEnabled = form->OkButton()->isEnabled();
            confirmShown = form->ConfirmPanel()->isVisible();
            QTest::keyClick(form->ValueEdit(), Qt::Key_Return);
        });
        QString value = QStringLiteral("unchanged");
        QVERIFY(InputPassword(QStringLiteral("File is encrypted or not a database: shop.db3"),
                              QStringLiteral("Enter Encryption Key"), QString(), false, value));
        QVERIFY(okEnabled);
        QVERIFY(!confirmShown);
        // The old text "unchanged" is overwritten by the empty entry: confirming returns what the
        // edit holds, even if that is nothing.
        QCOMPARE(value, QString());
    }

    void TheTypedValueIsReturnedOnOkOnly_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("OK") << "btnOK" << true;
        QTest::newRow("Cancel") << "btnCancel" << false;
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("close box") << "close" << false;
    }
    void TheTypedValueIsReturnedOnOkOnly()
    {
        QFETCH(QString, action);
        QFETCH(bool, confirmed);
        OnNextModalWindow([action](QWidget *window) {
            QTest::keyClicks(static_cast<TfrmPasswordInput *>(window)->ValueEdit(), QStringLiteral("s3cret"));
            // Called from inside the handler while the dialog is still open, after the typing,
            // since the action ends the dialog and its edit could then no longer be used.
            ActOnNextModalWindow(action);
        });
        QString value = QStringLiteral("before");
        QCOMPARE(InputPassword(QStringLiteral("Key"), QStringLiteral("Enter Encryption Key:"), QString(), false, value),
                 confirmed);
        // The variable takes the typed text when the dialog is confirmed; after Cancel, Esc or the
        // close box it still holds "before".
        QCOMPARE(value, confirmed ? QStringLiteral("s3cret") : QStringLiteral("before"));
    }

    void ShowCharactersUnmasksBothEdits()
    {
        TfrmPasswordInput form(QStringLiteral("Key"), QStringLiteral("Enter Encryption Key:"),
                               QStringLiteral("Confirm Encryption Key:"), true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.ValueEdit(), QStringLiteral("abc"));
        QTest::keyClicks(form.ConfirmEdit(), QStringLiteral("abc"));
        QVERIFY(!form.ShowCharsSwitch()->Checked());
        QCOMPARE(form.ShowCharsSwitch()->text(), QStringLiteral("Show characters"));
        for (TQeltEdit *edit : {form.ValueEdit(), form.ConfirmEdit()}) {
            // Both edits start masked. displayText() is what the user sees, one mask character for
            // each of the three typed, whereas text() would return "abc" in either state.
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(edit->displayText(), QStringLiteral("***"));
        }
        QTest::mouseClick(form.ShowCharsSwitch(), Qt::LeftButton);
        QVERIFY(form.ShowCharsSwitch()->Checked());
        for (TQeltEdit *edit : {form.ValueEdit(), form.ConfirmEdit()})
            QCOMPARE(edit->displayText(), QStringLiteral("abc"));
        // A second click has to mask both edits again, so the switch works in both directions and
        // on text that is already there.
        QTest::mouseClick(form.ShowCharsSwitch(), Qt::LeftButton);
        for (TQeltEdit *edit : {form.ValueEdit(), form.ConfirmEdit()})
            QCOMPARE(edit->displayText(), QStringLiteral("***"));
    }

    void TheAliasDialogReturnsTheFirstAliasWhenUntouched()
    {
        bool aliasFocused = false;
        QStringList offered;
        OnNextModalWindow([&](QWidget *window) {
            auto *form = static_cast<TfrmPasswordInput *>(window);
            // In this dialog the alias box has the focus at the start, unlike the plain password
            // dialog, which starts in the value edit.
            aliasFocused = form->focusWidget() == form->AliasBox();
            offered = form->AliasBox()->Items();
            // Confirmation is on in this call, so both edits need the same text; with "k" in just
            // one of them OK would be disabled and the click would do nothing.
            QTest::keyClicks(form->ValueEdit(), QStringLiteral("k"));
            QTest::keyClicks(form->ConfirmEdit(), QStringLiteral("k"));
            QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        });
        QString password;
        // Starts empty, so the "main" checked below can only come from the dialog, where the first
        // entry is chosen from the start.
        QString alias;
        QVERIFY(InputAliasPassword(QStringLiteral("Set/Modify Encryption Key"), QStringLiteral("Alias:"),
                                   QStringLiteral("Enter Encryption Key:"), true, password, alias, {"main", "archive"},
                                   QStringLiteral("Confirm Encryption Key:")));
        QVERIFY(aliasFocused);
        QCOMPARE(offered, (QStringList{"main", "archive"}));
        QCOMPARE(alias, QStringLiteral("main"));
        QCOMPARE(password, QStringLiteral("k"));
    }

    void TheAliasDialogReturnsTheChosenAlias()
    {
        OnNextModalWindow([&](QWidget *window) {
            auto *form = static_cast<TfrmPasswordInput *>(window);
            // Index 1 is the second entry of the list passed below, "archive".
            form->AliasBox()->SetItemIndex(1);
            QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        });
        // The password passed in is not offered for editing: nothing is typed and "x" comes back
        // as an empty text. Confirmation is off here, so OK needs no second entry.
        QString password = QStringLiteral("x");
        QString alias;
        QVERIFY(InputAliasPassword(QStringLiteral("Set/Modify Encryption Key"), QStringLiteral("Alias:"),
                                   QStringLiteral("Enter Encryption Key:"), false, password, alias, {"main", "archive"},
                                   QString()));
        QCOMPARE(alias, QStringLiteral("archive"));
        QCOMPARE(password, QString());
    }

private:
    // Shared with UseUxGuide, so the fake guide lives at least as long as this test object.
    std::shared_ptr<TFakeUxGuide> FGuide;
};

QTEST_MAIN(TfrmPasswordInputTest)
#include "TfrmPasswordInputTest.moc"
