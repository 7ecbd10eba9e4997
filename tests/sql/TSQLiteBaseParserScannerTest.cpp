/*
 * Checks the scanner that cuts SQL text into numbered symbols. A test that drives the scanner
 * itself sets the text, calls _Reset and then calls Get until it returns the end-of-file symbol;
 * after each call NextSymbol gives text and position of the symbol just read. Comments are no
 * symbols but gather in a list on the side, which the parser hands to its handler. The expected
 * results are strings, so that numbers, texts and positions of a whole input are compared at once.
 */
#include "sql/TSQLiteBaseParserScanner.h"

#include "sql/TSQLiteBaseParser.h"

#include <QTest>

using namespace Tallowin;

namespace {

// The symbols of a text up to EOF as "number:text as written", joined by blanks.
QString Scan(const QString &text, TSQLiteBaseParserScanner &scanner)
{
    // The text has to be set before _Reset, and both come before the first Get.
    scanner.SetSourceStream(text);
    scanner._Reset();
    QStringList symbols;
    // Stops after 100 symbols, so a scanner that never reports the end gives a failed comparison
    // instead of a hanging test.
    for (int guard = 0; guard < 100; ++guard) {
        const int symbol = scanner.Get();
        if (symbol == SQLiteSym::EndOfFile)
            break;
        // Number and text are parted by a colon, so a parameter that starts with one shows two:
        // "6::name".
        symbols.append(QString::number(symbol) + u':' + scanner.GetString(scanner.NextSymbol()));
    }
    return symbols.join(u' ');
}

// Takes a new scanner for each text, so nothing is carried over from the row before.
QString Scan(const QString &text)
{
    TSQLiteBaseParserScanner scanner;
    return Scan(text, scanner);
}

} // namespace

class TSQLiteBaseParserScannerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ScansSymbols_data();
    void ScansSymbols();
    void ReadsKeywordsUpperCasedButKeepsTheText();
    void MapsEveryKeywordToItsSymbol();
    void PositionsSymbolsByLineAndColumn_data();
    void PositionsSymbolsByLineAndColumn();
    void CollectsComments_data();
    void CollectsComments();
    void HandsCommentsToTheParserHandler();
    void KeepsReturningEOFAtTheEnd();
};

void TSQLiteBaseParserScannerTest::ScansSymbols_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbols");

    // Both spellings give number 133, and the text keeps its own case.
    QTest::newRow("keyword lower case") << u"select"_qs << u"133:select"_qs;
    QTest::newRow("keyword upper case") << u"SELECT"_qs << u"133:SELECT"_qs;
    // Quoting turns a keyword into a name, symbol 1; the brackets or quotes stay in the text.
    QTest::newRow("bracketed keyword") << u"[select]"_qs << u"1:[select]"_qs;
    QTest::newRow("double-quoted keyword") << u"\"select\""_qs << u"1:\"select\""_qs;
    QTest::newRow("backquoted name across a line break") << u"`a\nb`"_qs << u"1:`a\nb`"_qs;
    QTest::newRow("keyword with underscore") << u"current_timestamp"_qs << u"122:current_timestamp"_qs;
    // A name may go on with "!", so "a!" takes it and only "=" is left. The next row needs its
    // blank to get the symbol "!=".
    QTest::newRow("bang is a name character") << u"a!=b"_qs << u"1:a! 100:= 1:b"_qs;
    QTest::newRow("not equal") << u"a != b"_qs << u"1:a 152:!= 1:b"_qs;
    QTest::newRow("bang alone") << u"!"_qs << u"1:!"_qs;
    QTest::newRow("other identifier starts") << u"#a \\b ^c _d {e} näme"_qs << u"1:#a 1:\\b 1:^c 1:_d 1:{e} 1:näme"_qs;
    QTest::newRow("hex lower") << u"0x1F"_qs << u"2:0x1F"_qs;
    QTest::newRow("hex upper") << u"0X1F"_qs << u"2:0X1F"_qs;
    QTest::newRow("hex with separator") << u"0x1_f"_qs << u"2:0x1_f"_qs;
    // 186 is the number these rows show for text that forms no symbol. The scanner hands it out
    // like any other and goes on behind it.
    QTest::newRow("hex without digits") << u"0x"_qs << u"186:0x"_qs;
    // A separator must have a digit before it. The broken number therefore ends at "0x", and "_1"
    // is read as a name of its own.
    QTest::newRow("hex starting with separator") << u"0x_1"_qs << u"186:0x 1:_1"_qs;
    QTest::newRow("digit separator") << u"1_000"_qs << u"2:1_000"_qs;
    QTest::newRow("double separator") << u"1__0"_qs << u"186:1_ 1:_0"_qs;
    QTest::newRow("trailing separator") << u"1_"_qs << u"186:1_"_qs;
    QTest::newRow("fraction and exponent") << u"1.5e-3"_qs << u"3:1.5e-3"_qs;
    QTest::newRow("leading dot") << u".5"_qs << u"3:.5"_qs;
    QTest::newRow("exponent only") << u"1E5"_qs << u"3:1E5"_qs;
    QTest::newRow("trailing dot") << u"1."_qs << u"3:1."_qs;
    QTest::newRow("separator after the fraction dot") << u"1._5"_qs << u"3:1._5"_qs;
    QTest::newRow("exponent without digits") << u"1e"_qs << u"186:1e"_qs;
    QTest::newRow("signed exponent without digits") << u"1e+ 2"_qs << u"186:1e+ 2:2"_qs;
    QTest::newRow("number followed by a name") << u"12abc"_qs << u"2:12 1:abc"_qs;
    QTest::newRow("dot alone") << u"a.b"_qs << u"1:a 13:. 1:b"_qs;
    // The scanner does not count the digits of a blob; that three digits make no whole bytes only
    // shows when the value is used.
    QTest::newRow("blob with odd digit count") << u"x'0A1'"_qs << u"5:x'0A1'"_qs;
    // The bad digit ends the blob: "x'0" is unrecognised, G becomes a name, and the quote left
    // over is unrecognised again.
    QTest::newRow("blob with a bad digit") << u"x'0G'"_qs << u"186:x'0 1:G 186:'"_qs;
    QTest::newRow("unterminated blob") << u"X'"_qs << u"186:X'"_qs;
    QTest::newRow("X alone and as a name start") << u"X xyz"_qs << u"1:X 1:xyz"_qs;
    QTest::newRow("named parameters") << u":name @p1 ?12 ?"_qs << u"6::name 6:@p1 6:?12 6:?"_qs;
    QTest::newRow("parameter with suffix") << u"$a::b(x y)"_qs << u"6:$a::b(x y)"_qs;
    QTest::newRow("parameter starting with a digit") << u":1"_qs << u"6::1"_qs;
    QTest::newRow("parameter of a digit and letters") << u"@2x"_qs << u"6:@2x"_qs;
    QTest::newRow("single colon after a name") << u"$a:b"_qs << u"186:$a: 1:b"_qs;
    QTest::newRow("parameter suffix across a line break") << u"$a(x\ny)"_qs << u"186:$a(x 1:y 19:)"_qs;
    QTest::newRow("string with doubled quote") << u"'it''s'"_qs << u"4:'it''s'"_qs;
    QTest::newRow("string across a line break") << u"'a\r\nb'"_qs << u"4:'a\r\nb'"_qs;
    QTest::newRow("unterminated string is unrecognised") << u"a 'abc"_qs << u"1:a 186:'abc"_qs;
    QTest::newRow("unterminated bracket is unrecognised") << u"a [abc"_qs << u"1:a 186:[abc"_qs;
    QTest::newRow("unterminated parameter parenthesis is unrecognised") << u"$a(x"_qs << u"186:$a(x"_qs;
    // Outside quotes this character ends the input, as a later row shows; inside a string it is
    // plain content.
    QTest::newRow("U+0000 inside a string belongs to it") << u"'x\0y' z"_qs << u"4:'x\0y' 1:z"_qs;
    // The literal is split because a hex escape takes as many hex digits as follow: "\x1ab" would
    // be one character, not U+001A and a b.
    QTest::newRow("U+001A inside a name belongs to it") << u"[a\x1a"
                                                           u"b]"_qs
                                                        << u"1:[a\x1a"
                                                           u"b]"_qs;
    QTest::newRow("bracket broken by a line break") << u"[a\nb]"_qs << u"186:[a 1:b 186:]"_qs;
    QTest::newRow("bracket inside a bracket") << u"[a[b]"_qs << u"186:[a 1:[b]"_qs;
    QTest::newRow("double quote broken by a line break") << u"\"a\nb"_qs << u"186:\"a 1:b"_qs;
    // Two double quotes in a row end one name and begin the next, unlike the doubled single quote
    // inside a string above.
    QTest::newRow("doubled double quotes are two names") << u"\"a\"\"b\""_qs << u"1:\"a\" 1:\"b\""_qs;
    // The longest operator wins: "->>" is 172, not 171 followed by 162.
    QTest::newRow("operators") << u"->> -> - || | << <= <> < >= >> > == = ~ & % / * + , ; ( )"_qs
                               << u"172:->> 171:-> 139:- 170:|| 167:| 164:<< 161:<= 153:<> 160:< 163:>= 165:>> "
                                  "162:> 151:== 100:= 147:~ 166:& 169:% 168:/ 87:* 138:+ 66:, 7:; 18:( 19:)"_qs;
    QTest::newRow("minus and slash that begin no comment") << u"1-2/3"_qs << u"2:1 139:- 2:2 168:/ 2:3"_qs;
    QTest::newRow("closing bracket alone") << u"]"_qs << u"186:]"_qs;
    QTest::newRow("control characters are skipped") << u"\x01"
                                                       u"a\tb\x1f"_qs
                                                    << u"1:a 1:b"_qs;
    QTest::newRow("U+001A ends the input") << u"a\x1a b"_qs << u"1:a"_qs;
    QTest::newRow("U+0000 ends the input") << QString(u"a\0 b"_qs) << u"1:a"_qs;
    QTest::newRow("comments are skipped") << u"a -- note\nb /* c */ c"_qs << u"1:a 1:b 1:c"_qs;
    QTest::newRow("line comment at the end") << u"a -- note"_qs << u"1:a"_qs;
}

void TSQLiteBaseParserScannerTest::ScansSymbols()
{
    QFETCH(QString, text);
    QFETCH(QString, symbols);
    QCOMPARE(Scan(text), symbols);
}

// GetName gives the upper-cased form, GetString the text as written; both read the same symbol.
void TSQLiteBaseParserScannerTest::ReadsKeywordsUpperCasedButKeepsTheText()
{
    TSQLiteBaseParserScanner scanner;
    scanner.SetSourceStream(u"sElect x"_qs);
    scanner._Reset();
    QCOMPARE(scanner.Get(), int(SQLiteSym::Select));
    QCOMPARE(scanner.GetName(scanner.NextSymbol()), u"SELECT"_qs);
    QCOMPARE(scanner.GetString(scanner.NextSymbol()), u"sElect"_qs);
}

// Walks the symbol numbers and scans the lower-cased word of each keyword, which must give back
// the number it came from.
void TSQLiteBaseParserScannerTest::MapsEveryKeywordToItsSymbol()
{
    int keywords = 0;
    for (int symbol = SQLiteSym::Semicolon; symbol <= SQLiteSym::MaxSymbol; ++symbol) {
        const QString name = SQLiteSymbolName(symbol);
        // Drops the first and last character, the quotes around the name, so that "SELECT" in
        // quotes becomes the bare word.
        const QString word = name.mid(1, name.size() - 2);
        // Operators and punctuation do not start with a letter and are left to the rows of
        // ScansSymbols.
        if (!word.at(0).isLetter())
            continue;
        ++keywords;
        QCOMPARE(Scan(word.toLower()), QString::number(symbol) + u':' + word.toLower());
    }
    // Without this count the test would also pass if the loop skipped every symbol.
    QCOMPARE(keywords, 153);
}

void TSQLiteBaseParserScannerTest::PositionsSymbolsByLineAndColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("positions");

    // line/column/length/byte position of each symbol
    QTest::newRow("first line starts at column 2") << u"SELECT a"_qs << u"1/2/6/0 1/9/1/14"_qs;
    QTest::newRow("after CR LF the line starts at column 2 again") << u"a\r\nbc d"_qs << u"1/2/1/0 2/2/2/6 2/5/1/12"_qs;
    QTest::newRow("after a lone LF at column 1") << u"a\nb"_qs << u"1/2/1/0 2/1/1/4"_qs;
    QTest::newRow("after a lone CR at column 1") << u"a\rb"_qs << u"1/2/1/0 2/1/1/4"_qs;
    QTest::newRow("lines counted inside strings") << u"'a\nb' c"_qs << u"1/2/5/0 2/4/1/12"_qs;
    QTest::newRow("a stepped-back minus takes its line break back") << u"a -\nb"_qs << u"1/2/1/0 1/4/1/4 2/1/1/8"_qs;
}

void TSQLiteBaseParserScannerTest::PositionsSymbolsByLineAndColumn()
{
    QFETCH(QString, text);
    QFETCH(QString, positions);

    TSQLiteBaseParserScanner scanner;
    scanner.SetSourceStream(text);
    scanner._Reset();
    QStringList found;
    while (scanner.Get() != SQLiteSym::EndOfFile) {
        const TSymbolPosition &symbol = scanner.NextSymbol();
        found.append(
            QStringLiteral("%1/%2/%3/%4").arg(symbol.Line()).arg(symbol.Col()).arg(symbol.Len()).arg(symbol.Pos()));
    }
    QCOMPARE(found.join(u' '), positions);
}

void TSQLiteBaseParserScannerTest::CollectsComments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("comments");

    // text|line|column of each comment; the column is the byte distance from the line start minus 1
    QTest::newRow("line comment loses its line break") << u"a -- tail\r\nb"_qs << u"-- tail|1|7"_qs;
    QTest::newRow("block comment on a later line") << u"a\r\n  /* x\r\n */ b"_qs << u"/* x\r\n */|2|7"_qs;
    QTest::newRow("line comment at the end of the text") << u"a -- end"_qs << u"-- end|1|7"_qs;
    // A block comment without its end runs to the end of the text and is still collected.
    QTest::newRow("unclosed block comment") << u"a /* open"_qs << u"/* open|1|7"_qs;
    QTest::newRow("several comments") << u"--x\n/*y*/"_qs << u"--x|1|3;/*y*/|2|1"_qs;
}

void TSQLiteBaseParserScannerTest::CollectsComments()
{
    QFETCH(QString, text);
    QFETCH(QString, comments);

    TSQLiteBaseParserScanner scanner;
    scanner.SetSourceStream(text);
    scanner._Reset();
    while (scanner.Get() != SQLiteSym::EndOfFile) {
    }
    QStringList found;
    // Read after the loop, when the comments up to the end of the text have been gathered.
    const TCommentList &list = scanner.LastCommentList();
    for (int i = 0; i < list.Count(); ++i)
        found.append(list.Comments(i) + u'|' + QString::number(list.Line(i)) + u'|' + QString::number(list.Column(i)));
    QCOMPARE(found.join(u';'), comments);
}

// The handler is called once, with the three comments joined by CR LF, although they stand in
// different places behind the last symbol. Afterwards the scanner's list is empty.
void TSQLiteBaseParserScannerTest::HandsCommentsToTheParserHandler()
{
    TSQLiteBaseParser parser;
    QStringList received;
    parser.SetInternalGrammarComment(
        [&](TSQLiteBaseParser &, TCommentList &comments) { received.append(comments.Text()); });
    parser.SetSourceStream(u"SELECT 1 /* a */ -- b\n/* c */"_qs);
    parser.Execute();
    QVERIFY(parser.Successful());
    QCOMPARE(received, QStringList{u"/* a */\r\n-- b\r\n/* c */"_qs});
    QCOMPARE(parser.GetScanner().LastCommentList().Count(), 0);
}

// Calls past the end must be harmless: each gives the same symbol at byte 2, just behind the
// single character, with length 1.
void TSQLiteBaseParserScannerTest::KeepsReturningEOFAtTheEnd()
{
    TSQLiteBaseParserScanner scanner;
    scanner.SetSourceStream(u"a"_qs);
    scanner._Reset();
    QCOMPARE(scanner.Get(), int(SQLiteSym::Ident));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(scanner.Get(), int(SQLiteSym::EndOfFile));
        QCOMPARE(scanner.NextSymbol().Pos(), 2);
        QCOMPARE(scanner.NextSymbol().Len(), 1);
    }
}

// The moc include must come after the class, which is defined in this source file.
QTEST_GUILESS_MAIN(TSQLiteBaseParserScannerTest)
#include "TSQLiteBaseParserScannerTest.moc"
