/*
 * Checks how SQL names are quoted, unquoted, split at dots, compared and looked up in the keyword
 * lists, mainly by comparing exact result strings. A function ending in _data fills a table of
 * named rows, and Qt Test then runs the function of the same name once per row, where QFETCH reads
 * the columns by name. The quote pair and the keyword list are state kept outside the test object,
 * and some tests change them. The pair is therefore set again before each run, and both are
 * restored at the end. Expected strings in brackets hold only while the bracket pair is active.
 */
#include "sql/SQLQuoting.h"

#include "foundation/ECustomException.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace Tallowin;

// Makes the enum usable as a test-data column, since Qt Test stores column values by meta-type.
// The macro has to stand at global scope, which is why the type is written with its namespace.
Q_DECLARE_METATYPE(Tallowin::TQuoteChars)

class SQLQuotingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before every data row, not just once per function, so a row that switched
    // to double quotes cannot influence the next one.
    void init() { SetIdentifierQuotePair(TQuoteChars::qcBrackets); }
    // Reloading the keywords here also covers a failure in ReplacesAndRestoresKeywords, where a
    // failed check returns before that function reaches its own reload.
    void cleanupTestCase()
    {
        SetIdentifierQuotePair(TQuoteChars::qcBrackets);
        LoadDefaultKeywords();
    }

    // The pair read back is the one init has just set, so this ties qcBrackets to a two-character
    // string with the opening character first.
    void StartsWithBracketPair() { QCOMPARE(IdentifierQuotePair(), QStringLiteral("[]")); }

    // Each row sets the active pair and gives the exact text expected from it. Brackets have no
    // escape here, so a name containing either bracket is enclosed in double quotes instead.
    void QuotesWithConfiguredPair_data()
    {
        QTest::addColumn<TQuoteChars>("pair");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const auto br = TQuoteChars::qcBrackets;
        const auto dq = TQuoteChars::qcDoubleQuotes;
        QTest::newRow("brackets: blank") << br << "my table"
                                         << "[my table]";
        QTest::newRow("brackets: closing bracket falls back") << br << "a]b"
                                                              << "\"a]b\"";
        // An opening bracket alone is enough to trigger the fallback, although it would not end a
        // bracketed name early.
        QTest::newRow("brackets: opening bracket falls back") << br << "a[b"
                                                              << "\"a[b\"";
        // Once the fallback is chosen, its own escaping applies: both inner double quotes are
        // doubled, so a]"b" ends in three quotes, two for the inner one and one that closes the
        // name.
        QTest::newRow("brackets: fallback doubles quotes") << br << "a]\"b\""
                                                           << "\"a]\"\"b\"\"\"";
        QTest::newRow("brackets: double quote kept as is") << br << "a\"b"
                                                           << "[a\"b]";
        // An empty name still gets its delimiters. The resulting bare pair matters to callers that
        // join names, because the qualified-name functions have to treat it as an absent part.
        QTest::newRow("brackets: empty") << br << ""
                                         << "[]";
        QTest::newRow("double quotes: doubled") << dq << "a\"b"
                                                << "\"a\"\"b\"";
        QTest::newRow("double quotes: bracket enclosed normally") << dq << "a]b"
                                                                  << "\"a]b\"";
        QTest::newRow("double quotes: blank") << dq << "my table"
                                              << "\"my table\"";
    }
    void QuotesWithConfiguredPair()
    {
        QFETCH(TQuoteChars, pair);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        SetIdentifierQuotePair(pair);
        // Both functions must agree here because no row holds a star or an already quoted name,
        // the two cases that QuoteIdentifier passes through unchanged.
        QCOMPARE(EncloseIdentifier(name), expected);
        QCOMPARE(QuoteIdentifier(name), expected);
    }

    // QuoteWithPair takes its delimiters as an argument and ignores the configured pair. Inner
    // delimiters are doubled only if the opening and closing characters are the same.
    void QuoteWithPairEscapesOnlyEqualPairs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QString>("expected");
        QTest::newRow("apostrophes doubled") << "it's"
                                             << "''"
                                             << "'it''s'";
        QTest::newRow("backquotes doubled") << "a`b"
                                            << "``"
                                            << "`a``b`";
        // The result [a]b] is not a valid quoted name: IsQuotedIdentifier rejects that very text.
        // Unlike EncloseIdentifier, this function has no fallback, so the caller must choose a
        // pair that suits the name.
        QTest::newRow("brackets not escaped") << "a]b"
                                              << "[]"
                                              << "[a]b]";
        // Characters after the second are ignored, so a pair that is too long is accepted, while
        // one that is too short raises an exception.
        QTest::newRow("longer pair uses first two") << "x"
                                                    << "<>!"
                                                    << "<x>";
    }
    void QuoteWithPairEscapesOnlyEqualPairs()
    {
        QFETCH(QString, name);
        QFETCH(QString, pair);
        QFETCH(QString, expected);
        QCOMPARE(QuoteWithPair(name, pair), expected);
    }

    // A single character cannot supply both an opening and a closing delimiter, and the function
    // raises instead of using it for both ends.
    void QuoteWithPairRejectsShortPair()
    {
        QVERIFY_THROWS_EXCEPTION(ECustomException, QuoteWithPair(QStringLiteral("x"), QStringLiteral("[")));
    }

    // Names that already carry a recognised quoting style keep it, even when it differs from the
    // active bracket pair. QuoteIdentifierIfNeeded behaves differently and rewrites "a b" as [a
    // b].
    void QuoteIdentifierLeavesStarAndQuotedNamesAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("star") << "*";
        // Blanks around the star are ignored when it is recognised, yet they are still present in
        // the returned text.
        QTest::newRow("padded star") << "  * ";
        QTest::newRow("brackets") << "[a b]";
        QTest::newRow("double quotes") << "\"a b\"";
        QTest::newRow("backquotes") << "`a b`";
        QTest::newRow("apostrophes") << "'a b'";
    }
    void QuoteIdentifierLeavesStarAndQuotedNamesAlone()
    {
        QFETCH(QString, name);
        QCOMPARE(QuoteIdentifier(name), name);
    }

    // A leading blank is part of the name and ends up inside the brackets. Trimming it would make
    // the quoted text refer to a different object.
    void QuoteIdentifierDoesNotTrimTheName()
    {
        QCOMPARE(QuoteIdentifier(QStringLiteral(" a")), QStringLiteral("[ a]"));
    }

    // A name counts as quoted only if its first delimiter is closed by its very last character.
    // For the styles with equal delimiters a doubled inner one is allowed; for brackets no inner
    // closing bracket is.
    void RecognisesQuotedIdentifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("bracketed") << "[a]" << true;
        QTest::newRow("bracket before end") << "[a]b]" << false;
        // After a, this text has three closing brackets. Reading two of them as an escape would
        // make the name valid, but the first closing bracket already ends it, so the rest is
        // surplus.
        QTest::newRow("doubled bracket is no escape") << "[a]]]" << false;
        QTest::newRow("double quotes, inner doubled") << "\"a\"\"b\"" << true;
        QTest::newRow("double quotes, inner lone") << "\"a\"b\"" << false;
        // Being quoted does not imply having a name inside: an enclosure with nothing in it is
        // accepted too.
        QTest::newRow("empty double quotes") << "\"\"" << true;
        QTest::newRow("backquotes") << "`a``b`" << true;
        QTest::newRow("apostrophes") << "'a'" << true;
        // One character cannot serve as both the opening and the closing delimiter, so a length of
        // one has to be ruled out before first and last are compared.
        QTest::newRow("single quote character") << "\"" << false;
        QTest::newRow("mixed pair") << "\"a'" << false;
        QTest::newRow("unclosed bracket") << "[ab" << false;
        QTest::newRow("bare") << "ab" << false;
        QTest::newRow("empty") << "" << false;
    }
    void RecognisesQuotedIdentifiers()
    {
        QFETCH(QString, name);
        QFETCH(bool, quoted);
        QCOMPARE(IsQuotedIdentifier(name), quoted);
    }

    // Removes the outer delimiters and turns doubled inner ones back into single ones. Text that
    // IsQuotedIdentifier rejects comes back untouched, so a malformed name is not half stripped.
    void DequotesEachStyle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("double quotes") << "\"a\"\"b\""
                                       << "a\"b";
        QTest::newRow("backquotes") << "`a``b`"
                                    << "a`b";
        QTest::newRow("apostrophes") << "'it''s'"
                                     << "it's";
        // Only a style's own delimiter is undoubled. Inside brackets two double quotes are
        // ordinary characters, and collapsing them would change the name.
        QTest::newRow("brackets keep inner text") << "[a\"\"b]"
                                                  << "a\"\"b";
        QTest::newRow("failing enclosure unchanged") << "[a]b]"
                                                     << "[a]b]";
        QTest::newRow("lone inner quote unchanged") << "\"a\"b\""
                                                    << "\"a\"b\"";
        QTest::newRow("bare unchanged") << "abc"
                                        << "abc";
    }
    void DequotesEachStyle()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(DequoteIdentifier(name), expected);
    }

    // The name is judged without its quotes, so existing quoting is dropped when the bare name is
    // plain and replaced by the active pair when it is not. The last two columns differ only for
    // empty input.
    void QuotesOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ifNeeded");
        QTest::addColumn<QString>("orEmpty");
        QTest::newRow("plain") << "abc"
                               << "abc"
                               << "abc";
        QTest::newRow("quoted plain comes back bare") << "[abc]"
                                                      << "abc"
                                                      << "abc";
        // The decision rests on the characters of the name, not on the keyword list. A caller that
        // needs a keyword quoted has to use QuoteIdentifier instead.
        QTest::newRow("keyword stays bare") << "select"
                                            << "select"
                                            << "select";
        QTest::newRow("blank") << "a b"
                               << "[a b]"
                               << "[a b]";
        QTest::newRow("quoted with blank re-quoted") << "\"a b\""
                                                     << "[a b]"
                                                     << "[a b]";
        QTest::newRow("leading digit") << "1a"
                                       << "[1a]"
                                       << "[1a]";
        // QuoteIdentifierIfNeeded returns a bare pair for an empty name, whereas the OrEmpty
        // variant returns nothing. The latter suits places where a missing name should leave no
        // trace in the SQL text.
        QTest::newRow("empty") << ""
                               << "[]"
                               << "";
        QTest::newRow("non-ASCII letters")
            << QString::fromUtf8("Grüße") << QString::fromUtf8("Grüße") << QString::fromUtf8("Grüße");
    }
    void QuotesOnlyWhenNeeded()
    {
        QFETCH(QString, name);
        QFETCH(QString, ifNeeded);
        QFETCH(QString, orEmpty);
        QCOMPARE(QuoteIdentifierIfNeeded(name), ifNeeded);
        QCOMPARE(QuoteIdentifierIfNeededOrEmpty(name), orEmpty);
    }

    // A plain name starts with a letter or underscore and goes on with letters, digits or
    // underscores. Letters and digits are taken in the Unicode sense, as the last two rows show.
    void RecognisesPlainIdentifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("letters") << "abc" << true;
        QTest::newRow("letter then digits") << "a12" << true;
        QTest::newRow("underscore first") << "_1" << true;
        QTest::newRow("digit first") << "1a" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "a b" << false;
        // SQLite itself allows a dollar sign inside a bare name, and IsIdentifierWord accepts a$b,
        // but here it makes the name need quotes.
        QTest::newRow("dollar") << "a$" << false;
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("é") << true;
        QTest::newRow("Arabic-Indic digit after letter") << QString::fromUtf8("a\u0663") << true;
    }
    void RecognisesPlainIdentifiers()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainIdentifier(name), plain);
    }

    // This check accepts bare and quoted words alike, but it is not the union of IsPlainIdentifier
    // and IsQuotedIdentifier: it is wider for dollar signs and narrower for what may stand between
    // quotes.
    void RecognisesIdentifierWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("bare") << "abc" << true;
        QTest::newRow("digit first") << "1abc" << false;
        QTest::newRow("colon first") << ":a" << false;
        QTest::newRow("question mark first") << "?1" << false;
        QTest::newRow("dollar inside") << "a$b" << true;
        QTest::newRow("hyphen inside") << "a-b" << false;
        QTest::newRow("bracketed with blank") << "[a b]" << true;
        QTest::newRow("bracketed with bracket inside") << "[a[b]" << false;
        QTest::newRow("double-quoted with line feed") << "\"a\nb\"" << false;
        // IsQuotedIdentifier accepts this same text. Here a delimiter inside the enclosure is
        // refused even when doubled, so the two functions cannot be swapped.
        QTest::newRow("double-quoted with its quote inside") << "\"a\"\"b\"" << false;
        QTest::newRow("backquoted") << "`a b`" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("single double quote") << "\"" << false;
        QTest::newRow("single bracket") << "]" << false;
        QTest::newRow("Latin-1 letter") << QString::fromUtf8("é") << true;
        QTest::newRow("wide character") << QString::fromUtf8("名前") << true;
    }
    void RecognisesIdentifierWords()
    {
        QFETCH(QString, word);
        QFETCH(bool, accepted);
        QCOMPARE(IsIdentifierWord(word), accepted);
    }

    // Parts are separated at dots outside quotes and returned without their quotes. A lone part is
    // the object name, and the schema is then empty.
    void SplitsDottedNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::newRow("one part") << "t"
                                  << ""
                                  << "t";
        QTest::newRow("two parts") << "main.t"
                                   << "main"
                                   << "t";
        QTest::newRow("dots inside quotes") << "\"s.x\".[t.y]"
                                            << "s.x"
                                            << "t.y";
        QTest::newRow("apostrophes and backquotes") << "'a.b'.`c.d`"
                                                    << "a.b"
                                                    << "c.d";
        // The third part is dropped without an error, so a full column name passed here yields its
        // schema and table.
        QTest::newRow("three parts keep the first two") << "a.b.c"
                                                        << "a"
                                                        << "b";
        // The doubled quote does not close the first part, so the dot after it still belongs to
        // the name. The split happens at the second dot, giving a".b and t.
        QTest::newRow("doubled quote inside") << "\"a\"\".b\".t"
                                              << "a\".b"
                                              << "t";
    }
    void SplitsDottedNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, schema);
        QFETCH(QString, name);
        const TObjectName parts = SplitObjectName(text);
        QCOMPARE(parts.Schema, schema);
        QCOMPARE(parts.Name, name);
    }

    // Parts are assigned from the right: one part is the column, two are table and column, and
    // three add the schema. HasTableQualifier must agree with whether a table was found.
    void SplitsColumnNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("qualified");
        QTest::newRow("column") << "c"
                                << ""
                                << ""
                                << "c" << false;
        QTest::newRow("table and column") << "t.c"
                                          << ""
                                          << "t"
                                          << "c" << true;
        QTest::newRow("all three") << "s.[t x].\"c.d\""
                                   << "s"
                                   << "t x"
                                   << "c.d" << true;
    }
    void SplitsColumnNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, qualified);
        const TColumnName parts = SplitColumnName(text);
        QCOMPARE(parts.Schema, schema);
        QCOMPARE(parts.Table, table);
        QCOMPARE(parts.Column, column);
        QCOMPARE(HasTableQualifier(text), qualified);
    }

    // Positions count from 1. The quoted part fills positions 1 to 5 and the dot is at 6, so the
    // next part starts at 7. After the last part the position lies beyond the text length, which a
    // loop over the parts can use as its end condition.
    void NextNamePartMovesPastTheDot()
    {
        const QString text = QStringLiteral("[a.b].c");
        int position = 1;
        QCOMPARE(NextNamePart(text, position), QStringLiteral("a.b"));
        QCOMPARE(position, 7);
        QCOMPARE(NextNamePart(text, position), QStringLiteral("c"));
        QVERIFY(position > text.size());
    }

    // Four functions take the same text: quote every part, quote where needed, add the main schema
    // if none is given, and remove it if present.
    void BuildsQualifiedNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("qualified");
        QTest::addColumn<QString>("ifNeeded");
        QTest::addColumn<QString>("withMain");
        QTest::addColumn<QString>("withoutMain");
        QTest::newRow("bare") << "t"
                              << "[t]"
                              << "t"
                              << "main.t"
                              << "t";
        // The main schema is recognised regardless of case. Where it is kept, its original
        // spelling stays: QualifyWithMainSchema returns MAIN, not main.
        QTest::newRow("main and bracketed blank") << "MAIN.[a b]"
                                                  << "[MAIN].[a b]"
                                                  << "MAIN.[a b]"
                                                  << "MAIN.[a b]"
                                                  << "[a b]";
        QTest::newRow("temp schema") << "temp.t"
                                     << "[temp].[t]"
                                     << "temp.t"
                                     << "temp.t"
                                     << "temp.t";
        // With a schema other than main, RemoveMainSchema hands back the input as written,
        // including its double quotes, while the other three rebuild the text with the active
        // pair.
        QTest::newRow("double-quoted schema") << "\"s x\".t"
                                              << "[s x].[t]"
                                              << "[s x].t"
                                              << "[s x].t"
                                              << "\"s x\".t";
        // A schema of just two brackets is empty once dequoted, so it counts as missing: no
        // leading dot is written, and main is filled in. RemoveMainSchema finds no main here and
        // leaves the text alone.
        QTest::newRow("bare pair as schema") << "[].t"
                                             << "[t]"
                                             << "t"
                                             << "main.t"
                                             << "[].t";
    }
    void BuildsQualifiedNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, qualified);
        QFETCH(QString, ifNeeded);
        QFETCH(QString, withMain);
        QFETCH(QString, withoutMain);
        QCOMPARE(QuoteQualifiedName(text), qualified);
        QCOMPARE(QuoteQualifiedNameIfNeeded(text), ifNeeded);
        QCOMPARE(QualifyWithMainSchema(text), withMain);
        QCOMPARE(RemoveMainSchema(text), withoutMain);
    }

    // An empty part must take its dot with it, otherwise the result would start with a dot or
    // contain two in a row.
    void QuotesColumnNamesLeavingOutEmptyParts_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all three") << "s"
                                   << "t"
                                   << "c"
                                   << "[s].[t].[c]";
        QTest::newRow("no schema") << ""
                                   << "t"
                                   << "c"
                                   << "[t].[c]";
        QTest::newRow("column only") << ""
                                     << ""
                                     << "c"
                                     << "[c]";
        // Emptiness is judged after removing quotes, so a quoted empty name is left out just like
        // an empty string.
        QTest::newRow("bare pair as table") << ""
                                            << "[]"
                                            << "c"
                                            << "[c]";
        // The star goes through unquoted, because [*] would mean a column with that name instead
        // of all columns.
        QTest::newRow("star column") << ""
                                     << "t"
                                     << "*"
                                     << "[t].*";
    }
    void QuotesColumnNamesLeavingOutEmptyParts()
    {
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        QCOMPARE(QuoteFullColumnName(schema, table, column), expected);
        // QuoteColumnName has no schema argument, so its result can match the expected text only
        // for rows without one.
        if (schema.isEmpty())
            QCOMPARE(QuoteColumnName(table, column), expected);
    }

    // A null string is treated as empty. A given schema is returned as it is, without quotes being
    // added.
    void SchemaNameOrMainFillsEmpty()
    {
        QCOMPARE(SchemaNameOrMain(QString()), QStringLiteral("main"));
        QCOMPARE(SchemaNameOrMain(QStringLiteral("aux")), QStringLiteral("aux"));
    }

    // SameIdentifier treats each text as one name, whereas SameObjectName first splits it into
    // schema and name. Both ignore quoting and case, and a third argument makes SameObjectName
    // respect case.
    void ComparesNames_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("sameIdentifier");
        QTest::addColumn<bool>("sameObject");
        QTest::addColumn<bool>("sameObjectCaseSensitive");
        QTest::newRow("case differs") << "Abc"
                                      << "aBC" << true << true << false;
        QTest::newRow("quoting differs") << "[a b]"
                                         << "\"a b\"" << true << true << true;
        QTest::newRow("bare and bracketed") << "t"
                                            << "[t]" << true << true << true;
        // As single names the two texts differ, since neither is enclosed as a whole and nothing
        // is dequoted. Split at the dot, both give main and t.
        QTest::newRow("qualified, differently quoted") << "main.[t]"
                                                       << "\"main\".t" << false << true << true;
        QTest::newRow("qualified, case differs") << "MAIN.t"
                                                 << "main.T" << true << true << false;
        QTest::newRow("different names") << "a"
                                         << "b" << false << false << false;
        // Case is folded for ASCII letters only, as SQLite does for its identifiers. A
        // Unicode-aware comparison would merge two names that the database keeps apart.
        QTest::newRow("non-ASCII case is significant")
            << QString::fromUtf8("é") << QString::fromUtf8("É") << false << false << false;
        QTest::newRow("keyword, case differs") << "[Order]"
                                               << "order" << true << true << false;
        // Without its brackets the first text equals the second, so they match as identifiers. As
        // object names they differ: one is a table called a.b, the other table b in schema a.
        QTest::newRow("dot inside brackets") << "[a.b]"
                                             << "a.b" << true << false << false;
    }
    void ComparesNames()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, sameIdentifier);
        QFETCH(bool, sameObject);
        QFETCH(bool, sameObjectCaseSensitive);
        QCOMPARE(SameIdentifier(a, b), sameIdentifier);
        QCOMPARE(SameObjectName(a, b), sameObject);
        QCOMPARE(SameObjectName(a, b, true), sameObjectCaseSensitive);
        // The look-up key agrees with the comparison it stands in for.
        QCOMPARE(ObjectNameKey(a) == ObjectNameKey(b), sameObject);
    }

    void ComparesColumnNamesAndLists()
    {
        QVERIFY(SameColumnName(QStringLiteral("T.[a b]"), QStringLiteral("\"t\".\"A B\"")));
        QVERIFY(!SameColumnName(QStringLiteral("t.a"), QStringLiteral("u.a")));
        const QStringList list{QStringLiteral("[First]"), QStringLiteral("t.second")};
        QVERIFY(ListContainsIdentifier(list, QStringLiteral("first")));
        // ListContainsIdentifier compares the whole item t.second as one name, so the column part
        // alone does not match. ListContainsColumnName splits both sides and finds it below.
        QVERIFY(!ListContainsIdentifier(list, QStringLiteral("second")));
        QVERIFY(ListContainsColumnName(list, QStringLiteral("[T].Second")));
    }

    // The sort keys are A, b and c, while the elements keep their own quoting. The comparison
    // returns a signed number, and testing for less than zero gives std::sort the strict ordering
    // it requires.
    void SortsByDequotedName()
    {
        QStringList list{QStringLiteral("[b]"), QStringLiteral("\"A\""), QStringLiteral("c")};
        std::sort(list.begin(), list.end(),
                  [](const QString &x, const QString &y) { return CompareDequotedNames(x, y) < 0; });
        QCOMPARE(list, (QStringList{QStringLiteral("\"A\""), QStringLiteral("[b]"), QStringLiteral("c")}));
        // Zero for [x] and X means that names differing only in quoting or case count as equal
        // when sorting, so their relative order is unspecified with std::sort.
        QCOMPARE(CompareDequotedNames(QStringLiteral("[x]"), QStringLiteral("X")), 0);
    }

    // Delimiters inside quotes do not split, and items are returned trimmed and without quotes.
    void SplitsIdentifierLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("semicolons") << "a;b"
                                    << ";" << QStringList{"a", "b"};
        QTest::newRow("semicolon in double quotes") << "\"a;b\";c"
                                                    << ";" << QStringList{"a;b", "c"};
        QTest::newRow("semicolon in brackets") << "[a;b];c"
                                               << ";" << QStringList{"a;b", "c"};
        QTest::newRow("commas trimmed") << " a , [b c] "
                                        << "," << QStringList{"a", "b c"};
        // A delimiter at the very end closes the last item and does not start another, so a;b; has
        // two items. An empty item between two delimiters is kept.
        QTest::newRow("trailing delimiter") << "a;b;"
                                            << ";" << QStringList{"a", "b"};
        QTest::newRow("empty items kept") << "a;;b"
                                          << ";" << QStringList{"a", "", "b"};
        // Empty text gives a list with no items, not a list holding one empty string.
        QTest::newRow("empty text") << ""
                                    << ";" << QStringList{};
    }
    void SplitsIdentifierLists()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, expected);
        // The function takes a single character, so the first one of the delimiter column is
        // passed. Each row must therefore supply a delimiter that is not empty.
        QCOMPARE(SplitIdentifierList(text, delimiter.at(0)), expected);
    }

    void JoinsIdentifierLists_data()
    {
        QTest::addColumn<bool>("alwaysQuote");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("expected");
        // Only the comma gets a blank after it; the semicolon in the last row is inserted exactly
        // as given.
        QTest::newRow("comma gets a blank") << false << ","
                                            << "a, [b c]";
        QTest::newRow("always quoted") << true << ","
                                       << "[a], [b c]";
        QTest::newRow("other delimiter as is") << false << ";"
                                               << "a;[b c]";
    }
    void JoinsIdentifierLists()
    {
        QFETCH(bool, alwaysQuote);
        QFETCH(QString, delimiter);
        QFETCH(QString, expected);
        const QStringList list{QStringLiteral("a"), QStringLiteral("b c")};
        QCOMPARE(JoinIdentifierList(list, alwaysQuote, delimiter), expected);
        QCOMPARE(list.at(0), QStringLiteral("a")); // the caller's list is not changed
    }

    // The same list passes through all three calls, so each step depends on the previous result.
    // Quoting leaves [b] alone instead of nesting brackets, the second call keeps quotes just
    // around the name with a blank, and the last removes those too.
    void RewritesListsInPlace()
    {
        QStringList list{QStringLiteral("a"), QStringLiteral("[b]"), QStringLiteral("c d")};
        QuoteIdentifierList(list);
        QCOMPARE(list, (QStringList{QStringLiteral("[a]"), QStringLiteral("[b]"), QStringLiteral("[c d]")}));
        QuoteIdentifierListIfNeeded(list);
        QCOMPARE(list, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("[c d]")}));
        DequoteIdentifierList(list);
        QCOMPARE(list, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c d")}));
    }

    // The sizes are pinned, so adding or removing a word means changing the numbers here and in
    // ReplacesAndRestoresKeywords. QStringList::contains respects case, so a reserved word must be
    // spelled in the same case in both lists.
    void HoldsTheWordLists()
    {
        QCOMPARE(SQLiteKeywords().size(), 147);
        QCOMPARE(ReservedWords().size(), 58);
        const QStringList keywords = SQLiteKeywords();
        for (const QString &word : ReservedWords())
            QVERIFY2(keywords.contains(word), qPrintable(word));
    }

    // A word can be a keyword without being reserved, as Abort shows. Only whole words match:
    // SELEC is not found although SELECT is.
    void LooksUpWordsIgnoringCase_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("keyword");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("select") << "select" << true << true;
        QTest::newRow("Abort") << "Abort" << true << false;
        QTest::newRow("current_timestamp") << "current_timestamp" << true << false;
        QTest::newRow("not a keyword") << "tallow" << false << false;
        QTest::newRow("prefix of a keyword") << "SELEC" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void LooksUpWordsIgnoringCase()
    {
        QFETCH(QString, word);
        QFETCH(bool, keyword);
        QFETCH(bool, reserved);
        QCOMPARE(IsSQLiteKeyword(word), keyword);
        QCOMPARE(IsReservedWord(word), reserved);
    }

    void ReplacesAndRestoresKeywords()
    {
        // Two entries differ only in case, so they collapse into one, and the result comes back
        // sorted: three words go in, ALPHA and zeta remain.
        SetSQLiteKeywords({QStringLiteral("zeta"), QStringLiteral("ALPHA"), QStringLiteral("alpha")});
        QCOMPARE(SQLiteKeywords(), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("zeta")}));
        QVERIFY(IsSQLiteKeyword(u"Zeta"));
        QVERIFY(!IsSQLiteKeyword(u"select"));
        QVERIFY(IsReservedWord(u"select")); // the reserved words never change
        LoadDefaultKeywords();
        QCOMPARE(SQLiteKeywords().size(), 147);
        QVERIFY(IsSQLiteKeyword(u"select"));
    }

    // One thread keeps quoting while this one switches the pair 20000 times. A reader that took
    // the opening character from one pair and the closing one from the other would produce a mix
    // such as [a b", which counts as torn.
    void ReadersSeeAWholePairWhileItChanges()
    {
        std::atomic<bool> stop{false};
        std::atomic<int> torn{0};
        std::thread reader([&] {
            while (!stop.load()) {
                const QString quoted = QuoteIdentifier(QStringLiteral("a b"));
                if (quoted != QLatin1String("[a b]") && quoted != QLatin1String("\"a b\""))
                    ++torn;
            }
        });
        for (int k = 0; k < 20000; ++k)
            SetIdentifierQuotePair(k % 2 ? TQuoteChars::qcDoubleQuotes : TQuoteChars::qcBrackets);
        // The thread has to be told to stop and be joined before the check. A failing QCOMPARE
        // returns from the function, and destroying a std::thread that is still joinable
        // terminates the program.
        stop = true;
        reader.join();
        QCOMPARE(torn.load(), 0);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SQLQuotingTest)
#include "SQLQuotingTest.moc"
