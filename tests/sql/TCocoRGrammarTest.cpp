/*
 * Checks the reading machinery beneath the SQLite grammar: the look-ahead, the spacing of recorded
 * errors, bookmarks, the listing, the parse events and the comment list. Tests of single reading
 * steps use a probe that opens protected operations and stops after the first symbol, so that they
 * can call Get and SynError themselves. The other parser tests set a source, call Execute and
 * inspect what the run left behind. Bookmarks carry the whole reading state as text, which is why
 * their exact fields are pinned down here as well as their effect.
 */
#include "sql/TCocoRGrammar.h"

#include "sql/TSQLiteBaseParser.h"

#include <QTest>

using namespace Tallowin;

namespace {

// Opens the protected reading and error operations of the grammar for the tests.
class TProbeGrammar : public TSQLiteBaseParser
{
public:
    using TSQLiteBaseParser::Get;
    using TSQLiteBaseParser::LexString;
    using TSQLiteBaseParser::LookAheadString;
    using TSQLiteBaseParser::SynError;

    /// Starts reading the text as Parse does, without running the grammar.
    void Start(const QString &text)
    {
        SetSourceStream(text);
        // Scanner errors go to the same error list as syntax errors. The lambda captures this, so
        // it is valid only while the probe lives.
        Scanner().SetScannerError([this](int code, const TSymbolPosition *symbol, const QString &data, int type) {
            StoreError(code, symbol, data, type);
        });
        // Starts at the distance of two that lets an error through, so that an error at the very
        // first symbol is recorded.
        FErrDist = 2;
        GetScanner()._Reset();
        // Reads the first symbol into the look-ahead, so a test finds it there before calling Get
        // itself. The source and the error handler must be set by now, because this call already
        // scans text.
        Get();
    }
    int LookAhead() const { return fCurrentInputSymbol; }
};

// Joins line, column, length and position into one string, so that a single comparison covers a
// whole symbol position and a failure shows all four values.
QString PositionText(const TSymbolPosition &symbol)
{
    return QStringLiteral("%1/%2/%3/%4").arg(symbol.Line()).arg(symbol.Col()).arg(symbol.Len()).arg(symbol.Pos());
}

} // namespace

class TCocoRGrammarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void StartsAnEmptySourceAtLineOneWithEOF();
    void RecordsErrorsOnlyTwoSymbolsApart_data();
    void RecordsErrorsOnlyTwoSymbolsApart();
    void WritesTheBookmarkTextFieldByField();
    void RestoresTheReadingStateFromABookmark_data();
    void RestoresTheReadingStateFromABookmark();
    void RejectsMalformedBookmarks_data();
    void RejectsMalformedBookmarks();
    void ListsTheSourceWhenAskedAlways();
    void LeavesTheCountOutWhenTheHandlerSaysSo();
    void RaisesTheEventsOfAParseInOrder();
    void KeepsTheSourceWhenNotCleared();
    void TrimsAndJoinsComments();
    void WritesTheListingAsUtf16();
};

void TCocoRGrammarTest::StartsAnEmptySourceAtLineOneWithEOF()
{
    TProbeGrammar grammar;
    grammar.Start(QString());
    QCOMPARE(grammar.LineCount(), 1);
    // The stored source ends in a null character even when the text is empty.
    QCOMPARE(grammar.SourceStream(), QString(QChar(0)));
    QCOMPARE(grammar.LookAhead(), int(SQLiteSym::EndOfFile));
}

void TCocoRGrammarTest::RecordsErrorsOnlyTwoSymbolsApart_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("recorded");

    // E: a syntax error at the look-ahead, G: read one symbol
    QTest::newRow("first error always") << u"E"_qs << 1;
    QTest::newRow("consecutive errors") << u"EE"_qs << 1;
    QTest::newRow("one symbol between") << u"EGE"_qs << 1;
    // The two reads bring the distance to two, so the second error counts as well; with the single
    // read of the row above it is dropped.
    QTest::newRow("two symbols between") << u"EGGE"_qs << 2;
    QTest::newRow("suppressed error restarts the distance") << u"EGEGGE"_qs << 2;
}

void TCocoRGrammarTest::RecordsErrorsOnlyTwoSymbolsApart()
{
    QFETCH(QString, steps);
    QFETCH(int, recorded);

    TProbeGrammar grammar;
    // Eight symbols are enough for these rows, none of which reads more than three, so the end of
    // the source plays no part.
    grammar.Start(u"a b c d e f g h"_qs);
    for (const QChar step : steps) {
        if (step == u'E')
            grammar.SynError(SQLiteSym::Ident);
        else
            grammar.Get();
    }
    QCOMPARE(int(grammar.ErrorList().size()), recorded);
}

void TCocoRGrammarTest::WritesTheBookmarkTextFieldByField()
{
    TProbeGrammar grammar;
    grammar.Start(u"select a"_qs);
    // look-ahead; token start, position, context, line, EOL in comment, line start; the last, current and
    // next symbol as line, column, length, position; the current and previous character (upper-cased)
    QCOMPARE(grammar.GetBookmark(), u"133 0 12 0 1 0 -4 0 0 0 0 0 0 0 0 1 2 6 0  T"_qs);
    grammar.Get();
    // One read moves the old next symbol into the current place. The a is the eighth character, so
    // it starts at 14, and its column 9 agrees with the line start: (14 + 4) / 2. The current
    // character is now the null that ends the source.
    QCOMPARE(grammar.GetBookmark(), QString(u"1 14 16 0 1 0 -4 0 0 0 0 1 2 6 0 1 9 1 14 "_qs + QChar(0) + u'A'));
}

void TCocoRGrammarTest::RestoresTheReadingStateFromABookmark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("reads");

    QTest::newRow("nothing read") << u"SELECT a FROM t"_qs << 0;
    QTest::newRow("within a line") << u"SELECT a FROM t"_qs << 2;
    // The bookmark is taken with a as the look-ahead; four reads then pass the comma, b and FROM
    // and reach t on the third line. Restoring has to bring back the line as well as the position.
    QTest::newRow("across line breaks and comments") << u"SELECT a, -- x\r\n b\n/* y */ FROM t"_qs << 4;
    // Five reads go beyond the last symbol, so Get must bear being called again at the end of the
    // source.
    QTest::newRow("past the end") << u"SELECT a"_qs << 5;
}

void TCocoRGrammarTest::RestoresTheReadingStateFromABookmark()
{
    QFETCH(QString, text);
    QFETCH(int, reads);

    TProbeGrammar grammar;
    grammar.Start(text);
    // One read before the bookmark fills the current symbol too; straight after Start only the
    // next symbol is set.
    grammar.Get();
    const QString bookmark = grammar.GetBookmark();
    const int symbol = grammar.LookAhead();
    const QString lookAhead = grammar.LookAheadString();
    const QString next = PositionText(grammar.Scanner().NextSymbol());
    const QString current = PositionText(grammar.Scanner().CurrentSymbol());
    for (int i = 0; i < reads; ++i)
        grammar.Get();
    grammar.SetBookmark(bookmark);
    QCOMPARE(grammar.LookAhead(), symbol);
    QCOMPARE(grammar.LookAheadString(), lookAhead);
    QCOMPARE(PositionText(grammar.Scanner().NextSymbol()), next);
    QCOMPARE(PositionText(grammar.Scanner().CurrentSymbol()), current);
    // Taking the bookmark again compares the fields not looked at above, such as the line start
    // and the two characters.
    QCOMPARE(grammar.GetBookmark(), bookmark);
    // reading on gives what the first reading gave
    grammar.Get();
    const QString after = grammar.LookAheadString();
    // The same bookmark is used a second time, so restoring must not use it up.
    grammar.SetBookmark(bookmark);
    grammar.Get();
    QCOMPARE(grammar.LookAheadString(), after);
}

void TCocoRGrammarTest::RejectsMalformedBookmarks_data()
{
    QTest::addColumn<QString>("bookmark");
    QTest::addColumn<QString>("message");

    // Holds the complete numeric part and its closing blank but no characters. Rows that are to
    // fail on a number append a blank and T to supply the two characters.
    const QString valid = u"133 0 12 0 1 0 -4 0 0 0 0 0 0 0 0 1 2 6 0 "_qs;
    QTest::newRow("letter for the symbol")
        << u"x"_qs + valid.mid(3) + u" T"_qs << u"The bookmark integer is invalid"_qs;
    // The first six characters are the symbol, the token start and their blanks; z then replaces
    // the 12 of the position.
    QTest::newRow("letter for a position")
        << valid.left(6) + u"z"_qs + valid.mid(8) + u" T"_qs << u"The bookmark integer is invalid"_qs;
    QTest::newRow("fields missing") << u"133 0 12"_qs << u"The bookmark integer is invalid"_qs;
    QTest::newRow("characters missing") << valid << u"The bookmark character is invalid"_qs;
    // The added blank counts as the current character, which leaves the previous one missing.
    QTest::newRow("one character missing") << valid + u' ' << u"The bookmark character is invalid"_qs;
}

void TCocoRGrammarTest::RejectsMalformedBookmarks()
{
    QFETCH(QString, bookmark);
    QFETCH(QString, message);

    TProbeGrammar grammar;
    grammar.Start(u"SELECT a"_qs);
    const QString before = grammar.GetBookmark();
    try {
        grammar.SetBookmark(bookmark);
        QFAIL("no exception");
    } catch (const ECocoBookmark &error) {
        QCOMPARE(error.Message(), message);
    }
    // A rejected bookmark must leave the scanner where it was. The grammar's bookmark is the
    // look-ahead symbol, a blank and then the scanner's own bookmark, so the text is cut after the
    // first blank before comparing.
    QCOMPARE(grammar.Scanner().GetBookmark(), before.mid(before.indexOf(u' ') + 1));
}

void TCocoRGrammarTest::ListsTheSourceWhenAskedAlways()
{
    TSQLiteBaseParser parser;
    parser.SetGenListWhen(TGenListType::glAlways);
    parser.SetSourceStream(u"SELECT 1\r\n  FROM t"_qs);
    parser.Execute();
    QVERIFY(parser.Successful());
    // Line numbers fill five places and are followed by two blanks, so the other two blanks before
    // FROM belong to the source.
    QCOMPARE(parser.ListText(), u"    1  SELECT 1\r\n    2    FROM t\r\n\r\n    0 errors\r\n"_qs);

    parser.SetGenListWhen(TGenListType::glNever);
    parser.SetSourceStream(u"SELECT ("_qs);
    parser.Execute();
    QVERIFY(!parser.Successful());
    // The parser is reused, so this also shows that the listing of the first run does not linger
    // after a failed one.
    QVERIFY(parser.ListText().isEmpty());
}

void TCocoRGrammarTest::LeavesTheCountOutWhenTheHandlerSaysSo()
{
    TSQLiteBaseParser parser;
    // The handler answers through its reference parameter; false drops the closing line with the
    // number of errors.
    parser.SetAfterGenList([](TCocoRGrammar &, bool &printErrorCount) { printErrorCount = false; });
    parser.SetSourceStream(u"SELECT"_qs);
    parser.Execute();
    QCOMPARE(parser.ListText(), u"    1  SELECT\r\n*****         ^ invalid operand_inner\r\n"_qs);
}

void TCocoRGrammarTest::RaisesTheEventsOfAParseInOrder()
{
    TSQLiteBaseParser parser;
    QStringList events;
    parser.SetBeforeParse([&](TCocoRGrammar &) { events.append(u"before"_qs); });
    parser.SetAfterParse([&](TCocoRGrammar &) { events.append(u"after"_qs); });
    parser.SetOnStatusUpdate([&](TCocoRGrammar &, TCocoStatusType type, const QString &, int line) {
        events.append(u"status "_qs + QString::number(int(type)) + u' ' + QString::number(line));
    });
    parser.SetOnError([&](TCocoRGrammar &, const TCocoError &error) {
        events.append(u"error "_qs + QString::number(error.ErrorCode()) + u" at "_qs + QString::number(error.Line()) +
                      u':' + QString::number(error.Col()));
    });
    parser.SetBeforeGenList([&](TCocoRGrammar &) { events.append(u"list"_qs); });
    parser.SetOnSuccess([&](TCocoRGrammar &) { events.append(u"success"_qs); });
    parser.SetOnFailure([&](TCocoRGrammar &, int errors) { events.append(u"failure "_qs + QString::number(errors)); });
    int reads = 0;
    parser.SetAfterGet([&](TCocoRGrammar &, int &) { ++reads; });

    parser.SetSourceStream(u"SELECT\n;"_qs);
    parser.Execute();
    QCOMPARE(events, (QStringList{u"before"_qs, u"status 1 -1"_qs, u"status 3 2"_qs, u"error 190 at 2:1"_qs,
                                  u"status 2 -1"_qs, u"after"_qs, u"list"_qs, u"failure 1"_qs}));
    // The three reads are SELECT, the semicolon and the end of the source.
    QCOMPARE(reads, 3);

    events.clear();
    parser.SetSourceStream(u"SELECT 1"_qs);
    parser.Execute();
    QCOMPARE(events.last(), u"success"_qs);
    // With the listing setting left as it is, a parse without errors produces no listing and so no
    // list event.
    QVERIFY(!events.contains(u"list"_qs));
}

void TCocoRGrammarTest::KeepsTheSourceWhenNotCleared()
{
    TSQLiteBaseParser parser;
    parser.SetClearSourceStream(false);
    parser.SetSourceStream(u"SELECT 1"_qs);
    parser.Execute();
    // The kept source includes the closing null character, while the character count of 8 leaves
    // it out.
    QCOMPARE(parser.SourceStream(), QString(u"SELECT 1"_qs + QChar(0)));
    QCOMPARE(parser.CharacterCount(), 8);
    QCOMPARE(parser.LineCount(), 1);
}

void TCocoRGrammarTest::TrimsAndJoinsComments()
{
    TCommentList comments;
    comments.Add(u"-- a\r\n"_qs, 1, 2);
    comments.Add(u"/* b */\t"_qs, 3, 4);
    QCOMPARE(comments.Count(), 2);
    // One line break stands between the comments, and the tab after the second is gone.
    QCOMPARE(comments.Text(), u"-- a\r\n/* b */"_qs);
    // Comments are counted from zero, so 1 is the second one.
    QCOMPARE(comments.Line(1), 3);
    QCOMPARE(comments.Column(1), 4);
    comments.Clear();
    QCOMPARE(comments.Text(), QString());
}

void TCocoRGrammarTest::WritesTheListingAsUtf16()
{
    TSQLiteBaseParser parser;
    // The accented letter takes one UTF-16 unit, and the open parenthesis makes the parse fail, so
    // that a listing is written.
    parser.SetSourceStream(u"é("_qs);
    parser.Execute();
    const QByteArray bytes = parser.ListStream();
    QCOMPARE(bytes.size(), parser.ListText().size() * 2);
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2),
             parser.ListText());
    // The stream starts directly with text, without a byte order mark.
    QVERIFY(!bytes.startsWith("\xff\xfe"));
}

QTEST_GUILESS_MAIN(TCocoRGrammarTest)
#include "TCocoRGrammarTest.moc"
