// The filter language against the engine: the same filter text, run as SQL by a table dataset and
// in memory by an in-memory dataset over the same rows, selects the same rows. The few places
// where the in-memory value rules differ from SQLite's are named, and every disagreement must
// come from one of them.
#include "PagerTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLTable.h"
#include "foundation/ECustomException.h"

#include <QTest>

#include <map>
#include <random>
#include <set>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The rules by which the in-memory evaluation knowingly differs from SQLite's.
enum TRule : unsigned {
    // Every rule is a bit of its own, so the rules that may affect one filter can be combined in
    // an unsigned mask.
    NullComparison = 1,    // a comparison with a NULL side is false in memory, NULL in SQL (so its
                           // NOT, its <> and its use as a value differ); Null = Null is true in memory
    IntegerLogic = 2,      // AND, OR and NOT of numbers are bitwise in memory, logical in SQL
    // For example, 3 / 2 is 1.5 in memory and 1 in SQL.
    RealDivision = 4,      // "/" always divides as reals in memory; SQL divides integers as integers
    // So (i > 1) = 1 never holds in memory, where the left side is -1 or 0.
    BooleanAsMinusOne = 8, // a true that meets a number counts -1 in memory, 1 in SQL
    // 'a' + 'x' is 'ax' in memory, while SQL reads both texts as 0 and gets 0.
    TextPlus = 16          // "+" concatenates texts in memory; SQL adds their numeric values
};

// Turns a mask into readable text. The bits are tested in a fixed order, so equal masks give equal
// texts, and these serve as keys when disagreements are counted.
QString RuleNames(unsigned rules)
{
    QStringList names;
    if (rules & NullComparison)
        names << QStringLiteral("Null comparison");
    if (rules & IntegerLogic)
        names << QStringLiteral("integer AND/OR/NOT bitwise");
    if (rules & RealDivision)
        names << QStringLiteral("\"/\" always real");
    if (rules & BooleanAsMinusOne)
        names << QStringLiteral("true is -1");
    if (rules & TextPlus)
        names << QStringLiteral("text + concatenates");
    return names.join(QStringLiteral(", "));
}

// i integer, r real, s text; NULLs in every column, and rows where two columns are NULL at once.
const char *const FixtureSQL =
    "create table t(id integer primary key, i integer, r real, s text);"
    "insert into t(i, r, s) values"
    " (0, 0.0, 'a'), (1, 0.5, 'abc'), (2, 2.5, 'B'), (3, 3.0, 'b'), (4, -1.5, 'mno'), (5, 7.25, ''),"
    " (6, 1.0, 'zz'), (7, 2.0, 'Abc'), (8, -0.5, 'ab'), (9, 9.5, 'x_y'), (-1, 3.5, 'a%'), (-3, 4.0, 'c'),"
    " (null, 1.5, 'a'), (2, null, 'b'), (3, 2.5, null), (null, null, 'abc'), (null, 0.5, null),"
    " (4, null, null), (null, null, null), (1, 1.0, '1'), (2, 2.0, 'mx'), (7, 7.0, 'ZZ');";

// Builds random filters by recursive descent, one method for each level of precedence from OR down
// to single values. No parentheses are written, so both parsers must group the text by precedence
// alone. Along with the text, each node carries which rules may make the two evaluations differ. A
// new operator must therefore be placed at its proper level and set its rules there.
class TGenerator
{
public:
    explicit TGenerator(unsigned seed) : FRandom(seed) {}

    // A piece of filter text with what is known about its value. Rules names differences that may
    // occur and does not say that they will for the given rows.
    struct TNode
    {
        QString Text;
        unsigned Rules = 0;
        // True if the value can be NULL for some row. The levels above use it to decide whether
        // NullComparison applies.
        bool Nullable = false;
        bool Integer = false; // numeric nodes: an integer in SQL
    };

    /// A filter text built level by level, so that the text parses as it was built.
    TNode Filter() { return Or(); }

private:
    // Gives a number from 0 to count - 1, so count must be at least 1. Chance(30) is true for 30
    // of the 100 values drawn.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(FRandom); }
    bool Chance(int percent) { return Pick(100) < percent; }

    // The joined node inherits every rule of both sides and can be NULL if either can. It is an
    // integer only if both are: i + 0.5 is nullable and not an integer.
    static TNode Join(const TNode &a, const QString &op, const TNode &b)
    {
        return {a.Text + op + b.Text, a.Rules | b.Rules, a.Nullable || b.Nullable, a.Integer && b.Integer};
    }

    // Each further operand is added with the same chance, so most chains are short but their
    // length has no fixed limit.
    TNode Or()
    {
        TNode node = And();
        while (Chance(30))
            node = Join(node, QStringLiteral(" OR "), And());
        return node;
    }

    TNode And()
    {
        TNode node = Not();
        while (Chance(40))
            node = Join(node, QStringLiteral(" AND "), Not());
        return node;
    }

    // An operand of AND, OR or NOT: mostly a predicate; now and then a number (bitwise in memory).
    TNode Not()
    {
        // NOT can be nested, as its operand comes from the same method. For a NULL i, "i > 2" is
        // false in memory and NOT makes it true, whereas in SQL both are NULL and the row is
        // rejected. That is why a nullable operand brings in the rule.
        if (Chance(15)) {
            TNode operand = Not();
            if (operand.Nullable)
                operand.Rules |= NullComparison;
            operand.Text = QStringLiteral("NOT ") + operand.Text;
            return operand;
        }
        // A bare sum in place of a predicate. It is marked even if it stands alone, since AND, OR
        // or NOT may be put around it by the callers.
        if (Chance(4)) {
            TNode number = Sum();
            number.Rules |= IntegerLogic;
            return number;
        }
        return Predicate();
    }

    TNode Predicate()
    {
        // Cases 0 to 4 have one chance in nine each. The plain comparison in the default branch
        // takes the remaining four.
        switch (Pick(9)) {
        case 0: {
            // The equality binds more weakly than the relation, so "i < 3 = TRUE" means (i < 3) =
            // TRUE. With a NULL i and FALSE on the right, memory finds false equal to false and
            // SQL gets NULL.
            TNode node = Comparison();
            const TNode value = Chance(50) ? TNode{QStringLiteral("TRUE")} : TNode{QStringLiteral("FALSE")};
            const QString op = Chance(50) ? QStringLiteral(" = ") : QStringLiteral(" <> ");
            TNode result = Join(node, op, value);
            if (node.Nullable)
                result.Rules |= NullComparison;
            return result;
        }
        case 1: {
            TNode value = Text();
            const bool negate = Chance(30);
            TNode result = Join(value, negate ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "), Pattern());
            // LIKE on a NULL text rejects the row on both sides, false in one and NULL in the
            // other. Only the negated form turns the false into a true and so makes a difference.
            if (negate && value.Nullable)
                result.Rules |= NullComparison;
            return result;
        }
        case 2: {
            TNode value = Chance(50) ? Sum() : Text();
            // The kind of the value is read from its first character: texts begin with the column
            // s or a quote, and no numeric node does. The bounds are then made of the same kind,
            // so texts and numbers are not mixed. A new text form must keep to this.
            const bool numeric = !value.Text.startsWith(QLatin1Char('s')) && !value.Text.startsWith(QLatin1Char('\''));
            TNode low = numeric ? Sum() : Text();
            TNode high = numeric ? Sum() : Text();
            TNode result = Join(Join(value, QStringLiteral(" BETWEEN "), low), QStringLiteral(" AND "), high);
            // A NULL bound is passed in memory (value >= NULL holds there).
            if (low.Nullable || high.Nullable)
                result.Rules |= NullComparison;
            return result;
        }
        case 3: {
            TNode value = Chance(70) ? Sum() : Text();
            value.Text += Chance(50) ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL");
            // IS NULL answers true or false even for NULL, so a NOT above it needs no rule. Rules
            // from within the value, such as that of a division, are kept.
            value.Nullable = false;
            return value;
        }
        case 4: {
            // A boolean that meets a number.
            TNode node = Comparison();
            TNode result = Join(node, QStringLiteral(" = "), TNode{QString::number(Pick(2)), 0, false, true});
            result.Rules |= BooleanAsMinusOne | (node.Nullable ? unsigned(NullComparison) : 0u);
            return result;
        }
        default: {
            // Both sides are of one kind, texts or sums.
            const bool text = Chance(30);
            const TNode a = text ? Text() : Comparison(true);
            const TNode b = text ? Text() : Comparison(true);
            static const char *const ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
            const QString op = QString::fromLatin1(ops[Pick(6)]);
            TNode result = Join(a, op, b);
            const bool bothNullable = a.Nullable && b.Nullable;
            // "<>" is marked if either side can be NULL, because memory then sees a difference
            // where SQL sees NULL. The operators that include equality are marked if both can, as
            // Null = Null holds in memory. "<" and ">" need no mark here.
            if ((op == QLatin1String(" <> ") && result.Nullable) ||
                (bothNullable && (op == QLatin1String(" = ") || op.contains(QLatin1Char('=')))))
                result.Rules |= NullComparison;
            return result;
        }
        }
    }

    // A relational comparison (a boolean), or with asSum only a sum.
    TNode Comparison(bool asSum = false)
    {
        TNode a = Sum();
        if (asSum)
            return a;
        // "=" and "<>" are left out because they belong to the next weaker level, where Predicate
        // puts them around this result.
        static const char *const ops[] = {" < ", " <= ", " > ", " >= "};
        return Join(a, QString::fromLatin1(ops[Pick(4)]), Sum());
    }

    TNode Sum()
    {
        TNode node = Product();
        while (Chance(35))
            node = Join(node, Chance(50) ? QStringLiteral(" + ") : QStringLiteral(" - "), Product());
        return node;
    }

    TNode Product()
    {
        TNode node = Unary();
        while (Chance(30)) {
            const bool divide = Chance(50);
            const TNode right = Unary();
            // Taken before the join, while the node still describes the left operand alone.
            const bool integers = node.Integer && right.Integer;
            node = Join(node, divide ? QStringLiteral(" / ") : QStringLiteral(" * "), right);
            if (divide) {
                if (integers)
                    node.Rules |= RealDivision;
                // Treated as real from here on. Any difference between the two kinds of division
                // has already been marked, so later steps in the chain need not mark it again.
                node.Integer = false;
                node.Nullable = true; // a zero divisor gives NULL
            }
        }
        return node;
    }

    TNode Unary()
    {
        // At most one minus is written. After a subtraction it gives "i - -3", where the blank
        // matters: two adjacent minus signs would begin a comment in SQL.
        TNode node = Number();
        if (Chance(15))
            node.Text = QStringLiteral("-") + node.Text;
        return node;
    }

    TNode Number()
    {
        // The column i comes up most often, in three of ten draws, and the literal NULL in one of
        // ten.
        switch (Pick(5)) {
        case 0:
            return {QStringLiteral("i"), 0, true, true};
        case 1:
            return {QStringLiteral("r"), 0, true, false};
        case 2:
            return {QString::number(Pick(10)), 0, false, true};
        case 3: {
            // The forms vary on purpose: with an exponent, without a leading digit, without a
            // digit after the point. 3.0 counts as real although its value is whole, so dividing
            // by it is the same in both.
            static const char *const reals[] = {"0.5", "2.5", "3.0", "1E1", ".5", "7."};
            return {QString::fromLatin1(reals[Pick(6)]), 0, false, false};
        }
        default:
            return Chance(50) ? TNode{QStringLiteral("i"), 0, true, true}
                              : TNode{QStringLiteral("NULL"), 0, true, true};
        }
    }

    TNode Text()
    {
        if (Chance(50)) {
            TNode node{QStringLiteral("s"), 0, true};
            // The text still begins with s after this, which BETWEEN relies on to tell its kind.
            if (Chance(5)) {
                node.Text += QStringLiteral(" + 'c'");
                node.Rules |= TextPlus;
            }
            return node;
        }
        // The literals include an empty text, which is not NULL, and a quote written twice, which
        // stands for one apostrophe.
        static const char *const texts[] = {"'a'", "'abc'", "'B'", "'b'", "'m'", "''", "'zz'", "'it''s'"};
        return {QString::fromLatin1(texts[Pick(8)])};
    }

    TNode Pattern()
    {
        static const char *const patterns[] = {"'a%'", "'%b%'", "'_b%'", "'A%'", "'%'", "'a_c'", "'%c'", "'Z%'"};
        return {QString::fromLatin1(patterns[Pick(8)])};
    }

    // The seed fixes the numbers this produces, so a run can be repeated. How a distribution maps
    // them to a range is left to the standard library, and the filters may differ between
    // platforms.
    std::mt19937 FRandom;
};

// The IDs are kept in cursor order, so comparing two results compares the order too. Failure is
// empty unless an exception was raised.
struct TRows
{
    QStringList Ids;
    QString Failure;
};

// Runs the filter through a new table, which borrows the database for the length of the call. The
// filter is set before Open so that it can become part of the query.
TRows SQLRows(TDLSQLiteDatabase &db, const QString &filter, bool &ranAsSQL)
{
    TDLTable table;
    table.SetDatabase(&db);
    table.SetTableName(QStringLiteral("t"));
    table.SetFilterText(filter);
    table.SetFiltered(true);
    TRows rows;
    try {
        table.Open();
        // A table may filter in memory instead of in the query. Callers need to know, since such a
        // result says nothing about the engine.
        ranAsSQL = table.ServerFilter();
        rows.Ids = Items(table, "id");
    } catch (const ECustomException &error) {
        // Reading the rows can fail after the flag was set, so it is cleared again here.
        ranAsSQL = false;
        rows.Failure = error.Message();
    }
    return rows;
}

// The same dataset serves all filters. It is switched off first, so that the new text is set
// without filtering and a failed earlier filter has no influence.
TRows MemoryRows(TDLMemDataSet &memory, const QString &filter)
{
    TRows rows;
    try {
        memory.SetFiltered(false);
        memory.SetFilterText(filter);
        memory.SetFiltered(true);
        rows.Ids = Items(memory, "id");
    } catch (const ECustomException &error) {
        rows.Failure = error.Message();
    }
    return rows;
}

} // namespace

// Loads one set of rows into SQLite and into memory, then puts each filter to both and compares
// the IDs. The fixed filters show that every named rule causes a real difference and that the rest
// agree. The generated ones look for differences no rule explains.
class TDLExprDifferentialTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the tests. The rows are read back from the engine and not
    // written out a second time, so both sides start from the same values, NULLs included.
    void initTestCase()
    {
        FDatabase = OpenMemoryDatabase(QString::fromLatin1(FixtureSQL));
        FMemory = std::make_unique<TDLMemDataSet>();
        FMemory->AddField(QStringLiteral("id"), TFieldType::ftLargeint);
        FMemory->AddField(QStringLiteral("i"), TFieldType::ftLargeint);
        FMemory->AddField(QStringLiteral("r"), TFieldType::ftFloat);
        FMemory->AddField(QStringLiteral("s"), TFieldType::ftWideString, 20);
        FMemory->Open();
        TDLTable table;
        table.SetDatabase(FDatabase.get());
        table.SetTableName(QStringLiteral("t"));
        table.Open();
        for (table.First(); !table.Eof(); table.Next()) {
            QVariantList values;
            // The order must be that of the AddField calls above, because AppendRecord assigns
            // values by position.
            for (const char *name : {"id", "i", "r", "s"})
                values << table.FieldByName(QString::fromLatin1(name))->AsVariant();
            FMemory->AppendRecord(values);
        }
        // The fixture inserts 22 rows. A lost row would otherwise show up later as a puzzling
        // disagreement.
        QCOMPARE(FMemory->RecordCount(), 22);
    }

    void SelectsTheSameRowsAsTheEngine_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("rule"); // empty: SQL and memory agree
        QTest::newRow("AND of comparisons") << "i = 1 AND r > 0" << QString();
        QTest::newRow("AND before OR") << "i > 2 OR s = 'a' AND r < 1" << QString();
        QTest::newRow("NOT over =") << "NOT i = 2 AND i IS NOT NULL" << QString();
        // Groups as (i < 3) = (r > 1). The row with 2 and 2.5 passes with both sides true; the one
        // with 1 and 0.5 fails.
        QTest::newRow("comparison levels") << "i < 3 = r > 1 AND i IS NOT NULL AND r IS NOT NULL" << QString();
        QTest::newRow("arithmetic levels") << "i + r * 2 > 5 - i" << QString();
        QTest::newRow("BETWEEN inside AND") << "i BETWEEN 1 AND 3 AND s LIKE 'a%'" << QString();
        QTest::newRow("LIKE ignores ASCII case") << "s LIKE 'A%'" << QString();
        QTest::newRow("IN list in parentheses, last") << "r > 0 AND i IN (1, 2, 3)" << QString();
        QTest::newRow("= NULL becomes IS NULL") << "i = NULL OR s = NULL" << QString();
        QTest::newRow("unary minus") << "-i * 2 < -5" << QString();
        QTest::newRow("division of reals") << "r / 2.0 >= 1" << QString();
        // The first part holds for every row, so r decides: 7.25 and 9.5 pass.
        QTest::newRow("division by zero is NULL") << "i / 0 IS NULL AND r > 7" << QString();
        QTest::newRow("NOT over a NULL comparison") << "NOT i > 2"
                                                    << "Null comparison";
        QTest::newRow("<> with a NULL side") << "i <> 3"
                                             << "Null comparison";
        QTest::newRow("Null = Null") << "i = r"
                                     << "Null comparison";
        // For i = 2, memory computes 2 & 1, which is 0, and rejects the row. SQL takes both
        // numbers as true.
        QTest::newRow("integer AND") << "i AND 1"
                                     << "integer AND/OR/NOT bitwise";
        QTest::newRow("integer OR") << "i OR 0"
                                    << "integer AND/OR/NOT bitwise";
        // The row with i = 3 passes only in SQL, where 3 / 2 is 1.
        QTest::newRow("integer division") << "i / 2 = 1"
                                          << "\"/\" always real";
        QTest::newRow("true meets a number") << "i > 1 = 1"
                                             << "true is -1";
        QTest::newRow("text plus") << "s + 'x' = 'ax'"
                                   << "text + concatenates";
    }

    void SelectsTheSameRowsAsTheEngine()
    {
        QFETCH(QString, filter);
        QFETCH(QString, rule);
        bool ranAsSQL = false;
        const TRows sql = SQLRows(*FDatabase, filter, ranAsSQL);
        // Without this check both results might come from evaluation in memory, and their
        // agreement would prove nothing.
        QVERIFY2(ranAsSQL, qPrintable(sql.Failure));
        const TRows memory = MemoryRows(*FMemory, filter);
        QVERIFY2(memory.Failure.isEmpty(), qPrintable(memory.Failure));
        if (rule.isEmpty()) {
            QCOMPARE(memory.Ids, sql.Ids);
            // Two empty results would agree even if the filter matched nothing by mistake.
            QVERIFY(!sql.Ids.isEmpty());
        } else {
            // A row that names a rule must really differ. If the two sides come to agree, the rule
            // no longer holds and this fails.
            QVERIFY2(memory.Ids != sql.Ids, qPrintable(rule));
        }
    }

    // Every disagreement is either counted under the rules its filter carries or reported as
    // unexplained, which fails the test. The counts printed at the end show how much was really
    // compared.
    void GeneratedFiltersDisagreeOnlyByANamedRule()
    {
        TGenerator generator(20261217);
        int ran = 0;
        int agreed = 0;
        std::map<QString, int> disagreements;
        QStringList unexplained;
        for (int n = 0; n < 4000; ++n) {
            const TGenerator::TNode node = generator.Filter();
            bool ranAsSQL = false;
            const TRows sql = SQLRows(*FDatabase, node.Text, ranAsSQL);
            // A filter that did not run in the engine gives nothing to compare with and is left
            // out of both counts.
            if (!ranAsSQL)
                continue;
            ++ran;
            const TRows memory = MemoryRows(*FMemory, node.Text);
            if (memory.Failure.isEmpty() && memory.Ids == sql.Ids) {
                ++agreed;
                continue;
            }
            // A failure in memory gets here too, so its message is added to the report. One marked
            // rule is enough for the disagreement to count as explained.
            if (node.Rules == 0)
                unexplained << QStringLiteral("%1 -> SQL {%2}, memory {%3}%4")
                                   .arg(node.Text, sql.Ids.join(u','), memory.Ids.join(u','), memory.Failure);
            else
                ++disagreements[RuleNames(node.Rules)];
        }
        for (const auto &[rules, count] : disagreements)
            qInfo("%d disagreements by %s", count, qPrintable(rules));
        qInfo("%d of %d filters ran as SQL; %d agreed", ran, 4000, agreed);
        // Only the first ten are shown, to keep the message readable.
        QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.mid(0, 10).join(u'\n')));
        // These guard against a test that passes by comparing little: more than 3000 of the 4000
        // filters must run as SQL, and more than half of those must agree.
        QVERIFY(ran > 3000);
        QVERIFY(agreed > ran / 2);
    }

private:
    // Both are filled in initTestCase and shared by all tests. Tables hold only a plain pointer to
    // the database, so it has to outlive them.
    std::unique_ptr<TDLSQLiteDatabase> FDatabase;
    std::unique_ptr<TDLMemDataSet> FMemory;
};

QTEST_GUILESS_MAIN(TDLExprDifferentialTest)
#include "TDLExprDifferentialTest.moc"
