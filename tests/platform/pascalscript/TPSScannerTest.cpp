// The scanner: literal forms, comments, positions, and the conditional and include directives.
#include "platform/pascalscript/TPSScanner.h"

#include <QTest>

using namespace Tallowin;

namespace {

// One token as "kind[text]@row:col", with the file name before the row inside included files.
QString Render(const TPSToken &t)
{
    // Characters below 32 are written as #n so that line breaks and tabs stay readable in a
    // failure message: 'a'#9'b' gives a#9b. Keywords and numbers replace this text further down.
    QString text;
    for (QChar c : t.Text)
        text += c.unicode() < 32 ? QStringLiteral("#%1").arg(c.unicode()) : QString(c);
    QString kind;
    switch (t.Kind) {
    case TPSTokenKind::Identifier:
        kind = QStringLiteral("id");
        break;
    case TPSTokenKind::Keyword:
        kind = QStringLiteral("kw");
        // The folded spelling stands for the keyword, so BEGIN and bEgIn both render as begin,
        // while identifiers keep the case of the source.
        text = t.Lower;
        break;
    case TPSTokenKind::Integer:
        kind = QStringLiteral("int");
        // The parsed value is shown instead of the source digits, which lets $FF be checked as
        // 255.
        text = QString::number(t.IntValue);
        break;
    case TPSTokenKind::Real:
        kind = QStringLiteral("real");
        // QString::number writes up to six significant digits in its shortest form, so 1.5e-3
        // becomes 0.0015 and 7E2 becomes 700.
        text = QString::number(t.RealValue);
        break;
    case TPSTokenKind::String:
        kind = QStringLiteral("str");
        break;
    case TPSTokenKind::Symbol:
        kind = QStringLiteral("sym");
        break;
    case TPSTokenKind::EndOfFile:
        kind = QStringLiteral("eof");
        break;
    }
    const QString file = t.Pos.FileName.isEmpty() ? QString() : t.Pos.FileName + QLatin1Char(':');
    // The three strings fill %1 to %3 in one call. The two later calls each take the lowest place
    // left, so the row goes to %4 and the column to %5.
    return QStringLiteral("%1[%2]@%3%4:%5").arg(kind, text, file).arg(t.Pos.Row).arg(t.Pos.Col);
}

// All tokens up to the end (left out), or "error(row:col) text" in place of the rest.
QString Scan(const QString &text, const QStringList &defines = {}, const QHash<QString, QString> &files = {})
{
    // A new scanner for each call keeps defined symbols and open conditionals from leaking between
    // data rows. The map is captured by value, so the loader needs nothing of the caller's.
    TPSScanner scanner(
        text,
        [files](const QString &name) -> std::optional<QByteArray> {
            auto it = files.find(name);
            // An unknown name gives no content, which the scanner turns into its "File not found"
            // error at the directive.
            if (it == files.end())
                return std::nullopt;
            // The loader hands over bytes, so included text goes through the scanner's decoding,
            // while the main text is already a QString.
            return it.value().toUtf8();
        },
        defines);
    QStringList out;
    try {
        for (;;) {
            // The loop has two ways out: the end token, or an EPSCompileError thrown from here.
            const TPSToken t = scanner.Next();
            if (t.Kind == TPSTokenKind::EndOfFile)
                break;
            out << Render(t);
        }
    } catch (const EPSCompileError &e) {
        const QString file = e.Pos.FileName.isEmpty() ? QString() : e.Pos.FileName;
        // Tokens read before the error stay in the list, so a row also proves how far the scan
        // got: "a ? b" gives id[a]@1:1 and then the error at 1:3.
        out << QStringLiteral("error%1(%2:%3) %4").arg(file).arg(e.Pos.Row).arg(e.Pos.Col).arg(e.Text);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus _data and runs it once for each row
// declared there.
class TPSScannerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ScansLiteralsCommentsAndPositions_data();
    void ScansLiteralsCommentsAndPositions();
    void FollowsDirectives_data();
    void FollowsDirectives();
    void DecodesIncludedFilesWithOrWithoutMark();
};

void TPSScannerTest::ScansLiteralsCommentsAndPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tokens");
    QTest::newRow("doubled quote") << "'it''s'"
                                   << "str[it's]@1:1";
    // Two quotes with nothing between them still make a token, so an empty literal is not lost
    // from an assignment.
    QTest::newRow("empty string") << "x := ''"
                                  << "id[x]@1:1 sym[:=]@1:3 str[]@1:6";
    QTest::newRow("control characters") << "#13#10"
                                        << "str[#13#10]@1:1";
    // Quoted and # pieces that touch form one string token, placed at the first piece.
    QTest::newRow("pieces joined") << "'a'#9'b'"
                                   << "str[a#9b]@1:1";
    // #$41 is code 65, the letter A, and joins the quoted x after it.
    QTest::newRow("hexadecimal character") << "#$41'x' y"
                                           << "str[Ax]@1:1 id[y]@1:9";
    QTest::newRow("hexadecimal integer") << "$FF"
                                         << "int[255]@1:1";
    QTest::newRow("real with exponent") << "1.5e-3"
                                        << "real[0.0015]@1:1";
    // An exponent alone makes a number real: 7E2 is real[700], while a plain 2 stays an integer.
    QTest::newRow("real forms") << "3.25 7E2 2"
                                << "real[3.25]@1:1 real[700]@1:6 int[2]@1:10";
    // A point followed by a second point must not be taken into the number, or subranges such as
    // 1..10 could not be read.
    QTest::newRow("range is not a real") << "1..10"
                                         << "int[1]@1:1 sym[..]@1:2 int[10]@1:4";
    QTest::newRow("three comment kinds") << "a { x } b (* y *) c // z\nd"
                                         << "id[a]@1:1 id[b]@1:9 id[c]@1:19 id[d]@2:1";
    // Line breaks inside a comment still advance the row, so b after the closing brace is on row
    // 3.
    QTest::newRow("comment over lines") << "a {\n\n} b"
                                        << "id[a]@1:1 id[b]@3:3";
    QTest::newRow("keywords ignore case") << "BEGIN End bEgIn"
                                          << "kw[begin]@1:1 kw[end]@1:7 kw[begin]@1:11";
    // The two-character symbols win over their first character: <= is one token, not < and then =.
    QTest::newRow("symbols") << "a:=b<>c<=d>=e^"
                             << "id[a]@1:1 sym[:=]@1:2 id[b]@1:4 sym[<>]@1:5 id[c]@1:7 "
                                "sym[<=]@1:8 id[d]@1:10 sym[>=]@1:11 id[e]@1:13 sym[^]@1:14";
    QTest::newRow("tab counts one") << "\tx\t y"
                                    << "id[x]@1:2 id[y]@1:5";
    // CR LF counts once: the three pairs here put c on row 4, where counting CR and LF apart would
    // put it on row 7.
    QTest::newRow("CR LF is one break") << "a\r\nb\r\n\r\n  c"
                                        << "id[a]@1:1 id[b]@2:1 id[c]@4:3";
    QTest::newRow("lone CR and LF") << "a\rb\nc"
                                    << "id[a]@1:1 id[b]@2:1 id[c]@3:1";
    // The emoji takes two UTF-16 units, so the closing quote is at column 6 and z at column 8, one
    // more than the visible characters suggest.
    QTest::newRow("columns in UTF-16 units")
        << QString::fromUtf8("'h\u00e9\U0001F600' z") << QString::fromUtf8("str[h\u00e9\U0001F600]@1:1 id[z]@1:8");
    // A string may not run over a line break. The error points at the opening quote, and y on the
    // next row is never scanned.
    QTest::newRow("unterminated string") << "x := 'abc\ny"
                                         << "id[x]@1:1 sym[:=]@1:3 error(1:6) Unterminated string";
    // The error names the piece left open, at column 8, not the start of the joined literal at
    // column 3.
    QTest::newRow("unterminated string after a piece") << "  'a'#9'b"
                                                       << "error(1:8) Unterminated string";
    QTest::newRow("unterminated brace comment") << "a\n  { open"
                                                << "id[a]@1:1 error(2:3) Unterminated comment";
    // A star at the very end of the text does not close the comment without its parenthesis.
    QTest::newRow("unterminated parenthesis comment") << "(* open *"
                                                      << "error(1:1) Unterminated comment";
    QTest::newRow("invalid character") << "a ? b"
                                       << "id[a]@1:1 error(1:3) Invalid character '?'";
    // A character code has to fit one 16-bit unit, so 65535 is the highest possible value and
    // 65536 is refused with its source spelling.
    QTest::newRow("character beyond UTF-16") << "#65536"
                                             << "error(1:1) Invalid number '#65536'";
}

void TPSScannerTest::ScansLiteralsCommentsAndPositions()
{
    QFETCH(QString, text);
    QFETCH(QString, tokens);
    QCOMPARE(Scan(text), tokens);
}

void TPSScannerTest::FollowsDirectives_data()
{
    QTest::addColumn<QString>("text");
    // Symbols that are defined before the scan starts, as opposed to those set by {$DEFINE} in the
    // text.
    QTest::addColumn<QStringList>("defines");
    QTest::addColumn<QString>("tokens");
    using Files = QHash<QString, QString>;
    // Skipped text still counts for positions: b keeps column 22 although the branch before it
    // yields nothing.
    QTest::newRow("undefined symbol takes else") << "{$IFDEF X} a {$ELSE} b {$ENDIF}" << QStringList() << "id[b]@1:22";
    // The symbol is given as x and tested as X, so names of symbols are compared without regard to
    // case.
    QTest::newRow("predefined symbol") << "{$IFDEF X} a {$ELSE} b {$ENDIF}" << QStringList{"x"} << "id[a]@1:12";
    QTest::newRow("IFNDEF") << "{$IFNDEF X} a {$ENDIF} c" << QStringList() << "id[a]@1:13 id[c]@1:24";
    QTest::newRow("define then ifdef") << "{$DEFINE Y}{$IFDEF y} a {$ENDIF}" << QStringList() << "id[a]@1:23";
    QTest::newRow("undef") << "{$DEFINE Y}{$UNDEF Y}{$IFDEF Y} a {$ENDIF} b" << QStringList() << "id[b]@1:44";
    // B is defined, yet nothing inside the false outer branch may appear. The first ELSE and ENDIF
    // belong to the inner IFDEF; only the second ELSE switches the outer one on, giving z.
    QTest::newRow("nested inside false branch")
        << "{$IFDEF A}{$IFDEF B} x {$ELSE} y {$ENDIF}{$ELSE} z {$ENDIF}" << QStringList{"B"} << "id[z]@1:50";
    QTest::newRow("nested inside true branch")
        << "{$IFDEF A}{$IFNDEF B} x {$ELSE} y {$ENDIF}{$ENDIF}" << QStringList{"A", "B"} << "id[y]@1:33";
    QTest::newRow("define inside skipped text has no effect")
        << "{$IFDEF A}{$DEFINE B}{$ENDIF}{$IFDEF B} x {$ENDIF}" << QStringList() << "";
    QTest::newRow("other compiler's modes are skipped") << "{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF} program p;"
                                                        << QStringList() << "kw[program]@1:41 id[p]@1:49 sym[;]@1:50";
    // Quotes matter in skipped text too. If this brace opened a comment, it would swallow {$ENDIF}
    // up to its closing brace and the conditional would never end.
    QTest::newRow("string with a brace in skipped text")
        << "{$IFDEF A} s := '{'; {$ENDIF} b" << QStringList() << "id[b]@1:31";
    QTest::newRow("unknown directives are ignored") << "{$R+}{$WARNINGS OFF} a" << QStringList() << "id[a]@1:22";
    // The error is placed at the IFDEF left open, not at the end of the text where it is noticed.
    QTest::newRow("missing ENDIF") << "a\n{$IFDEF X} b" << QStringList() << "id[a]@1:1 error(2:1) Missing {$ENDIF}";
    QTest::newRow("ENDIF without IFDEF") << "{$ENDIF}" << QStringList() << "error(1:1) Misplaced {$ENDIF}";
    QTest::newRow("second ELSE") << "{$IFDEF A}{$ELSE}{$ELSE}{$ENDIF}" << QStringList()
                                 << "error(1:18) Misplaced {$ELSE}";
    Q_UNUSED(Files());
}

void TPSScannerTest::FollowsDirectives()
{
    QFETCH(QString, text);
    QFETCH(QStringList, defines);
    QFETCH(QString, tokens);
    QCOMPARE(Scan(text, defines), tokens);
}

void TPSScannerTest::DecodesIncludedFilesWithOrWithoutMark()
{
    // a.inc includes b.inc halfway through its second row, so the scanner has to return to the
    // right place through two levels.
    const QHash<QString, QString> files{{QStringLiteral("a.inc"), QStringLiteral("x\n  y {$I b.inc} z")},
                                        {QStringLiteral("b.inc"), QString::fromUtf8("\xEF\xBB\xBFw")}};
    // After each include the outer file goes on with its own name, row and column: z is at 2:16 of
    // a.inc and q at 1:14 of the main text.
    QCOMPARE(Scan(QStringLiteral("p {$I a.inc} q"), {}, files),
             QStringLiteral("id[p]@1:1 id[x]@a.inc:1:1 id[y]@a.inc:2:3 id[w]@b.inc:1:1 id[z]@a.inc:2:16 id[q]@1:14"));
    QCOMPARE(Scan(QStringLiteral("{$INCLUDE 'b.inc'}"), {}, files), QStringLiteral("id[w]@b.inc:1:1"));
    QCOMPARE(Scan(QStringLiteral("a\n {$I nothing.inc} b"), {}, files),
             QStringLiteral("id[a]@1:1 error(2:2) File not found: 'nothing.inc'"));
    // {$I+} shares its letter with the include directive but is a switch, so no file is asked for.
    QCOMPARE(Scan(QStringLiteral("{$I+} a"), {}, files), QStringLiteral("id[a]@1:7"));
    // The three mark bytes are dropped and C3 A9 decodes to the single character U+00E9.
    QCOMPARE(TPSScanner::DecodeText(QByteArray("\xEF\xBB\xBF\xC3\xA9")), QString(QChar(0xE9)));
}

QTEST_GUILESS_MAIN(TPSScannerTest)
#include "TPSScannerTest.moc"
