// Variant arrays, the longest line of a text and compacting white space.
#include "values/TextHelpers.h"

#include <QTest>

using namespace Tallowin;

// Runs four text helpers over tables of cases. Each method ending in _data fills rows with inputs
// and the expected result, and Qt Test calls the method of the same name without that ending once
// per row. QFETCH finds a column by the name and type of its variable, so a renamed or retyped
// column must change in both methods. The rows share no state and can run alone or in any order.
class TextHelpersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void TurnsVariantsIntoArrays_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariantList>("expected");

        QTest::newRow("invalid") << QVariant() << QVariantList();
        // This variant is valid but holds a null pointer, so a check of isValid() alone would turn
        // it into an array of one element.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << QVariantList();
        QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("a")}) << QVariantList{1, QStringLiteral("a")};
        QTest::newRow("empty list") << QVariant(QVariantList()) << QVariantList();
        QTest::newRow("scalar") << QVariant(7) << QVariantList{7};
        // Unlike the null above, a null QString counts as a value and gives an array of one
        // element.
        QTest::newRow("empty text is a value") << QVariant(QString()) << QVariantList{QString()};
    }

    void TurnsVariantsIntoArrays()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariantList, expected);
        QCOMPARE(VarToVariantDynArray(value), expected);
    }

    void FindsTheLongestLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no line break") << "abc"
                                       << "abc";
        QTest::newRow("empty") << ""
                               << "";
        // Both later lines have 5 characters, so a line may replace the longest one so far only
        // when it is strictly longer.
        QTest::newRow("first of equal lengths") << "abc\nfghij\nklmno"
                                                << "fghij";
        QTest::newRow("CR LF") << "ab\r\nabcd\r\nabc"
                               << "abcd";
        QTest::newRow("only line breaks") << "\r\n\r\n"
                                          << "";
        QTest::newRow("last line") << "a\nbb\nccc"
                                   << "ccc";
        // A CR without LF ends a line too; otherwise the whole text of 7 characters would come
        // back.
        QTest::newRow("CR alone") << "abcd\rab"
                                  << "abcd";
    }

    void FindsTheLongestLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LongestLine(text), expected);
    }

    void TellsWhiteSpace_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<bool>("whitespace");
        QTest::newRow("tab") << QChar(u'\t') << true;
        QTest::newRow("LF") << QChar(u'\n') << true;
        QTest::newRow("CR") << QChar(u'\r') << true;
        QTest::newRow("blank") << QChar(u' ') << true;
        // QChar::isSpace() accepts this character and the vertical tab below, so it can't stand in
        // for IsWhitespace.
        QTest::newRow("no-break space") << QChar(u'\xA0') << false;
        QTest::newRow("vertical tab") << QChar(u'\v') << false;
        QTest::newRow("letter") << QChar(u'a') << false;
    }

    void TellsWhiteSpace()
    {
        QFETCH(QChar, ch);
        QFETCH(bool, whitespace);
        QCOMPARE(IsWhitespace(ch), whitespace);
    }

    void CompactsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");

        // The run of three white space characters becomes one blank. A limit of 0, like the -1
        // below, means no cutting.
        QTest::newRow("tab and line feeds") << "alpha\t\n\nbeta" << 0 << "alpha beta";
        QTest::newRow("already compact") << "alpha beta" << 0 << "alpha beta";
        QTest::newRow("ends trimmed") << "  alpha  " << -1 << "alpha";
        QTest::newRow("double blank") << "a  b" << 10 << "a b";
        // The dots count towards the limit: 10 - 3 leaves the 7 characters "Sixty6 ", whose
        // trailing blank is dropped before the dots, so the result has only 9.
        QTest::newRow("30 characters cut to 7 and dots") << "Sixty6 and more words to cut!!" << 10 << "Sixty6...";
        QTest::newRow("sentence cut at 10") << "Hello, my dear friend, how are you?" << 10 << "Hello,...";
        QTest::newRow("cut inside a word") << "abcdefghijk" << 10 << "abcdefg...";
        QTest::newRow("fits exactly") << "abcdefghij" << 10 << "abcdefghij";
        // The limit applies to the compacted text: 11 characters shrink to 9, which fits, so
        // nothing is cut.
        QTest::newRow("fits after compacting") << "ab   cdefgh" << 9 << "ab cdefgh";
        QTest::newRow("limit of 3") << "abcdef" << 3 << "...";
        // Below 3 the dots themselves are shortened, so the result never exceeds the limit.
        QTest::newRow("limit of 2") << "abcdef" << 2 << "..";
        QTest::newRow("limit of 4") << "abcdef" << 4 << "a...";
        QTest::newRow("only white space") << " \t\r\n" << 0 << "";
        QTest::newRow("empty") << "" << 5 << "";
    }

    void CompactsText()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        QCOMPARE(CompactText(text, maxLength), expected);
    }
};

// No test here needs a window, so a core application is enough. The include below it brings in the
// moc output, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TextHelpersTest)
#include "TextHelpersTest.moc"
