// The STRICT conversion of one table: outcomes of hand-made counts, the census on real tables
// against what SQLite's STRICT tables do on insert, the reasons, and the rebuild scripts run on
// files.
#include "schema/StrictConversion.h"

#include "schema/StrictConversionTestSupport.h"
#include "schema/TableEditorTestSupport.h"
#include "sqlite/ESQLiteException.h"
#include "values/EIntOverflow.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// SQLite's extended result code SQLITE_CONSTRAINT_DATATYPE: the constraint error 19 in the low
// byte, plus 12 * 256 for the datatype variant.
constexpr int ConstraintDatatype = 3091;

// The types each stored value is tried against. stNone is left out, because a column of a STRICT
// table has to name a type.
const TSQLiteStrictType StrictTypes[] = {TSQLiteStrictType::stInt, TSQLiteStrictType::stReal, TSQLiteStrictType::stText,
                                         TSQLiteStrictType::stBlob, TSQLiteStrictType::stAny};

std::unique_ptr<TStrictTablePlan> Examine(TStrictFixture &fixture, const QString &table = QStringLiteral("t"),
                                          const QString &schema = QStringLiteral("main"))
{
    return ExamineTableForStrict(fixture.Database(), schema, table);
}

// What a one-column STRICT table of the type does with the value src holds: "refused converted
// damaged", each 0 or 1. Refused is the engine's datatype error; converted, a storage class that
// changes while the value compares equal; damaged, a value that no longer compares equal.
QString InsertOutcome(TDLSQLiteDatabase &database, TSQLiteStrictType type)
{
    // The target table is built anew for each type, while src and its single row stay as the
    // caller made them. The queries below read that row as a scalar.
    database.Execute(QStringLiteral("DROP TABLE IF EXISTS s; CREATE TABLE s(v %1) STRICT").arg(StrictTypeName(type)));
    try {
        database.Execute(QStringLiteral("INSERT INTO s SELECT v FROM src"));
    } catch (const ESQLiteException &error) {
        // Only the datatype error means a refusal. Any other error is a fault of the setup and is
        // passed on, so that it cannot pass for an outcome.
        if (error.ExtendedErrorCode() != ConstraintDatatype)
            throw;
        return QStringLiteral("1 0 0");
    }
    // A text is judged by reading it back in the class the value had.
    const QString same = database.GetStringValue(
        type == TSQLiteStrictType::stText
            ? QStringLiteral("SELECT CASE (SELECT typeof(v) FROM src) WHEN 'integer' THEN cast(v AS integer) "
                             "WHEN 'real' THEN cast(v AS real) ELSE v END IS (SELECT v FROM src) FROM s")
            : QStringLiteral("SELECT v IS (SELECT v FROM src) FROM s"));
    // typeof returns the text 'null' for a null and not a null itself, so this comparison always
    // gives 0 or 1.
    const QString changed =
        database.GetStringValue(QStringLiteral("SELECT typeof(v) <> (SELECT typeof(v) FROM src) FROM s"));
    // Damage is tested before the change of class, because a damaged value often changes class
    // too. 2^53 + 1 under REAL becomes a real and also another number, and it must count as
    // damaged only.
    if (same != QLatin1String("1"))
        return QStringLiteral("0 0 1");
    return changed == QLatin1String("1") ? QStringLiteral("0 1 0") : QStringLiteral("0 0 0");
}

// The census keeps three approximations of the Part's sums and table (telling these apart would
// need more sums): every integer beyond 2^53 is damaged under REAL, even one a double holds
// exactly; every numeric text is converted under REAL, even one beyond 2^53 that loses digits; and
// every real is converted under TEXT, even one whose 15-digit text reads back as another number.
bool KeptApproximation(TDLSQLiteDatabase &database, TSQLiteStrictType type, const QString &stored)
{
    // Evaluates a condition on the one row of src. Only the result 1 counts, so a condition that
    // yields 0 or null does not hold.
    const auto holds = [&database](const char *condition) {
        return database.GetStringValue(QStringLiteral("SELECT %1 FROM src").arg(QLatin1String(condition))) ==
               QLatin1String("1");
    };
    // Picks the integers a double holds exactly, such as 2^60: the cast to real still equals the
    // value, so the insert merely converts it.
    if (type == TSQLiteStrictType::stReal && stored == QLatin1String("integer"))
        return holds("abs(v) > 9007199254740992 AND cast(v AS real) = v");
    // The first term asks whether the whole text is a number: '12' compares as 12, while 'abc1'
    // stays a text. The rest asks for an integral value beyond 2^53 that a double cannot hold, as
    // with '9007199254740993', which becomes 9007199254740992.
    if (type == TSQLiteStrictType::stReal && stored == QLatin1String("text"))
        return holds("+v = cast(v AS numeric) AND abs(cast(v AS integer)) > 9007199254740992 AND "
                     "cast(v AS numeric) = cast(v AS integer) AND cast(v AS real) <> cast(v AS integer)");
    if (type == TSQLiteStrictType::stText && stored == QLatin1String("real"))
        return holds("cast(cast(v AS text) AS real) IS NOT v");
    // For every other pair of type and storage class the census has to match the insert exactly.
    return false;
}

} // namespace

// Checks the conversion in three stages. Hand-made counts test the arithmetic of the outcomes;
// then real tables are examined, and the outcomes the census predicts are compared with real
// inserts into STRICT tables; last, the generated script is run and the rebuilt table is read
// back. Nearly every test on a database follows one path: a fixture runs the setup SQL, Examine
// returns a plan, and the plan gives the counts, proposals, outcomes and reason or is turned into
// a script.
class StrictConversionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ApplyDefaultStyle(); }

    // --- outcomes ---

    void OutcomesFollowTheTable_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("outcome");

        // Rows 100: 10 nulls, 20 integers (3 big), 15 reals (5 whole), 40 texts (25 numeric, 12
        // integral), 15 blobs.
        QTest::newRow("ANY") << "ANY"
                             << "0 0 0";
        QTest::newRow("INTEGER") << "INTEGER"
                                 << "53 17 0"; // (15-5) + (40-12) + 15; 5 + 12
        QTest::newRow("REAL") << "REAL"
                              << "30 42 3"; // (40-25) + 15; (20-3) + 25; 3
        // Only the 15 blobs are refused. The 20 integers and 15 reals become texts, which makes 35
        // converted, and nulls and texts stay as they are.
        QTest::newRow("TEXT") << "TEXT"
                              << "15 35 0";
        QTest::newRow("BLOB") << "BLOB"
                              << "75 0 0"; // 100 - 10 - 15
        // Without a type nothing but a null is accepted, so 100 - 10 = 90 values are refused.
        QTest::newRow("none") << ""
                              << "90 0 0";
    }

    // Fills in one set of counts whose classes add up to the rows (10 + 20 + 15 + 40 + 15 = 100)
    // and asks for the outcome of each type.
    void OutcomesFollowTheTable()
    {
        QFETCH(QString, type);
        QFETCH(QString, outcome);
        TStrictColumnPlan column(QStringLiteral("c"), QString(), false);
        TStrictColumnCounts counts;
        counts.Rows = 100;
        counts.Nulls = 10;
        counts.Integers = 20;
        counts.BigIntegers = 3;
        counts.Reals = 15;
        counts.WholeReals = 5;
        counts.Texts = 40;
        counts.NumericTexts = 25;
        counts.IntegralTexts = 12;
        counts.Blobs = 15;
        column.SetCounts(counts);
        // Asks about a type without choosing it. After SetProposed, the same figures must come
        // back through Outcome, which uses the column's own choice.
        QCOMPARE(OutcomeText(column.OutcomeFor(StrictTypeOfName(type))), outcome);
        column.SetProposed(StrictTypeOfName(type));
        QCOMPARE(OutcomeText(column.Outcome()), outcome);
        // Clean has to mean that all three figures are zero, which among these rows is so for ANY
        // alone.
        QCOMPARE(column.Outcome().Clean(), outcome == QLatin1String("0 0 0"));
    }

    // The sums must raise an error when they leave the range of qint64, since a wrapped sum could
    // show a small or negative number of refused values.
    void AnOverflowingSumRaises()
    {
        TStrictColumnPlan column(QStringLiteral("c"), QStringLiteral("INTEGER"), false);
        TStrictColumnCounts counts;
        counts.Rows = std::numeric_limits<qint64>::max();
        counts.Texts = std::numeric_limits<qint64>::max();
        // Under INTEGER, texts that are not integral and blobs are both refused, so the sum is the
        // largest qint64 plus 1.
        counts.Blobs = 1;
        column.SetCounts(counts);
        QVERIFY_THROWS_EXCEPTION(EIntOverflow, column.OutcomeFor(TSQLiteStrictType::stInt));
        counts.Texts = 0;
        // A count below zero cannot come from a table; it serves to make the subtraction overflow,
        // as Rows - Nulls is the largest qint64 + 1.
        counts.Nulls = -1;
        column.SetCounts(counts);
        QVERIFY_THROWS_EXCEPTION(EIntOverflow, column.OutcomeFor(TSQLiteStrictType::stNone));
        // ANY takes every value as it is, so it needs none of the sums and gives a clean outcome
        // even with these counts.
        QCOMPARE(column.OutcomeFor(TSQLiteStrictType::stAny).Clean(), true);
    }

    // --- the census on real tables ---

    void TakesTheCensusOfRealTables_data()
    {
        // chosen is the type set on the first column after the census; left empty, the proposal
        // stands. An empty counts text marks the rows for which no census can be checked.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("proposals");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("reason");

        // counts: rows nulls integers big reals whole texts numeric integral blobs (first column);
        // outcome: refused converted damaged of the first column under its proposal or choice.
        QTest::newRow("empty table") << "CREATE TABLE t(a VARCHAR(20), b INTEGER, c, d NUMERIC, e FLOAT, f BLOB)"
                                     << ""
                                     << "0 0 0 0 0 0 0 0 0 0"
                                     << "TEXT INTEGER ANY ANY REAL BLOB"
                                     << "0 0 0"
                                     << "";
        // An INTEGER column would turn '12' into the integer 12 on insert. The text is therefore
        // stored under TEXT, and the declaration is changed afterwards in sqlite_master. ANY is
        // proposed because the column holds a class its type does not name; INTEGER would convert
        // the text.
        QTest::newRow("the text '12' under INTEGER")
            << "CREATE TABLE t(a TEXT); INSERT INTO t VALUES ('12'); PRAGMA writable_schema = on; "
               "UPDATE sqlite_master SET sql = 'CREATE TABLE t(a INTEGER)' WHERE name = 't'; "
               "PRAGMA writable_schema = off"
            << "INTEGER"
            << "1 0 0 0 0 0 1 1 1 0"
            << "ANY"
            << "0 1 0"
            << "";
        // INTEGER affinity keeps 1.5 as a real, since it has no integer form. The proposal ANY
        // would take it, and only the choice of INTEGER leads to a refusal.
        QTest::newRow("the real 1.5 under INTEGER") << "CREATE TABLE t(a INTEGER); INSERT INTO t VALUES (1.5)"
                                                    << "INTEGER"
                                                    << "1 0 0 0 1 0 0 0 0 0"
                                                    << "ANY"
                                                    << "1 0 0"
                                                    << "a holds 1 value(s) that INTEGER would refuse.";
        // A REAL column reads every integer back as a real, so the integer sits in an untyped one.
        QTest::newRow("2^53 + 1 under REAL") << "CREATE TABLE t(a); INSERT INTO t VALUES (9007199254740993)"
                                             << "REAL"
                                             << "1 0 1 1 0 0 0 0 0 0"
                                             << "ANY"
                                             << "0 0 1"
                                             << "";
        // The limit itself is not counted as big, on either side of zero. Of the three integers
        // only -(2^53 + 1) is, so under REAL two values are converted and one is damaged.
        QTest::newRow("2^53 itself is not big") << "CREATE TABLE t(a); INSERT INTO t VALUES (9007199254740992), "
                                                   "(-9007199254740992), (-9007199254740993)"
                                                << "REAL"
                                                << "3 0 3 1 0 0 0 0 0 0"
                                                << "ANY"
                                                << "0 2 1"
                                                << "";
        QTest::newRow("no type and NUMERIC") << "CREATE TABLE t(a, b NUMERIC); INSERT INTO t VALUES (1, 2)"
                                             << ""
                                             << "1 0 1 0 0 0 0 0 0 0"
                                             << "ANY ANY"
                                             << "0 0 0"
                                             << "";
        // An ordinary SQLite table allows a null in a TEXT primary key, but a STRICT one does not.
        // The outcome stays at zero because nulls are not among the refused values; only the
        // reason tells of the obstacle.
        QTest::newRow("a null in a TEXT primary key")
            << "CREATE TABLE t(k TEXT PRIMARY KEY, v TEXT); INSERT INTO t VALUES (NULL, 'a'), ('x', 'b')"
            << ""
            << "2 1 0 0 0 0 1 0 0 0"
            << "TEXT TEXT"
            << "0 0 0"
            << "k is part of the primary key and holds 1 null(s); a primary key cannot be null in a STRICT table.";
        // The table holds a row, and yet all counts are zero: the obstacle is found before the
        // rows are read.
        QTest::newRow("a generated column stops before any census")
            << "CREATE TABLE t(a INTEGER, b INTEGER GENERATED ALWAYS AS (a * 2)); INSERT INTO t(a) VALUES (1.5)"
            << ""
            << "0 0 0 0 0 0 0 0 0 0"
            << ""
            << "0 0 0"
            << "This table has generated or hidden columns, which a conversion cannot carry across.";
        // The null is accepted under any type, so two of the three rows are refused.
        QTest::newRow("BLOB chosen on texts") << "CREATE TABLE t(a TEXT); INSERT INTO t VALUES ('x'), ('y'), (NULL)"
                                              << "BLOB"
                                              << "3 1 0 0 0 0 2 0 0 0"
                                              << "TEXT"
                                              << "2 0 0"
                                              << "a holds 2 value(s) that BLOB would refuse.";
        // A text that merely contains a digit counts as a text but not as a numeric one, so
        // INTEGER refuses it.
        QTest::newRow("'abc1' is no number") << "CREATE TABLE t(a INTEGER); INSERT INTO t VALUES ('abc1')"
                                             << "INTEGER"
                                             << "1 0 0 0 0 0 1 0 0 0"
                                             << "ANY"
                                             << "1 0 0"
                                             << "a holds 1 value(s) that INTEGER would refuse.";
        // The census is still taken, although there is nothing left to convert.
        QTest::newRow("already STRICT") << "CREATE TABLE t(a INTEGER) STRICT; INSERT INTO t VALUES (1)"
                                        << ""
                                        << "1 0 1 0 0 0 0 0 0 0"
                                        << "INTEGER"
                                        << "0 0 0"
                                        << "This table is already STRICT.";
        // Examining an unknown name raises no error. It gives a plan without columns, and the
        // reason says so.
        QTest::newRow("no such table has no columns") << "CREATE TABLE u(a)"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "This table has no columns to convert.";
        // Needs an SQLite built with FTS5. The table has hidden columns besides body, and these
        // stop the conversion.
        QTest::newRow("a virtual table's hidden columns")
            << "CREATE VIRTUAL TABLE t USING fts5(body)"
            << ""
            << ""
            << ""
            << ""
            << "This table has generated or hidden columns, which a conversion cannot carry across.";
    }

    // Examines t and compares the plan, first as proposed and then, if the row names a type, with
    // that type set on the first column. The reason depends on the current choice, so it is read
    // again after the change.
    void TakesTheCensusOfRealTables()
    {
        QFETCH(QString, setup);
        QFETCH(QString, chosen);
        QFETCH(QString, counts);
        QFETCH(QString, proposals);
        QFETCH(QString, outcome);
        QFETCH(QString, reason);

        TStrictFixture fixture(setup);
        const std::unique_ptr<TStrictTablePlan> plan = Examine(fixture);
        // In a row with a choice, the reason belongs to that choice. Until it is made, the
        // proposals alone have to be convertible.
        if (chosen.isEmpty()) {
            QCOMPARE(plan->Reason(), reason);
            QCOMPARE(plan->CanConvert(), reason.isEmpty());
        } else {
            QVERIFY(plan->CanConvert());
        }
        if (counts.isEmpty()) {
            // Without counts there are two valid states: no columns at all, or an obstacle
            // recorded in the plan.
            QVERIFY(plan->Columns().empty() || !plan->Stopper().isEmpty());
            return;
        }
        QVERIFY(!plan->Columns().empty());
        // A reference into the plan, so that SetProposed below changes what the plan itself
        // reports.
        TStrictColumnPlan &first = *plan->Columns().front();
        QCOMPARE(CountsText(first.Counts()), counts);
        QCOMPARE(plan->Rows(), first.Counts().Rows);
        QCOMPARE(ProposalsText(*plan), proposals);
        if (!chosen.isEmpty())
            first.SetProposed(StrictTypeOfName(chosen));
        QCOMPARE(OutcomeText(first.Outcome()), outcome);
        QCOMPARE(plan->Reason(), reason);
        // The totals of the plan can be compared with the first column because no other column in
        // these rows has converted or damaged values.
        QCOMPARE(plan->ConvertedRows(), first.Outcome().Converted);
        QCOMPARE(plan->DamagedRows(), first.Outcome().Damaged);
    }

    // One statement reads the whole table once, however many columns it has. The names contain
    // spaces, so the test also shows that they are put in brackets.
    void TheCensusReadsEveryColumnInOneStatement()
    {
        TStrictFixture fixture(QStringLiteral("CREATE TABLE [odd name](\"a b\" INTEGER, c TEXT)"));
        const std::unique_ptr<TStrictTablePlan> plan = Examine(fixture, QStringLiteral("odd name"));
        // Nine sums for each of the two columns; the number of rows comes from count(*) and is not
        // among them. coalesce turns the null that sum gives for an empty table into 0.
        QCOMPARE(GetTableCensusSQL(*plan).count(QStringLiteral("coalesce(sum(")), 18);
        QVERIFY(GetTableCensusSQL(*plan).startsWith(QStringLiteral("select count(*), coalesce(sum(typeof([a b]) = "
                                                                   "'null'), 0)")));
        QVERIFY(GetTableCensusSQL(*plan).endsWith(QStringLiteral(" from [main].[odd name]")));
        // This 18 counts the commas in the part for a single column, not its sums.
        QCOMPARE(GetColumnCensusSQL(QStringLiteral("x")).count(u','), 18);
    }

    // --- the census against STRICT inserts ---

    void AgreesWithStrictInserts_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("literal");

        // Forms on both sides of what SQLite reads as a number: signs, spaces, leading zeros, bare
        // points, exponents, hexadecimal, words such as inf, and values at or beyond the limits of
        // a 64-bit integer or a double.
        const QStringList texts{"12",
                                "12.0",
                                " 12",
                                "12 ",
                                "1.5",
                                ".5",
                                "1e3",
                                "3.0e+5",
                                "00012",
                                "+5",
                                "-0",
                                "1.",
                                "abc1",
                                "12abc",
                                "",
                                " ",
                                "1,5",
                                "1e",
                                "0x10",
                                "NaN",
                                "inf",
                                "9223372036854775807",
                                "9223372036854775808",
                                "9.00719925474099e+15",
                                "1e400",
                                "9007199254740993"};
        QStringList literals;
        for (const QString &text : texts)
            literals << SQLStringLiteral(text);
        // These are written as they stand, without quotes, so they reach SQLite as integers,
        // reals, blobs and a null.
        literals << "1"
                 << "9007199254740993"
                 << "-9007199254740993"
                 << "9223372036854775807"
                 << "1152921504606846976"
                 << "1.5"
                 << "2.0"
                 << "1e20"
                 << "-0.0"
                 << "9223372036854775808.0"
                 << "-9223372036854775808.0"
                 << "x'00'"
                 << "x''"
                 << "NULL";
        // Six declared types times 40 literals give 240 rows. The declared type decides how a
        // literal is stored: '12' stays a text under TEXT and becomes an integer under INTEGER.
        for (const char *declared : {"", "TEXT", "VARCHAR(10)", "INTEGER", "REAL", "NUMERIC"})
            for (const QString &literal : literals)
                QTest::addRow("%s %s", declared, qPrintable(literal)) << QString::fromLatin1(declared) << literal;
    }

    // Stores one literal in src, takes the census of that table, and then really inserts the value
    // into a STRICT table of each type. SQLite itself is thus the judge of what the census claims.
    void AgreesWithStrictInserts()
    {
        QFETCH(QString, declared);
        QFETCH(QString, literal);

        // Static, so all rows share one database file. Whatever a row leaves behind is still there
        // for the next one, which is why src is dropped before it is created.
        static TStrictFixture fixture(QStringLiteral("CREATE TABLE u(a)"));
        TDLSQLiteDatabase &database = fixture.Database();
        // Over a thousand tables come and go here: the file need not reach the disk each time.
        database.Execute(QStringLiteral("PRAGMA synchronous = off; PRAGMA journal_mode = memory"));
        database.Execute(QStringLiteral("DROP TABLE IF EXISTS src; CREATE TABLE src(v %1); INSERT INTO src VALUES (%2)")
                             .arg(declared, literal));
        // The class in which the value was really stored, which need not be the class of the
        // literal.
        const QString stored = database.GetStringValue(QStringLiteral("SELECT typeof(v) FROM src"));
        const std::unique_ptr<TStrictTablePlan> plan =
            ExamineTableForStrict(database, QString(), QStringLiteral("src"));
        QCOMPARE(plan->Columns().size(), size_t(1));
        const TStrictColumnPlan &column = *plan->Columns().front();
        for (TSQLiteStrictType type : StrictTypes) {
            const QString census = OutcomeText(column.OutcomeFor(type));
            const QString actual = InsertOutcome(database, type);
            // Where an approximation applies, both sides are fixed: what the census says and the
            // different result of the insert. An integer under REAL is damaged for the census and
            // converted by the insert; in the other two cases it is the reverse. The test
            // therefore also fails if the census becomes exact.
            if (KeptApproximation(database, type, stored)) {
                QCOMPARE(census, type == TSQLiteStrictType::stReal && stored == QLatin1String("integer")
                                     ? QStringLiteral("0 0 1")
                                     : QStringLiteral("0 1 0"));
                QCOMPARE(actual, type == TSQLiteStrictType::stReal && stored == QLatin1String("integer")
                                     ? QStringLiteral("0 1 0")
                                     : QStringLiteral("0 0 1"));
            } else {
                // The message names the type, the stored class and both outcomes, since the row
                // name tells only the declaration and the literal.
                QVERIFY2(census == actual, qPrintable(QStringLiteral("%1 (stored as %2): census %3, insert %4")
                                                          .arg(StrictTypeName(type), stored, census, actual)));
            }
        }
    }

    void TheKeptApproximationsAreNamed()
    {
        // Under REAL, 2^60 is damaged though a double holds it exactly, and the text
        // '9007199254740993' is converted though it loses its last digit.
        TStrictFixture fixture(QStringLiteral("CREATE TABLE t(a, b TEXT, c); "
                                              "INSERT INTO t VALUES (1152921504606846976, '9007199254740993', "
                                              "9223372036854775808.0)"));
        // a and c have no declared type, so they keep an integer and a real as given, while b is
        // TEXT and keeps the digits as a text.
        const std::unique_ptr<TStrictTablePlan> plan = Examine(fixture);
        QCOMPARE(OutcomeText(plan->Columns()[0]->OutcomeFor(TSQLiteStrictType::stReal)), QStringLiteral("0 0 1"));
        QCOMPARE(OutcomeText(plan->Columns()[1]->OutcomeFor(TSQLiteStrictType::stReal)), QStringLiteral("0 1 0"));
        // Under TEXT a real is converted, though 2^63 keeps only 15 digits as text.
        QCOMPARE(OutcomeText(plan->Columns()[2]->OutcomeFor(TSQLiteStrictType::stText)), QStringLiteral("0 1 0"));
    }

    // --- scripts ---

    void TheScriptRebuildsTheTableAsStrict()
    {
        TStrictFixture fixture(ScriptSetup());
        const std::unique_ptr<TStrictTablePlan> plan = Examine(fixture);
        // VARCHAR(10) is proposed as TEXT and FLOAT as REAL, because a STRICT table accepts
        // neither of the old names.
        QCOMPARE(ProposalsText(*plan), QStringLiteral("INTEGER TEXT REAL"));
        QStringList script;
        QVERIFY(GetStrictConversionScript(fixture.Model, *plan, script));
        const QString text = Compact(script);
        // The order matters: SQLite ignores a change of foreign_keys inside a transaction, so the
        // setting has to be off before the savepoint opens.
        QVERIFY2(text.startsWith(QStringLiteral("PRAGMA [main].legacy_alter_table = on | PRAGMA [main].foreign_keys "
                                                "= off | SAVEPOINT [tallowin_apply_design_transaction] | ")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("[a] TEXT")) && text.contains(QStringLiteral("[b] REAL")) &&
                     text.contains(QStringLiteral(") STRICT")) && !text.contains(QStringLiteral("VARCHAR")),
                 qPrintable(text));
        // The mirror image of the beginning: the savepoint is released first, since foreign_keys
        // could not be switched on again within it.
        QVERIFY2(text.endsWith(QStringLiteral(" | RELEASE [tallowin_apply_design_transaction] | PRAGMA "
                                              "[main].foreign_keys = on | PRAGMA [main].legacy_alter_table = off")),
                 qPrintable(text));
    }

    // Runs the script on a file and checks everything that hangs on the table: the rows, the
    // index, the trigger, and the references from another table.
    void TheExecutedScriptKeepsRowsIndexesAndTriggers()
    {
        TStrictFixture fixture(ScriptSetup());
        TDLSQLiteDatabase &database = fixture.Database();
        // Read before the rebuild, as the old table is gone afterwards.
        const TRows before = ReadRows(database, QStringLiteral("t"), true);
        const std::unique_ptr<TStrictTablePlan> plan = Examine(fixture);
        QStringList script;
        QVERIFY(GetStrictConversionScript(fixture.Model, *plan, script));
        // The statements are joined without a separator and run as one text, in the order of the
        // list.
        database.Execute(script.join(QString()));
        QCOMPARE(fixture.Value(QStringLiteral("SELECT strict FROM pragma_table_list WHERE name = 't'")),
                 QStringLiteral("1"));
        QCOMPARE(ReadRows(database, QStringLiteral("t"), true), before);
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // Foreign keys were switched off during the rebuild, so nothing has checked the rows of c
        // since. They refer to the ids 3 and 11, which must still exist.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check")), QStringLiteral("0"));
        // Index and trigger go with the old table when it is dropped, so finding both names shows
        // that the script created them again.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                                              "WHERE tbl_name = 't' AND type IN ('index', 'trigger') ORDER BY name)")),
                 QStringLiteral("t_a,t_stamp"));
        database.Execute(QStringLiteral("INSERT INTO t(a, b) VALUES ('n', 1.25)"));
        // The setup left log empty, so the single row comes from the insert above. The trigger
        // works again, and it did not fire while the rows were copied.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT count(*) FROM log")), QStringLiteral("1"));
        // Before the conversion the FLOAT column would have stored this text; now the engine
        // refuses it with the datatype error.
        QCOMPARE(RaisedEngineCode(database, QStringLiteral("INSERT INTO t(a, b) VALUES ('n', 'not real')")),
                 ConstraintDatatype);
    }

    // written and absent are pieces of the script that must and must not occur.
    void RowIDsAreCopiedWhereTheTableHasThem_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("absent");
        QTest::addColumn<QString>("rows");

        // rows: every row as rowid:key (or key alone without row ids) after the rebuild.
        QTest::newRow("WITHOUT ROWID") << "CREATE TABLE t(id TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID; "
                                          "INSERT INTO t VALUES ('a', 1), ('b', 2)"
                                       << ") STRICT, WITHOUT ROWID"
                                       << "[rowid]"
                                       << "a,b";
        // INTEGER would make the key the row id, and the copied key would overwrite the row id.
        QTest::newRow("INT key") << "CREATE TABLE t(id INT PRIMARY KEY, v TEXT); "
                                    "INSERT INTO t(rowid, id, v) VALUES (10, 1, 'a'), (20, 2, 'b')"
                                 << "[id] INT PRIMARY KEY"
                                 << "[id] INTEGER"
                                 << "10:1,20:2";
        // BIGINT is no type of a STRICT table. As a key it becomes INT and not INTEGER, so the row
        // ids 10 and 20 stay separate from the keys 1 and 2.
        QTest::newRow("BIGINT key") << "CREATE TABLE t(id BIGINT PRIMARY KEY, v TEXT); "
                                       "INSERT INTO t(rowid, id, v) VALUES (10, 1, 'a'), (20, 2, 'b')"
                                    << "[id] INT PRIMARY KEY"
                                    << "[id] INTEGER"
                                    << "10:1,20:2";
        // Here the key already is the row id, so INTEGER has to stay. The space at the end of
        // "[id] INT " keeps it from matching "[id] INTEGER".
        QTest::newRow("INTEGER key is the row id") << "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); "
                                                      "INSERT INTO t VALUES (10, 'a'), (20, 'b')"
                                                   << "[id] INTEGER PRIMARY KEY"
                                                   << "[id] INT "
                                                   << "10:10,20:20";
        // INTEGER makes a column the row id only if it is the whole primary key. With two key
        // columns it is harmless, so the proposed type is written unchanged.
        QTest::newRow("two key columns") << "CREATE TABLE t(id INT, v TEXT, PRIMARY KEY(id, v)); "
                                            "INSERT INTO t(rowid, id, v) VALUES (10, 1, 'a'), (20, 2, 'b')"
                                         << "[id] INTEGER"
                                         << "[id] INT "
                                         << "10:1,20:2";
    }

    // Runs the rebuild for each kind of key and reads back row id and key together. A script that
    // lost the row ids would number the rows 1 and 2 instead of 10 and 20.
    void RowIDsAreCopiedWhereTheTableHasThem()
    {
        QFETCH(QString, setup);
        QFETCH(QString, written);
        QFETCH(QString, absent);
        QFETCH(QString, rows);

        TStrictFixture fixture(setup);
        const std::unique_ptr<TStrictTablePlan> plan = Examine(fixture);
        // The mapping shows INTEGER whatever the script writes.
        QCOMPARE(plan->Columns().front()->Proposed() == TSQLiteStrictType::stInt, !rows.startsWith(u'a'));
        QStringList script;
        QVERIFY(GetStrictConversionScript(fixture.Model, *plan, script));
        const QString text = Compact(script);
        QVERIFY2(text.contains(written) && !text.contains(absent), qPrintable(text));
        fixture.Database().Execute(script.join(QString()));
        // A table WITHOUT ROWID has no rowid column to select, so its rows are listed by key
        // alone.
        const bool withoutRowID = setup.contains(QLatin1String("WITHOUT ROWID"));
        QCOMPARE(fixture.Value(withoutRowID ? QStringLiteral("SELECT group_concat(id, ',') FROM t")
                                            : QStringLiteral("SELECT group_concat(rowid || ':' || id, ',') FROM t")),
                 rows);
        QCOMPARE(fixture.Value(QStringLiteral("SELECT strict FROM pragma_table_list WHERE name = 't'")),
                 QStringLiteral("1"));
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }

    // The plan is made by hand for a table that was never there. The function has to answer false
    // and leave the list empty, so that no half of a script can be run.
    void NoScriptForATableTheModelLacks()
    {
        TStrictFixture fixture(QStringLiteral("CREATE TABLE t(a INTEGER)"));
        TStrictTablePlan plan(QStringLiteral("main"), QStringLiteral("gone"));
        QStringList script;
        QVERIFY(!GetStrictConversionScript(fixture.Model, plan, script));
        QVERIFY(script.isEmpty());
    }

    // --- schemas ---

    void OnlyTheChosenSchemaIsExaminedAndConverted_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::newRow("attached") << "aux";
        QTest::newRow("temporary") << "temp";
    }

    // Two tables share the name t, one in main and one in the other schema, with different columns
    // and row counts. A mix-up therefore shows in the plan, in the script or in the rows.
    void OnlyTheChosenSchemaIsExaminedAndConverted()
    {
        QFETCH(QString, schema);
        TStrictFixture fixture(QStringLiteral("CREATE TABLE t(a INTEGER); INSERT INTO t VALUES (1), (2)"));
        TDLSQLiteDatabase &database = fixture.Database();
        if (schema == QLatin1String("aux")) {
            const QString auxFile = fixture.File.Folder.filePath(QStringLiteral("aux.db"));
            // Creates and fills the second file before it is attached under the name aux.
            OpenDatabase(auxFile, QStringLiteral("CREATE TABLE t(b TEXT, c TEXT); INSERT INTO t VALUES ('x', 'y')"));
            database.Execute(QStringLiteral("ATTACH '%1' AS aux").arg(auxFile));
        } else {
            database.Execute(
                QStringLiteral("CREATE TEMP TABLE t(b TEXT, c TEXT); INSERT INTO temp.t VALUES ('x', 'y')"));
        }
        // The second table came after the fixture was built, so the model is handed the database
        // again before the script is asked of it.
        fixture.Model.DatabaseChange(&database);

        const std::unique_ptr<TStrictTablePlan> other = Examine(fixture, QStringLiteral("t"), schema);
        QCOMPARE(other->Columns().size(), size_t(2));
        QCOMPARE(other->Columns().front()->ColumnName(), QStringLiteral("b"));
        QCOMPARE(other->Rows(), 1);
        QCOMPARE(ProposalsText(*other), QStringLiteral("TEXT TEXT"));
        const std::unique_ptr<TStrictTablePlan> main = Examine(fixture);
        QCOMPARE(main->Columns().size(), size_t(1));
        // Two rows against one in the other schema, so the census has read the table of the schema
        // it was given.
        QCOMPARE(main->Rows(), 2);

        QStringList script;
        QVERIFY(GetStrictConversionScript(fixture.Model, *other, script));
        database.Execute(script.join(QString()));
        // The term schema = 'main' is 0 for the other schema and 1 for main, so the converted
        // table comes first: aux:1,main:0.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(schema || ':' || strict, ',') FROM (SELECT * FROM "
                                              "pragma_table_list WHERE name = 't' ORDER BY schema = 'main')")),
                 QStringLiteral("%1:1,main:0").arg(schema));
        QCOMPARE(fixture.Value(QStringLiteral("SELECT b || c FROM %1.t").arg(schema)), QStringLiteral("xy"));
        // The table in main keeps its rows as well as its old form.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(a, ',') FROM main.t")), QStringLiteral("1,2"));
    }

private:
    // Three tables: t to convert, log for its trigger, and c, which refers to t.
    static QString ScriptSetup()
    {
        // The ids 3, 7 and 11 have gaps, so rows that were numbered anew would be noticed. Filling
        // t fires the trigger three times, which is why log is emptied before the tests count its
        // rows.
        return QStringLiteral(
            "CREATE TABLE t(id INTEGER PRIMARY KEY, a VARCHAR(10), b FLOAT); "
            "CREATE INDEX t_a ON t(a); CREATE TABLE log(id INTEGER PRIMARY KEY, t_id INTEGER); "
            "CREATE TRIGGER t_stamp AFTER INSERT ON t BEGIN INSERT INTO log(t_id) VALUES (new.id); END; "
            "CREATE TABLE c(id INTEGER PRIMARY KEY, t_id INTEGER REFERENCES t(id)); "
            "INSERT INTO t(id, a, b) VALUES (3, 'x', 1.5), (7, 'y', NULL), (11, NULL, 2.25); "
            "DELETE FROM log; INSERT INTO c VALUES (1, 3), (2, 11)");
    }

    // Turns an expected failure into a value that can be compared: the extended code of the error,
    // or 0 if the statement ran. Exceptions of other classes pass through.
    static int RaisedEngineCode(TDLSQLiteDatabase &database, const QString &sql)
    {
        try {
            database.Execute(sql);
        } catch (const ESQLiteException &error) {
            return error.ExtendedErrorCode();
        }
        return 0;
    }
};

// Creates an application object without a GUI and runs the slots. The included moc output belongs
// to the Q_OBJECT class declared above.
QTEST_GUILESS_MAIN(StrictConversionTest)
#include "StrictConversionTest.moc"
