// The filter-expression language: one precedence level, its token rules, values and errors.
#include "datasets/TDLExpr.h"

#include <QTest>

using namespace Tallowin;

namespace {

/// Evaluates text with identifiers a, b, x, NAME, d and n (null) as given.
struct TEvaluation
{
    QVariant Value;
    bool Successful = false;
    QList<int> Codes;
};

TEvaluation Evaluate(const QString &text, const QVariantMap &identifiers = {})
{
    TDLExpr expr;
    expr.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    expr.SetTimeFormat(QStringLiteral("hh:mm:ss.zzz"));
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

} // namespace

class TDLExprTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void EvaluatesExpressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("identifiers");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("successful");

        const QVariantMap ab{{"a", 1}, {"b", 3}};
        QTest::newRow("one precedence level: ((a = 1) AND b) = 2 is false for b 3")
            << "a = 1 AND b = 2" << ab << QVariant(false) << true;
        QTest::newRow("parenthesised criteria") << "(a = 1) AND (b = 3)" << ab << QVariant(true) << true;
        QTest::newRow("multiplication binds within a term")
            << "1 + 2 * 3" << QVariantMap() << QVariant(qint64(7)) << true;
        QTest::newRow("additions apply left to right") << "10 - 2 + 3" << QVariantMap() << QVariant(qint64(11)) << true;
        QTest::newRow("IN list without parentheses")
            << "x IN 1, 2, 3" << QVariantMap{{"x", 2}} << QVariant(true) << true;
        QTest::newRow("IN list in parentheses records a missing )")
            << "x IN (1, 2, 3)" << QVariantMap{{"x", 2}} << QVariant(true) << false;
        QTest::newRow("LIKE ignores case")
            << "NAME LIKE 'ab%'" << QVariantMap{{"NAME", "ABC"}} << QVariant(true) << true;
        QTest::newRow("underscore is one character")
            << "NAME LIKE 'a_c'" << QVariantMap{{"NAME", "ac"}} << QVariant(false) << true;
        QTest::newRow("NOT LIKE") << "NAME NOT LIKE 'a%'" << QVariantMap{{"NAME", "ba"}} << QVariant(true) << true;
        QTest::newRow("LIKE with a null value is false") << "n LIKE '%'" << QVariantMap() << QVariant(false) << true;
        QTest::newRow("division by zero is null") << "10 / 0" << QVariantMap() << QVariant() << true;
        QTest::newRow("division by a computed zero is null") << "10 / (5 - 5)" << QVariantMap() << QVariant() << true;
        QTest::newRow("division is real") << "7 / 2" << QVariantMap() << QVariant(3.5) << true;
        QTest::newRow("lower-case e ends the number") << "1e5" << QVariantMap() << QVariant(1) << true;
        QTest::newRow("upper-case E is an exponent") << "1E5" << QVariantMap() << QVariant(100000.0) << true;
        QTest::newRow("fraction without digits") << "12." << QVariantMap() << QVariant(12.0) << true;
        QTest::newRow("fraction without integer part") << ".5" << QVariantMap() << QVariant(0.5) << true;
        QTest::newRow("a tab ends the expression") << "1\t+ 2" << QVariantMap() << QVariant(1) << true;
        QTest::newRow("text after the expression is ignored") << "1 2 3" << QVariantMap() << QVariant(1) << true;
        QTest::newRow("doubled quote") << "'it''s'" << QVariantMap() << QVariant(QStringLiteral("it's")) << true;
        QTest::newRow("texts concatenate") << "'a' + 'b'" << QVariantMap() << QVariant(QStringLiteral("ab")) << true;
        QTest::newRow("IS NULL") << "n IS NULL" << QVariantMap() << QVariant(true) << true;
        QTest::newRow("IS NOT NULL") << "a IS NOT NULL" << ab << QVariant(true) << true;
        QTest::newRow("IS without NULL") << "a IS 1" << ab << QVariant(false) << false;
        QTest::newRow("BETWEEN") << "b BETWEEN 1 AND 3" << ab << QVariant(true) << true;
        QTest::newRow("BETWEEN outside") << "b BETWEEN 4 AND 9" << ab << QVariant(false) << true;
        QTest::newRow("keywords in any case") << "true and not false" << QVariantMap() << QVariant(true) << true;
        QTest::newRow("integers and bitwise") << "6 AND 3" << QVariantMap() << QVariant(qint64(2)) << true;
        QTest::newRow("unary minus applies to one factor") << "-2 * 3" << QVariantMap() << QVariant(qint64(-2)) << true;
        QTest::newRow("delimited names") << "[Order Date] = 5" << QVariantMap{{"[Order Date]", 5}} << QVariant(true)
                                         << true;
        QTest::newRow("date compared with text")
            << "d > '2024-01-01'" << QVariantMap{{"d", QVariant::fromValue(TExprDateTime{45300})}} << QVariant(true)
            << true;
        QTest::newRow("date before the text")
            << "d < '2024-01-01 12:00:00.000'" << QVariantMap{{"d", QVariant::fromValue(TExprDateTime{45292.25})}}
            << QVariant(true) << true;
        QTest::newRow("number compared with numeric text") << "a = '1'" << ab << QVariant(true) << true;
        QTest::newRow("null equals null") << "n = NULL" << QVariantMap() << QVariant(true) << true;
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

    void RecordsErrorCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("missing )") << "(1 + 2" << QList<int>{27};
        QTest::newRow("invalid term") << ")" << QList<int>{30};
        QTest::newRow("invalid factor after NOT") << "NOT )" << QList<int>{29};
        QTest::newRow("NOT without LIKE") << "1 NOT 2" << QList<int>{16};
        QTest::newRow("BETWEEN without AND") << "1 BETWEEN 0 2" << QList<int>{11};
        QTest::newRow("unterminated string is an invalid symbol") << "'abc" << QList<int>{30};
        QTest::newRow("invalid characters") << "%" << QList<int>{30};
        QTest::newRow("number that does not convert") << "99999999999" << QList<int>{201};
        QTest::newRow("empty text") << "" << QList<int>{30};
    }

    void RecordsErrorCodes()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, codes);
        QCOMPARE(Evaluate(text).Codes, codes);
    }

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
        QCOMPARE(expr.ListText(), QStringLiteral("5\r\n"));
    }

    void ListsErrorsWithTheirPositions()
    {
        TDLExpr expr;
        int failures = -1;
        expr.SetOnFailure([&](TCocoRGrammar &, int count) { failures = count; });
        expr.SetExpression(QStringLiteral("(1 + 2"));
        expr.Execute();
        QCOMPARE(failures, 1);
        QCOMPARE(expr.ErrorList().size(), size_t(1));
        QCOMPARE(expr.ErrorList()[0].Line(), 1);
        QCOMPARE(expr.ErrorList()[0].Col(), 7);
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

    void ReportsItsVersion()
    {
        TDLExpr expr;
        QCOMPARE(expr.VersionStr(), QStringLiteral("Version: 0.00 Release: 0 Build: 0"));
        QCOMPARE(expr.Version(), QStringLiteral("0.0.0.0"));
        QCOMPARE(expr.BuildDate(), 0.0);
    }
};

QTEST_GUILESS_MAIN(TDLExprTest)
#include "TDLExprTest.moc"
