/*
 * Checks how expressions are written, parsed from text and owned. Data-driven tests cover the
 * style of each token kind and the spacing and line breaks between items. A fake parser stands
 * behind the text setter, whose result is either a list of items or raw text. The last tests use a
 * probe expression to see when nodes are freed. Parser and style are set outside the expressions,
 * so they are reset before each test.
 */
#include "sql/TExpr.h"

#include "StatementTestSupport.h"
#include "sql/ISQLFragmentParser.h"
#include "sql/TBeginStmt.h"
#include "sql/TSelectStmt.h"
#include "sql/TUpdateStmt.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;
using K = TSQLItemToken;

// Lets the enum travel through QTest::addColumn and QFETCH. The macro has to stand at global
// scope, hence its place before the anonymous namespace.
Q_DECLARE_METATYPE(Tallowin::TSQLItemToken)

namespace {

// Stands in for the grammar parser: knows a few texts by heart.
class TFakeParser : public ISQLFragmentParser
{
public:
    bool ParseStatements(const QString &sql, TSQLStmtList &statements) const override
    {
        // The expression setter hands over its text with SELECT in front, since only whole
        // statements can be parsed. Setting a + 1 therefore arrives here as SELECT a + 1.
        if (sql == u"SELECT a + 1") {
            auto core = std::make_unique<TSelectCore>();
            // Three tokens, so an expression that takes over this column's items ends up with
            // exactly three.
            core->Columns().Add(ExprColumn(
                Tokens({{K::stIdentifier, u"a"_qs}, {K::stOperator, u"+"_qs}, {K::stIntegerLiteral, u"1"_qs}})));
            auto select = std::make_unique<TSelectStmt>();
            select->SetSelectCore(std::move(core));
            statements.Add(std::move(select));
            return true;
        }
        // One statement but two result columns: it parses, yet it is not a single expression.
        if (sql == u"SELECT a, b") {
            statements.Add(SimpleSelect({u"a"_qs, u"b"_qs}, QString()));
            return true;
        }
        // Reached from the text 1; SELECT 2. The parse succeeds with two statements, which the
        // setter must not accept as an expression.
        if (sql == u"SELECT 1; SELECT 2") {
            statements.Add(SimpleSelect({u"x"_qs}, QString()));
            statements.Add(SimpleSelect({u"y"_qs}, QString()));
            return true;
        }
        // Anything else counts as a syntax error, for example SELECT ) from the row below.
        return false;
    }
};

// An expression that reports when it is freed.
class TProbeExpr : public TExpr
{
public:
    // Keeps a reference to the caller's flag, so the flag must outlive the probe. The tests
    // declare it before the owning node for that reason.
    explicit TProbeExpr(bool &freed) : FFreed(freed) {}
    ~TProbeExpr() override { FFreed = true; }

private:
    bool &FFreed;
};

} // namespace

class TExprTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Restores the default style and removes the fake parser before each test function and each
    // data row.
    void init()
    {
        ResetStyle();
        SetSQLFragmentParser(nullptr);
    }
    void cleanupTestCase() { init(); }

    void ItemIsWrittenByItsTokenKind_data()
    {
        QTest::addColumn<TSQLItemToken>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        // Keywords are re-cased by the style, whatever case they came in.
        QTest::newRow("keyword") << K::stKeyword << "Select"
                                 << "SELECT"
                                 << "select";
        QTest::newRow("identifier") << K::stIdentifier << "my col"
                                    << "[my col]"
                                    << "\"my col\"";
        // An identifier that already has quotes keeps them in both styles. Quoting it again would
        // change the name.
        QTest::newRow("quoted identifier") << K::stIdentifier << "\"x\""
                                           << "\"x\""
                                           << "\"x\"";
        // Collation names are treated like identifiers and quoted, not re-cased like keywords.
        QTest::newRow("collation") << K::stCollateOption << "nocase"
                                   << "[nocase]"
                                   << "\"nocase\"";
        // Function names follow the keyword case but get no quotes.
        QTest::newRow("function") << K::stFunction << "Count"
                                  << "COUNT"
                                  << "count";
        // Literals keep their case, because changing it would change the value. Operators, bind
        // parameters and unknown tokens are copied in the same way.
        QTest::newRow("string literal") << K::stStringLiteral << "'Ab'"
                                        << "'Ab'"
                                        << "'Ab'";
        QTest::newRow("operator") << K::stOperator << "<="
                                  << "<="
                                  << "<=";
        QTest::newRow("bind parameter") << K::stBindParam << ":Name"
                                        << ":Name"
                                        << ":Name";
        QTest::newRow("unknown") << K::stUnknown << "Abc"
                                 << "Abc"
                                 << "Abc";
    }
    void ItemIsWrittenByItsTokenKind()
    {
        QFETCH(TSQLItemToken, kind);
        QFETCH(QString, value);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        const TSQLItem item(kind, value);
        // The style is applied after the item is built, and changed again for the second check, so
        // one item must give both texts when asked.
        ApplyStyle(TStyle::UpperBrackets);
        QCOMPARE(item.Text(), upper);
        ApplyStyle(TStyle::LowerDoubleQuotes);
        QCOMPARE(item.Text(), lower);
    }

    void JoinsItemsByTokenRules_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("expected");
        // The tail " = 1 AND b = 2" has 14 characters, so 45 letters make a line of 59 and 46 make
        // one of 60. These two sit on either side of the limit at which a chain is broken.
        const QString a45(45, u'a');
        const QString a46(46, u'a');
        const QString y40(40, u'y');
        const QString a30(30, u'a');
        const QString b30(30, u'b');
        QTest::newRow("short AND chain on one line")
            << QStringList{"a", "=", "1", "AND", "b", "=", "2"} << "a = 1 AND b = 2";
        // A space stands before the opening parenthesis and after the comma, but none follows the
        // opening parenthesis or precedes a comma or a closing one.
        QTest::newRow("function call") << QStringList{"f", "(", "x", ",", "y", ")"} << "f (x, y)";
        QTest::newRow("empty argument list") << QStringList{"f", "(", ")"} << "f ()";
        QTest::newRow("nested parentheses") << QStringList{"(", "(", "a", ")", ")"} << "((a))";
        QTest::newRow("dotted name") << QStringList{"t", ".", "c", "=", "1"} << "t.c = 1";
        QTest::newRow("59 characters stay on one line")
            << QStringList{a45, "=", "1", "AND", "b", "=", "2"} << a45 + " = 1 AND b = 2";
        QTest::newRow("60 characters break before AND")
            << QStringList{a46, "=", "1", "AND", "b", "=", "2"} << a46 + " = 1\r\n  AND b = 2";
        // Written on one line this would take 71 characters. Once the limit is reached, every AND
        // starts a new line, not just the one that crosses it.
        QTest::newRow("long chain breaks before every AND")
            << QStringList{"aaaaaaaaaa", "=", "1", "AND", "bbbbbbbbbb", "=", "2", "AND",
                           "cccccccccc", "=", "3", "AND", "dddddddddd", "=", "4"}
            << "aaaaaaaaaa = 1\r\n  AND bbbbbbbbbb = 2\r\n  AND cccccccccc = 3\r\n  AND dddddddddd = 4";
        // On one line this is 66 characters, so it breaks, but only before the second AND. The
        // first belongs to BETWEEN and must stay with its bounds.
        QTest::newRow("AND of BETWEEN stays") << QStringList{"x", "BETWEEN", "1", "AND", "2", "AND", y40, "=", "3"}
                                              << "x BETWEEN 1 AND 2\r\n  AND " + y40 + " = 3";
        // The joining word is recognised in any case and is written back as it came.
        QTest::newRow("lower-case and breaks too")
            << QStringList{a46, "=", "1", "and", "b", "=", "2"} << a46 + " = 1\r\n  and b = 2";
        // OR follows the same limit: 34 characters on each side plus " OR " make 72.
        QTest::newRow("long OR chain breaks")
            << QStringList{a30, "=", "1", "OR", b30, "=", "2"} << a30 + " = 1\r\n  OR " + b30 + " = 2";
        QTest::newRow("short OR chain on one line") << QStringList{"a", "OR", "b"} << "a OR b";
    }
    void JoinsItemsByTokenRules()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, expected);
        TExpr expr;
        // Every item is of unknown kind, so spacing and breaks are decided from the text alone and
        // no style alters the expected strings.
        for (const QString &text : texts)
            expr.Add(K::stUnknown, text);
        QCOMPARE(expr.Text(), expected);
    }

    void NestedExpressionsAreFlattenedForGood()
    {
        // Builds two levels of nesting: middle holds 1, + and the inner expression with 2, and is
        // itself one item of the outer expression.
        auto inner = Tokens({{K::stIntegerLiteral, u"2"_qs}});
        auto middle = Tokens({{K::stIntegerLiteral, u"1"_qs}, {K::stOperator, u"+"_qs}});
        middle->Items().Add(std::move(inner));
        TExpr expr;
        expr.Add(K::stIdentifier, u"a"_qs);
        expr.Add(K::stOperator, u"="_qs);
        expr.Items().Add(std::move(middle));
        expr.Add(K::stKeyword, u"and"_qs);
        expr.Add(K::stIdentifier, u"b"_qs);
        // The nested expression still counts as one item: a, =, middle, and, b.
        QCOMPARE(expr.Items().Count(), 5);
        QCOMPARE(expr.Text(), u"[a] = 1 + 2 AND [b]"_qs);
        // Writing the text has changed the list itself: a, =, 1, +, 2, and, b. Indexes or item
        // pointers taken before Text() may no longer fit afterwards.
        QCOMPARE(expr.Items().Count(), 7);
        for (const auto &item : expr.Items())
            QVERIFY(dynamic_cast<const TExpr *>(item.get()) == nullptr);
        // A second write works on the flattened list and must give the same text.
        QCOMPARE(expr.Text(), u"[a] = 1 + 2 AND [b]"_qs);
    }

    void RawTextIsWrittenUnchanged()
    {
        TExpr expr;
        expr.Add(K::stIdentifier, u"ignored"_qs);
        // Raw text wins over the items. The odd spaces and the lone parenthesis show that it is
        // neither trimmed nor checked.
        expr.SetRawText(u" )  "_qs);
        QCOMPARE(expr.Text(), u" )  "_qs);
    }

    void TextSetterKeepsRawTextWithoutParser()
    {
        TExpr expr;
        // With no parser set, the text cannot become items, so it is kept raw and written back
        // unchanged.
        expr.SetText(u"a + 1"_qs);
        QCOMPARE(expr.RawText(), u"a + 1"_qs);
        QVERIFY(expr.Items().IsEmpty());
        QCOMPARE(expr.Text(), u"a + 1"_qs);
    }

    void TextSetterTakesTheParsedItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("rawText");
        QTest::addColumn<QString>("written");
        QTest::newRow("one result column") << "a + 1" << 3 << ""
                                           << "[a] + 1";
        // A failed parse keeps the text instead of losing it, so the user's input survives.
        QTest::newRow("text that does not parse") << ")" << 0 << ")"
                                                  << ")";
        // This parses, but as two columns. The items are left empty and the whole text is kept
        // raw, as it is for two statements.
        QTest::newRow("two result columns") << "a, b" << 0 << "a, b"
                                            << "a, b";
        QTest::newRow("two statements") << "1; SELECT 2" << 0 << "1; SELECT 2"
                                        << "1; SELECT 2";
        // Blank text clears the expression: neither items nor the spaces remain.
        QTest::newRow("blank text empties") << "   " << 0 << ""
                                            << "";
    }
    void TextSetterTakesTheParsedItems()
    {
        QFETCH(QString, text);
        QFETCH(int, items);
        QFETCH(QString, rawText);
        QFETCH(QString, written);
        SetSQLFragmentParser(std::make_shared<TFakeParser>());
        TExpr expr;
        // Old items and old raw text are put in first, so each row also proves that the setter
        // removes whatever was there.
        expr.Add(K::stIdentifier, u"old"_qs);
        expr.SetRawText(u"old raw"_qs);
        expr.SetText(text);
        QCOMPARE(expr.Items().Count(), items);
        QCOMPARE(expr.RawText(), rawText);
        QCOMPARE(expr.Text(), written);
    }

    void StatementListEndsEachStatementWithSemicolonLine()
    {
        TSQLStmtList list;
        // An empty list gives an empty string, without a semicolon or line end.
        QCOMPARE(list.Text(), QString());
        list.Add(std::make_unique<TBeginStmt>());
        list.Add(std::make_unique<TCommitStmt>());
        QCOMPARE(list.Text(), u"BEGIN;\r\nCOMMIT;\r\n"_qs);
    }

    void ReferenceSetterHandsPreviousNodeBack()
    {
        bool freed = false;
        TSelectCore core;
        core.SetWhere(std::make_unique<TProbeExpr>(freed));
        // This setter returns the replaced node to the caller, who then owns it. Ignoring the
        // result would free the node at once.
        std::unique_ptr<TExpr> previous = core.SetWhere(Raw(u"b"_qs));
        QVERIFY(!freed);
        QVERIFY(previous != nullptr);
        // Only the caller's release frees the old node, which shows the core kept no hold on it.
        previous.reset();
        QVERIFY(freed);
    }

    // Unlike the setter in the test above, this one destroys the old node itself, so pointers to
    // it are invalid after the call.
    void ReplacingSetterFreesPreviousNode()
    {
        bool freed = false;
        TUpdateStmt update;
        update.SetWhereExpression(std::make_unique<TProbeExpr>(freed));
        update.SetWhereExpression(Raw(u"b"_qs));
        QVERIFY(freed);
        QCOMPARE(update.WhereExpression()->Text(), u"b"_qs);
    }

    void NodeFreesWhatItOwns()
    {
        bool freed = false;
        {
            // The inner scope ends the statement's life before the check. Its destructor must
            // reach the probe through the core, its column list and the result column.
            TSelectStmt select;
            auto core = std::make_unique<TSelectCore>();
            core->Columns().Add(ExprColumn(std::make_unique<TProbeExpr>(freed)));
            select.SetSelectCore(std::move(core));
        }
        QVERIFY(freed);
    }
};

QTEST_GUILESS_MAIN(TExprTest)
#include "TExprTest.moc"
