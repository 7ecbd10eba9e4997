/*
 * Pins down how TTokenizer cuts SQL text into tokens, which type each token gets, and where it
 * lies in the text. Most cases are rows of a text and one expected line; Describe turns the tokens
 * into such a line, so a failure shows the whole result at once. The other tests cover positions,
 * the reuse of tokens when the text has not changed, and the removal of a single token. Each test
 * sets up its own tokenizer, so the rows share no state.
 */
#include "sql/TTokenizer.h"

#include <QTest>

using namespace Tallowin;

namespace {

// One token written as text|type, "*" after the type marking an enclosed token.
QString Describe(TTokenizer &tokenizer)
{
    // The numeric value of the token type is the index into this list, so the names must stay in
    // the order of the enum, and a new type needs its name at the matching place.
    static const char *const names[] = {"unknown", "predicate", "number", "comma", "dot",
                                        "open",    "close",     "semi",   "param", "literal"};
    QStringList parts;
    for (int i = 0; i < tokenizer.TokenCount(); ++i) {
        const TToken *t = tokenizer.Tokens(i);
        // FIsIdent is also set for quoted strings, not just for quoted names: 'it''s' is expected
        // as literal with a star. A word without quotes has no star.
        parts.append(t->FValue + QLatin1Char('|') + QLatin1String(names[int(t->FTokenType)]) +
                     (t->FIsIdent ? QStringLiteral("*") : QString()));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TTokenizerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Plain words have the type unknown, and so do quoted names. A blank separates the tokens in
    // the expected line but can also occur inside a quoted one, so the line is meant for comparing
    // and not for splitting.
    void CutsTextIntoTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Dots and numbers
        QTest::newRow("dotted name") << "a.b"
                                     << "a|unknown .|dot b|unknown";
        // A dot directly before a digit opens a number; otherwise, as in a.b, it is a token of its
        // own.
        QTest::newRow("leading-dot number") << ".5"
                                            << ".5|number";
        // A number takes in every further dot, so malformed numbers are not rejected or split at
        // this level.
        QTest::newRow("number with two dots") << "1.2.3"
                                              << "1.2.3|number";
        // The rule for a leading dot also applies right after a word, so t.5 has no dot token.
        QTest::newRow("dot then digit after a word starts a number") << "t.5"
                                                                     << "t|unknown .5|number";
        QTest::newRow("hexadecimal") << "0x1F"
                                     << "0x1F|number";
        QTest::newRow("exponent with sign") << "1e-5"
                                            << "1e-5|number";
        QTest::newRow("exponent with plus") << "2.5E+10"
                                            << "2.5E+10|number";
        // Letters end a number unless they belong to a form such as 0x1F or 1e-5, and the rest
        // starts a new word without any blank between them.
        QTest::newRow("digits then letters") << "12ab"
                                             << "12|number ab|unknown";
        QTest::newRow("digit joins a word") << "a1"
                                            << "a1|unknown";
        QTest::newRow("zero then digits") << "007"
                                          << "007|number";
        // Minus, plus, star and slash
        QTest::newRow("subtraction") << "5-3"
                                     << "5|number -3|unknown";
        // A minus opens a word, and digits after it do not turn that word into a number. For the
        // same reason 5-3 gives the number 5 and the word -3, with no operator token.
        QTest::newRow("negative number") << "-5"
                                         << "-5|unknown";
        QTest::newRow("minus between words") << "a-b"
                                             << "a|unknown -b|unknown";
        // Unlike a minus, a plus or a star does not end the word it follows, so the whole of a+b
        // is one token.
        QTest::newRow("plus inside a word") << "a+b"
                                            << "a+b|unknown";
        QTest::newRow("star inside a word") << "a*b"
                                            << "a*b|unknown";
        // A slash is an operator only when no star or second slash follows it; those open a
        // comment.
        QTest::newRow("slash") << "a/b"
                               << "a|unknown /|predicate b|unknown";
        // Comparison runs
        QTest::newRow("less or equal") << "x<=y"
                                       << "x|unknown <=|predicate y|unknown";
        // In the expected line the first two bars are the token and the third is the separator
        // that Describe puts before the type.
        QTest::newRow("concatenation") << "a||b"
                                       << "a|unknown |||predicate b|unknown";
        // The exclamation mark counts as part of the word before it, so != is spread over two
        // tokens and never appears as one predicate here.
        QTest::newRow("not equal is a word and a predicate") << "a!=b"
                                                             << "a!|unknown =|predicate b|unknown";
        // Parameters
        QTest::newRow("question mark") << "?"
                                       << "?|param";
        QTest::newRow("numbered") << "?1"
                                  << "?1|param";
        QTest::newRow("named colon") << ":name"
                                     << ":name|param";
        QTest::newRow("named at") << "@p"
                                  << "@p|param";
        QTest::newRow("named dollar") << "$v"
                                      << "$v|param";
        // A colon marks a parameter only at the start of a token; within a word it is an ordinary
        // character.
        QTest::newRow("colon inside a word") << "a:b"
                                             << "a:b|unknown";
        QTest::newRow("parameter ends at comma") << ":a,:b"
                                                 << ":a|param ,|comma :b|param";
        // Quotes
        QTest::newRow("string with doubled apostrophe") << "'it''s'"
                                                        << "'it''s'|literal*";
        // Without a closing apostrophe the quote has no enclosing effect: it becomes the first
        // character of a word, which ends at the next blank. An unclosed bracket is treated the
        // same way.
        QTest::newRow("unterminated string joins a word") << "'abc def"
                                                          << "'abc|unknown def|unknown";
        QTest::newRow("double-quoted name") << "\"a \"\" b\""
                                            << "\"a \"\" b\"|unknown*";
        QTest::newRow("backquoted name") << "`a b`"
                                         << "`a b`|unknown*";
        QTest::newRow("bracketed name") << "[a b]"
                                        << "[a b]|unknown*";
        // The first closing bracket ends the name, whereas a doubled apostrophe or double quote
        // stays inside it. The second bracket is left over as a word.
        QTest::newRow("bracket has no doubling") << "[a]]"
                                                 << "[a]|unknown* ]|unknown";
        QTest::newRow("unterminated bracket") << "[ab c"
                                              << "[ab|unknown c|unknown";
        QTest::newRow("blob literal") << "x'0A'"
                                      << "x|unknown '0A'|literal*";
        QTest::newRow("quote ends the word before it") << "a\"b\""
                                                       << "a|unknown \"b\"|unknown*";
        // Comments
        QTest::newRow("block comment after a word") << "SELECT/* c */1"
                                                    << "SELECT|unknown 1|number";
        // A block comment that is not closed swallows the rest of the text without leaving a
        // token.
        QTest::newRow("unterminated block comment") << "a /* b"
                                                    << "a|unknown";
        QTest::newRow("block comment needs its own star") << "a/*/b*/c"
                                                          << "a|unknown c|unknown";
        QTest::newRow("dash comment ends at line end") << "a -- b\nc"
                                                       << "a|unknown c|unknown";
        QTest::newRow("dash comment ends at carriage return") << "a--b\rc"
                                                              << "a|unknown c|unknown";
        // The two kinds of line comment end differently: after two dashes a tab is skipped with
        // the rest of the line, while in the next row a tab ends a comment begun with two slashes.
        QTest::newRow("dash comment runs through a tab") << "a --b\tc\nd"
                                                         << "a|unknown d|unknown";
        QTest::newRow("slash comment ends at a tab") << "a //b\tc"
                                                     << "a|unknown c|unknown";
        // Punctuation
        QTest::newRow("punctuation ends words") << "f(a,b);"
                                                << "f|unknown (|open a|unknown ,|comma b|unknown )|close ;|semi";
        // The length of 3 is needed to get the NUL into the string; without it, fromUtf16 would
        // stop there itself and the tokenizer would never see the b that it must ignore.
        QTest::newRow("stops at a NUL character") << QString::fromUtf16(u"a\0b", 3) << "a|unknown";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks only") << " \t\r\n"
                                     << "";
    }
    void CutsTextIntoTokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TTokenizer tokenizer;
        tokenizer.SetText(text);
        QCOMPARE(Describe(tokenizer), expected);
    }

    void RecordsPositionsAndSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("startPos");
        QTest::addColumn<int>("size");
        QTest::newRow("after two blanks") << "  x" << 0 << 3 << 1;
        QTest::newRow("quoted name") << "a [b c]" << 1 << 3 << 5;
        QTest::newRow("after a comment") << "/*c*/ abc" << 0 << 7 << 3;
    }
    void RecordsPositionsAndSizes()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, startPos);
        QFETCH(int, size);
        TTokenizer tokenizer;
        tokenizer.SetText(text);
        QCOMPARE(tokenizer.Tokens(index)->FStartPos, startPos);
        QCOMPARE(tokenizer.Tokens(index)->FSize, size);
    }

    // Setting an equal text again must leave the existing token objects in place, which is checked
    // by comparing pointers. A different text replaces the tokens instead of adding to them, and a
    // null string leaves none.
    void KeepsTokensWhileTheTextIsUnchanged()
    {
        TTokenizer tokenizer;
        tokenizer.SetText(QStringLiteral("a b"));
        // This pointer is used only for the comparison before the text changes; it must not be
        // read after that, since the tokens are then replaced.
        TToken *first = tokenizer.Tokens(0);
        tokenizer.SetText(QStringLiteral("a b"));
        QCOMPARE(tokenizer.Tokens(0), first); // not tokenized again
        tokenizer.SetText(QStringLiteral("c"));
        QCOMPARE(tokenizer.TokenCount(), 1);
        QCOMPARE(tokenizer.Tokens(0)->FValue, QStringLiteral("c"));
        tokenizer.SetText(QString());
        QCOMPARE(tokenizer.TokenCount(), 0);
    }

    void DeletesOneToken()
    {
        TTokenizer tokenizer;
        tokenizer.SetText(QStringLiteral("a b c"));
        // The index counts from 0, so this removes b. The tokens behind it move up, leaving c at
        // index 1, and the count drops to two.
        tokenizer.DeleteToken(1);
        QCOMPARE(Describe(tokenizer), QStringLiteral("a|unknown c|unknown"));
    }
};

QTEST_GUILESS_MAIN(TTokenizerTest)
#include "TTokenizerTest.moc"
