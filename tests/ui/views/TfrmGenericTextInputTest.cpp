/*
 * Checks the small dialog that asks for one text, either in an edit box or from a fixed list. The
 * list of values passed in decides which of the two inputs exists, and Text() reads from that one.
 * Some tests build the form directly and inspect it; others go through ShowGenericTextInput, which
 * blocks in a modal loop, so the user's action is set up beforehand and runs once the window is
 * open. A shared fake guide supplies the metrics for the whole run, and the layout test computes
 * its expectations from the same object.
 */
#include "ui/views/TfrmGenericTextInput.h"

#include "support/views/TFakeViewServices.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TfrmGenericTextInputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        FGuide = std::make_shared<TFakeUxGuide>(7, 16);
        UseUxGuide(FGuide);
    }
    // Hands back an empty guide, so the fake one is not left in use after the last test.
    void cleanupTestCase() { UseUxGuide({}); }

    void ShowsAnEditBoxOrAFixedList_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("list");
        QTest::newRow("no values: an edit box") << QStringList() << false;
        QTest::newRow("empty values: an edit box") << QStringList{} << false;
        QTest::newRow("values: a list") << QStringList{QStringLiteral("UTF-8")} << true;
    }
    void ShowsAnEditBoxOrAFixedList()
    {
        QFETCH(QStringList, values);
        QFETCH(bool, list);
        TfrmGenericTextInput form(QStringLiteral("Encoding"), QStringLiteral("File encoding:"), values,
                                  QStringLiteral("UTF-8"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Exactly one of the two inputs exists: the combo box for a list, the edit otherwise. The
        // accessor of the other returns null, so callers have to check before they use it.
        QCOMPARE(form.ComboBox() != nullptr, list);
        QCOMPARE(form.Edit() == nullptr, list);
        QWidget *input = list ? static_cast<QWidget *>(form.ComboBox()) : form.Edit();
        QCOMPARE(form.focusWidget(), input);
        if (list) {
            QCOMPARE(form.ComboBox()->Style(), TQeltComboBox::TComboBoxStyle::csDropDownList);
            QVERIFY(!form.ComboBox()->isEditable());
            // Typing does not add free text to a fixed list.
            QTest::keyClicks(form.ComboBox(), QStringLiteral("zzz"));
            QCOMPARE(form.Text(), QStringLiteral("UTF-8"));
            // Compares the entries too, since typed text could have been added to the list without
            // changing the selection.
            QCOMPARE(form.ComboBox()->Items(), values);
        } else {
            QCOMPARE(form.Edit()->Text(), QStringLiteral("UTF-8"));
        }
    }

    void SelectsTheValueInTheList_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("equal") << "UTF-16" << 1 << "UTF-16";
        // The list also holds "utf-16" in exactly this spelling at index 2. The expected index 1
        // shows that the search ignores case and stops at the first match instead of preferring an
        // exact one.
        QTest::newRow("ignoring case: the first match") << "utf-16" << 1 << "UTF-16";
        // A value that is not in the list is neither added nor replaced by the first entry: the
        // index is -1 and the text is empty, so the original value is no longer visible in the
        // form.
        QTest::newRow("absent: nothing selected") << "Latin-1" << -1 << "";
        QTest::newRow("empty: nothing selected") << "" << -1 << "";
    }
    void SelectsTheValueInTheList()
    {
        QFETCH(QString, value);
        QFETCH(int, index);
        QFETCH(QString, text);
        const QStringList values = {QStringLiteral("UTF-8"), QStringLiteral("UTF-16"), QStringLiteral("utf-16")};
        TfrmGenericTextInput form(QStringLiteral("Encoding"), QStringLiteral("File encoding:"), values, value);
        QCOMPARE(form.ComboBox()->ItemIndex(), index);
        QCOMPARE(form.Text(), text);
    }

    void ReturnsTheTextOnOk_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("after");
        const QStringList list = {QStringLiteral("UTF-8"), QStringLiteral("UTF-16")};
        // A row gives the list, the text passed in, the action, the expected return value and the
        // text afterwards. An action that starts with "type" enters text first; what follows the
        // plus sign tells how the dialog ends, and without it OK is clicked.
        QTest::newRow("typed, OK") << QStringList() << "old"
                                   << "type" << true << "oldnew";
        QTest::newRow("typed, Enter") << QStringList() << "old"
                                      << "type+Enter" << true << "oldnew";
        QTest::newRow("typed, Cancel keeps the value") << QStringList() << "old"
                                                       << "type+Cancel" << false << "old";
        QTest::newRow("typed, Esc keeps the value") << QStringList() << "old"
                                                    << "type+Esc" << false << "old";
        QTest::newRow("closed keeps the value") << QStringList() << "old"
                                                << "close" << false << "old";
        // The text comes back in the list's spelling, so "utf-16" turns into "UTF-16" although the
        // user changed nothing.
        QTest::newRow("list, OK with the value") << list << "utf-16"
                                                 << "OK" << true << "UTF-16";
        // OK counts as confirmed even with nothing selected, so the caller gets true and loses
        // "Latin-1" to an empty text. With Cancel, the last row, the same value survives.
        QTest::newRow("list, OK without a selection gives an empty text") << list << "Latin-1"
                                                                          << "OK" << true << "";
        QTest::newRow("list, another entry") << list << "UTF-8"
                                             << "Down" << true << "UTF-16";
        QTest::newRow("list, Cancel keeps the value") << list << "Latin-1"
                                                      << "Cancel" << false << "Latin-1";
    }
    void ReturnsTheTextOnOk()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, value);
        QFETCH(QString, action);
        QFETCH(bool, result);
        QFETCH(QString, after);
        // Set up before the dialog opens, because the call below does not return until it is
        // closed. The action is captured by value, so the handler does not depend on the local
        // variable.
        OnNextModalWindow([action](QWidget *window) {
            QWidget *input = window->focusWidget();
            if (action.startsWith(QLatin1String("type"))) {
                // End puts the cursor behind the existing text and drops any selection, so "new"
                // is appended to give "oldnew" and does not replace "old".
                QTest::keyClick(input, Qt::Key_End);
                QTest::keyClicks(input, QStringLiteral("new"));
            }
            if (action == QLatin1String("Down")) {
                // Moves the selection from "UTF-8" to "UTF-16" without opening the list, so the
                // Return that follows goes to the dialog and confirms it.
                QTest::keyClick(input, Qt::Key_Down);
                QTest::keyClick(input, Qt::Key_Return);
            } else if (action.endsWith(QLatin1String("Enter"))) {
                QTest::keyClick(input, Qt::Key_Return);
            } else if (action.endsWith(QLatin1String("Esc"))) {
                QTest::keyClick(input, Qt::Key_Escape);
            } else if (action.endsWith(QLatin1String("Cancel"))) {
                QTest::mouseClick(window->findChild<TQeltButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
            } else if (action == QLatin1String("close")) {
                window->close();
            } else {
                // Takes both "OK" and the plain "type" action, which matches none of the endings
                // above.
                QTest::mouseClick(window->findChild<TQeltButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            }
        });
        // The text is both input and output: it starts as the row's value and may change only if
        // the dialog is confirmed.
        QString text = value;
        QCOMPARE(ShowGenericTextInput(QStringLiteral("Encoding"), QStringLiteral("File encoding:"), values, text),
                 result);
        QCOMPARE(text, after);
    }

    void LaysOutThePromptTheInputAndTheButtons()
    {
        TfrmGenericTextInput form(QStringLiteral("Rename"), QStringLiteral("New name:"), {}, QStringLiteral("t1"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int marginHorz = FGuide->GetSpacingDialogBoxMarginHorz();
        const int marginVert = FGuide->GetSpacingDialogBoxMarginVert();
        // The top panel has no bottom margin of its own; the gap above the buttons belongs to the
        // bottom panel, as its height below shows.
        const int topHeight = FGuide->GetTextBoxHeight() + marginVert;
        const int bottomHeight =
            FGuide->GetCommandButtonHeight() + FGuide->GetSpacingUnrelatedControlsVert() + marginVert;
        QCOMPARE(form.windowTitle(), QStringLiteral("Rename"));
        // The width is 50 horizontal base units, and the height is the sum of the two panels, so
        // no space is left over.
        QCOMPARE(form.size(), QSize(50 * FGuide->GetHorzBaseUnits(), topHeight + bottomHeight));
        QCOMPARE(form.TopPanel()->geometry(), QRect(0, 0, form.width(), topHeight));
        QCOMPARE(form.BottomPanel()->geometry(), QRect(0, topHeight, form.width(), bottomHeight));

        QCOMPARE(form.PromptLabel()->text(), QStringLiteral("New name:"));
        QCOMPARE(form.PromptLabel()->Layout(), TQeltLabel::TTextLayout::tlCenter);
        const QRect label = form.PromptLabel()->geometry();
        QCOMPARE(label.topLeft(), QPoint(marginHorz, marginVert));
        const QRect edit = form.Edit()->geometry();
        // QRect::right() is the last column inside, hence the + 1 to reach the first free one. If
        // the label ended at column 73 and the gap were 5, the edit would start at 74 + 5 = 79. It
        // fills the rest up to the right margin.
        QCOMPARE(edit, QRect(label.right() + 1 + FGuide->GetSpacingTextLabelHorz(), marginVert,
                             form.width() - marginHorz - (label.right() + 1 + FGuide->GetSpacingTextLabelHorz()),
                             FGuide->GetTextBoxHeight()));

        TQeltButton *ok = form.OkButton();
        TQeltButton *cancel = form.CancelButton();
        QCOMPARE(ok->Caption(), QStringLiteral("OK"));
        QCOMPARE(cancel->Caption(), QStringLiteral("Cancel"));
        // The default button answers Enter and the cancel button answers Esc, which the keyboard
        // rows of the previous test rely on.
        QVERIFY(ok->Default());
        QVERIFY(cancel->Cancel());
        QCOMPARE(ok->ModalResult(), 1);
        QCOMPARE(cancel->ModalResult(), 2);
        // The buttons are laid out from the right: Cancel ends at the margin, and OK ends one
        // button gap before Cancel. The y position counts from the top of the bottom panel, not of
        // the form.
        QCOMPARE(cancel->geometry(),
                 QRect(form.width() - marginHorz - cancel->GetOptimalWidth(), FGuide->GetSpacingUnrelatedControlsVert(),
                       cancel->GetOptimalWidth(), FGuide->GetCommandButtonHeight()));
        QCOMPARE(ok->geometry(), QRect(cancel->x() - FGuide->GetSpacingBetweenButtonsHorz() - ok->GetOptimalWidth(),
                                       FGuide->GetSpacingUnrelatedControlsVert(), ok->GetOptimalWidth(),
                                       FGuide->GetCommandButtonHeight()));
    }

private:
    std::shared_ptr<TFakeUxGuide> FGuide;
};

QTEST_MAIN(TfrmGenericTextInputTest)
#include "TfrmGenericTextInputTest.moc"
