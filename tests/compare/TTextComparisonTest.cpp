/*
 * Checks a line-by-line comparison of two texts, from loading and splitting them to the finished
 * rows. A typical test sets both sides and the options, calls Execute and then reads rows, blocks
 * of differing rows, inline spans and statistics. The helpers turn these results into short
 * strings, so that one expected value covers kinds, line numbers and spans together. Changing the
 * sides by a swap does not touch the rows; they follow at the next Execute. Rows and stored lines
 * count from 0, while spans and displayed line numbers count from 1.
 */
#include "compare/TTextComparison.h"

#include "foundation/ECustomException.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Tallowin;

// The two enums are columns of the data tables. The macro specialises a Qt template and therefore
// stands outside the anonymous namespace.
Q_DECLARE_METATYPE(TWhitespaceMode)
Q_DECLARE_METATYPE(TInlineMode)

namespace {

// Writes each span as "start,length", so "3,1 7,1" marks the third and the seventh character. A
// side without spans gives an empty string.
QString DescribeSpans(const TTextSpans &spans)
{
    QStringList parts;
    for (const TTextSpan &span : spans)
        parts << QStringLiteral("%1,%2").arg(span.Start).arg(span.Length);
    return parts.join(u' ');
}

/// Rows as "=l,r", "~l,r[left spans|right spans]", "-l,", "+,r" (0-based line numbers).
QString DescribeRows(const TTextComparison &comparison)
{
    QStringList parts;
    for (qint32 i = 0; i < comparison.RowCount(); ++i) {
        const TDiffRow row = comparison.GetRow(i);
        const QString left = row.HasLeft() ? QString::number(row.LeftLine) : QString();
        const QString right = row.HasRight() ? QString::number(row.RightLine) : QString();
        switch (row.Kind) {
        case TDiffLineKind::dlkEqual:
            parts << QStringLiteral("=%1,%2").arg(left, right);
            break;
        case TDiffLineKind::dlkModify:
            // The brackets are written even without spans, so "[|]" shows a modified row in which
            // nothing is marked.
            parts << QStringLiteral("~%1,%2[%3|%4]")
                         .arg(left, right, DescribeSpans(row.LeftSpans), DescribeSpans(row.RightSpans));
            break;
        case TDiffLineKind::dlkDelete:
            parts << QStringLiteral("-%1,%2").arg(left, right);
            break;
        case TDiffLineKind::dlkInsert:
            parts << QStringLiteral("+%1,%2").arg(left, right);
            break;
        }
    }
    return parts.join(u' ');
}

/// Blocks as "first-last kind" with the kind as one of = ~ - +.
QString DescribeBlocks(const TTextComparison &comparison)
{
    // The kind is used as an index, so this string has to follow the enum's order: equal, modify,
    // delete, insert. Reordering the enum would silently swap the signs in the expected values.
    static const char kinds[] = "=~-+";
    QStringList parts;
    for (qint32 i = 0; i < comparison.BlockCount(); ++i) {
        const TDiffBlock block = comparison.GetBlock(i);
        parts << QStringLiteral("%1-%2%3")
                     .arg(block.FirstRow)
                     .arg(block.LastRow)
                     .arg(QLatin1Char(kinds[int(block.Kind)]));
    }
    return parts.join(u' ');
}

/// Counts as "equal modified inserted deleted differences".
QString DescribeStats(const TTextDiffStats &stats)
{
    // Equal and modified rows use a line of each text. The first, second and fourth numbers
    // therefore add up to the left lines and the first three to the right lines: "2 1 0 1 1"
    // belongs to 4 left lines and 3 right ones.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(stats.EqualLines)
        .arg(stats.ModifiedLines)
        .arg(stats.InsertedLines)
        .arg(stats.DeletedLines)
        .arg(stats.DifferenceCount);
}

TTextCompareOptions Options(bool ignoreCase, TWhitespaceMode whitespace, TInlineMode inlineMode)
{
    TTextCompareOptions options;
    options.IgnoreCase = ignoreCase;
    options.Whitespace = whitespace;
    options.InlineMode = inlineMode;
    return options;
}

/// Left: a b c d e f g h i j; right: a X c d f g Y Z h j k: blocks at rows 1, 4, 7-8, 10 and 12.
void CompareNavigationFixture(TTextComparison &comparison)
{
    // The rows are: 0 a, 1 b changed to X, 2 c, 3 d, 4 e deleted, 5 f, 6 g, 7 and 8 Y and Z
    // inserted, 9 h, 10 i deleted, 11 j, 12 k inserted. The tests for blocks and navigation rely
    // on these numbers.
    comparison.SetLeftText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj"));
    comparison.SetRightText(QStringLiteral("a\nX\nc\nd\nf\ng\nY\nZ\nh\nj\nk"));
    comparison.Execute();
}

} // namespace

// Qt Test finds the tests through the meta-object, which is why they are private slots, and it
// pairs a test with its table only by the _data suffix. Renaming one of the two means renaming the
// other.
class TTextComparisonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ComparesLines_data();
    void ComparesLines();
    void MarksInlineSpans_data();
    void MarksInlineSpans();
    void MergesAdjacentSpans_data();
    void MergesAdjacentSpans();
    void SplitsTextIntoLines_data();
    void SplitsTextIntoLines();
    void NormalisesWhiteSpace_data();
    void NormalisesWhiteSpace();
    void InternsKeysInOrderOfFirstAppearance();
    void SwapKeepsTheRowsUntilTheNextRun();
    void LoadsFilesWithTheirEncoding();
    void MissingFileRaisesAndKeepsTheSide();
    void AccessorsRaiseOrAnswerEmptyOutsideTheResult();
    void FindsTheBlockOfARow_data();
    void FindsTheBlockOfARow();
    void NavigatesBetweenDifferences();
    void ReportsProgressAndStopsWhenCancelled();
    void ClearEmptiesEverything();
};

void TTextComparisonTest::ComparesLines_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<TWhitespaceMode>("whitespace");
    QTest::addColumn<TInlineMode>("inlineMode");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("stats");

    const auto exact = TWhitespaceMode::wmExact;
    const auto deflt = TInlineMode::imWordThenCharacter;
    // With case ignored, b and B have the same normalised form. The row is equal, so there is no
    // block and the difference count is 0.
    QTest::newRow("case ignored") << QStringList{"a", "b", "c"} << QStringList{"a", "B", "c"} << true << exact << deflt
                                  << "=0,0 =1,1 =2,2"
                                  << ""
                                  << "3 0 0 0 0";
    QTest::newRow("case counted") << QStringList{"a", "b", "c"} << QStringList{"a", "B", "c"} << false << exact << deflt
                                  << "=0,0 ~1,1[1,1|1,1] =2,2"
                                  << "1-1~"
                                  << "2 1 0 0 1";
    QTest::newRow("inner blank changes ignored")
        << QStringList{"a  b"} << QStringList{"a b "} << false << TWhitespaceMode::wmIgnoreChanges << deflt << "=0,0"
        << ""
        << "1 0 0 0 0";
    // In "a  b" the letter b is character 4, in "a b " it is character 3. The surplus blank is
    // therefore marked at 3 on the left, before the b, and at 4 on the right, after it.
    QTest::newRow("inner blank changes counted")
        << QStringList{"a  b"} << QStringList{"a b "} << false << exact << deflt << "~0,0[3,1|4,1]"
        << "0-0~"
        << "0 1 0 0 1";
    // Between two equal rows, or up to the end, deleted and inserted lines are paired in order: a
    // with A, b with B, c with d. Only the surplus line e stays an insertion. All four rows touch
    // and form one block.
    QTest::newRow("paired by position, the rest inserted")
        << QStringList{"x", "a", "b", "c"} << QStringList{"x", "A", "B", "d", "e"} << false << exact << deflt
        << "=0,0 ~1,1[1,1|1,1] ~2,2[1,1|1,1] ~3,3[1,1|1,1] +,4"
        << "1-4~"
        << "1 3 1 0 1";
    // The left line numbers go on counting past the deleted line while the right ones do not,
    // hence "=2,1" for c.
    QTest::newRow("a deletion only") << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << false << exact << deflt
                                     << "=0,0 -1, =2,1"
                                     << "1-1-"
                                     << "2 0 0 1 1";
    QTest::newRow("insertions only") << QStringList{"a"} << QStringList{"a", "b", "c"} << false << exact << deflt
                                     << "=0,0 +,1 +,2"
                                     << "1-2+"
                                     << "1 0 2 0 1";
    // A block whose rows differ in kind is given the sign of a modification. The difference count
    // is 1, although two rows differ.
    QTest::newRow("a modified and a deleted row make one mixed block")
        << QStringList{"a", "b", "c", "d"} << QStringList{"a", "X", "d"} << false << exact << deflt
        << "=0,0 ~1,1[1,1|1,1] -2, =3,2"
        << "1-2~"
        << "2 1 0 1 1";
    // The equal rows 2 and 3 keep the deletion and the insertion apart. The last number counts
    // blocks, so it is 2.
    QTest::newRow("two blocks") << QStringList{"a", "b", "c", "d"} << QStringList{"a", "c", "d", "e"} << false << exact
                                << deflt << "=0,0 -1, =2,1 =3,2 +,3"
                                << "1-1- 4-4+"
                                << "3 0 1 1 2";
    // The row is still found to be modified; only the work inside the line is skipped.
    QTest::newRow("no spans under imNone")
        << QStringList{"a b"} << QStringList{"a c"} << false << exact << TInlineMode::imNone << "~0,0[|]"
        << "0-0~"
        << "0 1 0 0 1";
    // The left line is one character over the limit of 8192, and this alone leaves both sides
    // without spans, although the right line is short.
    const QString longLine = QString(8193, u'x');
    QTest::newRow("no spans for a line of 8193 characters")
        << QStringList{longLine} << QStringList{"x"} << false << exact << deflt << "~0,0[|]"
        << "0-0~"
        << "0 1 0 0 1";
    // A line of exactly 8192 characters still gets its spans. The first 8191 match, so only the
    // last character is marked.
    const QString limitLine = QString(8192, u'x');
    QTest::newRow("spans for a line of 8192 characters")
        << QStringList{limitLine} << QStringList{limitLine.left(8191) + u'y'} << false << exact << deflt
        << "~0,0[8192,1|8192,1]"
        << "0-0~"
        << "0 1 0 0 1";
    QTest::newRow("both texts empty") << QStringList{} << QStringList{} << false << exact << deflt << ""
                                      << ""
                                      << "0 0 0 0 0";
    // An empty list has no line at all, not one empty line, so there is nothing to pair with and
    // the right line is an insertion.
    QTest::newRow("left text empty") << QStringList{} << QStringList{"a"} << false << exact << deflt << "+,0"
                                     << "0-0+"
                                     << "0 0 1 0 1";
}

void TTextComparisonTest::ComparesLines()
{
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(bool, ignoreCase);
    QFETCH(TWhitespaceMode, whitespace);
    QFETCH(TInlineMode, inlineMode);
    QFETCH(QString, rows);
    QFETCH(QString, blocks);
    QFETCH(QString, stats);

    TTextComparison comparison;
    // A new object must start with the default options, so this is checked before they are
    // replaced.
    QCOMPARE(comparison.Options(), TTextCompareOptions::Defaults());
    comparison.SetLeft(left);
    comparison.SetRight(right);
    comparison.SetOptions(Options(ignoreCase, whitespace, inlineMode));
    comparison.Execute();
    QCOMPARE(DescribeRows(comparison), rows);
    QCOMPARE(DescribeBlocks(comparison), blocks);
    QCOMPARE(DescribeStats(comparison.Stats()), stats);
    // No blocks, an identical result and a first difference of -1 must go together. In the other
    // case the first difference is the first row of block 0.
    QCOMPARE(comparison.Stats().Identical(), blocks.isEmpty());
    QCOMPARE(comparison.FirstDifference(), blocks.isEmpty() ? -1 : comparison.GetBlock(0).FirstRow);
    QVERIFY(!comparison.Cancelled());
    // The stored lines are never normalised.
    QCOMPARE(comparison.LeftLines(), left);
    for (qint32 row = 0; row < comparison.RowCount(); ++row) {
        const TDiffRow *r = comparison.RowPtr(row);
        QCOMPARE(comparison.LeftText(row), r->HasLeft() ? left.at(r->LeftLine) : QString());
        QCOMPARE(comparison.RightText(row), r->HasRight() ? right.at(r->RightLine) : QString());
        // A row stores -1 for a side without a line, so adding 1 gives 0, the number that stands
        // for no line.
        QCOMPARE(comparison.LeftLineNumber(row), r->LeftLine + 1);
        QCOMPARE(comparison.RightLineNumber(row), r->RightLine + 1);
    }
}

void TTextComparisonTest::MarksInlineSpans_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<TWhitespaceMode>("whitespace");
    QTest::addColumn<TInlineMode>("inlineMode");
    QTest::addColumn<QString>("leftSpans");
    QTest::addColumn<QString>("rightSpans");

    const auto exact = TWhitespaceMode::wmExact;
    const auto word = TInlineMode::imWord;
    const auto character = TInlineMode::imCharacter;
    const auto refined = TInlineMode::imWordThenCharacter;
    // "select a, " takes ten characters, so the changed word starts at 11.
    QTest::newRow("one word of a statement") << "select a, b from t"
                                             << "select a, c from t" << false << exact << refined << "11,1"
                                             << "11,1";
    // X takes the place of c, which marks character 3 on both sides. Y has no counterpart, so it
    // adds a span only on the right.
    QTest::newRow("characters: one replaced, one inserted") << "abcdef"
                                                            << "abXdeYf" << false << exact << character << "3,1"
                                                            << "3,1 6,1";
    QTest::newRow("underscores and digits belong to the word") << "foo_bar1 = x"
                                                               << "foo_bar2 = x" << false << exact << word << "1,8"
                                                               << "1,8";
    // Compare the row above: there the whole word of 8 characters is marked. Here the characters
    // of the changed words are compared once more, and only the last digit remains.
    QTest::newRow("the word refined by characters") << "foo_bar1 = x"
                                                    << "foo_bar2 = x" << false << exact << refined << "8,1"
                                                    << "8,1";
    // The words have 5 and 6 letters and are marked as a whole. If ö or ß ended a word, the spans
    // would start later than 1.
    QTest::newRow("a non-ASCII letter belongs to the word")
        << QStringLiteral("größe = 1") << QStringLiteral("grösse = 1") << false << exact << word << "1,5"
        << "1,6";
    QTest::newRow("other characters stand alone") << "a+b"
                                                  << "a-b" << false << exact << word << "2,1"
                                                  << "2,1";
    // The words a and b are changed together. Their span runs from the start of a at 3 to the end
    // of b at 5, which includes the skipped blank and makes the length 3.
    QTest::newRow("a range spans what lies between its first and last token")
        << "x a b y"
        << "x c y" << false << TWhitespaceMode::wmIgnoreAll << word << "3,3"
        << "3,1";
    // Unlike in the row above, b matches in the middle and splits the change, so the marks are at
    // 3 and 7 with the b between them left out.
    QTest::newRow("equal words between changes give two spans") << "x a b c y"
                                                                << "x d b e y" << false << exact << word << "3,1 7,1"
                                                                << "3,1 7,1";
    // The new text ", b" fills characters 4 to 6 on the right. The left side has nothing to mark,
    // so its list stays empty although the row is modified.
    QTest::newRow("an inserted word marks the right side only") << "f(a)"
                                                                << "f(a, b)" << false << exact << refined << ""
                                                                << "4,3";
    // S and A differ from s and a only in case and are not marked; the spans show just the real
    // change at character 11.
    QTest::newRow("word case ignored, character case counted in the line")
        << "Select A, b"
        << "select a, c" << true << exact << refined << "11,1"
        << "11,1";
    QTest::newRow("character case ignored") << "aBc"
                                            << "abd" << true << exact << character << "3,1"
                                            << "3,1";
    // Two blanks match one blank here, so only c and d are marked. They stand at 6 and 5 because
    // spans always refer to the line as stored, not to its normalised form.
    QTest::newRow("white-space runs match under wmIgnoreChanges")
        << "a  b c"
        << "a b d" << false << TWhitespaceMode::wmIgnoreChanges << word << "6,1"
        << "5,1";
    // The same lines as above, but ignoring trailing white space says nothing about blanks inside
    // the line. The runs of two blanks and one blank now differ as words and get spans of their
    // own.
    QTest::newRow("white-space runs are words of their own otherwise")
        << "a  b c"
        << "a b d" << false << TWhitespaceMode::wmIgnoreTrailing << word << "2,2 6,1"
        << "2,1 5,1";
    // The blank at 2 matches the tab at 2. At 4 a tab faces the letter x, which is a real
    // difference.
    QTest::newRow("blank and tab match as characters under wmIgnoreChanges")
        << "a b\tc"
        << "a\tbxc" << false << TWhitespaceMode::wmIgnoreChanges << character << "4,1"
        << "4,1";
    // Without the blanks the words are a, b, c against ab, d. None of them match, so each side is
    // marked from its first word to its last: 5 characters and 4.
    QTest::newRow("white space skipped under wmIgnoreAll")
        << "a b c"
        << "ab d" << false << TWhitespaceMode::wmIgnoreAll << word << "1,5"
        << "1,4";
    // Compared by character, a and b do match across the skipped blank, and only the final c and d
    // remain.
    QTest::newRow("white space skipped in characters under wmIgnoreAll")
        << "a b c"
        << "ab d" << false << TWhitespaceMode::wmIgnoreAll << character << "5,1"
        << "4,1";
    // Both symbols start with the same high surrogate at 3 and differ in the low one at 4. The
    // span therefore covers only the second half of the pair.
    QTest::newRow("surrogate pairs count two code units")
        << QStringLiteral("x \U0001F600 y") << QStringLiteral("x \U0001F601 y") << false << exact << character << "4,1"
        << "4,1";
}

void TTextComparisonTest::MarksInlineSpans()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, ignoreCase);
    QFETCH(TWhitespaceMode, whitespace);
    QFETCH(TInlineMode, inlineMode);
    QFETCH(QString, leftSpans);
    QFETCH(QString, rightSpans);

    TTextComparison comparison;
    comparison.SetLeft(QStringList{left});
    comparison.SetRight(QStringList{right});
    comparison.SetOptions(Options(ignoreCase, whitespace, inlineMode));
    comparison.Execute();
    // One line on each side must be paired into a single modified row and not become a deletion
    // and an insertion; otherwise there would be no spans to compare.
    QCOMPARE(comparison.RowCount(), 1);
    const TDiffRow row = comparison.GetRow(0);
    QCOMPARE(row.Kind, TDiffLineKind::dlkModify);
    QCOMPARE(DescribeSpans(row.LeftSpans), leftSpans);
    QCOMPARE(DescribeSpans(row.RightSpans), rightSpans);
}

void TTextComparisonTest::MergesAdjacentSpans_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("after");
    QTest::newRow("into an empty list") << "" << 3 << 2 << "3,2";
    QTest::newRow("an empty range adds nothing") << "1,2" << 5 << 0 << "1,2";
    // The span "1,2" stops at 3, just behind its last character, so a span starting at 3 touches
    // it. The joined span runs from 1 to 7, which is a length of 6.
    QTest::newRow("directly after the last span") << "1,2" << 3 << 4 << "1,6";
    QTest::newRow("overlapping the last span") << "1,4" << 3 << 4 << "1,6";
    // The stop must not move back: the new span stops at 4, the old one at 7, and the larger value
    // stays.
    QTest::newRow("inside the last span") << "1,6" << 2 << 2 << "1,6";
    // Character 3 lies between the two, so they are not joined.
    QTest::newRow("one character apart") << "1,2" << 4 << 1 << "1,2 4,1";
    // Only the last span is looked at for joining, so spans have to be added from left to right.
    QTest::newRow("only the last span extends") << "1,1 5,1" << 6 << 2 << "1,1 5,3";
}

void TTextComparisonTest::MergesAdjacentSpans()
{
    QFETCH(QString, before);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, after);
    TTextSpans spans;
    // Skipping empty parts matters for the row that starts with no spans: otherwise one empty part
    // would remain, and it has no second number to read.
    for (const QString &part : before.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList numbers = part.split(u',');
        spans.push_back(TTextSpan::Make(numbers.at(0).toInt(), numbers.at(1).toInt()));
    }
    AddDiffSpan(spans, TTextSpan::Make(start, length));
    QCOMPARE(DescribeSpans(spans), after);
    // Stop is the position just behind the span, not its last character.
    QCOMPARE(TTextSpan::Make(start, length).Stop(), start + length);
}

void TTextComparisonTest::SplitsTextIntoLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("lone LF") << "a\nb" << QStringList{"a", "b"};
    // A break ends a line and does not open a new one, so a text gives the same lines with or
    // without a break at its end.
    QTest::newRow("final LF adds no line") << "a\nb\n" << QStringList{"a", "b"};
    QTest::newRow("final CR LF adds no line") << "a\r\n" << QStringList{"a"};
    QTest::newRow("final CR adds no line") << "a\r" << QStringList{"a"};
    QTest::newRow("empty text") << "" << QStringList{};
    // The rule for a final break does not remove the line before it: the text has one line, and
    // that line is empty.
    QTest::newRow("a single break is one empty line") << "\n" << QStringList{""};
    QTest::newRow("empty lines between") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
    // Only CR followed by LF counts as one break. In the opposite order each ends a line, which
    // leaves an empty line between them.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("mixed breaks") << "a\rb\nc\r\nd" << QStringList{"a", "b", "c", "d"};
}

void TTextComparisonTest::SplitsTextIntoLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitTextLines(text), lines);
    TTextComparison comparison;
    comparison.SetLeftText(text);
    comparison.SetRightText(text);
    QCOMPARE(comparison.LeftLines(), lines);
    QCOMPARE(comparison.RightLines(), lines);
}

void TTextComparisonTest::NormalisesWhiteSpace_data()
{
    QTest::addColumn<TWhitespaceMode>("mode");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("normalised");
    // A line that must not match under the row's options. It is normalised too before the
    // comparison, so the difference has to be one that the options keep.
    QTest::addColumn<QString>("keptApart");

    const QString nbsp = QStringLiteral("a\u00A0b");
    QTest::newRow("exact keeps everything") << TWhitespaceMode::wmExact << false << " a\t b "
                                            << " a\t b "
                                            << " a b ";
    // Only the end of the line is trimmed; the leading blank is the whole difference from the line
    // kept apart.
    QTest::newRow("trailing blanks and tabs go") << TWhitespaceMode::wmIgnoreTrailing << false << " a b \t "
                                                 << " a b"
                                                 << "a b";
    // White space here means blanks and tabs. A no-break space counts as a letter would, and this
    // row and two of those below keep it that way.
    QTest::newRow("trailing no-break space stays") << TWhitespaceMode::wmIgnoreTrailing << false << "a\u00A0"
                                                   << "a\u00A0"
                                                   << "a";
    // The blank between a and b shrinks to one but does not vanish, which is why "ab" stays
    // different.
    QTest::newRow("changes: runs become one blank, ends trimmed")
        << TWhitespaceMode::wmIgnoreChanges << false << "\t a \t\tb  "
        << "a b"
        << "ab";
    QTest::newRow("changes: a no-break space is no white space")
        << TWhitespaceMode::wmIgnoreChanges << false << nbsp << nbsp << "a b";
    QTest::newRow("all: every blank and tab goes") << TWhitespaceMode::wmIgnoreAll << false << " a\tb c "
                                                   << "abc"
                                                   << "a\u00A0bc";
    QTest::newRow("all: a blank-only line is empty") << TWhitespaceMode::wmIgnoreAll << false << " \t "
                                                     << ""
                                                     << "x";
    QTest::newRow("case: invariant lower case") << TWhitespaceMode::wmExact << true << QStringLiteral("ÄBC İ")
                                                << QStringLiteral("äbc i̇") << QStringLiteral("äbc ı");
    QTest::newRow("case after white space") << TWhitespaceMode::wmIgnoreChanges << true << " A  B "
                                            << "a b"
                                            << "ab";
}

void TTextComparisonTest::NormalisesWhiteSpace()
{
    QFETCH(TWhitespaceMode, mode);
    QFETCH(bool, ignoreCase);
    QFETCH(QString, line);
    QFETCH(QString, normalised);
    QFETCH(QString, keptApart);
    const TTextCompareOptions options = Options(ignoreCase, mode, TInlineMode::imNone);
    QCOMPARE(NormalizeDiffLine(line, options), normalised);
    // Without this check a normalisation that threw away too much could still pass the comparison
    // above it.
    QVERIFY(NormalizeDiffLine(keptApart, options) != normalised);

    // The comparison matches lines by their normalised forms.
    TTextComparison comparison;
    comparison.SetOptions(options);
    // Row 0 pairs the line with its own normalised form, which is normalised again and must not
    // change by it. Row 1 pairs it with the line kept apart.
    comparison.SetLeft(QStringList{line, line});
    comparison.SetRight(QStringList{normalised, keptApart});
    comparison.Execute();
    QCOMPARE(comparison.GetRow(0).Kind, TDiffLineKind::dlkEqual);
    QVERIFY(comparison.GetRow(1).Kind != TDiffLineKind::dlkEqual);
}

void TTextComparisonTest::InternsKeysInOrderOfFirstAppearance()
{
    TTextComparison comparison;
    // Lines are normalised before they get a key, so "B" and "b  " share one, and so do "a" and
    // "A".
    comparison.SetOptions(Options(true, TWhitespaceMode::wmIgnoreChanges, TInlineMode::imWord));
    comparison.SetLeft(QStringList{"B", "a", "b  ", "a x"});
    comparison.SetRight(QStringList{"c", "A", "b", "a y"});
    comparison.Execute();
    // The left lines come first and take 1 to 3. On the right only c and "a y" are new and get 4
    // and 5.
    const QList<QPair<QString, qint32>> expectedLines{{"b", 1}, {"a", 2}, {"a x", 3}, {"c", 4}, {"a y", 5}};
    const TKeyDictionary &keys = comparison.Keys();
    for (const auto &[text, key] : expectedLines)
        QCOMPARE(keys.Find(text), key);
    // Word tokens of the modified pairs follow in the same dictionary.
    QVERIFY(keys.Find(u"x") > 5);
    QVERIFY(keys.Find(u"y") > 5);
    QCOMPARE(keys.Find(u"a"), 2); // a word equal to a line shares its key
    QCOMPARE(keys.Find(u"B"), 0); // lower-cased before interning
    // Five lines and the words x and y make 7. The words b, c and a share the keys of equal lines,
    // and the blank between two words adds no entry.
    QCOMPARE(keys.Count(), 7);

    // Every run starts with a fresh dictionary.
    comparison.SetLeft(QStringList{"z"});
    comparison.SetRight(QStringList{"z"});
    comparison.Execute();
    // Without a fresh start z would come after the seven old texts and get a higher key.
    QCOMPARE(comparison.Keys().Count(), 1);
    QCOMPARE(comparison.Keys().Find(u"z"), 1);
}

void TTextComparisonTest::SwapKeepsTheRowsUntilTheNextRun()
{
    TTextComparison comparison;
    comparison.SetLeft(QStringList{"a", "b", "c"});
    comparison.SetRight(QStringList{"a"});
    comparison.SetLeftName(QStringLiteral("one"));
    comparison.SetRightName(QStringLiteral("two"));
    comparison.Execute();
    const QString before = DescribeRows(comparison);
    QCOMPARE(before, QStringLiteral("=0,0 -1, -2,"));

    // Lines and names change sides together, but the finished rows do not: they still describe the
    // run before the swap, and a caller has to run Execute to bring them in step.
    comparison.Swap();
    QCOMPARE(comparison.LeftLines(), QStringList{"a"});
    QCOMPARE(comparison.RightLines(), (QStringList{"a", "b", "c"}));
    QCOMPARE(comparison.LeftName(), QStringLiteral("two"));
    QCOMPARE(comparison.RightName(), QStringLiteral("one"));
    QCOMPARE(DescribeRows(comparison), before);
    // A row naming a line the swapped side lacks reads empty instead of failing.
    QCOMPARE(comparison.LeftText(2), QString());
    // The line number is taken from the row alone, so it is still 3 although the left side now has
    // a single line.
    QCOMPARE(comparison.LeftLineNumber(2), 3);

    // After a new run the same two lines show up as insertions, as they are now on the right.
    comparison.Execute();
    QCOMPARE(DescribeRows(comparison), QStringLiteral("=0,0 +,1 +,2"));
}

void TTextComparisonTest::LoadsFilesWithTheirEncoding()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString utf8Name = dir.filePath(QStringLiteral("left.sql"));
    const QString latin1Name = dir.filePath(QStringLiteral("right.sql"));
    {
        // The inner block closes the file at its end, so the content is written out before it is
        // loaded below.
        QFile file(utf8Name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The byte order mark is a literal of its own because a hex escape takes in all hex digits
        // that follow: the letters "caf" would otherwise be read as part of \xBF.
        file.write("\xEF\xBB\xBF"
                   "caf\xC3\xA9\r\nline 2\r\n");
    }
    {
        QFile file(latin1Name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A lone byte E9 is é in Latin-1 but no complete character in UTF-8, so the right file
        // needs its encoding given when it is loaded.
        file.write("caf\xE9\nline 3");
    }
    TTextComparison comparison;
    comparison.LoadLeftFromFile(utf8Name);
    comparison.LoadRightFromFile(latin1Name, QStringConverter::Latin1);
    // The first line must not begin with the byte order mark, or it could not equal the line of
    // the other file.
    QCOMPARE(comparison.LeftLines(), (QStringList{QStringLiteral("café"), "line 2"}));
    QCOMPARE(comparison.RightLines(), (QStringList{QStringLiteral("café"), "line 3"}));
    QCOMPARE(comparison.LeftName(), utf8Name);
    QCOMPARE(comparison.RightName(), latin1Name);
    comparison.Execute();
    // Different encodings and line breaks leave no trace in the result: the first lines are equal,
    // and the second ones differ only in character 6.
    QCOMPARE(DescribeRows(comparison), QStringLiteral("=0,0 ~1,1[6,1|6,1]"));
}

void TTextComparisonTest::MissingFileRaisesAndKeepsTheSide()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    TTextComparison comparison;
    comparison.SetLeft(QStringList{"kept"});
    comparison.SetLeftName(QStringLiteral("name"));
    comparison.SetRight(QStringList{"also kept"});
    try {
        // QFAIL on the next line is reached only if the load raises nothing, and it makes the test
        // fail.
        comparison.LoadLeftFromFile(missing);
        QFAIL("no exception");
    } catch (const ECustomException &e) {
        // The message must name the file and give the system's reason, so that a user can act on
        // it.
        QVERIFY2(e.Message().contains(missing), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QStringLiteral("No such file or directory")), qPrintable(e.Message()));
    }
    // A directory exists but cannot be read as a file, so this takes a different way to the same
    // kind of exception.
    QVERIFY_THROWS_EXCEPTION(ECustomException, comparison.LoadRightFromFile(dir.path()));
    // A failed load must replace neither the lines nor the name, so the old ones have to stay in
    // place until the file has been read.
    QCOMPARE(comparison.LeftLines(), QStringList{"kept"});
    QCOMPARE(comparison.LeftName(), QStringLiteral("name"));
    QCOMPARE(comparison.RightLines(), QStringList{"also kept"});
    QCOMPARE(comparison.RightName(), QString());
}

void TTextComparisonTest::AccessorsRaiseOrAnswerEmptyOutsideTheResult()
{
    TTextComparison comparison;
    comparison.SetLeft(QStringList{"a", "b"});
    comparison.SetRight(QStringList{"a", "c", "d"});
    comparison.Execute();
    // The rows are a equal, b changed to c, and d inserted. The last two touch and form the only
    // block.
    QCOMPARE(comparison.RowCount(), 3);
    QCOMPARE(comparison.BlockCount(), 1);
    // -1 and 3 are the nearest invalid indexes around the rows 0 to 2.
    for (const qint32 index : {-1, 3}) {
        try {
            comparison.GetRow(index);
            QFAIL("GetRow raised nothing");
        } catch (const ECustomException &e) {
            // Access to a whole row raises, and the message carries the index that was asked for.
            QCOMPARE(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(index));
        }
        QVERIFY_THROWS_EXCEPTION(ECustomException, comparison.RowPtr(index));
        // The accessors for text and line number do not raise: outside the rows they answer as
        // they do for a side without a line.
        QCOMPARE(comparison.LeftText(index), QString());
        QCOMPARE(comparison.RightText(index), QString());
        QCOMPARE(comparison.LeftLineNumber(index), 0);
        QCOMPARE(comparison.RightLineNumber(index), 0);
    }
    try {
        comparison.GetBlock(1);
        QFAIL("GetBlock raised nothing");
    } catch (const ECustomException &e) {
        QCOMPARE(e.Message(), QStringLiteral("List index out of bounds (1)"));
    }
    // Row 2 inserts d: the left side has no line there.
    QCOMPARE(comparison.LeftText(2), QString());
    QCOMPARE(comparison.LeftLineNumber(2), 0);
    QCOMPARE(comparison.RightLineNumber(2), 3);
    QCOMPARE(comparison.RowOfLeftLine(1), 1);
    QCOMPARE(comparison.RowOfLeftLine(2), -1);
    QCOMPARE(comparison.RowOfRightLine(2), 2);
    QCOMPARE(comparison.RowOfRightLine(-5), -1);
    QCOMPARE(comparison.RowPtr(1)->Kind, TDiffLineKind::dlkModify);
}

void TTextComparisonTest::FindsTheBlockOfARow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("block");
    // The answer is the index of a block, not a row, and -1 stands for a row outside of all
    // blocks.
    QTest::newRow("before every block") << 0 << -1;
    QTest::newRow("a one-row block") << 1 << 0;
    QTest::newRow("between blocks") << 3 << -1;
    // Rows 7 and 8 are the only block with more than one row, so this row and the next show that
    // both its ends belong to it.
    QTest::newRow("first row of a block") << 7 << 2;
    QTest::newRow("last row of a block") << 8 << 2;
    QTest::newRow("the row after a block") << 9 << -1;
    QTest::newRow("the last block") << 12 << 4;
    QTest::newRow("after every row") << 13 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void TTextComparisonTest::FindsTheBlockOfARow()
{
    QFETCH(int, row);
    QFETCH(int, block);
    TTextComparison comparison;
    CompareNavigationFixture(comparison);
    // Checks the fixture itself first, so that a change in how blocks are formed is not mistaken
    // for an error in the lookup.
    QCOMPARE(DescribeBlocks(comparison), QStringLiteral("1-1~ 4-4- 7-8+ 10-10- 12-12+"));
    QCOMPARE(comparison.BlockOfRow(row), block);
}

void TTextComparisonTest::NavigatesBetweenDifferences()
{
    TTextComparison comparison;
    // Before the first run there are no blocks, and every direction answers -1 whatever the row.
    QCOMPARE(comparison.FirstDifference(), -1);
    QCOMPARE(comparison.LastDifference(), -1);
    QCOMPARE(comparison.NextDifference(0), -1);
    QCOMPARE(comparison.PreviousDifference(5), -1);

    CompareNavigationFixture(comparison);
    QCOMPARE(comparison.FirstDifference(), 1);
    QCOMPARE(comparison.LastDifference(), 12);
    // -1 works as a position before the first row, so the search can start without a current row.
    QCOMPARE(comparison.NextDifference(-1), 1);
    QCOMPARE(comparison.NextDifference(1), 4);
    // The next difference is the next block, not the next differing row: from 7 it goes to 10 and
    // leaves out row 8.
    QCOMPARE(comparison.NextDifference(7), 10);
    QCOMPARE(comparison.NextDifference(12), -1);    // inside the last block
    QCOMPARE(comparison.PreviousDifference(1), -1); // inside the first block
    QCOMPARE(comparison.PreviousDifference(2), 1);
    QCOMPARE(comparison.PreviousDifference(8), 4); // inside 7-8: the block before it
    // Going back also lands on the first row of a block, so from row 9 the answer is 7 and not 8.
    QCOMPARE(comparison.PreviousDifference(9), 7);
    // A row far behind the end is allowed and finds the last block.
    QCOMPARE(comparison.PreviousDifference(100), 12);
}

void TTextComparisonTest::ReportsProgressAndStopsWhenCancelled()
{
    QRandomGenerator random(3);
    QStringList left;
    QStringList right;
    // Only four different lines in random order give many small changes and thus enough work for
    // progress calls. The fixed seed makes each run the same.
    for (int i = 0; i < 4000; ++i) {
        left << QString::number(random.bounded(4));
        right << QString::number(random.bounded(4));
    }
    TTextComparison comparison;
    comparison.SetLeft(left);
    comparison.SetRight(right);
    QList<void *> senders;
    comparison.SetOnProgress([&](void *sender, bool &) { senders << sender; });
    comparison.Execute();
    QVERIFY(!senders.isEmpty());
    // The sender must be the comparison that the handler was set on, and not some helper object
    // that does the work inside.
    QVERIFY(std::all_of(senders.begin(), senders.end(), [&](void *s) { return s == &comparison; }));
    QVERIFY(!comparison.Cancelled());
    // The last row must name a line on at least one side.
    QCOMPARE(comparison.LeftLineNumber(comparison.RowCount() - 1) > 0 ||
                 comparison.RightLineNumber(comparison.RowCount() - 1) > 0,
             true);
    // The row count of the full run is the measure for the cancelled run below and for the last
    // run of the test.
    const qint32 fullRows = comparison.RowCount();

    comparison.SetOnProgress([&](void *, bool &cancel) { cancel = true; });
    comparison.Execute();
    QVERIFY(comparison.Cancelled());
    QVERIFY(comparison.RowCount() < fullRows);
    // The rows cover the first lines of both texts, in order.
    qint32 nextLeft = 0;
    qint32 nextRight = 0;
    for (qint32 i = 0; i < comparison.RowCount(); ++i) {
        const TDiffRow *row = comparison.RowPtr(i);
        // Lines on the left must follow each other without a gap. Modified rows are left out of
        // this check but still move the counter on below.
        if (row->HasLeft() && row->Kind != TDiffLineKind::dlkModify)
            QCOMPARE(row->LeftLine, nextLeft);
        // Both counters end up one past the highest line seen, and a row without a line on that
        // side leaves its counter alone.
        nextLeft = row->HasLeft() ? std::max(nextLeft, row->LeftLine + 1) : nextLeft;
        nextRight = row->HasRight() ? std::max(nextRight, row->RightLine + 1) : nextRight;
    }
    // At least one text must be left unfinished; the rest may not be reported as deleted or
    // inserted.
    QVERIFY(nextLeft < left.size() || nextRight < right.size());
    const TTextDiffStats &stats = comparison.Stats();
    // The statistics must describe the same part as the rows. Each left line covered is equal,
    // modified or deleted, and each right line is equal, modified or inserted.
    QCOMPARE(stats.EqualLines + stats.ModifiedLines + stats.DeletedLines, nextLeft);
    QCOMPARE(stats.EqualLines + stats.ModifiedLines + stats.InsertedLines, nextRight);

    // A Cancel call from the handler works the same; the next run clears the flag.
    comparison.SetOnProgress([&](void *, bool &) { comparison.Cancel(); });
    comparison.Execute();
    QVERIFY(comparison.Cancelled());
    comparison.SetOnProgress(nullptr);
    comparison.Execute();
    QVERIFY(!comparison.Cancelled());
    // The same inputs give the same number of rows again, so nothing of the two cancelled runs is
    // left over.
    QCOMPARE(comparison.RowCount(), fullRows);
}

void TTextComparisonTest::ClearEmptiesEverything()
{
    TTextComparison comparison;
    comparison.SetLeftText(QStringLiteral("a\nb"));
    comparison.SetRightText(QStringLiteral("a\nc"));
    comparison.SetLeftName(QStringLiteral("l"));
    comparison.SetRightName(QStringLiteral("r"));
    // A null argument empties the side, so the left text has to be set again before the run.
    comparison.SetLeft(nullptr);
    QCOMPARE(comparison.LeftLines(), QStringList());
    comparison.SetLeftText(QStringLiteral("a\nb"));
    comparison.Execute();
    // There must be a result to remove, or the checks after Clear would pass on an object that was
    // never run: a is equal, and b is changed to c.
    QCOMPARE(comparison.RowCount(), 2);
    comparison.Clear();
    QCOMPARE(comparison.RowCount(), 0);
    QCOMPARE(comparison.BlockCount(), 0);
    QCOMPARE(comparison.LeftLines(), QStringList());
    QCOMPARE(comparison.RightLines(), QStringList());
    QCOMPARE(comparison.LeftName(), QString());
    QCOMPARE(comparison.RightName(), QString());
    // The statistics must equal a newly created value, so no count of the earlier run remains.
    QCOMPARE(comparison.Stats(), TTextDiffStats());
    QCOMPARE(comparison.FirstDifference(), -1);
}

// The comparison needs no window, so a main without a GUI application is enough, and the tests can
// run where there is no display.
QTEST_GUILESS_MAIN(TTextComparisonTest)
#include "TTextComparisonTest.moc"
