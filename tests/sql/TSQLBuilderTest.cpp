/*
 * Checks the low-level helpers that write SQL text: letter case, identifier quoting, column
 * tracking, line indentation and parentheses around expressions. The style settings are static and
 * shared by all tests, so init() puts them back before each one, and a test changes only what it
 * needs. Most slots are driven by a data table whose name ends in _data, with one row for each
 * rule or edge case.
 */
#include "sql/TSQLBuilder.h"

#include "sql/SQLQuoting.h"

#include <QTest>

#include <thread>

using namespace Tallowin;

// Qt needs enums registered as metatypes before they can serve as data columns. The macro has to
// stand at global scope, hence the qualified names.
Q_DECLARE_METATYPE(Tallowin::TSQLCase)
Q_DECLARE_METATYPE(Tallowin::TQuoteChars)

class TSQLBuilderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. Without it a changed
    // setting, such as the lower function case, would leak into whatever runs next.
    void init()
    {
        TSQLBuilder::SetKeywordCase(TSQLCase::Upper);
        TSQLBuilder::SetFunctionCase(TSQLCase::Upper);
        TSQLBuilder::SetIndentWidth(2);
        SetIdentifierQuotePair(TQuoteChars::qcBrackets);
    }
    // Restores the settings once more after the last test, which init() alone would not do.
    void cleanupTestCase() { init(); }

    // init() has already run at this point, so the getters must return the values it has just set.
    void StartsWithUpperCaseAndIndentOfTwo()
    {
        QCOMPARE(TSQLBuilder::KeywordCase(), TSQLCase::Upper);
        QCOMPARE(TSQLBuilder::FunctionCase(), TSQLCase::Upper);
        QCOMPARE(TSQLBuilder::IndentWidth(), 2);
    }

    // The column is the number of characters after the last line break, with CRLF, a lone LF and a
    // lone CR each taken as a break. For example, "ab\r\ncd" gives 2.
    void AppendTracksColumnOfLastLine_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<int>("column");
        QTest::newRow("plain text adds its length") << QStringList{u"abc"_qs} << 3;
        QTest::newRow("chunks accumulate") << QStringList{u"ab"_qs, u"cde"_qs} << 5;
        QTest::newRow("final CRLF gives 0") << QStringList{u"ab\r\n"_qs} << 0;
        QTest::newRow("text after CRLF") << QStringList{u"ab\r\ncd"_qs} << 2;
        QTest::newRow("lone line feed") << QStringList{u"abc\nd"_qs} << 1;
        QTest::newRow("lone carriage return") << QStringList{u"abc\rde"_qs} << 2;
        // The first chunk resets the column to 0 and the second adds 3, so the count carries over
        // between calls.
        QTest::newRow("break in an earlier chunk") << QStringList{u"a\r\n"_qs, u"xyz"_qs} << 3;
        QTest::newRow("empty") << QStringList{} << 0;
    }
    void AppendTracksColumnOfLastLine()
    {
        QFETCH(QStringList, chunks);
        QFETCH(int, column);
        TSQLBuilder builder;
        for (const QString &chunk : chunks)
            builder.Append(chunk);
        QCOMPARE(builder.CurrentCol(), column);
        // Append() must leave line breaks as they came, unlike IndentLines(), which rewrites them.
        QCOMPARE(builder.ToString(), chunks.join(QString()));
    }

    void KeywordCaseChangesOnlyAsciiLetters_data()
    {
        QTest::addColumn<TSQLCase>("sqlCase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower keeps blanks") << TSQLCase::Lower << "CREATE TABLE "
                                            << "create table ";
        QTest::newRow("upper keeps line breaks") << TSQLCase::Upper << "select\r\n  from"
                                                 << "SELECT\r\n  FROM";
        // Only A to Z change: B and C are lowered while the capital Ä stays, so the result does
        // not depend on Unicode case rules.
        QTest::newRow("non-ASCII letters unchanged") << TSQLCase::Lower << u"ÄBCé"_qs << u"Äbcé"_qs;
        // The conversion knows nothing of quotes, and 'x' turns into 'X'. Text holding string
        // values or names must therefore not go through it.
        QTest::newRow("digits and signs unchanged") << TSQLCase::Upper << "raise(1, 'x')"
                                                    << "RAISE(1, 'X')";
    }
    // The static function and the appending method have to agree, so both are checked against the
    // same text.
    void KeywordCaseChangesOnlyAsciiLetters()
    {
        QFETCH(TSQLCase, sqlCase);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TSQLBuilder::SetKeywordCase(sqlCase);
        QCOMPARE(TSQLBuilder::GetAsKeyword(text), expected);
        TSQLBuilder builder;
        builder.AppendKeyword(text);
        QCOMPARE(builder.ToString(), expected);
    }

    // The two settings are given opposite values, so sharing one variable between them would fail
    // here.
    void FunctionCaseIsKeptApartFromKeywordCase()
    {
        TSQLBuilder::SetKeywordCase(TSQLCase::Upper);
        TSQLBuilder::SetFunctionCase(TSQLCase::Lower);
        QCOMPARE(TSQLBuilder::GetAsFunction(u"Count"_qs), u"count"_qs);
        QCOMPARE(TSQLBuilder::GetAsKeyword(u"Count"_qs), u"COUNT"_qs);
    }

    // The identifier column is the result of AppendIdentifier(), which treats the text as one
    // name. The object column is that of GetAsObject(), which splits it at the dot: main.t becomes
    // [main.t] in the first and [main].[t] in the second.
    void QuotesNamesWithConfiguredPair_data()
    {
        QTest::addColumn<TQuoteChars>("pair");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("object");
        const auto br = TQuoteChars::qcBrackets;
        const auto dq = TQuoteChars::qcDoubleQuotes;
        QTest::newRow("plain name, brackets") << br << "t"
                                              << "[t]"
                                              << "[t]";
        QTest::newRow("plain name, double quotes") << dq << "t"
                                                   << "\"t\""
                                                   << "\"t\"";
        // Quoting the star would turn "all columns" into a column with that name.
        QTest::newRow("star stays bare") << br << "*"
                                         << "*"
                                         << "*";
        // The two functions differ here: AppendIdentifier() keeps the brackets it finds, while
        // GetAsObject() replaces them with the configured pair.
        QTest::newRow("already quoted stays") << dq << "[a b]"
                                              << "[a b]"
                                              << "\"a b\"";
        QTest::newRow("dotted name, brackets") << br << "main.t"
                                               << "[main.t]"
                                               << "[main].[t]";
        QTest::newRow("dotted name, double quotes") << dq << "main.t"
                                                    << "\"main.t\""
                                                    << "\"main\".\"t\"";
    }
    void QuotesNamesWithConfiguredPair()
    {
        QFETCH(TQuoteChars, pair);
        QFETCH(QString, name);
        QFETCH(QString, identifier);
        QFETCH(QString, object);
        SetIdentifierQuotePair(pair);
        TSQLBuilder builder;
        builder.AppendIdentifier(name);
        QCOMPARE(builder.ToString(), identifier);
        QCOMPARE(TSQLBuilder::GetAsObject(name), object);
    }

    // A negative width is stored as 0 rather than kept, so the getter never returns -3. Setting 4
    // afterwards shows that later values still take effect.
    void NegativeIndentWidthCountsAsNone()
    {
        TSQLBuilder::SetIndentWidth(-3);
        QCOMPARE(TSQLBuilder::IndentWidth(), 0);
        QCOMPARE(Spaces(TSQLBuilder::IndentWidth()), QString());
        TSQLBuilder::SetIndentWidth(4);
        QCOMPARE(Spaces(TSQLBuilder::IndentWidth()), u"    "_qs);
    }

    // Guards against making the settings thread-local, in which case the worker would see defaults
    // instead of lower case and 5.
    void WorkerThreadSeesStyleSetOnMainThread()
    {
        TSQLBuilder::SetKeywordCase(TSQLCase::Lower);
        TSQLBuilder::SetIndentWidth(5);
        QString keyword;
        int indent = 0;
        std::thread worker([&] {
            keyword = TSQLBuilder::GetAsKeyword(u"SELECT"_qs);
            indent = TSQLBuilder::IndentWidth();
        });
        // The worker writes to keyword and indent by reference, so they may be read only after the
        // join.
        worker.join();
        QCOMPARE(keyword, u"select"_qs);
        QCOMPARE(indent, 5);
    }

    // Breaks outside quotes and comments become CRLF followed by the indent. The first line is
    // indented only on request, and breaks inside quoted text or block comments stay untouched.
    void IndentLinesPrefixesContinuationLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("indent");
        QTest::addColumn<bool>("indentFirst");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two lines, first left alone") << "a\r\nb" << 4 << false << "a\r\n    b";
        QTest::newRow("first indented too") << "a\r\nb" << 2 << true << "  a\r\n  b";
        QTest::newRow("line feeds become CRLF") << "a\nb\nc" << 1 << false << "a\r\n b\r\n c";
        QTest::newRow("carriage returns become CRLF") << "a\rb" << 1 << false << "a\r\n b";
        // A break at the very end is dropped, so no line made of blanks alone trails the text.
        QTest::newRow("final break makes no empty line") << "a\r\nb\r\n" << 2 << false << "a\r\n  b";
        // An empty line in the middle still gets the indent, here two blanks.
        QTest::newRow("empty inner line is indented") << "a\r\n\r\nb" << 2 << false << "a\r\n  \r\n  b";
        QTest::newRow("single line") << "abc" << 3 << false << "abc";
        // Empty input stays empty even when the first line is to be indented.
        QTest::newRow("empty text") << "" << 3 << true << "";
        QTest::newRow("zero indent normalises breaks") << "a\nb" << 0 << false << "a\r\nb";
        // Changing the break between x and y would change the string value, so it stays a bare LF.
        // The one after the closing quote lies outside and becomes CRLF plus two blanks.
        QTest::newRow("break inside a string literal is kept as written")
            << "select 'x\ny'\nfrom t" << 2 << false << "select 'x\ny'\r\n  from t";
        // Taking the doubled apostrophe for the end of the literal would flip inside and outside,
        // and the break before ok would then be indented.
        QTest::newRow("doubled quote keeps the literal open")
            << "select 'it''s\r\nok'\r\nfrom t" << 2 << false << "select 'it''s\r\nok'\r\n  from t";
        QTest::newRow("break inside a quoted name is kept")
            << "select \"a\nb\", [c\nd]\nx" << 1 << false << "select \"a\nb\", [c\nd]\r\n x";
        QTest::newRow("break inside a block comment is kept")
            << "a /* c\nd */\nb" << 2 << false << "a /* c\nd */\r\n  b";
        // The apostrophe in the comment must not open a literal; otherwise the following break
        // would be kept as written instead of indented.
        QTest::newRow("line comment ends at its break") << "a -- 'x\nb" << 2 << false << "a -- 'x\r\n  b";
    }
    void IndentLinesPrefixesContinuationLines()
    {
        QFETCH(QString, text);
        QFETCH(int, indent);
        QFETCH(bool, indentFirst);
        QFETCH(QString, expected);
        QCOMPARE(IndentLines(text, indent, indentFirst), expected);
    }

    // Numbers, quoted literals, text without operator characters and text already inside one outer
    // pair stay as they are; the rest is wrapped once.
    void ParenthesizesOnlyBareOperatorExpressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("negative number") << "-5"
                                         << "-5";
        QTest::newRow("decimal number") << "1.5"
                                        << "1.5";
        QTest::newRow("string literal") << "'x'"
                                        << "'x'";
        QTest::newRow("string literal holding operators") << "'a+b'"
                                                          << "'a+b'";
        QTest::newRow("sum") << "1+1"
                             << "(1+1)";
        QTest::newRow("sum already enclosed") << "(1+2)"
                                              << "(1+2)";
        // It starts and ends with a parenthesis, but the first pair closes before the plus sign.
        // The outer two do not belong together, so a new pair is needed.
        QTest::newRow("two groups") << "(1)+(2)"
                                    << "((1)+(2))";
        QTest::newRow("bare word") << "CURRENT_TIMESTAMP"
                                   << "CURRENT_TIMESTAMP";
        // Parentheses count as operator characters themselves, so a call is wrapped although it
        // contains no arithmetic.
        QTest::newRow("function call") << "random()"
                                       << "(random())";
        // The quoted parenthesis must be skipped when pairs are matched, or the group would seem
        // to close right after the first quote.
        QTest::newRow("closing parenthesis inside quotes") << "(')' || x)"
                                                           << "(')' || x)";
        // The x prefix keeps this from counting as a quoted literal, and its apostrophes count as
        // operator characters, so it is wrapped.
        QTest::newRow("blob literal") << "x'AB'"
                                      << "(x'AB')";
        QTest::newRow("words with blanks only") << "a b"
                                                << "a b";
    }
    void ParenthesizesOnlyBareOperatorExpressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ParenthesizeIfNeeded(text), expected);
    }

    // NeedsParentheses() looks only for one pair around the whole text, so it is true even for
    // numbers and quoted literals. ParenthesizeIfNeeded() leaves those bare, so its result cannot
    // rest on this check alone.
    void ClassifiesTextForParentheses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("operators");
        QTest::addColumn<bool>("needsParentheses");
        QTest::newRow("empty") << "" << false << false << false << true;
        QTest::newRow("sign only") << "+" << false << false << true << true;
        // The sign counts as an operator character, yet the text is a number; that is why -5 can
        // stay bare in the table above.
        QTest::newRow("leading dot number") << "+.5" << true << false << true << true;
        QTest::newRow("two dots") << "1.2.3" << false << false << true << true;
        // The exponent form is not accepted as a number, but it holds no operator characters
        // either.
        QTest::newRow("exponent") << "1e5" << false << false << false << true;
        // A single quote character cannot be both the opening and the closing one, so a literal
        // needs at least two.
        QTest::newRow("lone quote") << "'" << false << false << true << true;
        QTest::newRow("backquoted") << "`a`" << false << true << true << true;
        QTest::newRow("mismatched quotes") << "'a\"" << false << false << true << true;
        QTest::newRow("hash is no operator") << "a#b" << false << false << false << true;
        QTest::newRow("pipe is an operator") << "a|b" << false << false << true << true;
        // Blanks outside the pair are ignored when looking for the enclosing parentheses.
        QTest::newRow("enclosed with blanks around") << "  (a+b)  " << false << false << true << false;
        QTest::newRow("unclosed group") << "(a" << false << false << true << true;
        // Only a blank separates the groups, but the first still closes before the end, so they do
        // not count as enclosed.
        QTest::newRow("two adjacent groups") << "(a) (b)" << false << false << true << true;
        QTest::newRow("nested group") << "((a) + (b))" << false << false << true << false;
    }
    void ClassifiesTextForParentheses()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(bool, quoted);
        QFETCH(bool, operators);
        QFETCH(bool, needsParentheses);
        QCOMPARE(IsNumberText(text), number);
        QCOMPARE(IsQuotedLiteral(text), quoted);
        QCOMPARE(HasOperatorChars(text), operators);
        QCOMPARE(NeedsParentheses(text), needsParentheses);
    }
};

// No window system is needed, since only text is compared.
QTEST_GUILESS_MAIN(TSQLBuilderTest)
#include "TSQLBuilderTest.moc"
