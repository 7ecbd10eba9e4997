/*
 * Runs searches and replacements on a real editor control and checks the text, the selection, the
 * caret and the questions asked on the way. A test sets the public search fields, then calls
 * DoSearchReplaceText with the editor, a replace flag and a backwards flag, and gets the number of
 * matches back. Windows are answered by code: the static hooks RunConfirmDialog and
 * RunSearchDialog take a lambda in place of the modal loop, and cleanup puts the real loop back.
 * Messages land in a recorder that the fixture installs. The remaining tests use the dialogs
 * directly, for their position, layout and histories.
 */
#include "ui/views/TSynSearch.h"

#include "foundation/ECustomException.h"
#include "support/TRecordingMessageDialog.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TfrmTextSearchDialog.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

using A = TSynReplaceAction;

namespace {

// One editor, one search and one message recorder for a single test. Members are destroyed in
// reverse order, so Search goes before Parent, which takes the memo with it.
struct TSearchFixture
{
    TSearchFixture()
    {
        // The message dialog is global. Box already exists here, as its initialiser runs before
        // the constructor's body.
        SetMessageDialog(Box);
        // Parent owns the memo, so nothing deletes it by hand.
        Memo = new TQeltSynMemo(&Parent);
    }
    // Takes the recorder out again, so that messages of a later test do not end up in this one's
    // lists.
    ~TSearchFixture() { SetMessageDialog(nullptr); }

    std::shared_ptr<TRecordingMessageDialog> Box = std::make_shared<TRecordingMessageDialog>();
    QWidget Parent;
    TQeltSynMemo *Memo;
    TSynSearch Search;
};

} // namespace

class TSynSearchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test. The fixed metrics make the dialogs' sizes independent of
    // the machine's fonts and of its own guide.
    void initTestCase() { UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13)); }
    // Qt calls this after each test and each data row, also after a failed check. The hooks are
    // static and the lambdas capture locals by reference, so one left in place would refer to
    // variables that are gone.
    void cleanup()
    {
        TSynSearch::RunConfirmDialog() = [](TConfirmReplaceDialog &dialog) { return dialog.ShowModal(); };
        TSynSearch::RunSearchDialog() = [](TfrmTextSearchDialog &dialog) { return dialog.ShowModal(); };
    }

    void FindsNextAndPreviousWithoutWrappingAround()
    {
        TSearchFixture f;
        // The é takes two bytes in UTF-8 but counts as one character in cursor indexes; mixing up
        // the two would shift the selection.
        f.Memo->SetText(QStringLiteral("é from\nfrom x"));
        // Capitals find the lower-case words, as the options are left at their defaults.
        f.Search.gsSearchText = QStringLiteral("FROM");
        // The first search runs over the whole text, later ones from the caret.
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, false, false), 1);
        QCOMPARE(f.Memo->selectedText(), QStringLiteral("from"));
        int line = 0;
        int index = 0;
        f.Memo->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        f.Search.gbSearchFromCaret = true;
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, false, false), 1);
        f.Memo->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QVERIFY(f.Box->Texts.isEmpty());

        // Past the last one: not found, the selection collapses to its end.
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, false, false), 0);
        QCOMPARE(f.Box->Texts, QStringList{"Text not found"});
        QCOMPARE(f.Box->Types.first(), TMsgDlgType::mtWarning);
        QVERIFY(!f.Memo->hasSelectedText());
        f.Memo->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 4);

        // Find previous goes back; the stored direction is not touched.
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, false, true), 1);
        // The caret stood behind the last match, so the first step back finds that same match
        // again.
        QCOMPARE(f.Memo->selectedText(), QStringLiteral("from"));
        f.Memo->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, false, true), 1);
        f.Memo->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        // The backwards argument counts for its own call only, so a plain find next still goes
        // forward.
        QVERIFY(!f.Search.gbSearchBackwards);
    }

    void AsksForEachOccurrenceWithTheMatchSelected()
    {
        TSearchFixture f;
        // The matches end at 0:1, 0:5 and 1:1. Replacing the first "a" by "bb" moves the second
        // one's end to 0:6, which is the position the prompt must see.
        f.Memo->SetText(QStringLiteral("a é a\na"));
        f.Search.gsSearchText = QStringLiteral("a");
        f.Search.gsReplaceText = QStringLiteral("bb");
        QStringList seen;
        // One answer for each match: takeFirst needs a list that is not empty, so a fourth
        // question would break the test.
        QList<A> answers{A::raReplace, A::raSkip, A::raReplace};
        // A prompt set here is asked in place of the confirmation window. It gets the editor with
        // the match selected and the found text.
        f.Search.SetPrompt([&](QsciScintilla &editor, const QString &found) {
            int line = 0;
            int index = 0;
            editor.getCursorPosition(&line, &index);
            seen << QStringLiteral("%1@%2:%3").arg(found, QString::number(line), QString::number(index));
            return answers.takeFirst();
        });
        // The result counts the matches and not the replacements: 3 here, although the second was
        // skipped.
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, true, false), 3);
        QCOMPARE(f.Memo->Text(), QStringLiteral("bb é a\nbb"));
        // The caret stands at each match's end; the first replacement is visible by the second.
        QCOMPARE(seen, (QStringList{"a@0:1", "a@0:6", "a@1:1"}));
        // All replacements undo in one step.
        f.Memo->undo();
        QCOMPARE(f.Memo->Text(), QStringLiteral("a é a\na"));
    }

    // No prompt is set, so the search creates its own confirmation window and hands it to the
    // hook.
    void AsksInTheConfirmationWindowByDefault()
    {
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("x x"));
        f.Search.gsSearchText = QStringLiteral("x");
        f.Search.gsReplaceText = QStringLiteral("y");
        QStringList messages;
        // A QPointer turns null when its object is deleted, which shows below that the window is
        // gone.
        QPointer<TConfirmReplaceDialog> window;
        TSynSearch::RunConfirmDialog() = [&](TConfirmReplaceDialog &dialog) {
            messages.append(dialog.Message());
            window = &dialog;
            // Answers for both matches, so the message list ends up with a single question for two
            // replacements.
            return int(TModalResult::mrYesToAll);
        };
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, true, false), 2);
        QCOMPARE(f.Memo->Text(), QStringLiteral("y y"));
        QCOMPARE(messages, QStringList{"Replace this occurrence of \"x\"?"});
        // The window lives for one replace only.
        QVERIFY(window.isNull());
        QVERIFY(!f.Search.ConfirmDialog());
    }

    void AnswersOfTheConfirmationWindow_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asked");
        // The hook turns the second answer into No, hence "y x y" after three questions.
        QTest::newRow("Yes") << int(TModalResult::mrYes) << "y x y" << 3;
        // No skips one match and goes on, so all three are asked about.
        QTest::newRow("No") << int(TModalResult::mrNo) << "x x x" << 3;
        QTest::newRow("Yes to all") << int(TModalResult::mrYesToAll) << "y y y" << 1;
        // Cancel ends the run at the first question; the two matches behind it are not offered any
        // more.
        QTest::newRow("Cancel") << int(TModalResult::mrCancel) << "x x x" << 1;
        // Closing the window without an answer counts as Cancel, not as No: one question, not
        // three.
        QTest::newRow("closed") << int(TModalResult::mrNone) << "x x x" << 1;
    }

    void AnswersOfTheConfirmationWindow()
    {
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(int, asked);
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("x x x"));
        f.Search.gsSearchText = QStringLiteral("x");
        f.Search.gsReplaceText = QStringLiteral("y");
        int count = 0;
        TSynSearch::RunConfirmDialog() = [&](TConfirmReplaceDialog &) {
            // "Yes" skips the second match, so that both answers show in one text.
            ++count;
            // Both answers of "Yes" are needed in one run, so the count decides and not the row.
            if (answer == int(TModalResult::mrYes) && count == 2)
                return int(TModalResult::mrNo);
            return answer;
        };
        f.Search.DoSearchReplaceText(*f.Memo, true, false);
        QCOMPARE(f.Memo->Text(), text);
        QCOMPARE(count, asked);
    }

    // Both matches are still counted, but replacing "a" by "a" changes nothing, so no question is
    // put to the user.
    void NeverAsksWhenTheFoundTextIsTheReplacement()
    {
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("a b a"));
        f.Search.gsSearchText = QStringLiteral("a");
        f.Search.gsReplaceText = QStringLiteral("a");
        int asked = 0;
        TSynSearch::RunConfirmDialog() = [&](TConfirmReplaceDialog &) {
            ++asked;
            return int(TModalResult::mrYes);
        };
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, true, false), 2);
        QCOMPARE(asked, 0);
        QCOMPARE(f.Memo->Text(), QStringLiteral("a b a"));
    }

    void TheConfirmationWindowSitsBesideTheMatch_data()
    {
        QTest::addColumn<int>("y1");
        QTest::addColumn<bool>("above");
        // The editor spans 100..400: its upper two thirds end at 300.
        QTest::newRow("upper part") << 120 << false;
        // The match ends at 284 + 16 = 300, exactly on the boundary, and still gets the window
        // below it.
        QTest::newRow("at two thirds") << 284 << false;
        QTest::newRow("lower third") << 350 << true;
    }

    void TheConfirmationWindowSitsBesideTheMatch()
    {
        QFETCH(int, y1);
        QFETCH(bool, above);
        TConfirmReplaceDialog dialog;
        const QRect editor(50, 100, 700, 300);
        // The arguments are the editor's rectangle, the match's left edge, its top and bottom, and
        // the found text.
        dialog.PrepareShow(editor, 80, y1, y1 + 16, QStringLiteral("orders"));
        // The window is not shown in this test, so its controls are arranged by hand before the
        // frame is measured.
        dialog.ArrangeControls();
        const QRect frame = dialog.frameGeometry();
        // A gap of 4 pixels separates window and match: with y1 = 350 the window ends at 346, with
        // y1 = 120 it starts at 120 + 16 + 4 = 140. QRect::bottom() is the last row inside, hence
        // the + 1.
        if (above)
            QCOMPARE(frame.bottom() + 1, y1 - 4);
        else
            QCOMPARE(frame.top(), y1 + 16 + 4);
        QCOMPARE(frame.left(), 80);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Confirm replace"));
        QStringList captions;
        // The buttons are looked up by object name and the result is used unchecked, so renaming
        // one in the dialog breaks this loop.
        for (const char *name : {"btnReplace", "btnSkip", "btnCancel", "btnReplaceAll"})
            captions.append(dialog.findChild<TQeltButton *>(QLatin1String(name))->Caption());
        QCOMPARE(captions, QStringList({"&Yes", "&No", "&Cancel", "Yes to &all"}));
    }

    void AVeryLongMatchIsShortenedInTheQuestion()
    {
        TConfirmReplaceDialog dialog;
        dialog.PrepareShow(QRect(0, 0, 400, 300), 0, 10, 26, QString(5000, QLatin1Char('w')));
        QVERIFY(dialog.Message().startsWith(QStringLiteral("Replace this occurrence of \"www")));
        // The dots stand inside the quotes, so the question keeps its form.
        QVERIFY(dialog.Message().endsWith(QStringLiteral("...\"?")));
        // The whole question is shorter than the match alone; how short it gets is left open.
        QVERIFY(dialog.Message().size() < 5000);
    }

    // "typed" is what the user enters, "text" the editor's content afterwards, and "stored" tells
    // whether the search takes over what the dialog holds.
    void TheDialogPresetsAndReadsBackTheState_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::newRow("search") << false << int(TModalResult::mrOk) << "b"
                                << "a b" << true;
        QTest::newRow("cancelled") << false << int(TModalResult::mrCancel) << "b"
                                   << "a b" << false;
        // OK stores the options even without a search text, but no search runs.
        QTest::newRow("empty search text") << false << int(TModalResult::mrOk) << ""
                                           << "a b" << true;
        // The typed "b" is replaced by the preset "c", which turns "a b" into "a c".
        QTest::newRow("replace") << true << int(TModalResult::mrOk) << "b"
                                 << "a c" << true;
        QTest::newRow("replace cancelled") << true << int(TModalResult::mrCancel) << "b"
                                           << "a b" << false;
    }

    void TheDialogPresetsAndReadsBackTheState()
    {
        QFETCH(bool, replace);
        QFETCH(int, answer);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("a b"));
        // Starts as true and the user's part switches it off, so the field itself tells whether
        // the dialog's state was taken over.
        f.Search.gbSearchRegex = true;
        f.Search.gsSearchText = QStringLiteral("a");
        f.Search.gsReplaceText = QStringLiteral("c");
        // A history is one string with its entries separated by "\r\n", newest first.
        f.Search.gsSearchTextHistory = QStringLiteral("a\r\nz");
        TSynSearch::RunConfirmDialog() = [](TConfirmReplaceDialog &) { return int(TModalResult::mrYes); };
        bool shownReplace = false;
        // Checks the presets and then plays the user. A wrong preset answers mrCancel, so nothing
        // is stored and the rows that expect a stored state fail.
        TSynSearch::RunSearchDialog() = [&](TfrmTextSearchDialog &dialog) {
            // The replace dialog derives from the search dialog and both come through this hook;
            // the cast tells which one was shown.
            shownReplace = qobject_cast<TfrmTextReplaceDialog *>(&dialog) != nullptr;
            // The previous search's options are shown.
            if (!dialog.SearchRegularExpression() || dialog.SearchText() != QLatin1String("a"))
                return int(TModalResult::mrCancel);
            if (auto *replacing = qobject_cast<TfrmTextReplaceDialog *>(&dialog);
                replacing && replacing->ReplaceText() != QLatin1String("c"))
                return int(TModalResult::mrCancel);
            dialog.SetSearchRegularExpression(false);
            dialog.SetSearchWholeWords(true);
            dialog.SetSearchText(typed);
            // Ending the dialog is what moves the typed text into its history, so returning the
            // answer alone would not be enough.
            dialog.done(answer);
            return answer;
        };
        f.Search.ShowSearchReplaceDialog(*f.Memo, replace);
        QCOMPARE(shownReplace, replace);
        QCOMPARE(f.Memo->Text(), text);
        QCOMPARE(f.Search.gbSearchRegex, !stored);
        QCOMPARE(f.Search.gbSearchWholeWords, stored);
        QCOMPARE(f.Search.gsSearchText, stored ? typed : QStringLiteral("a"));
        // Only a search that ran continues from the caret next time.
        QCOMPARE(f.Search.gbSearchFromCaret, stored && !typed.isEmpty());
        // With "b" typed the history grows from "a", "z" to "b", "a", "z".
        QCOMPARE(f.Search.gsSearchTextHistory,
                 stored && !typed.isEmpty() ? typed + QStringLiteral("\r\na\r\nz") : QStringLiteral("a\r\nz"));
        // A search that ran has found its text, and where none ran there must be no "Text not
        // found" either.
        QVERIFY(f.Box->Texts.isEmpty());
    }

    void HistoriesKeepTenEntriesNewestFirst_data()
    {
        QTest::addColumn<bool>("replacement");
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The search history compares with case, so "ABC" and "abc" stay as two entries.
        QTest::newRow("search: a new spelling is a new entry") << false << "abc\r\nx"
                                                               << "ABC"
                                                               << "ABC\r\nabc\r\nx";
        QTest::newRow("search: the same entry moves up") << false << "x\r\nabc"
                                                         << "abc"
                                                         << "abc\r\nx";
        // The replacement history ignores case: "abc" gives way to "ABC" and the number of entries
        // stays the same.
        QTest::newRow("replacement: the new spelling replaces the old") << true << "abc\r\nx"
                                                                        << "ABC"
                                                                        << "ABC\r\nx";
        // Builds the entries 1 to 11, one more than a history may keep.
        QString eleven;
        for (int i = 1; i <= 11; ++i)
            eleven += (i > 1 ? QStringLiteral("\r\n") : QString()) + QString::number(i);
        // The new entry takes one of the ten places, so 10 and 11 both drop out.
        QTest::newRow("search: ten survive") << false << eleven << "new"
                                             << "new\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9";
        // Cutting before "\r\n11" leaves 1 to 10. The entries 1 and 10 are no false hits: the
        // first has no line break before it, the other goes on with a 0.
        QTest::newRow("replacement: ten survive") << true << eleven << "" << eleven.left(eleven.indexOf("\r\n11"));
    }

    void HistoriesKeepTenEntriesNewestFirst()
    {
        QFETCH(bool, replacement);
        QFETCH(QString, history);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // The replace dialog has both histories, so one dialog serves both kinds of row.
        TfrmTextReplaceDialog dialog;
        if (replacement) {
            dialog.SetReplaceTextHistory(history);
            dialog.SetReplaceText(typed);
        } else {
            dialog.SetSearchTextHistory(history);
            dialog.SetSearchText(typed);
        }
        // Accepting the dialog merges the typed text into the history and trims it; the getters
        // below read the result.
        dialog.done(int(TModalResult::mrOk));
        QCOMPARE(replacement ? dialog.ReplaceTextHistory() : dialog.SearchTextHistory(), expected);
    }

    void TheDialogsAreLaidOutFromTheMetrics()
    {
        IUxGuide &guide = UxGuide();
        TfrmTextSearchDialog search;
        TfrmTextReplaceDialog replace;
        // The list needs one pointer type, hence the cast to the base class that both dialogs
        // share.
        for (TfrmTextSearchDialog *dialog : {&search, static_cast<TfrmTextSearchDialog *>(&replace)}) {
            dialog->show();
            // Lets the pending show and layout events run, so that the sizes below are final.
            QApplication::processEvents();
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Search Text"));
            // The options group is as wide as two command buttons with the gap between them, and
            // the dialog's width builds on that.
            const int groupWidth = 2 * guide.GetCommandButtonWidth() + guide.GetSpacingBetweenButtonsHorz();
            QCOMPARE(dialog->OptionsGroup()->width(), groupWidth);
            // Two outer margins, two columns of the group's width and the gap between the columns.
            QCOMPARE(dialog->width(), 2 * guide.GetSpacingDialogBoxMarginHorz() + 2 * groupWidth +
                                          guide.GetSpacingUnrelatedControlsHorz());
            QCOMPARE(dialog->TopPanel()->height(), guide.GetSpacingDialogBoxMarginVert() + guide.GetTextBoxHeight());
            // The client area ends at the middle panel's bottom.
            QCOMPARE(dialog->MiddlePanel()->geometry().bottom() + 1, dialog->height());
            // The captions are compared in the order in which findChildren returns the boxes, so
            // the order of the children counts too.
            QStringList options;
            for (auto *box : dialog->OptionsGroup()->findChildren<TQeltCheckBox *>())
                options.append(box->Caption());
            QCOMPARE(options, QStringList({"Case sensitive", "Whole words only", "Search from cursor",
                                           "Selected text only", "Regular expression"}));
            QCOMPARE(dialog->OkButton()->width(), guide.GetCommandButtonWidth());
            QVERIFY(dialog->OkButton()->geometry().right() < dialog->CancelButton()->geometry().left());
            QVERIFY(!dialog->SearchBackwards());
        }
        // The replace panel lies between the two others and both combos line up.
        QVERIFY(replace.ReplacePanel()->geometry().top() >= replace.TopPanel()->geometry().bottom());
        QVERIFY(replace.MiddlePanel()->geometry().top() >= replace.ReplacePanel()->geometry().bottom());
        // The combos lie in different panels, so their positions are comparable only in the
        // dialog's coordinates.
        QCOMPARE(replace.ReplaceCombo()->mapTo(&replace, QPoint()).x(),
                 replace.SearchCombo()->mapTo(&replace, QPoint()).x());
        // The replace panel alone makes the difference in height; the rest is laid out as in the
        // search dialog.
        QCOMPARE(replace.height(), search.height() + replace.ReplacePanel()->height());
    }

    void ReplacesOnlyInsideTheSelection()
    {
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("a a a a"));
        // Selects indexes 2 to 5, which hold the second and third "a"; those at 0 and 6 lie
        // outside and must survive.
        f.Memo->setSelection(0, 2, 0, 5);
        f.Search.gbSearchSelectionOnly = true;
        f.Search.gsSearchText = QStringLiteral("a");
        f.Search.gsReplaceText = QStringLiteral("b");
        f.Search.SetPrompt([](QsciScintilla &, const QString &) { return A::raReplaceAll; });
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, true, false), 2);
        QCOMPARE(f.Memo->Text(), QStringLiteral("a b b a"));
    }

    void SearchesWithARegularExpression()
    {
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("id1 id22 id333"));
        f.Search.gbSearchRegex = true;
        // "id1" has too few digits, and in "id333" a third digit follows "id33", so there is no
        // word boundary. Only "id22" matches.
        f.Search.gsSearchText = QStringLiteral("id\\d{2}\\b");
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, false, false), 1);
        QCOMPARE(f.Memo->selectedText(), QStringLiteral("id22"));
        // An unclosed group is no valid expression: the error reaches the caller as an exception
        // and is not reported as a text that was not found.
        f.Search.gsSearchText = QStringLiteral("(");
        QVERIFY_THROWS_EXCEPTION(ECustomException, f.Search.DoSearchReplaceText(*f.Memo, false, false));
    }
};

QTEST_MAIN(TSynSearchTest)
#include "TSynSearchTest.moc"
