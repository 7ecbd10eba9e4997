#include "ui/views/TSynSearch.h"

#include "foundation/ECustomException.h"
#include "support/TRecordingMessageDialog.h"
#include "ui/views/TQeltSynMemo.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

using A = TSynReplaceAction;

namespace {

struct TSearchFixture
{
    TSearchFixture()
    {
        SetMessageDialog(Box);
        Memo = new TQeltSynMemo(&Parent);
    }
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
    void FindsNextAndPreviousWithoutWrappingAround()
    {
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("é from\nfrom x"));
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
        QCOMPARE(f.Memo->selectedText(), QStringLiteral("from"));
        f.Memo->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, false, true), 1);
        f.Memo->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QVERIFY(!f.Search.gbSearchBackwards);
    }

    void AsksForEachOccurrenceWithTheMatchSelected()
    {
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("a é a\na"));
        f.Search.gsSearchText = QStringLiteral("a");
        f.Search.gsReplaceText = QStringLiteral("bb");
        QStringList seen;
        QList<A> answers{A::raReplace, A::raSkip, A::raReplace};
        f.Search.SetPrompt([&](QsciScintilla &editor, const QString &found) {
            int line = 0;
            int index = 0;
            editor.getCursorPosition(&line, &index);
            seen << QStringLiteral("%1@%2:%3").arg(found, QString::number(line), QString::number(index));
            return answers.takeFirst();
        });
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, true, false), 3);
        QCOMPARE(f.Memo->Text(), QStringLiteral("bb é a\nbb"));
        // The caret stands at each match's end; the first replacement is visible by the second.
        QCOMPARE(seen, (QStringList{"a@0:1", "a@0:6", "a@1:1"}));
        // All replacements undo in one step.
        f.Memo->undo();
        QCOMPARE(f.Memo->Text(), QStringLiteral("a é a\na"));
    }

    void AsksWithTheMessageBoxByDefault()
    {
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("x x"));
        f.Search.gsSearchText = QStringLiteral("x");
        f.Search.gsReplaceText = QStringLiteral("y");
        f.Box->Answer = TModalResult::mrYesToAll;
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, true, false), 2);
        QCOMPARE(f.Memo->Text(), QStringLiteral("y y"));
        QCOMPARE(f.Box->Texts, QStringList{"Replace this occurrence of \"x\"?"});
        QCOMPARE(f.Box->Buttons.first(),
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel | TMsgDlgBtn::mbYesToAll);
    }

    void ReplacesOnlyInsideTheSelection()
    {
        TSearchFixture f;
        f.Memo->SetText(QStringLiteral("a a a a"));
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
        f.Search.gsSearchText = QStringLiteral("id\\d{2}\\b");
        QCOMPARE(f.Search.DoSearchReplaceText(*f.Memo, false, false), 1);
        QCOMPARE(f.Memo->selectedText(), QStringLiteral("id22"));
        f.Search.gsSearchText = QStringLiteral("(");
        QVERIFY_THROWS_EXCEPTION(ECustomException, f.Search.DoSearchReplaceText(*f.Memo, false, false));
    }
};

QTEST_MAIN(TSynSearchTest)
#include "TSynSearchTest.moc"
