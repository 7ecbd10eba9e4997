/*
 * Runs searches through find targets and checks which text ends up selected. The syntax memo
 * target works on the shared TSynSearch state and the rich edit target on the shared find dialog,
 * so the search text lives outside the control and would carry over between tests. For that reason
 * init() resets the texts before each test, and cleanup() puts the real dialog runners back after
 * it. The memo test replaces these runners with lambdas that answer at once, so no modal window
 * waits for input. Message boxes are recorded in FBox instead of being shown.
 */
#include "ui/views/TFindTargetsVcl.h"

#include "support/TRecordingMessageDialog.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/QsciScintilla_p.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TSynSearch.h"
#include "ui/views/TfrmTextSearchDialog.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Start and end are Scintilla positions, which count bytes; the test texts are ASCII, so they
// equal character indexes.
QPair<long, long> Selection(const QsciScintilla &editor)
{
    return {editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
            editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)};
}

} // namespace

class TFindTargetsVclTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        RegisterFindTargets();
        SetMessageDialog(FBox);
    }
    void init()
    {
        SharedSynSearch() = TSynSearch();
        SharedFindDialog().SetFindText(QString());
        SharedFindDialog().SetDown(true);
        FBox->Texts.clear();
        FBox->Types.clear();
    }
    void cleanup()
    {
        // The lambdas of a test capture its local variables by reference, so they must not stay
        // installed once the test has returned.
        TSynSearch::RunSearchDialog() = [](TfrmTextSearchDialog &dialog) { return dialog.ShowModal(); };
        TSynSearch::RunConfirmDialog() = [](TConfirmReplaceDialog &dialog) { return dialog.ShowModal(); };
        SharedFindDialog().hide();
    }

    void GivesFindTargetsOnlyForSearchableControls()
    {
        QWidget parent;
        QVERIFY(!GetFindTarget(nullptr));
        QVERIFY(!GetFindTarget(&parent));
        QVERIFY(!GetFindTarget(new QTableView(&parent)));
        QVERIFY(!GetFindTarget(new TQeltMemo(&parent)));
        QVERIFY(!GetFindTarget(new TQeltEdit(&parent)));
        QVERIFY(std::dynamic_pointer_cast<TSynMemoFindTarget>(GetFindTarget(new TQeltSynMemo(&parent))));
        QVERIFY(std::dynamic_pointer_cast<TcxRichEditFindTarget>(GetFindTarget(new TQeltRichEdit(&parent))));
    }

    void WhatEachTargetOffers()
    {
        QWidget parent;
        auto *memo = new TQeltSynMemo(&parent);
        auto *rich = new TQeltRichEdit(&parent);
        const std::shared_ptr<IFindTarget> code = GetFindTarget(memo);
        const std::shared_ptr<IFindTarget> text = GetFindTarget(rich);
        QVERIFY(code->SearchesBeforeData());
        QVERIFY(!text->SearchesBeforeData());
        QVERIFY(code->CanFind() && text->CanFind());
        // Nothing to find again before a search text was entered.
        QVERIFY(!code->CanFindNext() && !code->CanFindPrev() && !text->CanFindNext());
        // Each target looks at its own store: "x" enables the memo, "y" the rich edit.
        SharedSynSearch().gsSearchText = QStringLiteral("x");
        SharedFindDialog().SetFindText(QStringLiteral("y"));
        QVERIFY(code->CanFindNext() && code->CanFindPrev() && text->CanFindNext());
        // The rich edit offers no backward repeat even with a search text; its direction is set in
        // the dialog.
        QVERIFY(!text->CanFindPrev());
        QVERIFY(code->CanReplace());
        memo->setReadOnly(true);
        QVERIFY(!code->CanReplace());
        QVERIFY(!text->CanReplace());
    }

    void TheMemoTargetRunsTheSharedSearch()
    {
        QWidget parent;
        auto *memo = new TQeltSynMemo(&parent);
        memo->SetText(QStringLiteral("one two one"));
        const std::shared_ptr<IFindTarget> target = GetFindTarget(memo);
        bool replacing = true;
        TSynSearch::RunSearchDialog() = [&](TfrmTextSearchDialog &dialog) {
            replacing = qobject_cast<TfrmTextReplaceDialog *>(&dialog) != nullptr;
            dialog.SetSearchText(QStringLiteral("one"));
            if (auto *replace = qobject_cast<TfrmTextReplaceDialog *>(&dialog))
                replace->SetReplaceText(QStringLiteral("three"));
            return int(TModalResult::mrOk);
        };
        target->ShowFind();
        QVERIFY(!replacing);
        // The word stands at 0 to 3 and at 8 to 11, so find next and find previous move between
        // these two ranges.
        QCOMPARE(Selection(*memo), qMakePair(0L, 3L));
        target->FindNext();
        QCOMPARE(Selection(*memo), qMakePair(8L, 11L));
        target->FindPrev();
        QCOMPARE(Selection(*memo), qMakePair(0L, 3L));
        // The replace asks in the shared state's confirmation window.
        int asked = 0;
        TSynSearch::RunConfirmDialog() = [&](TConfirmReplaceDialog &) {
            ++asked;
            // Cancel ends the replacing at the first question, so the count stays at 1.
            return int(TModalResult::mrCancel);
        };
        target->ShowReplace();
        QVERIFY(replacing);
        QCOMPARE(asked, 1);
    }

    void TheRichEditFindMovesFromMatchToMatch_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<long>("from");
        QTest::addColumn<QList<long>>("starts");
        // The matches begin at 0, 3 and 6. The one at "from" is selected at the outset and is
        // passed over, so going down from 0 finds 3 and 6, and going up from 6 finds 3 and 0.
        QTest::newRow("down after the selection") << true << 0L << QList<long>{3, 6};
        QTest::newRow("up before the selection") << false << 6L << QList<long>{3, 0};
    }

    void TheRichEditFindMovesFromMatchToMatch()
    {
        QFETCH(bool, down);
        QFETCH(long, from);
        QFETCH(QList<long>, starts);
        QWidget parent;
        auto *rich = new TQeltRichEdit(&parent);
        rich->SetText(QStringLiteral("ab ab ab"));
        const std::shared_ptr<IFindTarget> target = GetFindTarget(rich);
        // Selects one character, 1 to 2 when "from" is 0, so that the collapse is visible. The
        // ulong cast picks the overload that takes two numbers.
        rich->SendScintilla(QsciScintillaBase::SCI_SETSEL, ulong(from + 1), from + 2);
        target->ShowFind();
        // Find collapses the selection to its start and opens the shared dialog.
        QCOMPARE(Selection(*rich), qMakePair(from + 1, from + 1));
        QVERIFY(SharedFindDialog().isVisible());
        QVERIFY(!SharedFindDialog().FindNextFlag());
        rich->SendScintilla(QsciScintillaBase::SCI_SETSEL, ulong(from), from + 2);
        // The text is in upper case although the editor holds lower case: the search ignores case
        // until match case is set.
        SharedFindDialog().SetFindText(QStringLiteral("AB"));
        SharedFindDialog().SetDown(down);
        for (const long start : starts) {
            QTest::mouseClick(SharedFindDialog().FindNextButton(), Qt::LeftButton);
            QCOMPARE(Selection(*rich), qMakePair(start, start + 2));
        }
        QVERIFY(FBox->Texts.isEmpty());
        // With the last match selected the search does not wrap round; it reports through the
        // message box.
        QTest::mouseClick(SharedFindDialog().FindNextButton(), Qt::LeftButton);
        QCOMPARE(FBox->Texts, QStringList{"Text not found"});
        QCOMPARE(FBox->Types.first(), TMsgDlgType::mtInformation);

        // Match case finds nothing in lower-case text.
        FBox->Texts.clear();
        SharedFindDialog().SetMatchCase(true);
        rich->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, 0L);
        SharedFindDialog().SetDown(true);
        QVERIFY(!SharedFindDialogHandler().Find());
        // Match case is switched off again here, as init() does not reset it and the dialog is
        // shared.
        SharedFindDialog().SetMatchCase(false);

        target->FindNext();
        QVERIFY(SharedFindDialog().FindNextFlag());
    }

private:
    std::shared_ptr<TRecordingMessageDialog> FBox = std::make_shared<TRecordingMessageDialog>();
};

QTEST_MAIN(TFindTargetsVclTest)
#include "TFindTargetsVclTest.moc"
