// The conditional formats of a grid: each condition against numbers, texts and NULL as the filter
// language compares them, rules applied in order over their areas with stop-if-true, and the
// stored text read back.
#include "ui/TGridFormatRules.h"

#include <QTest>

using namespace Tallowin;
using TCondition = TGridFormatRule::TCondition;

// Lets a column of the test data hold a condition. The macro has to stand at global scope, outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(TCondition)

namespace {

// Builds a cell that is not NULL from a number. The display text comes from QString::number, which
// keeps six significant digits, while the value keeps the full double.
TGridCellValue Number(double value)
{
    return {QVariant(value), QString::number(value), false};
}

// Value and display text are the same string here, and the last member marks the cell as not NULL.
TGridCellValue Text(const QString &value)
{
    return {QVariant(value), value, false};
}

// Builds a rule whose area is the very column it tests, so it formats that column alone unless
// wholeRecord is set. Value2, bold and the text colour keep their defaults and are set by the
// tests that need them.
TGridFormatRule Rule(const QString &field, TCondition condition, const QString &value1, TColor back,
                     bool wholeRecord = false, bool stop = false)
{
    TGridFormatRule rule;
    rule.FieldName = field;
    rule.Condition = condition;
    rule.Value1 = value1;
    rule.BackColor = back;
    rule.WholeRecord = wholeRecord;
    rule.AreaField = field;
    rule.StopIfTrue = stop;
    return rule;
}

const TColor Red = TColor::FromRGB(255, 0, 0);
const TColor Green = TColor::FromRGB(0, 255, 0);

} // namespace

class TGridFormatRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one condition, its one or two operands, a cell and the expected answer. The
    // second operand matters to Between alone and is empty elsewhere.
    void MatchesValues_data()
    {
        QTest::addColumn<TCondition>("condition");
        QTest::addColumn<QString>("value1");
        QTest::addColumn<QString>("value2");
        QTest::addColumn<QVariant>("cell"); // invalid: NULL
        QTest::addColumn<bool>("matches");
        QTest::newRow("= number") << TCondition::Equal << "5"
                                  << "" << QVariant(5) << true;
        // As texts "5.0" and "5" differ, so this row holds only if the operand is read as a number
        // once the cell is numeric.
        QTest::newRow("= number against a real text") << TCondition::Equal << "5.0"
                                                      << "" << QVariant(5) << true;
        QTest::newRow("<> number") << TCondition::NotEqual << "5"
                                   << "" << QVariant(4) << true;
        // As texts "9" sorts after "10"; as numbers 9 is less than 10, and that is what counts.
        QTest::newRow("< is numeric, not textual") << TCondition::Less << "10"
                                                   << "" << QVariant(9) << true;
        QTest::newRow("<=") << TCondition::LessEqual << "9"
                            << "" << QVariant(9.0) << true;
        QTest::newRow(">") << TCondition::Greater << "9"
                           << "" << QVariant(9.5) << true;
        QTest::newRow(">= fails") << TCondition::GreaterEqual << "10"
                                  << "" << QVariant(9) << false;
        // The upper bound belongs to the range: 10 lies between 1 and 10, while 11 in the next row
        // does not.
        QTest::newRow("between") << TCondition::Between << "1"
                                 << "10" << QVariant(10) << true;
        QTest::newRow("between outside") << TCondition::Between << "1"
                                         << "10" << QVariant(11) << false;
        // An operand that is no number cannot equal a numeric cell, and it raises no error either.
        QTest::newRow("number against a word is no match") << TCondition::Equal << "abc"
                                                           << "" << QVariant(5) << false;
        QTest::newRow("texts compare as texts") << TCondition::Less << "b"
                                                << "" << QVariant("a") << true;
        QTest::newRow("text equal") << TCondition::Equal << "abc"
                                    << "" << QVariant("abc") << true;
        QTest::newRow("contains ignores case") << TCondition::Contains << "BC"
                                               << "" << QVariant("abcd") << true;
        QTest::newRow("contains fails") << TCondition::Contains << "x"
                                        << "" << QVariant("abcd") << false;
        QTest::newRow("is NULL") << TCondition::IsNull << ""
                                 << "" << QVariant() << true;
        // Zero is a value, so it must not be taken for NULL.
        QTest::newRow("is NULL fails on a value") << TCondition::IsNull << ""
                                                  << "" << QVariant(0) << false;
        // NULL differs from 5 in the everyday sense, but as in SQL a comparison with NULL is not
        // true, not even "not equal".
        QTest::newRow("NULL matches no comparison") << TCondition::NotEqual << "5"
                                                    << "" << QVariant() << false;
    }

    void MatchesValues()
    {
        QFETCH(TCondition, condition);
        QFETCH(QString, value1);
        QFETCH(QString, value2);
        QFETCH(QVariant, cell);
        QFETCH(bool, matches);
        TGridFormatRule rule = Rule(QStringLiteral("a"), condition, value1, Red);
        rule.Value2 = value2;
        // An invalid QVariant becomes a NULL cell with an empty text; any other value gets its own
        // text form for display.
        const TGridCellValue value{cell, cell.toString(), !cell.isValid()};
        // Matches judges the rule it is handed, so an empty rule set is enough to ask.
        QCOMPARE(TGridFormatRules().Matches(rule, value), matches);
    }

    void AppliesRulesInOrderOverTheirAreas()
    {
        TGridFormatRules rules;
        // The order of this list is the order of evaluation. Rule 1 colours the whole record red
        // above 100, rule 2 turns a name with an x green, rule 3 turns amounts above 1000 green
        // and stops, rule 4 turns amounts above 0 white.
        rules.Rules() = {
            Rule(QStringLiteral("amount"), TCondition::Greater, QStringLiteral("100"), Red, true),
            Rule(QStringLiteral("name"), TCondition::Contains, QStringLiteral("x"), Green),
            Rule(QStringLiteral("amount"), TCondition::Greater, QStringLiteral("1000"), Green, false, true),
            Rule(QStringLiteral("amount"), TCondition::Greater, QStringLiteral("0"), White)};
        rules.Rules()[1].Bold = true;
        const auto record = [](double amount, const QString &name) {
            // Stands in for a record: a function from field name to cell, where every name but
            // "amount" gives the text. The inner lambda copies its captures because it is used
            // after the outer call has returned.
            return [=](const QString &field) { return field == QLatin1String("amount") ? Number(amount) : Text(name); };
        };
        // 500: the whole-record rule colours every column; the last rule only the amount column.
        QCOMPARE(rules.Evaluate(QStringLiteral("name"), record(500, "a")).BackColor, Red);
        // For the amount column 500 passes rule 1 (red), fails rule 3 and passes rule 4, so white
        // is written last and stays.
        QCOMPARE(rules.Evaluate(QStringLiteral("amount"), record(500, "a")).BackColor, White);
        // A later matching rule over the same cell wins; bold stays from the rule that set it.
        const TGridCellFormat name = rules.Evaluate(QStringLiteral("name"), record(500, "xy"));
        // The first rule paints the name cell red, then the second one replaces the colour and
        // adds bold.
        QCOMPARE(name.BackColor, Green);
        QVERIFY(name.Bold);
        // 2000: the stop-if-true rule ends the evaluation before the last rule.
        QCOMPARE(rules.Evaluate(QStringLiteral("amount"), record(2000, "a")).BackColor, Green);
        // Nothing matches: no format.
        const TGridCellFormat none = rules.Evaluate(QStringLiteral("name"), record(-1, "a"));
        // An amount of -1 fails all three amount rules and "a" holds no x, so no rule applies. Any
        // tells this case apart, and the colour stays at NoColor.
        QVERIFY(!none.Any);
        QCOMPARE(none.BackColor, NoColor);
    }

    void ReadsBackWhatItStores()
    {
        TGridFormatRules rules;
        // No rules give an empty text, not the text of an empty list.
        QCOMPARE(rules.ToText(), QString());
        // This rule fills both operands, the text colour, bold and the stop flag, so a member lost
        // on the way to the text shows in the comparison; the second rule adds the whole-record
        // flag and an empty operand.
        TGridFormatRule between = Rule(QStringLiteral("Amount"), TCondition::Between, QStringLiteral("1"), Red);
        between.Value2 = QStringLiteral("9");
        between.TextColor = White;
        between.Bold = true;
        between.StopIfTrue = true;
        rules.Rules() = {between, Rule(QStringLiteral("Name"), TCondition::IsNull, QString(), Green, true)};
        const QString text = rules.ToText();
        // The text must stay on one line.
        QVERIFY(!text.contains(QLatin1Char('\n')));
        TGridFormatRules read;
        read.FromText(text);
        QCOMPARE(read.Rules(), rules.Rules());
        read.FromText(QStringLiteral("not json"));
        // Text that does not parse empties the set: the two rules read before are gone, and no
        // exception comes out of FromText.
        QVERIFY(read.IsEmpty());
    }
};

QTEST_GUILESS_MAIN(TGridFormatRulesTest)
#include "TGridFormatRulesTest.moc"
