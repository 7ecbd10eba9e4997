// The filter-expression language: SQLite's operator precedence, its token rules, values and errors.
#include "datasets/TDLExpr.h"

#include "platform/dataaccess/TDataAccessTypes.h"

#include <QTest>

using namespace Tallowin;

namespace {

/// Evaluates text with identifiers a, b, x, NAME, d and n (null) as given.
struct TEvaluation
{
    // Stays an invalid QVariant when the expression gives null, so a test for null compares it
    // with QVariant().
    QVariant Value;
    bool Successful = false;
    // Holds the codes in the order in which the errors were recorded, so a comparison with a list
    // checks their number and order as well.
    QList<int> Codes;
};

// Builds a new expression for each call, so nothing from an earlier text can reach the result. An
// exception out of Execute is not caught here and would reach the test.
TEvaluation Evaluate(const QString &text, const QVariantMap &identifiers = {})
{
    TDLExpr expr;
    // The date rows below write their texts in these two formats, so changing a format here means
    // rewriting those literals.
    expr.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    expr.SetTimeFormat(QStringLiteral("hh:mm:ss.zzz"));
    // A name missing from the map gets a default QVariant. That is how n comes to be null: the
    // tests simply leave it out.
    expr.OnGetIdentifier = [&](const QString &name, QVariant &value) { value = identifiers.value(name); };
    expr.SetExpression(text);
    expr.Execute();
    TEvaluation result;
    result.Value = expr.Value();
    result.Successful = expr.Successful();
    for (const TCocoError &error : expr.ErrorList())
        result.Codes.push_back(error.ErrorCode());
    return result;
}

/// Everything one run shows outside: the value, the listing, the identifier calls, recorded
/// errors and line reports in order, the reading state it leaves and the text of a failure.
struct TRunTrace
{
    QVariant Value;
    QStringList Events;
    QString ListText;
    QString Bookmark;
    QString SourceStream;
    QString Failure;
};

/// Runs expr once with identifiers as given; an identifier named bad raises.
TRunTrace RunTraced(TDLExpr &expr, const QVariantMap &identifiers)
{
    TRunTrace trace;
    expr.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    expr.SetTimeFormat(QStringLiteral("hh:mm:ss.zzz"));
    // Without this the source stream is emptied at the end of a run, and the trace would have no
    // text left to compare.
    expr.SetClearSourceStream(false);
    expr.OnGetIdentifier = [&](const QString &name, QVariant &value) {
        // Recorded before the check for bad, so the trace also shows the call that raises.
        trace.Events << QStringLiteral("identifier %1").arg(name);
        if (name == QLatin1String("bad"))
            throw EDatabaseError(QStringLiteral("Field 'bad' not found"));
        value = identifiers.value(name);
    };
    // The position and type go into the event along with the code, so an error reported at another
    // place or out of turn makes two traces differ.
    expr.SetOnError([&](TCocoRGrammar &, const TCocoError &error) {
        trace.Events << QStringLiteral("error %1 at %2:%3 (%4)")
                            .arg(error.ErrorCode())
                            .arg(error.Line())
                            .arg(error.Col())
                            .arg(error.ErrorType());
    });
    // The message text is left out of the event; only the status type and the line are compared.
    expr.SetOnStatusUpdate([&](TCocoRGrammar &, TCocoStatusType type, const QString &, int line) {
        trace.Events << QStringLiteral("status %1 line %2").arg(int(type)).arg(line);
    });
    // The failure is kept as text instead of leaving the function, so the state after a broken-off
    // run can be read below and compared like that of a complete one. Failure stays empty when
    // nothing was raised.
    try {
        expr.Execute();
    } catch (const ECustomException &failure) {
        trace.Failure = failure.Message();
    }
    trace.Value = expr.Value();
    trace.ListText = expr.ListText();
    trace.Bookmark = expr.GetBookmark();
    trace.SourceStream = expr.SourceStream();
    // The three handlers refer to the local trace and to the caller's map, while expr lives on and
    // is run again by the test. They have to be taken off before the return, or a later run could
    // call into a dead frame.
    expr.OnGetIdentifier = nullptr;
    expr.SetOnError(nullptr);
    expr.SetOnStatusUpdate(nullptr);
    return trace;
}

// Compares field by field, so that a failure names the part that differs. A failing QCOMPARE
// returns from this helper only; the test that called it goes on with its next statement.
void CompareTraces(const TRunTrace &actual, const TRunTrace &expected)
{
    QCOMPARE(actual.Value, expected.Value);
    QCOMPARE(actual.Events, expected.Events);
    QCOMPARE(actual.ListText, expected.ListText);
    QCOMPARE(actual.Bookmark, expected.Bookmark);
    QCOMPARE(actual.SourceStream, expected.SourceStream);
    QCOMPARE(actual.Failure, expected.Failure);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row. The column names and types declared
// there must match the QFETCH lines.
class TDLExprTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Value and success are separate columns because a run that records an error can still deliver
    // a value, and a null value can come from a run without errors.
    void EvaluatesExpressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("identifiers");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("successful");

        // Leaves out n, so n reads as null in the rows that use this map.
        const QVariantMap ab{{"a", 1}, {"b", 3}};
        // With a = 1 and b = 3 the two sides are true and false, which gives false. The next row
        // changes only the literal, to 3, and gives true.
        QTest::newRow("comparisons bind tighter than AND: false for b 3")
            << "a = 1 AND b = 2" << ab << QVariant(false) << true;
        QTest::newRow("comparisons bind tighter than AND: true for b 3")
            << "a = 1 AND b = 3" << ab << QVariant(true) << true;
        QTest::newRow("parenthesised criteria") << "(a = 1) AND (b = 3)" << ab << QVariant(true) << true;
        // Multiplying first gives 1 + 6 = 7; working strictly from left to right would give 9.
        QTest::newRow("multiplication binds within a term")
            << "1 + 2 * 3" << QVariantMap() << QVariant(qint64(7)) << true;
        // (10 - 2) + 3 is 11; grouping from the right would give 10 - 5 = 5.
        QTest::newRow("additions apply left to right") << "10 - 2 + 3" << QVariantMap() << QVariant(qint64(11)) << true;
        QTest::newRow("IN list without parentheses")
            << "x IN 1, 2, 3" << QVariantMap{{"x", 2}} << QVariant(true) << true;
        // The list takes no parentheses of its own: the one here opens a term, and the comma after
        // 1 stands where the closing one is expected. The run counts as failed, yet 2 is still
        // found in the list.
        QTest::newRow("IN list in parentheses records a missing )")
            << "x IN (1, 2, 3)" << QVariantMap{{"x", 2}} << QVariant(true) << false;
        QTest::newRow("LIKE ignores case")
            << "NAME LIKE 'ab%'" << QVariantMap{{"NAME", "ABC"}} << QVariant(true) << true;
        // The pattern a_c needs exactly three characters and the value ac has two, so the
        // underscore cannot stand for nothing.
        QTest::newRow("underscore is one character")
            << "NAME LIKE 'a_c'" << QVariantMap{{"NAME", "ac"}} << QVariant(false) << true;
        QTest::newRow("NOT LIKE") << "NAME NOT LIKE 'a%'" << QVariantMap{{"NAME", "ba"}} << QVariant(true) << true;
        // The pattern % would match any text, even an empty one, so it is the null alone that
        // makes this false.
        QTest::newRow("LIKE with a null value is false") << "n LIKE '%'" << QVariantMap() << QVariant(false) << true;
        // Division by zero is no error: the result is null and the run still counts as successful.
        QTest::newRow("division by zero is null") << "10 / 0" << QVariantMap() << QVariant() << true;
        QTest::newRow("division by a computed zero is null") << "10 / (5 - 5)" << QVariantMap() << QVariant() << true;
        QTest::newRow("division is real") << "7 / 2" << QVariantMap() << QVariant(3.5) << true;
        // Reading stops after the 1 and the rest is ignored without an error, so the result is 1
        // and not 100000. The next row differs only in the case of the letter.
        QTest::newRow("lower-case e ends the number") << "1e5" << QVariantMap() << QVariant(1) << true;
        QTest::newRow("upper-case E is an exponent") << "1E5" << QVariantMap() << QVariant(100000.0) << true;
        QTest::newRow("fraction without digits") << "12." << QVariantMap() << QVariant(12.0) << true;
        QTest::newRow("fraction without integer part") << ".5" << QVariantMap() << QVariant(0.5) << true;
        // A tab does not separate symbols as a space does. The sum is never read, and the result
        // is 1 instead of 3.
        QTest::newRow("a tab ends the expression") << "1\t+ 2" << QVariantMap() << QVariant(1) << true;
        QTest::newRow("text after the expression is ignored") << "1 2 3" << QVariantMap() << QVariant(1) << true;
        QTest::newRow("doubled quote") << "'it''s'" << QVariantMap() << QVariant(QStringLiteral("it's")) << true;
        QTest::newRow("texts concatenate") << "'a' + 'b'" << QVariantMap() << QVariant(QStringLiteral("ab")) << true;
        QTest::newRow("IS NULL") << "n IS NULL" << QVariantMap() << QVariant(true) << true;
        // The map holds a = 1, so the row checks the NOT form with a value that is present.
        QTest::newRow("IS NOT NULL") << "a IS NOT NULL" << ab << QVariant(true) << true;
        // A missing NULL after IS is recorded as an error, and the value is false even though a is
        // 1.
        QTest::newRow("IS without NULL") << "a IS 1" << ab << QVariant(false) << false;
        QTest::newRow("BETWEEN") << "b BETWEEN 1 AND 3" << ab << QVariant(true) << true;
        QTest::newRow("BETWEEN outside") << "b BETWEEN 4 AND 9" << ab << QVariant(false) << true;
        QTest::newRow("keywords in any case") << "true and not false" << QVariantMap() << QVariant(true) << true;
        // Between integers AND works on the bits: 6 is 110 and 3 is 011, which leaves 010, or 2.
        // Between two comparisons it gives true or false.
        QTest::newRow("integers and bitwise") << "6 AND 3" << QVariantMap() << QVariant(qint64(2)) << true;
        QTest::newRow("unary minus binds tightest") << "-2 * 3" << QVariantMap() << QVariant(qint64(-6)) << true;
        // The handler receives the name with its brackets, so the key in the map carries them too.
        QTest::newRow("delimited names") << "[Order Date] = 5" << QVariantMap{{"[Order Date]", 5}} << QVariant(true)
                                         << true;
        // The text is read as a date before the comparison, in the form that Evaluate sets.
        QTest::newRow("date compared with text")
            << "d > '2024-01-01'" << QVariantMap{{"d", QVariant::fromValue(TExprDateTime{45300})}} << QVariant(true)
            << true;
        // Here the text carries a time as well, after a space, and the fraction in d counts in the
        // comparison.
        QTest::newRow("date before the text")
            << "d < '2024-01-01 12:00:00.000'" << QVariantMap{{"d", QVariant::fromValue(TExprDateTime{45292.25})}}
            << QVariant(true) << true;
        QTest::newRow("number compared with numeric text") << "a = '1'" << ab << QVariant(true) << true;
        // Two nulls compare as equal here. In SQL such a comparison gives null, so this row stands
        // in this table and not among the SQLite ones.
        QTest::newRow("null equals null") << "n = NULL" << QVariantMap() << QVariant(true) << true;
        // The literal is beyond the 32-bit limit of 2147483647. It is not widened: the run fails
        // and the value is null.
        QTest::newRow("integer too large") << "99999999999" << QVariantMap() << QVariant() << false;
    }

    void EvaluatesExpressions()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, identifiers);
        QFETCH(QVariant, expected);
        QFETCH(bool, successful);
        const TEvaluation result = Evaluate(text, identifiers);
        QCOMPARE(result.Value, expected);
        QCOMPARE(result.Successful, successful);
    }

    void BindsOperatorsAsSQLiteDoes_data()
    {
        // Each expected value is what SQLite 3.40.1 gives for the same text (1 and 0 as true and
        // false; an IN list in parentheses there), read with a = 1, b = 2, NAME = 'abc', n null.
        QTest::addColumn<QString>("text");
        // There is no column for success, because the test demands a run without errors for each
        // row.
        QTest::addColumn<QVariant>("expected");
        // Read as 0 = (1 < 2), which is 0 = true and so false. Grouped from the left, (0 = 1) < 2
        // would be true.
        QTest::newRow("= looser than <") << "0 = 1 < 2" << QVariant(false);
        // NOT (0 = 2) is true, while (NOT 0) = 2 would compare 1 with 2 and be false.
        QTest::newRow("NOT looser than =") << "NOT 0 = 2" << QVariant(true);
        QTest::newRow("AND looser than =") << "a = 1 AND b = 2" << QVariant(true);
        // With a = 1 the left side of OR is true and decides. Were OR to bind first, the final AND
        // a = 2 would make the whole false.
        QTest::newRow("OR looser than AND") << "a = 1 OR b = 1 AND a = 2" << QVariant(true);
        // The mirror of the row above: a = 2 AND (b = 2 OR a = 1) would be false.
        QTest::newRow("AND before OR on the left") << "a = 2 AND b = 2 OR a = 1" << QVariant(true);
        QTest::newRow("NOT of a conjunction's first part") << "NOT a = 2 AND b = 2" << QVariant(true);
        QTest::newRow("NOT twice") << "NOT NOT a = 1" << QVariant(true);
        QTest::newRow("equality left to right") << "a = 1 = TRUE" << QVariant(true);
        // Both comparisons are done first, so true = true. From left to right, (1 < 2) = 2 would
        // be false, and false > 1 is false too.
        QTest::newRow("comparisons on both sides of =") << "1 < 2 = 2 > 1" << QVariant(true);
        QTest::newRow("< looser than +") << "a + 1 < 3" << QVariant(true);
        QTest::newRow("+ looser than *") << "1 + 2 * 3 = 7" << QVariant(true);
        // (10 - 2) - 3 is 5, while 10 - (2 - 3) would be 11.
        QTest::newRow("subtraction left to right") << "10 - 2 - 3 = 5" << QVariant(true);
        // (12 / 2) / 3 is 2, while 12 / (2 / 3) would be 18.
        QTest::newRow("division left to right") << "12 / 2 / 3 = 2" << QVariant(true);
        QTest::newRow("unary minus tighter than *") << "-a * 3 = -3" << QVariant(true);
        QTest::newRow("signs repeat") << "- -a = 1" << QVariant(true);
        // The first AND belongs to BETWEEN and the second joins the two conditions, so a bound
        // must not swallow an AND.
        QTest::newRow("BETWEEN bounds end at AND") << "b BETWEEN 1 AND 3 AND a = 1" << QVariant(true);
        // Both bounds come to 2, which is b; the row also shows that the bounds themselves are
        // included.
        QTest::newRow("BETWEEN bounds are sums") << "b BETWEEN a + 1 AND a * 2" << QVariant(true);
        // Were the upper bound to take in 3 = TRUE, it would be false, or 0, and 2 does not lie
        // between 1 and 0.
        QTest::newRow("BETWEEN then =") << "b BETWEEN 1 AND 3 = TRUE" << QVariant(true);
        // The last item is 2 alone. If it ran on through AND, it would become a truth value and b
        // = 2 would no longer be found.
        QTest::newRow("IN list ends at AND") << "b IN 1, 2 AND a = 1" << QVariant(true);
        QTest::newRow("IN items are sums") << "b IN a + 1, 5" << QVariant(true);
        QTest::newRow("LIKE then AND") << "NAME LIKE 'a%' AND a = 1" << QVariant(true);
        QTest::newRow("IS NULL then AND") << "n IS NULL AND a = 1" << QVariant(true);
        QTest::newRow("IS NOT NULL then =") << "a IS NOT NULL = TRUE" << QVariant(true);
        // The comparison with the null n does not turn the whole result into null; the true side
        // still decides.
        QTest::newRow("OR with a null side") << "n = 1 OR a = 1" << QVariant(true);
    }

    void BindsOperatorsAsSQLiteDoes()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        // The map has no n, so n is null in the rows that use it.
        const TEvaluation result =
            Evaluate(text, {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("NAME"), "abc"}});
        QCOMPARE(result.Value, expected);
        QVERIFY(result.Successful);
    }

    void GivesUpOnLongRunsOfPrefixOperators_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("NOT") << "NOT ";
        QTest::newRow("minus") << "- ";
    }

    void GivesUpOnLongRunsOfPrefixOperators()
    {
        QFETCH(QString, prefix);
        // The text holds 100000 prefix operators and no parenthesis. They count towards the
        // nesting limit as parentheses do.
        const TEvaluation result = Evaluate(prefix.repeated(100000) + QStringLiteral("1"));
        // Exactly one code: giving up ends the reading, and no further errors follow from the text
        // left over.
        QCOMPARE(result.Codes, QList<int>{TDLExpr::NestingError});
        QCOMPARE(result.Value, QVariant());
    }

    // Each row expects a single code, so it also checks that one mistake does not draw others
    // after it.
    void RecordsErrorCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("missing )") << "(1 + 2" << QList<int>{27};
        QTest::newRow("invalid term") << ")" << QList<int>{30};
        QTest::newRow("invalid term after NOT") << "NOT )" << QList<int>{30};
        // After a sign a factor is wanted, so the code is 29; after NOT, as in the row above, the
        // same symbol gives 30.
        QTest::newRow("invalid factor after a sign") << "- )" << QList<int>{29};
        QTest::newRow("NOT without LIKE") << "1 NOT 2" << QList<int>{16};
        QTest::newRow("BETWEEN without AND") << "1 BETWEEN 0 2" << QList<int>{11};
        // The open string is no string symbol at all. It fails like the stray % in the next row,
        // at the place where a term is expected.
        QTest::newRow("unterminated string is an invalid symbol") << "'abc" << QList<int>{30};
        QTest::newRow("invalid characters") << "%" << QList<int>{30};
        // This error comes from converting the number and not from the grammar, whose codes in
        // these tests stay below 31.
        QTest::newRow("number that does not convert") << "99999999999" << QList<int>{201};
        // An empty text is not taken as null: a term is missing, and that is an error.
        QTest::newRow("empty text") << "" << QList<int>{30};
    }

    void RecordsErrorCodes()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, codes);
        QCOMPARE(Evaluate(text).Codes, codes);
    }

    void GivesUpOnNestingDeeperThanTheLimit()
    {
        // For two levels this gives ((ID = 1)).
        const auto nested = [](int levels) {
            return QString(levels, u'(') + QStringLiteral("ID = 1") + QString(levels, u')');
        };
        // One pair fewer than the limit still evaluates normally, so the limit does not cut off
        // texts that lie just below it.
        const TEvaluation within = Evaluate(nested(TDLExpr::MaxNesting - 1), {{QStringLiteral("ID"), 1}});
        QVERIFY(within.Successful);
        QCOMPARE(within.Value, QVariant(true));

        // Far deeper than the stack would bear: one error, and the reading ends.
        TDLExpr expr;
        expr.SetExpression(nested(100000));
        expr.Execute();
        // The cast is needed because QCOMPARE wants the same type on both sides, and size() here
        // returns size_t.
        QCOMPARE(expr.ErrorList().size(), size_t(1));
        const TCocoError &error = expr.ErrorList().front();
        QCOMPARE(error.ErrorCode(), TDLExpr::NestingError);
        // ErrorStr puts the data of the error in parentheses after the code. The expected text
        // names the limit as 256 and has to be kept in step with it.
        QCOMPARE(expr.ErrorStr(error.ErrorCode(), error.Data()),
                 QStringLiteral("Error: 31 (nested more than 256 levels deep)"));
        QVERIFY(expr.Value().isNull());
    }

    void WritesTheListingOfATextOnce()
    {
        // A filter runs for every record: the listing of its errors is written on the first run only.
        struct TCountingExpr : TDLExpr
        {
            // Mutable because ErrorStr is const in the base class and the override still has to
            // count.
            mutable int Texts = 0;
            QString ErrorStr(int code, const QString &data) const override
            {
                // Writing an error into the listing goes through this virtual method, so the count
                // shows whether the listing was composed or reused.
                ++Texts;
                return TDLExpr::ErrorStr(code, data);
            }
        } expr;
        // The 200 signs stay below the nesting limit, so the error listed is the missing operand
        // after the last plus.
        expr.SetExpression(QStringLiteral("ID = ") + QString(200, u'-') + QStringLiteral("1 +"));
        expr.Execute();
        const QString listing = expr.ListText();
        QVERIFY(expr.Texts > 0);
        QVERIFY(listing.contains(QStringLiteral("invalid Term")));
        // Starts again from zero, so any text composed in the three runs below would show at the
        // end.
        expr.Texts = 0;
        for (int run = 0; run < 3; ++run) {
            expr.Execute();
            QCOMPARE(expr.ListText(), listing);
        }
        QCOMPARE(expr.Texts, 0);
        // Another text is listed anew.
        expr.SetExpression(QStringLiteral("(1"));
        // The stored listing belongs to the old text. After the change the count has to rise
        // again, and the new error has to appear.
        expr.Execute();
        QVERIFY(expr.Texts > 0);
        QVERIFY(expr.ListText().contains(QStringLiteral("\")\" expected")));
    }

    // A name without a handler to ask is treated as null, not as an error.
    void UnknownIdentifierWithoutHandlerIsNull()
    {
        TDLExpr expr;
        expr.SetExpression(QStringLiteral("abc"));
        expr.Execute();
        QVERIFY(expr.Value().isNull());
        QVERIFY(expr.Successful());
    }

    void CustomLikeDecides()
    {
        TDLExpr expr;
        expr.OnGetIdentifier = [](const QString &, QVariant &value) { value = QStringLiteral("x"); };
        int calls = 0;
        // The handler leaves its bool untouched. The built-in match of x with 'x' would be true,
        // so the false result shows that the handler replaces that match and that its answer
        // starts as false.
        expr.OnCustomLike = [&](const QVariant &, const QVariant &, bool &) { ++calls; };
        expr.SetExpression(QStringLiteral("v LIKE 'x'"));
        expr.Execute();
        QCOMPARE(expr.Value(), QVariant(false));
        QCOMPARE(calls, 1);
    }

    void WritesTheResultToTheListing()
    {
        TDLExpr expr;
        expr.SetExpression(QStringLiteral("NULL"));
        expr.Execute();
        QCOMPARE(expr.ListText(), QStringLiteral("(null)\r\n"));
        expr.SetExpression(QStringLiteral("2 + 3"));
        expr.Execute();
        // The same object ran NULL before; the listing holds only the latest result and does not
        // grow from run to run.
        QCOMPARE(expr.ListText(), QStringLiteral("5\r\n"));
    }

    void ListsErrorsWithTheirPositions()
    {
        TDLExpr expr;
        // Starts at -1 so that a handler that was never called can be told from one called with a
        // count of 0.
        int failures = -1;
        expr.SetOnFailure([&](TCocoRGrammar &, int count) { failures = count; });
        expr.SetExpression(QStringLiteral("(1 + 2"));
        expr.Execute();
        QCOMPARE(failures, 1);
        QCOMPARE(expr.ErrorList().size(), size_t(1));
        QCOMPARE(expr.ErrorList()[0].Line(), 1);
        // The text has six characters and columns count from 1, so the missing parenthesis is
        // reported just behind the last one.
        QCOMPARE(expr.ErrorList()[0].Col(), 7);
        // The value is worked out and listed first, in spite of the error. The source line and the
        // marker with the message come after it.
        QVERIFY(expr.ListText().startsWith(QStringLiteral("3\r\n")));
        QVERIFY(expr.ListText().contains(QStringLiteral("    1  (1 + 2")));
        QVERIFY(expr.ListText().contains(QStringLiteral("^ \")\" expected")));
        // The source stream is cleared after a run; Expression keeps the text for the next one.
        QCOMPARE(expr.SourceStream(), QString());
        expr.Execute();
        QCOMPARE(expr.Value(), QVariant(qint64(3)));
    }

    void FormatsSetTheirSeparators_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("separator");
        QTest::newRow("dashes") << "yyyy-mm-dd"
                                << "-";
        QTest::newRow("dots") << "dd.mm.yyyy"
                              << ".";
        // The expression is new in each row, so the old separator is the one it starts with, a
        // dash.
        QTest::newRow("none keeps the old one") << "yyyymmdd"
                                                << "-";
    }

    void FormatsSetTheirSeparators()
    {
        QFETCH(QString, format);
        QFETCH(QString, separator);
        TDLExpr expr;
        expr.SetDateFormat(format);
        QCOMPARE(QString(expr.DateSeparator()), separator);
    }

    void NamesErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << ""
                           << "EOF expected";
        QTest::newRow("1") << 1 << ""
                           << "ident expected";
        QTest::newRow("4") << 4 << ""
                           << "string expected";
        QTest::newRow("8") << 8 << ""
                           << "\"<>\" expected";
        QTest::newRow("19") << 19 << ""
                            << "\"BETWEEN\" expected";
        QTest::newRow("27") << 27 << ""
                            << "\")\" expected";
        QTest::newRow("28") << 28 << ""
                            << "not expected";
        QTest::newRow("29") << 29 << ""
                            << "invalid Factor";
        QTest::newRow("30") << 30 << ""
                            << "invalid Term";
        // A code without a text of its own falls back to its number. Data follows in parentheses
        // unless it is empty or only blanks, as the two rows after this show.
        QTest::newRow("201") << 201 << ""
                             << "Error: 201";
        QTest::newRow("with data") << 300 << "x"
                                   << "Error: 300 (x)";
        QTest::newRow("blank data") << 300 << "  "
                                    << "Error: 300";
    }

    void NamesErrors()
    {
        QFETCH(int, code);
        QFETCH(QString, data);
        QFETCH(QString, text);
        TDLExpr expr;
        QCOMPARE(expr.ErrorStr(code, data), text);
    }

    // The columns first and second stand for two records filtered with the same text. The rows mix
    // values, errors and failing identifiers, since these have to come back in the same order on a
    // repeated run.
    void RunningAKnownTextAgainShowsWhatAFreshReadingShows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("first");
        QTest::addColumn<QVariantMap>("second");

        QTest::newRow("conjunction") << "(a = 1) AND (b = 2)" << QVariantMap{{"a", 1}, {"b", 2}}
                                     << QVariantMap{{"a", 1}, {"b", 3}};
        QTest::newRow("levels, left to right")
            << "a = 1 AND b = 2" << QVariantMap{{"a", 1}, {"b", 2}} << QVariantMap{{"a", 2}, {"b", 0}};
        // The error lies in the text, so it has to be reported for both records, the one that
        // matches and the one that does not.
        QTest::newRow("in list with a missing parenthesis")
            << "x IN (1, 2, 3)" << QVariantMap{{"x", 2}} << QVariantMap{{"x", 5}};
        QTest::newRow("like or between") << "NAME LIKE 'ab%' OR x BETWEEN 1 AND 3"
                                         << QVariantMap{{"NAME", "ABC"}, {"x", 9}}
                                         << QVariantMap{{"NAME", "xyz"}, {"x", 2}};
        QTest::newRow("not like, is not null") << "NAME NOT LIKE 'a_c' AND NAME IS NOT NULL"
                                               << QVariantMap{{"NAME", "ac"}} << QVariantMap{{"NAME", "abc"}};
        // The trace has to show the error first and then the call for a, on later runs as well.
        QTest::newRow("error before an identifier")
            << "1 NOT 2 OR a" << QVariantMap{{"a", true}} << QVariantMap{{"a", false}};
        // The text also lacks a closing parenthesis, but bad raises before that place, so the
        // error must not show up in the trace.
        QTest::newRow("failing identifier stops before a later error")
            << "a OR bad OR (1" << QVariantMap{{"a", true}} << QVariantMap{{"a", false}};
        QTest::newRow("error, then a failing identifier") << "(1 NOT 2) OR bad" << QVariantMap{} << QVariantMap{};
        // Here the trouble lies in the value abc and not in the text. It must not stick to the
        // expression: for the next record 5 + 1 = 6 is true.
        QTest::newRow("conversion failure on one record only")
            << "a + 1 = 6" << QVariantMap{{"a", "abc"}} << QVariantMap{{"a", 5}};
        // The part after the line break is not read, so b must not be asked for on any run.
        QTest::newRow("line break ends the expression")
            << "a = 1\r\n OR b" << QVariantMap{{"a", 1}} << QVariantMap{{"a", 2}};
        QTest::newRow("line break first") << "\na" << QVariantMap{{"a", 1}} << QVariantMap{{"a", 2}};
        // The divisor is known only at run time: 1 - 1 is zero for the first record, while the
        // second subtracts texts.
        QTest::newRow("division by a zero value")
            << "a / (b - b)" << QVariantMap{{"a", 10}, {"b", 1}} << QVariantMap{{"a", 10}, {"b", "x"}};
        QTest::newRow("unary operators") << "-a * 2 + NOT b" << QVariantMap{{"a", 3}, {"b", true}}
                                         << QVariantMap{{"a", 1.5}, {"b", 6}};
        // The number fails whatever a is, so the error must be reported again for each record.
        QTest::newRow("number that does not convert")
            << "99999999999 + a" << QVariantMap{{"a", 1}} << QVariantMap{{"a", 2}};
        QTest::newRow("date against text")
            << "d > '2024-01-01'" << QVariantMap{{"d", QVariant::fromValue(TExprDateTime{45300})}}
            << QVariantMap{{"d", QVariant::fromValue(TExprDateTime{45000})}};
        QTest::newRow("empty text") << "" << QVariantMap{} << QVariantMap{};
    }

    void RunningAKnownTextAgainShowsWhatAFreshReadingShows()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, first);
        QFETCH(QVariantMap, second);
        TDLExpr expr;
        expr.SetExpression(text);
        // The first run of this object, and so the only one of its runs that has to read the text
        // anew; the later ones are measured against it.
        const TRunTrace reading = RunTraced(expr, first);
        // The same values again: the text is now known, and nothing in the trace may differ.
        CompareTraces(RunTraced(expr, first), reading);
        // The next record's values go through the same steps as a fresh reading of the text.
        const TRunTrace again = RunTraced(expr, second);
        // A second object that has never seen the text gives the expected trace for the second
        // record.
        TDLExpr fresh;
        fresh.SetExpression(text);
        CompareTraces(again, RunTraced(fresh, second));
        // Back to the first values, to show that the second record left nothing behind in the
        // expression.
        CompareTraces(RunTraced(expr, first), reading);
    }

    void FailingIdentifierStopsTheRunOnEveryRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("error after the identifier is never reached") << "bad OR (1" << QList<int>{};
        QTest::newRow("error before the identifier is kept") << "(1 NOT 2) OR bad" << QList<int>{16};
    }

    void FailingIdentifierStopsTheRunOnEveryRun()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, codes);
        TDLExpr expr;
        int calls = 0;
        // Counts before raising, so the test can see that each run really asks for the identifier
        // again.
        expr.OnGetIdentifier = [&](const QString &, QVariant &) {
            ++calls;
            throw EDatabaseError(QStringLiteral("Field 'bad' not found"));
        };
        expr.SetExpression(text);
        for (int run = 1; run <= 3; ++run) {
            // The exception has to leave Execute on the later runs too, not only on the first.
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, expr.Execute());
            // One call for each run: the counter matches the run number, which is why the loop
            // starts at 1.
            QCOMPARE(calls, run);
            QVERIFY(expr.Value().isNull());
            QList<int> recorded;
            for (const TCocoError &error : expr.ErrorList())
                recorded.push_back(error.ErrorCode());
            // The list stays the same after the third run, so errors are neither added up from run
            // to run nor lost when the run breaks off.
            QCOMPARE(recorded, codes);
        }
    }

    void ChangingTheTextReadsTheNewText()
    {
        TDLExpr expr;
        expr.OnGetIdentifier = [](const QString &, QVariant &value) { value = 1; };
        // The first text returns at the end, after two others, so its result must not be mixed up
        // with theirs. The third gives the same value as the second but lacks a parenthesis.
        const QList<QPair<QString, QVariant>> runs = {
            {"a + 1", qint64(2)}, {"a + 2", qint64(3)}, {"(a + 2", qint64(3)}, {"a + 1", qint64(2)}};
        for (const auto &run : runs) {
            expr.SetExpression(run.first);
            expr.Execute();
            QCOMPARE(expr.Value(), run.second);
            // The row that opens with a parenthesis is the one that never closes it, so it alone
            // must fail.
            QCOMPARE(expr.Successful(), !run.first.startsWith(QLatin1Char('(')));
        }
    }

    void TextReplacedBeforeTheParseIsTheOneRead()
    {
        TDLExpr expr;
        bool replace = false;
        // The handler can exchange the text after Execute has begun, so what is known about the
        // old text may be used only if that text is still the one to be read.
        expr.SetBeforeParse([&](TCocoRGrammar &grammar) {
            if (replace)
                grammar.SetSourceStream(QStringLiteral("7 * 6"));
        });
        expr.SetExpression(QStringLiteral("1 + 1"));
        expr.Execute();
        QCOMPARE(expr.Value(), QVariant(qint64(2)));
        // The first run has made 1 + 1 a known text. The next run must still notice the
        // replacement and give 42 instead of repeating 2.
        replace = true;
        expr.Execute();
        QCOMPARE(expr.Value(), QVariant(qint64(42)));
        replace = false;
        // The replacement held for one run only; the text given to SetExpression was not changed
        // by it.
        expr.Execute();
        QCOMPARE(expr.Value(), QVariant(qint64(2)));
    }

    void ReportsItsVersion()
    {
        TDLExpr expr;
        // An expression with no version set reports zeros, in a long and a short form, and a build
        // date of 0.
        QCOMPARE(expr.VersionStr(), QStringLiteral("Version: 0.00 Release: 0 Build: 0"));
        QCOMPARE(expr.Version(), QStringLiteral("0.0.0.0"));
        QCOMPARE(expr.BuildDate(), 0.0);
    }
};

// Runs the tests without a GUI application, which these tests do not need. The moc file included
// below is required because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TDLExprTest)
#include "TDLExprTest.moc"
