// The texts of grid cells and hints: the length cut, link detection, which links may be opened,
// hint wrapping and hint times.
#include "ui/GridDisplayTexts.h"

#include <QTest>

#include <algorithm>

using namespace Tallowin;

// The functions under test take a text and give back a text, a flag or a number, so the tests need
// no grid and can run in any order.
class GridDisplayTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A break among the first limit characters, such as the blank at index 10, keeps a text whole
    // whatever its length; without one it is cut to the limit and "(...)" is added on top, so 1024
    // kept characters give 1029.
    void CutsOnlyTextsWithoutABreakWithinTheLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        const QString solid(5000, QLatin1Char('x'));
        QString blankAt10 = solid;
        blankAt10[10] = QLatin1Char(' ');
        QString lineFeedLate = solid;
        // Index 2000 lies past the limit of 1024, so this break does not save the text from the
        // cut.
        lineFeedLate[2000] = QLatin1Char('\n');
        QTest::newRow("solid") << solid << 1024 << QString(1024, QLatin1Char('x')) + QStringLiteral("(...)");
        QTest::newRow("blank within") << blankAt10 << 1024 << blankAt10;
        QTest::newRow("break beyond the limit")
            << lineFeedLate << 1024 << QString(1024, QLatin1Char('x')) + QStringLiteral("(...)");
        // A text exactly as long as the limit is not cut.
        QTest::newRow("short") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
        QTest::newRow("no limit") << solid << 0 << solid;
        QTest::newRow("negative limit") << solid << -1 << solid;
        // The CR has index 3, the first place after the three kept characters, so it is not within
        // the limit and goes with the cut.
        QTest::newRow("CR at the limit") << QStringLiteral("abc\rdef") << 3 << QStringLiteral("abc(...)");
    }
    void CutsOnlyTextsWithoutABreakWithinTheLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(CutDisplayText(text, limit), expected);
    }

    void RecognisesLinkMarkers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("link");
        // The address that may be opened; empty for a text that has a link marker but a refused
        // kind of address, so a true from LooksLikeLink alone is no leave to open it.
        QTest::addColumn<QString>("openable");
        QTest::newRow("https") << "see https://example.org/a?b=1" << true << "https://example.org/a?b=1";
        QTest::newRow("www") << "WWW.example.org" << true << "http://www.example.org";
        QTest::newRow("mailto") << "mailto:ann@example.org" << true << "mailto:ann@example.org";
        QTest::newRow("file") << "file:///usr/bin/xterm" << true << "";
        QTest::newRow("UNC") << "\\\\server\\share\\run.exe" << true << "";
        QTest::newRow("callto") << "callto:+4912345" << true << "";
        QTest::newRow("notes") << "Notes:///server/db" << true << "";
        QTest::newRow("javascript") << "javascript://%0Aalert(1)" << true << "";
        QTest::newRow("plain") << "plain text" << false << "";
    }
    void RecognisesLinkMarkers()
    {
        QFETCH(QString, text);
        QFETCH(bool, link);
        QFETCH(QString, openable);
        QCOMPARE(LooksLikeLink(text), link);
        QCOMPARE(OpenableLinkAddress(text), openable);
    }

    void FindsWwwDotInAnyCaseAndPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("link");
        QTest::newRow("at the start") << "www.example.org" << true;
        QTest::newRow("mixed case") << "wWw.example.org" << true;
        QTest::newRow("within a word") << "xwww.a" << true;
        QTest::newRow("after other dots") << "a.b.c.www.d" << true;
        QTest::newRow("at the end") << "see www." << true;
        QTest::newRow("two w") << "ww.example.org" << false;
        QTest::newRow("dot first") << ".www" << false;
        QTest::newRow("no dot") << "www" << false;
        QTest::newRow("a blank within") << "ww w.example" << false;
        QTest::newRow("a number") << "2500000.5" << false;
        // U+FF57 is another character than w, but its low byte is 0x57, the code of W: a search
        // that narrows the characters to bytes would find the marker here.
        QTest::newRow("fullwidth w") << QString::fromUtf16(u"\uFF57\uFF57\uFF57.example") << false;
        QTest::newRow("empty") << "" << false;
    }
    void FindsWwwDotInAnyCaseAndPlace()
    {
        QFETCH(QString, text);
        QFETCH(bool, link);
        QCOMPARE(LooksLikeLink(text), link);
        // The same answer as a case-blind search for the marker.
        QCOMPARE(link, text.contains(QLatin1String("www."), Qt::CaseInsensitive));
    }

    // Short texts are looked through one way, longer ones another: each marker, and near misses,
    // at the start and at the end of texts on both sides of that length.
    void FindsMarkersInTextsOfEveryLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("link");
        const QList<QPair<QString, bool>> kernels = {
            {QStringLiteral("://"), true},        {QStringLiteral("MailTo:"), true},
            {QStringLiteral("callto:"), true},    {QStringLiteral("NOTES:"), true},
            {QStringLiteral("wWw."), true},       {QStringLiteral(":/"), false},
            {QStringLiteral("mail to:"), false},  {QStringLiteral("ww."), false},
            {QStringLiteral("12:30 2.5"), false}, {QStringLiteral("\\\\"), true},
            {QStringLiteral("\\"), false},
        };
        for (const auto &[kernel, isLink] : kernels) {
            // The sizes are lengths of the whole text: for size 64 the three characters of "://"
            // get 61 of padding. Where the marker is longer than the size, the maximum with 0
            // keeps the count from going negative and the text is the marker alone.
            for (const int size : {0, 63, 64, 65, 5000}) {
                const QString padding(std::max<qsizetype>(0, size - kernel.size()), QLatin1Char('x'));
                // Two backslashes count only at the start.
                const bool atEndLink = isLink && (kernel != QStringLiteral("\\\\") || padding.isEmpty());
                QTest::addRow("%s first, %d", qPrintable(kernel), size) << kernel + padding << isLink;
                QTest::addRow("%s last, %d", qPrintable(kernel), size) << padding + kernel << atEndLink;
            }
        }
    }
    void FindsMarkersInTextsOfEveryLength()
    {
        QFETCH(QString, text);
        QFETCH(bool, link);
        QCOMPARE(LooksLikeLink(text), link);
    }

    void WrapsHintsAfterEightyNonBlankCharacters()
    {
        const QString word(50, QLatin1Char('a'));
        // The line has 100 characters that are not blank, so it is over the limit of eighty; the
        // break takes the place of the blank at index 50 and splits no word.
        QCOMPARE(WrapHintText(word + QLatin1Char(' ') + word), word + QStringLiteral("\r\n") + word);
        QCOMPARE(WrapHintText(QStringLiteral("short text")), QStringLiteral("short text"));
        // A line feed already in a short text stays as it is and is not turned into CR LF.
        QCOMPARE(WrapHintText(QStringLiteral("one\ntwo")), QStringLiteral("one\ntwo"));
        const QString longWord(120, QLatin1Char('b'));
        QCOMPARE(WrapHintText(longWord), longWord); // no blank to break at
    }

    void HintTimesGrowWithTheText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("hidePause");
        QTest::addColumn<int>("expected");
        // This row fits 100 for each character. At that rate 400 characters would give 40000 and 5
        // would give 500; the rows below show the answer held between the hide pause and ten times
        // the pause, here 2500 and 25000.
        QTest::newRow("30 characters") << 30 << 2500 << 3000;
        QTest::newRow("400 characters") << 400 << 2500 << 25000;
        QTest::newRow("short: the hide pause") << 5 << 2500 << 2500;
        QTest::newRow("huge: ten times the pause") << 100000 << 2500 << 25000;
    }
    void HintTimesGrowWithTheText()
    {
        QFETCH(int, length);
        QFETCH(int, hidePause);
        QFETCH(int, expected);
        QCOMPARE(HintDisplayTime(QString(length, QLatin1Char('x')), hidePause), expected);
    }
};

QTEST_GUILESS_MAIN(GridDisplayTextsTest)
#include "GridDisplayTextsTest.moc"
