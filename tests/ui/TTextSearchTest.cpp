/*
 * Checks search and replace on plain text and the helpers around it: the shortened question, the
 * place of its window and the history lists. SearchReplace works on a TSearchText that holds the
 * text with its selection; it moves the selection to what it finds, edits the text when replacing
 * and returns a count. When prompting it asks a callback about a match, and the callbacks here
 * give prepared answers. The helpers are called directly, with plain numbers in place of an editor
 * or a font.
 */
#include "ui/TTextSearch.h"

#include "foundation/ECustomException.h"

#include <QTest>

using namespace Tallowin;

using O = TSynSearchOption;
using A = TSynReplaceAction;

Q_DECLARE_METATYPE(TSynSearchOptions)

class TTextSearchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void FindsWithoutWrappingAround_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("search");
        QTest::addColumn<TSynSearchOptions>("options");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("foundAt");
        // Offsets used below: "from" stands at 9 and 26, "select" at 0 and "SELECT" at 17, and the
        // length is 32. A foundAt of -1 means that nothing is found.
        const QString text = QStringLiteral("select a from t; SELECT b from T");
        QTest::newRow("from the caret") << text << 10 << 10 << "from" << TSynSearchOptions{} << 1 << 26;
        QTest::newRow("from the caret past the last") << text << 28 << 28 << "from" << TSynSearchOptions{} << 0 << -1;
        // Single options are wrapped in TSynSearchOptions because the bare enum value would not
        // have the column's type; options joined with | already have it.
        QTest::newRow("entire scope from the start")
            << text << 28 << 28 << "from" << TSynSearchOptions(O::ssoEntireScope) << 1 << 9;
        QTest::newRow("backwards from the caret")
            << text << 20 << 20 << "from" << TSynSearchOptions(O::ssoBackwards) << 1 << 9;
        QTest::newRow("backwards before the first")
            << text << 5 << 5 << "from" << TSynSearchOptions(O::ssoBackwards) << 0 << -1;
        QTest::newRow("backwards entire scope from the end")
            << text << 5 << 5 << "from" << (O::ssoBackwards | O::ssoEntireScope) << 1 << 26;
        // With 9 to 13 selected, the search goes on from the end of the selection, so it finds 26
        // and not the same match at 9 again.
        QTest::newRow("after a found selection") << text << 9 << 13 << "from" << TSynSearchOptions{} << 1 << 26;
        QTest::newRow("case ignored") << text << 1 << 1 << "SELECT" << TSynSearchOptions{} << 1 << 17;
        QTest::newRow("match case") << text << 0 << 0 << "SELECT" << TSynSearchOptions(O::ssoMatchCase) << 1 << 17;
        QTest::newRow("whole words") << QStringLiteral("tt t") << 0 << 0 << "t" << TSynSearchOptions(O::ssoWholeWord)
                                     << 1 << 3;
        // The selection limits the search even with the entire scope set: the first "from" starts
        // at 9, outside 0 to 8.
        QTest::newRow("selected only") << text << 0 << 8 << "from" << (O::ssoSelectedOnly | O::ssoEntireScope) << 0
                                       << -1;
        QTest::newRow("regular expression") << text << 0 << 0 << "s\\w+t" << TSynSearchOptions(O::ssoRegex) << 1 << 0;
        QTest::newRow("regular expression, case")
            << text << 1 << 1 << "S\\w+T" << (O::ssoRegex | O::ssoMatchCase) << 1 << 17;
        // Searching backwards still yields a whole match: "from" at 26, not just its last letter
        // at 29. The T at 31 is passed over because case counts.
        QTest::newRow("regular expression backwards")
            << text << 32 << 32 << "[a-z]+" << (O::ssoRegex | O::ssoBackwards | O::ssoMatchCase) << 1 << 26;
    }
    void FindsWithoutWrappingAround()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, search);
        QFETCH(TSynSearchOptions, options);
        QFETCH(int, count);
        QFETCH(int, foundAt);
        TSearchText target{text, selStart, selEnd};
        QCOMPARE(SearchReplace(target, search, {}, options), count);
        // A failed search leaves the selection start where it was.
        if (foundAt >= 0)
            QCOMPARE(int(target.SelStart), foundAt);
        else
            QCOMPARE(int(target.SelStart), selStart);
        QCOMPARE(target.Text, text);
    }

    void ReplacesAsAnswered_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<TSynSearchOptions>("options");
        QTest::addColumn<QList<A>>("answers");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("asked");
        const auto all = O::ssoReplace | O::ssoReplaceAll | O::ssoPrompt | O::ssoEntireScope;
        // The letter to replace stands at 0, 4 and 8.
        const QString text = QStringLiteral("a x a x a");
        QTest::newRow("yes, no, yes") << text << 0 << 0 << all << QList<A>{A::raReplace, A::raSkip, A::raReplace}
                                      << "b x a x b" << 3;
        QTest::newRow("cancel stops") << text << 0 << 0 << all << QList<A>{A::raReplace, A::raCancel} << "b x a x a"
                                      << 2;
        // The match at 0 is skipped; the answer given at 4 also covers 8, so the third match is
        // replaced without a question.
        QTest::newRow("yes to all asks no more")
            << text << 0 << 0 << all << QList<A>{A::raSkip, A::raReplaceAll} << "a x b x b" << 2;
        QTest::newRow("only inside the selection")
            << text << 2 << 7 << (all | O::ssoSelectedOnly) << QList<A>{A::raReplace} << "a x b x a" << 1;
        QTest::newRow("without prompt, replace all")
            << text << 0 << 0 << (O::ssoReplace | O::ssoReplaceAll | O::ssoEntireScope) << QList<A>{} << "b x b x b"
            << 0;
        // Starts at the end despite the caret at 0, because the entire scope is set: 8 is replaced
        // and the question at 4 cancels.
        QTest::newRow("backwards") << text << 0 << 0 << (all | O::ssoBackwards) << QList<A>{A::raReplace, A::raCancel}
                                   << "a x a x b" << 2;
    }
    void ReplacesAsAnswered()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(TSynSearchOptions, options);
        QFETCH(QList<A>, answers);
        QFETCH(QString, expected);
        QFETCH(int, asked);
        TSearchText target{text, selStart, selEnd};
        int questions = 0;
        SearchReplace(target, QStringLiteral("a"), QStringLiteral("b"), options, [&](qsizetype, qsizetype) {
            // Once the answers run out, a further question is cancelled and not counted, so the
            // run ends and the list is not read past its end.
            return questions < answers.size() ? answers[questions++] : A::raCancel;
        });
        QCOMPARE(target.Text, expected);
        QCOMPARE(questions, asked);
    }

    void NeverAsksWhenTheTextAlreadyEqualsTheReplacement()
    {
        TSearchText target{QStringLiteral("b B b"), 0, 0};
        int questions = 0;
        const int count =
            SearchReplace(target, "b", "b", O::ssoReplace | O::ssoReplaceAll | O::ssoPrompt | O::ssoEntireScope,
                          [&](qsizetype, qsizetype) {
                              ++questions;
                              return A::raReplace;
                          });
        QCOMPARE(count, 3);
        QCOMPARE(questions, 1); // only "B" differs
        QCOMPARE(target.Text, QStringLiteral("b b b"));
    }

    void SubstitutesGroupsOfAnExpression()
    {
        TSearchText target{QStringLiteral("a=1, b=2"), 0, 0};
        SearchReplace(target, "(\\w)=(\\d)", "$2:$1",
                      O::ssoRegex | O::ssoReplace | O::ssoReplaceAll | O::ssoEntireScope);
        QCOMPARE(target.Text, QStringLiteral("1:a, 2:b"));
    }

    void RaisesOnAnInvalidExpression()
    {
        TSearchText target{QStringLiteral("abc"), 0, 0};
        QVERIFY_THROWS_EXCEPTION(ECustomException, SearchReplace(target, "(", {}, TSynSearchOptions(O::ssoRegex)));
    }

    void ShortensALongMessage()
    {
        const auto width = [](const QString &text) { return int(text.size()) * 10; };
        // The message has 33 characters, which this width function makes 330 pixels, below the
        // limit of 755, so it stays whole.
        QCOMPARE(ConfirmReplaceMessage("abc", 1024, width), QStringLiteral("Replace this occurrence of \"abc\"?"));
        // Limit (1024 - 80) * 8 / 10 = 755 pixels, 75 characters.
        const QString found(200, u'x');
        const QString message = ConfirmReplaceMessage(found, 1024, width);
        // The tail after the cut is five characters, three dots, a quote and a question mark,
        // which is the 5 in the size below.
        QVERIFY(message.endsWith(QStringLiteral("...\"?")));
        QVERIFY(message.startsWith(QStringLiteral("Replace this occurrence of \"xxx")));
        // 229 characters, 2290 pixels: r = 755 / 2290; round(r × 227) = 75 kept.
        QCOMPARE(message.size(), 75 + 5);
    }

    void PlacesTheConfirmationBesideTheMatch_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y1");
        QTest::addColumn<int>("width");
        QTest::addColumn<QPoint>("expected");
        // Editor from (100, 100), 600 × 300: two thirds end at 300; the window is 200 × 80.
        QTest::newRow("upper part: below") << 150 << 150 << 200 << QPoint(150, 150 + 16 + 4);
        // A match starting at 300 already counts as the lower third, so the window ends 4 pixels
        // above it: 300 - 80 - 4 = 216.
        QTest::newRow("lower third: above") << 150 << 300 << 200 << QPoint(150, 300 - 80 - 4);
        QTest::newRow("right edge kept inside") << 650 << 150 << 200 << QPoint(500, 170);
        // A width of 700 cannot fit into 600, so the window sticks out evenly on both sides: 100 +
        // (600 - 700) / 2 = 50.
        QTest::newRow("wider than the editor: centred") << 150 << 150 << 700 << QPoint(50, 170);
    }
    void PlacesTheConfirmationBesideTheMatch()
    {
        QFETCH(int, x);
        QFETCH(int, y1);
        QFETCH(int, width);
        QFETCH(QPoint, expected);
        QCOMPARE(ConfirmReplacePosition(QRect(100, 100, 600, 300), x, y1, y1 + 16, QSize(width, 80)), expected);
    }

    // The flag decides whether case separates entries: with true, "two" and "Two" both stay; with
    // false, the new "two" replaces "Two". Empty text is not added.
    void KeepsHistoriesNewestFirst()
    {
        QStringList search{"one", "Two"};
        AddToHistory(search, "two", true);
        QCOMPARE(search, (QStringList{"two", "one", "Two"}));
        QStringList replace{"one", "Two"};
        AddToHistory(replace, "two", false);
        QCOMPARE(replace, (QStringList{"two", "one"}));
        AddToHistory(replace, "", false);
        QCOMPARE(replace.size(), 2);
        QStringList many;
        for (int i = 0; i < 12; ++i)
            AddToHistory(many, QString::number(i), true);
        // Twelve entries go in and ten come out in the text, 11 down to 2, joined by CR LF.
        QCOMPARE(HistoryText(many).split(QStringLiteral("\r\n")).size(), 10);
        QVERIFY(HistoryText(many).startsWith(QStringLiteral("11\r\n10\r\n")));
    }
};

QTEST_GUILESS_MAIN(TTextSearchTest)
#include "TTextSearchTest.moc"
